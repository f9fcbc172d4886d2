// Scene files: every field type, references, templates and their overrides, and the messages
// that broken files give.
#include "engine/core/runtime.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

// Keeps just the name it was asked for, so a test can see which name reached the load function.
struct TestAsset {
    std::string name;
};

enum class Mode { Walk, Run };
// The names are what scene files write for the enum, and a wrong name is answered with this list,
// as the "enum name" case below expects.
const EnumInfo kModes = enumNames<Mode>({{"Walk", Mode::Walk}, {"Run", Mode::Run}});

// The counter shows whether a call bound in a scene file reached this very component.
struct Target : Behaviour {
    int hits = 0;
    void Hit() { ++hits; }
};

// Has a member for each kind of field the loader reads. A new kind needs a member here, a line in
// the registration below and a value in the round trip test, or it goes untested.
struct AllFields : Behaviour {
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Mode mode = Mode::Walk;
    Vec2 v2{0};
    Vec3 v3{0};
    Color color;
    LayerMask mask;
    Ref<GameObject> obj;
    Ref<Transform> xf;
    Ref<Target> target;
    Template templ;
    Asset<TestAsset> asset;
    CallBinding call;
    std::vector<int> ints;
    std::vector<Ref<GameObject>> objs;
};

} // namespace
} // namespace gorvo

// Stands at global scope with a qualified name, so the namespaces are closed before it and opened
// again after it. The name still resolves because members of an unnamed namespace are visible from
// the one around it.
GORVO_ASSET_TYPE(gorvo::TestAsset, "TestAsset");

namespace gorvo {
namespace {

GORVO_REGISTER(Target) {
    // The string is the "op" that a call in a scene file names; an unregistered one such as "Fly"
    // is a load error.
    c.op("Hit", &Target::Hit);
}

GORVO_REGISTER(AllFields) {
    // These names are the keys in the scene file and the ones write-back uses. The enum field also
    // needs its table of names, as the member pointer carries none.
    c.field("b", &AllFields::b)
        .field("i", &AllFields::i)
        .field("f", &AllFields::f)
        .field("s", &AllFields::s)
        .field("mode", &AllFields::mode, &kModes)
        .field("v2", &AllFields::v2)
        .field("v3", &AllFields::v3)
        .field("color", &AllFields::color)
        .field("mask", &AllFields::mask)
        .field("obj", &AllFields::obj)
        .field("xf", &AllFields::xf)
        .field("target", &AllFields::target)
        .field("templ", &AllFields::templ)
        .field("asset", &AllFields::asset)
        .field("call", &AllFields::call)
        .field("ints", &AllFields::ints)
        .field("objs", &AllFields::objs);
}

// Initialising this constant is what registers the type, so it happens during static
// initialisation, without a call from a test. Nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool kAssetType =
    registerAssetType<TestAsset>([](const std::string& name, std::string& err) -> std::shared_ptr<TestAsset> {
        // One name fails on purpose, and its text must show up in the load error. Any other name
        // succeeds without a file on disk, which is why "sounds/x.wav" can be used below.
        if (name == "missing") {
            err = "no such file";
            return nullptr;
        }
        return std::make_shared<TestAsset>(TestAsset{name});
    });

// Writes a reference as the object's full path and an empty one as null, the same forms the test's
// input uses, so the two can be compared directly.
struct Paths : SaveContext {
    Json refTo(const GameObject* o) const override { return o ? Json(o->path()) : Json(nullptr); }
};

struct LoaderFixture : ::testing::Test {
    fs::path dir;
    // The data paths are shared by the whole process, so the fixture keeps the earlier ones and
    // puts them back for the tests that follow.
    DataPaths saved;
    // Declared before the scene, which is built on it: members are destroyed in reverse order, so
    // the runtime outlives the scene.
    Runtime rt;
    std::unique_ptr<Scene> scene;
    std::vector<LoadError> errors;

