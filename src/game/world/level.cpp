// The level world: the fixed update cycle, spawning, level loading from the level image, and
// the choice of tile pictures.
#include "game/world/level.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/platform.h"
#include "core/vkassert.h"
#include "game/world/doors.h"
#include "game/world/gameobject.h"
#include "game/world/objects.h"
#include "game/world/playable.h"
#include "render/resources.h"

namespace
{
const float kLevelSeconds = 180.0f;
// The most one update takes off the countdown. A stalled or suspended process hands its whole
// stall over as one step, while the world moves one tick per update whatever the step; the
// countdown must not run on alone. A normal frame of 16 ms is far below it.
const float kMaxCountdownStep = 0.1f;
// Tiles a side at most. Each tile costs a node of every path search and vertices of every
// frame; at 8192 a side the tile arrays alone would take gigabytes.
const int kMaxLevelTiles = 256;

std::string TooLarge(unsigned int width, unsigned int height)
{
    return "it is " + std::to_string(width) + " x " + std::to_string(height) +
           " tiles, more than " + std::to_string(kMaxLevelTiles) + " on a side";
}

// Why a loaded picture cannot be a level, or empty when it can. header: what the file's header
// said, when the picture may have been refused on its word.
std::string LevelProblem(const ImageData* image, const ImageHeader* header = nullptr)
{
    if (header != nullptr && (header->width > static_cast<unsigned int>(kMaxLevelTiles) ||
                              header->height > static_cast<unsigned int>(kMaxLevelTiles)))
        return TooLarge(header->width, header->height);
    if (image == nullptr || !imageloader_IsRgba(image))
        return "it is no 8-bit RGBA picture";
    if (image->width > kMaxLevelTiles || image->height > kMaxLevelTiles)
        return TooLarge(image->width, image->height);
    return "";
}
} // namespace

bool AttachWall(unsigned int value)
{
    return value == PixelBlack || value == PixelBrown || value == PixelBlue;
}

bool Solid(unsigned int value)
{
    return value == PixelBlack;
}

Level::Level() : mTimeLeft(kLevelSeconds), mEvents(&mSilence) {}

Level::~Level()
{
    DestroyObjects();
    while (!mSpawnQueue.empty())
    {
        delete mSpawnQueue.front();
        mSpawnQueue.pop();
    }
    imageloader_destroy(mImage);
}

void Level::DestroyObjects()
{
    for (GameObject* object : mObjects)
        delete object;
    mObjects.clear();
    for (GameObject* object : mDeadObjects)
        delete object;
    mDeadObjects.clear();
}

void Level::Update(float seconds)
{
    if (mStatus != StatusPlaying)
        return;

    mTimeLeft -= std::min(seconds, kMaxCountdownStep);
    if (mTimeLeft <= 0)
        mStatus = StatusWon;
    mTicks++;

    // Whether the removal pass may find anything: an object marked removed by the ticks, seen
    // as the moves go by, or one admitted marked. Only the blockers' Collides could mark one
    // during the moves, and the game's own doors change nothing when asked.
    bool anyRemoved = false;
    bool movesMarkNothing;
    {
        // Ticks and moves never change mObjects (new objects wait in the spawn queue), so one
        // kind index serves both phases.
        IndexScope index(this);
        for (size_t i = 0; i < mObjects.size(); i++)
            mObjects[i]->Tick();
        // Most objects stand still; MoveObject would return at once for them.
        for (size_t i = 0; i < mObjects.size(); i++)
        {
            GameObject* object = mObjects[i];
            if (!(object->mPosition == object->mDesiredPosition))
                MoveObject(object, object->mPosition, object->mDesiredPosition);
            anyRemoved = anyRemoved || object->mRemoved;
        }
        movesMarkNothing = mIndexForeignBlockers == 0;
    }

    while (!mSpawnQueue.empty())
    {
        anyRemoved = anyRemoved || mSpawnQueue.front()->mRemoved;
        Spawn(mSpawnQueue.front());
        mSpawnQueue.pop();
    }

    // The last object takes a removed one's place, and that slot is examined again.
    size_t i = movesMarkNothing && !anyRemoved ? mObjects.size() : 0;
    while (i < mObjects.size())
    {
        GameObject* object = mObjects[i];
        if (!object->mRemoved)
        {
            i++;
            continue;
        }
        if (dynamic_cast<Bullet*>(object) != nullptr)
            delete object;
        else
            mDeadObjects.push_back(object);
        mObjects[i] = mObjects.back();
        mObjects.pop_back();
    }

    if (mStatus == StatusWon)
        mEvents->LevelWon();
    else if (mStatus == StatusFailed)
        mEvents->LevelLost();
}

