// Fog and ambient light from the scene file and from code; lights from the scene file and the
// list the renderer reads.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/scene/loader.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gorvo {
namespace {

// Loads scenes from JSON text held in the fixture and checks what reaches the render settings
// module and the light list. A single scene is registered, whose callback parses whatever
// sceneText holds at that moment, so load() stores the text first and then asks the runtime for
// scene 0. Problems found while parsing go back through the callback's error list, and the tests
// read them from the captured log. Each load() replaces the scene, so the tests take fresh
// references from its result.
struct RenderFixture : ::testing::Test {
    Runtime rt;
    std::string sceneText;
    std::vector<std::string> logged;
    testsupport::LogCapture logCapture;

    void SetUp() override {
        resetLogOnce();
        logCapture.start(logged);
        // Capturing this rather than the text lets one registration serve several loads in the
        // same test.
        rt.scenes().add({"Fogged", [this](Scene& s, std::vector<std::string>& errs) {
                             std::vector<LoadError> errors;
                             bool ok = loadSceneText(s, sceneText, "fogged.json", errors);
                             // Errors are handed over whatever the result is, so a scene can load
                             // successfully and still report bad settings.
                             for (auto& e : errors) errs.push_back(e.format());
                             return ok;
                         }});
    }
    void TearDown() override { logCapture.stop(); }
    Scene& load(const std::string& text) {
        sceneText = text;
        std::vector<std::string> errors;
        EXPECT_TRUE(rt.loadNow(0, &errors)) << (errors.empty() ? "" : errors[0]);
        return *rt.scene();
    }
};

// Three sources of values meet here: the file, code that overrides it while the scene runs, and
// the defaults a second scene falls back to.
TEST_F(RenderFixture, TheSceneFileSetsFogAndAmbientAndCodeChangesThem) {
    Scene& s = load(R"({"settings": {
        "fog": {"enabled": true, "mode": "exponential", "color": "#ff8000", "start": 4, "end": 40, "density": 0.05},
        "ambient": {"color": [0.1, 0.2, 0.3]}}, "objects": []})");
    RenderSettings& rs = *s.module<RenderSettings>();
    EXPECT_TRUE(rs.fog().enabled);
    EXPECT_EQ(rs.fog().mode, FogMode::Exponential);
    // Hex 80 is 128, so green is 128/255, about 0.502; alpha is not given and becomes 1.
    EXPECT_EQ(rs.fog().color, (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(rs.fog().start, 4);
    EXPECT_EQ(rs.fog().end, 40);
    EXPECT_FLOAT_EQ(rs.fog().density, 0.05f);
    EXPECT_EQ(rs.ambientLight(), (Color{0.1f, 0.2f, 0.3f, 1}));

    // What a fog changer does on its first activation; the distances stay as the file set them.
    rs.fog().enabled = true;
    rs.fog().color = {0, 0, 0, 0};
    rs.fog().mode = FogMode::Linear;
    rs.setAmbientLight({0, 0, 0, 0});
    // A frame runs between the changes and the checks, to show that it does not put the file's
    // values back.
    rt.frame(0.1);
    EXPECT_EQ(rs.fog().mode, FogMode::Linear);
    EXPECT_EQ(rs.fog().end, 40);
    EXPECT_EQ(rs.ambientLight(), (Color{0, 0, 0, 0}));
    EXPECT_TRUE(logged.empty());

    // The next scene starts from its own file again.
    Scene& plain = load(R"({"settings": {"ambient": "#000000"}, "objects": []})");
    RenderSettings& fresh = *plain.module<RenderSettings>();
    // The second file has no fog section, so the Linear mode and the end of 40 from the first
    // scene must give way to the defaults.
    EXPECT_FALSE(fresh.fog().enabled);
    EXPECT_EQ(fresh.fog().mode, FogMode::ExponentialSquared);
    EXPECT_EQ(fresh.fog().end, 300);
    EXPECT_EQ(fresh.ambientLight(), (Color{0, 0, 0, 1}));
}

// Each bad entry is dropped on its own: the load still succeeds, and the valid end of 50 beside
// four faulty fog keys is kept.
TEST_F(RenderFixture, WrongSettingsAreReportedAndKeepTheirDefaults) {
    Scene& s = load(R"({"settings": {
        "fog": {"enabled": "yes", "mode": "thick", "color": [2], "end": 50, "densty": 1},
        "ambient": 5}, "objects": []})");
    RenderSettings& rs = *s.module<RenderSettings>();
    EXPECT_FALSE(rs.fog().enabled);
    EXPECT_EQ(rs.fog().mode, FogMode::ExponentialSquared);
    EXPECT_EQ(rs.fog().end, 50); // the good value is taken
    EXPECT_EQ(rs.ambientLight(), (Color{0.212f, 0.227f, 0.259f, 1}));
    // The unknown key is reported before the wrong values, although it stands last in the fog
    // text.
    const char* expected[] = {"scene Fogged: settings.fog: unknown key \"densty\"",
                              "scene Fogged: settings.fog.enabled: expected a bool",
                              "scene Fogged: settings.fog.mode: expected one of \"linear\"",
                              "scene Fogged: settings.fog.color: expected a colour",
                              "scene Fogged: settings.ambient: expected a colour"};
    // Must stop the test on a mismatch, because the loop below indexes expected by the length of
    // logged.
    ASSERT_EQ(logged.size(), std::size(expected));
    // rfind with position 0 matches only at the start, so each message may continue after the
    // expected words.
    for (std::size_t i = 0; i < logged.size(); ++i)
        EXPECT_EQ(logged[i].rfind(expected[i], 0), 0u) << logged[i];
}

