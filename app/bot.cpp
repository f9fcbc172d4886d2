#include "app/bot.h"

#include "app/advert_card.h"
#include "app/input_feed.h"
#include "app/numbers.h"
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
#include <sstream>

namespace gorvo {

namespace {

// ---------------------------------------------------------------- parsing

// Words, with "double quoted" runs kept whole.
bool splitWords(const std::string& line, std::vector<std::string>& out) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return false;
            out.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        out.push_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

// A "#" outside quotes starts a comment.
std::string withoutComment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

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

// ---------------------------------------------------------------- looking at the scene

float headingOf(Vec3 forward) {
    return wrap360(degrees(std::atan2(forward.x, forward.z)));
}

float pitchOf(Vec3 forward) {
    float len = glm::length(forward);
    if (!(len > 0)) return 0;
    return degrees(std::asin(std::clamp(-forward.y / len, -1.0f, 1.0f)));
}

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

std::string fmt(Vec3 v) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return b;
}

std::string fmt1(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}

GameObject* playerOf(Scene& s) {
    return s.find(names::kFPSController);
}

GameObject* headOf(GameObject& player) {
    GameObject* head = player.transform().find(names::kFirstPersonCharacter);
    return head ? head : &player;
}

GameObject* shownActionButton(Scene& s) {
    GameObject* b = s.find(names::kActionButton);
    return b && b->activeInHierarchy() ? b : nullptr;
}

// The nearest Gorvo to `near` (his brain's object), or nullptr.
GameObject* enemyOf(Scene& s, Vec3 near = Vec3(0)) {
    GameObject* found = nullptr;
    float best = 1e30f;
    s.forEach([&](GameObject& o) {
        if (o.activeInHierarchy() && findComponent(o, "AICharacterControl")) {
            float d = glm::distance(o.transform().position(), near);
            if (d < best) {
                best = d;
                found = &o;
            }
        }
        return true;
    });
    return found;
}

// A shut door of a room (not a wardrobe, not locked, not a portal's) whose trigger the player's
// view is in: one a walk may open on its way.
Doors* shutDoorInReach(Scene& s) {
    Doors* found = nullptr;
    s.forEach([&](GameObject& o) {
        if (!o.activeInHierarchy()) return true;
        Doors* d = o.get<Doors>();
        if (d && d->enabled() && d->Active && !d->isOpen() && !d->Locked && !d->LevelDoor && !d->Drobe &&
            !d->HideTrigger) {
            found = d;
            return false;
        }
        return true;
    });
    return found;
}

// Whether something other than `door` would answer the Use button too (a portal, a pickup...).
bool othersInReach(Scene& s, const Interactive* door) {
    bool found = false;
    s.forEach([&](GameObject& o) {
        if (!o.activeInHierarchy()) return true;
        for (auto& c : o.components())
            if (auto* i = dynamic_cast<Interactive*>(c.get());
                i && i != door && i->isActiveAndEnabled() && i->Active) {
                found = true;
                return false;
            }
        return true;
    });
    return found;
}

// Whether the enemy's eye (its "View" child, else 1.6 m above its feet) sees the player's head.
bool enemySees(Scene& s, GameObject& enemy, GameObject& player) {
    GameObject* view = enemy.transform().find("View");
    Vec3 eye = view ? view->transform().position() : enemy.transform().position() + Vec3(0, 1.6f, 0);
    Vec3 head = headOf(player)->transform().position();
    Vec3 d = head - eye;
    float dist = glm::length(d);
    if (!(dist > 0.01f)) return true;
    auto hit = raycast(s, eye, d / dist, dist + 0.5f);
    if (!hit) return true;
    for (GameObject* o = hit->owner; o; o = o->transform().parent())
        if (o == &player) return true;
    return false;
}

bool textShown(const Scene& s, const std::string& words) {
    std::vector<UIDrawItem> items;
    buildDrawList(s, items);
    for (const UIDrawItem& i : items)
        if (i.label && i.color.a > 0 && i.label->text.find(words) != std::string::npos) return true;
    return false;
}

// A point of `o`'s rectangle that a press reaches (`o` or a child of it gets it), or nothing.
std::optional<Vec2> pressPoint(const Scene& s, const GameObject& o, Vec2 preferred) {
    auto reaches = [&](Vec2 p) {
        for (GameObject* r = pointerReceiver(s, p); r; r = r->transform().parent())
            if (r == &o) return true;
        return false;
    };
    if (reaches(preferred)) return preferred;
    Rect r = screenRect(o);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            Vec2 p{r.x + r.width * (static_cast<float>(i) + 0.5f) / 5,
                   r.y + r.height * (static_cast<float>(j) + 0.5f) / 5};
            if (reaches(p)) return p;
        }
    return std::nullopt;
}

float distanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float k = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * k);
}

bool eventMatches(const TraceEvent& e, const RouteStep& s) {
    if (e.event != s.path) return false;
    for (auto& [k, v] : s.fields) {
        const std::string* have = e.field(k);
        if (!have || *have != v) return false;
    }
    return true;
}

} // namespace

bool parseRoute(const std::string& text, const std::string& fileName, Route& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        std::string line = withoutComment(raw);
        std::vector<std::string> w;
        auto fail = [&](const std::string& what) {
            error = fileName + ":" + std::to_string(n) + ": " + what + ": " + raw;
            return false;
        };
        if (!splitWords(line, w)) return fail("a quote is not closed");
        if (w.empty()) continue;
        RouteStep s;
        s.line = n;
        std::string trimmed = line;
        trimmed.erase(0, trimmed.find_first_not_of(" \t"));
        trimmed.erase(trimmed.find_last_not_of(" \t\r") + 1);
        s.source = trimmed;
        // "timeout S" may end any step.
        if (w.size() >= 3 && w[w.size() - 2] == "timeout") {
            if (!parseNumber(w.back(), s.timeout) || s.timeout <= 0)
                return fail("timeout wants seconds above 0");
            w.resize(w.size() - 2);
        }
        const std::string& verb = w[0];
        auto want = [&](std::size_t count, const char* form) {
            return w.size() == count ? true : fail(std::string("expected ") + form);
        };
        if (verb == "seed") {
            long long v;
            if (w.size() != 2 || !parseWhole(w[1], v) || v < 0)
                return fail("expected seed N (a whole number)");
            out.seed = static_cast<std::uint64_t>(v);
            continue;
        }
        if (verb == "never") {
            if (w.size() != 2 || w[1] != "caught") return fail("expected never caught");
            out.neverCaught = true;
            continue;
        }
        if (verb == "start") {
            if (!want(2, "start SCENE")) return false;
            out.start = w[1];
            continue;
        }
        if (verb == "goto") {
            s.kind = RouteStep::Goto;
            s.number = 0.6;
            if (w.size() == 4 && w[2] == "within") {
                if (!parseNumber(w[3], s.number) || s.number <= 0) return fail("within wants metres above 0");
            } else if (!want(2, "goto PATH [within M] [timeout S]")) {
                return false;
            }
            s.path = w[1];
        } else if (verb == "use" || verb == "fire" || verb == "shoot") {
            if (!want(1, (verb + " [timeout S]").c_str())) return false;
            s.kind = verb == "use" ? RouteStep::Use : verb == "fire" ? RouteStep::Fire : RouteStep::Shoot;
            s.key = verb == "use" ? Key::E : Key::LeftAlt;
        } else if (verb == "checkpoint") {
            if (!want(1, "checkpoint")) return false;
            s.kind = RouteStep::Checkpoint;
        } else if (verb == "hide" && w.size() == 6 && w[2] == "while" && w[3] == "enemy" &&
                   w[4] == "nearer") {
            if (!parseNumber(w[5], s.number) || s.number <= 0) return fail("nearer wants metres above 0");
            s.kind = RouteStep::Hide;
            s.path = w[1];
            s.onlyWhileNear = true;
        } else if (verb == "look" || verb == "hide" || verb == "click" || verb == "open") {
            if (!want(2, (verb + " PATH [timeout S]").c_str())) return false;
            s.kind = verb == "look"   ? RouteStep::Look
                     : verb == "hide" ? RouteStep::Hide
                     : verb == "open" ? RouteStep::Open
                                      : RouteStep::Click;
            s.path = w[1];
        } else if (verb == "press") {
            if (w.size() < 2) return fail("expected press KEY");
            std::string name = w[1];
            for (std::size_t i = 2; i < w.size(); ++i) name += " " + w[i];
            auto k = keyFromName(name);
            if (!k) return fail("unknown key \"" + name + "\"");
            s.kind = RouteStep::Press;
            s.key = *k;
        } else if (verb == "wait") {
            if (!want(2, "wait SECONDS")) return false;
            if (!parseNumber(w[1], s.number) || s.number < 0) return fail("wait wants seconds (0 or more)");
            s.kind = RouteStep::Wait;
        } else if (verb == "until") {
            if (w.size() < 2) return fail("expected until scene|event|text|enemy ...");
            const std::string& what = w[1];
            if (what == "scene") {
                if (!want(3, "until scene NAME|INDEX")) return false;
                s.kind = RouteStep::UntilScene;
                s.path = w[2];
            } else if (what == "event") {
                if (w.size() < 3) return fail("expected until event NAME [FIELD=VALUE...]");
                s.kind = RouteStep::UntilEvent;
                s.path = w[2];
                for (std::size_t i = 3; i < w.size(); ++i) {
                    auto eq = w[i].find('=');
                    if (eq == std::string::npos || eq == 0)
                        return fail("expected FIELD=VALUE, not \"" + w[i] + "\"");
                    s.fields.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
                }
            } else if (what == "text") {
                if (!want(3, "until text \"WORDS\"")) return false;
                s.kind = RouteStep::UntilText;
                s.path = w[2];
            } else if (what == "enemy") {
                // "at most S": wait no longer than that, then go on all the same, as a player
                // takes a chance once it has been long enough.
                if (w.size() >= 5 && w[w.size() - 3] == "at" && w[w.size() - 2] == "most") {
                    if (!parseNumber(w.back(), s.atMost) || s.atMost <= 0)
                        return fail("at most wants seconds above 0");
                    w.resize(w.size() - 3);
                }
                if ((w.size() == 4 || (w.size() == 6 && w[4] == "from") ||
                     (w.size() == 8 && w[4] == "from" && w[5] == "way" && w[6] == "to")) &&
                    w[2] == "farther") {
                    if (!parseNumber(w[3], s.number) || s.number < 0) return fail("farther wants metres");
                    s.kind = RouteStep::UntilFarther;
                    if (w.size() >= 6) s.from = w.back();
                    s.fromWay = w.size() == 8;
                } else if (w.size() == 3 && w[2] == "unseen") {
                    s.kind = RouteStep::UntilUnseen;
                } else {
                    return fail("expected until enemy farther M [from PATH | from way to PATH] [at most S] "
                                "or until enemy unseen");
                }
            } else {
                return fail("expected until scene, event, text or enemy");
            }
        } else {
            return fail("unknown step \"" + verb + "\"");
        }
        out.steps.push_back(std::move(s));
    }
    if (out.steps.empty()) {
        error = fileName + ": the route has no steps";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the bot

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

// The press a player gives a door or a wardrobe: the Use button when it shows (a button covered
// where no finger reaches takes nothing), else the E key.
void Bot::pressUse(InputFeed& feed, Scene& scene) {
    if (GameObject* b = shownActionButton(scene)) {
        if (auto at = pressPoint(scene, *b, screenCenter(*b))) tap(feed, *at);
    } else {
        pressKey(feed, Key::E);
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
        if (auto at = pressPoint(scene, *b, screenCenter(*b))) {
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
    std::string out = "saw: at " + fmt1(now_) + " s";
    if (!rt_) return out;
    Scene* s = rt_->scene();
    if (!s) return out + ", no scene";
    out += ", scene " + rt_->scenes().currentName();
    if (GameObject* p = playerOf(*s)) {
        out += ", the player at " + fmt(p->transform().position()) + " heading " +
               fmt1(headingOf(p->transform().forward())) + "°, tagged " + p->tag();
        out += shownActionButton(*s) ? ", the Use button shown" : ", no Use button";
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

void Bot::nextStep(InputFeed& feed, double) {
    ++step_;
    resetStep(feed);
}

void Bot::resetStep(InputFeed& feed) {
    lift(feed, stick_);
    lift(feed, look_);
    stepStarted_ = false;
    phase_ = 0;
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
            if (auto at = pressPoint(scene, *resume, screenCenter(*resume))) tap(feed, *at);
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
        stepStart_ = phaseAt_ = now;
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
    float eh = heading ? wrap180(*heading - headingOf(player.transform().forward())) : 0.0f;
    float ep = pitch ? *pitch - pitchOf(headOf(player)->transform().forward()) : 0.0f;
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
        if (auto at = pressPoint(scene, panel, screenCenter(panel))) press(feed, look_, *at);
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

bool Bot::walkTo(InputFeed& feed, Scene& scene, GameObject& player, Vec3 target, float within, double now) {
    Vec3 at = player.transform().position();
    float dist = glm::length(flat(target - at));
    walkNote_ = fmt1(dist) + " m from the target " + fmt(target);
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
        if (!path_.empty() && glm::length(flat(target - path_.back())) > within + 0.5f) {
            Vec3 from = path_.size() > 1 ? path_[path_.size() - 2] : at;
            Vec3 last = flat(path_.back() - from);
            if (glm::length(last) < 0.05f) last = flat(target - path_.back());
            if (glm::length(last) > 0.05f) path_.push_back(path_.back() + glm::normalize(last) * 1.5f);
        }
        plannedAt_ = now;
        if (now - bestAt_ > 3.0) bestAt_ = now - 1.5; // try the new path a while
    }
    // Stalled at a shut door in the way (Gorvo shut it behind him, or a restart did): open it as a
    // player would, with the Use button, or the E key when the shared button was hidden by another
    // volume the view left; not while something else would answer the press too (a portal).
    Doors* shut = now - bestAt_ > 1.0 && now - doorTapAt_ > 1.5 ? shutDoorInReach(scene) : nullptr;
    if (shut && !othersInReach(scene, shut)) {
        doorTapAt_ = now;
        GameObject* b = shownActionButton(scene);
        if (auto p = b ? pressPoint(scene, *b, screenCenter(*b)) : std::nullopt)
            tap(feed, *p);
        else
            pressKey(feed, Key::E);
    }
    Vec3 corner = target;
    // Corners passed are dropped; the last one leads on to the target itself.
    while (path_.size() > 1 && glm::length(flat(path_.front() - at)) <= 0.5f) path_.erase(path_.begin());
    if (path_.empty()) {
        // Off the mesh (a jump, a narrow spot): straight on when close, else there is no way.
        if (dist > 3.0f) {
            walkNote_ += ", no path on the navigation mesh";
            corner = at;
        }
    } else {
        walkNote_ += ", the path";
        for (std::size_t i = 0; i < std::min<std::size_t>(path_.size(), 4); ++i)
            walkNote_ += " " + fmt(path_[i]);
        if (path_.size() > 4) walkNote_ += " ...";
        float endGap = glm::length(flat(target - path_.back()));
        if (endGap > within + 1.5f) walkNote_ += ", the path ends " + fmt1(endGap) + " m short of it";
        // The next corner; at the last one, straight on to the target.
        corner = glm::length(flat(path_.front() - at)) <= 0.5f ? target : path_.front();
    }
    Vec3 dir = flat(corner - at);
    float len = glm::length(dir);
    if (std::getenv("GORVO_BOT_DEBUG"))
        std::fprintf(stderr, "%.3f at %s corner %s heading %.1f stick %s\n", now, fmt(at).c_str(),
                     fmt(corner).c_str(), headingOf(player.transform().forward()),
                     stick_.down ? "down" : "up");
    if (!(len > 0.05f)) {
        lift(feed, stick_);
        return false;
    }
    dir /= len;
    // Face where the path goes, level, turning gently (a body that turns fast under a stick set for
    // the last frame's heading walks in circles); walk by the stick relative to where it faces now.
    if (len > 1.0f)
        turnTowards(feed, scene, player, headingOf(dir), 0.0f, 4.0f);
    else
        lift(feed, look_);
    Vec3 fwd = flat(player.transform().forward()), right = flat(player.transform().right());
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
        if (auto p = pressPoint(scene, stick, anchor)) press(feed, stick_, *p);
        return false;
    }
    moveTo(feed, stick_, stick_.pressedAt + local * 80.0f);
    return false;
}

bool Bot::stepFrame(InputFeed& feed, Runtime& rt, Scene& scene, double now) {
    const RouteStep& s = route_.steps[step_];
    bool late = now > deadline_;
    auto done = [&] {
        nextStep(feed, now);
        return true;
    };
    auto objectAt = [&](const std::string& path) { return scene.findPath(path); };

    switch (s.kind) {
    case RouteStep::Wait:
        if (now - stepStart_ >= s.number - 1e-9) return done();
        return true;

    case RouteStep::UntilScene: {
        int index = -1;
        bool byIndex = parseWhole(s.path, index);
        if (byIndex ? rt.scenes().currentIndex() == index : rt.scenes().currentName() == s.path)
            return done();
        if (late) return fail("the scene " + s.path + " did not load");
        return true;
    }

    case RouteStep::UntilEvent:
        for (std::size_t i = prevFirstEvent_ - firstEvent_; i < events_.size(); ++i)
            if (eventMatches(events_[i], s)) return done();
        if (late) return fail("no such event was traced");
        return true;

    case RouteStep::UntilText:
        if (textShown(scene, s.path)) return done();
        if (late) return fail("that text is not on the screen");
        return true;

    case RouteStep::Checkpoint:
        checkpoint_ = step_ + 1;
        checkpointScene_ = rt.scenes().currentIndex();
        return done();

    case RouteStep::UntilFarther:
    case RouteStep::UntilUnseen: {
        GameObject* player = playerOf(scene);
        GameObject* place = s.from.empty() ? player : objectAt(s.from);
        if (!place) return late || now - stepStart_ > 5 ? fail("there is no such object as " + s.from) : true;
        GameObject* enemy = player ? enemyOf(scene, place->transform().position()) : nullptr;
        if (!enemy || !player) return done();
        float d = glm::distance(enemy->transform().position(), place->transform().position());
        if (s.fromWay) {
            // The way the player will walk from here: how near Gorvo is to any stretch of it.
            if (phase_ == 0 || now - plannedAt_ > 1.0) {
                path_ = findPath(scene, player->transform().position(), place->transform().position());
                if (path_.empty()) path_ = {player->transform().position(), place->transform().position()};
                plannedAt_ = now;
                phase_ = 1;
            }
            Vec3 e = enemy->transform().position();
            d = glm::distance(e, path_.front());
            for (std::size_t i = 1; i < path_.size(); ++i)
                d = std::min(d, distanceToSegment(e, path_[i - 1], path_[i]));
        }
        walkNote_ = "the enemy " + fmt1(d) + " m from " +
                    (s.from.empty() ? "the player"
                     : s.fromWay    ? "the way to " + s.from
                                    : s.from) +
                    ", at " + fmt(enemy->transform().position());
        bool ok = s.kind == RouteStep::UntilFarther ? d > s.number : !enemySees(scene, *enemy, *player);
        if (ok || (s.atMost > 0 && now - stepStart_ >= s.atMost)) return done();
        if (late)
            return fail(s.kind == RouteStep::UntilFarther ? "the enemy stayed near"
                                                          : "the enemy still sees the player");
        return true;
    }

    case RouteStep::Press:
        pressKey(feed, s.key);
        return done();

    case RouteStep::Fire:
        fire(feed, scene);
        return done();

    case RouteStep::Shoot: {
        GameObject* player = playerOf(scene);
        if (!player) return late ? fail("there is no player") : true;
        for (std::size_t i = prevFirstEvent_ - firstEvent_; i < events_.size(); ++i)
            if (events_[i].event == "enemy_killed" && firstEvent_ + i >= stepFirstEvent_)
                return done();
        if (late) return fail("no Gorvo died");
        GameObject* enemy = enemyOf(scene, player->transform().position());
        if (!enemy) {
            walkNote_ = "no Gorvo in sight";
            lift(feed, look_);
            return true;
        }
        Vec3 eye = headOf(*player)->transform().position();
        Vec3 d = enemy->transform().position() + Vec3(0, 1.0f, 0) - eye;
        walkNote_ = "the nearest Gorvo " + fmt1(glm::length(d)) + " m away";
        bool aimed = turnTowards(feed, scene, *player, headingOf(d), pitchOf(d), 20.0f);
        if (aimed && now - phaseAt_ > 0.6) {
            phaseAt_ = now;
            fire(feed, scene);
        }
        return true;
    }

    case RouteStep::Click: {
        GameObject* o = objectAt(s.path);
        if (o && o->activeInHierarchy())
            if (auto at = pressPoint(scene, *o, screenCenter(*o))) {
                tap(feed, *at);
                return done();
            }
        if (late)
            return fail(o ? "the button is not shown where a finger can press it"
                          : "there is no such object");
        return true;
    }

    case RouteStep::Use: {
        if (GameObject* b = shownActionButton(scene)) {
            if (auto at = pressPoint(scene, *b, screenCenter(*b))) {
                tap(feed, *at);
                return done();
            }
        }
        // The button takes a moment to show after the player comes into reach; then E will do.
        if (now - stepStart_ >= 0.5) {
            pressKey(feed, Key::E);
            return done();
        }
        return true;
    }

    case RouteStep::Look: {
        GameObject* player = playerOf(scene);
        // "look enemy": the nearest Gorvo.
        GameObject* o = s.path == "enemy"
                            ? (player ? enemyOf(scene, player->transform().position()) : nullptr)
                            : objectAt(s.path);
        if (!o) return late ? fail("there is no such object") : true;
        if (!player) return late ? fail("there is no player") : true;
        Vec3 eye = headOf(*player)->transform().position();
        Vec3 d = o->transform().position() - eye;
        if (turnTowards(feed, scene, *player, headingOf(d), pitchOf(d), 20.0f)) return done();
        if (late) return fail("the view did not turn there");
        return true;
    }

    case RouteStep::Goto: {
        GameObject* player = playerOf(scene);
        // "goto enemy": walk into the nearest Gorvo.
        GameObject* o = s.path == "enemy"
                            ? (player ? enemyOf(scene, player->transform().position()) : nullptr)
                            : objectAt(s.path);
        // Walking into him ends with the catch: he is gone from the scene then.
        if (s.path == "enemy")
            for (std::size_t i = prevFirstEvent_ - firstEvent_; i < events_.size(); ++i)
                if (events_[i].event == "player_caught" && firstEvent_ + i >= stepFirstEvent_)
                    return done();
        if (s.path == "enemy" && player && !o) {
            walkNote_ = "no Gorvo in the scene";
            return late ? fail("there is no Gorvo to walk to") : true;
        }
        if (!o || !player) {
            if (late || now - stepStart_ > 5)
                return fail(o ? "there is no player" : "there is no such object");
            return true;
        }
        Vec3 target = o->transform().position();
        // A moving target: the path is planned again as it goes.
        if (s.path == "enemy" && now - plannedAt_ > 0.25) plannedAt_ = -1;
        if (phase_ == 0) {
            // The time it may take: walking the path twice over, and ten seconds more.
            if (s.timeout <= 0) {
                auto p = findPath(scene, player->transform().position(), target);
                float length = 0;
                Vec3 prev = player->transform().position();
                for (const Vec3& c : p) {
                    length += glm::distance(prev, c);
                    prev = c;
                }
                deadline_ = now + 10 + 2 * length / 3;
            }
            best_ = 1e9f;
            bestAt_ = now;
            phase_ = 1;
        }
        if (walkTo(feed, scene, *player, target, static_cast<float>(s.number), now)) return done();
        if (late) return fail("the player did not get there in time");
        return true;
    }

    case RouteStep::Open: {
        // To the door and Use until it stands open; a door already open (Gorvo walked through it)
        // is left as it is.
        GameObject* o = objectAt(s.path);
        GameObject* player = playerOf(scene);
        Doors* door = o ? o->get<Doors>() : nullptr;
        if (!door || !player) {
            if (late || now - stepStart_ > 5)
                return fail(!o      ? "there is no such object"
                            : !door ? "it has no Doors"
                                    : "there is no player");
            return true;
        }
        if (door->isOpen()) return done();
        if (late) return fail(phase_ <= 1 ? "the player did not get to the door" : "the door did not open");
        if (phase_ == 0) {
            best_ = 1e9f;
            bestAt_ = now;
            phase_ = 1;
        }
        // Close enough that only the door answers the press, or as close as a player gets.
        if (phase_ == 1) {
            bool there = walkTo(feed, scene, *player, o->transform().position(), 1.3f, now);
            if (there && othersInReach(scene, door))
                there =
                    walkTo(feed, scene, *player, o->transform().position(), 0.7f, now) || now - bestAt_ > 2.0;
            if (there) {
                phase_ = 2;
                phaseAt_ = now - 1.0;
            }
            return true;
        }
        if (now - phaseAt_ > 1.0) {
            phaseAt_ = now;
            pressUse(feed, scene);
        }
        return true;
    }

    case RouteStep::Hide: {
        GameObject* o = objectAt(s.path);
        GameObject* player = playerOf(scene);
        Doors* door = o ? o->get<Doors>() : nullptr;
        if (!door || !door->HideTrigger || !player) {
            if (late || now - stepStart_ > 5)
                return fail(!o        ? "there is no such object"
                            : !door   ? "it has no Doors"
                            : !player ? "there is no player"
                                      : "the door has no HideTrigger");
            return true;
        }
        if (late)
            return fail(phase_ <= 1   ? "the wardrobe did not open"
                        : phase_ == 2 ? "the player did not get inside"
                        : phase_ == 3 ? "the player is not hidden"
                        : phase_ == 4 ? "the enemy stayed near"
                                      : "the wardrobe did not open again");
        Vec3 inside = door->HideTrigger->transform().position();
        // "while enemy nearer M": only when he comes (no hiding once he has gone on before the
        // door is shut), and out again once he is that far.
        GameObject* enemy = enemyOf(scene, player->transform().position());
        float enemyAt =
            enemy ? glm::distance(enemy->transform().position(), player->transform().position()) : 1e9f;
        if (enemy)
            walkNote_ = "the enemy " + fmt1(enemyAt) + " m away at " + fmt(enemy->transform().position());
        bool near = enemyAt < s.number;
        if (s.onlyWhileNear && phase_ < 3 && !near) return done();
        switch (phase_) {
        case 0: // to the door, open it
            if (door->isOpen()) {
                phase_ = 2;
                best_ = 1e9f;
                bestAt_ = now;
                return true;
            }
            if (walkTo(feed, scene, *player, o->transform().position(), 1.3f, now)) {
                phase_ = 1;
                phaseAt_ = now;
            }
            return true;
        case 1: // use until it is open
            if (door->isOpen()) {
                phase_ = 2;
                best_ = 1e9f;
                bestAt_ = now;
                return true;
            }
            if (now - phaseAt_ > 1.0) {
                phaseAt_ = now;
                pressUse(feed, scene);
            }
            return true;
        case 2: // inside
            if (walkTo(feed, scene, *player, inside, 0.25f, now)) {
                phase_ = 3;
                phaseAt_ = now;
            }
            return true;
        case 3: { // face the door and shut it
            Vec3 d = o->transform().position() - headOf(*player)->transform().position();
            bool facing = turnTowards(feed, scene, *player, headingOf(d), 10.0f, 20.0f);
            if (player->tag() == "Untagged" && !door->isOpen()) {
                if (!s.onlyWhileNear) return done();
                phase_ = 4;
                phaseAt_ = now;
                return true;
            }
            if ((facing || now - phaseAt_ > 2.0) && door->isOpen() && now - phaseAt_ > 0.3) {
                phaseAt_ = now;
                pressUse(feed, scene);
            }
            return true;
        }
        case 4: // hidden until he has gone, a second at least
            if (!near && now - phaseAt_ > 1.0) {
                phase_ = 5;
                phaseAt_ = now - 1.0;
            }
            return true;
        case 5: // out again
            if (door->isOpen() && player->tag() == "Player") return done();
            if (now - phaseAt_ > 1.0) {
                phaseAt_ = now;
                pressUse(feed, scene);
            }
            return true;
        }
        return true;
    }
    }
    return true;
}

} // namespace gorvo
