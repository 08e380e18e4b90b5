// The shipped tile atlas: every cell and region the game reads holds ink where it should,
// wall pieces are opaque and join their neighbours with the same edge profile, the door opens
// visibly step by step, and the unit pictures face the top of the atlas (which the game's
// corner mapping turns into the direction the unit walks).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_data_util.h"

using datatest::At;
using datatest::Px;

namespace
{
struct Piece
{
    bool l, r, u, d;
    int cell;
};

// The wall table: connected sides and the cell the game draws for them.
const Piece kPieces[16] = {
    {true, true, false, false, 1},    {false, false, true, true, 17},
    {true, false, false, true, 33},   {false, true, false, true, 49},
    {true, false, true, false, 65},   {false, true, true, false, 81},
    {true, true, false, true, 97},    {true, false, true, true, 113},
    {true, true, true, false, 129},   {false, true, true, true, 145},
    {true, true, true, true, 161},    {true, false, false, false, 177},
    {false, false, true, false, 193}, {false, true, false, false, 209},
    {false, false, false, true, 225}, {false, false, false, false, 3},
};

int CellX(int cell)
{
    return (cell % 16) * 32;
}
int CellY(int cell)
{
    return (cell / 16) * 32;
}

class Atlas : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { sImage = datatest::LoadAsset("tiles.png").release(); }
    static void TearDownTestSuite()
    {
        imageloader_destroy(sImage);
        sImage = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(sImage, nullptr) << "tiles.png does not decode";
        ASSERT_EQ(sImage->internalFormat, static_cast<unsigned>(GL_RGBA));
        ASSERT_EQ(sImage->width, 512);
        ASSERT_EQ(sImage->height, 512);
    }
    Px P(int x, int y) const { return At(sImage, x, y); }
    // Number of pixels of the box [x0, x1) x [y0, y1) with alpha at least minAlpha.
    int Ink(int x0, int y0, int x1, int y1, int minAlpha = 128) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += P(x, y).a >= minAlpha;
        return n;
    }
    static ImageData* sImage;
};
ImageData* Atlas::sImage = nullptr;

bool SameRgb(Px a, Px b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

int Diff(Px a, Px b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}
} // namespace

TEST_F(Atlas, FloorsAreOpaqueTexturedAndTileSeamlessly)
{
    for (int cell : {4, 6})
    {
        int x0 = CellX(cell), y0 = CellY(cell);
        EXPECT_EQ(Ink(x0, y0, x0 + 32, y0 + 32, 255), 32 * 32) << "cell " << cell;
        // A little texture: not one flat colour.
        int minL = 1000, maxL = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                Px p = P(x0 + x, y0 + y);
                minL = std::min(minL, p.r + p.g + p.b);
                maxL = std::max(maxL, p.r + p.g + p.b);
            }
        EXPECT_GT(maxL - minL, 30) << "cell " << cell;
        // The jump from the last column to the first (where two tiles meet) is no larger than
        // the largest jump between neighbouring columns inside the tile; the same for rows.
        for (int vertical = 0; vertical < 2; ++vertical)
        {
            auto jump = [&](int a, int b)
            {
                int sum = 0;
                for (int i = 0; i < 32; ++i)
                    sum += vertical ? Diff(P(x0 + i, y0 + a), P(x0 + i, y0 + b))
                                    : Diff(P(x0 + a, y0 + i), P(x0 + b, y0 + i));
                return sum;
            };
            int inner = 0;
            for (int a = 0; a < 31; ++a)
                inner = std::max(inner, jump(a, a + 1));
            EXPECT_LE(jump(31, 0), inner) << "cell " << cell << (vertical ? " rows" : " columns");
        }
    }
}

