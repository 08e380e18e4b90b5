// The drawing helpers, checked pixel by pixel on the real window.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <cstring>
#include <png.h>
#include <vector>

#include "glfixture.h"
#include "render/drawbatch.h"
#include "render/drawing.h"
#include "render/glstate.h"
#include "render/resources.h"
#include "tempdir.h"

namespace
{
bool IsLit(vktest::Pixel p)
{
    return p.r > 64 || p.g > 64 || p.b > 64;
}

// Whether any pixel within `radius` of (x, y) is lit.
bool LitNear(int x, int y, int radius = 1)
{
    std::vector<vktest::Pixel> block =
        vktest::ReadRegion(x - radius, y - radius, 2 * radius + 1, 2 * radius + 1);
    for (const vktest::Pixel& p : block)
        if (IsLit(p))
            return true;
    return false;
}

int LitCount(int x, int y, int width, int height)
{
    int lit = 0;
    for (const vktest::Pixel& p : vktest::ReadRegion(x, y, width, height))
        lit += IsLit(p) ? 1 : 0;
    return lit;
}

// A 4 x 4 image whose corners are red (top left), green (top right), blue (bottom left) and
// white (bottom right), grey elsewhere; drawn with nearest filtering so texels stay sharp.
std::string CornerPng()
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 4; y++)
    {
        for (int x = 0; x < 4; x++)
        {
            uint8_t r = 128, g = 128, b = 128;
            if (x == 0 && y == 0)
                r = 255, g = 0, b = 0;
            else if (x == 3 && y == 0)
                r = 0, g = 255, b = 0;
            else if (x == 0 && y == 3)
                r = 0, g = 0, b = 255;
            else if (x == 3 && y == 3)
                r = 255, g = 255, b = 255;
            pixels.insert(pixels.end(), {r, g, b});
        }
    }
    return vktest::EncodePng(4, 4, PNG_COLOR_TYPE_RGB, pixels);
}
} // namespace

// A filled rectangle covers exactly the pixels of [x, x + width) x [y, y + height).
TEST_F(GlTest, FilledRectanglesCoverExactlyTheirPixels)
{
    struct Case
    {
        const char* form;
        int x, y, width, height;
    };
    for (Case c : {Case{"vector", 100, 50, 40, 30}, Case{"int", 300, 200, 1, 7}})
    {
        SCOPED_TRACE(c.form);
        vktest::ClearWindow();
        if (c.form[0] == 'v')
            DrawFilledRect(Vector(static_cast<float>(c.x), static_cast<float>(c.y)),
                           Vector(static_cast<float>(c.width), static_cast<float>(c.height)),
                           Color::Red);
        else
            DrawFilledRect(c.x, c.y, c.width, c.height, Color::Red);
        int right = c.x + c.width - 1, bottom = c.y + c.height - 1;
        int midX = c.x + c.width / 2, midY = c.y + c.height / 2;
        // Just inside each edge and each corner.
        for (auto xy : {std::pair<int, int>{c.x, midY},
                        {right, midY},
                        {midX, c.y},
                        {midX, bottom},
                        {c.x, c.y},
                        {right, bottom}})
            EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(xy.first, xy.second), 255, 0, 0))
                << xy.first << "," << xy.second;
        // Just outside each edge.
        for (auto xy : {std::pair<int, int>{c.x - 1, midY},
                        {right + 1, midY},
                        {midX, c.y - 1},
                        {midX, bottom + 1},
                        {c.x - 1, c.y - 1},
                        {right + 1, bottom + 1}})
            EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(xy.first, xy.second), 0, 0, 0))
                << xy.first << "," << xy.second;
        EXPECT_EQ(LitCount(c.x - 5, c.y - 5, c.width + 10, c.height + 10), c.width * c.height);
    }
}

