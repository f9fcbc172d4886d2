/*
 * Turns queued key and pointer events into state stamped with frame numbers. beginFrame applies
 * both queues in order and empties them; the down and up queries then compare a stamp with frame_.
 * Virtual buttons skip the queue and are stamped at once, so a press made during a frame shows in
 * queries later in that frame.
 */
#include "engine/core/input.h"

#include <algorithm>
#include <cctype>

namespace gorvo {

namespace {
// Built from the same list as the Key enum, so a key's value is its index here.
const char* const kKeyNames[] = {
#define GORVO_KEY(id, name) name,
#include "engine/core/keys.inc"
#undef GORVO_KEY
};

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Equal lengths keep the index inside b in the loop below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

const char* keyName(Key k) {
    auto i = static_cast<std::size_t>(k);
    return i < static_cast<std::size_t>(Key::Count) ? kKeyNames[i] : "?";
}

std::optional<Key> keyFromName(std::string_view name) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(Key::Count); ++i)
        if (equalsNoCase(name, kKeyNames[i])) return static_cast<Key>(i);
    return std::nullopt;
}

void Input::queueKey(Key k, bool down) {
    pendingKeys_.emplace_back(k, down);
}

void Input::beginFrame(std::uint64_t frame) {
    frame_ = frame;
    for (auto [k, down] : pendingKeys_) {
        KeyState& s = keys_[idx(k)];
        // A repeated down while held changes nothing, so downFrame stays at the real press. A
        // press and release in one batch stamp both frames: keyDown and keyUp are true while key
        // is false.
        if (down && !s.held) {
            s.held = true;
            s.downFrame = frame;
        } else if (!down && s.held) {
            s.held = false;
            s.upFrame = frame;
        }
    }
    pendingKeys_.clear();

    // Cleared first because moves add up: from x 10 to 13 to 18 in one frame gives a delta of 8.
    for (auto& [id, p] : pointers_) p->delta = Vec2(0);
    frameEvents_.clear();
    for (const PointerEvent& e : pendingPointers_) {
        auto& slot = pointers_[e.id];
        // Records are reused and not erased, so a pointer to one stays valid after release.
        if (!slot) slot = std::make_unique<PointerRecord>();
        PointerRecord& p = *slot;
        p.id = e.id;
        switch (e.kind) {
        case PointerEvent::Down:
            if (p.pressed) continue; // a second press without a release: ignore
            p.pressed = true;
            p.position = p.pressPosition = e.position;
            p.delta = Vec2(0);
            break;
        case PointerEvent::Move:
            if (!p.pressed) continue; // only pressed pointers are tracked
            p.delta += e.position - p.position;
            p.position = e.position;
            break;
        case PointerEvent::Up:
            if (!p.pressed) continue;
            p.pressed = false;
            break;
        }
        // Ignored events do not get here. A release carries the last tracked position, not the one
        // in its own event.
        frameEvents_.push_back({e.kind, e.id, p.position});
    }
    pendingPointers_.clear();
}

PointerRecord* Input::pointer(int id) {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : it->second.get();
}

std::vector<const PointerRecord*> Input::pressedPointers() const {
    std::vector<const PointerRecord*> out;
    for (auto& [id, p] : pointers_)
        if (p->pressed) out.push_back(p.get());
    return out;
}

void Input::pressButton(const std::string& name) {
    ButtonState& b = buttons_[name];
    if (!b.held) {
        b.held = true;
        b.downFrame = frame_;
    }
}

void Input::releaseButton(const std::string& name) {
    ButtonState& b = buttons_[name];
    if (b.held) {
        b.held = false;
        b.upFrame = frame_;
    }
}

bool Input::buttonDown(const std::string& name) const {
    auto it = buttons_.find(name);
    // A button's stamps start at 0, so without the test for frame 0 a button only ever released
    // would read as down before the first frame.
    return it != buttons_.end() && it->second.downFrame == frame_ && frame_ != 0;
}
bool Input::button(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}
bool Input::buttonUp(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.upFrame == frame_ && frame_ != 0;
}

std::shared_ptr<VirtualAxis> Input::registerAxis(const std::string& name) {
    auto axis = std::make_shared<VirtualAxis>();
    axis->name = name;
    // Only a weak reference is kept, so the caller must hold the returned axis. After a second
    // registration, the first owner's writes are no longer read.
    axes_[name] = axis;
    return axis;
}

bool Input::axisRegistered(const std::string& name) const {
    auto it = axes_.find(name);
    return it != axes_.end() && !it->second.expired();
}

float Input::axis(const std::string& name) const {
    auto it = axes_.find(name);
    if (it == axes_.end()) return 0;
    auto a = it->second.lock();
    return a ? a->value : 0;
}

} // namespace gorvo
