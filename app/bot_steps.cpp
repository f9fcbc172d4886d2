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

using namespace bot_scene;

namespace {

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
            if (events_[i].event == "enemy_killed" && firstEvent_ + i >= stepFirstEvent_) return done();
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
                if (events_[i].event == "player_caught" && firstEvent_ + i >= stepFirstEvent_) return done();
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
