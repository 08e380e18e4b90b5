// A player with a person's limits on the real level logic: what it knows is the screen of a
// reaction time ago, its hand follows what it already knows on the current screen, and it
// gives one command per reaction time through the level's own pointer handling.
#include "humanplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include <gtest/gtest.h>

#include "core/platform.h"
#include "game/screens/gamestate.h"
#include "game/world/doors.h"
#include "game/world/intruder.h"
#include "game/world/objects.h"
#include "game/world/playable.h"
#include "playerpolicy.h"

namespace vktest
{
namespace
{
const float kTick = 1.0f / 60;
const Vector kMapOffset(32, 64); // where the level view draws the map's top-left corner

// The shared policy's thresholds (tests/tools/players/policy.txt) in this player's units:
// health points, world pixels, and frames or ticks of 60 a second.
struct Thresholds
{
    int reactionFrames;    // between seeing and acting, and between two commands
    int healBelow;         // with no intruder in sight, a unit below this goes to a medkit
    int newcomerHealBelow; // the newcomer sends a unit below this to a medkit
    int retreatBelow;      // in a fight, a unit this hurt steps back to a medkit ...
    float retreatDistance; // ... within this distance
    float engageDistance;  // intruders a squad unit sees closer than this are fought
    float fixSafeDistance; // no engineer goes to a broken door with an intruder this close
    float fixReach;        // the engineer leaves its post only for doors this close to it
    int pauseEveryFrames;  // frames of play between two pauses in a fight
    float strayDistance;   // a unit farther from its post walks back once all is quiet
    int reattackTicks;     // after these an attack on the same intruder is ordered again
    int fixTicks;          // a door being fixed is left to its engineer this long
    int returnTicks;       // a unit sent back to its post is given this long to get there
    float boxMarginOne;    // the box round one unit reaches this far past its centre
    float boxMarginGroup;  // and the box round several units past theirs
};

// Read on first use, so that a test program without the file fails only in its player tests.
const Thresholds& Policy()
{
    static const Thresholds thresholds = []
    {
        const PlayerPolicy& p = playerpolicy_Shared();
        auto whole = [&p](const char* name) { return static_cast<int>(std::lround(p.Get(name))); };
        auto pixels = [&p](const char* name) { return static_cast<float>(p.Get(name)); };
        Thresholds t;
        t.reactionFrames = p.Frames("reaction");
        t.healBelow = whole("heal_below");
        t.newcomerHealBelow = whole("newcomer_heal_below");
        t.retreatBelow = whole("retreat_below");
        t.retreatDistance = pixels("retreat_reach");
        t.engageDistance = pixels("engage");
        t.fixSafeDistance = pixels("fix_safe");
        t.fixReach = pixels("fix_reach");
        t.pauseEveryFrames = p.Frames("pause_every");
        t.strayDistance = pixels("stray");
        t.reattackTicks = p.Frames("reattack");
        t.fixTicks = p.Frames("fix_wait");
        t.returnTicks = p.Frames("return_wait");
        t.boxMarginOne = pixels("box_margin_one");
        t.boxMarginGroup = pixels("box_margin_group");
        return t;
    }();
    return thresholds;
}

const SeenObject* Find(const Picture& picture, const GameObject* id)
{
    for (const SeenObject& o : picture.objects)
        if (o.id == id)
            return &o;
    return nullptr;
}

float Distance(Vector a, Vector b)
{
    return (a - b).GetLength();
}

// VK_HUMAN_TRACE=1 prints every command to standard error, for tuning a level.
bool Tracing()
{
    static const bool on = getenv("VK_HUMAN_TRACE") != nullptr;
    return on;
}
} // namespace

HumanPlayer::HumanPlayer(GameState* game, bool pauseAllowed, HumanPolicy policy)
    : mGame(game), mPauseAllowed(pauseAllowed), mPolicy(policy), mPaused(false), mFrame(0),
      mTicks(0), mLastCommand(-1000), mCommands(0), mPauses(0), mResumed(-1000),
      mAttackTarget(nullptr), mAttackOrdered(-1000)
{
}

HumanPlayer::~HumanPlayer()
{
    mPointer.isDown = false;
}

Picture HumanPlayer::Look() const
{
    Picture picture;
    for (GameObject* object : mGame->mObjects)
    {
        SeenObject seen{
            object, SeenObject::Squad, 0, object->GetCenter(), object->mPosition, 0, false, false};
        if (Intruder* intruder = dynamic_cast<Intruder*>(object))
        {
            seen.kind = SeenObject::Intruder;
            seen.health = intruder->mHealth;
        }
        else if (Playable* unit = dynamic_cast<Playable*>(object))
        {
            seen.type = unit->mType;
            seen.health = unit->mHealth;
            seen.selected = unit->IsSelected();
        }
        else if (Door* door = dynamic_cast<Door*>(object))
        {
            if (dynamic_cast<EntryDoor*>(object) != nullptr)
                continue;
            seen.kind = SeenObject::Door;
            seen.broken = door->IsBroken();
        }
        else if (dynamic_cast<Medkit*>(object) != nullptr)
            seen.kind = SeenObject::Medkit;
        else
            continue;
        picture.objects.push_back(seen);
    }
    return picture;
}

HumanOutcome HumanPlayer::Play(float maxSeconds)
{
    const int maxTicks = static_cast<int>(maxSeconds * 60);
    mTicks = 0;
    // Each squad unit's post is where the level put it.
    for (const SeenObject& o : Look().objects)
        if (o.kind == SeenObject::Squad)
            mPosts[o.id] = o.center;
    while (mGame->mStatus == StatusPlaying && mTicks < maxTicks && mFrame < 4 * maxTicks)
    {
        mHistory.push_back(Look());
        if (mHistory.size() > static_cast<size_t>(Policy().reactionFrames) + 1)
            mHistory.erase(mHistory.begin());
        if (mHistory.size() == static_cast<size_t>(Policy().reactionFrames) + 1 &&
            mFrame - mLastCommand >= Policy().reactionFrames &&
            (mPolicy == HumanPolicy::Newcomer ? DecideAsNewcomer(mHistory.front(), mHistory.back())
                                              : Decide(mHistory.front(), mHistory.back())))
            mLastCommand = mFrame;
        // The level's own pause holds its update still; the frame goes on.
        if (!mGame->mPaused)
            mTicks++;
        mGame->Update(kTick);
        mFrame++;
    }
    if (Tracing())
        fprintf(stderr, "%6.2f s  end, status %d\n", mTicks * kTick, mGame->mStatus);
    return HumanOutcome{mGame->mStatus, mTicks * kTick, mCommands, mPauses};
}

Vector HumanPlayer::AimPoint(const SeenObject& target, const Picture& now) const
{
    // A click picks the first object under the pointer, so the hand looks for a spot of the
    // intruder that nothing else covers, as a person would click beside an overlapping unit.
    static const float offsets[] = {0, 4, -4, 8, -8};
    for (float dy : offsets)
        for (float dx : offsets)
        {
            Vector p = target.center + Vector(dx, dy);
            bool covered = false;
            for (const SeenObject& o : now.objects)
            {
                if (o.id == target.id)
                    continue;
                bool unit = o.kind == SeenObject::Squad || o.kind == SeenObject::Intruder;
                Vector min = unit ? o.center - Vector(11, 11) : o.corner;
                Vector max = unit ? o.center + Vector(11, 11) : o.corner + Vector(32, 32);
                covered |= min.x < p.x && p.x < max.x && min.y < p.y && p.y < max.y;
            }
            if (!covered)
                return p;
        }
    return target.center;
}

bool HumanPlayer::IntruderNear(const std::vector<const SeenObject*>& intruders, Vector where)
{
    for (const SeenObject* i : intruders)
        if (Distance(i->center, where) < Policy().fixSafeDistance)
            return true;
    return false;
}

bool HumanPlayer::Reachable(const SeenObject& unit, const SeenObject& target) const
{
    // Whether a way leads there is judged from the map and the doors' lights, as a person
    // would; the game's own search stands in for that judgement.
    Playable* walker = dynamic_cast<Playable*>(const_cast<GameObject*>(unit.id));
    if (walker == nullptr)
        return false;
    IVec from(static_cast<int>(unit.center.x / 32), static_cast<int>(unit.center.y / 32));
    IVec to(static_cast<int>(target.corner.x / 32), static_cast<int>(target.corner.y / 32));
    return !walker->CalculatePath(from, to).empty();
}

bool HumanPlayer::CanSee(Vector from, Vector to) const
{
    // Only the map's walls and door tiles enter the line of sight, which the screen shows.
    return mGame->CanSee(from, to);
}

void HumanPlayer::Click(Vector world)
{
    Vector window = world + kMapOffset;
    mPointer.position = window;
    mPointer.isDown = true;
    mGame->PointerDown(&mPointer);
    mPointer.isDown = false;
    mGame->PointerUp(&mPointer);
    mCommands++;
    if (Tracing())
    {
        GameObject* picked = mGame->PickObject(world);
        fprintf(stderr, "%6.2f s  click (%.0f, %.0f) on %s; squad health", 180 - mGame->mTimeLeft,
                world.x, world.y, picked == nullptr ? "the floor" : typeid(*picked).name());
        for (GameObject* o : mGame->mObjects)
            if (Playable* p = dynamic_cast<Playable*>(o))
                fprintf(stderr, " %s%d", dynamic_cast<Intruder*>(o) ? "i" : "", p->mHealth);
        fprintf(stderr, "\n");
    }
}

void HumanPlayer::Drag(Vector fromWorld, Vector toWorld)
{
    mPointer.position = fromWorld + kMapOffset;
    mPointer.isDown = true;
    mGame->PointerDown(&mPointer);
    mPointer.position = toWorld + kMapOffset;
    mGame->PointerMoved(&mPointer);
    mPointer.isDown = false;
    mGame->PointerUp(&mPointer);
    mCommands++;
    if (Tracing())
        fprintf(stderr, "%6.2f s  select %zu units\n", 180 - mGame->mTimeLeft,
                mGame->mSelection.size());
}

bool HumanPlayer::SelectExactly(const std::vector<const SeenObject*>& units, const Picture& now,
                                bool allowMore)
{
    // The player knows its own selection as soon as it makes it, so the rings are read from
    // the current screen.
    std::set<const GameObject*> wanted, selected;
    for (const SeenObject* u : units)
        wanted.insert(u->id);
    for (const SeenObject& o : now.objects)
        if (o.kind == SeenObject::Squad && o.selected)
            selected.insert(o.id);
    bool covered = std::includes(selected.begin(), selected.end(), wanted.begin(), wanted.end());
    // A box that took others along once will do so again; the player makes do with it.
    if (covered && (allowMore || selected.size() == wanted.size() || wanted == mLastBox))
        return false;
    // A box around the wanted units where they stand now, tight around a single unit.
    Vector min(1e9f, 1e9f), max(-1e9f, -1e9f);
    bool any = false;
    for (const SeenObject* u : units)
        if (const SeenObject* where = Find(now, u->id))
        {
            min = Vector(std::min(min.x, where->center.x), std::min(min.y, where->center.y));
            max = Vector(std::max(max.x, where->center.x), std::max(max.y, where->center.y));
            any = true;
        }
    if (!any)
        return false;
    float margin = units.size() == 1 ? Policy().boxMarginOne : Policy().boxMarginGroup;
    Drag(min - Vector(margin, margin), max + Vector(margin, margin));
    mLastBox = wanted;
    return true;
}

namespace
{
// What a decision reads of the picture of a reaction ago, by kind; the squad holds only the
// units still on the screen now.
struct SortedPicture
{
    std::vector<const SeenObject*> squad, intruders, doors, medkits; // point into the picture
};

SortedPicture humanplayer_Sort(const Picture& known, const Picture& now)
{
    SortedPicture sorted;
    for (const SeenObject& o : known.objects)
    {
        if (o.kind == SeenObject::Squad && Find(now, o.id) != nullptr)
            sorted.squad.push_back(&o);
        else if (o.kind == SeenObject::Intruder)
            sorted.intruders.push_back(&o);
        else if (o.kind == SeenObject::Door)
            sorted.doors.push_back(&o);
        else if (o.kind == SeenObject::Medkit)
            sorted.medkits.push_back(&o);
    }
    return sorted;
}
} // namespace

bool HumanPlayer::Decide(const Picture& known, const Picture& now)
{
    const SortedPicture sorted = humanplayer_Sort(known, now);
    const auto &squad = sorted.squad, &intruders = sorted.intruders, &doors = sorted.doors,
               &medkits = sorted.medkits;
    if (squad.empty())
        return Resume();

    // Tasks end when the screen shows them done, or when the unit is gone.
    for (auto it = mTasks.begin(); it != mTasks.end();)
    {
        const SeenObject* unit = Find(known, it->first);
        const SeenObject* target = it->second.target ? Find(known, it->second.target) : nullptr;
        bool done = unit == nullptr || Find(now, it->first) == nullptr;
        if (!done && it->second.kind == TaskHeal)
            done = unit->health >= 100 && it->second.ordered >= 0;
        if (!done && it->second.kind == TaskFix)
            done = target == nullptr || !target->broken ||
                   (it->second.ordered >= 0 && mTicks - it->second.ordered > Policy().fixTicks);
        it = done ? mTasks.erase(it) : std::next(it);
    }

    // Gives the order that waits for its unit's selection, if there is one.
    auto pending = [&](bool healOnly, bool* gave)
    {
        for (auto& [id, task] : mTasks)
        {
            if (task.ordered >= 0 || (healOnly && task.kind != TaskHeal))
                continue;
            const SeenObject* unit = Find(known, id);
            const SeenObject* target = Find(now, task.target);
            if (unit == nullptr || target == nullptr)
                continue;
            *gave = true;
            if (SelectExactly({unit}, now, false))
                return;
            Click(target->corner + Vector(16, 16));
            task.ordered = mTicks;
            return;
        }
        *gave = false;
    };
    // The nearest medkit the unit can walk to within the distance, or null.
    auto medkitFor = [&](const SeenObject* unit, float within) -> const SeenObject*
    {
        const SeenObject* medkit = nullptr;
        for (const SeenObject* m : medkits)
            if (Distance(m->center, unit->center) < within && Reachable(*unit, *m) &&
                (medkit == nullptr ||
                 Distance(m->center, unit->center) < Distance(medkit->center, unit->center)))
                medkit = m;
        return medkit;
    };
    bool gave = false;

    // An intruder is a threat when a unit sees it close by; farther ones will come closer,
    // and sending the squad out to them only walks it into their fire.
    std::vector<const SeenObject*> threats;
    for (const SeenObject* intruder : intruders)
        for (const SeenObject* unit : squad)
            if (Distance(unit->center, intruder->center) < Policy().engageDistance &&
                CanSee(unit->center, intruder->center))
            {
                threats.push_back(intruder);
                break;
            }

    if (!threats.empty())
    {
        bool fresh = false;
        for (const SeenObject* t : threats)
            fresh |= mHandledThreats.insert(t->id).second;
        // With the pause, every new intruder, and then each second of a fight, is worth a stop
        // to give all the orders at once.
        if ((fresh || mFrame - mResumed >= Policy().pauseEveryFrames) && Pause())
            return true;
        // A badly hurt unit with a medkit close by steps back to heal.
        pending(true, &gave);
        if (gave)
            return true;
        for (const SeenObject* unit : squad)
        {
            if (unit->health > Policy().retreatBelow || mTasks.count(unit->id) || squad.size() < 2)
                continue;
            if (const SeenObject* medkit = medkitFor(unit, Policy().retreatDistance))
            {
                mTasks[unit->id] = Task{TaskHeal, medkit->id, -1};
                pending(true, &gave);
                return true;
            }
        }
        // Fire stays on one intruder until it falls; then on the nearest.
        const SeenObject* target = nullptr;
        for (const SeenObject* t : threats)
            if (t->id == mAttackTarget)
                target = t;
        float best = 1e9f;
        for (const SeenObject* t : threats)
            for (const SeenObject* unit : squad)
                if (mAttackTarget == nullptr || target == nullptr || target->id != mAttackTarget)
                    if (Distance(t->center, unit->center) < best)
                        best = Distance(t->center, unit->center), target = t;
        // Units sent to heal finish first; everybody else fights.
        std::vector<const SeenObject*> fighters;
        for (const SeenObject* unit : squad)
        {
            auto task = mTasks.find(unit->id);
            if (task == mTasks.end() || task->second.kind != TaskHeal)
                fighters.push_back(unit);
        }
        if (fighters.empty())
            fighters = squad;
        if (SelectExactly(fighters, now, true))
            return true;
        const SeenObject* aim = Find(now, target->id);
        if (aim != nullptr &&
            (target->id != mAttackTarget || mTicks - mAttackOrdered > Policy().reattackTicks))
        {
            Click(AimPoint(*aim, now));
            for (const SeenObject* unit : fighters)
                mTasks.erase(unit->id);
            // A healing unit the box took along was sent to fight too: send it back.
            for (auto& [id, task] : mTasks)
                if (const SeenObject* unit = Find(now, id); unit != nullptr && unit->selected)
                    task.ordered = -1;
            mAttackTarget = target->id;
            mAttackOrdered = mTicks;
            return true;
        }
        return Resume();
    }
    mAttackTarget = nullptr;
    // The pause is for fights; the rounds of a quiet moment are made while the level runs.
    if (mPaused)
        return Resume();

    pending(false, &gave);
    if (gave)
        return true;

    // A hurt unit goes to the nearest medkit.
    for (const SeenObject* unit : squad)
    {
        if (unit->health >= Policy().healBelow || mTasks.count(unit->id))
            continue;
        const SeenObject* medkit = medkitFor(unit, 1e9f);
        if (medkit == nullptr)
            continue;
        mTasks[unit->id] = Task{TaskHeal, medkit->id, -1};
        return SelectExactly({unit}, now, false) || Decide(known, now);
    }

    // The engineer fixes the broken door nearest to its post.
    for (const SeenObject* unit : squad)
    {
        if (unit->type != 1 || mTasks.count(unit->id))
            continue;
        const SeenObject* door = nullptr;
        for (const SeenObject* d : doors)
            if (d->broken && Distance(d->center, mPosts[unit->id]) < Policy().fixReach &&
                Reachable(*unit, *d) && !IntruderNear(intruders, d->center) &&
                (door == nullptr ||
                 Distance(d->center, mPosts[unit->id]) < Distance(door->center, mPosts[unit->id])))
                door = d;
        if (door == nullptr)
            continue;
        mTasks[unit->id] = Task{TaskFix, door->id, -1};
        return SelectExactly({unit}, now, false) || Decide(known, now);
    }

    // Strayed units walk back to their posts, one at a time.
    for (const SeenObject* unit : squad)
    {
        if (mTasks.count(unit->id) ||
            Distance(unit->center, mPosts[unit->id]) < Policy().strayDistance)
            continue;
        auto sent = mSentBack.find(unit->id);
        if (sent != mSentBack.end() && mTicks - sent->second < Policy().returnTicks)
            continue;
        if (SelectExactly({unit}, now, false))
            return true;
        Click(mPosts[unit->id]);
        mSentBack[unit->id] = mTicks;
        return true;
    }

    // Ready for the next intruder: every unit without a task selected.
    std::vector<const SeenObject*> free;
    for (const SeenObject* unit : squad)
        if (!mTasks.count(unit->id))
            free.push_back(unit);
    if (!free.empty() && SelectExactly(free, now, true))
        return true;
    return Resume();
}
bool HumanPlayer::Pause()
{
    if (!mPauseAllowed || mPaused)
        return false;
    mGame->KeyDown(0, Platform::KeySpace);
    mPaused = mGame->mPaused;
    mPauses++;
    if (Tracing())
        fprintf(stderr, "%6.2f s  pause\n", 180 - mGame->mTimeLeft);
    return true;
}

bool HumanPlayer::Resume()
{
    if (!mPaused)
        return false;
    mGame->KeyDown(0, Platform::KeySpace);
    mPaused = mGame->mPaused;
    mResumed = mFrame;
    if (Tracing())
        fprintf(stderr, "%6.2f s  resume\n", 180 - mGame->mTimeLeft);
    return true;
}

bool HumanPlayer::DecideAsNewcomer(const Picture& known, const Picture& now)
{
    // The newcomer knows nothing of doors.
    const SortedPicture sorted = humanplayer_Sort(known, now);
    const auto &squad = sorted.squad, &intruders = sorted.intruders, &medkits = sorted.medkits;
    if (squad.empty())
        return Resume();

    // A new intruder on the screen is worth a stop.
    bool fresh = false;
    for (const SeenObject* i : intruders)
        fresh |= mHandledThreats.insert(i->id).second;
    if (fresh && Pause())
        return true;

    // A healing unit is done when its bar is full, or gone.
    for (auto it = mTasks.begin(); it != mTasks.end();)
    {
        const SeenObject* unit = Find(known, it->first);
        bool done = unit == nullptr || Find(now, it->first) == nullptr ||
                    (unit->health >= 100 && it->second.ordered >= 0);
        it = done ? mTasks.erase(it) : std::next(it);
    }
    // A badly hurt unit walks to the nearest medkit as the crow flies.
    for (const SeenObject* unit : squad)
    {
        if (unit->health >= Policy().newcomerHealBelow || mTasks.count(unit->id))
            continue;
        const SeenObject* medkit = nullptr;
        for (const SeenObject* m : medkits)
            if (medkit == nullptr ||
                Distance(m->center, unit->center) < Distance(medkit->center, unit->center))
                medkit = m;
        if (medkit != nullptr)
        {
            mTasks[unit->id] = Task{TaskHeal, medkit->id, -1};
            break;
        }
    }
    for (auto& [id, task] : mTasks)
    {
        if (task.ordered >= 0)
            continue;
        const SeenObject* unit = Find(known, id);
        const SeenObject* medkit = Find(now, task.target);
        if (unit == nullptr || medkit == nullptr)
            continue;
        if (SelectExactly({unit}, now, false))
            return true;
        Click(medkit->corner + Vector(16, 16));
        task.ordered = mTicks;
        return true;
    }

    // The whole squad, but for the units at a medkit, fires at the nearest intruder it sees,
    // and stays on it while it is in sight.
    std::vector<const SeenObject*> fighters;
    for (const SeenObject* unit : squad)
        if (!mTasks.count(unit->id))
            fighters.push_back(unit);
    const SeenObject* target = nullptr;
    float best = 1e9f;
    for (const SeenObject* i : intruders)
        for (const SeenObject* unit : squad)
            if (CanSee(unit->center, i->center))
            {
                if (i->id == mAttackTarget)
                    best = -1, target = i;
                else if (Distance(i->center, unit->center) < best)
                    best = Distance(i->center, unit->center), target = i;
            }
    if (target == nullptr || fighters.empty())
    {
        mAttackTarget = nullptr;
        return Resume();
    }
    if (SelectExactly(fighters, now, true))
        return true;
    const SeenObject* aim = Find(now, target->id);
    if (aim != nullptr &&
        (target->id != mAttackTarget || mTicks - mAttackOrdered > Policy().reattackTicks))
    {
        Click(AimPoint(*aim, now));
        mAttackTarget = target->id;
        mAttackOrdered = mTicks;
        return true;
    }
    return Resume();
}
HumanOutcome PlayRun(GameState* game, int level, unsigned seed, RunPlayer player, float maxSeconds)
{
    srand(seed);
    fflush(stdout);
    testing::internal::CaptureStdout(); // the level picture and the units' log lines
    game->LoadLevel(level);
    HumanOutcome outcome{StatusPlaying, 0, 0, 0};
    if (player.idle)
    {
        int ticks = 0;
        while (game->mStatus == StatusPlaying && ticks < 60 * maxSeconds)
        {
            game->Update(kTick);
            ticks++;
        }
        outcome = HumanOutcome{game->mStatus, ticks * kTick, 0, 0};
    }
    else
    {
        HumanPlayer human(game, player.pauseAllowed, player.policy);
        outcome = human.Play(maxSeconds);
    }
    testing::internal::GetCapturedStdout();
    return outcome;
}
} // namespace vktest
