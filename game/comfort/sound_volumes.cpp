// The player's volumes (the device's settings "masterVolume", "musicVolume", "effectsVolume") on
// the sound device, in every scene, from its first frame and as soon as the display panel's
// sliders move. The sources' own volumes, which the music's fades change, stay as they are.
#include "engine/audio/audio_device.h"
#include "engine/core/module.h"
#include "engine/core/runtime.h"
#include "engine/platform/device_settings.h"

namespace gorvo {

namespace {

class SoundVolumes : public SceneModule {
public:
    explicit SoundVolumes(Scene& scene) : scene_(scene) {}

    void afterLoad() override { apply(); }
    // Before the audio module's late hook, which hands the voices their gains.
    void lateFrame(double) override { apply(); }

private:
    void apply() {
        Runtime& rt = scene_.runtime();
        const DeviceSettingsFile* settings = rt.service<DeviceSettingsFile>();
        AudioDevice* device = rt.service<AudioDevice>();
        if (!settings || !AudioDevice::live(device)) return;
        const DeviceSettings& v = settings->values;
        AudioMix mix{v.masterVolume, v.musicVolume, v.effectsVolume};
        if (!(device->mix() == mix)) device->setMix(mix);
    }

    Scene& scene_;
};

[[maybe_unused]] const bool registered =
    registerSceneModule({"sound volumes", 590, [](Scene& s) -> std::unique_ptr<SceneModule> {
                             return std::make_unique<SoundVolumes>(s);
                         }});

} // namespace

} // namespace gorvo
