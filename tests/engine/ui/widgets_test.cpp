// Buttons' bindings and listeners, sliders, and the components' registered fields.
#include "engine/scene/instantiate.h"
#include "engine/scene/registry.h"
#include "ui_fixture.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace gorvo::uitest {

// The registered operations take no arguments, so they reach the test's log through this pointer.
// It is set only between SetUp and TearDown, and the operations use it without a null check.
std::vector<std::string>* gCalls = nullptr;

struct UiTestTarget : Behaviour {
    void Hit() { gCalls->push_back("Hit"); }
    void Other() { gCalls->push_back("Other"); }
};

// Has no behaviour of its own: it serves as the owner whose removal takes a listener out of use.
struct UiTestOwner : Behaviour {};

// These names are what the "op" entries of a binding in JSON are matched against.
GORVO_REGISTER(UiTestTarget) {
    c.op("Hit", &UiTestTarget::Hit);
    c.op("Other", &UiTestTarget::Other);
}

namespace {

// Reads scene-file values into a component the way the loader does, resolving paths at once.
struct TestLoad : LoadContext {
    Scene& scene;
    std::vector<std::string> errors;
    explicit TestLoad(Scene& s) : scene(s) {}
    void error(const std::string& m) override { errors.push_back(m); }
    // A value that is not a string, such as null, is passed to bind as no object. A path that
    // finds nothing is an error, and bind is then not called. The text bind returns is an error
    // message, empty on success.
    void resolveObject(const Json& v, std::function<std::string(GameObject*)> bind) override {
        GameObject* o = v.is_string() ? scene.findPath(v.get<std::string>()) : nullptr;
        if (v.is_string() && !o) {
            errors.push_back("no object " + v.get<std::string>());
            return;
        }
        if (std::string e = bind(o); !e.empty()) errors.push_back(e);
    }
    void resolveTemplate(const Json&, std::function<void(GameObject*)>) override {}
    // Every asset comes back null, yet the Image case below still expects its texture path to be
    // written back unchanged.
    std::shared_ptr<void> loadAsset(const std::string&, const std::string&) override { return nullptr; }
};

// Writes a reference as a path, the form TestLoad reads, so that a written field can be compared
// with its source text.
struct PathSave : SaveContext {
    Json refTo(const GameObject* o) const override { return o ? Json(o->path()) : Json(nullptr); }
};

struct UiWidgets : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        gCalls = &log;
    }
    void TearDown() override {
        gCalls = nullptr;
        UiFixture::TearDown();
    }
    // Adds a component of a registered class and reads `fields` into it.
    Component& addFromJson(GameObject& o, const std::string& cls, const Json& fields, TestLoad& ctx) {
        auto made = createComponent(cls);
        EXPECT_NE(made, nullptr) << cls;
        Component& c = o.attach(std::move(made));
        for (auto& [name, value] : fields.items()) {
            const FieldInfo* f = c.classInfo()->field(name);
            // An unknown name is recorded and the remaining fields are still read, so one call can
            // collect several errors.
            if (!f) {
                ctx.errors.push_back(cls + " has no field " + name);
                continue;
            }
            f->read(c, value, ctx);
        }
        return c;
    }
};

