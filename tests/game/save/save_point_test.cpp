// Save points: whatever one operation of the game saves, key by key, reaches the disk in one
// transaction: one save in the trace, and every value the game holds is in the file.
#include "game/flow/game_manager.h"
#include "game/save/collectables_inventory.h"
#include "tests/game/interaction/world_fixture.h"
#include "tests/support/case_name.h"

#include <functional>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

// The map iterates in key order, so two stores with the same entries always give the same string:
// A=1 and B=2 become "A=1 B=2 ", and no entries become "". Floats show six decimals; a smaller
// difference goes unseen.
std::string describe(const std::map<std::string, PrefValue>& entries) {
    std::string out;
    for (const auto& [key, v] : entries)
        out += key + "=" + (v.type == PrefValue::Int ? std::to_string(v.i) : std::to_string(v.f)) + " ";
    return out;
}

struct SavePointTest : worldtest::WorldFixture {
    fs::path dir;
    int saves = 0;

    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so it needs a writable string, and
        // `pattern` names the new folder afterwards.
        std::string pattern = (fs::temp_directory_path() / "gorvo-savepoint-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
        store = PrefsStore::open(dir / "prefs.db");
        ASSERT_TRUE(store->persistent());
        WorldFixture::SetUp();
        // Set last, so that saves made while the fixture sets itself up are not counted.
        store->setObserver([this](const PrefEvent& e) { saves += e.kind == PrefEvent::Save; });
    }
    void TearDown() override {
        WorldFixture::TearDown();
        // The store closes before its folder is deleted, and the error_code overload keeps a
        // failed removal from throwing.
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void portal(const std::string& name, const std::string& fields) {
        objects += R"(, {"name": ")" + name + R"(", "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [5, 3, 3], "center": [0, 1.5, 0]},
            {"type": "LevelPortal", "OpenSound": "OpenSound", )" +
                   fields + R"(}]}, {"name": "OpenSound", "active": false})";
    }
    // Opens the file a second time, so it reads what was written, not what `store` holds in
    // memory.
    std::string onDisk() { return describe(PrefsStore::open(dir / "prefs.db")->entries()); }
};

struct SavePointCase {
    const char* name;
    std::function<void(SavePointTest&)> scene;   // adds to the world before it opens
    std::function<void(SavePointTest&)> operate; // the operation, with the frames it takes
    std::size_t keys;                            // keys in the store afterwards
};

// A tap on the action button, as a finger gives it: the click comes in a frame of the game.
void usePortal(SavePointTest& t) {
    t.walkTo(-1);
    // Read once, after the walk; both halves of the tap use this point and the same pointer id,
    // each in its own frame.
    Vec2 at = screenCenter(t.button());
    t.rt.input().queuePointer({PointerEvent::Down, 1, at});
    t.frames(1);
    t.rt.input().queuePointer({PointerEvent::Up, 1, at});
    t.frames(1);
}

const SavePointCase kCases[] = {
    {"AnOpenPortal", [](SavePointTest& t) { t.portal("Door", R"("LevelManager": 2, "PortalIndex": 1)"); },
     usePortal, 16},
    {"ALockedPortalWithItsKey",
     [](SavePointTest& t) {
         t.portal("Door", R"("LevelManager": 2, "PortalIndex": 1, "Locked": true, "pickedKey": true)");
     },
     usePortal, 15},
    {"TheBonusPortal",
     [](SavePointTest& t) { t.portal("BonusPortal", R"("LevelManager": 2, "PortalIndex": 1)"); },
     [](SavePointTest& t) {
         // Set here and not in `scene`, because the album exists only once the world is open.
         t.get<CollectablesInventory>("Album").ItemCount = 10;
         usePortal(t);
     },
     5},
    {"TheNextLevel", nullptr,
     [](SavePointTest& t) {
         t.get<GameManager>("Manager").nextLevel();
         t.seconds(0.15);
     },
     1},
    {"ACollectable",
     [](SavePointTest& t) {
         t.objects += R"(, {"name": "Pickup", "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [5, 3, 3], "center": [0, 1.5, 0]},
            {"type": "CollectablesItem", "ActionButton": ")" +
                      std::string(worldtest::kButtonPath) + R"(", "ItemIndex": 7}]})";
     },
     [](SavePointTest& t) {
         t.get<CollectablesInventory>("Album").CollectIndex.assign(15, 0);
         t.walkTo(-1);
         t.pressE();
     },
     15},
};

class SavePoints : public SavePointTest, public testing::WithParamInterface<SavePointCase> {};

TEST_P(SavePoints, OneTransactionHoldsEveryValue) {
    const SavePointCase& c = GetParam();
    // TheNextLevel adds nothing to the world and passes nullptr; calling an empty std::function
    // would throw.
    if (c.scene) c.scene(*this);
    open(0);
    // An empty file here means that every key counted below came from the operation.
    ASSERT_EQ(onDisk(), "") << "nothing saved before the operation";
    saves = 0;
    c.operate(*this);
    // Two more frames, so that a second save coming late is counted too.
    frames(2);
    EXPECT_EQ(saves, 1) << "one save in the trace";
    // The count catches a key missing from both store and file, which the comparison below would
    // let through.
    EXPECT_EQ(store->entries().size(), c.keys) << describe(store->entries());
    EXPECT_EQ(onDisk(), describe(store->entries())) << "every value on disk";
}

INSTANTIATE_TEST_SUITE_P(Kinds, SavePoints, testing::ValuesIn(kCases), testsupport::CaseName{});

} // namespace
} // namespace gorvo
