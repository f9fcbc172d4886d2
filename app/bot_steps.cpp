// The route's steps: each is played once a frame until it is done or has failed.
#include "app/bot.h"
#include "app/bot_scene.h"
#include "app/numbers.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/interaction/doors.h"

#include <algorithm>
#include <cmath>

namespace gorvo {

namespace {

// Whether the enemy's eye (its "View" child, else 1.6 m above its feet) sees the player's head.
bool enemySees(Scene& s, GameObject& enemy, GameObject& player) {
    // The child is looked up by name on each call, so an enemy without one still gets an eye from
    // its own position.
    GameObject* view = enemy.transform().find("View");
    Vec3 eye = view ? view->transform().position() : enemy.transform().position() + Vec3(0, 1.6f, 0);
    Vec3 head = bot_scene::headOf(player)->transform().position();
    Vec3 d = head - eye;
    float dist = glm::length(d);
    // Written as a negated comparison so that a NaN distance also ends here. Past this line dist
    // is above zero, which the division below needs.
    if (!(dist > 0.01f)) return true;
    // The ray runs half a metre past the head, so a collider lying a little behind that point can
    // still be hit. Hitting nothing at all means nothing stands in between, which counts as seen.
    auto hit = raycast(s, eye, d / dist, dist + 0.5f);
    if (!hit) return true;
    // The collider hit may sit on a child of the player, so its parents are climbed. Any other
    // owner, such as a wall, blocks the view.
    for (GameObject* o = hit->owner; o; o = o->transform().parent())
        if (o == &player) return true;
    return false;
}

// Builds the draw list afresh and looks for the words inside one label's text, with letter case
// respected. Words split over two labels do not match, and a fully transparent label counts as not
// shown.
bool textShown(const Scene& s, const std::string& words) {
    std::vector<UIDrawItem> items;
    buildDrawList(s, items);
    for (const UIDrawItem& i : items)
        if (i.label && i.color.a > 0 && i.label->text.find(words) != std::string::npos) return true;
    return false;
}

// Projects p on the line and clamps to its ends. With a = (0,0,0), b = (10,0,0) and p = (3,0,4), k
// is 0.3, the nearest point is (3,0,0) and the result 4. When a and b coincide, k stays 0 and the
// distance to a is returned, without dividing by zero.
float distanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float k = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * k);
}

// The step's path holds the event's name here. Each field the step lists must be present with
// exactly that text; further fields of the event are ignored, and a step without fields matches on
// the name alone.
bool eventMatches(const TraceEvent& e, const RouteStep& s) {
    if (e.event != s.path) return false;
    for (auto& [k, v] : s.fields) {
        const std::string* have = e.field(k);
        if (!have || *have != v) return false;
    }
    return true;
}

} // namespace

// Plays the current step for one frame. step_ must be a valid index into the route, as it is not
// checked here. Lateness is worked out once, before the step runs, so a deadline changed by a step
// takes effect on the next frame.
bool Bot::stepFrame(InputFeed& feed, Runtime& rt, Scene& scene, double now) {
    const Moment m{feed, rt, scene, route_.steps[step_], now, now > deadline_};
    switch (m.s.kind) {
    case RouteStep::Wait:
        return playWait(m);
    case RouteStep::UntilScene:
        return playUntilScene(m);
    case RouteStep::UntilEvent:
        return playUntilEvent(m);
    case RouteStep::UntilText:
        return playUntilText(m);
    case RouteStep::Checkpoint:
        return playCheckpoint(m);
    case RouteStep::UntilFarther:
    case RouteStep::UntilUnseen:
        return playUntilEnemyAway(m);
    case RouteStep::Press:
        return playPress(m);
    case RouteStep::Fire:
        return playFire(m);
    case RouteStep::Shoot:
        return playShoot(m);
    case RouteStep::Click:
        return playClick(m);
    case RouteStep::Use:
        return playUse(m);
    case RouteStep::Look:
        return playLook(m);
    case RouteStep::Goto:
        return playGoto(m);
    case RouteStep::Open:
        return playOpen(m);
    case RouteStep::Hide:
        return playHide(m);
    }
    return true;
}

// Gives the feed to nextStep and returns true, the value a step also returns while it is still
// waiting. A caller therefore cannot tell from the result whether the step has ended.
bool Bot::done(const Moment& m) {
    nextStep(m.feed);
    return true;
}

