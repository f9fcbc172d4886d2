/*
 * Drives coroutine sequences from a queue ordered by wake time and a list of polled conditions.
 * start() runs a sequence to its first wait, whose awaiter calls back into sleep() or poll() to
 * file the shared state; run() later takes it out and resumes it. Started coroutines are destroyed
 * through finish(), which keeps live_ in step and marks the state, so that entries still queued
 * are known to be dead.
 */
#include "engine/core/scheduler.h"

#include "engine/core/behaviour.h"

#include <algorithm>

namespace gorvo {

Sequence::~Sequence() {
    // A sequence that was made but never started still owns its coroutine.
    if (state_ && state_->handle) {
        // release() empties state_, so a started sequence skips this and its coroutine stays with
        // the scheduler.
        state_->handle.destroy();
        state_->handle = nullptr;
    }
}

void SequenceHandle::stop() {
    if (auto s = state_.lock())
        if (s->scheduler) s->scheduler->stop(*s);
}

bool SequenceHandle::running() const {
    auto s = state_.lock();
    return s && !s->finished;
}

void WaitSeconds::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
    auto& state = h.promise().state;
    state->scheduler->sleep(state, seconds);
}

void WaitUntil::await_suspend(std::coroutine_handle<Sequence::promise_type> h) {
    auto& state = h.promise().state;
    state->until = std::move(condition);
    state->scheduler->poll(state);
}

Scheduler::~Scheduler() {
    while (!queue_.empty()) {
        auto s = queue_.top().state;
        queue_.pop();
        finish(*s);
    }
    for (auto& s : polling_) finish(*s);
    polling_.clear();
}

SequenceHandle Scheduler::start(Behaviour* owner, Sequence seq) {
    std::shared_ptr<SequenceState> s = seq.release();
    if (!s || !s->handle) return {};
    s->scheduler = this;
    s->owner = owner;
    s->id = nextId_++;
    // Counted before resume(), since a sequence that never waits reaches finish() in there and
    // takes live_ down again.
    ++live_;
    if (owner) {
        auto& list = owner->sequences_;
        if (list.size() >= 8)
            list.erase(std::remove_if(list.begin(), list.end(), [](auto& x) { return x->finished; }),
                       list.end());
        list.push_back(s);
    }
    SequenceHandle handle{s};
    resume(s);
    return handle;
}

void Scheduler::sleep(const std::shared_ptr<SequenceState>& s, double seconds) {
    // order_ wakes equal times in the order they were filed; frame_ lets run() hold back a wait
    // begun in its own frame.
    queue_.push(Entry{clock_ + (seconds > 0 ? seconds : 0), order_++, frame_, s});
}

void Scheduler::poll(const std::shared_ptr<SequenceState>& s) {
    polling_.push_back(s);
}

void Scheduler::resume(const std::shared_ptr<SequenceState>& s) {
    if (s->finished || !s->handle) return;
    s->running = true;
    s->handle.resume();
    s->running = false;
    if (s->error) {
        std::exception_ptr e = s->error;
        s->error = nullptr;
        // The coroutine is destroyed before the callback, so onError_ meets a sequence that is
        // already finished.
        finish(*s);
        if (onError_) onError_(s->owner, e);
        return;
    }
    if (s->finished || s->stopRequested) finish(*s);
}

void Scheduler::finish(SequenceState& s) {
    if (s.handle) {
        s.handle.destroy();
        s.handle = nullptr;
        --live_;
    }
    s.finished = true;
    s.until = nullptr;
}

void Scheduler::stop(SequenceState& s) {
    if (s.finished && !s.handle) return;
    // A coroutine must not be destroyed while it executes, so resume() finishes it once control
    // returns.
    if (s.running) {
        s.stopRequested = true; // ends when it next suspends
        return;
    }
    finish(s);
}

void Scheduler::stopAll(Behaviour* owner) {
    if (!owner) return;
    auto list = std::move(owner->sequences_);
    owner->sequences_.clear();
    for (auto& s : list) stop(*s);
}

void Scheduler::run(double clock, std::uint64_t frame) {
    clock_ = clock;
    frame_ = frame;
    std::vector<std::shared_ptr<SequenceState>> batch;
    std::vector<Entry> later;
    while (!queue_.empty() && queue_.top().wakeAt <= clock + kEpsilon) {
        Entry e = queue_.top();
        queue_.pop();
        // Stopped while asleep: the entry stays queued until due and is dropped here.
        if (e.state->finished) continue;
        // A wait begun in this very frame (wait(0) above all) resumes next frame at the earliest.
        if (e.frame >= frame)
            later.push_back(std::move(e));
        else
            batch.push_back(std::move(e.state));
    }
    // Pushed back only after the loop: these entries are due already, so the loop would pop them
    // again without end.
    for (auto& e : later) queue_.push(std::move(e));

    if (!polling_.empty()) {
        std::vector<std::shared_ptr<SequenceState>> still;
        for (auto& s : polling_) {
            if (s->finished) continue;
            bool ready = false;
            try {
                ready = s->until && s->until();
            } catch (...) {
                finish(*s);
                if (onError_) onError_(s->owner, std::current_exception());
                continue;
            }
            if (ready) {
                s->until = nullptr;
                batch.push_back(s);
            } else {
                still.push_back(s);
            }
        }
        polling_ = std::move(still);
    }
    // Resumed after both scans, since a resumed sequence may file a new wait and so change queue_
    // or polling_. One stopped earlier in the batch is skipped by resume().
    for (auto& s : batch) resume(s);
}

} // namespace gorvo