TEST_F(Atlas, WallPiecesAreOpaqueAndShowWhichSidesTheyJoin)
{
    for (const Piece& piece : kPieces)
    {
        int x0 = CellX(piece.cell), y0 = CellY(piece.cell);
        EXPECT_EQ(Ink(x0, y0, x0 + 32, y0 + 32, 255), 32 * 32) << "cell " << piece.cell;
        // The corner pixel is the dark skirting that lines the open sides; the wall body runs
        // to the middle of each joined edge and stops short of each open one.
        Px skirting = P(x0, y0);
        struct Side
        {
            bool joined;
            int x, y;
        } sides[4] = {{piece.l, 0, 16}, {piece.r, 31, 16}, {piece.u, 16, 0}, {piece.d, 16, 31}};
        for (const Side& s : sides)
            EXPECT_EQ(!SameRgb(P(x0 + s.x, y0 + s.y), skirting), s.joined)
                << "cell " << piece.cell << " edge pixel " << s.x << "," << s.y;
        // The middle of every piece is wall.
        EXPECT_FALSE(SameRgb(P(x0 + 16, y0 + 16), skirting)) << "cell " << piece.cell;
    }
}

TEST_F(Atlas, JoinedWallEdgesMatchTheirNeighbours)
{
    // Where two pieces meet, the one's edge and the other's edge have the same profile of wall
    // and skirting, and nearly the same colours, for every pair the wall table can produce.
    for (const Piece& a : kPieces)
        for (const Piece& b : kPieces)
        {
            if (a.r && b.l)
                for (int y = 0; y < 32; ++y)
                {
                    Px pa = P(CellX(a.cell) + 31, CellY(a.cell) + y);
                    Px pb = P(CellX(b.cell), CellY(b.cell) + y);
                    bool wallA = !SameRgb(pa, P(CellX(a.cell), CellY(a.cell)));
                    bool wallB = !SameRgb(pb, P(CellX(b.cell), CellY(b.cell)));
                    EXPECT_EQ(wallA, wallB) << a.cell << " | " << b.cell << " row " << y;
                    EXPECT_LE(Diff(pa, pb), 90) << a.cell << " | " << b.cell << " row " << y;
                }
            if (a.d && b.u)
                for (int x = 0; x < 32; ++x)
                {
                    Px pa = P(CellX(a.cell) + x, CellY(a.cell) + 31);
                    Px pb = P(CellX(b.cell) + x, CellY(b.cell));
                    bool wallA = !SameRgb(pa, P(CellX(a.cell), CellY(a.cell)));
                    bool wallB = !SameRgb(pb, P(CellX(b.cell), CellY(b.cell)));
                    EXPECT_EQ(wallA, wallB) << a.cell << " over " << b.cell << " column " << x;
                    EXPECT_LE(Diff(pa, pb), 90) << a.cell << " over " << b.cell << " column " << x;
                }
        }
}

TEST_F(Atlas, DoorPostsJoinTheWallsBesideThem)
{
    // A door sits between walls on its left and right (and, turned, above and below): its
    // outer columns continue the edges of the wall pieces that join it.
    const int wall = 1; // the left-right piece, joined on both sides
    for (int step = 0; step <= 7; ++step)
    {
        int cell = 16 * (1 + step) + 2;
        for (int y = 0; y < 32; ++y)
        {
            EXPECT_EQ(P(CellX(cell), CellY(cell) + y).a, 255) << "step " << step << " row " << y;
            EXPECT_EQ(P(CellX(cell) + 31, CellY(cell) + y).a, 255);
            EXPECT_LE(Diff(P(CellX(wall) + 31, CellY(wall) + y), P(CellX(cell), CellY(cell) + y)),
                      90)
                << "step " << step << " row " << y;
            EXPECT_LE(Diff(P(CellX(cell) + 31, CellY(cell) + y), P(CellX(wall), CellY(wall) + y)),
                      90)
                << "step " << step << " row " << y;
        }
    }
}

