// A unit on the map, the player's or (through Intruder) the other side's: health, facing,
// selection, the order queue, path following, keyboard steering and drawing.
#pragma once

#include <deque>
#include <vector>

#include "game/world/actions.h"
#include "game/world/gameobject.h"
#include "game/world/pathsearch.h"

// Seconds that every unit timer advances per tick, whatever the frame time (1/60 as a float).
extern const float kUnitTickSeconds;

// A random value in [0, k) from the C library generator, which the program never seeds, so
// every run draws the same sequence. Used by units and intruders for their timers.
double playable_Random(double k);
// The tile column or row of a world coordinate, truncated toward zero; NaN gives -1 and values
// beyond 2^30 tiles give +-2^30: a tile outside any map, far enough from every other tile
// that distances and path costs between them still fit an int.
int playable_TileOf(float world);
// A float truncated toward zero, clamped to +-2^30; NaN gives 0. For distances in world units
// that a unit at an absurd position may produce.
int playable_ToInt(float value);

class Playable : public GameObject
{
public:
    // A unit of the given type with its top-left corner at position, size (22, 22), full
    // health, facing down, idle; made by the level loader (and, as Intruder, by entry doors).
    Playable(Level* state, Vector position, int type);
    // Destroys the orders still queued.
    ~Playable() override;

    // The sprite turned toward mFacing, the health bar and, while working, the progress bar.
    void Draw() override;
    // One update's decisions: removal at zero health, facing, velocity decay, the front
    // order, keyboard steering or the idle look-around, and separation from other units.
    void Tick() override;
    // Box selection picks only units that answer true.
    virtual bool CanSelect();
    // Forwarded by the level only while this is the one selected unit: any key clears the
    // orders; a movement key (arrows, W, A, S, D) also sets its flag.
    virtual void KeyDown(unsigned int modifiers, int key);
    // Clears the key's movement flag; the orders stay.
    virtual void KeyUp(unsigned int modifiers, int key);

    // Takes health away, stopping at 0; bullets call it.
    void Damage(int amount);
    bool IsDead() const { return mHealth == 0; }
    bool IsSelected() const { return mSelected; }
    // Called by the level's selection commands.
    void Select() { mSelected = true; }
    // Clears the selection and every movement flag.
    void UnSelect();
    // Destroys every queued order; the commands call it before giving new ones.
    void ClearActions();
    // Appends a walking order to the tile of the point when a path exists; adds nothing
    // otherwise, so callers learn of a failed approach from an empty queue.
    void MoveTo(Vector point);
    // One tick of walking: waypoints, arrival and re-planning when stuck. Called by Tick.
    void HandlePathing(PathingAction* order);
    // Turns a click on the target into orders: door work, an attack on an intruder, healing
    // at a medkit; anything else gives no order. Called by the pointer commands.
    void InteractWith(GameObject* target);
    // One tick of the interaction at the front of the queue. Called by Tick.
    void HandleInteraction(InteractAction* order);
    // The path search on this unit's level; locked doors block and are not recorded.
    std::vector<IVec> CalculatePath(IVec start, IVec goal);
    // Where an attack on target walks to: along the line to it, 10 units short of its centre.
    Vector ApproachPoint(const GameObject* target) const;

    int mHealth;    // 0..100
    Vector mFacing; // where the sprite points; copied from mVelocity when that is not zero
    bool mMoveLeft; // movement keys held while this is the only selected unit
    bool mMoveRight;
    bool mMoveUp;
    bool mMoveDown;
    bool mSelected;
    int mType;                    // sprite and abilities: 1 fixes doors; 0 and 1 are hunted
    std::deque<Action*> mActions; // of Action*, owned; only the front is carried out
    float mIdleTimer;             // seconds toward the next look-around while idle
    float mIdleTurn;              // in [0, 1): direction and rate of the next look-around

protected:
    // With the return-fire assist: an idle unit of the squad that no key steers takes aim at
    // the nearest intruder it can see within seven tiles. Called by Tick.
    void ReturnFire();
    // With the follow assist: a new walk toward the target's present place (its approach
    // point, else its tile), when one exists. Returns whether one was planned.
    bool PlanApproach(GameObject* target, std::vector<IVec>* path);
    // One look of a walk that follows its target (HandlePathing, with the assist); returns
    // whether it ended the walk.
    bool FollowTarget(PathingAction* order);
    // The movement flag that belongs to a key code, or null for other keys.
    bool* MovementFlag(int key);
    // Destroys the front order, which must be the given one, and removes it from the queue.
    void FinishAction(Action* order);
};
