// The level checker: each rule on a tiny level drawn from rows of characters (what it names,
// where, and whether it is an error), the files it refuses before the loader sees them, the
// picture it loads being the game's own, and the idle squad's runs and summary line.
#include <gtest/gtest.h>

#include <cstdio>
#include <png.h>
#include <string>
#include <vector>

#include "game/tools/levelcheck.h"
#include "glfixture.h"
#include "levelworld.h"

namespace
{
// A level with nothing wrong: an entry door in a wall with wall below it and open floor above,
// a door into the squad's room, a unit, a medkit, a camera on a wall and the secret.
const std::vector<std::string> kClean = {
    "###########", // 0
    "#.........#", // 1
    "#.......#E#", // 2: the entry door at (9, 2)
    "##L########", // 3: the door at (2, 3)
    "^.........#", // 4: the camera at (0, 4) hangs on the wall below it
    "#.0...+...#", // 5
    "#......XX.#", // 6
    "###########", // 7
};

// kClean with some rows replaced.
std::vector<std::string> With(std::vector<std::pair<int, std::string>> rows)
{
    std::vector<std::string> level = kClean;
    for (auto& row : rows)
        level[row.first] = row.second;
    return level;
}

struct Expected
{
    LevelCheckRule rule;
    bool error;
    int x, y;
    const char* words; // a part of the line that says what goes wrong
};

struct RuleCase
{
    const char* name;
    std::vector<std::string> rows;
    std::vector<Expected> problems; // all of them, in order
};

const RuleCase kRules[] = {
    {"clean", kClean, {}},
    {"colour outside the legend",
     With({{1, "#.?.......#"}, {4, "^.......?.#"}}),
     {{LevelCheckRule::Colour, false, 2, 1,
       "colour 0 (R 0, G 0, B 0, A 0) (here and at 1 more place) is not in the "
       "legend"}}},
    {"door with nothing to attach to",
     With({{5, "#.0.L.+...#"}}),
     {{LevelCheckRule::DoorOrientation, false, 4, 5, "the door has no wall, door or entry door"}}},
    {"entry door with nothing to attach to",
     With({{5, "#.0.E.+...#"}}),
     {{LevelCheckRule::DoorOrientation, false, 4, 5,
       "makes no entry door: no intruder comes in here"}}},
    {"entry door with floor below",
     With({{3, "##L######.#"}}),
     {{LevelCheckRule::EntryBelow, false, 9, 2, "the tile below the entry door is not wall"}}},
    {"the only way in leads through an entry door",
     With({{3, "#########.#"}}),
     {{LevelCheckRule::EntryBelow, false, 9, 2, "the tile below the entry door is not wall"},
      {LevelCheckRule::SecretReach, false, 7, 6,
       "no intruder can reach the secret from any entry door"}}},
    {"entry door whose intruders appear in a wall",
     With({{1, "#........##"}}),
     {{LevelCheckRule::Spawn, false, 9, 2, "at tile (9, 1), which is not open ground"}}},
    {"entry door whose intruders appear outside the picture",
     With({{0, "#########E#"}, {1, "#........##"}, {2, "#.......###"}}),
     {{LevelCheckRule::Spawn, false, 9, 0, "at tile (9, -1), which is outside the picture"},
      {LevelCheckRule::SecretReach, false, 7, 6,
       "no intruder can reach the secret from any entry door"}}},
    {"secret walled in",
     With({{4, "^.......###"}, {5, "#.0...+.#X#"}, {6, "#.......###"}}),
     {{LevelCheckRule::SecretReach, false, 9, 5,
       "no intruder can reach the secret from any entry door"}}},
    {"no entry door",
     With({{2, "#.......###"}}),
     {{LevelCheckRule::SecretReach, false, 7, 6, "the level has no entry door"}}},
    {"unit walled in",
     With({{4, "^.....###.#"}, {5, "#.+...#0#.#"}, {6, "#..XX.###.#"}}),
     {{LevelCheckRule::UnitReach, false, 7, 5, "the unit can reach no medkit and no door"}}},
    {"camera with no wall beside it",
     With({{5, "#.0.^.+...#"}}),
     {{LevelCheckRule::Camera, false, 4, 5, "the camera has no wall"}}},
    {"unit types the game does not know",
     With({{5, "#.0.2.+.9.#"}}),
     {{LevelCheckRule::UnitType, false, 4, 5, "the unit has type 2"},
      {LevelCheckRule::UnitType, false, 8, 5, "the unit has type 9"}}},
    {"no unit",
     With({{5, "#.....+...#"}}),
     {{LevelCheckRule::NoUnit, true, -1, -1, "the level has no unit"}}},
    {"no secret",
     With({{6, "#.........#"}}),
     {{LevelCheckRule::NoSecret, true, -1, -1, "the level has no secret"}}},
    {"wider than the window",
     {"########################################", "#0.....................................#",
      "#X.....................................#", "########################################"},
     {{LevelCheckRule::Size, true, -1, -1, "the level is 40 x 4 tiles, more than the 39 x 22"},
      {LevelCheckRule::SecretReach, false, 1, 2, "the level has no entry door"},
      {LevelCheckRule::UnitReach, false, 1, 1, "the unit can reach no medkit and no door"}}},
};

class LevelCheckTest : public LevelWorldTest
{
protected:
    // Loads the picture as the game loads a level (its picture printed aside) and checks it.
    std::vector<LevelCheckProblem> Check(const std::vector<std::string>& rows)
    {
        testing::internal::CaptureStdout();
        Load(rows);
        testing::internal::GetCapturedStdout();
        return levelcheck_Check(World());
    }
};
} // namespace