TEST_F(Atlas, DoorOpensVisiblyStepByStep)
{
    // The opening between the posts (x 9 to 22 of the cell) is filled by the leaves when
    // closed and empties by a visible amount at every one of the seven steps.
    int previous = 1 << 30;
    for (int step = 0; step <= 7; ++step)
    {
        int cell = 16 * (1 + step) + 2;
        int x0 = CellX(cell), y0 = CellY(cell);
        int leaves = Ink(x0 + 9, y0 + 7, x0 + 23, y0 + 25, 255);
        int expected = step == 0 ? 14 * 18 : step == 7 ? 0 : leaves;
        EXPECT_EQ(leaves, expected) << "closed leaves no gap; open leaves the passage free";
        EXPECT_LT(leaves, previous - 20) << "step " << step;
        previous = leaves;
        // Floor shows through the passage beside the leaves.
        EXPECT_EQ(Ink(x0 + 9, y0 + 2, x0 + 23, y0 + 6, 1), 0) << "step " << step;
    }
}

TEST_F(Atlas, ObjectRegionsHoldTheirPictures)
{
    struct Box
    {
        const char* what;
        int x0, y0, x1, y1;
        int minOpaquePercent;
    } boxes[] = {
        {"medkit", 128, 32, 160, 64, 45},        {"secret core", 369, 49, 399, 79, 80},
        {"camera mount", 104, 33, 112, 39, 100}, {"camera head", 113, 33, 116, 40, 100},
        {"bullet", 107, 44, 109, 49, 100},
    };
    for (const Box& b : boxes)
    {
        int area = (b.x1 - b.x0) * (b.y1 - b.y0);
        EXPECT_GE(Ink(b.x0, b.y0, b.x1, b.y1, 200) * 100, b.minOpaquePercent * area) << b.what;
    }
    // The bullet is a bright tracer.
    Px tracer = P(107, 45);
    EXPECT_GT(tracer.r + tracer.g, 400);
    // The secret glows: warm and bright in the middle, fading out before the region's corners.
    Px core = P(384, 64);
    EXPECT_GT(core.r, 200);
    EXPECT_GT(core.g, 120);
    EXPECT_LT(core.b, core.r);
    EXPECT_LT(P(354, 34).a, 16);
    EXPECT_LT(P(414, 94).a, 16);
}

TEST_F(Atlas, MarkerRingsSurroundAClearMiddle)
{
    struct Marker
    {
        const char* what;
        int x0, y0;
        bool red;
    } markers[] = {{"intruder", 225, 33, true}, {"selected", 289, 33, false}};
    for (const Marker& m : markers)
    {
        float cx = m.x0 + 31.0f, cy = m.y0 + 31.0f;
        // Around the ring at radius 26 (drawn 42 pixels wide, that is 17.6 pixels out from the
        // unit's centre, just outside its body).
        for (int i = 0; i < 32; ++i)
        {
            double a = i * 2 * M_PI / 32;
            int x = static_cast<int>(cx + 26 * std::cos(a)),
                y = static_cast<int>(cy + 26 * std::sin(a));
            Px p = P(x, y);
            EXPECT_GE(p.a, 200) << m.what << " at angle " << i;
            int own = m.red ? p.r : p.g, other = m.red ? p.g : p.r;
            EXPECT_GT(own, other + 40) << m.what;
        }
        EXPECT_LT(P(static_cast<int>(cx), static_cast<int>(cy)).a, 80) << m.what;
        EXPECT_EQ(P(m.x0, m.y0).a, 0) << m.what;
    }
}