TEST_F(UiWidgets, ListenersRunInRegistrationOrderSkippingRemovedBehaviours) {
    GameObject& root = canvas();
    GameObject& obj = box(root, "Action", {100, 100, 100, 100});
    // Made by the registry, as the loader does: copies carry registered components only.
    auto& button = static_cast<Button&>(obj.attach(createComponent("Button")));
    UiTestOwner& one = scene().create("One").add<UiTestOwner>();
    GameObject& twoObj = scene().create("Two");
    UiTestOwner& two = twoObj.add<UiTestOwner>();
    GameObject& threeObj = scene().create("Three");
    UiTestOwner& three = threeObj.add<UiTestOwner>();

    button.onClick.add(one, [this] { log.push_back("one"); });
    // This listener has no owner, so the removals further down do not affect it.
    button.onClick.add([this] { log.push_back("free"); });
    button.onClick.add(two, [this] { log.push_back("two"); });
    ListenerId gone = button.onClick.add([this] { log.push_back("removed"); });
    button.onClick.add(three, [this] { log.push_back("three"); });
    // Placed before "last", so that "last" in the log proves the click went on after the
    // exception.
    button.onClick.add(one, [] { throw std::runtime_error("broken listener"); });
    button.onClick.add(one, [this, &button, &one] {
        log.push_back("last");
        // Added during the click: called from the next click on.
        button.onClick.add(one, [this] { log.push_back("added"); });
    });
    // Removing by id works once; the second call finds nothing and says so.
    EXPECT_TRUE(button.onClick.remove(gone));
    EXPECT_FALSE(button.onClick.remove(gone));

    tap({150, 150});
    EXPECT_EQ(take(), (Lines{"one", "free", "two", "three", "last"}));
    EXPECT_EQ(warnings.size(), 1u) << "the throwing listener is reported and the rest still run";

    // Two ways to lose an owner: here the component leaves an object that stays, and on the next
    // line the whole object is destroyed. The listener is skipped in both cases.
    twoObj.remove(two);
    scene().destroyNow(threeObj);
    (void)three;
    button.click();
    // "added" appears once because the first click registered it. The second click registers
    // another, which does not run yet.
    EXPECT_EQ(take(), (Lines{"one", "free", "last", "added"}));
    // Seven were added and one removed, leaving 6. The first click makes 7, dropping those of two
    // and three leaves 5, and the second click brings it back to 6.
    EXPECT_EQ(button.onClick.count(), 6u) << "the one added in the second click too";

    // A copy (a template instance) has the configuration but no listeners.
    button.clickBindings.push_back({root.ref(), "UiTestTarget", "Hit"});
    GameObject& copy = instantiate(scene(), obj, std::nullopt, std::nullopt, &root);
    ASSERT_NE(copy.get<Button>(), nullptr);
    EXPECT_EQ(copy.get<Button>()->onClick.count(), 0u);
    EXPECT_EQ(copy.get<Button>()->clickBindings.size(), 1u);
}

TEST_F(UiWidgets, BindingsFromTheSceneFileRunBeforeListeners) {
    GameObject& target = scene().create("Target");
    target.attach(createComponent("UiTestTarget"));
    GameObject& root = canvas();
    GameObject& obj = box(root, "Start", {100, 100, 100, 100});
    TestLoad ctx(scene());
    // The button is filled from JSON because bindings are the part that comes from the file; the
    // listener is added in code afterwards.
    auto& button = static_cast<Button&>(addFromJson(obj, "Button", Json::parse(R"({"onClick": [
        {"object": "Target", "class": "UiTestTarget", "op": "Hit"},
        {"object": "Target", "class": "UiTestTarget", "op": "Other"}]})"),
                                                    ctx));
    EXPECT_EQ(ctx.errors, Lines{});
    button.onClick.add([this] { log.push_back("listener"); });

    tap({150, 150});
    EXPECT_EQ(take(), (Lines{"Hit", "Other", "listener"}));

    // Bindings whose object is gone are reported once each and skipped.
    scene().destroyNow(target);
    tap({150, 150});
    tap({150, 150});
    EXPECT_EQ(take(), (Lines{"listener", "listener"}));
    // Two bindings over two taps would give four warnings if each failure were reported.
    EXPECT_EQ(warnings.size(), 2u) << "once for each broken binding, not at every click";

    // Broken bindings in the file are reported with what was wrong.
    GameObject& other = box(root, "Other", {0, 0, 10, 10});
    TestLoad bad(scene());
    addFromJson(other, "Button",
                Json::parse(R"({"onClick": [{"object": "Start", "class": "UiTestTarget", "op": "Nope"}]})"),
                bad);
    // This attaches a second Button to the same object. Only the errors are checked, one from each
    // call.
    addFromJson(other, "Button", Json::parse(R"({"onClick": 5})"), bad);
    ASSERT_EQ(bad.errors.size(), 2u);
    EXPECT_NE(bad.errors[0].find("has no operation Nope"), std::string::npos) << bad.errors[0];
    EXPECT_NE(bad.errors[1].find("expected an array"), std::string::npos) << bad.errors[1];
}

