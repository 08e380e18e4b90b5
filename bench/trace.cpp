// The state trace: every live object's fields after every update of fixed scenarios, printed
// exactly (floats in hexadecimal), so that two builds can be compared byte for byte. A change
// made for speed must leave the trace of the build before it unchanged.
#include <cstdio>
#include <typeinfo>

#include "benchsupport.h"
#include "game/screens/gamestate.h"
#include "game/world/actions.h"
#include "game/world/doors.h"
#include "game/world/intruder.h"
#include "game/world/objects.h"
#include "game/world/playable.h"

namespace vkbench
{
namespace
{
void WriteObject(FILE* out, GameObject* o)
{
    fprintf(out, " %s p=%a,%a d=%a,%a v=%a,%a r=%d", typeid(*o).name(), o->mPosition.x,
            o->mPosition.y, o->mDesiredPosition.x, o->mDesiredPosition.y, o->mVelocity.x,
            o->mVelocity.y, o->mRemoved);
    if (Playable* p = dynamic_cast<Playable*>(o))
    {
        fprintf(out, " h=%d f=%a,%a n=%zu it=%a", p->mHealth, p->mFacing.x, p->mFacing.y,
                p->mActions.size(), p->mIdleTimer);
        if (!p->mActions.empty())
        {
            Action* a = p->mActions.front();
            fprintf(out, " k=%d pr=%d", a->mKind, a->mProgress);
            if (a->mKind == ActionPathing)
            {
                PathingAction* walk = static_cast<PathingAction*>(a);
                fprintf(out, " pt=%a pl=%zu", walk->mTimer, walk->mPath.size());
                for (const IVec& w : walk->mPath)
                    fprintf(out, " %d,%d", w.x, w.y);
            }
            else
            {
                InteractAction* work = static_cast<InteractAction*>(a);
                fprintf(out, " in=%d tm=%a", work->mInteraction, work->mTimer);
            }
        }
        if (Intruder* i = dynamic_cast<Intruder*>(o))
            fprintf(out, " st=%a bd=%zu", i->mScanTimer, i->mBlockingDoors.size());
    }
    if (Door* d = dynamic_cast<Door*>(o))
        fprintf(out, " o=%d l=%d b=%d", d->mOpening, d->mLocked, d->mBroken);
    if (EntryDoor* e = dynamic_cast<EntryDoor*>(o))
        fprintf(out, " s=%a", e->mSpawnTimer);
    fprintf(out, "\n");
}

void WriteState(FILE* out, GameState* game, int update)
{
    fprintf(out, "t=%d status=%d time=%a live=%zu dead=%zu\n", update, game->mStatus,
            game->mTimeLeft, game->mObjects.size(), game->mDeadObjects.size());
    for (GameObject* o : game->mObjects)
        WriteObject(out, o);
}
} // namespace

bool WriteTrace(const char* path)
{
    FILE* out = fopen(path, "w");
    if (out == nullptr)
        return false;
    GameState* game = Game();
    // The busy level: the two sides walk at each other and fight.
    for (int units : {10, 100, 200})
    {
        SetUpBusyLevel(game, units, 0);
        fprintf(out, "busy %d\n", units);
        for (int t = 0; t < 600; t++)
        {
            game->Update(0.016f);
            WriteState(out, game, t);
        }
    }
    // The shipped levels with every other door unlocked and the squad sent after the first
    // intruder now and then: intruders find paths, get stopped, break doors, fight.
    for (int level : {1, 2})
    {
        game->LoadLevel(level);
        fprintf(out, "level %d\n", level);
        int k = 0;
        for (GameObject* o : game->mObjects)
            if (Door* d = dynamic_cast<Door*>(o))
                if (k++ % 2 == 0)
                    d->TryUnlock();
        for (int t = 0; t < 4000 && game->mStatus == StatusPlaying; t++)
        {
            if (t % 700 == 0)
            {
                GameObject* target = nullptr;
                for (GameObject* o : game->mObjects)
                    if (target == nullptr && dynamic_cast<Intruder*>(o) != nullptr)
                        target = o;
                for (GameObject* o : game->mObjects)
                {
                    Playable* unit = dynamic_cast<Playable*>(o);
                    if (target != nullptr && unit != nullptr &&
                        dynamic_cast<Intruder*>(o) == nullptr)
                        unit->InteractWith(target);
                }
            }
            game->Update(0.016f);
            WriteState(out, game, t);
        }
    }
    return fclose(out) == 0;
}
} // namespace vkbench
