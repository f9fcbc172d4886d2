#include "game/player/settings.h"

#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

#include <charconv>

namespace gorvo {

void Settings::onFrame() {
    const Slider& s = SensSlider->require<Slider>("SensSlider");
    // The shortest text that reads back as the same number: 2.5, 50, 0.75.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, s.value);
    CameraSens->setText(std::string(buf, r.ptr));
}

GORVO_REGISTER(Settings) {
    c.field("CameraSens", &Settings::CameraSens).field("SensSlider", &Settings::SensSlider);
}

} // namespace gorvo