TEST_F(UiWidgets, EveryFieldReadsFromASceneFile) {
    GameObject& root = canvas();
    // Fill and Handle have to exist before the Slider entry is read, since TestLoad looks paths up
    // at once and would record an error for a missing object.
    GameObject& fill = box(root, "Fill", {0, 0, 1, 1}, false);
    box(root, "Handle", {0, 0, 1, 1}, false);
    const char* text = R"({
      "Canvas": {"scaleMode": "ConstantPixelSize", "referenceResolution": [800, 600],
                 "matchWidthOrHeight": 1, "sortOrder": 3},
      "UIRect": {"anchorMin": [0, 0.25], "anchorMax": [1, 1], "pivot": [0, 1], "size": [10, 20],
                 "anchoredPosition": [5, -6]},
      "Image": {"color": [1, 0, 0, 0.5], "alpha": 0.5, "raycastTarget": false, "texture": "ui/button.png"},
      "Label": {"color": [1, 1, 1, 1], "alpha": 1, "raycastTarget": true, "text": "Привет", "fontSize": 30,
                "horizontalAlign": "Center", "verticalAlign": "Bottom", "wrap": false},
      "Button": {"interactable": false, "normalColor": [1, 1, 1, 1], "pressedColor": [0.5, 0.5, 0.5, 1],
                 "disabledColor": [0, 0, 0, 0.5], "onClick": []},
      "Slider": {"min": 0, "max": 10, "value": 3, "wholeNumbers": true, "interactable": false,
                 "direction": "BottomToTop", "fillRect": "Canvas/Fill", "handleRect": "Canvas/Handle",
                 "onValueChanged": []}
    })";
    PathSave save;
    // Kept in a named variable because items() refers to the Json it was called on; iterating over
    // a temporary would leave the loop with a dangling reference.
    const Json all = Json::parse(text);
    for (auto& [cls, fields] : all.items()) {
        TestLoad ctx(scene());
        GameObject& o = scene().create(cls + "Host", &root);
        Component& c = addFromJson(o, cls, fields, ctx);
        EXPECT_EQ(ctx.errors, Lines{}) << cls;
        // No errors means that each name in the text is a known field, so equal counts mean that
        // none is left out. A newly registered field fails here until it is added to the text
        // above.
        EXPECT_EQ(c.classInfo()->allFields().size(), fields.size()) << cls << ": every field is in this test";
        // Each value must survive reading and writing unchanged. The fractions in the text (0.25
        // and 0.5) are exact in binary; one such as 0.1 could come back slightly different after
        // being held as a float.
        for (auto& [name, value] : fields.items())
            EXPECT_EQ(c.classInfo()->field(name)->write(c, save), value) << cls << "." << name;
    }
    auto* slider = scene().findPath("Canvas/SliderHost")->get<Slider>();
    // The loop above compares only paths; this checks that the reference leads to the very
    // component on Fill.
    EXPECT_EQ(slider->fillRect.get(), fill.get<UIRect>());

    TestLoad ctx(scene());
    addFromJson(scene().create("Bad", &root), "Label", Json::parse(R"({"horizontalAlign": "Centre"})"), ctx);
    ASSERT_EQ(ctx.errors.size(), 1u);
    EXPECT_NE(ctx.errors[0].find("\"Center\""), std::string::npos) << "names the choices: " << ctx.errors[0];
}

struct ValueCase {
    float min, max;
    bool whole;
    float in, expected;
};

