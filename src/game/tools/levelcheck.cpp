// The level checker's rules: what a loaded level picture would do wrong in play, found with the
// loader's own legend and orientation rules and the units' own path search.
#include "game/tools/levelcheck.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/stat.h>

#include "game/world/doors.h"
#include "game/world/intruder.h"
#include "game/world/level.h"
#include "game/world/objects.h"
#include "game/world/playable.h"

namespace
{
// Turns a level into a list of plain-language problems in two steps. levelcheck_ReadPicture passes
// a file through successive tests and gives back either a decoded picture or one error.
// levelcheck_Check then gathers the findings of each rule in a list of its own and joins the lists
// in rule order. The colour, door and camera checks compare single pixels with their neighbours,
// while the reachability checks run CalculatePath between objects of the live list. Those searches
// need the level changed for a while: EntryDoorsWalled swaps its picture and CheckSecrets breaks
// its doors, and both put things back before the result is returned.
const char* const kUnitPixelHint = "R = its type (0 rifleman, 1 engineer), G 131, B 5, A 255";

// The place is -1, -1 because an error concerns the whole file or level; levelcheck_Format then
// leaves the coordinates out.
LevelCheckProblem Error(LevelCheckRule rule, std::string text)
{
    return LevelCheckProblem{rule, true, -1, -1, std::move(text)};
}

// The place is in tiles, which are also the pixels of the picture, not in world units.
LevelCheckProblem Warning(LevelCheckRule rule, int x, int y, std::string text)
{
    return LevelCheckProblem{rule, false, x, y, std::move(text)};
}

// Apart from units, the whole 32-bit value must match, alpha included, so a legend colour saved
// half transparent is outside the legend.
bool InLegend(unsigned int c)
{
    // Units are matched under a mask because their low byte carries the type. A unit of unknown
    // type therefore passes here and is left to CheckDoorsAndCameras, which names it once under
    // its own rule.
    if ((c & PixelUnitMask) == PixelUnit)
        return true;
    switch (c)
    {
    case PixelBlack:
    case PixelRed:
    case PixelBrown:
    case PixelOrange:
    case PixelGreen:
    case PixelMagenta:
    case PixelBlue:
    case PixelCyan:
    case PixelWhite:
        return true;
    default:
        return false;
    }
}

// The tile under a world point, as units and intruders work it out for their searches.
IVec TileUnder(Vector point)
{
    return IVec(playable_TileOf(point.x), playable_TileOf(point.y));
}

// mPosition is the top-left corner, so half the size leads to the middle. Searches and spawn
// points start from this, while reported tiles come from the corner.
Vector Centre(const GameObject* object)
{
    return object->mPosition + object->mSize * 0.5f;
}

// Where an entry door's intruders stand when they come in: the centre of an intruder placed as
// EntryDoor::Tick places it, 32 units above the door's centre.
Vector SpawnPoint(const EntryDoor* door)
{
    // The probe is made only to read the size of a unit; the door's own position does the rest.
    Playable probe(door->mGame, Vector(0, 0), 2);
    // World y grows downwards, so -32 is up. The result is the newcomer's top-left corner, not its
    // middle: from a door centred on (112, 80) the corner is (112, 48), and half the unit's size
    // is still to be added.
    Vector position = Centre(door) + Vector(0, -32);
    return position + probe.mSize * 0.5f;
}

// The left and top edges belong to the picture and the right and bottom edges do not, so a point
// exactly at width * kTileSize is outside.
bool Inside(const Level* game, Vector point)
{
    return point.x >= 0 && point.y >= 0 &&
           point.x < static_cast<float>(kTileSize) * game->mImage->width &&
           point.y < static_cast<float>(kTileSize) * game->mImage->height;
}

// The cast also accepts classes derived from T. The result keeps the order of the live list, which
// CheckSecrets relies on when it takes element 0 for the first secret.
template <class T> std::vector<T*> AllOf(const Level* game)
{
    std::vector<T*> found; // of T*, not owned
    for (GameObject* object : game->mObjects)
        if (T* typed = dynamic_cast<T*>(object))
            found.push_back(typed);
    return found;
}

// A colour as paint programs show it, #RRGGBB, with the alpha after it where it is not 255.
std::string ColourText(unsigned int c)
{
    char text[48];
    unsigned int alpha = c >> 24;
    // Red sits in the lowest byte and blue in the third, so the bytes come out in the reverse of
    // their order in the number: 0xFF058301 is written #018305.
    snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
    std::string out = text;
    if (alpha != 255)
        out += " with alpha " + std::to_string(alpha);
    return out;
}

// What kind of picture a PNG of this colour type (ImageHeader::colourType) is, when it does not
// decode to RGBA: a palette or a grey picture with transparency would have.
const char* KindName(int colourType)
{
    // These are the colour type numbers of the PNG format. RGBA itself, type 6, has no case and
    // falls to the default.
    switch (colourType)
    {
    case 2:
        return "an RGB picture without alpha";
    case 3:
        return "a palette picture without transparency";
    case 0:
        return "a grey picture";
    case 4:
        return "a grey picture with alpha";
    default:
        return "a picture of another kind";
    }
}

// What the game does with a level file it cannot take, said in every such error.
const char* const kRefused =
    "the game refuses it: a per-user level1.png or level2.png gives way to "
    "the shipped level of that number, a file in levels/ is listed "
    "greyed";

// Entry doors never open, yet the path search takes their tiles for floor (only walls and door
// tiles stop it), and a way through one is a way nobody can walk. While this lives, the level's
// picture is a copy in which the tiles of entry doors are walls, for the searches of the checks.
class EntryDoorsWalled
{
public:
    // Copying the record copies its pixel pointer too, so until the end of the constructor mCopy
    // still points at the level's own pixels. Nothing may be written through it before then.
    EntryDoorsWalled(Level* game, const std::vector<EntryDoor*>& doors)
        : mGame(game), mOriginal(game->mImage), mCopy(*game->mImage)
    {
        size_t bytes = static_cast<size_t>(mCopy.width) * mCopy.height * 4;
        // The pixels need a buffer of their own, or painting the walls would change the picture
        // the level keeps. At four bytes a pixel, 39 x 22 tiles take 3432 bytes.
        mPixels.assign(mOriginal->pixels, mOriginal->pixels + bytes);
        for (EntryDoor* door : doors)
        {
            IVec tile = TileUnder(door->mPosition);
            // Rows follow one another without gaps, four bytes a pixel: tile (5, 2) in a picture
            // 39 wide starts at byte (2 * 39 + 5) * 4 = 332.
            unsigned char* p = &mPixels[(static_cast<size_t>(tile.y) * mCopy.width + tile.x) * 4];
            // Opaque black is the legend's wall. The alpha must be 255 as well, since walls are
            // recognised by the whole pixel value.
            p[0] = p[1] = p[2] = 0;
            p[3] = 255;
        }
        mCopy.pixels = mPixels.data();
        // The swap comes last, when the copy is complete and points at its own buffer.
        game->mImage = &mCopy;
    }
    // This runs before the members are destroyed, so the level is back on its own picture by the
    // time mPixels is freed. The level must outlive this object.
    ~EntryDoorsWalled() { mGame->mImage = mOriginal; }
    // A copy would hold a pixel pointer into the other object's buffer and would restore the
    // picture a second time, so copying is ruled out.
    EntryDoorsWalled(const EntryDoorsWalled&) = delete;
    EntryDoorsWalled& operator=(const EntryDoorsWalled&) = delete;

private:
    Level* mGame;         // not owned
    ImageData* mOriginal; // the level's own picture, not owned
    ImageData mCopy;      // its record, over mPixels
    // mCopy.pixels points into this buffer, so it must not be resized once the constructor is
    // done.
    std::vector<unsigned char> mPixels;
};

// Gives one warning for each colour, not for each pixel, so a large area in a wrong shade does not
// flood the report.
void CheckColours(const Level* game, std::vector<LevelCheckProblem>* out)
{
    struct Seen
    {
        int x, y, count;
    };
    std::map<unsigned int, Seen> seen; // by pixel value: its first place and how many
    // The map sorts by pixel value, which says nothing about place; this list keeps the warnings
    // in scan order.
    std::vector<unsigned int> order;   // the values in the order first met
    for (int y = 0; y < game->mImage->height; y++)
        for (int x = 0; x < game->mImage->width; x++)
        {
            unsigned int c = game->Clr(x, y);
            if (InLegend(c))
                continue;
            auto found = seen.find(c);
            if (found != seen.end())
            {
                found->second.count++;
                continue;
            }
            seen[c] = Seen{x, y, 1};
            order.push_back(c);
        }
    for (unsigned int c : order)
    {
        const Seen& s = seen[c];
        std::string where;
        // The count includes the place already named: 2 gives "at 1 more place" and 3 gives "at 2
        // more places".
        if (s.count > 1)
            where = " (here and at " + std::to_string(s.count - 1) + " more place" +
                    (s.count > 2 ? "s)" : ")");
        out->push_back(Warning(LevelCheckRule::Colour, s.x, s.y,
                               "colour " + ColourText(c) + where +
                                   " is not in the legend: it plays as plain floor and makes "
                                   "nothing. Repaint it with a legend colour (alpha 255)."));
    }
}

// One scan serves three rules, but each has its own list because other rules' problems are listed
// between them.
void CheckDoorsAndCameras(const Level* game, std::vector<LevelCheckProblem>* doors,
                          std::vector<LevelCheckProblem>* cameras,
                          std::vector<LevelCheckProblem>* types)
{
    for (int y = 0; y < game->mImage->height; y++)
        for (int x = 0; x < game->mImage->width; x++)
        {
            unsigned int c = game->Clr(x, y);
            // On the border this asks for coordinates such as -1 or the width, so Clr has to go on
            // accepting places outside the picture. Diagonal neighbours do not count.
            bool attached = AttachWall(game->Clr(x - 1, y)) || AttachWall(game->Clr(x + 1, y)) ||
                            AttachWall(game->Clr(x, y - 1)) || AttachWall(game->Clr(x, y + 1));
            if ((c == PixelBrown || c == PixelBlue) && !attached)
                doors->push_back(Warning(
                    LevelCheckRule::DoorOrientation, x, y,
                    std::string(c == PixelBrown ? "the door" : "the entry door") +
                        " has no wall, door or entry door left, right, above or below it, so the "
                        "game cannot orient it and makes no " +
                        (c == PixelBrown ? "door: the gap stays open floor"
                                         : "entry door: no intruder comes in here") +
                        ". Put it in a gap of a wall."));
            // Stricter than the test for doors: a camera hangs on plain wall alone, so one that
            // touches only a door is still reported.
            bool walled = game->Clr(x - 1, y) == PixelBlack || game->Clr(x + 1, y) == PixelBlack ||
                          game->Clr(x, y - 1) == PixelBlack || game->Clr(x, y + 1) == PixelBlack;
            if (c == PixelCyan && !walled)
                cameras->push_back(Warning(LevelCheckRule::Camera, x, y,
                                           "the camera has no wall left, right, above or below "
                                           "it, so the game hangs no camera here. Put it next "
                                           "to a wall (black)."));
            // The low byte is the red channel, so the type runs from 0 to 255. It means something
            // only once the mask below has shown the pixel to be a unit.
            int type = static_cast<int>(c & 0xff);
            if ((c & PixelUnitMask) == PixelUnit && type > 1)
                types->push_back(Warning(
                    LevelCheckRule::UnitType, x, y,
                    "the unit has type " + std::to_string(type) +
                        ", which the game does not know: it is drawn with a picture that is no "
                        "unit's and intruders never hunt it. Set its red value to 0 (rifleman) "
                        "or 1 (engineer)."));
        }
}

// Must see the level's own picture, before EntryDoorsWalled replaces it: the spawn test looks for
// blue pixels, which would be black there.
void CheckEntryDoors(Level* game, const std::vector<EntryDoor*>& doors,
                     std::vector<LevelCheckProblem>* below, std::vector<LevelCheckProblem>* spawn)
{
    for (EntryDoor* door : doors)
    {
        IVec tile = TileUnder(door->mPosition);
        if (game->Clr(tile.x, tile.y + 1) != PixelBlack)
            below->push_back(Warning(
                LevelCheckRule::EntryBelow, tile.x, tile.y,
                "the tile below the entry door is not wall: the entry door looks like a way "
                "in, yet nobody walks through it, so units and intruders sent across it must "
                "go round or find no way at all. Put a wall (black) below it; intruders step "
                "out on its upper side."));
        Vector point = SpawnPoint(door);
        // Rounding down matters above and left of the picture. A plain cast cuts towards zero and
        // would turn -0.3 into tile 0, a tile inside, where floor gives -1.
        IVec at(static_cast<int>(std::floor(point.x / kTileSize)),
                static_cast<int>(std::floor(point.y / kTileSize)));
        bool inside = Inside(game, point);
        unsigned int c = game->Clr(at.x, at.y);
        // Being outside is enough on its own, whatever colour Clr reports there. Door and entry
        // door tiles are tested by colour beside Solid, so an intruder placed on one counts as
        // stuck too.
        if (!inside || Solid(c) || c == PixelBrown || c == PixelBlue)
            spawn->push_back(
                Warning(LevelCheckRule::Spawn, tile.x, tile.y,
                        "the entry door's intruders appear 32 units above it, at tile (" +
                            std::to_string(at.x) + ", " + std::to_string(at.y) + "), which is " +
                            (inside ? "not open ground" : "outside the picture") +
                            ": they stick there and never come in. Put open floor above the entry "
                            "door, inside the picture."));
    }
}

// Intruders break every locked door in their way, so the search runs with every door broken.
// Run while the entry doors are walled.
void CheckSecrets(Level* game, const std::vector<EntryDoor*>& entries,
                  std::vector<LevelCheckProblem>* out)
{
    std::vector<Door*> doors = AllOf<Door>(game);
    // Doors that were broken already are left out, so that the repair at the end does not mend a
    // door the level had broken.
    std::vector<Door*> broken; // of Door*, not owned: those this check broke
    for (Door* door : doors)
        if (!door->IsBroken())
        {
            door->Break();
            broken.push_back(door);
        }
    Playable probe(game, Vector(0, 0), 2);
    bool noEntry = entries.empty();
    std::vector<Secret*> secrets = AllOf<Secret>(game);
    // Runs parallel to secrets, by index.
    std::vector<bool> reached(secrets.size(), false);
    const Secret* open = nullptr; // the first secret an intruder can reach, not owned
    for (size_t i = 0; i < secrets.size(); i++)
    {
        // The search aims at the middle tile: for a secret of 3 x 3 tiles with its corner at (4,
        // 6) that is (5, 7). The warning names the corner instead.
        IVec goal = TileUnder(Centre(secrets[i]));
        for (EntryDoor* entry : entries)
        {
            Vector point = SpawnPoint(entry);
            // The tests go from cheap to costly: once one entry door reaches the secret, no
            // further search is made for it, and a spawn point outside the picture is not searched
            // from. An empty path means there is no way.
            if (!reached[i] && Inside(game, point) &&
                !probe.CalculatePath(TileUnder(point), goal).empty())
                reached[i] = true;
        }
        if (reached[i] && open == nullptr)
            open = secrets[i];
    }
    // A second pass is needed because the wording for one secret depends on the results for all of
    // them, namely whether any was reached and whether the first was.
    for (size_t i = 0; i < secrets.size(); i++)
    {
        if (reached[i])
            continue;
        IVec corner = TileUnder(secrets[i]->mPosition);
        std::string text = "no intruder can reach the secret";
        if (secrets.size() > 1)
            text += " of " + std::to_string(playable_ToInt(secrets[i]->mSize.x / kTileSize)) +
                    " x " + std::to_string(playable_ToInt(secrets[i]->mSize.y / kTileSize)) +
                    " tiles here";
        // Intruders make for the first secret of the live list alone, which is the first
        // whose top-left corner the scan meets (top row first).
        IVec first = TileUnder(secrets[0]->mPosition);
        std::string firstAt = "(" + std::to_string(first.x) + ", " + std::to_string(first.y) + ")";
        // The order of these cases matters. Without entry doors no search ran and open is null as
        // well, so this case has to come before the one for searches that failed.
        if (noEntry)
            text += ": the level has no entry door, so no intruder ever comes and the level is "
                    "won by waiting. Add an entry door (blue) to an outer wall.";
        else if (open == nullptr)
            text += std::string(" from any entry door, even through broken doors") +
                    (secrets.size() > 1 ? ", nor any other secret" : "") +
                    ", so the level cannot be lost. Open a way from an entry door to it.";
        else if (reached[0])
            text += " from any entry door, even through broken doors. The level can still be "
                    "lost: intruders make for the first secret of the level, at " +
                    firstAt +
                    ", and can reach it. Open a way from an entry door to this one if it "
                    "should be in play.";
        else
        {
            // Here open is set and is not the first secret, as both other possibilities were taken
            // above. With three secrets of which only the third is reachable, the first gets the
            // text that points to the third, and the second gets the shorter one.
            IVec at = TileUnder(open->mPosition);
            std::string openAt = "(" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
            if (i == 0)
                text += " from any entry door, even through broken doors, yet intruders make "
                        "for it, the first secret of the level (top row first), and never for "
                        "the one at " +
                        openAt +
                        " that they could reach: the level is lost only if one of them passes "
                        "over that one while it hunts a unit. Open a way from an entry door to "
                        "this one, or move the reachable one above it.";
            else
                text += " from any entry door, even through broken doors, nor the first "
                        "secret of the level, at " +
                        firstAt + ", which intruders make for.";
        }
        out->push_back(Warning(LevelCheckRule::SecretReach, corner.x, corner.y, text));
    }
    // The unit check and the caller need the doors as they were loaded, so they are mended only
    // after the last search and before returning.
    for (Door* door : broken)
        door->Fix();
}

// Run while the entry doors are walled.
void CheckUnits(Level* game, std::vector<LevelCheckProblem>* out)
{
    // Doors count whatever their state, since a unit may want to lock, unlock or fix them. With no
    // medkit and no door in the level this list is empty and each unit is reported.
    std::vector<GameObject*> targets; // of GameObject*, not owned: medkits and doors
    for (GameObject* object : game->mObjects)
        if (dynamic_cast<Medkit*>(object) != nullptr || dynamic_cast<Door*>(object) != nullptr)
            targets.push_back(object);
    for (Playable* unit : AllOf<Playable>(game))
    {
        // AllOf<Playable> can return intruders too, and this rule concerns only the player's
        // units.
        if (dynamic_cast<Intruder*>(unit) != nullptr)
            continue;
        IVec start = TileUnder(Centre(unit));
        bool reached = false;
        // Stops at the first target with a path, as one is enough. The searches use the doors in
        // their loaded state, unlike those for the secrets.
        for (size_t i = 0; i < targets.size() && !reached; i++)
            reached = !unit->CalculatePath(start, TileUnder(targets[i]->mPosition)).empty();
        IVec tile = TileUnder(unit->mPosition);
        if (!reached)
            out->push_back(Warning(LevelCheckRule::UnitReach, tile.x, tile.y,
                                   "the unit can reach no medkit and no door: it can never "
                                   "heal, and never lock, unlock or fix a door. Open its room "
                                   "to a door or a medkit."));
    }
}
} // namespace

