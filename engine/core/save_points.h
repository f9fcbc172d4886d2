#pragma once
// Something that saves in transactions the runtime holds open: everything a frame's callbacks
// save, and everything a scene change saves, reaches the disk together. The preference store is
// one; the runtime knows it only as this.
namespace gorvo {

class SavePoints {
public:
    // Between beginSavePoint() and the matching endSavePoint() (they nest), saving only takes
    // note; the outermost end writes everything in one transaction.
    virtual void beginSavePoint() = 0;
    virtual void endSavePoint() = 0;

    // Holds a save point of `points` open for its lifetime (nothing when there is none).
    class Held {
    public:
        explicit Held(SavePoints* points) : points_(points) {
            if (points_) points_->beginSavePoint();
        }
        ~Held() {
            if (points_) points_->endSavePoint();
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        SavePoints* points_;
    };

protected:
    ~SavePoints() = default;
};

} // namespace gorvo