TEST_F(Atlas, UnitPicturesFaceUpAndAreToldApart)
{
    double mean[3][3] = {};
    for (int type = 0; type < 3; ++type)
    {
        int x0 = 100 + 32 * type, y0 = 68;
        // Ink in the 22 x 22 box, nothing on its border or just outside it, so that a turned,
        // filtered sprite picks up nothing from its neighbours.
        EXPECT_GT(Ink(x0, y0, x0 + 22, y0 + 22), 150) << "type " << type;
        for (int i = -1; i <= 22; ++i)
            for (int edge : {-1, 0, 21, 22})
            {
                EXPECT_LT(P(x0 + i, y0 + edge).a, 8) << "type " << type;
                EXPECT_LT(P(x0 + edge, y0 + i).a, 8) << "type " << type;
            }
        // The rifle sticks out at the top: the top rows hold only a narrow run of ink near the
        // middle, while the bottom rows are empty or wide (shoulders, pack).
        int left = 99, right = -1, top = 99;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                if (P(x0 + x, y0 + y).a >= 128)
                {
                    top = std::min(top, y);
                    if (y <= 3)
                    {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
        EXPECT_LE(top, 2) << "type " << type;
        EXPECT_LE(right - left, 4) << "type " << type;
        EXPECT_GE(left, 8) << "type " << type;
        EXPECT_LE(right, 15) << "type " << type;
        int n = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
            {
                Px p = P(x0 + x, y0 + y);
                if (p.a < 200)
                    continue;
                mean[type][0] += p.r;
                mean[type][1] += p.g;
                mean[type][2] += p.b;
                ++n;
            }
        for (double& c : mean[type])
            c /= n;
    }
    // Squad blue, engineer yellow, intruder red: far apart in colour.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
        {
            double d = std::fabs(mean[a][0] - mean[b][0]) + std::fabs(mean[a][1] - mean[b][1]) +
                       std::fabs(mean[a][2] - mean[b][2]);
            EXPECT_GT(d, 90) << "types " << a << " and " << b;
        }
    EXPECT_GT(mean[0][2], mean[0][0]); // blue
    EXPECT_GT(mean[1][1], mean[1][2]); // yellow
    EXPECT_GT(mean[2][0], mean[2][1]); // red
}

TEST_F(Atlas, OnlyTheEngineerCarriesALightBandAcrossItsShoulders)
{
    // Light (every channel at least 200, opaque) pixels of each unit picture: the engineer's
    // band reaches both ends of the shoulders, beside the head, and is edged in black there,
    // so that it stands out on the yellow and on the floor; riflemen and intruders have none.
    struct Case
    {
        int type;
        bool banded;
    };
    for (Case c : {Case{0, false}, Case{1, true}, Case{2, false}})
    {
        int x0 = 100 + 32 * c.type, y0 = 68;
        auto light = [&](int x, int y)
        {
            Px p = P(x0 + x, y0 + y);
            return p.r >= 200 && p.g >= 200 && p.b >= 200 && p.a >= 200;
        };
        // At most 0.6 as bright as the dimmest light pixel: a clear edge.
        auto dark = [&](int x, int y)
        {
            Px p = P(x0 + x, y0 + y);
            return p.a >= 128 && p.r + p.g + p.b < 360;
        };
        int total = 0, leftEnd = 0, rightEnd = 0, edged = 0;
        for (int y = 1; y < 21; ++y)
            for (int x = 1; x < 21; ++x)
            {
                if (!light(x, y))
                    continue;
                ++total;
                bool end = x <= 4 || x >= 17;
                leftEnd += x <= 4;
                rightEnd += x >= 17;
                // The first pixel that is not light, straight above and straight below.
                int up = y, down = y;
                while (up > 0 && light(x, up))
                    --up;
                while (down < 21 && light(x, down))
                    ++down;
                edged += end && dark(x, up) && dark(x, down);
            }
        if (!c.banded)
        {
            EXPECT_EQ(total, 0) << "type " << c.type;
            continue;
        }
        EXPECT_GE(total, 40) << "type " << c.type;
        EXPECT_GE(leftEnd, 4) << "type " << c.type;
        EXPECT_GE(rightEnd, 4) << "type " << c.type;
        EXPECT_EQ(edged, leftEnd + rightEnd) << "type " << c.type;
    }
}
