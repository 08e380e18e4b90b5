// The level checker: each rule on a tiny level drawn from rows of characters (what it names,
// where, and whether it is an error), the files it refuses before the loader sees them, the
// picture it loads being the game's own, and the idle squad's runs and summary line.
#include <gtest/gtest.h>

#include <GL/gl.h>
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
       "colour #000000 with alpha 0 (here and at 1 more place) is not in the legend"}}},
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
    {"two secrets, the second walled in",
     With({{5, "#.0...+.###"}, {6, "#.....XX#X#"}}),
     {{LevelCheckRule::SecretReach, false, 9, 6,
       "no intruder can reach the secret of 1 x 1 tiles here from any entry door, even through "
       "broken doors. The level can still be lost: intruders make for the first secret of the "
       "level, at (6, 6), and can reach it."}}},
    {"two secrets, the first walled in",
     With({{4, "^.......###"}, {5, "#.0...+.#X#"}, {6, "#.....XX###"}}),
     {{LevelCheckRule::SecretReach, false, 9, 5,
       "no intruder can reach the secret of 1 x 1 tiles here from any entry door, even through "
       "broken doors, yet intruders make for it, the first secret of the level (top row "
       "first), and never for the one at (6, 6) that they could reach"}}},
    {"two secrets, both walled in",
     With({{3, "###########"}, {4, "^.......###"}, {5, "#.0...+.#X#"}, {6, "#.....XX###"}}),
     {{LevelCheckRule::SecretReach, false, 9, 5,
       "the secret of 1 x 1 tiles here from any entry door, even through broken doors, nor "
       "any other secret, so the level cannot be lost"},
      {LevelCheckRule::SecretReach, false, 6, 6,
       "the secret of 2 x 1 tiles here from any entry door, even through broken doors, nor any "
       "other secret, so the level cannot be lost"}}},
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
    {
        // A palette picture without transparency decodes to RGB: kept from its header's kind.
        std::string bytes = vktest::ReadFileBytes(vktest::TestDataPath("pngsuite/basn3p08.png"));
        ASSERT_FALSE(bytes.empty());
        mDir.Write("palette.png", bytes);
        // A file of a few dozen bytes whose header claims 8192 x 8192: the huge level's header
        // with its size changed; nothing after it is read.
        std::string huge = vktest::ReadFileBytes(mDir.File("huge.png"));
        std::string claim = huge.substr(0, 16) + std::string("\0\0\x20\0\0\0\x20\0", 8) +
                            huge.substr(24, 9) + "no pixel data follows";
        mDir.Write("claim.png", claim);
    }
    struct
    {
        std::string file;
        const char* words;
    } cases[] = {
        {mDir.File("missing.png"), "cannot be read: No such file or directory"},
        {mDir.Path(), "cannot be read: it is not a plain file"},
        {mDir.File("text.png"), "is not a PNG file: the game refuses it: a per-user level1.png "
                                "or level2.png gives way to the shipped level of that number, "
                                "a file in levels/ is listed greyed."},
        {mDir.File("damaged.png"), "is a damaged PNG file that does not decode: the game refuses "
                                   "it: a per-user level1.png or level2.png gives way to the "
                                   "shipped level of that number"},
        {rgb, "is an RGB picture without alpha, not 8-bit RGBA: the game refuses it: a per-user "
              "level1.png or level2.png gives way to the shipped level of that number"},
        {mDir.File("palette.png"), "is a palette picture without transparency, not 8-bit RGBA"},
        {mDir.File("huge.png"), "is 300 x 1 tiles, far more than the game loads (256 a side): "
                                "the game refuses it: a per-user level1.png or level2.png"},
        {mDir.File("claim.png"), "is 8192 x 8192 tiles, far more than the game loads"},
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

// Where the loader places every tile, the checker's picture is the game's own echo; where it
// cannot, the tile is a '?' and the row keeps its width, where the loader prints a colour's
// value or a message in the middle of the row.
TEST_F(LevelCheckTest, ThePictureIsWholeWithAQuestionMarkWhereTheLoaderPlacesNothing)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        std::vector<std::pair<int, int>> unplaced; // (x, y) of the '?' tiles
    };
    const Case cases[] = {
        {"clean", kClean, {}},
        {"colour outside the legend", With({{1, "#.?.......#"}}), {{2, 1}}},
        {"door with nothing to attach to", With({{5, "#.0.L.+...#"}}), {{4, 5}}},
        {"entry door with nothing to attach to", With({{5, "#.0.E.+...#"}}), {{4, 5}}},
        {"camera with no wall", With({{5, "#.0.^.+...#"}}), {{4, 5}}},
        {"all three", With({{1, "#?........#"}, {5, "#.0.^.L...#"}}), {{1, 1}, {4, 5}, {6, 5}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("level1.png"), c.rows));
        std::vector<LevelCheckProblem> problems;
        ImageData* picture = levelcheck_ReadPicture(mDir.File("level1.png").c_str(), &problems);
        ASSERT_NE(picture, nullptr);
        std::vector<std::string> drawn = levelcheck_Picture(picture);

        // The game's echo of the same picture, row by row.
        testing::internal::CaptureStdout();
        mGame->LoadLevel(1);
        std::string echo = testing::internal::GetCapturedStdout();
        std::vector<std::string> echoRows;
        for (size_t from = 0, to; (to = echo.find('\n', from)) != std::string::npos; from = to + 1)
            echoRows.push_back(echo.substr(from, to - from));

        ASSERT_EQ(drawn.size(), c.rows.size());
        ASSERT_EQ(echoRows.size(), c.rows.size());
        for (size_t y = 0; y < drawn.size(); y++)
        {
            ASSERT_EQ(drawn[y].size(), c.rows[y].size()) << drawn[y];
            bool unplacedInRow = false;
            for (size_t x = 0; x < drawn[y].size(); x++)
            {
                bool unplaced = false;
                for (auto at : c.unplaced)
                    unplaced = unplaced || (at.first == static_cast<int>(x) &&
                                            at.second == static_cast<int>(y));
                unplacedInRow = unplacedInRow || unplaced;
                EXPECT_EQ(drawn[y][x] == '?', unplaced) << x << ", " << y << ": " << drawn[y];
            }
            // Rows the loader places whole read the same in both.
            if (!unplacedInRow)
            {
                EXPECT_EQ(drawn[y], echoRows[y]);
            }
        }
        imageloader_destroy(picture);
    }
}

