// TEMPORARY (not committed): dumps the whole level state after every update.
#include "actions.h"
#include "benchsupport.h"
#include "doors.h"
#include "gamestate.h"
#include "intruder.h"
#include "objects.h"
#include "playable.h"
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
namespace
{
// Writes one header line, then one line per live object in list order. Floats use %a, which is
// exact hexadecimal (1.5 prints as 0x1.8p+0), so a text diff of two traces shows even a last-bit
// difference.
void Dump(FILE* f, GameState* g, int t)
{
    fprintf(f, "t=%d status=%d time=%a live=%zu dead=%zu\n", t, g->mStatus, g->mTimeLeft,
            g->mObjects.size(), g->mDeadObjects.size());
    for (GameObject* o : g->mObjects)
    {
        fprintf(f, " %s p=%a,%a d=%a,%a v=%a,%a r=%d", typeid(*o).name(), o->mPosition.x,
                o->mPosition.y, o->mDesiredPosition.x, o->mDesiredPosition.y, o->mVelocity.x,
                o->mVelocity.y, o->mRemoved);
        if (Playable* p = dynamic_cast<Playable*>(o))
        {
            fprintf(f, " h=%d f=%a,%a n=%zu it=%a", p->mHealth, p->mFacing.x, p->mFacing.y,
                    p->mActions.size(), p->mIdleTimer);
            // front() needs a non-empty list; an idle unit shows n=0 and no action fields.
            if (!p->mActions.empty())
            {
                Action* a = p->mActions.front();
                fprintf(f, " k=%d pr=%d", a->mKind, a->mProgress);
                // static_cast checks nothing, so mKind must agree with the object's real class.
                if (a->mKind == ActionPathing)
                {
                    auto* pa = static_cast<PathingAction*>(a);
                    fprintf(f, " pt=%a pl=%zu", pa->mTimer, pa->mPath.size());
                    for (auto& w : pa->mPath)
                        fprintf(f, " %d,%d", w.x, w.y);
                }
                else
                {
                    auto* ia = static_cast<InteractAction*>(a);
                    fprintf(f, " in=%d tm=%a", ia->mInteraction, ia->mTimer);
                }
            }
            if (Intruder* i = dynamic_cast<Intruder*>(o))
            {
                fprintf(f, " st=%a bd=%zu", i->mScanTimer, i->mBlockingDoors.size());
            }
        }
        if (Door* d = dynamic_cast<Door*>(o))
            fprintf(f, " o=%d l=%d b=%d", d->mOpening, d->mLocked, d->mBroken);
        if (EntryDoor* e = dynamic_cast<EntryDoor*>(o))
            fprintf(f, " s=%a", e->mSpawnTimer);
        fprintf(f, "\n");
    }
}
void Trace()
{
    const char* path = getenv("VK_TRACE");
    FILE* f = fopen(path, "w");
    GameState* g = vkbench::Game();
    for (int n : {10, 100, 200})
    {
        vkbench::SetUpBusyLevel(g, n, 0);
        fprintf(f, "busy %d\n", n);
        // The fixed step makes 600 updates 9.6 simulated seconds, whatever the machine's speed.
        for (int t = 0; t < 600; t++)
        {
            g->Update(0.016f);
            Dump(f, g, t);
        }
    }
    for (int level : {1, 2})
    {
        g->LoadLevel(level);
        fprintf(f, "level %d\n", level);
        // The squad unlocks every door at the start, so intruders find paths; later they break
        // them.
        int k = 0;
        for (GameObject* o : g->mObjects)
            if (Door* d = dynamic_cast<Door*>(o))
            {
                // k counts doors only, so the first, third, fifth and so on are tried: of five
                // doors, those with k 0, 2 and 4.
                if (k++ % 2 == 0)
                    d->TryUnlock();
            }
        for (int t = 0; t < 4000; t++)
        {
            // Orders are given before the update at t = 0, 700, 1400 and so on, at most six times
            // within 4000 steps.
            if (t % 700 == 0)
            {
                for (GameObject* o : g->mObjects)
                    if (Playable* p = dynamic_cast<Playable*>(o))
                        if (!dynamic_cast<Intruder*>(o))
                        {
                            // The break leaves only this search, so each unit that is not an
                            // intruder is sent to the first intruder in the list; with none
                            // present, no order is given.
                            for (GameObject* q : g->mObjects)
                                if (dynamic_cast<Intruder*>(q))
                                {
                                    p->InteractWith(q);
                                    break;
                                }
                        }
            }
            g->Update(0.016f);
            Dump(f, g, t);
            // Tested after the dump, so the trace includes the state that ended the level; the
            // outer loop then goes on to the next level.
            if (g->mStatus != StatusPlaying)
                break;
        }
    }
    fclose(f);
}
// The initialiser exists for its call, and the unnamed namespace keeps this k private to its file.
const bool k = vkbench::RegisterCount("zztrace", Trace);
} // namespace