    void SetUp() override {
        saved = dataPaths();
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("gorvo-loader-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left.
        fs::remove_all(dir);
        fs::create_directories(dir / "templates");
        setDataPaths({dir, dir / "assets"});
        // The references are relative to the template: "Panel" is the child below and "." is the
        // root itself. Instances and copies must each resolve them to their own objects.
        writeTemplate("Door", R"({"object": {"name": "Door", "tag": "Door", "components": [
            {"type": "AllFields", "i": 3, "obj": "Panel", "xf": "."}],
            "children": [{"name": "Panel", "id": "panel", "position": [0, 1, 0],
                          "components": [{"type": "Target"}]}]}})");
        writeTemplate("Loop", R"({"object": {"name": "L", "children": [{"template": "Loop"}]}})");
        scene = std::make_unique<Scene>(rt, 0, "Test");
    }
    void TearDown() override {
        // The scene goes first, while the data paths and files it was loaded with are still in
        // place.
        scene.reset();
        setDataPaths(saved);
        fs::remove_all(dir);
    }
    // The file name without .json is the name by which scenes refer to the template.
    void writeTemplate(const std::string& name, const std::string& text) {
        std::ofstream(dir / "templates" / (name + ".json")) << text;
    }
    bool load(const std::string& text) { return loadSceneText(*scene, text, "test.json", errors); }
    std::string allErrors() const {
        std::string s;
        for (auto& e : errors) s += e.format() + "\n";
        return s;
    }
};

TEST_F(LoaderFixture, EveryFieldTypeReadsAndWritesBack) {
    // The fractions used, such as 2.5 and 0.25, are exact in binary, so they survive the trip
    // through float and the comparison at the end can be exact. The string covers UTF-8 outside
    // ASCII.
    const Json values = Json::parse(R"({
        "b": true, "i": -42, "f": 2.5, "s": "Привет ¡hola!", "mode": "Run",
        "v2": [1.0, 2.0], "v3": [1.0, 2.0, 3.0], "color": [0.5, 0.25, 1.0, 1.0],
        "mask": ["Default", "Player"], "obj": "Other", "xf": "Other/Child", "target": "Other/Child",
        "templ": "Other", "asset": "sounds/x.wav",
        "call": {"object": "Other/Child", "class": "Target", "op": "Hit"},
        "ints": [1, 2, 3], "objs": ["Other", null, "Other/Child"]})");
    // Holder comes before Other, so its references point at objects further down the file and can
    // be resolved only once those exist.
    Json sceneJson = {
        {"objects",
         {{{"name", "Holder"}, {"components", {Json::object({{"type", "AllFields"}})}}},
          {{"name", "Other"}, {"children", {{{"name", "Child"}, {"components", {{{"type", "Target"}}}}}}}}}}};
    // Merging in the same JSON that is compared later keeps the input and the expected output from
    // drifting apart.
    sceneJson["objects"][0]["components"][0].update(values);
    ASSERT_TRUE(load(sceneJson.dump())) << allErrors();

    auto* a = scene->findPath("Holder")->get<AllFields>();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->b);
    EXPECT_EQ(a->mode, Mode::Run);
    // Default is bit 0 and Player bit 3, which gives 1 + 8.
    EXPECT_EQ(a->mask.bits, 0b1001u);
    EXPECT_EQ(a->target.get(), scene->findPath("Other/Child")->get<Target>());
    EXPECT_EQ(a->asset->name, "sounds/x.wav");
    // A null inside a list stays as an empty handle in its place and does not shorten the list.
    EXPECT_FALSE(a->objs[1]);
    EXPECT_TRUE(invokeBinding(a->call));
    EXPECT_EQ(a->target->hits, 1);

    Json back = Json::object();
    Paths paths;
    // Walks the registered fields, not a list kept here, so a field registered without a value
    // above makes the comparison fail.
    for (const FieldInfo* f : a->classInfo()->allFields()) back[f->name] = f->write(*a, paths);
    back["templ"] = values["templ"]; // a scene object as a template writes back as its path
    EXPECT_EQ(back, values);

    // A handle to an object destroyed later is empty, and says which field it is.
    scene->destroyNow(*scene->findPath("Other"));
    EXPECT_FALSE(a->obj);
    // Testing an empty handle is harmless, but going through it throws. FAIL is reached only if
    // nothing was thrown.
    try {
        a->obj->name();
        FAIL();
    } catch (const MissingReference& m) {
        EXPECT_EQ(m.label(), "obj");
    }
}

