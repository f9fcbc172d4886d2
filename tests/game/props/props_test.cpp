// The scripted props: magnet zones, one-off pushes and throws, the walk-in animation trigger,
// the fog and ambient bytes, and lamps that fade with the player's distance or presence.
#include "engine/anim/animator.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "game/props/animation_starter.h"
#include "game/props/fog_changer.h"
#include "game/props/light_script.h"
#include "game/props/physics_props.h"
#include "tests/game/narrative/story_fixture.h"

namespace gorvo {
namespace {

struct PropsTest : StoryFixture {
    // Moves a (kinematic) object to x and lets two physics steps report its contacts.
    void slide(const char* path, float x) {
        GameObject* o = find(path);
        Vec3 p = o->transform().position();
        o->transform().setPosition({x, p.y, p.z});
        frames(3);

    }
};

TEST_F(PropsTest, MagnetZonesLiftAndSpinUntilTheObjectLeavesAnyOfThem) {
    // Zones at x 0 (2 m wide) and x 1.5 (2 m wide) overlap over x 0.5..1.
    open(R"({"name": "ZoneA", "tag": "Magnet", "position": [0, 5, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]},
      {"name": "ZoneB", "tag": "Magnet", "position": [1.5, 5, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]},
      {"name": "Fence", "position": [-4, 5, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1]}]},
      {"name": "Can", "position": [-10, 5, 0], "components": [{"type": "RigidBody", "isKinematic": true},
         {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"type": "ConstantForce"}, {"type": "MagneticStuff"}]})");
    auto& f = *find("Can")->get<ConstantForce>();
    slide("Can", -4); // another trigger: ignored
    EXPECT_EQ(f.force, Vec3(0));
    slide("Can", 0);
    EXPECT_EQ(f.force, Vec3(0, 11, 0));
    EXPECT_EQ(f.torque, Vec3(0, 0, 0.5f));
    slide("Can", 0.75); // in both
    slide("Can", 2);    // out of A, still in B: dropped all the same
    EXPECT_EQ(f.force, Vec3(0));
    EXPECT_EQ(f.torque, Vec3(0));
    slide("Can", 10);
    EXPECT_EQ(f.force, Vec3(0));
}

TEST_F(PropsTest, APusherPushesForATenthOfASecondOfGameTime) {
    open(R"({"name": "Cart", "active": false, "components": [{"type": "ConstantForce", "force": [5, 0, 0], "enabled": false},
                                                            {"type": "ObjPusher"}]})");
    GameObject* cart = find("Cart");
    cart->setActive(true);
    frames(1);
    auto& f = *cart->get<ConstantForce>();
    EXPECT_TRUE(f.enabled());
    rt.time().setTimeScale(0); // paused: the push waits with the game
    frames(30);
    EXPECT_TRUE(f.enabled());
    rt.time().setTimeScale(1);
    frames(4);
    EXPECT_TRUE(f.enabled());
    frames(3);
    EXPECT_FALSE(f.enabled());
}

TEST_F(PropsTest, AThrowerAddsThreeUpAndFiveForwardOverItsMass) {
    struct Case {
        const char* rotation;
        Vec3 velocity; // of the 2 kg ball
    };
    // Facing north: 3 up and 5 north. Looking straight up (pitch -90): forward is up and the
    // object's up is south, so 5 up and 3 south.
    for (Case c : {Case{"[0, 0, 0]", {0, 1.5f, 2.5f}}, Case{"[-90, 0, 0]", {0, 2.5f, -1.5f}},
                   Case{"[0, 90, 0]", {2.5f, 1.5f, 0}}}) {
        SCOPED_TRACE(c.rotation);
        open(std::string(R"({"name": "Ball", "active": false, "position": [0, 50, 40], "rotation": )") + c.rotation +
             R"(, "components": [{"type": "RigidBody", "mass": 2, "useGravity": false}, {"type": "SphereCollider", "radius": 0.2},
                                 {"type": "ForceGiver"}]})");
        find("Ball")->setActive(true);
        frames(2);
        Vec3 v = find("Ball")->get<RigidBody>()->velocity();

        EXPECT_NEAR(v.x, c.velocity.x, 1e-3);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-3);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-3);
    }
}