TEST_F(GlTest, FilledRectanglesFollowTheModelViewMatrix)
{
    Matrix* top = gl_PushModelView();
    Matrix::translate(top, 200, 100, 0);
    Matrix::scale(top, 2, 2, 1);
    DrawFilledRect(10, 10, 5, 5, Color::Green); // window pixels 220..229, 120..129
    gl_PopModelView();
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(220, 120), 0, 255, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(229, 129), 0, 255, 0));
    EXPECT_FALSE(IsLit(vktest::ReadPixel(230, 125)));
    EXPECT_FALSE(IsLit(vktest::ReadPixel(219, 125)));
}

// The outline goes around through (10, 20), (40, 20), (40, 60), (10, 60); a line on a pixel
// border may light the row or column on either side, hence the one-pixel slack.
TEST_F(GlTest, RectangleOutlineVisitsItsFourCorners)
{
    DrawRect(10, 20, 30, 40, Color::White);
    for (auto xy : {std::pair<int, int>{10, 20}, {40, 20}, {40, 60}, {10, 60}})
        EXPECT_TRUE(LitNear(xy.first, xy.second)) << xy.first << "," << xy.second;
    // Each side, halfway along.
    EXPECT_TRUE(LitNear(25, 20));
    EXPECT_TRUE(LitNear(40, 40));
    EXPECT_TRUE(LitNear(25, 60));
    EXPECT_TRUE(LitNear(10, 40));
    // Inside stays empty (no diagonal, as Quad order would draw), and nothing lies beyond.
    EXPECT_EQ(LitCount(13, 23, 25, 35), 0);
    EXPECT_FALSE(LitNear(46, 20, 2));
    EXPECT_FALSE(LitNear(10, 66, 2));
    // About the outline's length in pixels: 2 * (30 + 40).
    int lit = LitCount(0, 10, 60, 60);
    EXPECT_GE(lit, 136);
    EXPECT_LE(lit, 148);
}

TEST_F(GlTest, CircleOfThreeSegmentsIsATriangleStartingRightOfTheCentre)
{
    const float cx = 400, cy = 300, r = 100;
    DrawCircle(Color::Yellow, Vector(cx, cy), r, 3);
    // Angle 0 right of the centre, then 120 and 240 degrees: clockwise on a y-down screen.
    const float k = 0.8660254f;
    int corners[3][2] = {{static_cast<int>(cx + r), static_cast<int>(cy)},
                         {static_cast<int>(cx - r / 2), static_cast<int>(cy + r * k)},
                         {static_cast<int>(cx - r / 2), static_cast<int>(cy - r * k)}};
    for (auto& c : corners)
        EXPECT_TRUE(LitNear(c[0], c[1])) << c[0] << "," << c[1];
    // The middle of the edge from the first corner to the second.
    EXPECT_TRUE(LitNear(static_cast<int>(cx + r / 4), static_cast<int>(cy + r * k / 2)));
    // The outline only: the centre is dark, and so is the circle's leftmost point, which a
    // rounder outline would pass through.
    EXPECT_FALSE(LitNear(static_cast<int>(cx), static_cast<int>(cy), 3));
    EXPECT_FALSE(LitNear(static_cast<int>(cx - r), static_cast<int>(cy), 3));
    bool yellow = false;
    for (const vktest::Pixel& p : vktest::ReadRegion(static_cast<int>(cx + r) - 2, 298, 4, 5))
        yellow = yellow || vktest::PixelNear(p, 255, 255, 0, 20);
    EXPECT_TRUE(yellow);
}