void Level::Spawn(GameObject* object)
{
    mObjects.push_back(object);
}

void Level::SpawnNext(GameObject* object)
{
    mSpawnQueue.push(object);
}

void Level::EndGame()
{
    mStatus = StatusFailed;
}

unsigned int Level::Clr(int x, int y) const
{
    if (mImage == nullptr || x < 0 || y < 0 || x >= mImage->width || y >= mImage->height)
        return 0;
    const unsigned char* p = mImage->pixels + (static_cast<size_t>(y) * mImage->width + x) * 4;
    return static_cast<unsigned int>(p[0]) | static_cast<unsigned int>(p[1]) << 8 |
           static_cast<unsigned int>(p[2]) << 16 | static_cast<unsigned int>(p[3]) << 24;
}

int Level::OrientDoor(int x, int y) const
{
    if (AttachWall(Clr(x - 1, y)) || AttachWall(Clr(x + 1, y)))
        return OrientationHorizontal;
    if (AttachWall(Clr(x, y - 1)) || AttachWall(Clr(x, y + 1)))
        return OrientationVertical;
    return 0;
}

void Level::ResetLevel(int level)
{
    mLevel = level;
    mTimeLeft = kLevelSeconds;
    mStatus = StatusPlaying;
    mTicks = 0;

    DestroyObjects();
    imageloader_destroy(mImage);
    mImage = nullptr;
}

void Level::BuildLevel()
{
    for (int y = 0; y < mImage->height; y++)
    {
        for (int x = 0; x < mImage->width; x++)
            LoadPixel(x, y);
        putchar('\n');
    }
}

void Level::LoadLevelImage(int level, ImageData* image)
{
    ResetLevel(level);
    mImage = image;
    // The texts are those of the reports players have always sent.
    VK_ASSERT_MSG(mImage != nullptr, "mImage != NULL");
    VK_ASSERT_MSG(imageloader_IsRgba(mImage), "mImage->internalFormat == GL_RGBA");
    VK_ASSERT(mImage->width <= kMaxLevelTiles && mImage->height <= kMaxLevelTiles);
    BuildLevel();
}

bool Level::CanLoadLevelImage(const ImageData* image)
{
    return LevelProblem(image).empty();
}

void Level::LoadLevel(int level)
{
    ResetLevel(level);

    std::string name = "level" + std::to_string(level) + ".png";
    // A level in the per-user folder that cannot be used is a broken mod: say so and play the
    // shipped level. Only the shipped level itself ends the process when it is broken. A mod
    // too large to be a level is refused from its header, before its pixels cost anything.
    bool perUser = Platform::IsUserResource(name.c_str());
    ImageHeader header;
    mImage = perUser ? Resources::LoadImage(name.c_str(), kMaxLevelTiles, &header)
                     : Resources::LoadImage(name.c_str());
    std::string problem = LevelProblem(mImage, perUser ? &header : nullptr);
    if (!problem.empty() && perUser)
    {
        Platform::LogError("Cannot use %s from the per-user folder: %s; using the shipped level",
                           name.c_str(), problem.c_str());
        imageloader_destroy(mImage);
        mImage = Resources::LoadShippedImage(name.c_str());
    }
    // The texts are those of the reports players have always sent.
    VK_ASSERT_MSG(mImage != nullptr, "mImage != NULL");
    VK_ASSERT_MSG(imageloader_IsRgba(mImage), "mImage->internalFormat == GL_RGBA");
    VK_ASSERT(mImage->width <= kMaxLevelTiles && mImage->height <= kMaxLevelTiles);
    BuildLevel();
}

