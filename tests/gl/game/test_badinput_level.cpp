// Broken and hostile level images: a per-user file that is no 8-bit RGBA picture of at most
// 256 tiles a side is named and the shipped level played instead, while a broken shipped level
// ends the process with the designed report; odd but valid pictures (tiny, huge, lopsided,
// every pixel a unit or an entry door, nothing but transparency) load, play for many updates
// with orders and draw without a GL error.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/platform.h"
#include "core/pointer.h"
#include "levelstate.h"

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// RGBA bytes of a picture whose pixel (x, y) is colour(x, y) as 0xAABBGGRR.
std::vector<unsigned char> Picture(int w, int h, const std::function<uint32_t(int, int)>& colour)
{
    std::vector<unsigned char> rgba;
    rgba.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            uint32_t c = colour(x, y);
            for (int k = 0; k < 4; k++)
                rgba.push_back(static_cast<unsigned char>(c >> (8 * k)));
        }
    return rgba;
}

// The CRC of a PNG chunk's type and data.
uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

const char* const kFormatReport =
    "Assertion 'mImage->internalFormat == GL_RGBA' failed at src/game/gamestate:[0-9]+ in "
    "LoadLevel";

class BadLevelTest : public LevelStateTest
{
protected:
    // Writes the picture as "level1.png" and loads it; the level picture goes to stdout.
    void LoadPicture(int w, int h, const std::function<uint32_t(int, int)>& colour)
    {
        ASSERT_TRUE(vktest::WriteRgbaPng(mDir.File("level1.png"), w, h, Picture(w, h, colour)));
        testing::internal::CaptureStdout();
        mGame->LoadLevel(1);
        mEcho = testing::internal::GetCapturedStdout();
        ASSERT_NE(mGame->mImage, nullptr);
        ASSERT_EQ(mGame->mImage->width, w);
        ASSERT_EQ(mGame->mImage->height, h);
    }

    // What a player can do to it: select everything, order a walk to several points, steer
    // the units with keys, with updates in between, then draw a frame.
    void PlayAndDraw(int updates)
    {
        int right = 32 * mGame->mImage->width + 40, bottom = 32 * mGame->mImage->height + 72;
        Pointer pointer;
        Press(&pointer, Vector(0, 0),
              Vector(static_cast<float>(right), static_cast<float>(bottom)));
        for (int i = 0; i < updates; i++)
        {
            if (i % 97 == 0)
            {
                Vector at(static_cast<float>(40 + (i * 37) % right),
                          static_cast<float>(72 + (i * 53) % bottom));
                Press(&pointer, at, at);
            }
            if (i % 131 == 0)
                mGame->KeyDown(0, Platform::KeyLeft + (i / 131) % 4);
            mGame->Update(0.016f);
        }
        mGame->Draw();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    void Press(Pointer* pointer, Vector from, Vector to)
    {
        pointer->isDown = true;
        pointer->position = from;
        mGame->PointerDown(pointer);
        pointer->position = to;
        pointer->isDown = false;
        mGame->PointerUp(pointer);
    }

    template <class T> size_t Count() const { return All<T>().size(); }

    std::string mEcho;
};
using BadLevelDeathTest = BadLevelTest;
} // namespace

