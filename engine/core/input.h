#pragma once
// The frame's input: keys, pointers (mouse and touches) and the registry of named virtual
// buttons and axes. The windowed and the headless platforms feed it the same way: they queue
// events between frames and the runtime applies them at the start of the input phase.
#include "engine/core/math.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gorvo {

// Keys by their SDL names ("E", "L", "Left Alt", "Space", "Return", ...).
enum class Key : std::uint8_t {
#define GORVO_KEY(id, name) id,
#include "engine/core/keys.inc"
#undef GORVO_KEY
    Count
};
const char* keyName(Key k);
// Case-insensitive; nullopt for a name we do not know.
std::optional<Key> keyFromName(std::string_view name);

// One pointer (the mouse's left button or a touch finger). The record of a pressed pointer
// stays at the same address and is kept up to date until it is released; a UI element that
// got the press may hold on to it.
struct PointerRecord {
    int id = 0;
    Vec2 position{0};      // pixels, origin bottom left
    Vec2 pressPosition{0}; // where the press began
    Vec2 delta{0};         // moved since the previous frame
    bool pressed = false;
};

struct PointerEvent {
    enum Kind { Down, Move, Up } kind;
    int id;
    Vec2 position;
};

// A named axis published by its owner (the on-screen joystick publishes "Horizontal" and
// "Vertical"); it is unregistered when the owner drops it.
struct VirtualAxis {
    std::string name;
    float value = 0;
};

class Input {
public:
    // --- Platform side: queue events; they take effect at the next frame's input phase. ---
    void queueKey(Key k, bool down);
    void queuePointer(PointerEvent e) { pendingPointers_.push_back(e); }
    // Applies the queued events as this frame's input.
    void beginFrame(std::uint64_t frame);

    // --- Game side ---
    // The key went down this frame / is held / went up this frame.
    bool keyDown(Key k) const { return frame_ != 0 && keys_[idx(k)].downFrame == frame_; }
    bool key(Key k) const { return keys_[idx(k)].held; }
    bool keyUp(Key k) const { return frame_ != 0 && keys_[idx(k)].upFrame == frame_; }

    // Pointer events applied this frame, in order (for the UI's pointer routing).
    const std::vector<PointerEvent>& pointerEvents() const { return frameEvents_; }
    // The live record of a pointer, or nullptr if it was never pressed.
    PointerRecord* pointer(int id);
    // Pointers pressed now.
    std::vector<const PointerRecord*> pressedPointers() const;

    // Virtual buttons: pressed and released by UI elements or the platform ("Jump").
    void pressButton(const std::string& name);
    void releaseButton(const std::string& name);
    bool buttonDown(const std::string& name) const; // went down this frame
    bool button(const std::string& name) const;     // held
    bool buttonUp(const std::string& name) const;   // went up this frame

    // Registers an axis under `name`; reading the axis gives its value while the returned
    // object lives. A second registration under the same name replaces the first.
    std::shared_ptr<VirtualAxis> registerAxis(const std::string& name);
    bool axisRegistered(const std::string& name) const;
    float axis(const std::string& name) const;

    std::uint64_t frame() const { return frame_; }

private:
    struct KeyState {
        bool held = false;
        std::uint64_t downFrame = 0, upFrame = 0;
    };
    struct ButtonState {
        bool held = false;
        std::uint64_t downFrame = 0, upFrame = 0;
    };
    static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }

    KeyState keys_[static_cast<std::size_t>(Key::Count)]{};
    std::vector<std::pair<Key, bool>> pendingKeys_;
    std::vector<PointerEvent> pendingPointers_;
    std::vector<PointerEvent> frameEvents_;
    std::map<int, std::unique_ptr<PointerRecord>> pointers_;
    std::unordered_map<std::string, ButtonState> buttons_;
    std::unordered_map<std::string, std::weak_ptr<VirtualAxis>> axes_;
    std::uint64_t frame_ = 0;
};

} // namespace gorvo