bool Bot::playWait(const Moment& m) {
    // The small allowance absorbs rounding in the clock: a wait of 0.5 s ends at 0.4999999999
    // instead of costing one more frame. The deadline is not looked at, so a wait does not fail by
    // being late.
    if (m.now - stepStart_ >= m.s.number - 1e-9) return done(m);
    return true;
}

bool Bot::playUntilScene(const Moment& m) {
    int index = -1;
    // A path that reads as a whole number is compared with the scene's index, anything else with
    // its name. A scene whose name is just a number can therefore not be awaited by that name.
    bool byIndex = parseWhole(m.s.path, index);
    if (byIndex ? m.rt.scenes().currentIndex() == index : m.rt.scenes().currentName() == m.s.path)
        return done(m);
    if (m.late) return fail("the scene " + m.s.path + " did not load");
    return true;
}

bool Bot::playUntilEvent(const Moment& m) {
    // Events carry running numbers, and events_[0] has the number firstEvent_. With firstEvent_
    // 100 and prevFirstEvent_ 103 the search starts at index 3. It may start before
    // stepFirstEvent_, so an event traced just before this step began can still satisfy it.
    // prevFirstEvent_ must not be below firstEvent_, or the index is no longer valid.
    for (std::size_t i = prevFirstEvent_ - firstEvent_; i < events_.size(); ++i)
        if (eventMatches(events_[i], m.s)) return done(m);
    if (m.late) return fail("no such event was traced");
    return true;
}

bool Bot::playUntilText(const Moment& m) {
    // Success is tested before lateness, so words that appear on the last frame still count.
    if (textShown(m.scene, m.s.path)) return done(m);
    if (m.late) return fail("that text is not on the screen");
    return true;
}

bool Bot::playCheckpoint(const Moment& m) {
    // The step after this one is stored, so the checkpoint itself is not part of what follows it.
    // This has to come before done, which moves the route on.
    checkpoint_ = step_ + 1;
    checkpointScene_ = m.rt.scenes().currentIndex();
    return done(m);
}

// until enemy farther ... and until enemy unseen.
bool Bot::playUntilEnemyAway(const Moment& m) {
    const RouteStep& s = m.s;
    double now = m.now;
    GameObject* player = bot_scene::playerOf(m.scene);
    GameObject* place = s.from.empty() ? player : m.scene.findPath(s.from);
    // A named place may appear a little after the scene starts, so it gets five seconds, or less
    // if the deadline comes first.
    if (!place) return m.late || now - stepStart_ > 5 ? fail("there is no such object as " + s.from) : true;
    GameObject* enemy = player ? bot_scene::enemyOf(m.scene, place->transform().position()) : nullptr;
    // With no enemy in the scene there is nobody to be near or to see the player, so the wait is
    // over at once.
    if (!enemy || !player) return done(m);
    float d = glm::distance(enemy->transform().position(), place->transform().position());
    if (s.fromWay) {
        // The way the player will walk from here: how near Gorvo is to any stretch of it, planned
        // again every second.
        if (plannedAt_ < 0 || now - plannedAt_ > 1.0) {
            path_ = findPath(m.scene, player->transform().position(), place->transform().position());
            // Without a path the straight line stands in for it. This also keeps path_ from being
            // empty, which front() below relies on.
            if (path_.empty()) path_ = {player->transform().position(), place->transform().position()};
            plannedAt_ = now;
        }
        Vec3 e = enemy->transform().position();
        // Starting from the first point gives a path of a single point a distance too; the loop
        // then lowers it to the nearest stretch.
        d = glm::distance(e, path_.front());
        for (std::size_t i = 1; i < path_.size(); ++i)
            d = std::min(d, distanceToSegment(e, path_[i - 1], path_[i]));
    }
    walkNote_ = "the enemy " + bot_scene::fmt1(d) + " m from " +
                (s.from.empty() ? "the player"
                 : s.fromWay    ? "the way to " + s.from
                                : s.from) +
                ", at " + bot_scene::fmt(enemy->transform().position());
    bool ok = s.kind == RouteStep::UntilFarther ? d > s.number : !enemySees(m.scene, *enemy, *player);
    // Reaching atMost ends the step as done, not as failed: with atMost 8 the route goes on after
    // eight seconds even if the enemy is still near. Zero means no such limit.
    if (ok || (s.atMost > 0 && now - stepStart_ >= s.atMost)) return done(m);
    if (m.late)
        return fail(s.kind == RouteStep::UntilFarther ? "the enemy stayed near"
                                                      : "the enemy still sees the player");
    return true;
}