TEST_F(LoaderFixture, TemplateInstancesWithOverridesAndCopies) {
    // Front changes the template in each way an instance can, while the second Door changes
    // nothing and shows that the changes do not leak. Spawner names an object by id that appears
    // after it in the file.
    ASSERT_TRUE(load(R"({"objects": [
        {"template": "Door", "name": "Front", "position": [5, 0, 0], "set": {"AllFields": {"b": true}},
         "overrides": {"Panel": {"active": false, "position": [0, 2, 0],
                                 "children": [{"name": "Knob", "components": [{"type": "AllFields"}]}]}},
         "children": [{"name": "Extra"}]},
        {"template": "Door"},
        {"name": "Spawner", "components": [{"type": "AllFields", "templ": {"template": "Door"},
                                            "obj": {"id": "front-panel"}}]},
        {"name": "Ids", "id": "front-panel"}
    ]})"))
        << allErrors();

    GameObject* front = scene->findPath("Front");
    ASSERT_NE(front, nullptr);
    auto* fa = front->get<AllFields>();
    EXPECT_TRUE(fa->b);                                       // set on the instance
    EXPECT_EQ(fa->i, 3);                                      // kept from the template
    EXPECT_EQ(fa->obj.get(), scene->findPath("Front/Panel")); // references stay inside the instance
    EXPECT_EQ(&fa->xf->object(), front);
    EXPECT_FALSE(scene->findPath("Front/Panel")->activeSelf());
    // The override replaces the Panel's own position, so y is 2 and not 1 + 2, and the door's x of
    // 5 is added by the parent.
    EXPECT_EQ(scene->findPath("Front/Panel")->transform().position(), Vec3(5, 2, 0));
    EXPECT_NE(scene->findPath("Front/Extra"), nullptr);
    // An override may add children (and components) deeper in the instance.
    ASSERT_NE(scene->findPath("Front/Panel/Knob"), nullptr);
    EXPECT_NE(scene->findPath("Front/Panel/Knob")->get<AllFields>(), nullptr);
    // Without a name of its own the instance takes the template's.
    GameObject* plain = scene->findPath("Door");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(scene->findPath("Door/Panel")->activeSelf());
    EXPECT_FALSE(plain->get<AllFields>()->b);

    // A template field holds a template outside the scene; its copies are independent.
    auto* spawner = scene->findPath("Spawner")->get<AllFields>();
    EXPECT_EQ(spawner->obj.get(), scene->findPath("Ids"));
    GameObject* t = spawner->templ.get();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->activeInHierarchy());
    // The template carries the same tag, but the search covers the scene alone and gives its first
    // match.
    EXPECT_EQ(scene->findWithTag("Door"), front);
    GameObject* copy = instantiate(spawner->templ, {1, 2, 3}, identityQuat());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
    // The copy's reference leads to its own Panel. Had it kept the template's handle, it would
    // point at an inactive object outside the scene.
    EXPECT_EQ(copy->get<AllFields>()->obj.get(), copy->transform().find("Panel"));
    copy->get<AllFields>()->i = 9;
    EXPECT_EQ(t->get<AllFields>()->i, 3);
}

struct BrokenCase {
    const char* what;
    std::string text;
    int line;
    std::vector<std::string> expect; // pieces of the formatted message
};

