// Level loading: the colour legend with its echo picture, the objects each colour makes, door
// and camera placement, secrets from red areas, the wall pieces and the tile geometry.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdio>

#include "levelworld.h"

// Runs the game's level loader on tiny pictures and checks what it leaves behind: the printed
// echo, the object list, and the numbers and corners of tiles. Echo draws rows of characters
// through the fixture's Load, while EchoPixels writes raw colours to level1.png and calls
// LoadLevel itself. Both return the captured text and leave the loaded level in mGame, so a test
// can compare the text and the state of one and the same load. Tests that loop over cases load a
// new level into the same game each time, so objects have to be looked up again after each load.
class LevelLoadTest : public LevelWorldTest
{
protected:
    std::string Echo(const std::vector<std::string>& rows)
    {
        // Text still waiting in the stdio buffer would otherwise be written after the redirect and
        // be counted as part of the echo.
        fflush(stdout);
        testing::internal::CaptureStdout();
        Load(rows);
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    // Loads raw RGBA pixels (for colours outside the fixture's characters).
    std::string EchoPixels(int w, int h, const std::vector<unsigned char>& rgba)
    {
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and cannot
        // compile in a function that returns a string.
        EXPECT_TRUE(vktest::WriteRgbaPng(mDir.File("level1.png"), w, h, rgba));
        // LoadLevel is called directly here, so the folder holding level1.png has to be put in
        // place first; the scope keeps it until the function returns.
        vktest::ConfigFolderScope scope(mDir.Path());
        fflush(stdout);
        testing::internal::CaptureStdout();
        mGame->LoadLevel(1);
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(LevelLoadTest, EchoPictureAndObjectsInScanOrder)
{
    std::string echo = Echo({
        "#######",
        "#0XX+g#",
        "#1XX%.#",
        "#^.L..#",
        "###E###",
    });
    // The echo tells less than the object list: both unit types print as o, and a door and an
    // entry door both print as L. That is why the objects are checked by class below.
    EXPECT_EQ(echo, "#######\n"
                    "#oXX+ #\n"
                    "#oXX% #\n"
                    "#^ L  #\n"
                    "###L###\n");
    // Live list in scan order: unit 0, secret, medkit, unit 1, camera, door, entry door.
    ASSERT_EQ(mGame->mObjects.size(), 7u);
    // dynamic_cast gives null for an object of another class, so the single ASSERT_TRUE below
    // proves both the classes and their order.
    auto* unit0 = dynamic_cast<Playable*>(mGame->mObjects[0]);
    auto* secret = dynamic_cast<Secret*>(mGame->mObjects[1]);
    auto* medkit = dynamic_cast<Medkit*>(mGame->mObjects[2]);
    auto* unit1 = dynamic_cast<Playable*>(mGame->mObjects[3]);
    auto* camera = dynamic_cast<Camera*>(mGame->mObjects[4]);
    auto* door = dynamic_cast<Door*>(mGame->mObjects[5]);
    auto* entry = dynamic_cast<EntryDoor*>(mGame->mObjects[6]);
    ASSERT_TRUE(unit0 && secret && medkit && unit1 && camera && door && entry);
    // The cast to Door would also accept a derived class, so this shows that the L tile made a
    // plain door.
    EXPECT_EQ(dynamic_cast<EntryDoor*>(door), nullptr);
    EXPECT_EQ(unit0->mType, 0);
    EXPECT_EQ(unit1->mType, 1);
    EXPECT_EQ(unit0->mPosition, Vector(32, 32));
    // Positions are in pixels at 32 to a tile: the red square starts at tile (2, 1), hence (64,
    // 32).
    EXPECT_EQ(secret->mPosition, Vector(64, 32));
    EXPECT_EQ(secret->mSize, Vector(64, 64)) << "a 2 x 2 red square is one secret";
    EXPECT_EQ(medkit->mPosition, Vector(128, 32));
    EXPECT_EQ(camera->mMount, 1) << "black on the left";
    EXPECT_EQ(door->mOrientation, OrientationVertical) << "floor left and right of (3, 3)";
    EXPECT_EQ(entry->mOrientation, OrientationHorizontal);
    EXPECT_TRUE(door->IsLocked());
    EXPECT_EQ(mGame->mLevel, 1);
    EXPECT_EQ(mGame->mStatus, StatusPlaying);
    EXPECT_FLOAT_EQ(mGame->mTimeLeft, 180.0f);
}

TEST_F(LevelLoadTest, ColoursOutsideTheLegendEchoTheirValue)
{
    // (7, 131, 5, 254) is not a unit (alpha); a transparent pixel is 0; orange is floor.
    std::vector<unsigned char> rgba = {7, 131, 5, 254, 0, 0, 0, 0, 255, 144, 0, 255, 1, 2, 3, 255};
    // An unknown colour prints as one hex number with red in the lowest byte, so 7, 131, 5, 254
    // becomes fe058307. Leading zeros are not printed, so the transparent pixel adds a lone 0, and
    // the % after it is the orange pixel.
    EXPECT_EQ(EchoPixels(4, 1, rgba), "fe0583070%ff030201\n");
    EXPECT_TRUE(mGame->mObjects.empty());
    EXPECT_EQ(mGame->GetTileIndex(1, 0), 4);
    EXPECT_FALSE(Solid(mGame->Clr(0, 0)));
}

TEST_F(LevelLoadTest, UnitColourIgnoresRedChannel)
{
    std::vector<unsigned char> rgba = {0, 131, 5, 255, 200, 131, 5, 255};
    // Green 131, blue 5 and alpha 255 make a unit whatever the red value is; red itself becomes
    // mType, hence 200 for the second pixel.
    EXPECT_EQ(EchoPixels(2, 1, rgba), "oo\n");
    ASSERT_EQ(mGame->mObjects.size(), 2u);
    EXPECT_EQ(static_cast<Playable*>(mGame->mObjects[1])->mType, 200);
}

TEST_F(LevelLoadTest, DoorOrientation)
{
    struct Case
    {
        std::vector<std::string> rows;
        int orientation; // 0: cannot orient
    } cases[] = {
        {{".#.", ".L.", ".#."}, OrientationVertical},
        {{"##.", "#L.", "..."}, OrientationHorizontal}, // left and right are tested first
        {{"...", ".LL", "..."}, OrientationHorizontal}, // another door attaches
        {{"...", ".LE", "..."}, OrientationHorizontal}, // so does an entry door
        {{"...", ".L.", "..."}, 0},
    };
    for (const Case& c : cases)
    {
        std::string echo = Echo(c.rows);
        Door* door = At<Door>(1, 1);
        if (c.orientation == 0)
        {
            EXPECT_EQ(door, nullptr);
            // The message is printed in the middle of the row, without a line break, and the L
            // still follows it.
            EXPECT_EQ(echo, "   \n Cannot orient doorL \n   \n");
        }
        else
        {
            ASSERT_NE(door, nullptr) << c.rows[1];
            EXPECT_EQ(door->mOrientation, c.orientation) << c.rows[0] << "|" << c.rows[1];
        }
    }
}

TEST_F(LevelLoadTest, DoorOnTheBorderWithNothingAttachingStillEndsItsRow)
{
    // The door's left and upper neighbours lie outside the picture and count as nothing to attach
    // to.
    EXPECT_EQ(Echo({"L.", ".."}), "Cannot orient doorL \n  \n");
}

TEST_F(LevelLoadTest, SecretsFromTopLeftCornersOfRedAreas)
{
    // A corner is a red tile with no red to its left or above. In the lower shape (1, 3) and (0,
    // 4) qualify but (1, 4) does not, as it has red on its left. Measured down from (1, 3) and
    // right from (0, 4), both secrets cover tile (1, 4).
    Load({"XXX.", "XXX.", "....", ".X..", "XX.."});
    std::vector<Secret*> secrets = All<Secret>();
    ASSERT_EQ(secrets.size(), 3u);
    EXPECT_EQ(secrets[0]->mPosition, Vector(0, 0));
    EXPECT_EQ(secrets[0]->mSize, Vector(96, 64)) << "3 x 2 rectangle";
    // The L shape has two top-left corners, each measured along its own row and column.
    EXPECT_EQ(secrets[1]->mPosition, Vector(32, 96));
    EXPECT_EQ(secrets[1]->mSize, Vector(32, 64));
    EXPECT_EQ(secrets[2]->mPosition, Vector(0, 128));
    EXPECT_EQ(secrets[2]->mSize, Vector(64, 32));
}

TEST_F(LevelLoadTest, CameraMountsAndPositions)
{
    struct Case
    {
        std::vector<std::string> rows;
        int mount;
        // The camera sits 7 pixels beyond the tile edge, inside the wall it hangs on, and halfway
        // along that edge: for tile (1, 1), x is 32 - 7 on the left and 64 + 7 = 32 + 39 on the
        // right. It faces away from the wall.
        Vector position;
        Vector facing;
    } cases[] = {
        {{"...", "#^#", ".#."}, 1, {32 - 7, 32 + 16}, {1, 0}}, // left wins over right and below
        {{"...", ".^#", "..."}, 2, {32 + 39, 32 + 16}, {-1, 0}},
        {{".#.", ".^.", ".#."}, 4, {32 + 16, 32 - 7}, {0, 1}}, // above wins over below
        {{"...", ".^.", ".#."}, 3, {32 + 16, 32 + 39}, {0, -1}},
    };
    for (const Case& c : cases)
    {
        Load(c.rows);
        std::vector<Camera*> cameras = All<Camera>();
        ASSERT_EQ(cameras.size(), 1u);
        EXPECT_EQ(cameras[0]->mMount, c.mount);
        EXPECT_EQ(cameras[0]->mPosition, c.position);
        EXPECT_EQ(cameras[0]->mDesiredPosition, c.position);
        EXPECT_EQ(cameras[0]->mFacing, c.facing);
    }
    // Without a black neighbour there is no camera, but the echo stays.
    EXPECT_EQ(Echo({"...", ".^.", "..."}), "   \n ^ \n   \n");
    EXPECT_TRUE(All<Camera>().empty());
}

TEST_F(LevelLoadTest, WallPiecesByNeighbours)
{
    // The centre wall's neighbours: L, R, U, D; '#' attaches, so do doors and entry doors.
    struct Case
    {
        std::vector<std::string> rows;
        // The number is column + 16 * row in a texture of 16 x 16 tiles. Walls with at least one
        // attaching neighbour use column 1, with the row telling which sides attach (161 = 10 * 16
        // + 1 for four sides); a lone wall is 3.
        int index;
    } cases[] = {
        {{"...", "###", "..."}, 1},   {{".#.", ".#.", ".#."}, 17},  {{"...", "##.", ".#."}, 33},
        {{"...", ".##", ".#."}, 49},  {{".#.", "##.", "..."}, 65},  {{".#.", ".##", "..."}, 81},
        {{"...", "###", ".#."}, 97},  {{".#.", "##.", ".#."}, 113}, {{".#.", "###", "..."}, 129},
        {{".#.", ".##", ".#."}, 145}, {{".#.", "###", ".#."}, 161}, {{"...", "##.", "..."}, 177},
        {{".#.", ".#.", "..."}, 193}, {{"...", ".##", "..."}, 209}, {{"...", ".#.", ".#."}, 225},
        {{"...", ".#.", "..."}, 3},   {{".L.", "E#L", ".E."}, 161}, {{"g%g", "%#%", "g%g"}, 3},
    };
    for (const Case& c : cases)
    {
        Load(c.rows);
        EXPECT_EQ(mGame->GetWallIndex(1, 1), c.index)
            << c.rows[0] << "|" << c.rows[1] << "|" << c.rows[2];
        // For a wall tile the general lookup has to agree with the wall lookup.
        EXPECT_EQ(mGame->GetTileIndex(1, 1), c.index);
    }
}

TEST_F(LevelLoadTest, OutsideTheImageNothingAttachesAndNothingIsSolid)
{
    Load({"#.", ".."});
    EXPECT_EQ(mGame->GetWallIndex(0, 0), 3) << "a lone wall in the corner";
    EXPECT_EQ(mGame->Clr(-1, 0), 0u);
    EXPECT_EQ(mGame->Clr(0, 2), 0u);
    EXPECT_TRUE(Solid(mGame->Clr(0, 0)));
    EXPECT_FALSE(Solid(mGame->Clr(5, 5)));
    // Doors attach for wall pieces but are not solid in the image.
    Load({"#L#"});
    // Only the door on the right attaches, which gives the same piece as a wall on the right.
    EXPECT_EQ(mGame->GetWallIndex(0, 0), 209);
    EXPECT_FALSE(Solid(mGame->Clr(1, 0)));
    EXPECT_TRUE(AttachWall(mGame->Clr(1, 0)));
}

TEST_F(LevelLoadTest, TileIndexAndGeometry)
{
    Load({".g", "##"});
    EXPECT_EQ(mGame->GetTileIndex(0, 0), 4);
    EXPECT_EQ(mGame->GetTileIndex(1, 0), 6);
    Vector v[6], t[6];
    mGame->SetTile(1, 0, v, t);
    // Two triangles that share the diagonal from (0, 0) to (1, 1), in the order SetTile writes
    // them.
    const Vector corners[6] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}, {1, 1}, {0, 0}};
    for (int k = 0; k < 6; k++)
    {
        EXPECT_EQ(v[k], Vector(32 * (1 + corners[k].x), 32 * corners[k].y));
        // Tile 6 is column 6, row 0, so its texture corners run from 6/16 to 7/16 across and from
        // 0 to 1/16 down.
        EXPECT_EQ(t[k], Vector((6 + corners[k].x) / 16, corners[k].y / 16)) << k;
    }
    // Wall piece 1 is column 1, row 0; piece 17 is column 1, row 1.
    mGame->SetTile(0, 1, v, t);
    EXPECT_EQ(mGame->GetTileIndex(0, 1), 209);
    // The wall attaches only on its right: 209 = 13 * 16 + 1, which is column 1, row 13.
    EXPECT_EQ(t[0], Vector(1 / 16.0f, 13 / 16.0f));
}

TEST_F(LevelLoadTest, ReloadRebuildsFromTheFile)
{
    Load({"0L#", "..."});
    Door* door = At<Door>(1, 0);
    ASSERT_NE(door, nullptr);
    // The door, the clock and the status are all changed first, so that values left over from the
    // first load would show after the second.
    door->TryUnlock();
    mGame->mTimeLeft = 3;
    mGame->mStatus = StatusFailed;
    vktest::ConfigFolderScope scope(mDir.Path());
    mGame->LoadLevel(1);
    // The door is looked up again, because the old pointer belongs to the objects of the first
    // load.
    EXPECT_TRUE(At<Door>(1, 0)->IsLocked());
    EXPECT_EQ(mGame->mStatus, StatusPlaying);
    EXPECT_FLOAT_EQ(mGame->mTimeLeft, 180);
    EXPECT_TRUE(mGame->mDeadObjects.empty());
}

using LevelLoadDeathTest = LevelLoadTest;

// googletest runs suites whose name ends in DeathTest before the others; the alias gives this test
// such a name with the same fixture.
TEST_F(LevelLoadDeathTest, MissingOrNonRgbaLevelEndsTheProcess)
{
    vktest::ConfigFolderScope scope(mDir.Path());
    // The call runs in a child process, so the abort does not end the test run. No level7.png was
    // written, so the placeholder is loaded and fails the RGBA assertion. The pattern is matched
    // against stderr, and (.|\n)* lets it span the lines between the two messages.
    EXPECT_DEATH(mGame->LoadLevel(7),
                 "Failed to load image: level7.png, using placeholder(.|\n)*Assertion "
                 "'mImage->internalFormat == GL_RGBA' failed at src/game/gamestate:[0-9]+ in "
                 "LoadLevel");
}