bool Bot::playPress(const Moment& m) {
    pressKey(m.feed, m.s.key);
    return done(m);
}

bool Bot::playFire(const Moment& m) {
    fire(m.feed, m.scene);
    return done(m);
}

// Aims at the nearest Gorvo and fires (no oftener than a player could) until one dies.
bool Bot::playShoot(const Moment& m) {
    GameObject* player = bot_scene::playerOf(m.scene);
    if (!player) return m.late ? fail("there is no player") : true;
    // A kill counts only if its running number is at or after stepFirstEvent_, so one from an
    // earlier step does not end this one. The check precedes the deadline, so a kill on the last
    // frame still counts.
    for (std::size_t i = prevFirstEvent_ - firstEvent_; i < events_.size(); ++i)
        if (events_[i].event == "enemy_killed" && firstEvent_ + i >= stepFirstEvent_) return done(m);
    if (m.late) return fail("no Gorvo died");
    GameObject* enemy = bot_scene::enemyOf(m.scene, player->transform().position());
    if (!enemy) {
        walkNote_ = "no Gorvo in sight";
        // No turn follows on this frame, so the look touch is let go instead of staying held.
        lift(m.feed, look_);
        return true;
    }
    Vec3 eye = bot_scene::headOf(*player)->transform().position();
    // The aim is one metre above the enemy's position, at the body instead of the feet.
    Vec3 d = enemy->transform().position() + Vec3(0, 1.0f, 0) - eye;
    walkNote_ = "the nearest Gorvo " + bot_scene::fmt1(glm::length(d)) + " m away";
    bool aimed = turnTowards(m.feed, m.scene, *player, bot_scene::headingOf(d), bot_scene::pitchOf(d), 20.0f);
    // partAt_ holds the time of the last shot. Turning goes on every frame in between, so the aim
    // follows a moving enemy while the 0.6 s run out.
    if (aimed && m.now - partAt_ > 0.6) {
        partAt_ = m.now;
        fire(m.feed, m.scene);
    }
    return true;
}

bool Bot::playClick(const Moment& m) {
    // Looked up again each frame, so a button that is created or shown later is still found. It
    // must be active, and pressPoint must give a point for it; until then the step tries again.
    GameObject* o = m.scene.findPath(m.s.path);
    if (o && o->activeInHierarchy())
        if (auto at = bot_scene::pressPoint(m.scene, *o, screenCenter(*o))) {
            tap(m.feed, *at);
            return done(m);
        }
    if (m.late)
        return fail(o ? "the button is not shown where a finger can press it" : "there is no such object");
    return true;
}

// This step has no failing path: it taps the button if one can be pressed and otherwise falls back
// on the key. A button that is shown but has no point to press also ends in the key press.
bool Bot::playUse(const Moment& m) {
    if (GameObject* b = bot_scene::shownActionButton(m.scene)) {
        if (auto at = bot_scene::pressPoint(m.scene, *b, screenCenter(*b))) {
            tap(m.feed, *at);
            return done(m);
        }
    }
    // The button takes a moment to show after the player comes into reach; then E will do.
    if (m.now - stepStart_ >= 0.5) {
        pressKey(m.feed, Key::E);
        return done(m);
    }
    return true;
}

bool Bot::playLook(const Moment& m) {
    GameObject* player = bot_scene::playerOf(m.scene);
    // "look enemy": the nearest Gorvo.
    GameObject* o = m.s.path == "enemy"
                        ? (player ? bot_scene::enemyOf(m.scene, player->transform().position()) : nullptr)
                        : m.scene.findPath(m.s.path);
    // For "enemy" a missing player also leaves o null, so that case is reported here and not by
    // the next check.
    if (!o) return m.late ? fail("there is no such object") : true;
    if (!player) return m.late ? fail("there is no player") : true;
    Vec3 eye = bot_scene::headOf(*player)->transform().position();
    Vec3 d = o->transform().position() - eye;
    // The angles are computed anew each frame from the head to the object's position, so the view
    // follows a target that moves.
    if (turnTowards(m.feed, m.scene, *player, bot_scene::headingOf(d), bot_scene::pitchOf(d), 20.0f))
        return done(m);
    if (m.late) return fail("the view did not turn there");
    return true;
}