TEST_F(PropsTest, TheTorchTriggerStartsTheAnimationAfterItsDelayEveryTimeItEnters) {
    open(R"({"name": "Shelf", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
              {"type": "Animator", "controller": "anim/intro_choice.json"}, {"type": "FlashLightAnimationStarter", "Delay": 1}]},
      {"name": "FlashLightTrigger", "position": [-10, 1, 0], "components": [{"type": "RigidBody", "isKinematic": true},
         {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}]},
      {"name": "Cat", "position": [-10, 1, 0], "components": [{"type": "RigidBody", "isKinematic": true},
         {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}]})");
    traceOn();
    slide("Cat", 0); // anything else: nothing
    slide("Cat", -10);
    walkTo(0); // the player's view neither
    walkTo(-20);
    seconds(1.5);
    slide("FlashLightTrigger", 0);
    slide("FlashLightTrigger", -10); // leaving cancels nothing
    seconds(0.4);
    slide("FlashLightTrigger", 0); // a second entry, 0.5 s after the first
    double entered = rt.time().time();
    seconds(1.5);
    std::vector<double> fired;
    for (auto& e : events("animator_trigger")) {
        EXPECT_EQ(e["object"], "Shelf");
        EXPECT_EQ(e["trigger"], "Do");
        fired.push_back(e["t"].get<double>());

    }
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_NEAR(fired[1] - fired[0], 0.5, 0.06);
    EXPECT_NEAR(fired[1], entered + 1, 0.06);
}

TEST_F(PropsTest, FogChangerSetsLinearFogAndAmbientFromItsBytesAndTheLastOneWins) {
    struct Case {
        const char* fields;
        Color fog, ambient;
    };
    for (Case c : {Case{"", {0, 0, 0, 0}, {0, 0, 0, 0}},
                   Case{R"("R": 255, "G": 128, "B": 0, "A": 255, "R_am": 51, "G_am": 51, "B_am": 102, "A_am": 255)",
                        {1, 128 / 255.0f, 0, 1}, {0.2f, 0.2f, 0.4f, 1}}}) {
        SCOPED_TRACE(c.fields);
        open(std::string(R"({"name": "Fog", "components": [{"type": "FogChanger")") + (*c.fields ? ", " : "") +
             c.fields + "}]}");
        RenderSettings& rs = *rt.scene()->module<RenderSettings>();
        EXPECT_TRUE(rs.fog().enabled);
        EXPECT_EQ(rs.fog().mode, FogMode::Linear);
        EXPECT_EQ(rs.fog().start, 0); // the scene's distances stay
        EXPECT_EQ(rs.fog().end, 300);
        auto same = [](const Color& a, const Color& b) {
            EXPECT_FLOAT_EQ(a.r, b.r);
            EXPECT_FLOAT_EQ(a.g, b.g);
            EXPECT_FLOAT_EQ(a.b, b.b);
            EXPECT_FLOAT_EQ(a.a, b.a);
        };
        same(rs.fog().color, c.fog);
        same(rs.ambientLight(), c.ambient);
    }
    open(R"({"name": "Outside", "components": [{"type": "FogChanger", "R": 10}]},
            {"name": "Cellar", "active": false, "components": [{"type": "FogChanger", "R": 200, "R_am": 20}]})");
    find("Cellar")->setActive(true);
    frames(1);
    RenderSettings& rs = *rt.scene()->module<RenderSettings>();
    EXPECT_FLOAT_EQ(rs.fog().color.r, 200 / 255.0f);
    EXPECT_FLOAT_EQ(rs.ambientLight().r, 20 / 255.0f);
}

