#pragma once
// The playtest bot: plays a route, a list of steps (go to an object or Gorvo, use, look, wait,
// wait until something happens or Gorvo is away, open a door, hide in a wardrobe, fire, shoot,
// click, press a key, checkpoint: the RouteStep kinds of app/route.h), only through the input a
// player has.
// It drags the on-screen joystick and the look panel as fingers would, taps on-screen buttons
// and presses keys, all through the run's InputFeed; it finds its way along paths on the scene's
// navigation mesh, and reads the scene only to decide what to do. It never moves the player or
// calls an operation, and it draws nothing from the game's random numbers, so that its recording
// replays to the same run. A catch by Gorvo sends it back to the route's last checkpoint once the
// level has restarted, as a player plays the floor again. A step that cannot be done within its
// time ends the run with a message naming the step, its line and what the bot saw. README.md
// ("Playtest routes") has the format.
#include "app/route.h"
#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/core/trace_event.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace gorvo {

class GameObject;
class InputFeed;
class Runtime;
class Scene;

class Bot {
public:
    enum class Status { Playing, Done, Failed };

    Bot(Route route, std::string fileName);

    // Once a frame, after the frame's other input: looks at the scene as the last frame left it
    // and feeds this frame's presses and drags. Done after the last step (the bot then quits the
    // game); Failed with failure() set.
    Status play(InputFeed& feed, Runtime& rt, double now);
    const std::string& failure() const { return failure_; }
    // Every trace event of the run, as it is emitted.
    void observe(const TraceEvent& event);

private:
    struct Finger {
        int id = 0;
        bool down = false;
        Vec2 at{0}, pressedAt{0};
        long long pressedFrame = -1;
    };

    // What a step plays with this frame.
    struct Moment {
        InputFeed& feed;
        Runtime& rt;
        Scene& scene;
        const RouteStep& s;
        double now;
        bool late; // past the step's time
    };
    // Where a step of several parts has got to.
    enum class Part {
        Start,      // every step begins here
        Walking,    // goto: its time is set, on the way
        ToDoor,     // open, hide: on the way to the door
        Pressing,   // open, hide: Use pressed until the door stands open
        GoingIn,    // hide: into the wardrobe
        Shutting,   // hide: facing the door and shutting it
        Hidden,     // hide ... while enemy nearer: shut in until he has gone
        GettingOut, // hide ... while enemy nearer: opening the door again
    };

    bool prelude(InputFeed& feed, Runtime& rt, Scene& scene, double now);
    bool afterCatch(InputFeed& feed, Runtime& rt, Scene& scene, double now);
    // This frame of the current step: false when the step has failed.
    bool stepFrame(InputFeed& feed, Runtime& rt, Scene& scene, double now);
    // One function for each kind of step.
    bool playWait(const Moment& m);
    bool playUntilScene(const Moment& m);
    bool playUntilEvent(const Moment& m);
    bool playUntilText(const Moment& m);
    bool playCheckpoint(const Moment& m);
    bool playUntilEnemyAway(const Moment& m);
    bool playPress(const Moment& m);
    bool playFire(const Moment& m);
    bool playShoot(const Moment& m);
    bool playClick(const Moment& m);
    bool playUse(const Moment& m);
    bool playLook(const Moment& m);
    bool playGoto(const Moment& m);
    bool playOpen(const Moment& m);
    bool playHide(const Moment& m);
    // The step is done: on to the next one.
    bool done(const Moment& m);
    void nextStep(InputFeed& feed);
    void resetStep(InputFeed& feed);
    bool fail(const std::string& why);
    std::string seen() const;

    void startWalk(double now);
    bool walkTo(InputFeed& feed, Scene& scene, GameObject& player, Vec3 target, float within, double now);
    bool turnTowards(InputFeed& feed, Scene& scene, GameObject& player, std::optional<float> heading,
                     std::optional<float> pitch, float maxStep);
    void tap(InputFeed& feed, Vec2 at);
    void pressKey(InputFeed& feed, Key k);
    void pressUse(InputFeed& feed, Scene& scene);
    // pressUse once every `every` seconds of the current part.
    void pressUseEvery(InputFeed& feed, Scene& scene, double now, double every);
    bool fire(InputFeed& feed, Scene& scene);
    void press(InputFeed& feed, Finger& f, Vec2 at);
    void moveTo(InputFeed& feed, Finger& f, Vec2 at);
    void lift(InputFeed& feed, Finger& f);
    void liftAll(InputFeed& feed);

    Route route_;
    std::string file_;
    std::size_t step_ = 0;
    bool stepStarted_ = false;
    double stepStart_ = 0, deadline_ = 0;
    Part part_ = Part::Start;
    double partAt_ = 0;       // when that part began (shoot: when it last fired)
    double doorTapAt_ = -1e9; // when a walk last opened a door in its way
    std::string failure_;
    bool caught_ = false; // Gorvo caught the player in a route that says "never caught"
    // After a catch, in a route with a checkpoint passed: waiting for the level to restart.
    std::optional<std::size_t> checkpoint_; // the step after the last checkpoint passed
    int checkpointScene_ = -1;              // the scene it was passed in
    static constexpr int kMostCatches = 12; // a route caught more often than this has failed
    bool restarting_ = false;
    int caughtIn_ = -1;    // the scene index where the catch came
    int loadedAfter_ = -1; // the scene loaded since the catch, if any
    double caughtAt_ = 0;
    int caughtAtLine_ = 0; // the route's line at the catch
    int catches_ = 0;
    Runtime* rt_ = nullptr;
    double now_ = 0;
    double lastNow_ = -1;
    double dt_ = 0; // this frame's time since the last
    long long frame_ = 0;

    Finger stick_{11}, look_{12}, tapper_{13};
    std::vector<Key> keysToRelease_;
    bool tapUp_ = false;

    // walks
    std::vector<Vec3> path_;
    double plannedAt_ = -1;
    float best_ = 1e9f;
    double bestAt_ = 0;
    std::string walkNote_;

    // events
    // Events since the step before this one began: what an "until event" looks at.
    std::deque<TraceEvent> events_;
    std::size_t firstEvent_ = 0;     // the run's count of the event events_[0] is
    std::size_t stepFirstEvent_ = 0; // the first event in this step
    std::size_t prevFirstEvent_ = 0; // the first event in the step before
};

} // namespace gorvo