bool Bot::playGoto(const Moment& m) {
    const RouteStep& s = m.s;
    double now = m.now;
    GameObject* player = bot_scene::playerOf(m.scene);
    // "goto enemy": walk into the nearest Gorvo.
    bool toEnemy = s.path == "enemy";
    GameObject* o = toEnemy ? (player ? bot_scene::enemyOf(m.scene, player->transform().position()) : nullptr)
                            : m.scene.findPath(s.path);
    // Walking into him ends with the catch: he is gone from the scene then.
    if (toEnemy)
        for (std::size_t i = prevFirstEvent_ - firstEvent_; i < events_.size(); ++i)
            if (events_[i].event == "player_caught" && firstEvent_ + i >= stepFirstEvent_) return done(m);
    // An absent enemy is waited for until the deadline, unlike a missing object or player, which
    // gets five seconds below.
    if (toEnemy && player && !o) {
        walkNote_ = "no Gorvo in the scene";
        return m.late ? fail("there is no Gorvo to walk to") : true;
    }
    if (!o || !player) {
        if (m.late || now - stepStart_ > 5) return fail(o ? "there is no player" : "there is no such object");
        return true;
    }
    Vec3 target = o->transform().position();
    // A moving target: the path is planned again as it goes.
    if (toEnemy && now - plannedAt_ > 0.25) plannedAt_ = -1;
    if (part_ == Part::Start) {
        // The time it may take: walking the path twice over, and ten seconds more.
        if (s.timeout <= 0) {
            auto p = findPath(m.scene, player->transform().position(), target);
            float length = 0;
            Vec3 prev = player->transform().position();
            for (const Vec3& c : p) {
                length += glm::distance(prev, c);
                prev = c;
            }
            deadline_ = now + 10 + 2 * length / 3;
        }
        startWalk(now);
        part_ = Part::Walking;
    }
    if (walkTo(m.feed, m.scene, *player, target, static_cast<float>(s.number), now)) return done(m);
    if (m.late) return fail("the player did not get there in time");
    return true;
}

// To the door and Use until it stands open; a door already open (Gorvo walked through it) is left
// as it is.
bool Bot::playOpen(const Moment& m) {
    double now = m.now;
    GameObject* o = m.scene.findPath(m.s.path);
    GameObject* player = bot_scene::playerOf(m.scene);
    Doors* door = o ? o->get<Doors>() : nullptr;
    if (!door || !player) {
        if (m.late || now - stepStart_ > 5)
            return fail(!o ? "there is no such object" : !door ? "it has no Doors" : "there is no player");
        return true;
    }
    // Tested before the deadline and whatever the part, so a door opened by anyone ends the step,
    // even in the middle of the walk.
    if (door->isOpen()) return done(m);
    if (m.late)
        return fail(part_ == Part::Pressing ? "the door did not open" : "the player did not get to the door");
    if (part_ == Part::Start) {
        startWalk(now);
        part_ = Part::ToDoor;
    }
    // Close enough that only the door answers the press, or as close as a player gets.
    if (part_ == Part::ToDoor) {
        bool there = walkTo(m.feed, m.scene, *player, o->transform().position(), 1.3f, now);
        // Something else in reach could take the press, so the player goes on to 0.7 m. If the
        // walk has brought him no nearer for two seconds, the place he has reached is accepted.
        if (there && bot_scene::othersInReach(m.scene, door))
            there =
                walkTo(m.feed, m.scene, *player, o->transform().position(), 0.7f, now) || now - bestAt_ > 2.0;
        if (there) {
            part_ = Part::Pressing;
            // Dated a second back, so the one-second spacing between presses has already run out
            // when the pressing starts on the next frame.
            partAt_ = now - 1.0;
        }
        return true;
    }
    pressUseEvery(m.feed, m.scene, now, 1.0);
    return true;
}