std::string levelcheck_Format(const LevelCheckProblem& problem)
{
    std::string line = problem.error ? "error: " : "warning: ";
    // Both coordinates must be set, so a problem without a tile reads "error: ..." while one at
    // tile 4, 6 reads "warning: (4, 6): ...".
    if (problem.x >= 0 && problem.y >= 0)
        line += "(" + std::to_string(problem.x) + ", " + std::to_string(problem.y) + "): ";
    return line + problem.text;
}

// Each way to a null result adds exactly one error first, so a caller can rely on finding the
// reason in problems.
ImageData* levelcheck_ReadPicture(const char* file, std::vector<LevelCheckProblem>* problems)
{
    std::string name = file;
    struct stat info;
    if (stat(file, &info) != 0)
    {
        problems->push_back(
            Error(LevelCheckRule::File, name + " cannot be read: " + strerror(errno) + "."));
        return nullptr;
    }
    // Tested before opening, because opening a named pipe for reading can wait for a writer
    // without end, and a directory may open yet give no data.
    if (!S_ISREG(info.st_mode))
    {
        problems->push_back(
            Error(LevelCheckRule::File, name + " cannot be read: it is not a plain file."));
        return nullptr;
    }
    FILE* in = fopen(file, "rb");
    if (in == nullptr)
    {
        problems->push_back(
            Error(LevelCheckRule::File, name + " cannot be read: " + strerror(errno) + "."));
        return nullptr;
    }
    unsigned char signature[8] = {};
    size_t got = fread(signature, 1, sizeof signature, in);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The count is tested first, so a file of fewer than eight bytes, even an empty one, is
    // reported as no PNG.
    if (got != sizeof signature || memcmp(signature, kPng, sizeof kPng) != 0)
    {
        fclose(in);
        problems->push_back(Error(LevelCheckRule::File, name + " is not a PNG file: " + kRefused +
                                                            ". Save the level as an 8-bit RGBA "
                                                            "PNG."));
        return nullptr;
    }
    // The signature has been read already, and the decoder expects the file from its first byte.
    rewind(in);
    ImageHeader header;
    ImageData* image = imageloader_LoadPngWithin(in, kLevelCheckMaxPicture, &header);
    fclose(in);
    // Null stands for both an oversized and a damaged picture; the sizes in the header tell them
    // apart, so this test comes before the general one. A side of 256 still passes and 257 does
    // not.
    if (image == nullptr && (header.width > static_cast<unsigned int>(kLevelCheckMaxPicture) ||
                             header.height > static_cast<unsigned int>(kLevelCheckMaxPicture)))
    {
        problems->push_back(
            Error(LevelCheckRule::File,
                  name + " is " + std::to_string(header.width) + " x " +
                      std::to_string(header.height) + " tiles, far more than the game loads (" +
                      std::to_string(kLevelCheckMaxPicture) + " a side): " + kRefused +
                      ". The window shows at most 39 x 22: crop it "
                      "to 39 x 22 tiles."));
        return nullptr;
    }
    if (image == nullptr)
    {
        problems->push_back(Error(LevelCheckRule::File,
                                  name + " is a damaged PNG file that does not decode: " +
                                      kRefused + ". Save the level again as an 8-bit RGBA PNG."));
        return nullptr;
    }
    if (!imageloader_IsRgba(image) || !Level::CanLoadLevelImage(image))
    {
        problems->push_back(
            Error(LevelCheckRule::File, name + " is " + KindName(header.colourType) +
                                            ", not 8-bit RGBA: " + kRefused +
                                            ". Save it with an alpha channel, 8 bits a channel."));
        // The caller gets null and could not free the picture, so it is released here. The message
        // needs only header, which is separate.
        imageloader_destroy(image);
        return nullptr;
    }
    return image;
}