struct LampTest : PropsTest {
    Light& light() { return *find("Lamp")->get<Light>(); }
    LightScript& lamp() { return *find("Lamp")->get<LightScript>(); }
};

TEST_F(LampTest, ByDistanceTheLampFadesByOneStepAFrameAndGoesOffAtZero) {
    open(R"({"name": "Lamp", "position": [0, 1, 0], "components": [{"type": "Light", "intensity": 0.3},
             {"type": "LightScript", "availableDistance": 5}]})");
    // The player starts 20 m away: the lamp dims from its 0.3 a step each frame.
    float last = light().intensity;
    ASSERT_LT(last, 0.3f);
    EXPECT_FLOAT_EQ(lamp().Brightness, 0.3f);
    int offFrame = -1;
    for (int i = 0; i < 20; ++i) {
        bool wasAbove = light().intensity > 0;
        frames(1);
        if (wasAbove) {
            EXPECT_NEAR(light().intensity, last - 0.03f, 1e-5);
            EXPECT_TRUE(light().enabled());
        } else if (offFrame < 0) {
            offFrame = i;
            EXPECT_FALSE(light().enabled()); // off in the first frame that finds it at 0 or below
        }
        last = light().intensity;
    }
    EXPECT_GE(offFrame, 0);

    // Walking up: on at once, brighter by a step each frame up to the lamp's brightness.
    walkTo(-2);
    EXPECT_TRUE(light().enabled());
    frames(20);
    EXPECT_GE(light().intensity, 0.3f - 1e-5);
    EXPECT_LE(light().intensity, 0.33f + 1e-5);

    // Exactly at the distance: it fades.
    lamp().availableDistance = lamp().Distance;
    float before = light().intensity;
    frames(1);
    EXPECT_NEAR(light().intensity, before - 0.03f, 1e-5);
    // Just inside: it brightens again.
    lamp().availableDistance = lamp().Distance + 1e-3f;
    before = light().intensity;
    frames(1);
    EXPECT_NEAR(light().intensity, before + 0.03f, 1e-5);

    // A hidden player keeps the last distance: the lamp goes on the way it went.
    find("FPSController")->setActive(false);
    frames(5);
    EXPECT_NEAR(light().intensity, 0.3f, 0.031);
}

TEST_F(LampTest, ByTriggerTheLampBrightensEachPhysicsStepInsideAndDimsEachFrameAfter) {
    open(R"({"name": "Lamp", "position": [0, 1, 0], "components": [{"type": "Light", "intensity": 1.5},
             {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]}, {"type": "LightScript", "TriggerLight": true}]})");
    // Dark to begin with.
    light().intensity = 0;
    light().setEnabled(false);
    auto step = [&] { rt.frame(0.02); }; // one physics step a frame
    step();
    EXPECT_FALSE(light().enabled());

    find("FPSController")->get<CharacterCapsule>()->move({20, 0, 0});
    step(); // the move happens; the volume sees the player in this step
    int steps = 1;
    EXPECT_TRUE(light().enabled());
    EXPECT_TRUE(lamp().LightOn);
    EXPECT_NEAR(light().intensity, 0.03f, 1e-5);
    while (light().intensity < 1.5f - 1e-4f && steps < 100) {
        step();
        ++steps;
    }
    EXPECT_EQ(steps, 50); // 1.5 / 0.03
    for (int i = 0; i < 5; ++i) step();
    EXPECT_LE(light().intensity, 1.53f + 1e-4f);

    find("FPSController")->get<CharacterCapsule>()->move({-20, 0, 0});
    step();
    step();
    EXPECT_FALSE(lamp().LightOn);
    float before = light().intensity;
    rt.frame(1.0 / 120); // a frame without a physics step dims it all the same
    EXPECT_NEAR(light().intensity, before - 0.03f, 1e-5);
}

} // namespace
} // namespace gorvo
