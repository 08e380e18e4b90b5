// The level screen's pictures of the objects and the sounds of what the world reports: door
// lights and the door picture turned into its wall, unit sprites turned toward their facing
// with health and work bars, and the door and shot sounds.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "audio/sound.h"
#include "levelstate.h"
#include "quietsound.h"

namespace
{
// A sound system that only counts what it is asked to play.
class CountingSound : public vktest::QuietSoundSystem
{
public:
    void Play(SoundSample*) override { plays++; }
    int plays = 0;
};

class DoorViewTest : public LevelStateTest
{
protected:
    void SetUp() override
    {
        LevelStateTest::SetUp();
        Load({"#####", "#.L.#", "#####"});
        mDoor = At<Door>(2, 1);
        ASSERT_NE(mDoor, nullptr);
    }

    Door* mDoor = nullptr;
};
} // namespace

TEST_F(DoorViewTest, DrawsWithLightsInEveryState)
{
    // Orange when broken, green when unlocked, red when locked: sampled from the window.
    struct Case
    {
        bool unlock, breakIt;
        int r, g, b;
    } cases[] = {{false, false, 255, 0, 0}, {true, false, 0, 255, 0}, {true, true, 255, 144, 0}};
    for (const Case& c : cases)
    {
        mDoor->TryLock();
        mDoor->Fix();
        if (c.unlock)
            mDoor->TryUnlock();
        if (c.breakIt)
            mDoor->Break();
        vktest::ClearWindow();
        mDoor->Draw();
        // The door stands in a vertical wall; its first light covers (73..77, 32..35) in world
        // units, which are window pixels here.
        vktest::Pixel p = vktest::ReadPixel(75, 33);
        EXPECT_TRUE(vktest::PixelNear(p, c.r, c.g, c.b, 2))
            << int(p.r) << "," << int(p.g) << "," << int(p.b);
    }
}

TEST_F(DoorViewTest, PictureIsTurnedAQuarterClockwiseInAVerticalWall)
{
    // An atlas whose door cells are red in their top half and blue in the bottom half.
    std::vector<unsigned char> atlas(512 * 512 * 4, 0);
    for (int y = 32; y < 9 * 32; y++)
        for (int x = 64; x < 96; x++)
        {
            unsigned char* p = &atlas[(static_cast<size_t>(y) * 512 + x) * 4];
            bool top = (y % 32) < 16;
            p[0] = top ? 255 : 0;
            p[2] = top ? 0 : 255;
            p[3] = 255;
        }
    mGame.reset();
    ASSERT_TRUE(vktest::WriteRgbaPng(mDir.File("tiles.png"), 512, 512, atlas));
    mGame.reset(new GameState(mSystem));

    // Horizontal: the picture stands upright, red above blue.
    Load({"#L#"});
    vktest::ClearWindow();
    At<Door>(1, 0)->Draw();
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(48, 4), 255, 0, 0, 40));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(48, 28), 0, 0, 255, 40));

    // Vertical: the top of the picture lies along the tile's right side.
    Load({"#", "L", "#"});
    vktest::ClearWindow();
    At<Door>(0, 1)->Draw();
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(28, 48), 255, 0, 0, 40));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(4, 48), 0, 0, 255, 40));
}

// What the world reports is heard through the screen: the door's sound when a door begins to
// open, the shot's when a unit fires, each once per report.
TEST_F(DoorViewTest, OpeningAndShotReportsPlayTheirSounds)
{
    CountingSound doors, shots;
    mGame->mDoorSound = doors.LoadSample("door");
    mGame->mShotSound = shots.LoadSample("shot");
    mDoor->TryUnlock();
    Playable* unit = new Playable(World(), Vector(80 - 5 - 11, 48 - 11), 0);
    mGame->Spawn(unit);
    mDoor->Tick();
    mDoor->Tick();
    EXPECT_EQ(doors.plays, 1);
    World()->mEvents->Shot(Vector(10, 10), Vector(1, 0));
    EXPECT_EQ(shots.plays, 1);
    EXPECT_EQ(doors.plays, 1);
    mGame->mDoorSound = SoundSampleRef();
    mGame->mShotSound = SoundSampleRef();
}

