#pragma once
// A scene's fog and ambient light. The scene file sets them under "settings":
//
//   "fog": {"enabled": true, "mode": "linear", "color": [0.3, 0.3, 0.35, 1],
//           "start": 5, "end": 60, "density": 0.02},
//   "ambient": {"color": "#2a2d33"}      (or just the colour: "ambient": [0.16, 0.18, 0.2])
//
// and code changes them through scene.module<RenderSettings>() (a FogChanger does, on its first
// activation). Every key may be left out and keeps the default below. The values last until the
// scene ends or code sets them again.
#include "engine/core/math.h"
#include "engine/core/module.h"

namespace gorvo {

class Scene;

enum class FogMode {
    Linear,            // from nothing at `start` metres to full at `end`
    Exponential,       // 1 - e^(-density x distance)
    ExponentialSquared // 1 - e^(-(density x distance)^2)
};

struct FogSettings {
    bool enabled = false;
    FogMode mode = FogMode::ExponentialSquared;
    Color color{0.5f, 0.5f, 0.5f, 1};
    float start = 0;       // metres, linear fog
    float end = 300;       // metres, linear fog
    float density = 0.01f; // per metre, exponential fogs
};

class RenderSettings : public SceneModule {
public:
    explicit RenderSettings(Scene& scene) : scene_(scene) {}

    // The scene file's values are taken on first use (or after the load), so code that changes
    // them always changes what the file said.
    FogSettings& fog();
    const Color& ambientLight();
    void setAmbientLight(Color c);

    // Reads the scene's settings again, dropping changes made by code. A wrong value is logged
    // (scene, key, what was expected) and keeps its default.
    void reload();

    void afterLoad() override;

private:
    void ensure();

    Scene& scene_;
    FogSettings fog_;
    Color ambient_{0.212f, 0.227f, 0.259f, 1};
    bool loaded_ = false;
};

} // namespace gorvo
