// What the scene checker says about cutscenes, containers and the car: the states and triggers
// their state machines need, and the double's camera.
#include "engine/anim/animator.h"
#include "engine/core/runtime.h"
#include "engine/scene/loader.h"
#include "engine/scene/scene_checks.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

// Runs the scene checker over a table of small scenes and looks for a piece of the wanted warning
// in its messages. Each row is turned into scene text, loaded, given its state machine and then
// checked, twice over: once with a camera on the double and once without. Loader and checker write
// to the same error list, so a row that wants no warning needs both to stay silent. The machines
// hold just the states and triggers the checks ask about, without clips.
const char* kFullCutscene = R"({"parameters": [{"name": "Do", "type": "trigger"}, {"name": "Do1", "type": "trigger"}],
  "layers": [{"default": "Idle", "states": [{"name": "Idle"}, {"name": "Do"}, {"name": "End"}, {"name": "Do1"}, {"name": "End1"}],
    "transitions": [{"from": "Idle", "to": "Do", "conditions": [{"param": "Do"}]},
                    {"from": "Idle", "to": "Do1", "conditions": [{"param": "Do1"}]}]}]})";
// This is enough for an object that only ever plays "Do", but not for one with needActivate, which
// also needs "Do1".
const char* kNoTwins = R"({"parameters": [{"name": "Do", "type": "trigger"}],
  "layers": [{"default": "Idle", "states": [{"name": "Idle"}, {"name": "Do"}, {"name": "End"}],
    "transitions": [{"from": "Idle", "to": "Do", "conditions": [{"param": "Do"}]}]}]})";
// The default state is the end state, so a cutscene would count as finished before it was ever
// used.
const char* kAtEnd = R"({"parameters": [{"name": "Do", "type": "trigger"}],
  "layers": [{"default": "End", "states": [{"name": "End"}, {"name": "Do"}]}]})";
// No transitions and no TankFill state, yet the row with a gate marker expects no warning from it.
const char* kCar = R"({"parameters": [{"name": "TankFill", "type": "trigger"}, {"name": "CarEscape", "type": "trigger"}],
  "layers": [{"default": "Parked", "states": [{"name": "Parked"}, {"name": "CarEscape"}, {"name": "End"}]}]})";
// Both the CarEscape trigger and its state are left out; the row looks for the message about the
// trigger.
const char* kCarNoEscape = R"({"parameters": [{"name": "TankFill", "type": "trigger"}],
  "layers": [{"default": "Parked", "states": [{"name": "Parked"}, {"name": "End"}]}]})";

struct Case {
    const char* type;      // on the object "Thing", with a double "Thing/Double" and its "Cam"
    const char* fields;    // more fields of it, each with a leading comma
    const char* machine;   // nullptr: no controller
    const char* expected;  // a piece of a warning wanted, or nullptr for none at all
};

TEST(CutsceneChecks, MachinesAndDoublesAreChecked) {
    // These paths must match the objects in the scene text below, where P has a Head and Thing has
    // a Double with its Cam.
    const std::string wired =
        R"("Player": "P", "PlayerCam": "P/Head", "ScenePlayer": "Thing/Double", "ScenePlayerCam": "Thing/Double/Cam")";
    // Kept apart from the other paths because the PlayerTeleporter row goes without it.
    const std::string button = R"("ActionButton": "Button")";
    const std::string hints = R"(, "TankHint": "Button", "GateHint": "Button")";
    // The row that uses the hints alone lacks only this marker, and so gets the warning that the
    // car can never leave.
    const std::string gate = hints + R"(, "OpenGateMarker": "Button")";
    // The rows keep pointers into the two strings above, which therefore have to outlive the table
    // and stay unchanged.
    const Case cases[] = {
        {"InteractionObj", "", kNoTwins, nullptr},
        {"InteractionObj", R"(, "needActivate": true)", kNoTwins, "has no state \"Do1\""},
        {"InteractionObj", R"(, "Activate": true)", kFullCutscene, nullptr},
        {"InteractionObj", "", kAtEnd, "starts in \"End\""},
        {"InteractionObj", "", nullptr, "needs an Animator with a controller"},
        {"ViewInteraction", R"(, "UI": "Button")", kFullCutscene, nullptr},
        {"ViewInteraction", "", kFullCutscene, "the on-screen controls are needed"},
        {"CarInGarage", gate.c_str(), kCar, nullptr},
        {"CarInGarage", gate.c_str(), kCarNoEscape, "no trigger \"CarEscape\""},
        {"CarInGarage", hints.c_str(), kCar, "the car can never leave"},
        {"PlayerTeleporter", "", kNoTwins, nullptr},
    };
    for (const Case& c : cases) {
        // The quote closes the type name opened in the scene text, so the fields can follow
        // directly, as in InteractionObj", "needActivate": true.
        std::string comp = std::string(c.type) + "\"" + c.fields;
        SCOPED_TRACE(comp + (c.expected ? std::string(" / ") + c.expected : ""));
        for (bool withCamera : {true, false}) {
            std::string camera = withCamera ? R"([{"type": "Camera"}])" : "[]";
            std::string text = std::string(R"({"objects": [
              {"name": "Button"}, {"name": "P", "children": [{"name": "Head"}]},
              {"name": "Thing", "components": [{"type": "Animator"}, {"type": ")") +
                               comp + ", " + wired +
                               (std::string(c.type) == "PlayerTeleporter" ? "" : ", " + button) + R"(}],
               "children": [{"name": "Double", "children": [{"name": "Cam", "components": )" +
                               camera + "}]}]}]}";
            // Runtime, scene and error list are made anew for each pass, so no message carries
            // over from one row to the next.
            Runtime rt;
            Scene s(rt, 1, "Checked");
            std::vector<LoadError> errors;
            ASSERT_TRUE(loadSceneText(s, text, "checked.json", errors)) << errors.front().format();
            // A row without a machine leaves the Animator in place but with no controller, which
            // is the case its warning is about.
            if (c.machine) {
                std::string error;
                auto ctl = AnimatorController::parse(c.machine, "m.json", dataPaths().assets.string(), error);
                // A machine that fails to parse has to stop the test here, or it would look like a
                // missing controller to the checks.
                ASSERT_TRUE(ctl) << error;
                s.findPath("Thing")->get<Animator>()->setController(ctl, "m.json");
            }
            std::vector<BuildListEntry> list;
            SceneCheckReport report(s, "checked.json", list, false, errors);
            runSceneChecks(report);
            std::string all;
            for (auto& e : errors) all += e.format() + "\n";
            // Without the camera every row must get this warning, even those that otherwise want
            // none. The row's own expectation is skipped, as it is meant for a complete double.
            if (!withCamera) {
                EXPECT_NE(all.find("carries no Camera"), std::string::npos) << all;
                continue;
            }
            if (c.expected) {
                // Other warnings may stand beside the wanted one; only a row with nullptr demands
                // an empty list.
                EXPECT_NE(all.find(c.expected), std::string::npos) << all;
            } else {
                EXPECT_TRUE(errors.empty()) << all;
            }
        }
    }
}

} // namespace
} // namespace gorvo
