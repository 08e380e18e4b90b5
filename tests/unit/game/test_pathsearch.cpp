// The grid path search over walls and floor: neighbour order, the goal test, step costs and
// the tie order of the open list, on level pictures built in the test.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "game/world/pathsearch.h"
#include "game/world/playable.h"
#include "levelfixture.h"
#include "pathsearchfixture.h"
#include "render/imageloader.h"

namespace
{
// A level image made from rows of characters, owning its pixels.
struct Grid
{
    explicit Grid(const std::vector<std::string>& rows) : bytes(vktest::LevelPixels(rows))
    {
        image.width = static_cast<int>(rows[0].size());
        image.height = static_cast<int>(rows.size());
        image.internalFormat = 0x1908; // GL_RGBA
        image.pixels = bytes.data();
    }
    std::vector<IVec> Find(IVec start, IVec goal) const
    {
        return vktest::FindPath(&image, std::vector<GameObject*>(), start, goal, nullptr);
    }
    std::vector<unsigned char> bytes;
    ImageData image;
};

std::string Show(const std::vector<IVec>& path)
{
    std::string s;
    for (const IVec& p : path)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s.empty() ? "(none)" : s;
}

struct PathCase
{
    const char* name;
    std::vector<std::string> rows;
    IVec start;
    IVec goal;
    std::vector<IVec> expected; // goal first, empty for no path
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<std::string> kOpen5 = {".....", ".....", ".....", ".....", "....."};

class PathSearchCases : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(PathSearchCases, FindsTheExpectedPath)
{
    const PathCase& c = GetParam();
    Grid grid(c.rows);
    std::vector<IVec> path = grid.Find(c.start, c.goal);
    EXPECT_EQ(Show(path), Show(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Walls, PathSearchCases,
    ::testing::Values(
        PathCase{"StartIsGoal", kOpen5, IVec(2, 2), IVec(2, 2), {IVec(2, 2)}},
        PathCase{"StraightNeighbour", kOpen5, IVec(2, 2), IVec(3, 2), {IVec(3, 2)}},
        PathCase{"DiagonalNeighbour", kOpen5, IVec(2, 2), IVec(1, 3), {IVec(1, 3)}},
        PathCase{"StraightCorridor",
                 {"######", "#....#", "######"},
                 IVec(1, 1),
                 IVec(4, 1),
                 {IVec(4, 1), IVec(3, 1), IVec(2, 1)}},
        // The goal test comes before the wall test, so a path may end on a wall.
        PathCase{"GoalOnWallBesideFloor",
                 {"#####", "#..##", "#####"},
                 IVec(1, 1),
                 IVec(3, 1),
                 {IVec(3, 1), IVec(2, 1)}},
        // Walled in on all eight sides: only a start on one of those walls reaches it.
        PathCase{"WalledInGoalFromFar",
                 {".......", ".###...", ".#.#...", ".###...", "......."},
                 IVec(5, 2),
                 IVec(2, 2),
                 {}},
        PathCase{"WalledInGoalFromItsWall",
                 {".......", ".###...", ".#.#...", ".###...", "......."},
                 IVec(3, 2),
                 IVec(2, 2),
                 {IVec(2, 2)}},
        PathCase{"GoalOutsideTheGrid", kOpen5, IVec(0, 0), IVec(5, 0), {}},
        PathCase{"GoalLeftOfTheGrid", kOpen5, IVec(0, 0), IVec(-1, 0), {}},
        PathCase{"StartOutsideTheGrid", kOpen5, IVec(-1, 0), IVec(1, 0), {}},
        PathCase{"UnreachableRoom", {"..#..", "..#..", "..#.."}, IVec(0, 1), IVec(4, 1), {}},
        // No corner rule: the diagonal between two walls touching at a corner is open.
        PathCase{"DiagonalBetweenCornerWalls",
                 {"#.##", "##.#", "####"},
                 IVec(1, 0),
                 IVec(2, 2),
                 {IVec(2, 2), IVec(2, 1)}},
        PathCase{"AroundAWall",
                 {"....", ".##.", "...."},
                 IVec(0, 1),
                 IVec(3, 1),
                 {IVec(3, 1), IVec(2, 2), IVec(1, 2)}},
        // Ties between equal f values: the first in the open list wins, and removal moves the
        // last element into the gap. Keeping the list ordered on removal, taking the last of
        // equal values or visiting columns in the outer loop each gives another path here.
        PathCase{"TieOrderInAnOpenRoom",
                 kOpen5,
                 IVec(1, 1),
                 IVec(4, 2),
                 {IVec(4, 2), IVec(3, 2), IVec(2, 1)}},
        PathCase{"TieOrderAroundAPillar",
                 {"......", "......", "..##..", "......", "......"},
                 IVec(0, 0),
                 IVec(5, 4),
                 {IVec(5, 4), IVec(5, 3), IVec(4, 2), IVec(3, 1), IVec(2, 1), IVec(1, 0)}}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(PathSearch, RepeatsExactlyOnTheSameData)
{
    Grid grid({"..........", "...#......", "...#..##..", "......#...", ".........."});
    std::vector<IVec> first = grid.Find(IVec(0, 0), IVec(9, 4));
    ASSERT_FALSE(first.empty());
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Show(grid.Find(IVec(0, 0), IVec(9, 4))), Show(first));
}

TEST(PathSearch, StraightAndDiagonalStepsCostOneAndTwo)
{
    Grid grid({"........", "........", "........", "........"});
    std::vector<IVec> path = grid.Find(IVec(0, 0), IVec(7, 3));
    ASSERT_FALSE(path.empty());
    // Every step goes to one of the eight neighbours.
    IVec previous(0, 0);
    int cost = 0;
    for (size_t i = path.size(); i-- > 0;)
    {
        int dx = std::abs(path[i].x - previous.x);
        int dy = std::abs(path[i].y - previous.y);
        ASSERT_LE(dx, 1);
        ASSERT_LE(dy, 1);
        ASSERT_GT(dx + dy, 0);
        cost += dx + dy;
        previous = path[i];
    }
    EXPECT_EQ(previous, IVec(7, 3));
    // A diagonal costs as much as its two straight steps, and the estimate never overshoots,
    // so the path found costs the Manhattan distance.
    EXPECT_EQ(cost, 10);
}

TEST(PathSearch, IVecDistIsManhattan)
{
    EXPECT_EQ(IVec(1, 2).Dist(IVec(4, -2)), 7);
    EXPECT_EQ(IVec(-3, 5).Dist(IVec(-3, 5)), 0);
    EXPECT_EQ(IVec().Dist(IVec(0, -6)), 6);
    // Tiles far off the map: the distance saturates instead of overflowing.
    EXPECT_EQ(IVec(INT_MIN, 0).Dist(IVec(INT_MAX, 0)), INT_MAX);
    EXPECT_EQ(IVec(INT_MIN, INT_MIN).Dist(IVec(0, 0)), INT_MAX);
    EXPECT_EQ(IVec(-(1 << 30), 0).Dist(IVec(1 << 30, 0)), INT_MAX);
    EXPECT_EQ(IVec(-(1 << 30), 5).Dist(IVec((1 << 30) - 1, 5)), INT_MAX);
}

TEST(PathSearch, GoalsFarOffTheMapGiveNoPath)
{
    Grid grid(kOpen5);
    for (IVec goal : {IVec(INT_MAX, INT_MAX), IVec(INT_MIN, 0), IVec(0, INT_MIN),
                      IVec(1 << 30, -(1 << 30)), IVec(-1, -1)})
        EXPECT_TRUE(grid.Find(IVec(2, 2), goal).empty()) << goal.x << ", " << goal.y;
}

TEST(PathSearch, TileOfAbsurdCoordinatesStaysFarButInRange)
{
    const struct
    {
        float world;
        int tile;
    } cases[] = {
        {0, 0},
        {31.9f, 0},
        {-31.9f, 0},
        {-32, -1},
        {NAN, -1},
        {1e30f, 1 << 30},
        {-1e30f, -(1 << 30)},
        {INFINITY, 1 << 30},
        {-INFINITY, -(1 << 30)},
        {static_cast<float>(INT_MAX), 1 << 26},
    };
    for (const auto& c : cases)
        EXPECT_EQ(playable_TileOf(c.world), c.tile) << c.world;
    EXPECT_EQ(playable_ToInt(NAN), 0);
    EXPECT_EQ(playable_ToInt(-1e30f), -(1 << 30));
    EXPECT_EQ(playable_ToInt(12.9f), 12);
}

TEST(PathSearch, NodesStartZeroed)
{
    AStarNode node;
    EXPECT_EQ(node.parent, nullptr);
    EXPECT_EQ(node.pos, IVec(0, 0));
    EXPECT_FALSE(node.open);
    EXPECT_FALSE(node.closed);
    EXPECT_EQ(node.cost, 0);
}
} // namespace