void Level::LoadPixel(int x, int y)
{
    unsigned int c = Clr(x, y);
    Vector corner(32.0f * x, 32.0f * y);

    if ((c & PixelUnitMask) == PixelUnit)
    {
        Spawn(new Playable(this, corner, static_cast<int>(c & 0xff)));
        putchar('o');
        return;
    }
    switch (c)
    {
    case PixelBlack:
        putchar('#');
        return;
    case PixelRed:
        if (Clr(x, y - 1) != PixelRed && Clr(x - 1, y) != PixelRed)
        {
            int w = 0, h = 0;
            while (Clr(x + w, y) == PixelRed)
                w++;
            while (Clr(x, y + h) == PixelRed)
                h++;
            Spawn(new Secret(this, x, y, w, h));
        }
        putchar('X');
        return;
    case PixelBrown:
    case PixelBlue:
    {
        int orientation = OrientDoor(x, y);
        if (orientation == 0)
            fputs("Cannot orient door", stdout);
        else if (c == PixelBrown)
            Spawn(new Door(this, x, y, orientation));
        else
            Spawn(new EntryDoor(this, x, y, orientation));
        putchar('L');
        return;
    }
    case PixelOrange:
        putchar('%');
        return;
    case PixelGreen:
        putchar(' ');
        return;
    case PixelMagenta:
        putchar('+');
        Spawn(new Medkit(this, x, y));
        return;
    case PixelCyan:
    {
        int mount = 0;
        if (Clr(x - 1, y) == PixelBlack)
            mount = 1;
        else if (Clr(x + 1, y) == PixelBlack)
            mount = 2;
        else if (Clr(x, y - 1) == PixelBlack)
            mount = 4;
        else if (Clr(x, y + 1) == PixelBlack)
            mount = 3;
        if (mount != 0)
            Spawn(new Camera(this, corner, mount));
        putchar('^');
        return;
    }
    case PixelWhite:
        putchar(' ');
        return;
    default:
        printf("%x", c);
        return;
    }
}

int Level::GetWallIndex(int x, int y) const
{
    bool l = AttachWall(Clr(x - 1, y));
    bool r = AttachWall(Clr(x + 1, y));
    bool u = AttachWall(Clr(x, y - 1));
    bool d = AttachWall(Clr(x, y + 1));
    // Indexed by the four neighbour bits L R U D; every combination has its own wall piece.
    static const int kPieces[16] = {
        // L R U D:   0000 0001 0010 0011 0100 0101 0110 0111
        3,
        225,
        193,
        17,
        209,
        49,
        81,
        145,
        //           1000 1001 1010 1011 1100 1101 1110 1111
        177,
        33,
        65,
        113,
        1,
        97,
        129,
        161,
    };
    int bits = (l ? 8 : 0) | (r ? 4 : 0) | (u ? 2 : 0) | (d ? 1 : 0);
    return kPieces[bits];
}

int Level::GetTileIndex(int x, int y) const
{
    unsigned int c = Clr(x, y);
    if (c == PixelBlack)
        return GetWallIndex(x, y);
    if (c == PixelGreen)
        return 6;
    return 4;
}

void Level::SetTile(int x, int y, Vector* vertices, Vector* texCoords) const
{
    static const int kCorners[6][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}, {1, 1}, {0, 0}};
    int i = GetTileIndex(x, y);
    int c = i % 16, r = i / 16;
    for (int k = 0; k < 6; k++)
    {
        vertices[k] = Vector(32.0f * (x + kCorners[k][0]), 32.0f * (y + kCorners[k][1]));
        texCoords[k] = Vector((c + kCorners[k][0]) / 16.0f, (r + kCorners[k][1]) / 16.0f);
    }
}