// The report is what the command line prints, line for line: the picture, the key under it,
// the problems, the idle squad's line; a file refused unread gives its one error alone.
TEST_F(LevelCheckTest, TheReportsLinesArePictureKeyProblemsAndIdleLine)
{
    std::vector<std::string> rows = With({{1, "#.?.......#"}, {5, "#.0.L.+...#"}});
    ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("level1.png"), rows));
    LevelCheckReport report = levelcheck_ReportFile(mDir.File("level1.png").c_str(), false);
    ASSERT_EQ(report.picture.size(), rows.size());
    EXPECT_EQ(report.picture[1], "# ?       #");
    EXPECT_EQ(report.picture[5], "# o ? +   #");
    ASSERT_EQ(report.problems.size(), 2u);
    EXPECT_FALSE(report.HasErrors());
    EXPECT_TRUE(report.idle.empty());
    std::vector<std::string> lines = levelcheck_Lines(report);
    ASSERT_EQ(lines.size(), rows.size() + 1 + 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + rows.size()), report.picture);
    EXPECT_EQ(lines[rows.size()], kLevelCheckKey);
    EXPECT_NE(lines[rows.size()].find("? a tile the game cannot place"), std::string::npos);
    EXPECT_EQ(lines[rows.size() + 1], levelcheck_Format(report.problems[0]));
    EXPECT_EQ(lines[rows.size() + 2], levelcheck_Format(report.problems[1]));

    // With the runs, their line comes last; the level is as clean as kClean, so it is played.
    report = levelcheck_ReportFile(mDir.File("level1.png").c_str(), true);
    EXPECT_EQ(report.idle.rfind("idle squad: ", 0), 0u) << report.idle;
    EXPECT_EQ(levelcheck_Lines(report).back(), report.idle);

    // A picture held in memory gives the same report as its file.
    std::vector<unsigned char> pixels = vktest::LevelPixels(rows);
    ImageData held{static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), GL_RGBA,
                   pixels.data()};
    LevelCheckReport fromMemory = levelcheck_ReportPicture(&held, false);
    EXPECT_EQ(levelcheck_Lines(fromMemory),
              levelcheck_Lines(levelcheck_ReportFile(mDir.File("level1.png").c_str(), false)));

    // Intruders make for the first secret alone: when none can reach it, no run is played.
    ASSERT_TRUE(
        vktest::WriteLevelPng(mDir.File("first.png"),
                              With({{4, "^.......###"}, {5, "#.0...+.#X#"}, {6, "#.....XX###"}})));
    EXPECT_EQ(levelcheck_ReportFile(mDir.File("first.png").c_str(), true)
                  .idle.rfind("idle squad: not played: intruders make only for the first secret, "
                              "at (9, 5), which none can reach",
                              0),
              0u);

    mDir.Write("text.png", "no picture\n");
    report = levelcheck_ReportFile(mDir.File("text.png").c_str(), true);
    EXPECT_TRUE(report.picture.empty());
    EXPECT_TRUE(report.HasErrors());
    ASSERT_EQ(levelcheck_Lines(report).size(), 1u);
    EXPECT_EQ(levelcheck_Lines(report)[0].rfind("error: " + mDir.File("text.png"), 0), 0u);
}

