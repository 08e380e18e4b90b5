// The shipped level images: format and size, every tile in the legend, objects that the loader
// can build (doors it can orient, cameras on walls, units), floor above every entry door, and
// routes checked with the grid path search rules of the game.
//
// Routes with locked doors need door objects, which need the level screen; so a copy of the
// game's search rules lives here (and is checked against the game's search where no door
// objects are needed): one node per pixel, eight neighbours visited row by row with the goal
// test first, walls by colour, door tiles blocking only while their door is locked and not
// broken, step cost 1 straight and 2 diagonal, Manhattan estimate, the first of equal best
// scores in an unordered open list whose removal moves the last element into the gap. Entry door
// tiles are not walls for the search, although no unit can pass one, so every route the search
// returns must avoid them.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/world/pathsearch.h"
#include "pathsearchfixture.h"
#include "test_data_util.h"

namespace
{
const uint32_t kBlack = 0xff000000u, kRed = 0xff0000ffu, kBrown = 0xff002f55u;
const uint32_t kOrange = 0xff0090ffu, kGreen = 0xff00ff00u, kMagenta = 0xfff115ffu;
const uint32_t kBlue = 0xffff0000u, kCyan = 0xffffff2fu, kWhite = 0xffffffffu;

bool IsUnit(uint32_t c)
{
    return (c & 0xffffff00u) == 0xff058300u;
}

bool AttachWall(uint32_t c)
{
    return c == kBlack || c == kBrown || c == kBlue;
}

struct Tile
{
    int x, y;
    bool operator==(const Tile& o) const { return x == o.x && y == o.y; }
    bool operator<(const Tile& o) const { return y != o.y ? y < o.y : x < o.x; }
};

// A level image as the game reads it: pixel values R + G<<8 + B<<16 + A<<24.
struct Level
{
    int w = 0, h = 0;
    std::vector<uint32_t> px;

    uint32_t Clr(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0;
        return px[static_cast<size_t>(y) * w + x];
    }
    std::vector<Tile> All(uint32_t colour) const
    {
        std::vector<Tile> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (Clr(x, y) == colour)
                    out.push_back(Tile{x, y});
        return out;
    }
};

// Loads levelN.png with the engine's decoder; fails the test if it is not 8-bit RGBA.
Level Load(int number)
{
    Level level;
    std::string name = "level" + std::to_string(number) + ".png";
    datatest::ImagePtr image = datatest::LoadAsset(name);
    EXPECT_TRUE(image) << name << " does not decode";
    if (!image)
        return level;
    EXPECT_EQ(image->internalFormat, static_cast<unsigned>(GL_RGBA)) << name;
    if (image->internalFormat != GL_RGBA)
        return level;
    level.w = image->width;
    level.h = image->height;
    for (int y = 0; y < level.h; ++y)
        for (int x = 0; x < level.w; ++x)
        {
            datatest::Px p = datatest::At(image.get(), x, y);
            level.px.push_back(p.r | (p.g << 8) | (p.b << 16) | (static_cast<uint32_t>(p.a) << 24));
        }
    return level;
}

// The intruder's start: 32 units above the entry door's centre, size 22; the search starts
// from the tile under its centre.
Tile SpawnTile(Tile door)
{
    int cx = 32 * door.x + 16 + 11, cy = 32 * door.y + 16 - 32 + 11;
    return Tile{cx / 32, cy / 32};
}

// The tile under the centre of the first secret in scan order (the one intruders make for).
bool SecretTarget(const Level& level, Tile* out)
{
    for (int y = 0; y < level.h; ++y)
        for (int x = 0; x < level.w; ++x)
            if (level.Clr(x, y) == kRed && level.Clr(x, y - 1) != kRed &&
                level.Clr(x - 1, y) != kRed)
            {
                int w = 0, h = 0;
                while (level.Clr(x + w, y) == kRed)
                    ++w;
                while (level.Clr(x, y + h) == kRed)
                    ++h;
                *out = Tile{(32 * x + 16 * w) / 32, (32 * y + 16 * h) / 32};
                return true;
            }
    return false;
}

struct Node
{
    Node* parent = nullptr;
    Tile pos{0, 0};
    bool open = false, closed = false;
    int cost = 0;
};

// The game's search. 'locked' holds the door tiles that stand locked and unbroken; 'blocking'
// receives every time such a door stops the search, as the intruder's variant records it.
std::vector<Tile> Search(const Level& level, Tile start, Tile goal, const std::set<Tile>& locked,
                         std::vector<Tile>* blocking = nullptr)
{
    std::vector<Node> nodes(static_cast<size_t>(level.w) * level.h);
    for (int y = 0; y < level.h; ++y)
        for (int x = 0; x < level.w; ++x)
            nodes[static_cast<size_t>(y) * level.w + x].pos = Tile{x, y};
    std::vector<Node*> open;
    Node* s = &nodes[static_cast<size_t>(start.y) * level.w + start.x];
    s->open = true;
    open.push_back(s);
    while (!open.empty())
    {
        int best = INT_MAX;
        size_t chosen = open.size();
        for (size_t i = 0; i < open.size(); ++i)
        {
            int f = open[i]->cost + std::abs(goal.x - open[i]->pos.x) +
                    std::abs(goal.y - open[i]->pos.y);
            if (f < best)
            {
                best = f;
                chosen = i;
            }
        }
        if (chosen == open.size())
            return {};
        Node* c = open[chosen];
        c->open = false;
        c->closed = true;
        open[chosen] = open.back();
        open.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                int x = c->pos.x + dx, y = c->pos.y + dy;
                if (x < 0 || y < 0 || x >= level.w || y >= level.h)
                    continue;
                Node* v = &nodes[static_cast<size_t>(y) * level.w + x];
                if (v->pos == goal)
                {
                    std::vector<Tile> path{goal};
                    for (Node* n = c; n->parent != nullptr; n = n->parent)
                        path.push_back(n->pos);
                    return path;
                }
                uint32_t pixel = level.Clr(x, y);
                if (pixel == kBlack)
                {
                    v->closed = true;
                    continue;
                }
                if (pixel == kBrown && locked.count(v->pos))
                {
                    v->closed = true;
                    if (blocking != nullptr)
                        blocking->push_back(v->pos);
                }
                if (v->closed)
                    continue;
                int k = c->cost + std::abs(dx) + std::abs(dy);
                if (v->open)
                {
                    if (k < v->cost)
                    {
                        v->cost = k;
                        v->parent = c;
                    }
                }
                else
                {
                    v->open = true;
                    v->cost = k;
                    v->parent = c;
                    open.push_back(v);
                }
            }
    }
    return {};
}

