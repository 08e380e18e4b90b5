// Doors open for nearby units unless locked, play their sound on the second opening step,
// and entry doors release an intruder above them every 600 ticks, all in step.
#include <gtest/gtest.h>

#include "audio/sound.h"
#include "levelstate.h"

namespace
{
// A sound system that only counts what it is asked to play.
class CountingSound : public SoundSystem
{
public:
    void EnqueueMp3(std::string) override {}
    void PlayMusic() override {}
    void Pause() override {}
    void Resume() override {}
    void SetMusicVolume(int) override {}
    void SetSampleVolume(int) override {}
    int GetMusicVolume() override { return 0; }
    int GetSampleVolume() override { return 0; }
    void Play(SoundSample*) override { plays++; }
    SoundSample* LoadSampleFromFile(std::string) override { return nullptr; }
    int plays = 0;
};
} // namespace

class DoorTest : public LevelStateTest
{
protected:
    void SetUp() override
    {
        LevelStateTest::SetUp();
        Load({"#####", "#.L.#", "#####"});
        mDoor = At<Door>(2, 1);
        ASSERT_NE(mDoor, nullptr);
        mGame->mDoorSound = mSound.LoadSample("door");
    }
    void TearDown() override
    {
        mGame->mDoorSound = SoundSampleRef();
        LevelStateTest::TearDown();
    }
    // A unit whose centre is `distance` left of the door's centre (80, 48).
    Playable* UnitLeftOfDoor(float distance)
    {
        Playable* unit = new Playable(World(), Vector(80 - distance - 11, 48 - 11), 0);
        mGame->Spawn(unit);
        return unit;
    }
    void Tick(int n)
    {
        for (int i = 0; i < n; i++)
            mDoor->Tick();
    }

    CountingSound mSound;
    Door* mDoor = nullptr;
};

TEST_F(DoorTest, LockedDoorStaysShutUnlockedOneOpensAndCloses)
{
    Playable* unit = UnitLeftOfDoor(10);
    Tick(5);
    EXPECT_EQ(mDoor->mOpening, 0);
    mDoor->TryUnlock();
    Tick(3);
    EXPECT_EQ(mDoor->mOpening, 3);
    Tick(10);
    EXPECT_EQ(mDoor->mOpening, 7);
    unit->mPosition = Vector(0, 0);
    Tick(1);
    EXPECT_EQ(mDoor->mOpening, 6) << "closes on the first tick nobody is near";
    Tick(10);
    EXPECT_EQ(mDoor->mOpening, 0);
}

TEST_F(DoorTest, OpeningDistanceIsStrict)
{
    mDoor->TryUnlock();
    UnitLeftOfDoor(24);
    Tick(2);
    EXPECT_EQ(mDoor->mOpening, 0);
    UnitLeftOfDoor(23.9f);
    Tick(2);
    EXPECT_EQ(mDoor->mOpening, 2);
}

TEST_F(DoorTest, BrokenDoorIsOpenLockedOrNot)
{
    mDoor->Break();
    Tick(7);
    EXPECT_EQ(mDoor->mOpening, 7);
    EXPECT_TRUE(mDoor->IsLocked());
    mDoor->Fix();
    Tick(7);
    EXPECT_EQ(mDoor->mOpening, 0);
}

TEST_F(DoorTest, SoundOnTheSecondOpeningStepOnly)
{
    mDoor->TryUnlock();
    Playable* unit = UnitLeftOfDoor(5);
    Tick(1);
    EXPECT_EQ(mSound.plays, 0) << "0 -> 1 is silent";
    Tick(1);
    EXPECT_EQ(mSound.plays, 1) << "1 -> 2 plays";
    Tick(8);
    EXPECT_EQ(mSound.plays, 1);
    unit->mPosition = Vector(0, 0);
    Tick(6); // back to step 1
    EXPECT_EQ(mDoor->mOpening, 1);
    unit->mPosition = Vector(80 - 5 - 11, 48 - 11);
    Tick(1);
    EXPECT_EQ(mSound.plays, 2) << "re-opening from step 1 plays again";
    // A door left at step 1 by a leaving unit plays nothing.
    unit->mPosition = Vector(0, 0);
    Tick(7);
    unit->mPosition = Vector(80 - 5 - 11, 48 - 11);
    Tick(1);
    unit->mPosition = Vector(0, 0);
    Tick(2);
    EXPECT_EQ(mSound.plays, 2);
}

TEST_F(DoorTest, DrawsWithLightsInEveryState)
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

class EntryDoorTest : public LevelStateTest
{
};

TEST_F(EntryDoorTest, OneIntruderEvery600TicksFromEachDoorInStep)
{
    Load({"..........", "#E######E#", "X........."});
    std::vector<EntryDoor*> doors = All<EntryDoor>();
    ASSERT_EQ(doors.size(), 2u);
    Run(599);
    EXPECT_TRUE(All<Intruder>().empty());
    Run(1);
    std::vector<Intruder*> intruders = All<Intruder>();
    ASSERT_EQ(intruders.size(), 2u) << "both doors release on the same tick";
    // 32 units above the door's centre, in list order.
    EXPECT_EQ(intruders[0]->mPosition, doors[0]->GetCenter() + Vector(0, -32));
    EXPECT_EQ(intruders[1]->mPosition, doors[1]->GetCenter() + Vector(0, -32));
    EXPECT_EQ(intruders[0]->mType, 2);
    EXPECT_FLOAT_EQ(doors[0]->mSpawnTimer, 0);
}

TEST_F(EntryDoorTest, AlwaysLockedAlwaysBlocking)
{
    Load({"#E#"});
    EntryDoor* door = At<EntryDoor>(1, 0);
    ASSERT_NE(door, nullptr);
    door->TryUnlock();
    door->Tick();
    EXPECT_TRUE(door->IsLocked());
    EXPECT_EQ(door->mOpening, 0);
    EXPECT_TRUE(door->Collides(48, 16, 11));
    EXPECT_FALSE(door->Collides(64, 16, 11));
    door->Break();
    door->Tick();
    EXPECT_EQ(door->mOpening, 0) << "breaking only changes the lights";
}

TEST_F(EntryDoorTest, TimerStandsStillAfterTheLevelEnds)
{
    Load({"#E#"});
    EntryDoor* door = At<EntryDoor>(1, 0);
    Run(10);
    float timer = door->mSpawnTimer;
    mGame->mStatus = StatusWon;
    Run(10);
    EXPECT_FLOAT_EQ(door->mSpawnTimer, timer);
}

TEST_F(DoorTest, PictureIsTurnedAQuarterClockwiseInAVerticalWall)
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
