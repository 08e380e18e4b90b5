// A unit on the map, the player's or (through Intruder) the other side's: health, facing,
// selection, the order queue, path following, keyboard steering and drawing.
#pragma once

#include <deque>
#include <vector>

#include "actions.h"
#include "gameobject.h"
#include "pathsearch.h"
#include "resources.h"

class InteractAction;
class PathingAction;

class Playable : public GameObject
{
public:
    Playable(GameState* state, Vector position, int type);
    ~Playable() override;

    void Draw() override;
    void Tick() override;
    // Box selection picks only units that answer true.
    virtual bool CanSelect();
    // Any key clears the orders; movement keys set their flag.
    virtual void KeyDown(unsigned int modifiers, int key);
    virtual void KeyUp(unsigned int modifiers, int key);

    void Damage(int amount);
    bool IsDead() const { return mHealth == 0; }
    bool IsSelected() const { return mSelected; }
    void Select() { mSelected = true; }
    // Clears the selection and every movement flag.
    void UnSelect();
    void ClearActions();
    // Appends a walking order to the tile of the point when a path exists.
    void MoveTo(Vector point);
    void HandlePathing(PathingAction* order);
    // Turns a click on the target into orders (doors, intruders, medkits).
    void InteractWith(GameObject* target);
    void HandleInteraction(InteractAction* order);
    std::vector<IVec> CalculatePath(IVec start, IVec goal);

    int mHealth;     // 0..100
    Vector mFacing;  // where the sprite points; copied from mVelocity when that is not zero
    bool mMoveLeft;  // movement keys held while this is the only selected unit
    bool mMoveRight;
    bool mMoveUp;
    bool mMoveDown;
    bool mSelected;
    TexRef mTexture; // the sprite atlas
    int mType;       // sprite and abilities: 1 fixes doors; 0 and 1 are hunted
    std::deque<Action*> mActions; // of Action*, owned; only the front is carried out
    float mIdleTimer;
    float mIdleTurn;
};