bool CrossesEntryDoor(const Level& level, const std::vector<Tile>& path)
{
    for (const Tile& t : path)
        if (level.Clr(t.x, t.y) == kBlue)
            return true;
    return false;
}

std::string Describe(const std::vector<Tile>& path)
{
    std::string s;
    for (const Tile& t : path)
        s += "(" + std::to_string(t.x) + "," + std::to_string(t.y) + ")";
    return s;
}

class LevelData : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        mLevel = Load(GetParam());
        ASSERT_GT(mLevel.w, 0);
    }
    Level mLevel;
};

INSTANTIATE_TEST_SUITE_P(Shipped, LevelData, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Level" + std::to_string(info.param); });
} // namespace

TEST_P(LevelData, FitsTheWindowAndUsesOnlyLegendColours)
{
    // Drawn at (32, 64) with 32-pixel tiles in a 1280 x 768 window.
    EXPECT_LE(32 + 32 * mLevel.w, 1280);
    EXPECT_LE(64 + 32 * mLevel.h, 768);
    const std::set<uint32_t> legend = {kBlack,   kRed,  kBrown, kOrange, kGreen,
                                       kMagenta, kBlue, kCyan,  kWhite};
    for (int y = 0; y < mLevel.h; ++y)
        for (int x = 0; x < mLevel.w; ++x)
        {
            uint32_t c = mLevel.Clr(x, y);
            EXPECT_TRUE(legend.count(c) || IsUnit(c))
                << std::hex << c << " at " << std::dec << x << "," << y;
        }
}

TEST_P(LevelData, EveryDoorAndEntryDoorCanBeOrientedAndPassed)
{
    for (uint32_t colour : {kBrown, kBlue})
        for (const Tile& d : mLevel.All(colour))
        {
            bool horizontal =
                AttachWall(mLevel.Clr(d.x - 1, d.y)) || AttachWall(mLevel.Clr(d.x + 1, d.y));
            bool vertical =
                AttachWall(mLevel.Clr(d.x, d.y - 1)) || AttachWall(mLevel.Clr(d.x, d.y + 1));
            EXPECT_TRUE(horizontal || vertical) << "door at " << d.x << "," << d.y;
            if (colour != kBrown)
                continue;
            // A door is walked through across its wall: both tiles on that axis are open.
            uint32_t a = horizontal ? mLevel.Clr(d.x, d.y - 1) : mLevel.Clr(d.x - 1, d.y);
            uint32_t b = horizontal ? mLevel.Clr(d.x, d.y + 1) : mLevel.Clr(d.x + 1, d.y);
            EXPECT_FALSE(AttachWall(a) || AttachWall(b)) << "door at " << d.x << "," << d.y;
            EXPECT_TRUE(a != 0 && b != 0) << "door on the border at " << d.x << "," << d.y;
        }
}