TEST_F(LevelCheckTest, ColoursReadAsPaintProgramsShowThem)
{
    struct Case
    {
        unsigned char r, g, b, a;
        const char* text;
    };
    const Case cases[] = {
        {128, 64, 32, 255, "colour #804020 is not in the legend"},
        {0, 0, 0, 0, "colour #000000 with alpha 0 is not in the legend"},
        {255, 0, 0, 128, "colour #FF0000 with alpha 128 is not in the legend"},
        {10, 171, 205, 254, "colour #0AABCD with alpha 254 is not in the legend"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<unsigned char> pixels = vktest::LevelPixels(kClean);
        unsigned char* at = &pixels[(1 * kClean[0].size() + 4) * 4];
        at[0] = c.r, at[1] = c.g, at[2] = c.b, at[3] = c.a;
        ASSERT_TRUE(vktest::WriteRgbaPng(mDir.File("level1.png"),
                                         static_cast<int>(kClean[0].size()),
                                         static_cast<int>(kClean.size()), pixels));
        LevelCheckReport report = levelcheck_ReportFile(mDir.File("level1.png").c_str(), false);
        ASSERT_EQ(report.problems.size(), 1u);
        EXPECT_EQ(report.problems[0].x, 4);
        EXPECT_EQ(report.problems[0].y, 1);
        EXPECT_EQ(report.problems[0].text.rfind(c.text, 0), 0u) << report.problems[0].text;
        EXPECT_EQ(report.picture[1][4], '?');
    }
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
    EXPECT_GT(idle.shortest, 9.0f); // the latest run's intruder comes at 10 - 2/3 s
    EXPECT_LT(idle.longest, 20.0f);
    // The runs start the entry door's timer 0, 1/3 and 2/3 s along: its intruder comes in that
    // much sooner, and with nobody to stop it, reaches the secret that much sooner.
    EXPECT_FLOAT_EQ(idle.phaseStep, 1.0f / 3.0f);
    EXPECT_NEAR(idle.longest - idle.shortest, 2.0f / 3.0f, 1.5f / 60.0f);

    // A single run is the fresh game's, played in this process as the others are elsewhere.
    LevelCheckIdle one = levelcheck_IdleSquad(World(), near, 1, 1200);
    EXPECT_EQ(one.lost, 1);
    EXPECT_FLOAT_EQ(one.shortest, idle.longest);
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

// Intruders that never reach the secret pile up, each searching its way again and again; a run
// stops once more than kLevelCheckMaxIntruders are in play, and says so.
TEST_F(LevelCheckTest, IdleSquadStopsARunOnceTheCrowdGrowsTooLarge)
{
    // Three entry doors let in three intruders every 10 s; the secret is walled in.
    ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("crowd.png"), {
                                                                  "#########",
                                                                  "#0......#",
                                                                  "#.......#",
                                                                  "#....####",
                                                                  "#....#X##",
                                                                  "#....####",
                                                                  "#.......#",
                                                                  "#E#E#E###",
                                                                  "#########",
                                                              }));
    std::vector<LevelCheckProblem> problems;
    ImageData* crowd = levelcheck_ReadPicture(mDir.File("crowd.png").c_str(), &problems);
    ASSERT_NE(crowd, nullptr);
    LevelCheckIdle idle = levelcheck_IdleSquad(World(), crowd, 2, 10800);
    EXPECT_EQ(idle.lost, 0);
    EXPECT_EQ(idle.stopped, 2);
    // The seventh wave makes 21: 70 s, less the later run's head start of 0.5 s.
    EXPECT_NEAR(idle.stoppedAfter, 69.5f, 0.1f);
    EXPECT_NE(levelcheck_IdleLine(idle).find("held for at least 69.5 s"), std::string::npos)
        << levelcheck_IdleLine(idle);
    imageloader_destroy(crowd);
}

TEST(LevelCheckIdleLine, SaysTheShortestRunAndTheSpread)
{
    struct
    {
        LevelCheckIdle idle;
        const char* line;
    } cases[] = {
        {{8, 0, 0, 0, 0.125f},
         "idle squad: held for 180 s (8 runs, the entry doors' timers started 0 to 0.875 s "
         "along: none lost)"},
        {{8, 8, 46.2f, 47.2f, 0.125f},
         "idle squad: lost after 46.2 s (8 runs, the entry doors' timers started 0 to 0.875 s "
         "along: 8 lost, from 46.2 to 47.2 s)"},
        {{4, 3, 90.0f, 120.5f, 0.25f},
         "idle squad: lost after 90.0 s (4 runs, the entry doors' timers started 0 to 0.75 s "
         "along: 3 lost, from 90.0 to 120.5 s, 1 held for 180 s)"},
        {{1, 1, 12.0f, 12.0f, 1.0f},
         "idle squad: lost after 12.0 s (1 run: 1 lost, from 12.0 to 12.0 s)"},
        {{8, 0, 0, 0, 0.125f, 8, 69.1f},
         "idle squad: held for at least 69.1 s (8 runs, the entry doors' timers started 0 to "
         "0.875 s along: none lost, 8 stopped once more than 20 intruders were in play, the "
         "first after 69.1 s)"},
        {{8, 5, 30.0f, 41.5f, 0.125f, 2, 100.0f},
         "idle squad: lost after 30.0 s (8 runs, the entry doors' timers started 0 to 0.875 s "
         "along: 5 lost, from 30.0 to 41.5 s, 1 held for 180 s, 2 stopped once more than 20 "
         "intruders were in play, the first after 100.0 s)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(levelcheck_IdleLine(c.idle), c.line);
}