// A level in the per-user folder that cannot be used once ended the process with the format
// report. It is named with its reason, and the shipped level is played instead.
TEST_F(BadLevelTest, BrokenPerUserLevelsGiveTheShippedLevel)
{
    std::string good = ReadFile("assets/level1.png");
    ASSERT_FALSE(good.empty());
    std::string shippedEcho;
    {
        // The shipped level's own picture and echo, for comparison.
        testing::internal::CaptureStdout();
        mGame->LoadLevel(1);
        shippedEcho = testing::internal::GetCapturedStdout();
    }
    const int shippedWidth = mGame->mImage->width, shippedHeight = mGame->mImage->height;
    const std::string notRgba = "it is no 8-bit RGBA picture";
    std::string huge;
    {
        std::vector<unsigned char> rgba(257 * 4, 255);
        ASSERT_TRUE(vktest::WriteRgbaPng(mDir.File("wide.png"), 257, 1, rgba));
        huge = ReadFile(mDir.File("wide.png"));
    }
    std::string tall;
    {
        std::vector<unsigned char> rgba(300 * 4, 255);
        ASSERT_TRUE(vktest::WriteRgbaPng(mDir.File("tall.png"), 1, 300, rgba));
        tall = ReadFile(mDir.File("tall.png"));
    }
    std::string overLoader;
    {
        std::vector<unsigned char> rgba(8193 * 4, 255);
        ASSERT_TRUE(vktest::WriteRgbaPng(mDir.File("over.png"), 8193, 1, rgba));
        overLoader = ReadFile(mDir.File("over.png"));
    }
    std::string bomb;
    {
        // The header of overLoader with the size changed (and its CRC mended), then pixel data
        // that is not zlib.
        std::string header = overLoader.substr(0, 33);
        header.replace(16, 8, std::string("\0\0\x20\0\0\0\x20\0", 8));
        uint32_t crc = Crc32(header.substr(12, 17));
        for (int k = 0; k < 4; k++)
            header[29 + k] = static_cast<char>(crc >> (24 - 8 * k));
        bomb = header + std::string("\0\0\0\x04IDATjunk\0\0\0\0", 16);
    }
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string log; // what the loader says first, then the reason
        std::string reason;
    };
    const Case cases[] = {
        {"empty file", "", "Could not decode image: level1.png, using placeholder", notRgba},
        {"truncated picture", good.substr(0, good.size() / 2),
         "Could not decode image: level1.png, using placeholder", notRgba},
        {"a sound file", ReadFile("assets/door.wav"),
         "Could not decode image: level1.png, using placeholder", notRgba},
        {"grey picture", ReadFile(vktest::TestDataPath("pngsuite/basn0g08.png")), "", notRgba},
        {"RGB picture", ReadFile(vktest::TestDataPath("pngsuite/basn2c08.png")), "", notRgba},
        {"grey and alpha picture", ReadFile(vktest::TestDataPath("pngsuite/basn4a08.png")), "",
         notRgba},
        {"257 wide", huge, "", "it is 257 x 1 tiles, more than 256 on a side"},
        {"300 tall", tall, "", "it is 1 x 300 tiles, more than 256 on a side"},
        {"over the loader's limit", overLoader,
         "PNG refused before decoding: its header says 8193 x 1 pixels, more than 256 on a side",
         "it is 8193 x 1 tiles, more than 256 on a side"},
        // A few dozen bytes that claim 256 MB of pixels are refused on the header's word; the
        // pixel data is no zlib stream, so a decoder that went on would report that instead.
        {"a huge header over a few bytes", bomb,
         "PNG refused before decoding: its header says 8192 x 8192 pixels, more than 256 on a "
         "side",
         "it is 8192 x 8192 tiles, more than 256 on a side"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mDir.Write("level1.png", c.bytes);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        mGame->LoadLevel(1);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.log), std::string::npos) << err;
        EXPECT_NE(err.find("Cannot use level1.png from the per-user folder: " + c.reason +
                           "; using the shipped level\n"),
                  std::string::npos)
            << err;
        ASSERT_NE(mGame->mImage, nullptr);
        EXPECT_EQ(mGame->mImage->width, shippedWidth);
        EXPECT_EQ(mGame->mImage->height, shippedHeight);
        EXPECT_EQ(out, shippedEcho);
        EXPECT_FALSE(All<Playable>().empty());
    }
}

