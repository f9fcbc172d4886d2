/*
 * Turns sound events into short lines of text on a label. While enabled, Captions watches the
 * scene's sounds; heard compares each one with the Caption components under its object and appends
 * a line for the first that matches. The lines stay in order of their latest sound, oldest first,
 * and onFrame removes the expired ones before it updates the label. Both sides use unscaled time,
 * so captions still run out while game time is slowed or stopped.
 */
#include "game/comfort/captions.h"

#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/renderer.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/core/keys.h"

#include <cmath>

namespace gorvo {

namespace {

// A runtime without the settings service counts as captions off.
bool captionsOn(Runtime& rt) {
    auto* s = rt.service<DeviceSettingsFile>();
    return s && s->values.captions;
}

// An arrow towards `at` as the player faces: ahead, right, behind or left.
const char* arrowTowards(const Transform& eye, Vec3 at) {
    // The inverse rotation brings the offset into the viewer's own axes, x to the right and z
    // ahead. Height plays no part in the arrow.
    Vec3 rel = glm::inverse(eye.rotation()) * (at - eye.position());
    // 0.25 is 0.5 squared: closer than half a metre on the ground plane, a direction would mean
    // little.
    if (rel.x * rel.x + rel.z * rel.z < 0.25f) return "";
    // Zero is straight ahead and positive is to the right: an offset of x 1, z 0 gives 90 and the
    // right arrow. Exactly 45 still counts as ahead, exactly 135 as behind.
    float a = glm::degrees(std::atan2(rel.x, rel.z));
    if (std::abs(a) <= 45) return "↑ ";
    if (a > 45 && a < 135) return "→ ";
    if (a < -45 && a > -135) return "← ";
    return "↓ ";
}

} // namespace

// ---------------------------------------------------------------- Caption

bool Caption::matches(const SoundPlayed& p, Vec3 listener) const {
    const std::string& name = p.clip->name();
    if (!clip.empty() && clip.back() == '*') {
        // Compares everything before the star, so "sounds/footstep_*" tests 16 characters. A lone
        // "*" takes any clip.
        if (name.compare(0, clip.size() - 1, clip, 0, clip.size() - 1) != 0) return false;
    } else if (name != clip) {
        return false;
    }
    if (!source.empty()) {
        bool found = false;
        // Climbs from the sounding object through its parents, so a sound on a child of "Gorvo"
        // matches too.
        for (const GameObject* o = &p.source->object(); o && !found; o = o->transform().parent())
            found = o->name() == source;
        if (!found) return false;
    }
    if (range > 0 && glm::distance(p.source->transform().position(), listener) > range) return false;
    return true;
}

const std::string& Caption::textFor(int language) const {
    // A missing translation falls back to English, as does an unknown language number.
    if (language == 2 && !SpanishText.empty()) return SpanishText;
    if (language == 3 && !RussianText.empty()) return RussianText;
    return EnglishText;
}

// ---------------------------------------------------------------- Captions

void Captions::onEnable() {
    // Zero in watch_ means not watching, which prevents a second subscription. The callback holds
    // this object's pointer, so onDisable has to remove it.
    if (!watch_) watch_ = watchSounds(scene(), [this](const SoundPlayed& p) { heard(p); });
}

void Captions::onDisable() {
    if (watch_) unwatchSounds(scene(), watch_);
    watch_ = 0;
    shown_.clear();
}

void Captions::heard(const SoundPlayed& p) {
    if (!captionsOn(runtime())) return;
    Camera* eye = mainCamera(scene());
    Vec3 listener = eye ? eye->transform().position() : transform().position();
    int language = prefs().hasKey(keys::kLanguage) ? prefs().getInt(keys::kLanguage) : 1;
    for (const Caption* c : object().getInChildren<Caption>()) {
        if (!c->enabled() || !c->matches(p, listener)) continue;
        // Sounds that come from a place say where; music and alarms are everywhere.
        std::string arrow = eye && p.source->spatialBlend > 0 ? arrowTowards(eye->transform(), p.source->transform().position()) : "";
        std::string text = arrow + c->textFor(language);
        double until = time().unscaledTime() + std::max(c->duration, 0.1f);
        // A repeated sound replaces its own line and moves it to the end, so footsteps renew one
        // caption instead of filling the list. The stored pointer serves only for this comparison.
        auto same = std::find_if(shown_.begin(), shown_.end(), [&](const Line& l) { return l.caption == c; });
        if (same != shown_.end()) shown_.erase(same);
        // The newest line goes last and the trimming below takes from the front; a limit of zero
        // or less still leaves one line.
        shown_.push_back({c, std::move(text), until});
        while (static_cast<int>(shown_.size()) > std::max(lines, 1)) shown_.erase(shown_.begin());
        // One sound gives at most one caption, so where two match, the one getInChildren returns
        // first wins.
        break;
    }
}

std::string Captions::shown() const {
    std::string out;
    for (const Line& l : shown_) out += (out.empty() ? "" : "\n") + l.text;
    return out;
}

void Captions::onFrame() {
    double now = time().unscaledTime();
    // Turning the setting off clears the lines already on screen, not just later ones.
    std::erase_if(shown_, [&](const Line& l) { return l.until <= now || !captionsOn(runtime()); });
    if (Text) {
        std::string text = shown();
        if (Text->text != text) Text->setText(text);
    }
}

// Scene files name these fields, as the header's example shows, so renaming one here means
// changing the scene data too.
GORVO_REGISTER(Caption) {
    c.field("clip", &Caption::clip)
        .field("source", &Caption::source)
        .field("range", &Caption::range)
        .field("duration", &Caption::duration)
        .field("EnglishText", &Caption::EnglishText)
        .field("SpanishText", &Caption::SpanishText)
        .field("RussianText", &Caption::RussianText);
}

GORVO_REGISTER(Captions) {
    c.field("Text", &Captions::Text).field("lines", &Captions::lines);
}

} // namespace gorvo
