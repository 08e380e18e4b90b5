// The repeating and interface pictures: the level background tiles every 64 pixels and the
// metal tile every 512 without a seam, the button nine-patch carries the masks its shader
// reads, and the particle sprite is a soft white dot.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdlib>
#include <string>

#include "test_data_util.h"

using datatest::At;
using datatest::Px;

namespace
{
int Diff(Px a, Px b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}

// Sum of differences across the seam where the picture meets its own copy (last column to
// first, last row to first), against the largest such sum between neighbouring columns or
// rows inside the picture.
void ExpectSeamless(const ImageData* image, const std::string& name)
{
    const int w = image->width, h = image->height;
    auto columns = [&](int a, int b)
    {
        long s = 0;
        for (int y = 0; y < h; ++y)
            s += Diff(At(image, a, y), At(image, b, y));
        return s;
    };
    auto rows = [&](int a, int b)
    {
        long s = 0;
        for (int x = 0; x < w; ++x)
            s += Diff(At(image, x, a), At(image, x, b));
        return s;
    };
    long innerColumns = 0, innerRows = 0;
    for (int x = 0; x + 1 < w; ++x)
        innerColumns = std::max(innerColumns, columns(x, x + 1));
    for (int y = 0; y + 1 < h; ++y)
        innerRows = std::max(innerRows, rows(y, y + 1));
    EXPECT_LE(columns(w - 1, 0), innerColumns) << name;
    EXPECT_LE(rows(h - 1, 0), innerRows) << name;
}

datatest::ImagePtr LoadRgba(const std::string& name, int width, int height)
{
    datatest::ImagePtr image = datatest::LoadAsset(name);
    EXPECT_TRUE(image) << name;
    if (image)
    {
        EXPECT_EQ(image->internalFormat, static_cast<unsigned>(GL_RGBA)) << name;
        EXPECT_EQ(image->width, width) << name;
        EXPECT_EQ(image->height, height) << name;
        if (image->internalFormat != GL_RGBA || image->width != width || image->height != height)
            image.reset();
    }
    return image;
}
} // namespace

TEST(RepeatingPictures, RepeatWithoutASeamAtTheirPeriod)
{
    // The level view repeats the background every 64 pixels, the button the metal every 512.
    struct Case
    {
        const char* name;
        int size;
    } cases[] = {{"background.png", 64}, {"metaltile.png", 512}};
    for (const Case& c : cases)
    {
        datatest::ImagePtr image = LoadRgba(c.name, c.size, c.size);
        ASSERT_TRUE(image);
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
                ASSERT_EQ(At(image.get(), x, y).a, 255) << c.name << " is opaque";
        ExpectSeamless(image.get(), c.name);
    }
}

TEST(ButtonNinePatch, MasksForTheButtonShader)
{
    // Opaque; red is the face, green the rim's slope around 128, blue the shadow. The corners
    // are the quarters: the face starts 10 pixels in, where the widget's own rectangle starts
    // inside the nine-patch grown by 10 pixels.
    datatest::ImagePtr image = LoadRgba("button.png", 64, 64);
    ASSERT_TRUE(image);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(At(image.get(), x, y).a, 255);
    Px middle = At(image.get(), 32, 32), corner = At(image.get(), 0, 0);
    EXPECT_EQ(middle.r, 255);
    EXPECT_NEAR(middle.g, 128, 1);
    EXPECT_EQ(corner.r, 0);
    EXPECT_EQ(corner.b, 0) << "the shadow fades out inside the image";
    // The rim: lit at the top and left, turned away at the bottom and right.
    EXPECT_GT(At(image.get(), 32, 11).g, 170);
    EXPECT_GT(At(image.get(), 11, 32).g, 170);
    EXPECT_LT(At(image.get(), 32, 52).g, 86);
    EXPECT_LT(At(image.get(), 52, 32).g, 86);
    // The face edge lies 10 pixels in from each side.
    EXPECT_LT(At(image.get(), 32, 8).r, 16);
    EXPECT_GT(At(image.get(), 32, 11).r, 240);
    EXPECT_LT(At(image.get(), 55, 32).r, 16);
    // The shadow lies below the face.
    EXPECT_GT(At(image.get(), 32, 56).b, At(image.get(), 32, 7).b + 40);
    // The middle row and column carry the same profile as their neighbours, so stretching the
    // centre lines shows no step.
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_LE(Diff(At(image.get(), 31, i), At(image.get(), 32, i)), 6) << i;
        EXPECT_LE(Diff(At(image.get(), i, 31), At(image.get(), i, 32)), 6) << i;
    }
}

TEST(ParticleSprite, SoftWhiteDot)
{
    datatest::ImagePtr image = LoadRgba("particle.png", 32, 32);
    ASSERT_TRUE(image);
    Px centre = At(image.get(), 16, 16);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 255);
    EXPECT_EQ(centre.b, 255);
    EXPECT_GT(centre.a, 200);
    EXPECT_EQ(At(image.get(), 0, 0).a, 0);
    EXPECT_EQ(At(image.get(), 16, 0).a, 0);
    // Alpha falls steadily from the middle outwards.
    for (int x = 17; x < 31; ++x)
        EXPECT_LE(At(image.get(), x, 16).a, At(image.get(), x - 1, 16).a);
}
