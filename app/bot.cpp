#include "app/bot.h"

#include "app/advert_card.h"
#include "app/bot_scene.h"
#include "app/input_feed.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/platform/ads.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/core/names.h"
#include "game/flow/game_manager.h"
#include "game/interaction/doors.h"
#include "game/player/dinamic_joystick.h"
#include "game/player/for_cam_rotate.h"
#include "game/player/rotation_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace gorvo {

namespace {

// Seconds every step may take unless the route says "timeout S".
double defaultTimeout(const RouteStep& s) {
    switch (s.kind) {
    case RouteStep::Goto:
        return 0; // from the path's length, once it is known
    case RouteStep::Use:
    case RouteStep::Click:
    case RouteStep::Press:
    case RouteStep::Fire:
        return 5;
    case RouteStep::Look:
        return 5;
    case RouteStep::Wait:
        return s.number + 1;
    case RouteStep::Hide:
        return s.onlyWhileNear ? 120 : 40;
    case RouteStep::Checkpoint:
        return 1;
    case RouteStep::Shoot:
        return 60;
    default:
        return 60;
    }
}

} // namespace

Bot::Bot(Route route, std::string fileName) : route_(std::move(route)), file_(std::move(fileName)) {}

void Bot::observe(const TraceEvent& line) {
    const std::string& event = line.event;
    if (event == "player_caught") {
        if (route_.neverCaught) {
            caught_ = true;
        } else if (checkpoint_ && !restarting_ && rt_ && rt_->scenes().currentIndex() == checkpointScene_) {
            restarting_ = true;
            caughtIn_ = checkpointScene_;
            loadedAfter_ = -1;
            caughtAt_ = now_;
            caughtAtLine_ = step_ < route_.steps.size() ? route_.steps[step_].line : 0;
            if (std::getenv("GORVO_BOT_DEBUG"))
                std::fprintf(stderr, "%.3f caught at line %d: %s\n", now_, caughtAtLine_, seen().c_str());
        }
    }
    if (event == "scene_loaded" && restarting_) {
        const std::string* index = line.field("index");
        loadedAfter_ = index ? std::atoi(index->c_str()) : -1;
    }
    events_.push_back(line);
    // Only the events of this step and the one before are looked at.
    while (firstEvent_ < prevFirstEvent_ && !events_.empty()) {
        events_.pop_front();
        ++firstEvent_;
    }
}

void Bot::press(InputFeed& feed, Finger& f, Vec2 at) {
    feed.pointer({PointerEvent::Down, f.id, at});
    f.down = true;
    f.pressedFrame = frame_;
    f.at = f.pressedAt = at;
}

void Bot::moveTo(InputFeed& feed, Finger& f, Vec2 at) {
    if (!f.down || at == f.at) return;
    feed.pointer({PointerEvent::Move, f.id, at});
    f.at = at;
}

void Bot::lift(InputFeed& feed, Finger& f) {
    if (!f.down) return;
    feed.pointer({PointerEvent::Up, f.id, f.at});
    f.down = false;
}

void Bot::liftAll(InputFeed& feed) {
    lift(feed, stick_);
    lift(feed, look_);
}

void Bot::tap(InputFeed& feed, Vec2 at) {
    if (tapper_.down) return;
    press(feed, tapper_, at);
    tapUp_ = true;
}

// The press a player gives a door, a wardrobe or a door in a walk's way: the Use button where a
// finger reaches it, else (the shared button hidden as the view left another volume, or covered
// by something drawn over it) the E key, which a door takes as it takes the button.
void Bot::pressUse(InputFeed& feed, Scene& scene) {
    GameObject* b = bot_scene::shownActionButton(scene);
    if (auto at = b ? bot_scene::pressPoint(scene, *b, screenCenter(*b)) : std::nullopt) {
        tap(feed, *at);
    } else {
        pressKey(feed, Key::E);
    }
}

void Bot::pressUseEvery(InputFeed& feed, Scene& scene, double now, double every) {
    if (now - partAt_ > every) {
        partAt_ = now;
        pressUse(feed, scene);
    }
}

void Bot::pressKey(InputFeed& feed, Key k) {
    feed.key(k, true);
    keysToRelease_.push_back(k);
}

// The Fire button when it shows, else Left Alt.
bool Bot::fire(InputFeed& feed, Scene& scene) {
    GameObject* b = scene.find("FireButton");
    if (b && b->activeInHierarchy())
        if (auto at = bot_scene::pressPoint(scene, *b, screenCenter(*b))) {
            tap(feed, *at);
            return true;
        }
    pressKey(feed, Key::LeftAlt);
    return true;
}

