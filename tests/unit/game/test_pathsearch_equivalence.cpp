// The path search against its straightforward form on many random maps of walls and floor:
// the selection structure must pick exactly the node the scan of the open list picks (the
// first of the smallest f, with the order that swap removal leaves), so every path is the same.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "game/world/pathsearch.h"
#include "levelfixture.h"
#include "pathsearch_reference.h"
#include "pathsearchfixture.h"
#include "render/imageloader.h"

namespace
{
std::string Show(const std::vector<IVec>& path)
{
    std::string s;
    for (const IVec& p : path)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s.empty() ? "(none)" : s;
}

// A random level picture: walls with the given share, a few door tiles without doors (which
// do not block), other floor colours and unknown colours, which are floor too.
struct RandomGrid
{
    RandomGrid(std::mt19937* random, int width, int height, double walls)
    {
        std::uniform_real_distribution<double> unit(0, 1);
        const char floors[] = {'.', 'g', '%', 'L', 'E', 'X', '+', '^', '?'};
        std::uniform_int_distribution<int> floorKind(0, 8);
        for (int y = 0; y < height; y++)
        {
            std::string row;
            for (int x = 0; x < width; x++)
            {
                double r = unit(*random);
                row += r < walls ? '#' : r < walls + 0.1 ? floors[floorKind(*random)] : '.';
            }
            rows.push_back(row);
        }
        bytes = vktest::LevelPixels(rows);
        image.width = width;
        image.height = height;
        image.internalFormat = 0x1908; // GL_RGBA
        image.pixels = bytes.data();
    }
    std::vector<std::string> rows;
    std::vector<unsigned char> bytes;
    ImageData image;
};

// Runs both searches and reports the first difference with the map that shows it.
::testing::AssertionResult SameAsReference(const RandomGrid& grid, IVec start, IVec goal)
{
    std::vector<IVec> fast = vktest::FindPath(&grid.image, {}, start, goal, nullptr);
    std::vector<IVec> reference = vktest::ReferenceFindPath(&grid.image, {}, start, goal, nullptr);
    if (fast == reference)
        return ::testing::AssertionSuccess();
    std::string map;
    for (const std::string& row : grid.rows)
        map += row + "\n";
    return ::testing::AssertionFailure()
           << "from (" << start.x << "," << start.y << ") to (" << goal.x << "," << goal.y << ")\n"
           << map << "search:    " << Show(fast) << "\nreference: " << Show(reference);
}

struct Shape
{
    int minSide;
    int maxSide;
    int maps;
    int searchesPerMap;
};

void PrintTo(const Shape& s, std::ostream* os)
{
    *os << s.maps << " maps of " << s.minSide << " to " << s.maxSide << " tiles a side";
}

class PathSearchEquivalence : public ::testing::TestWithParam<Shape>
{
};

TEST_P(PathSearchEquivalence, SamePathAsTheLinearScanOnRandomMaps)
{
    const Shape shape = GetParam();
    std::mt19937 random(static_cast<unsigned>(shape.minSide * 7919 + shape.maxSide));
    std::uniform_int_distribution<int> side(shape.minSide, shape.maxSide);
    const double wallShares[] = {0.0, 0.1, 0.25, 0.4, 0.6};
    int found = 0, total = 0;
    for (int m = 0; m < shape.maps; m++)
    {
        RandomGrid grid(&random, side(random), side(random), wallShares[m % 5]);
        std::uniform_int_distribution<int> x(0, grid.image.width - 1);
        std::uniform_int_distribution<int> y(0, grid.image.height - 1);
        for (int s = 0; s < shape.searchesPerMap; s++)
        {
            IVec start(x(random), y(random));
            // Now and then a goal off the map, which makes the search visit every tile it can.
            IVec goal = s % 10 == 9 ? IVec(grid.image.width + 3, -2) : IVec(x(random), y(random));
            ASSERT_TRUE(SameAsReference(grid, start, goal));
            found += vktest::FindPath(&grid.image, {}, start, goal, nullptr).empty() ? 0 : 1;
            total++;
        }
    }
    // The maps must give both outcomes, or the comparison proves little.
    EXPECT_GT(found, total / 4);
    EXPECT_LT(found, total);
}

// Small maps give many ties in few steps; large open ones give open lists of hundreds of
// nodes, so the structure grows several times within one search.
INSTANTIATE_TEST_SUITE_P(Sizes, PathSearchEquivalence,
                         ::testing::Values(Shape{1, 6, 300, 10}, Shape{5, 30, 300, 10},
                                           Shape{40, 90, 20, 6}),
                         [](const ::testing::TestParamInfo<Shape>& info)
                         {
                             return "Sides" + std::to_string(info.param.minSide) + "To" +
                                    std::to_string(info.param.maxSide);
                         });

TEST(PathSearchEquivalence, EveryPairOfTilesOnOpenAndWalledMaps)
{
    std::mt19937 random(5);
    for (double walls : {0.0, 0.3})
    {
        RandomGrid grid(&random, 9, 7, walls);
        for (int sy = 0; sy < 7; sy++)
            for (int sx = 0; sx < 9; sx++)
                for (int gy = 0; gy < 7; gy++)
                    for (int gx = 0; gx < 9; gx++)
                        ASSERT_TRUE(SameAsReference(grid, IVec(sx, sy), IVec(gx, gy)));
    }
}
} // namespace
