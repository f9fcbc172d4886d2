#pragma once
// Timed sequences: C++20 coroutines owned by a behaviour.
//
//   Sequence Door::UnlockDelay() {
//       co_await wait(0.5f);   // half a second of scaled game time
//       ...
//   }
//   SequenceHandle h = startSequence(UnlockDelay());
//
// Starting a sequence runs it at once up to its first wait. A wait counts scaled game time, so
// nothing advances while the time scale is 0; wait(0) resumes at the next frame. A sequence ends
// early only when it is stopped through its handle, or when its behaviour is removed or its
// object destroyed or deactivated.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace gorvo {

class Behaviour;
class Scheduler;

struct SequenceState {
    std::coroutine_handle<> handle;
    Scheduler* scheduler = nullptr;
    Behaviour* owner = nullptr;
    std::uint64_t id = 0;
    bool running = false;       // inside resume()
    bool finished = false;      // ran to its end, failed, or was stopped
    bool stopRequested = false; // stopped while running; ends when it next suspends
    std::exception_ptr error;
    std::function<bool()> until; // set while waiting for a condition
};

class Sequence {
public:
    struct promise_type {
        std::shared_ptr<SequenceState> state = std::make_shared<SequenceState>();
        Sequence get_return_object() {
            state->handle = std::coroutine_handle<promise_type>::from_promise(*this);
            return Sequence(state);
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            state->finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { state->error = std::current_exception(); }
    };

    Sequence(Sequence&& o) noexcept : state_(std::move(o.state_)) {}
    Sequence& operator=(Sequence&&) = delete;
    Sequence(const Sequence&) = delete;
    ~Sequence();

    // For the scheduler: hands over the coroutine.
    std::shared_ptr<SequenceState> release() { return std::move(state_); }

private:
    explicit Sequence(std::shared_ptr<SequenceState> s) : state_(std::move(s)) {}
    std::shared_ptr<SequenceState> state_;
};

// A handle to a started sequence. Empty (and not running) when the sequence was not started.
class SequenceHandle {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(std::weak_ptr<SequenceState> s) : state_(std::move(s)) {}
    // Ends the sequence; its next step never runs. Harmless on a finished sequence.
    void stop();
    // True until the sequence has finished or been stopped.
    bool running() const;

private:
    std::weak_ptr<SequenceState> state_;
};

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h);
    void await_resume() const noexcept {}
};

// Waits `seconds` of scaled game time; 0 or less resumes at the next frame.
inline WaitSeconds wait(double seconds) {
    return WaitSeconds{seconds};
}
inline WaitSeconds nextFrame() {
    return WaitSeconds{0};
}
// Resumes in the first sequence phase in which `condition` is true (tested once a frame).
inline WaitUntil waitUntil(std::function<bool()> condition) {
    return WaitUntil{std::move(condition)};
}

} // namespace gorvo
