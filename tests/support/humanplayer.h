// Test helper: a player with a person's limits, driving the real level logic through the real
// pointer commands. It sees only what the screen shows, acts on what it saw a reaction time
// (0.7 s, 42 frames) earlier, gives at most one command (a selection or an order) per reaction
// time and, when allowed, pauses the level with Space to think and command while the world
// stands still. Its thresholds are those of the shared player policy (playerpolicy.h).
#pragma once

#include <map>
#include <set>
#include <vector>

#include "core/mathtypes.h"
#include "core/pointer.h"

class GameObject;
class GameState;

namespace vktest
{
// What one frame of the screen shows of an object. The object pointer is its identity, the way
// a person follows a figure on the screen; its state is never read through it. The one use
// beyond that is a squad unit's path search, which reads only the map and the doors' locks
// (their lights), as a person judges whether a way is open.
struct SeenObject
{
    enum Kind
    {
        Squad,
        Intruder,
        Door,
        Medkit,
    };
    const GameObject* id;
    Kind kind;
    int type;      // squad units: the sprite tells the engineer (1) from a trooper
    Vector center; // world units
    Vector corner; // top-left corner of a door or medkit tile, where a click lands on it
    int health;    // units: the health bar
    bool selected; // squad units: the selection ring
    bool broken;   // doors: the orange lights
};

// One frame of the screen (of SeenObject, by value).
struct Picture
{
    std::vector<SeenObject> objects;
};

// How a run ended.
struct HumanOutcome
{
    int status;    // StatusWon, StatusFailed, or StatusPlaying when the frame limit ran out
    float seconds; // level time played
    int commands;  // selections and orders given
    int pauses;    // times the level was paused
};

// How the player plays, within the same limits of a person.
enum class HumanPolicy
{
    // Knows the level: units keep their posts, the engineer mends doors near its post, a hurt
    // unit heals and steps back from a fight, fire stays on the nearest threat.
    Expert,
    // Plays as a newcomer does, knowing nothing of the level's layout: selects the whole
    // squad, attacks the nearest intruder it sees, sends a unit below half health to the
    // nearest medkit, and pauses when a new intruder shows.
    Newcomer,
};

// Who plays a run of a level: nobody (the squad stands idle), or a person with one policy.
struct RunPlayer
{
    bool idle;
    bool pauseAllowed;
    HumanPolicy policy;
};

// One run of level `level` on game (not owned), as the playing tests make it: rand() seeded
// with seed (which stands for whatever the game drew before), the level loaded, then played
// for at most maxSeconds of level time; the level's picture and log lines are held back.
HumanOutcome PlayRun(GameState* game, int level, unsigned seed, RunPlayer player, float maxSeconds);

class HumanPlayer
{
public:
    // A player for the level that is loaded in game (not owned); pauseAllowed lets it pause.
    HumanPlayer(GameState* game, bool pauseAllowed, HumanPolicy policy = HumanPolicy::Expert);
    ~HumanPlayer();

    // Plays frames until the level ends or the level time passes maxSeconds.
    HumanOutcome Play(float maxSeconds);

private:
    Picture Look() const;
    // Gives at most one command from what was seen (known) and the current screen (aim).
    bool Decide(const Picture& known, const Picture& now);
    // The same for the newcomer's policy.
    bool DecideAsNewcomer(const Picture& known, const Picture& now);
    // Pauses or resumes the level with Space; true when it did.
    bool Pause();
    bool Resume();
    // Selects the units with one box unless the rings already show them selected (with
    // allowMore, together with others); true when it gave that command.
    bool SelectExactly(const std::vector<const SeenObject*>& units, const Picture& now,
                       bool allowMore);
    void Click(Vector world);
    void Drag(Vector fromWorld, Vector toWorld);
    bool CanSee(Vector from, Vector to) const;
    Vector AimPoint(const SeenObject& target, const Picture& now) const;
    static bool IntruderNear(const std::vector<const SeenObject*>& intruders, Vector where);
    bool Reachable(const SeenObject& unit, const SeenObject& target) const;

    enum TaskKind
    {
        TaskNone,
        TaskHeal,
        TaskFix,
    };
    struct Task
    {
        TaskKind kind;
        const GameObject* target; // not owned; the medkit or door
        int ordered;              // tick of the order, -1 while the unit is being selected
    };

    GameState* mGame; // not owned
    bool mPauseAllowed;
    HumanPolicy mPolicy;
    bool mPaused;
    int mFrame; // frames shown, paused or not
    int mTicks; // level updates run; the timers of the player's plans count these
    int mLastCommand;
    int mCommands;
    int mPauses;
    int mResumed; // frame of the last resume
    Pointer mPointer;
    std::vector<Picture> mHistory;               // of the last reaction time's frames + 1
    std::map<const GameObject*, Vector> mPosts;  // squad unit -> its starting centre
    std::map<const GameObject*, Task> mTasks;    // squad unit -> what it was sent to do
    std::map<const GameObject*, int> mSentBack;  // squad unit -> tick it was sent to its post
    std::set<const GameObject*> mLastBox;        // the units the last box was drawn around
    std::set<const GameObject*> mHandledThreats; // intruders already answered with a pause
    const GameObject* mAttackTarget;             // the intruder last clicked, not owned
    int mAttackOrdered;                          // tick of that click
};
} // namespace vktest
