// The canonical state of a level and its digest, for comparing two runs of one game, and its
// key=value dump for the readers of a replay's state.
#include "game/screens/replaystate.h"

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
// Nine significant digits name every float exactly.
std::string Num(float value)
{
    char buffer[32];
    // 0.1f is written as "0.100000001". The longest result, with sign, point and exponent, fits
    // the buffer easily.
    snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

std::string Num(int value)
{
    return std::to_string(value);
}

// Without this overload a size_t argument would be ambiguous between the int and the float
// version.
std::string Num(size_t value)
{
    return std::to_string(value);
}

std::string Flag(bool value)
{
    return value ? "1" : "0";
}

StateField Named(const char* key, std::vector<std::string> items)
{
    // The true makes replaystate_Text print the key. The "kind" field is built without it and
    // shows only its value there.
    return StateField{key, std::move(items), true};
}

// "live N", "dead N" or "none": where an object stands in the level's lists.
std::string Ref(const GameState& game, const GameObject* object)
{
    // A place in a list is the same in two equal runs, where an address would differ. The pointer
    // is only compared, never followed.
    if (object == nullptr)
        return "none";
    for (size_t i = 0; i < game.mObjects.size(); i++)
        if (game.mObjects[i] == object)
            return "live " + std::to_string(i);
    for (size_t i = 0; i < game.mDeadObjects.size(); i++)
        if (game.mDeadObjects[i] == object)
            return "dead " + std::to_string(i);
    // Not null, but in neither list.
    return "gone";
}

const char* KindOf(const GameObject* object)
{
    // typeid compares the exact class, so the order of the tests does not matter and a derived
    // class without its own test is called "object". The pointer must not be null.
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

StateField OrderTarget(const GameState& game, const Action* action)
{
    // mKind decides the cast. Anything but a path is taken for an InteractAction, so the caller
    // passes only these two kinds.
    if (action->mKind == ActionPathing)
    {
        std::vector<std::string> tiles;
        for (const IVec& tile : static_cast<const PathingAction*>(action)->mPath)
            tiles.push_back(std::to_string(tile.x) + "," + std::to_string(tile.y));
        return Named("path", tiles);
    }
    return Named("target", {Ref(game, static_cast<const InteractAction*>(action)->mTarget)});
}

void AddObject(std::vector<StateLine>& lines, const GameState& game, const char* list, size_t index,
               const GameObject* object)
{
    // The heading line that every object gets. The branches below add indented detail lines; a
    // kind without a branch, such as a medkit, has this line alone.
    lines.push_back(
        StateLine{false,
                  {Named(list, {Num(index)}), StateField{"kind", {KindOf(object)}, false},
                   Named("at", {Num(object->mPosition.x), Num(object->mPosition.y)}),
                   Named("to", {Num(object->mDesiredPosition.x), Num(object->mDesiredPosition.y)}),
                   Named("vel", {Num(object->mVelocity.x), Num(object->mVelocity.y)}),
                   Named("removed", {Flag(object->mRemoved)})}});
    if (const Playable* unit = dynamic_cast<const Playable*>(object))
    {
        // Four digits in the order left, right, up, down: "0100" is a unit moving right only.
        std::string keys = Flag(unit->mMoveLeft) + Flag(unit->mMoveRight) + Flag(unit->mMoveUp) +
                           Flag(unit->mMoveDown);
        lines.push_back(
            StateLine{true,
                      {Named("health", {Num(unit->mHealth)}), Named("type", {Num(unit->mType)}),
                       Named("facing", {Num(unit->mFacing.x), Num(unit->mFacing.y)}),
                       Named("selected", {Flag(unit->mSelected)}), Named("keys", {keys}),
                       Named("idle", {Num(unit->mIdleTimer), Num(unit->mIdleTurn)})}});
        // One line for each queued action, in queue order.
        for (const Action* action : unit->mActions)
        {
            StateLine order{
                true,
                {Named("order", {Num(action->mKind)}),
                 Named("progress", {Num(action->mProgress) + "/" + Num(action->mDuration)}),
                 Named("timer", {Num(action->mTimer)})}};
            if (action->mKind == ActionInteract)
                order.fields.push_back(Named(
                    "interact", {Num(static_cast<const InteractAction*>(action)->mInteraction)}));
            if (action->mKind == ActionPathing || action->mKind == ActionInteract)
                order.fields.push_back(OrderTarget(game, action));
            lines.push_back(order);
        }
        if (const Intruder* intruder = dynamic_cast<const Intruder*>(object))
        {
            std::vector<std::string> doors;
            for (const Door* door : intruder->mBlockingDoors)
                doors.push_back(Ref(game, door));
            lines.push_back(StateLine{
                true, {Named("scan", {Num(intruder->mScanTimer)}), Named("blocking", doors)}});
        }
    }
    else if (const Door* door = dynamic_cast<const Door*>(object))
    {
        lines.push_back(StateLine{true,
                                  {Named("orientation", {Num(door->mOrientation)}),
                                   Named("opening", {Num(door->mOpening)}),
                                   Named("locked", {Flag(door->mLocked)}),
                                   Named("broken", {Flag(door->mBroken)})}});
        // Tested inside the door branch, so an entry door gets the door's line and then its own.
        if (const EntryDoor* entry = dynamic_cast<const EntryDoor*>(object))
            lines.push_back(StateLine{true, {Named("spawn", {Num(entry->mSpawnTimer)})}});
    }
    else if (const Bullet* bullet = dynamic_cast<const Bullet*>(object))
    {
        lines.push_back(StateLine{
            true,
            {Named("side", {Num(bullet->mSide)}),
             Named("direction", {Num(bullet->mDirection.x), Num(bullet->mDirection.y)})}});
    }
}

// An item of the key=value text: its own separators become ':', so that ' ' parts the fields
// and ',' the items.
std::string KeyValueItem(std::string item)
{
    for (char& c : item)
        if (c == ' ' || c == ',')
            c = ':';
    return item;
}
} // namespace

// The order of lines is fixed: level, press, selection, live objects, dead objects, spawn queue.
// Changing it, or a field, changes the text and so the digest of every state.
std::vector<StateLine> replaystate_Lines(const GameState& game)
{
    std::vector<StateLine> lines;
    lines.push_back(
        StateLine{false,
                  {Named("level", {Num(game.mLevel)}), Named("status", {Num(game.mStatus)}),
                   Named("paused", {Flag(game.mPaused)}), Named("time", {Num(game.mTimeLeft)})}});
    lines.push_back(StateLine{false,
                              {Named("press", {Num(game.mPressActive)}),
                               Named("from", {Num(game.mPressStart.x), Num(game.mPressStart.y)})}});
    std::vector<std::string> selection;
    // The order of the selection is kept, so the same units selected in another order give another
    // text.
    for (const Playable* unit : game.mSelection)
        selection.push_back(Ref(game, unit));
    lines.push_back(StateLine{false, {Named("selection", selection)}});
    for (size_t i = 0; i < game.mObjects.size(); i++)
        AddObject(lines, game, "live", i, game.mObjects[i]);
    for (size_t i = 0; i < game.mDeadObjects.size(); i++)
        AddObject(lines, game, "dead", i, game.mDeadObjects[i]);
    // Only the length of the queue is recorded.
    lines.push_back(StateLine{false, {Named("spawning", {Num(game.mSpawnQueue.size())})}});
    return lines;
}

std::string replaystate_Text(const std::vector<StateLine>& lines)
{
    std::string text;
    for (const StateLine& line : lines)
    {
        if (line.detail)
            text += "  ";
        // Puts a space between words but none after the indent. A line begins like "live 0 unit at
        // 10 20", and an empty selection leaves just the word "selection".
        bool firstWord = true;
        for (const StateField& field : line.fields)
        {
            if (field.named)
            {
                text += firstWord ? "" : " ";
                text += field.key;
                firstWord = false;
            }
            for (const std::string& item : field.items)
            {
                text += firstWord ? "" : " ";
                text += item;
                firstWord = false;
            }
        }
        text += '\n';
    }
    return text;
}

std::string replaystate_KeyValueText(const std::vector<StateLine>& lines)
{
    std::string text;
    for (const StateLine& line : lines)
    {
        if (line.detail)
            text += "  ";
        for (size_t f = 0; f < line.fields.size(); f++)
        {
            const StateField& field = line.fields[f];
            // Here every key is written, even that of "kind": "live=0 kind=unit at=10,20". An
            // empty list leaves nothing after the equals sign.
            text += (f == 0 ? "" : " ") + field.key + "=";
            // An item with separators of its own stays whole: a target "live 3" becomes "live:3"
            // and a tile "3,7" becomes "3:7".
            for (size_t i = 0; i < field.items.size(); i++)
                text += (i == 0 ? "" : ",") + KeyValueItem(field.items[i]);
        }
        text += '\n';
    }
    return text;
}

std::string replaystate_Dump(const GameState& game)
{
    return replaystate_Text(replaystate_Lines(game));
}

uint64_t replaystate_Hash(const std::string& text)
{
    uint64_t h = 1469598103934665603ull;
    // Read as unsigned char, so that bytes above 127 give the same digest whether or not plain
    // char is signed.
    for (unsigned char c : text)
    {
        // Xor first, then multiply, so the order of the bytes counts. The product wraps at 64
        // bits, which is well defined for unsigned numbers. Digests compare only between runs that
        // use the same two constants; an empty text returns the starting value.
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}