TEST_F(LoaderFixture, BrokenFilesNameFileLinePathAndField) {
    const std::vector<BrokenCase> cases = {
        {"syntax error", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", 2, {"test.json:2:", "syntax error"}},
        {"unknown class",
         "{\"objects\": [\n{\"name\": \"A\", \"components\": [\n{\"type\": \"Nope\"}]}]}",
         3,
         {"A: ", "unknown class \"Nope\""}},
        {"unknown field",
         "{\"objects\": [{\"name\": \"A\", \"components\": [\n{\"type\": \"AllFields\",\n \"nope\": 1}]}]}",
         3,
         {"A: AllFields: ", "unknown field \"nope\""}},
        {"wrong type",
         "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"AllFields\",\n\n \"i\": \"x\"}]}]}",
         3,
         {"A: AllFields.i: ", "expected an int"}},
        {"enum name",
         "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"AllFields\", \"mode\": \"Fly\"}]}]}",
         1,
         {"AllFields.mode", "\"Walk\", \"Run\""}},
        {"dangling reference",
         "{\"objects\": [{\"name\": \"A\", \"children\": [{\"name\": \"B\", \"components\": [\n{\"type\": "
         "\"AllFields\", "
         "\"obj\": \"A/Missing\"}]}]}]}",
         2,
         {"A/B: AllFields.obj: ", "no object at \"A/Missing\""}},
        {"reference of the wrong class",
         "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"AllFields\", \"target\": \"A\"}]}]}",
         1,
         {"AllFields.target", "has no Target"}},
        {"missing template",
         "{\"objects\": [\n\n{\"template\": \"Window\"}]}",
         3,
         {"no template \"Window\""}},
        {"duplicate id",
         "{\"objects\": [{\"name\": \"A\", \"id\": \"x\"},\n{\"name\": \"B\", \"id\": \"x\"}]}",
         2,
         {"B: ", "the id \"x\" is used twice"}},
        {"template that includes itself",
         "{\"objects\": [{\"template\": \"Loop\"}]}",
         1,
         {"includes itself"}},
        {"missing asset",
         "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"AllFields\", \"asset\": "
         "\"missing\"}]}]}",
         1,
         {"AllFields.asset", "no such file"}},
        {"asset outside its folder",
         "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"AllFields\", \"asset\": "
         "\"../../etc/passwd\"}]}]}",
         1,
         {"inside assets/"}},
        {"unknown key",
         "{\"objects\": [{\"name\": \"A\", \"postion\": [1, 2, 3]}]}",
         1,
         {"unknown key \"postion\""}},
        {"call to an unknown operation",
         "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"AllFields\", \"call\": {\"object\": "
         "\"A\", "
         "\"class\": \"Target\", \"op\": \"Fly\"}}]}]}",
         1,
         {"Target has no operation Fly"}},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        // A new scene for each case, so that names and ids from the case before cannot affect this
        // one.
        scene = std::make_unique<Scene>(rt, 0, "Test");
        EXPECT_FALSE(load(c.text));
        // Has to be an ASSERT, as the next line reads the first error.
        ASSERT_FALSE(errors.empty());
        std::string msg = errors[0].format();
        EXPECT_EQ(errors[0].line, c.line) << msg;
        for (const std::string& piece : c.expect) EXPECT_NE(msg.find(piece), std::string::npos) << msg;
    }
}

TEST_F(LoaderFixture, EveryErrorIsReportedNotOnlyTheFirst) {
    EXPECT_FALSE(load(R"({"objects": [{"name": "A", "components": [{"type": "AllFields", "i": "x", "f": "y"},
                                                                     {"type": "Nope"}]}]})"));
    // Two fields of the wrong type in one component and then an unknown class: neither kind of
    // fault may stop the reading of the rest.
    EXPECT_EQ(errors.size(), 3u) << allErrors();
}

} // namespace
} // namespace gorvo