TEST_F(LevelCheckTest, EachRuleNamesItsPlaceAndWhatGoesWrong)
{
    for (const RuleCase& rule : kRules)
    {
        SCOPED_TRACE(rule.name);
        std::vector<LevelCheckProblem> found = Check(rule.rows);
        std::string all;
        for (const LevelCheckProblem& p : found)
            all += levelcheck_Format(p) + "\n";
        ASSERT_EQ(found.size(), rule.problems.size()) << all;
        for (size_t i = 0; i < found.size(); i++)
        {
            EXPECT_EQ(found[i].rule, rule.problems[i].rule) << all;
            EXPECT_EQ(found[i].error, rule.problems[i].error) << all;
            EXPECT_EQ(found[i].x, rule.problems[i].x) << all;
            EXPECT_EQ(found[i].y, rule.problems[i].y) << all;
            EXPECT_NE(found[i].text.find(rule.problems[i].words), std::string::npos) << all;
        }
    }
}

TEST_F(LevelCheckTest, CheckingLeavesTheLevelAsLoaded)
{
    Check(kClean);
    for (Door* door : All<Door>())
    {
        EXPECT_TRUE(door->IsLocked());
        EXPECT_FALSE(door->IsBroken());
    }
    EXPECT_EQ(mGame->mObjects.size(), 6u); // entry door, door, camera, unit, medkit, secret
}

TEST(LevelCheckFormat, LinesStartWithTheSeverityAndNameThePlace)
{
    EXPECT_EQ(levelcheck_Format({LevelCheckRule::NoUnit, true, -1, -1, "no unit."}),
              "error: no unit.");
    EXPECT_EQ(levelcheck_Format({LevelCheckRule::Camera, false, 0, 12, "a camera."}),
              "warning: (0, 12): a camera.");
}