TEST_F(RenderFixture, LightsFromTheSceneFileAndTheOnesThatShine) {
    Scene& s = load(R"({"objects": [
        {"name": "Sun", "rotation": [50, 30, 0],
         "components": [{"type": "Light", "lightType": "Directional", "intensity": 0.8}]},
        {"name": "Lamp", "components": [{"type": "Light", "lightType": "Spot", "color": [1, 0.9, 0.7],
                                          "range": 6, "spotAngle": 40}]},
        {"name": "Off", "components": [{"type": "Light", "enabled": false}]}]})");
    // Three objects carry a light, but the disabled one is not listed.
    const auto& lights = lightsOf(s);
    ASSERT_EQ(lights.size(), 2u);
    Light& sun = *s.findPath("Sun")->get<Light>();
    Light& lamp = *s.findPath("Lamp")->get<Light>();
    EXPECT_EQ(lights[0], &sun);
    EXPECT_EQ(sun.lightType, LightType::Directional);
    EXPECT_FLOAT_EQ(sun.intensity, 0.8f);
    // The dot product of two unit vectors is 1 only when they point the same way.
    EXPECT_NEAR(dot(sun.direction(), sun.transform().forward()), 1, 1e-6);
    EXPECT_EQ(lamp.lightType, LightType::Spot);
    EXPECT_EQ(lamp.color, (Color{1, 0.9f, 0.7f, 1}));
    EXPECT_EQ(lamp.range, 6);
    EXPECT_EQ(lamp.spotAngle, 40);

    // A lamp that fades out switches itself off; its object switched off takes it away too.
    lamp.setEnabled(false);
    EXPECT_EQ(lightsOf(s).size(), 1u);
    s.findPath("Off")->get<Light>()->setEnabled(true);
    // This switches off the object, not its light component. One light joins the list as another
    // leaves, so the count stays 1 and only the pointer check below tells them apart.
    s.findPath("Sun")->setActive(false);
    ASSERT_EQ(lightsOf(s).size(), 1u);
    EXPECT_EQ(lightsOf(s)[0], s.findPath("Off")->get<Light>());
}

} // namespace
} // namespace gorvo
