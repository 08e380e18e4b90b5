// Atlas sprites cut to their visible texels: the boxes found in a small atlas, which quads are
// cut and which are left whole, and that a cut quad draws exactly the pixels of the whole one.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstring>
#include <png.h>
#include <vector>

#include "game/screens/atlastrim.h"
#include "glfixture.h"
#include "render/drawing.h"
#include "render/resources.h"
#include "tempdir.h"

namespace
{
const int kSize = 16;

// A 16 x 16 atlas, transparent but for: a half-transparent texel at (5, 6), an opaque one at
// (7, 9), and an opaque column along the left edge from (0, 12) to (0, 15).
std::string AtlasPng()
{
    std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
    auto set = [&](int x, int y, uint8_t alpha)
    {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
        p[0] = 200, p[1] = 120, p[2] = 40, p[3] = alpha;
    };
    set(5, 6, 128);
    set(7, 9, 255);
    for (int y = 12; y < 16; y++)
        set(0, y, 255);
    return vktest::EncodePng(kSize, kSize, PNG_COLOR_TYPE_RGBA, pixels);
}

class AtlasTrimTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        mFiles.Write("trimatlas.png", AtlasPng());
        mFolder.reset(new vktest::ConfigFolderScope(mFiles.Path()));
        mAtlas = Resources::I->LoadTexture("trimatlas.png", GL_CLAMP_TO_EDGE, GL_LINEAR);
    }
    void TearDown() override
    {
        mAtlas = TexRef();
        mFolder.reset();
    }
    // The region (left, top, right, bottom) in texture coordinates, as a Quad.
    static Quad Region(int left, int top, int right, int bottom)
    {
        const float s = kSize;
        return Quad(top / s, left / s, right / s, bottom / s);
    }

    vktest::TempDir mFiles;
    std::unique_ptr<vktest::ConfigFolderScope> mFolder;
    TexRef mAtlas;
};

TEST_F(AtlasTrimTest, BoxesHoldEveryVisibleTexelAndOneMoreAllRound)
{
    struct Case
    {
        TexelBox region, expected;
    } cases[] = {
        {{0, 0, 16, 16}, {0, 5, 9, 16}},  // all three, clamped at the atlas's left edge
        {{4, 4, 10, 11}, {4, 5, 9, 11}},  // the two texels, clamped to the region's top-left
        {{6, 8, 16, 16}, {6, 8, 9, 11}},  // the opaque texel only
        {{8, 0, 16, 8}, {0, 0, 0, 0}},    // nothing visible: empty
        {{0, 13, 1, 14}, {0, 13, 1, 14}}, // one opaque texel: the region itself
    };
    for (const Case& c : cases)
    {
        TexelBox box = atlastrim_Box(*mAtlas, c.region);
        EXPECT_EQ(box.left, c.expected.left) << c.region.left << "," << c.region.top;
        EXPECT_EQ(box.top, c.expected.top) << c.region.left << "," << c.region.top;
        EXPECT_EQ(box.right, c.expected.right) << c.region.left << "," << c.region.top;
        EXPECT_EQ(box.bottom, c.expected.bottom) << c.region.left << "," << c.region.top;
    }
}

TEST_F(AtlasTrimTest, OnlyQuadsDrawnTexelForTexelAreCut)
{
    // Texel for texel: cut to (4, 5)-(9, 11), the positions moving by the same whole texels.
    Quad positions(Vector(100, 50), Vector(6, 7));
    Quad texcoords = Region(4, 4, 10, 11);
    ASSERT_TRUE(atlastrim_Cut(*mAtlas, &positions, &texcoords));
    EXPECT_EQ(positions.v[0].x, 100);
    EXPECT_EQ(positions.v[0].y, 51);
    EXPECT_EQ(positions.v[3].x, 105);
    EXPECT_EQ(positions.v[3].y, 57);
    EXPECT_EQ(texcoords.v[0].y, 5.0f / kSize);
    EXPECT_EQ(texcoords.v[3].x, 9.0f / kSize);

    // A blank region draws nothing.
    Quad blank(Vector(0, 0), Vector(8, 8));
    Quad blankRegion = Region(8, 0, 16, 8);
    EXPECT_FALSE(atlastrim_Cut(*mAtlas, &blank, &blankRegion));

    // Scaled, mirrored, off the texel borders, or not upright: left whole.
    const Quad whole = Region(4, 4, 10, 11);
    Quad mirrored = Quad(whole.v[1], whole.v[0], whole.v[3], whole.v[2]);
    Quad offBorder = Quad(4.5f / kSize, 4.0f / kSize, 10.0f / kSize, 11.0f / kSize);
    struct Case
    {
        Quad positions, texcoords;
    } leftWhole[] = {
        {Quad(Vector(100, 50), Vector(12, 14)), whole},
        {Quad(Vector(100, 50), Vector(6, 7)), mirrored},
        {Quad(Vector(100, 50), Vector(6, 6.5f)), offBorder},
        {Quad(Vector(100, 50), Vector(106, 51), Vector(99, 57), Vector(105, 58)), whole},
    };
    for (const Case& c : leftWhole)
    {
        Quad p = c.positions, t = c.texcoords;
        EXPECT_TRUE(atlastrim_Cut(*mAtlas, &p, &t));
        EXPECT_EQ(0, memcmp(&p, &c.positions, sizeof(Quad)));
        EXPECT_EQ(0, memcmp(&t, &c.texcoords, sizeof(Quad)));
    }
}

TEST_F(AtlasTrimTest, ACutQuadDrawsThePixelsOfTheWholeOne)
{
    // Over a coloured ground, at a position between pixels, so that filtering and blending
    // both show; the whole quad first, then the cut one beside it on the same ground.
    const Vector at[2] = {Vector(40.25f, 30.5f), Vector(140.25f, 30.5f)};
    for (const Vector& a : at)
        DrawFilledRect(a - Vector(4, 4), Vector(28, 28), Color(0.2f, 0.3f, 0.6f, 1));
    Quad wholePositions(at[0], Vector(16, 16));
    Quad wholeRegion = Region(0, 0, 16, 16);
    DrawTexturedQuad(*mAtlas, &wholePositions, &wholeRegion);
    Quad cutPositions(at[1], Vector(16, 16));
    Quad cutRegion = Region(0, 0, 16, 16);
    ASSERT_TRUE(atlastrim_Cut(*mAtlas, &cutPositions, &cutRegion));
    EXPECT_LT(cutPositions.v[3].x - cutPositions.v[0].x, 16);
    DrawTexturedQuad(*mAtlas, &cutPositions, &cutRegion);
    std::vector<vktest::Pixel> whole = vktest::ReadRegion(30, 20, 36, 36);
    std::vector<vktest::Pixel> cut = vktest::ReadRegion(130, 20, 36, 36);
    EXPECT_EQ(0, memcmp(whole.data(), cut.data(), whole.size() * sizeof(vktest::Pixel)));
}
} // namespace