TEST_F(GlTest, CircleWithoutSegmentsDrawsNothingAndTheShortFormIsWhite)
{
    DrawCircle(Color::Red, Vector(200, 200), 50, 0);
    DrawCircle(Color::Red, Vector(200, 200), 50, -3);
    EXPECT_EQ(LitCount(140, 140, 121, 121), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    DrawCircle(Vector(600, 400), 50, 64);
    // The rightmost point of the outline, in white.
    bool white = false;
    for (const vktest::Pixel& p : vktest::ReadRegion(648, 398, 4, 5))
        white = white || vktest::PixelNear(p, 255, 255, 255, 20);
    EXPECT_TRUE(white);
    // Many segments: close to a circle, lit near 45 degrees as well.
    EXPECT_TRUE(LitNear(600 + 35, 400 + 35, 2));
}

TEST_F(GlTest, DrawTextureShowsTheImageUpright)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("corners.png", CornerPng());
    TexRef texture = Resources::I->LoadTexture("corners.png", GL_CLAMP_TO_EDGE, GL_NEAREST);
    DrawTexture(*texture, Vector(200, 100), Vector(40, 40)); // 10 x 10 pixels per texel
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(205, 105), 255, 0, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(235, 105), 0, 255, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(205, 135), 0, 0, 255));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(235, 135), 255, 255, 255));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(220, 120), 128, 128, 128));
    EXPECT_FALSE(IsLit(vktest::ReadPixel(199, 105)));
    EXPECT_FALSE(IsLit(vktest::ReadPixel(240, 135)));
}

TEST_F(GlTest, TexturedQuadFormsMapTheirCoordinates)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("corners2.png", CornerPng());
    TexRef texture = Resources::I->LoadTexture("corners2.png", GL_CLAMP_TO_EDGE, GL_NEAREST);

    // Only the top-right texel, through Quad(top, left, right, bottom).
    Quad topRight(0.0f, 0.75f, 1.0f, 0.25f);
    DrawTexturedQuad(*texture, Vector(300, 100), Vector(20, 20), &topRight);
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(302, 102), 0, 255, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(317, 117), 0, 255, 0));

    // The three-argument form with explicit positions: the bottom row, mirrored.
    Quad positions(Vector(400, 100), Vector(40, 10));
    Quad mirroredBottom(0.75f, 1.0f, 0.0f, 1.0f);
    DrawTexturedQuad(*texture, &positions, &mirroredBottom);
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(405, 105), 255, 255, 255));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(435, 105), 0, 0, 255));

    // The two-argument form draws with whatever texture is bound.
    glBindTexture(GL_TEXTURE_2D, texture->id);
    Quad bound(Vector(500, 100), Vector(40, 40));
    DrawTexturedQuad(&bound, &Quad::One);
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(505, 105), 255, 0, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(535, 135), 255, 255, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The batch carries positions already transformed, which holds only while w stays 1 and z inside
// the clip volume. A shape under any other matrix is drawn by the standard programs, after what
// the batch held and before what follows: the picture is the one drawn without the batch.
TEST_F(GlTest, ShapesUnderAMatrixTheBatchCannotCarryAreDrawnInTheirPlace)
{
    auto drawScene = []()
    {
        DrawFilledRect(100, 100, 60, 60, Color::Red);
        Matrix* top = gl_PushModelView();
        top->m[15] = 2; // w = 2: the rectangle lands at half its coordinates
        DrawFilledRect(240, 240, 80, 80, Color::Blue);
        top->m[15] = 1;
        top->m[14] = 3; // z beyond the far plane: clipped away
        DrawFilledRect(300, 300, 50, 50, Color::White);
        gl_PopModelView();
        DrawFilledRect(140, 140, 30, 30, Color::Green); // over both
    };
    ASSERT_TRUE(drawbatch_Begin());
    long before = drawbatch_DrawCalls();
    drawScene();
    drawbatch_End();
    EXPECT_EQ(drawbatch_DrawCalls() - before, 2) << "the red square, then the green one";
    std::vector<vktest::Pixel> batched = vktest::ReadRegion(0, 0, 400, 400);

    vktest::ClearWindow();
    drawbatch_SetEnabled(false);
    drawScene();
    drawbatch_SetEnabled(true);
    std::vector<vktest::Pixel> direct = vktest::ReadRegion(0, 0, 400, 400);
    EXPECT_EQ(0, memcmp(batched.data(), direct.data(), direct.size() * sizeof(vktest::Pixel)));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(125, 125), 0, 0, 255));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(150, 150), 0, 255, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(105, 105), 255, 0, 0));
    EXPECT_FALSE(IsLit(vktest::ReadPixel(320, 320)));
}