// The shipped level itself has nothing to fall back on: when it is broken the format report
// ends the process, as it always did.
TEST_F(BadLevelDeathTest, ABrokenShippedLevelEndsWithTheFormatReport)
{
    vktest::TempDir work;
    work.Write("assets/level1.png", "no picture");
    {
        std::vector<unsigned char> rgba(257 * 4, 255);
        ASSERT_TRUE(vktest::WriteRgbaPng(work.File("assets/level2.png"), 257, 1, rgba));
    }
    EXPECT_DEATH(
        {
            if (chdir(work.Path().c_str()) == 0)
                mGame->LoadLevel(1);
        },
        "Could not decode image: level1.png, using placeholder(.|\n)*" +
            std::string(kFormatReport));
    EXPECT_DEATH(
        {
            if (chdir(work.Path().c_str()) == 0)
                mGame->LoadLevel(2);
        },
        "Assertion 'mImage->width <= kMaxLevelTiles && mImage->height <= kMaxLevelTiles' failed "
        "at src/game/gamestate:[0-9]+ in LoadLevel");
    // A broken per-user file over a broken shipped one: named, then the shipped one's report.
    mDir.Write("level1.png", "");
    EXPECT_DEATH(
        {
            if (chdir(work.Path().c_str()) == 0)
                mGame->LoadLevel(1);
        },
        "Cannot use level1.png from the per-user folder(.|\n)*" + std::string(kFormatReport));
}

TEST_F(BadLevelTest, PaletteWithTransparencyAndSixteenBitPicturesAreLevels)
{
    for (const char* name :
         {"pngsuite/tbrn2c08.png", "pngsuite/basn6a16.png", "pngsuite/basi6a08.png"})
    {
        SCOPED_TRACE(name);
        mDir.Write("level1.png", ReadFile(vktest::TestDataPath(name)));
        testing::internal::CaptureStdout();
        mGame->LoadLevel(1);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(mGame->mImage, nullptr);
        EXPECT_EQ(mGame->mImage->internalFormat, static_cast<unsigned>(GL_RGBA));
        PlayAndDraw(50);
    }
}

TEST_F(BadLevelTest, SinglePixelLevels)
{
    struct Case
    {
        const char* what;
        uint32_t colour;
        size_t objects;
    };
    const Case cases[] = {
        {"one unit", 0xff058301u, 1},   {"one secret", 0xff0000ffu, 1},
        {"one door", 0xff002f55u, 0},   {"one entry door", 0xffff0000u, 0},
        {"one camera", 0xffffff2fu, 0}, {"one wall", 0xff000000u, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoadPicture(1, 1, [&](int, int) { return c.colour; });
        EXPECT_EQ(mGame->mObjects.size(), c.objects);
        PlayAndDraw(200);
    }
}

// 256 units, one of every type the colour can name, clicked around for 700 updates.
TEST_F(BadLevelTest, EveryPixelAUnitOfEveryType)
{
    LoadPicture(16, 16,
                [](int x, int y) { return 0xff058300u | static_cast<uint32_t>(16 * y + x); });
    ASSERT_EQ(Count<Playable>(), 256u);
    PlayAndDraw(700);
    EXPECT_EQ(mGame->mStatus, StatusPlaying);
}

// Entry doors everywhere: each one attaches to its neighbours and sends intruders, who find no
// secret and stay put.
TEST_F(BadLevelTest, EveryPixelAnEntryDoor)
{
    LoadPicture(6, 6, [](int, int) { return 0xffff0000u; });
    ASSERT_EQ(Count<EntryDoor>(), 36u);
    PlayAndDraw(1300);
    EXPECT_EQ(Count<Intruder>(), 72u);
}

TEST_F(BadLevelTest, FullyTransparentPictureIsFloorEverywhere)
{
    LoadPicture(5, 4, [](int, int) { return 0u; });
    EXPECT_TRUE(mGame->mObjects.empty());
    EXPECT_EQ(mEcho, "00000\n00000\n00000\n00000\n");
    PlayAndDraw(100);
}

// Pictures far larger than the window, up to the limit of 256 tiles a side: they load and
// play; what lies outside the window is simply not seen.
TEST_F(BadLevelTest, LopsidedAndHugePictures)
{
    struct Case
    {
        int w, h;
    };
    for (Case c : {Case{256, 2}, Case{2, 256}, Case{256, 256}})
    {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // A unit in the corner, walls along the top row, floor elsewhere.
        LoadPicture(c.w, c.h,
                    [](int x, int y)
                    {
                        if (x == 0 && y == 1)
                            return 0xff058300u;
                        return y == 0 ? 0xff000000u : 0xffffffffu;
                    });
        EXPECT_EQ(Count<Playable>(), 1u);
        PlayAndDraw(100);
    }
}