namespace gorvo {
namespace {

// `levels` objects, each the only child of the one before, one a line.
std::string nested(int levels, const std::string& innermost = R"({"name": "Z"})") {
    // Each level adds an object and an array, so two steps of JSON depth, and one line break. This
    // is what the line numbers expected below are worked out from.
    std::string s;
    for (int i = 0; i < levels; ++i) s += "{\"name\": \"A\", \"children\": [\n";
    s += innermost;
    for (int i = 0; i < levels; ++i) s += "]}";
    return s;
}

struct OversizedCase {
    const char* what;
    // May be empty. Takes the fixture because the files must go into the folder that the running
    // test has set up.
    std::function<void(LoaderFixture&)> templates;
    std::string scene;
    std::vector<std::string> expect; // pieces of the first message
};

TEST_F(LoaderFixture, FilesTooDeepOrTooBigAreRefusedWithTheirFileAndLine) {
    const std::vector<OversizedCase> cases = {
        {"objects nested 8,000 deep",
         nullptr,
         "{\"objects\": [\n" + nested(8000) + "]}",
         {"test.json:65:", "nested deeper than 128 arrays and objects"}},
        {"a field value nested 100,000 deep",
         nullptr,
         "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"AllFields\",\n\"ints\": " +
             std::string(100000, '[') + std::string(100000, ']') + "}]}]}",
         {"test.json:2:", "nested deeper than 128"}},
        {"a template nested 8,000 deep",
         [](LoaderFixture& f) { f.writeTemplate("Deep", "{\"object\":\n" + nested(8000) + "}"); },
         "{\"objects\": [{\"template\": \"Deep\"}]}",
         {"templates/Deep.json:65:", "nested deeper than 128"}},
        {"templates that nest objects past 100 levels together",
         [](LoaderFixture& f) {
             // 60 levels come to a JSON depth of 122, so each file passes the limit of 128 by
             // itself. Joined they make 121 objects in a chain, 60 from T1 and 61 from T0, and the
             // limit of 100 is crossed while T0 is being read.
             f.writeTemplate("T0", "{\"object\": " + nested(60) + "}");
             f.writeTemplate("T1", "{\"object\": " + nested(60, R"({"template": "T0"})") + "}");
         },
         "{\"objects\": [{\"template\": \"T1\"}]}",
         {"templates/T0.json:", "objects nest deeper than 100 levels"}},
        {"templates that fan out to 4^12 objects",
         [](LoaderFixture& f) {
             f.writeTemplate("F12", R"({"object": {"name": "Leaf"}})");
             // Each of F0 to F11 holds the next template four times, so 13 small files stand for
             // 16,777,216 leaves. The nesting is only 13 objects deep, which leaves the object
             // count as the limit that can stop it.
             for (int i = 11; i >= 0; --i) {
                 std::string next = "{\"template\": \"F" + std::to_string(i + 1) + "\"}";
                 f.writeTemplate("F" + std::to_string(i), "{\"object\": {\"name\": \"N\", \"children\": [" +
                                                              next + ", " + next + ", " + next + ", " + next +
                                                              "]}}");
             }
         },
         "{\"objects\": [{\"template\": \"F0\"}]}",
         {"more than 50000 objects"}},
    };
    for (const OversizedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Calling an empty std::function throws, so cases without templates are passed over.
        if (c.templates) c.templates(*this);
        errors.clear();
        scene = std::make_unique<Scene>(rt, 0, "Test");
        EXPECT_FALSE(load(c.scene));
        ASSERT_FALSE(errors.empty());
        // A loader that went on after reaching a limit could repeat the message for thousands of
        // objects, so at most one more error may follow the first.
        EXPECT_LE(errors.size(), 2u) << "one message, not one for each object: " << allErrors();
        std::string msg = errors[0].format();
        for (const std::string& piece : c.expect) EXPECT_NE(msg.find(piece), std::string::npos) << msg;
    }
}

} // namespace
} // namespace gorvo