TEST_F(UiWidgets, SliderValuesClampAndRound) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Halves round up, so 4.5 gives 5. Bounds given in reverse still form a range: with 10 and 0,
    // an input of 12 gives 10. In 0.5 to 1.4, 0.7 rounds to 1, which is inside; in 0.2 to 0.8 the
    // same 1 would be outside.
    const ValueCase cases[] = {
        {0, 10, false, -5, 0},
        {0, 10, false, 12.5f, 10},
        {0, 10, true, 4.5f, 5},
        {0, 10, true, 4.4f, 4},
        {0, 1, false, 0.25f, 0.25f},
        {10, 0, false, 12, 10},
        {0.5f, 1.4f, true, 0.7f, 1},
        {0.2f, 0.8f, true, 0.7f, 0.7f}, // no whole number in range: kept as
                                        // clamped
        {0, 10, false, nan, 2},         // not a number: ignored
    };
    GameObject& root = canvas();
    for (const ValueCase& c : cases) {
        // A new slider for each case, so no value or range carries over from the one before.
        Slider& s = box(root, "S", {0, 0, 10, 10}).add<Slider>();
        s.minValue = c.min;
        s.maxValue = c.max;
        s.wholeNumbers = c.whole;
        // The starting value makes the last case meaningful: an ignored input leaves 2 in place,
        // which differs from both ends of its range.
        s.setValueWithoutNotify(2);
        s.setValue(c.in);
        EXPECT_FLOAT_EQ(s.value, c.expected)
            << c.min << ".." << c.max << " whole " << c.whole << " in " << c.in;
    }
}

TEST_F(UiWidgets, SliderFollowsTheDragInWholeNumbers) {
    GameObject& root = canvas();
    GameObject& obj = box(root, "Sens", {100, 100, 200, 20});
    // Fill has no size of its own, so what it covers comes from its anchors alone, which the
    // slider moves.
    GameObject& fill = box(obj, "Fill", {0, 0, 0, 0});
    GameObject& handle = box(obj, "Handle", {0, 0, 10, 0});
    Slider& s = obj.add<Slider>();
    s.maxValue = 10;
    s.wholeNumbers = true;
    s.fillRect = fill.getRef<UIRect>();
    s.handleRect = handle.getRef<UIRect>();
    // fmt takes a point, so the value goes in as x with a y of 0, which is why each logged line
    // ends in ",0".
    s.onValueChanged.add([this](float v) { log.push_back(fmt({v, 0})); });

    // The track runs from x = 100 to 300, so 152 is 52/200 of the way and 2.6 rounds to 3. The
    // handle's width of 10 is not taken off the track.
    down(1, {152, 110}); // 26 % along: 2.6
    frame();
    move(1, {248, 110}); // 74 %: 7.4
    frame();
    move(1, {400, 110}); // past the end
    frame();
    move(1, {350, 110}); // still past it: no change, no call
    frame();
    // The release is at the last position, so it adds no call.
    up(1, {350, 110});
    frame();
    EXPECT_EQ(take(), (Lines{"3,0", "7,0", "10,0"}));

    s.setValue(4);
    // 4 out of 10 puts the anchors at 0.4 along x. Fill ends there and Handle sits there, while
    // their y anchors still span the track's height.
    EXPECT_EQ(fill.get<UIRect>()->anchorMax, Vec2(0.4f, 1));
    EXPECT_EQ(handle.get<UIRect>()->anchorMin, Vec2(0.4f, 0));
    // 0.4 of the 200 wide track is 80, starting at the track's left edge.
    EXPECT_EQ(screenRect(fill), (Rect{100, 100, 80, 20}));
    // Drops whatever setValue(4) logged, so that the final check sees only the two taps below.
    take();

    s.direction = Slider::Direction::RightToLeft;
    // 110 is 5 % from the left and so 95 % from the right, where this direction starts: 9.5 rounds
    // to 10.
    tap({110, 110}); // near the left end: near the maximum
    EXPECT_EQ(s.value, 10);
    s.interactable = false;
    // The middle of the track would give 5 if the slider still followed the pointer.
    tap({200, 110});
    EXPECT_EQ(s.value, 10) << "a slider that is not interactable does not move";
    // Two taps but one line: the release of the first repeats the value 10, and the second tap is
    // ignored.
    EXPECT_EQ(take(), Lines{"10,0"});
}

} // namespace
} // namespace gorvo::uitest