bool Bot::fail(const std::string& why) {
    const RouteStep& s = route_.steps[step_];
    failure_ = file_ + ":" + std::to_string(s.line) + ": " + s.source + ": " + why + "; " + seen();
    return false;
}

std::string Bot::seen() const {
    std::string out = "saw: at " + bot_scene::fmt1(now_) + " s";
    if (!rt_) return out;
    Scene* s = rt_->scene();
    if (!s) return out + ", no scene";
    out += ", scene " + rt_->scenes().currentName();
    if (GameObject* p = bot_scene::playerOf(*s)) {
        out += ", the player at " + bot_scene::fmt(p->transform().position()) + " heading " +
               bot_scene::fmt1(bot_scene::headingOf(p->transform().forward())) + "°, tagged " + p->tag();
        out += bot_scene::shownActionButton(*s) ? ", the Use button shown" : ", no Use button";
    } else {
        out += ", no player";
    }
    if (!walkNote_.empty()) out += ", " + walkNote_;
    if (!events_.empty()) {
        out += ", last events:";
        std::size_t from = events_.size() > 3 ? events_.size() - 3 : 0;
        for (std::size_t i = from; i < events_.size(); ++i) out += " " + events_[i].line;
    }
    return out;
}

void Bot::nextStep(InputFeed& feed) {
    ++step_;
    resetStep(feed);
}

void Bot::resetStep(InputFeed& feed) {
    lift(feed, stick_);
    lift(feed, look_);
    stepStarted_ = false;
    part_ = Part::Start;
    path_.clear();
    plannedAt_ = -1;
    walkNote_.clear();
}

// What stands between the bot and its route: an advert (skipped as soon as it may be) and a
// pause menu opened by one (resumed). True when the step may go on this frame.
bool Bot::prelude(InputFeed& feed, Runtime& rt, Scene& scene, double now) {
    if (auto* ads = rt.service<AdsService>(); ads && ads->isShowing()) {
        liftAll(feed);
        if (ads->canSkip()) {
            const Screen* sc = rt.service<Screen>();
            Vec2 size =
                sc ? Vec2(static_cast<float>(sc->width), static_cast<float>(sc->height)) : Vec2(1280, 720);
            tap(feed, AdvertCard::layout(size).skip.center());
        }
        return false;
    }
    const RouteStep& s = route_.steps[step_];
    if (s.kind == RouteStep::Click) return true; // the route presses the menus itself
    auto* gm = scene.findObjectOfType<GameManager>();
    if (gm && gm->paused && gm->pauseMenu && gm->pauseMenu->activeInHierarchy()) {
        liftAll(feed);
        if (GameObject* resume = gm->pauseMenu->transform().find("Resume"))
            if (auto at = bot_scene::pressPoint(scene, *resume, screenCenter(*resume))) tap(feed, *at);
        return false;
    }
    return true;
}

Bot::Status Bot::play(InputFeed& feed, Runtime& rt, double now) {
    rt_ = &rt;
    double dt = lastNow_ < 0 ? 0 : now - lastNow_;
    dt_ = dt;
    lastNow_ = now;
    now_ = now;
    ++frame_;
    // Last frame's taps and key presses are let go.
    if (tapUp_) {
        lift(feed, tapper_);
        tapUp_ = false;
    }
    for (Key k : keysToRelease_) feed.key(k, false);
    keysToRelease_.clear();
    if (!failure_.empty()) return Status::Failed;
    if (step_ >= route_.steps.size()) return Status::Done;

    // A catch costs the story its key items (the restart takes back what no portal stored): a
    // route that must not be caught stops here, not many steps on where a lost item shows.
    if (caught_) {
        liftAll(feed);
        fail("Gorvo caught the player, and the route says never caught");
        return Status::Failed;
    }
    Scene* scene = rt.scene();
    if (!scene) return Status::Playing;
    if (restarting_) {
        if (!afterCatch(feed, rt, *scene, now)) return Status::Failed;
        if (restarting_) return Status::Playing;
    }
    if (!stepStarted_) {
        stepStarted_ = true;
        prevFirstEvent_ = stepFirstEvent_;
        stepFirstEvent_ = firstEvent_ + events_.size();
        stepStart_ = partAt_ = now;
        const RouteStep& s = route_.steps[step_];
        deadline_ = now + (s.timeout > 0 ? s.timeout : defaultTimeout(s));
    }
    if (!prelude(feed, rt, *scene, now)) {
        // Adverts and pauses do not count against the step's time.
        deadline_ += dt;
        return Status::Playing;
    }
    if (!stepFrame(feed, rt, *scene, now)) {
        liftAll(feed);
        return Status::Failed;
    }
    if (step_ >= route_.steps.size()) {
        liftAll(feed);
        feed.quit();
        return Status::Done;
    }
    return Status::Playing;
}

