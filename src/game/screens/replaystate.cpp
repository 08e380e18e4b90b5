// The canonical state text of a level and its digest, for comparing two runs of one game.
#include "game/screens/replaystate.h"

#include <cstdarg>
#include <cstdio>
#include <typeinfo>

#include "game/screens/gamestate.h"
#include "game/world/actions.h"
#include "game/world/doors.h"
#include "game/world/intruder.h"
#include "game/world/objects.h"
#include "game/world/playable.h"

namespace
{
class Writer
{
public:
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buffer[512];
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        mText += buffer;
        mText += '\n';
    }
    std::string mText;
};

double D(float value)
{
    return static_cast<double>(value);
}

// "live N", "dead N" or "none": where an object stands in the level's lists.
std::string Ref(const GameState& game, const GameObject* object)
{
    if (object == nullptr)
        return "none";
    for (size_t i = 0; i < game.mObjects.size(); i++)
        if (game.mObjects[i] == object)
            return "live " + std::to_string(i);
    for (size_t i = 0; i < game.mDeadObjects.size(); i++)
        if (game.mDeadObjects[i] == object)
            return "dead " + std::to_string(i);
    return "gone";
}

const char* KindOf(const GameObject* object)
{
    const std::type_info& type = typeid(*object);
    if (type == typeid(Intruder))
        return "intruder";
    if (type == typeid(Playable))
        return "unit";
    if (type == typeid(EntryDoor))
        return "entrydoor";
    if (type == typeid(Door))
        return "door";
    if (type == typeid(Secret))
        return "secret";
    if (type == typeid(Medkit))
        return "medkit";
    if (type == typeid(Camera))
        return "camera";
    if (type == typeid(Bullet))
        return "bullet";
    return "object";
}

void WriteObject(Writer& w, const GameState& game, const char* list, size_t index,
                 const GameObject* object)
{
    w.Line("%s %zu %s at %.9g %.9g to %.9g %.9g vel %.9g %.9g removed %d", list, index,
           KindOf(object), D(object->mPosition.x), D(object->mPosition.y),
           D(object->mDesiredPosition.x), D(object->mDesiredPosition.y), D(object->mVelocity.x),
           D(object->mVelocity.y), object->mRemoved ? 1 : 0);
    if (const Playable* unit = dynamic_cast<const Playable*>(object))
    {
        w.Line("  health %d type %d facing %.9g %.9g selected %d keys %d%d%d%d idle %.9g %.9g",
               unit->mHealth, unit->mType, D(unit->mFacing.x), D(unit->mFacing.y),
               unit->mSelected ? 1 : 0, unit->mMoveLeft ? 1 : 0, unit->mMoveRight ? 1 : 0,
               unit->mMoveUp ? 1 : 0, unit->mMoveDown ? 1 : 0, D(unit->mIdleTimer),
               D(unit->mIdleTurn));
        for (const Action* action : unit->mActions)
        {
            std::string head = "  order " + std::to_string(action->mKind) + " progress " +
                               std::to_string(action->mProgress) + "/" +
                               std::to_string(action->mDuration);
            char timer[32];
            snprintf(timer, sizeof timer, " timer %.9g", D(action->mTimer));
            head += timer;
            if (action->mKind == ActionPathing)
            {
                const PathingAction* path = static_cast<const PathingAction*>(action);
                head += " path";
                for (const IVec& tile : path->mPath)
                    head += " " + std::to_string(tile.x) + "," + std::to_string(tile.y);
            }
            else if (action->mKind == ActionInteract)
            {
                const InteractAction* work = static_cast<const InteractAction*>(action);
                head += " interact " + std::to_string(work->mInteraction) + " target " +
                        Ref(game, work->mTarget);
            }
            w.Line("%s", head.c_str());
        }
        if (const Intruder* intruder = dynamic_cast<const Intruder*>(object))
        {
            std::string doors;
            for (const Door* door : intruder->mBlockingDoors)
                doors += " " + Ref(game, door);
            w.Line("  scan %.9g blocking%s", D(intruder->mScanTimer), doors.c_str());
        }
    }
    else if (const Door* door = dynamic_cast<const Door*>(object))
    {
        w.Line("  orientation %d opening %d locked %d broken %d", door->mOrientation,
               door->mOpening, door->mLocked ? 1 : 0, door->mBroken ? 1 : 0);
        if (const EntryDoor* entry = dynamic_cast<const EntryDoor*>(object))
            w.Line("  spawn %.9g", D(entry->mSpawnTimer));
    }
    else if (const Bullet* bullet = dynamic_cast<const Bullet*>(object))
    {
        w.Line("  side %d direction %.9g %.9g", bullet->mSide, D(bullet->mDirection.x),
               D(bullet->mDirection.y));
    }
}
} // namespace

std::string replaystate_Dump(const GameState& game)
{
    Writer w;
    w.Line("level %d status %d paused %d time %.9g", game.mLevel, game.mStatus,
           game.mPaused ? 1 : 0, D(game.mTimeLeft));
    w.Line("press %d from %.9g %.9g", game.mPressActive, D(game.mPressStart.x),
           D(game.mPressStart.y));
    std::string selection = "selection";
    for (const Playable* unit : game.mSelection)
        selection += " " + Ref(game, unit);
    w.Line("%s", selection.c_str());
    for (size_t i = 0; i < game.mObjects.size(); i++)
        WriteObject(w, game, "live", i, game.mObjects[i]);
    for (size_t i = 0; i < game.mDeadObjects.size(); i++)
        WriteObject(w, game, "dead", i, game.mDeadObjects[i]);
    w.Line("spawning %zu", game.mSpawnQueue.size());
    return w.mText;
}

uint64_t replaystate_Hash(const std::string& text)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text)
    {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}
