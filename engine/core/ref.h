#pragma once
// Weak handles to scene objects and components. A handle to something destroyed is empty; using
// an empty handle where a value is required throws MissingReference, which the loop catches at
// the callback boundary (see frame_order.h).
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace gorvo {

// Shared by an object or component and every handle to it; `alive` turns false when it is
// destroyed, even if its memory is kept until the end of the frame.
struct Life {
    bool alive = true;
};

class MissingReference : public std::runtime_error {
public:
    MissingReference(std::string what, const char* label)
        : std::runtime_error(std::move(what)), label_(label ? label : "") {}
    // The name of the field that held the empty handle, when the handle knows it.
    const std::string& label() const { return label_; }

private:
    std::string label_;
};

[[noreturn]] void throwMissingReference(const std::type_info& type, const char* label);
// A C++ type's name without its namespaces ("Inventory"), for messages.
std::string shortTypeName(const std::type_info& type);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* ptr, std::shared_ptr<Life> life) : ptr_(ptr), life_(std::move(life)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : ptr_(other.get()), life_(other.life()) {}

    Ref(const Ref& other) : ptr_(other.ptr_), life_(other.life_), label_(other.label_) {}
    // Assigning a value keeps this handle's label: the label names the variable, not the target.
    Ref& operator=(const Ref& other) {
        ptr_ = other.ptr_;
        life_ = other.life_;
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        ptr_ = nullptr;
        life_.reset();
        return *this;
    }

    // The target, or nullptr when it was never set or has been destroyed.
    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

    // The target; throws MissingReference when there is none.
    T& operator*() const { return *require(); }
    T* operator->() const { return require(); }
    T* require() const {
        T* p = get();
        if (!p) throwMissingReference(typeid(T), label_);
        return p;
    }

    const std::shared_ptr<Life>& life() const { return life_; }
    void setLabel(const char* label) { label_ = label; }
    const char* label() const { return label_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Life> life_;
    const char* label_ = nullptr;
};

// Cast between handle types; empty when the target is not a U.
template <class U, class T>
Ref<U> refCast(const Ref<T>& r) {
    U* p = dynamic_cast<U*>(r.get());
    return p ? Ref<U>(p, r.life()) : Ref<U>();
}

// Element i of a list of handles that the scene data may leave short or holed: an element that is
// not there, or whose target is gone, is a missing reference named after the list.
template <class T>
T& requireAt(const std::vector<Ref<T>>& list, std::size_t i, const char* label) {
    T* p = i < list.size() ? list[i].get() : nullptr;
    if (!p) throwMissingReference(typeid(T), label);
    return *p;
}

} // namespace gorvo