TEST_P(LevelData, EveryCameraHasAWallBesideIt)
{
    std::vector<Tile> cameras = mLevel.All(kCyan);
    EXPECT_FALSE(cameras.empty());
    for (const Tile& c : cameras)
    {
        bool mounted = mLevel.Clr(c.x - 1, c.y) == kBlack || mLevel.Clr(c.x + 1, c.y) == kBlack ||
                       mLevel.Clr(c.x, c.y - 1) == kBlack || mLevel.Clr(c.x, c.y + 1) == kBlack;
        EXPECT_TRUE(mounted) << "camera at " << c.x << "," << c.y;
    }
}

TEST_P(LevelData, CameraConesStayOverTheFloor)
{
    // The game mounts a camera on the first black neighbour, left, right, above, below, 7 units
    // inside that wall, looking away from it; the cone starts 12 units out along the head,
    // which swings up to 1 radian either way, and runs 200 units with 50 to each side at its
    // end, fading from the tip to nothing at the far edge. Over its whole sweep the cone stays
    // inside the base, and the part that still shows (the first three quarters of its length)
    // lies over floor, not walls.
    struct Mount
    {
        int dx, dy;         // the wall tile beside the camera
        float ox, oy;       // camera position from its tile's corner
        float facex, facey; // where it looks
    };
    const Mount mounts[] = {
        {-1, 0, -7, 16, 1, 0}, {1, 0, 39, 16, -1, 0}, {0, -1, 16, -7, 0, 1}, {0, 1, 16, 39, 0, -1}};
    for (const Tile& c : mLevel.All(kCyan))
    {
        const Mount* mount = nullptr;
        for (const Mount& m : mounts)
            if (mount == nullptr && mLevel.Clr(c.x + m.dx, c.y + m.dy) == kBlack)
                mount = &m;
        ASSERT_NE(mount, nullptr) << "camera at " << c.x << "," << c.y;
        float px = 32.0f * c.x + mount->ox + 4 * mount->facex;
        float py = 32.0f * c.y + mount->oy + 4 * mount->facey;
        int outside = 0, overWall = 0;
        for (int i = 0; i <= 40; ++i)
        {
            float s = -1 + i / 20.0f;
            float gx = mount->facex * cosf(s) - mount->facey * sinf(s);
            float gy = mount->facex * sinf(s) + mount->facey * cosf(s);
            float tx = px + 8 * gx, ty = py + 8 * gy;
            for (int j = 0; j <= 20; ++j)
                for (int k = -5; k <= 5; ++k)
                {
                    float u = j / 20.0f, w = k / 5.0f;
                    // Left-hand normal of the head direction, as the game's cone uses it.
                    float x = tx + u * (200 * gx + 50 * w * gy);
                    float y = ty + u * (200 * gy - 50 * w * gx);
                    int tileX = static_cast<int>(floorf(x / 32));
                    int tileY = static_cast<int>(floorf(y / 32));
                    bool inside =
                        tileX > 0 && tileY > 0 && tileX < mLevel.w - 1 && tileY < mLevel.h - 1;
                    outside += !inside;
                    overWall += inside && u <= 0.75f && mLevel.Clr(tileX, tileY) == kBlack;
                }
        }
        EXPECT_EQ(outside, 0) << "camera at " << c.x << "," << c.y << " looks out of the base";
        EXPECT_EQ(overWall, 0) << "camera at " << c.x << "," << c.y << " sweeps over walls";
    }
}

TEST_P(LevelData, EveryEntryDoorHasAWallBelowIt)
{
    // Routes must never lead through an entry door, whether or not the search treats its tile
    // as blocked: with a wall right behind it, none can.
    for (const Tile& e : mLevel.All(kBlue))
        EXPECT_EQ(mLevel.Clr(e.x, e.y + 1), kBlack) << "entry door at " << e.x << "," << e.y;
}