namespace
{
// An open room with a unit of type 0 at (2, 2) and one of type 3 at (6, 3).
const std::vector<std::string> kUnitRoom = {
    "##########", "#........#", "#.0......#", "#.....3..#", "#........#", "##########",
};

class UnitViewTest : public LevelStateTest
{
protected:
    void SetUp() override
    {
        LevelStateTest::SetUp();
        Load(kUnitRoom);
        mUnit = At<Playable>(2, 2);
        mOther = At<Playable>(6, 3);
        ASSERT_NE(mUnit, nullptr);
        ASSERT_NE(mOther, nullptr);
    }

    Playable* mUnit = nullptr;
    Playable* mOther = nullptr;
};
} // namespace

namespace
{
// An atlas whose unit cell of type 0 (22 x 22 at (100, 68)) is red in its top half, the
// front of the sprite, and blue in its bottom half.
std::vector<unsigned char> MarkedAtlas()
{
    std::vector<unsigned char> rgba(512 * 512 * 4, 0);
    for (int y = 68; y < 90; y++)
    {
        for (int x = 100; x < 122; x++)
        {
            unsigned char* p = &rgba[(y * 512 + x) * 4];
            bool front = y < 79;
            p[0] = front ? 255 : 0;
            p[2] = front ? 0 : 255;
            p[3] = 255;
        }
    }
    return rgba;
}

struct FacingCase
{
    const char* name;
    Vector facing;
    int frontX, frontY; // a pixel in the half of the sprite that the front should cover
    int backX, backY;
};

TEST_F(UnitViewTest, SpriteIsTurnedTowardItsFacing)
{
    // The atlas must be in place before anything loads "tiles.png".
    mGame.reset();
    ASSERT_TRUE(vktest::WriteRgbaPng(mDir.File("tiles.png"), 512, 512, MarkedAtlas()));
    mGame.reset(new GameState(mSystem));
    Load(kUnitRoom);
    Playable* unit = At<Playable>(2, 2);
    ASSERT_NE(unit, nullptr);
    unit->mPosition = Vector(200, 200); // the rectangle 200..222 in both directions

    const FacingCase cases[] = {
        {"right", Vector(1, 0), 217, 211, 205, 211},
        {"down", Vector(0, 1), 211, 217, 211, 205},
        {"left", Vector(-2, 0), 205, 211, 217, 211}, // the length does not matter
        {"up", Vector(0, -1), 211, 205, 211, 217},
    };
    for (const FacingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        vktest::ClearWindow();
        unit->mFacing = c.facing;
        unit->Draw();
        vktest::Pixel front = vktest::ReadPixel(c.frontX, c.frontY);
        vktest::Pixel back = vktest::ReadPixel(c.backX, c.backY);
        EXPECT_TRUE(vktest::PixelNear(front, 255, 0, 0)) << int(front.r) << "," << int(front.b);
        EXPECT_TRUE(vktest::PixelNear(back, 0, 0, 255)) << int(back.r) << "," << int(back.b);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(UnitViewTest, HealthAndProgressBarsShowTheirFractions)
{
    mUnit->mPosition = Vector(300, 300);
    mUnit->mHealth = 50;
    InteractAction* work = new InteractAction(mOther, InteractUnlock);
    work->mProgress = 15; // half of 30
    mUnit->mActions.push_back(work);
    mUnit->Draw();

    // Health: black 299..323 x 289..295, green 300..311 x 290..294.
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(305, 292), 0, 255, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(316, 292), 0, 0, 0));
    EXPECT_EQ(vktest::ReadPixel(316, 292).a, 255);
    // Progress: black 299..323 x 283..289, blue 300..311 x 284..288.
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(305, 286), 0, 168, 255));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(316, 286), 0, 0, 0));
    EXPECT_EQ(vktest::ReadPixel(316, 286).a, 255);
    // Nothing beyond the black frames.
    EXPECT_EQ(vktest::ReadPixel(326, 292).a, 0);
    EXPECT_EQ(vktest::ReadPixel(305, 280).a, 0);

    // Without work in progress there is no progress bar.
    vktest::ClearWindow();
    work->mProgress = 0;
    mUnit->mHealth = 100;
    mUnit->Draw();
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(320, 292), 0, 255, 0));
    EXPECT_EQ(vktest::ReadPixel(305, 286).a, 0);
}
} // namespace