// Caught, with a checkpoint passed on this level: nothing to do until the level has started
// again (an advert may show first); then on from the checkpoint, as a player plays the floor
// again. A portal that took the player on before the restart came leaves the route where it is.
bool Bot::afterCatch(InputFeed& feed, Runtime& rt, Scene& scene, double now) {
    liftAll(feed);
    if (loadedAfter_ < 0) {
        prelude(feed, rt, scene, now);
        if (now - caughtAt_ > 20) {
            restarting_ = false;
            return fail("Gorvo caught the player and the level did not start again");
        }
        return true;
    }
    restarting_ = false;
    if (loadedAfter_ != caughtIn_) return true;
    if (++catches_ > kMostCatches) {
        fail("Gorvo caught the player " + std::to_string(catches_) + " times, the last time at line " +
             std::to_string(caughtAtLine_));
        return false;
    }
    step_ = *checkpoint_;
    resetStep(feed);
    return true;
}

bool Bot::turnTowards(InputFeed& feed, Scene& scene, GameObject& player, std::optional<float> heading,
                      std::optional<float> pitch, float maxStep) {
    auto* look = player.get<ForCamRotate>();
    float k = look ? look->_mouseSensivity / 100.0f : 0.0f;
    float eh = heading ? wrap180(*heading - bot_scene::headingOf(player.transform().forward())) : 0.0f;
    float ep = pitch ? *pitch - bot_scene::pitchOf(bot_scene::headOf(player)->transform().forward()) : 0.0f;
    bool there = std::abs(eh) < 2.0f && std::abs(ep) < 2.0f;
    if (there || !(k > 0)) {
        lift(feed, look_);
        return there;
    }
    auto* panelBehaviour = scene.findObjectOfType<Rotation_Panel>();
    if (!panelBehaviour || !panelBehaviour->object().activeInHierarchy()) return false;
    GameObject& panel = panelBehaviour->object();
    if (look_.down && look_.pressedFrame != frame_ && pointerOwner(scene, look_.id) != &panel) {
        lift(feed, look_);
        return false;
    }
    if (!look_.down) {
        if (auto at = bot_scene::pressPoint(scene, panel, screenCenter(panel))) press(feed, look_, *at);
        return false;
    }
    // Half the remaining turn a frame, as a thumb closes in on where it wants to look, and no
    // more than maxStep degrees a frame: a sixtieth of a second's worth, so that a window slower
    // than 60 frames a second (llvmpipe on a busy machine) turns as far in a second.
    if (dt_ > 1.5 / 60) maxStep *= static_cast<float>(std::min(dt_, 0.25) * 60);
    Vec2 drag{std::clamp(eh * 0.5f, -maxStep, maxStep) / k, std::clamp(-ep * 0.5f, -maxStep, maxStep) / k};
    Vec2 next = look_.at + drag;
    // A thumb that reaches the panel's edge lifts and starts again from its middle.
    if (!screenRect(panel).contains(next) || glm::distance(next, look_.pressedAt) > 250) {
        lift(feed, look_);
        return false;
    }
    moveTo(feed, look_, next);
    return false;
}

// A new walk: how near it has got, and since when, start again.
void Bot::startWalk(double now) {
    best_ = 1e9f;
    bestAt_ = now;
}