TEST_P(LevelData, UnitPixelsMakeASquadWithEngineers)
{
    std::vector<int> types;
    for (int y = 0; y < mLevel.h; ++y)
        for (int x = 0; x < mLevel.w; ++x)
        {
            uint32_t c = mLevel.Clr(x, y);
            // Green 131 and blue 5 with anything short of full alpha would make no unit.
            if (((c >> 8) & 0xff) == 131 && ((c >> 16) & 0xff) == 5)
            {
                ASSERT_TRUE(IsUnit(c)) << std::hex << c;
                types.push_back(static_cast<int>(c & 0xff));
            }
        }
    int engineers = 0;
    for (int t : types)
    {
        EXPECT_TRUE(t == 0 || t == 1) << "type " << t << " would not be hunted";
        engineers += t == 1;
    }
    EXPECT_GE(types.size(), 2u);
    EXPECT_GE(engineers, 1) << "a unit of type 1, the only kind that fixes broken doors";
    if (GetParam() == 1)
    {
        EXPECT_EQ(engineers, 1) << "the gentle level has one engineer in a squad of two or three";
        EXPECT_LE(types.size(), 3u);
    }
}

TEST_P(LevelData, EveryEntryDoorHasFloorAboveIt)
{
    std::vector<Tile> entries = mLevel.All(kBlue);
    EXPECT_FALSE(entries.empty());
    for (const Tile& e : entries)
    {
        Tile s = SpawnTile(e);
        EXPECT_EQ(s.x, e.x);
        EXPECT_EQ(s.y, e.y - 1);
        uint32_t above = mLevel.Clr(s.x, s.y);
        EXPECT_TRUE(above != 0 && !AttachWall(above) && !IsUnit(above) && above != kRed)
            << "entry door at " << e.x << "," << e.y;
    }
}

TEST_P(LevelData, SecretIsOneRectangle)
{
    std::vector<Tile> red = mLevel.All(kRed);
    ASSERT_FALSE(red.empty());
    int corners = 0;
    for (const Tile& t : red)
        corners += mLevel.Clr(t.x, t.y - 1) != kRed && mLevel.Clr(t.x - 1, t.y) != kRed;
    EXPECT_EQ(corners, 1);
    Tile lo = red.front(), hi = red.back();
    EXPECT_EQ(red.size(), static_cast<size_t>((hi.x - lo.x + 1) * (hi.y - lo.y + 1)));
}

TEST_P(LevelData, SecretIsReachableFromEverySpawnWithoutCrossingAnEntryDoor)
{
    Tile goal;
    ASSERT_TRUE(SecretTarget(mLevel, &goal));
    for (const Tile& e : mLevel.All(kBlue))
    {
        Tile start = SpawnTile(e);
        // Doors unlocked or broken: nothing but walls blocks the search.
        std::vector<Tile> path = Search(mLevel, start, goal, {});
        ASSERT_FALSE(path.empty()) << "no route from the entry door at " << e.x << "," << e.y;
        EXPECT_FALSE(CrossesEntryDoor(mLevel, path)) << Describe(path);
        // The same holds for every route, not only the one chosen: with the entry door tiles
        // made walls the secret is still reachable.
        Level sealed = mLevel;
        for (const Tile& b : mLevel.All(kBlue))
            sealed.px[static_cast<size_t>(b.y) * sealed.w + b.x] = kBlack;
        EXPECT_FALSE(Search(sealed, start, goal, {}).empty());
    }
}

TEST_P(LevelData, GameSearchFromEverySpawnAgreesAndAvoidsEntryDoors)
{
    // The game's own search over the decoded image, with no door objects standing (every
    // door open), gives the same route as the copy above, and that route crosses no entry
    // door tile.
    datatest::ImagePtr image = datatest::LoadAsset("level" + std::to_string(GetParam()) + ".png");
    ASSERT_TRUE(image);
    Tile goal;
    ASSERT_TRUE(SecretTarget(mLevel, &goal));
    for (const Tile& e : mLevel.All(kBlue))
    {
        Tile start = SpawnTile(e);
        std::vector<IVec> found = vktest::FindPath(image.get(), {}, IVec(start.x, start.y),
                                                   IVec(goal.x, goal.y), nullptr);
        std::vector<Tile> path;
        for (const IVec& v : found)
            path.push_back(Tile{v.x, v.y});
        ASSERT_FALSE(path.empty());
        EXPECT_FALSE(CrossesEntryDoor(mLevel, path)) << Describe(path);
        EXPECT_EQ(Describe(path), Describe(Search(mLevel, start, goal, {})));
    }
}