TEST_F(LevelCheckTest, FilesTheLoaderCannotTakeAreRefusedWithTheirName)
{
    std::string rgb = mDir.File("rgb.png");
    {
        std::string bytes = vktest::EncodePng(2, 1, PNG_COLOR_TYPE_RGB, {0, 0, 0, 255, 255, 255});
        mDir.Write("rgb.png", bytes);
    }
    mDir.Write("text.png", "not a picture at all\n");
    std::string png = vktest::EncodePng(1, 1, PNG_COLOR_TYPE_RGBA, {0, 0, 0, 255});
    mDir.Write("damaged.png", png.substr(0, png.size() / 2));
    ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("huge.png"), {std::string(300, '#')}));
    struct
    {
        std::string file;
        const char* words;
    } cases[] = {
        {mDir.File("missing.png"), "cannot be read: No such file or directory"},
        {mDir.Path(), "cannot be read: it is not a plain file"},
        {mDir.File("text.png"), "is not a PNG file"},
        {mDir.File("damaged.png"), "is a damaged PNG file"},
        {rgb, "is an RGB picture without alpha, not 8-bit RGBA"},
        {mDir.File("huge.png"), "is 300 x 1 tiles, far more than the game loads"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::vector<LevelCheckProblem> problems;
        EXPECT_EQ(levelcheck_ReadPicture(c.file.c_str(), &problems), nullptr);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_TRUE(problems[0].error);
        EXPECT_EQ(problems[0].text.rfind(c.file, 0), 0u) << problems[0].text;
        EXPECT_NE(problems[0].text.find(c.words), std::string::npos) << problems[0].text;
    }
}

TEST_F(LevelCheckTest, LoadsThePictureAsTheGameDoes)
{
    std::vector<std::string> rows = With({{1, "#.?.......#"}, {5, "#.0.L.+...#"}});
    testing::internal::CaptureStdout();
    Load(rows);
    std::string game = testing::internal::GetCapturedStdout();
    size_t objects = mGame->mObjects.size();

    std::vector<LevelCheckProblem> problems;
    ImageData* picture = levelcheck_ReadPicture(mDir.File("level1.png").c_str(), &problems);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(problems.empty());
    testing::internal::CaptureStdout();
    mGame->LoadLevelImage(1, picture);
    std::string checker = testing::internal::GetCapturedStdout();
    EXPECT_EQ(checker, game);
    EXPECT_NE(checker.find("Cannot orient doorL"), std::string::npos) << checker;
    EXPECT_EQ(mGame->mObjects.size(), objects);
}

TEST_F(LevelCheckTest, IdleSquadLosesWhereIntrudersWalkToTheSecret)
{
    // The intruder steps out above the entry door, on the 600th tick, next to the secret.
    ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("near.png"), {
                                                                 "#####",
                                                                 "#.XX#",
                                                                 "#.XX#",
                                                                 "#0#E#",
                                                                 "#####",
                                                             }));
    std::vector<LevelCheckProblem> problems;
    ImageData* near = levelcheck_ReadPicture(mDir.File("near.png").c_str(), &problems);
    ASSERT_NE(near, nullptr);
    LevelCheckIdle idle = levelcheck_IdleSquad(World(), near, 3, 1200);
    EXPECT_EQ(idle.runs, 3);
    EXPECT_EQ(idle.lost, 3);
    EXPECT_GT(idle.shortest, 10.0f);
    EXPECT_LT(idle.longest, 20.0f);
    EXPECT_LE(idle.shortest, idle.longest);
    imageloader_destroy(near);

    // Without an entry door nobody comes.
    ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("calm.png"), {"#####", "#.XX#", "#0###"}));
    ImageData* calm = levelcheck_ReadPicture(mDir.File("calm.png").c_str(), &problems);
    ASSERT_NE(calm, nullptr);
    idle = levelcheck_IdleSquad(World(), calm, 2, 700);
    EXPECT_EQ(idle.runs, 2);
    EXPECT_EQ(idle.lost, 0);
    imageloader_destroy(calm);
}

TEST(LevelCheckIdleLine, SaysTheShortestRunAndTheSpread)
{
    struct
    {
        LevelCheckIdle idle;
        const char* line;
    } cases[] = {
        {{8, 0, 0, 0}, "idle squad: held for 180 s (8 runs, none lost)"},
        {{8, 8, 46.2f, 47.2f},
         "idle squad: lost after 46.2 s (8 runs: 8 lost, from 46.2 to 47.2 s)"},
        {{8, 3, 90.0f, 120.5f},
         "idle squad: lost after 90.0 s (8 runs: 3 lost, from 90.0 to 120.5 s, 5 held for 180 s)"},
        {{1, 1, 12.0f, 12.0f},
         "idle squad: lost after 12.0 s (1 run: 1 lost, from 12.0 to 12.0 s)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(levelcheck_IdleLine(c.idle), c.line);
}
