// A behaviour's must-have pieces: require<T>(label) on an object or a component, and requireAt on
// a list of handles. A missing piece stops the callback and is logged once, naming who needed
// what, where, and for which field.
#include "engine/core/log.h"
#include "engine/core/runtime.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gorvo {
namespace {

struct Fuel : Component {
    int litres = 5;
};
struct Lamp final : Component {};

// Needs Fuel on the object its field names, and a Lamp on its own object.
struct Stove : Behaviour {
    Ref<GameObject> Tank;
    int burnt = 0;
    Stove() { Tank.setLabel("Tank"); }
    void onFrame() override {
        Fuel& fuel = Tank->require<Fuel>("Tank");
        require<Lamp>("Lamp");
        burnt += fuel.litres;
    }
};

struct RequireFixture : ::testing::Test {
    Runtime rt{3};
    std::vector<std::string> logged;
    LogSink old;

    void SetUp() override {
        old = setLogSink([this](LogLevel, std::string_view m) { logged.emplace_back(m); });
        rt.scenes().add({"Kitchen", [](Scene& s, std::vector<std::string>&) {
                             GameObject& room = s.create("Room");
                             s.create("Tank", &room);
                             s.create("Stove", &room).add<Stove>();
                             return true;
                         }});
        fresh();
    }
    void TearDown() override { setLogSink(old); }
    // The kitchen as it loads, with nothing logged yet.
    void fresh() {
        resetLogOnce();
        logged.clear();
        EXPECT_TRUE(rt.loadNow(0));
    }
    GameObject& find(const char* path) { return *rt.scene()->findPath(path); }
    Stove& stove() { return *find("Room/Stove").get<Stove>(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60.0);
    }
};

TEST_F(RequireFixture, HandsBackTheLiveComponentOnTheObjectOrOnTheComponentsOwn) {
    GameObject& tank = find("Room/Tank");
    Fuel& fuel = tank.add<Fuel>();
    EXPECT_EQ(&tank.require<Fuel>("Tank"), &fuel);
    Lamp& lamp = find("Room/Stove").add<Lamp>();
    EXPECT_EQ(&stove().require<Lamp>("Lamp"), &lamp);
    EXPECT_EQ(&lamp.require<Stove>("Stove"), &stove()); // any component looks on its own object

    // A removed component is no longer there, even while its memory lasts to the end of the frame.
    tank.remove(fuel);
    try {
        tank.require<Fuel>("Tank");
        FAIL() << "a removed component was handed back";
    } catch (const MissingReference& m) {
        EXPECT_STREQ(m.what(), "Room/Tank has no Fuel");
        EXPECT_EQ(m.label(), "Tank");
    }
}

// Each row leaves out one piece; the behaviour stands still (every frame it tries and stops at
// the same place) and the log says so once.
TEST_F(RequireFixture, AMissingPieceStopsTheCallbackAndIsLoggedOnceByName) {
    struct Case {
        const char* what;
        bool tank, fuel, lamp;
        const char* message; // after the scene's name
    } cases[] = {
        {"the field's object is gone", false, true, true,
         "Stove on Room/Stove, frame: missing reference to a GameObject (field Tank)"},
        {"the field's object lacks the component", true, false, true,
         "Stove on Room/Stove, frame: Room/Tank has no Fuel (field Tank)"},
        {"its own object lacks the component", true, true, false,
         "Stove on Room/Stove, frame: Room/Stove has no Lamp (field Lamp)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        if (c.fuel) find("Room/Tank").add<Fuel>();
        if (c.lamp) find("Room/Stove").add<Lamp>();
        if (c.tank) stove().Tank = find("Room/Tank").ref();
        frames(4);
        EXPECT_EQ(stove().burnt, 0);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0], std::string("scene \"Kitchen\": ") + c.message);

        // Once the piece is there, the next frame goes through.
        if (!c.fuel) find("Room/Tank").add<Fuel>();
        if (!c.lamp) find("Room/Stove").add<Lamp>();
        if (!c.tank) stove().Tank = find("Room/Tank").ref();
        frames(1);
        EXPECT_EQ(stove().burnt, 5);
        EXPECT_EQ(logged.size(), 1u);
    }
}

TEST_F(RequireFixture, AListElementThatIsMissingIsAMissingReferenceNamedAfterTheList) {
    GameObject& tank = find("Room/Tank");
    GameObject& spare = rt.scene()->create("Spare");
    std::vector<Ref<GameObject>> list{tank.ref(), Ref<GameObject>(), spare.ref()};
    rt.scene()->destroyNow(spare);
    EXPECT_EQ(&requireAt(list, 0, "Tanks"), &tank);
    for (std::size_t i : {1u, 2u, 3u, 99u}) { // empty, destroyed, past the end
        SCOPED_TRACE(i);
        try {
            requireAt(list, i, "Tanks");
            FAIL() << "no element to hand back";
        } catch (const MissingReference& m) {
            EXPECT_STREQ(m.what(), "missing reference to a GameObject");
            EXPECT_EQ(m.label(), "Tanks");
        }
    }
}

} // namespace
} // namespace gorvo