// Into a wardrobe and shut in; with "while enemy nearer M" only when he comes (no hiding once he
// has gone on before the door is shut), and out again once he is that far.
bool Bot::playHide(const Moment& m) {
    const RouteStep& s = m.s;
    double now = m.now;
    GameObject* o = m.scene.findPath(s.path);
    GameObject* player = bot_scene::playerOf(m.scene);
    Doors* door = o ? o->get<Doors>() : nullptr;
    if (!door || !door->HideTrigger || !player) {
        if (m.late || now - stepStart_ > 5)
            return fail(!o        ? "there is no such object"
                        : !door   ? "it has no Doors"
                        : !player ? "there is no player"
                                  : "the door has no HideTrigger");
        return true;
    }
    // Lateness comes before the parts here, so a late frame fails even if its part would have
    // finished on it. The message tells how far the hiding had got.
    if (m.late) {
        switch (part_) {
        case Part::GoingIn:
            return fail("the player did not get inside");
        case Part::Shutting:
            return fail("the player is not hidden");
        case Part::Hidden:
            return fail("the enemy stayed near");
        case Part::GettingOut:
            return fail("the wardrobe did not open again");
        default:
            return fail("the wardrobe did not open");
        }
    }
    Vec3 inside = door->HideTrigger->transform().position();
    GameObject* enemy = bot_scene::enemyOf(m.scene, player->transform().position());
    // With no enemy the distance is huge, so near is false for any ordinary limit.
    float enemyAt =
        enemy ? glm::distance(enemy->transform().position(), player->transform().position()) : 1e9f;
    if (enemy)
        walkNote_ = "the enemy " + bot_scene::fmt1(enemyAt) + " m away at " +
                    bot_scene::fmt(enemy->transform().position());
    bool near = enemyAt < s.number;
    bool shut = part_ == Part::Shutting || part_ == Part::Hidden || part_ == Part::GettingOut;
    // With a limit of 8, an enemy at 9 m ends the step without hiding, and one at 7 m starts it.
    // If he then moves off to 9 m during the walk, the step ends there. Once the part is Shutting,
    // his distance no longer cancels the hiding.
    if (s.onlyWhileNear && !shut && !near) return done(m);
    switch (part_) {
    case Part::Start:
        // A walk of its own: how near the last step's walk got says nothing about this one.
        startWalk(now);
        part_ = Part::ToDoor;
        [[fallthrough]];
    case Part::ToDoor:
        if (door->isOpen()) {
            // The target changes from the door to the inside, so the walk's progress is started
            // afresh.
            startWalk(now);
            part_ = Part::GoingIn;
            return true;
        }
        if (walkTo(m.feed, m.scene, *player, o->transform().position(), 1.3f, now)) {
            part_ = Part::Pressing;
            partAt_ = now;
        }
        return true;
    case Part::Pressing: // use until it is open
        if (door->isOpen()) {
            startWalk(now);
            part_ = Part::GoingIn;
            return true;
        }
        pressUseEvery(m.feed, m.scene, now, 1.0);
        return true;
    case Part::GoingIn:
        if (walkTo(m.feed, m.scene, *player, inside, 0.25f, now)) {
            part_ = Part::Shutting;
            partAt_ = now;
        }
        return true;
    case Part::Shutting: { // face the door and shut it
        Vec3 d = o->transform().position() - bot_scene::headOf(*player)->transform().position();
        bool facing = turnTowards(m.feed, m.scene, *player, bot_scene::headingOf(d), 10.0f, 20.0f);
        // Hidden means both that the player's tag has become "Untagged" and that the door is
        // closed; either alone keeps the part going. A plain hide ends here with the player still
        // inside.
        if (player->tag() == "Untagged" && !door->isOpen()) {
            if (!s.onlyWhileNear) return done(m);
            part_ = Part::Hidden;
            partAt_ = now;
            return true;
        }
        // Use is pressed only while the door is open, as another press on a shut door could open
        // it again. A player who faces the door presses 0.3 s after arriving or after the last
        // press; one who cannot turn to it presses after two seconds.
        if ((facing || now - partAt_ > 2.0) && door->isOpen() && now - partAt_ > 0.3) {
            partAt_ = now;
            pressUse(m.feed, m.scene);
        }
        return true;
    }
    case Part::Hidden: // until he has gone, a second at least
        // There is no way back from GettingOut to Hidden: an enemy who returns after this point
        // does not stop the player from leaving.
        if (!near && now - partAt_ > 1.0) {
            part_ = Part::GettingOut;
            partAt_ = now - 1.0;
        }
        return true;
    case Part::GettingOut:
        // Both signs are needed, since the door may stand open before the player has his "Player"
        // tag back.
        if (door->isOpen() && player->tag() == "Player") return done(m);
        pressUseEvery(m.feed, m.scene, now, 1.0);
        return true;
    default:
        return true;
    }
}

} // namespace gorvo