TEST_P(LevelData, IntrudersMustBreakInThroughDoorsTheyCanReach)
{
    // All doors start locked. Replay what an intruder does: search; when the search fails,
    // walk to the first door that stopped it and break it; search again.
    Tile goal;
    ASSERT_TRUE(SecretTarget(mLevel, &goal));
    std::vector<Tile> doors = mLevel.All(kBrown);
    for (const Tile& e : mLevel.All(kBlue))
    {
        Tile start = SpawnTile(e);
        std::set<Tile> locked(doors.begin(), doors.end());
        int broken = 0;
        for (;;)
        {
            std::vector<Tile> blocking;
            std::vector<Tile> path = Search(mLevel, start, goal, locked, &blocking);
            if (!path.empty())
            {
                EXPECT_FALSE(CrossesEntryDoor(mLevel, path)) << Describe(path);
                break;
            }
            ASSERT_FALSE(blocking.empty()) << "sealed off with no door to break";
            Tile target = blocking.front();
            // The walk to the door ends on the door's own tile, which the goal test accepts.
            std::vector<Tile> walk = Search(mLevel, start, target, locked);
            ASSERT_FALSE(walk.empty())
                << "cannot walk to the door at " << target.x << "," << target.y;
            EXPECT_FALSE(CrossesEntryDoor(mLevel, walk)) << Describe(walk);
            locked.erase(target);
            start = target;
            ++broken;
            ASSERT_LE(broken, static_cast<int>(doors.size()));
        }
        // At least one locked door stands between every entry door and the secret.
        EXPECT_GE(broken, 1);
    }
}

TEST_P(LevelData, EverySquadUnitCanReachTheSecretThroughUnlockedDoors)
{
    Tile goal;
    ASSERT_TRUE(SecretTarget(mLevel, &goal));
    for (int y = 0; y < mLevel.h; ++y)
        for (int x = 0; x < mLevel.w; ++x)
            if (IsUnit(mLevel.Clr(x, y)))
            {
                std::vector<Tile> path = Search(mLevel, Tile{x, y}, goal, {});
                EXPECT_FALSE(path.empty()) << "unit at " << x << "," << y;
                EXPECT_FALSE(CrossesEntryDoor(mLevel, path)) << Describe(path);
            }
}

TEST(LevelContent, FirstLevelIsGentleAndSecondIsHarder)
{
    Level one = Load(1), two = Load(2);
    ASSERT_GT(one.w, 0);
    ASSERT_GT(two.w, 0);
    EXPECT_EQ(one.All(kBlue).size(), 1u);
    EXPECT_GE(one.All(kBrown).size(), 3u);
    EXPECT_GE(one.All(kMagenta).size(), 1u);
    EXPECT_GE(one.All(kCyan).size(), 1u);
    EXPECT_LE(one.All(kCyan).size(), 2u);
    EXPECT_GE(two.All(kBlue).size(), 2u);
    EXPECT_GT(two.All(kBrown).size(), one.All(kBrown).size());
    EXPECT_GE(two.All(kCyan).size(), 2u);
    EXPECT_GE(two.All(kMagenta).size(), 1u);
}

TEST(LevelSearch, RulesOfTheCopiedSearch)
{
    // The copy of the search must behave as the game's does on the cases that matter here.
    Level level;
    level.w = 6;
    level.h = 3;
    const char* rows[] = {"......", "..#L..", "......"};
    for (const char* r : rows)
        for (const char* c = r; *c; ++c)
            level.px.push_back(*c == '#' ? kBlack : *c == 'L' ? kBrown : kWhite);
    // A straight corridor: goal first, start left out.
    std::vector<Tile> path = Search(level, Tile{1, 0}, Tile{4, 0}, {});
    EXPECT_EQ(Describe(path), "(4,0)(3,0)(2,0)");
    // Start equal to goal, and a diagonal neighbour as goal.
    EXPECT_EQ(Describe(Search(level, Tile{0, 0}, Tile{0, 0}, {})), "(0,0)");
    EXPECT_EQ(Describe(Search(level, Tile{0, 0}, Tile{1, 1}, {})), "(1,1)");
    // A locked door is a wall, but its own tile can be the goal; it is recorded when met.
    std::vector<Tile> blocking;
    EXPECT_TRUE(Search(level, Tile{4, 1}, Tile{1, 1}, {Tile{3, 1}}, &blocking).size() > 0);
    EXPECT_FALSE(blocking.empty());
    EXPECT_EQ(Describe(Search(level, Tile{4, 1}, Tile{3, 1}, {Tile{3, 1}})), "(3,1)");
    // Sealed by a wall: no path.
    Level sealed = level;
    for (int y = 0; y < 3; ++y)
        sealed.px[static_cast<size_t>(y) * 6 + 2] = kBlack;
    EXPECT_TRUE(Search(sealed, Tile{0, 0}, Tile{5, 2}, {}).empty());
}