// An error does not end the check: the remaining rules still run, so one pass shows all that is to
// be mended.
std::vector<LevelCheckProblem> levelcheck_Check(Level* game)
{
    std::vector<LevelCheckProblem> errors, colours, doors, below, spawn, secrets, units, cameras,
        types;
    int w = game->mImage->width, h = game->mImage->height;
    // A level of exactly 39 x 22 passes; one side too long is enough for the error.
    if (w > kLevelCheckMaxWidth || h > kLevelCheckMaxHeight)
        errors.push_back(Error(LevelCheckRule::Size,
                               "the level is " + std::to_string(w) + " x " + std::to_string(h) +
                                   " tiles, more than the 39 x 22 the window shows: the tiles "
                                   "beyond lie off screen, where nothing can be seen or ordered. "
                                   "Crop it to 39 x 22 tiles."));
    // This counts anything derived from Playable, so it depends on the level being freshly loaded,
    // before intruders have come in.
    if (AllOf<Playable>(game).empty())
        errors.push_back(Error(LevelCheckRule::NoUnit,
                               std::string("the level has no unit, so the player has nobody to "
                                           "command. Add a unit pixel: ") +
                                   kUnitPixelHint + "."));
    // With no secret CheckSecrets has nothing to go through and stays silent, so this error is the
    // only word on the matter.
    if (AllOf<Secret>(game).empty())
        errors.push_back(Error(LevelCheckRule::NoSecret,
                               "the level has no secret, so intruders have nothing to make for "
                               "and the level can never be lost. Paint a red rectangle "
                               "(255, 0, 0, 255) for the secret."));
    CheckColours(game, &colours);
    CheckDoorsAndCameras(game, &doors, &cameras, &types);
    std::vector<EntryDoor*> entries = AllOf<EntryDoor>(game);
    CheckEntryDoors(game, entries, &below, &spawn);
    {
        // Lives to the end of this block and covers both searches; the level has its own picture
        // back before the lists are joined.
        EntryDoorsWalled walled(game, entries);
        CheckSecrets(game, entries, &secrets);
        CheckUnits(game, &units);
    }

    std::vector<LevelCheckProblem> all;
    // This order is the order of the report and has to follow LevelCheckRule. cameras and types
    // were filled early, in the scan for doors, yet come last.
    for (auto* part :
         {&errors, &colours, &doors, &below, &spawn, &secrets, &units, &cameras, &types})
        all.insert(all.end(), part->begin(), part->end());
    return all;
}