bool Bot::walkTo(InputFeed& feed, Scene& scene, GameObject& player, Vec3 target, float within, double now) {
    Vec3 at = player.transform().position();
    float dist = glm::length(bot_scene::flat(target - at));
    walkNote_ = bot_scene::fmt1(dist) + " m from the target " + bot_scene::fmt(target);
    if (dist <= within && std::abs(target.y - at.y) < 2.5f) {
        lift(feed, stick_);
        return true;
    }
    if (dist < best_ - 0.3f) {
        best_ = dist;
        bestAt_ = now;
    }
    // A fresh path every second, and at once when the walk stalls.
    if (plannedAt_ < 0 || now - plannedAt_ > 1.0 || now - bestAt_ > 3.0) {
        path_ = findPath(scene, at, target);
        // The first corner is where the player stands.
        if (!path_.empty()) path_.erase(path_.begin());
        // A path that ends short of the target (a doorway the mesh does not pass) goes on a
        // step and a half the way its last stretch points, as a player walks on through.
        if (!path_.empty() && glm::length(bot_scene::flat(target - path_.back())) > within + 0.5f) {
            Vec3 from = path_.size() > 1 ? path_[path_.size() - 2] : at;
            Vec3 last = bot_scene::flat(path_.back() - from);
            if (glm::length(last) < 0.05f) last = bot_scene::flat(target - path_.back());
            if (glm::length(last) > 0.05f) path_.push_back(path_.back() + glm::normalize(last) * 1.5f);
        }
        plannedAt_ = now;
        if (now - bestAt_ > 3.0) bestAt_ = now - 1.5; // try the new path a while
    }
    // Stalled at a shut door in the way (Gorvo shut it behind him, or a restart did): open it as a
    // player would; not while something else would answer the press too (a portal).
    Doors* shut = now - bestAt_ > 1.0 && now - doorTapAt_ > 1.5 ? bot_scene::shutDoorInReach(scene) : nullptr;
    if (shut && !bot_scene::othersInReach(scene, shut)) {
        doorTapAt_ = now;
        pressUse(feed, scene);
    }
    Vec3 corner = target;
    // Corners passed are dropped; the last one leads on to the target itself.
    while (path_.size() > 1 && glm::length(bot_scene::flat(path_.front() - at)) <= 0.5f)
        path_.erase(path_.begin());
    if (path_.empty()) {
        // Off the mesh (a jump, a narrow spot): straight on when close, else there is no way.
        if (dist > 3.0f) {
            walkNote_ += ", no path on the navigation mesh";
            corner = at;
        }
    } else {
        walkNote_ += ", the path";
        for (std::size_t i = 0; i < std::min<std::size_t>(path_.size(), 4); ++i)
            walkNote_ += " " + bot_scene::fmt(path_[i]);
        if (path_.size() > 4) walkNote_ += " ...";
        float endGap = glm::length(bot_scene::flat(target - path_.back()));
        if (endGap > within + 1.5f)
            walkNote_ += ", the path ends " + bot_scene::fmt1(endGap) + " m short of it";
        // The next corner; at the last one, straight on to the target.
        corner = glm::length(bot_scene::flat(path_.front() - at)) <= 0.5f ? target : path_.front();
    }
    Vec3 dir = bot_scene::flat(corner - at);
    float len = glm::length(dir);
    if (std::getenv("GORVO_BOT_DEBUG"))
        std::fprintf(stderr, "%.3f at %s corner %s heading %.1f stick %s\n", now, bot_scene::fmt(at).c_str(),
                     bot_scene::fmt(corner).c_str(), bot_scene::headingOf(player.transform().forward()),
                     stick_.down ? "down" : "up");
    if (!(len > 0.05f)) {
        lift(feed, stick_);
        return false;
    }
    dir /= len;
    // Face where the path goes, level, turning gently (a body that turns fast under a stick set for
    // the last frame's heading walks in circles); walk by the stick relative to where it faces now.
    if (len > 1.0f)
        turnTowards(feed, scene, player, bot_scene::headingOf(dir), 0.0f, 4.0f);
    else
        lift(feed, look_);
    Vec3 fwd = bot_scene::flat(player.transform().forward()),
         right = bot_scene::flat(player.transform().right());
    if (glm::length(fwd) > 0) fwd = glm::normalize(fwd);
    if (glm::length(right) > 0) right = glm::normalize(right);
    Vec2 local{glm::dot(dir, right), glm::dot(dir, fwd)};
    auto* stickBehaviour = scene.findObjectOfType<DinamicJoystick>();
    if (!stickBehaviour || !stickBehaviour->object().activeInHierarchy()) {
        walkNote_ += ", the joystick is hidden";
        return false;
    }
    GameObject& stick = stickBehaviour->object();
    // A press the stick lost (hidden under the finger as the scene opened) is lifted and made again.
    if (stick_.down && stick_.pressedFrame != frame_ && pointerOwner(scene, stick_.id) != &stick) {
        lift(feed, stick_);
        return false;
    }
    if (!stick_.down) {
        Rect r = screenRect(stick);
        Vec2 anchor{r.x + r.width * 0.4f, r.y + r.height * 0.35f};
        if (auto p = bot_scene::pressPoint(scene, stick, anchor)) press(feed, stick_, *p);
        return false;
    }
    moveTo(feed, stick_, stick_.pressedAt + local * 80.0f);
    return false;
}

} // namespace gorvo
