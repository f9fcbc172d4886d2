#pragma once
// Wakes timed sequences from a time-ordered queue: a frame costs nothing for the sequences that
// are still asleep.
#include "engine/core/sequence.h"

#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

namespace gorvo {

class Scheduler {
public:
    // Within this margin a wait counts as over: 0.1 s at 60 frames a second takes six frames.
    static constexpr double kEpsilon = 1e-5;

    explicit Scheduler(std::function<void(Behaviour*, std::exception_ptr)> onError = {})
        : onError_(std::move(onError)) {}
    ~Scheduler();

    // Starts `seq` for `owner`: runs it up to its first wait.
    SequenceHandle start(Behaviour* owner, Sequence seq);

    // Resumes every sequence whose wait ended by `clock` (scaled game seconds) and was begun
    // before `frame`.
    void run(double clock, std::uint64_t frame);

    // Ends every sequence of `owner`.
    void stopAll(Behaviour* owner);
    void stop(SequenceState& s);

    std::size_t sleeping() const { return queue_.size() + polling_.size(); }
    std::size_t live() const { return live_; }

    // Used by the awaiters.
    void sleep(const std::shared_ptr<SequenceState>& s, double seconds);
    void poll(const std::shared_ptr<SequenceState>& s);

    double clock() const { return clock_; }
    void setClock(double clock, std::uint64_t frame) {
        clock_ = clock;
        frame_ = frame;
    }

private:
    struct Entry {
        double wakeAt;
        std::uint64_t order;
        std::uint64_t frame;
        std::shared_ptr<SequenceState> state;
        bool operator>(const Entry& o) const {
            return wakeAt != o.wakeAt ? wakeAt > o.wakeAt : order > o.order;
        }
    };
    void resume(const std::shared_ptr<SequenceState>& s);
    void finish(SequenceState& s);

    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue_;
    std::vector<std::shared_ptr<SequenceState>> polling_;
    std::function<void(Behaviour*, std::exception_ptr)> onError_;
    double clock_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t order_ = 0;
    std::uint64_t nextId_ = 1;
    std::size_t live_ = 0;
};

} // namespace gorvo
