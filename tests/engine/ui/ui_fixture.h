/*
 * Gives UI tests a runtime with one empty scene, short builders for canvases and boxes, and a log
 * of pointer callbacks. Pointer events are only queued by the helpers and take effect when frame()
 * runs. Probes and button handlers write into the fixture's shared log, and take() hands over
 * those lines and empties it, so each check sees just what happened since the last one. Warnings
 * go to a separate list.
 */
#pragma once
// A headless runtime with an empty scene to build UI in, and a behaviour that writes down the
// pointer callbacks it gets.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gorvo::uitest {

// Trims the six decimals std::to_string prints, so 100.000000 becomes 100 and 20.500000 becomes
// 20.5. The decimal point stops the trimming, which keeps the zeros of 100.
inline std::string fmt(Vec2 p) {
    auto n = [](float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    };
    return n(p.x) + "," + n(p.y);
}

struct PointerProbe : Behaviour {
    std::vector<std::string>* log = nullptr;
    std::string name;
    // Points at the caller's record instead of copying it, so a test can watch the position change
    // during a press. It is not cleared on release.
    const PointerRecord* held = nullptr;

    void note(const char* what, const PointerRecord& p) {
        if (log) log->push_back(name + " " + what + " " + std::to_string(p.id) + " " + fmt(p.position));
    }
    void onPointerDown(const PointerRecord& p) override {
        held = &p;
        note("down", p);
    }
    void onPointerDrag(const PointerRecord& p) override { note("drag", p); }
    void onPointerUp(const PointerRecord& p) override { note("up", p); }
};

struct UiFixture : ::testing::Test {
    Runtime rt{1};
    Screen screen{1280, 720};
    std::vector<std::string> log;
    std::vector<std::string> warnings;
    testsupport::LogCapture logCapture;

    void SetUp() override {
        // Messages logged once per process would otherwise stay silent after the first test that
        // caused them.
        resetLogOnce();
        logCapture.start(warnings, testsupport::LogCapture::Keep::WarningsAndErrors);
        // Passes the address, so tests can change the screen member later.
        rt.provide<Screen>(&screen);
        rt.scenes().add({"UiTest", [](Scene&, std::vector<std::string>&) { return true; }});
        ASSERT_TRUE(rt.loadNow(0));
    }
    void TearDown() override { logCapture.stop(); }

    Scene& scene() { return *rt.scene(); }
    void frame() { rt.frame(1.0 / 60.0); }
    void down(int id, Vec2 p) { rt.input().queuePointer({PointerEvent::Down, id, p}); }
    void move(int id, Vec2 p) { rt.input().queuePointer({PointerEvent::Move, id, p}); }
    void up(int id, Vec2 p) { rt.input().queuePointer({PointerEvent::Up, id, p}); }
    // A press and a release in two frames.
    void tap(Vec2 p, int id = 1) {
        down(id, p);
        frame();
        up(id, p);
        frame();
    }
    std::vector<std::string> take() {
        auto out = log;
        log.clear();
        return out;
    }

    GameObject& canvas(const std::string& name = "Canvas", int sortOrder = 0, GameObject* parent = nullptr) {
        GameObject& o = scene().create(name, parent);
        o.add<Canvas>().sortOrder = sortOrder;
        return o;
    }
    // An element pinned to the parent's bottom left corner: its rectangle is (x, y, w, h) in
    // canvas units of the parent.
    GameObject& box(GameObject& parent, const std::string& name, Rect r, bool image = true) {
        GameObject& o = scene().create(name, &parent);
        UIRect& rect = o.add<UIRect>();
        // With all three in the corner, position and size map straight to the rectangle, with no
        // pivot or stretch to account for.
        rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
        rect.size = {r.width, r.height};
        rect.anchoredPosition = {r.x, r.y};
        if (image) o.add<Image>();
        return o;
    }
    PointerProbe& probe(GameObject& o, const std::string& name) {
        auto& p = o.add<PointerProbe>();
        p.log = &log;
        p.name = name;
        return p;
    }
};

using Lines = std::vector<std::string>;

} // namespace gorvo::uitest
