// Level files beyond the designed two: the progress kept in the options, the listing of the
// custom folder, the rand() sequence kept over a look at a level, the checker's verdict as the
// screens get it, the editor's new level and its text wrapping, and the engine's PNG encoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/options.h"
#include "game/screens/editorstate.h"
#include "game/screens/levelfiles.h"
#include "game/tools/levelcheck.h"
#include "game/tools/levelverdict.h"
#include "game/world/level.h"
#include "levelfixture.h"
#include "render/imageloader.h"
#include "render/pngwriter.h"
#include "tempdir.h"

namespace
{
// Runs the level file code against a temporary config folder, so that what one test saves is not
// there for the next. Levels are drawn as rows of characters, turned into pictures and handed to
// the checker, the encoder or the idle squad job, and the test frees them with
// imageloader_destroy. Options, the installed judge and the rand() sequence are global and outlive
// a test. The fixture resets Options, while the tests that change the other two end by setting a
// null judge or calling srand(1).
class LevelFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder.reset(new vktest::ConfigFolderScope(mDir.Path()));
        Options.Reset();
    }
    void TearDown() override
    {
        // The options go back to their defaults on both sides of a test, so levels marked as won
        // here are not still in memory for whatever runs next.
        Options.Reset();
        mFolder.reset();
    }
    // The caller owns the picture. The width comes from the first row, so there must be at least
    // one row and all must be equally long: three rows of five characters make a 5 by 3 picture of
    // 60 bytes, four to a pixel.
    ImageData* Picture(const std::vector<std::string>& rows)
    {
        std::vector<unsigned char> pixels = vktest::LevelPixels(rows);
        ImageData* picture =
            levelfiles_NewPicture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        memcpy(picture->pixels, pixels.data(), pixels.size());
        return picture;
    }
    // Declared before mFolder so that it is destroyed after it: the directory outlasts the scope
    // that points into it.
    vktest::TempDir mDir;
    std::unique_ptr<vktest::ConfigFolderScope> mFolder;
};
} // namespace

TEST_F(LevelFilesTest, ProgressIsKeptInTheOptionsFileAndReadBack)
{
    struct Case
    {
        const char* mark; // null: nothing marked in this step
        std::vector<std::string> won, notWon;
        const char* saved; // the options file's line afterwards
    };
    // The steps build on one another in one options file, so their order matters. Marking "1"
    // again in the third step neither repeats it nor moves it behind castle.png.
    const std::vector<Case> cases = {
        {"1", {"1"}, {"2", "castle.png"}, "Game_LevelsWon=1"},
        {"castle.png", {"1", "castle.png"}, {"2"}, "Game_LevelsWon=1,castle.png"},
        {"1", {"1", "castle.png"}, {"2"}, "Game_LevelsWon=1,castle.png"},
        // A comma would split the key when it is read again: such a name is never marked.
        {"a,b.png", {"1"}, {"a,b.png", "a", "b.png"}, "Game_LevelsWon=1,castle.png"},
        {"", {"1"}, {""}, "Game_LevelsWon=1,castle.png"},
    };
    for (const Case& c : cases)
    {
        // Nothing here asks for a save, so the reload below finds the mark only if this call wrote
        // the file itself.
        levelfiles_MarkWon(c.mark);
        // Read back as a restart would.
        Options.Reset();
        Options.Load();
        for (const std::string& key : c.won)
            EXPECT_TRUE(levelfiles_IsWon(key)) << "after " << c.mark << ": " << key;
        for (const std::string& key : c.notWon)
            EXPECT_FALSE(levelfiles_IsWon(key)) << "after " << c.mark << ": " << key;
        std::string text;
        FILE* file = fopen(mDir.File("options").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        text = vktest::ReadAll(file);
        fclose(file);
        // The newline makes this a match to the end of the line. Without it "Game_LevelsWon=1"
        // would also be found in "Game_LevelsWon=1,castle.png".
        EXPECT_NE(text.find(std::string(c.saved) + "\n"), std::string::npos) << text;
    }
}

TEST_F(LevelFilesTest, TheFolderListsItsPngFilesByNameInOrder)
{
    EXPECT_TRUE(levelfiles_List().empty()) << "no folder yet";
    ASSERT_TRUE(levelfiles_MakeFolder());
    EXPECT_EQ(levelfiles_Folder(), mDir.Path() + "/levels");
    // Written out of order, so the sorted result is not just the order of creation. The names left
    // out lack the ending, start with a dot or have the ending only in the middle. The content "x"
    // is no picture, which shows that listing goes by name and decodes nothing.
    for (const char* name : {"b.png", "a.png", "notes.txt", ".hidden.png", "c.PNG.bak", "z.png"})
        mDir.Write(std::string("levels/") + name, "x");
    EXPECT_EQ(levelfiles_List(), (std::vector<std::string>{"a.png", "b.png", "z.png"}));
}

// The same seed is drawn from twice, once straight through and once with 100 extra draws after the
// first number. The two lists agree only if the end of the RandHold scope puts the sequence back
// where it was.
TEST(RandHold, ThePlayersSequenceGoesOnAsIfNothingHadDrawnMeanwhile)
{
    srand(7);
    std::vector<int> plain;
    for (int i = 0; i < 5; i++)
        plain.push_back(rand());
    srand(7);
    std::vector<int> held;
    held.push_back(rand());
    {
        RandHold hold;
        for (int i = 0; i < 100; i++)
            rand();
    }
    for (int i = 1; i < 5; i++)
        held.push_back(rand());
    EXPECT_EQ(held, plain);
    // Seed 1 is what the C library uses when srand() was never called, so later tests start from
    // the usual sequence.
    srand(1);
}

TEST_F(LevelFilesTest, TheVerdictIsTheCheckersLinesForAPictureOrAFile)
{
    ImageData* empty = Picture({"#####", "#...#", "#####"});
    // A picture is judged as it is. With a null picture, as further down, the level is read from
    // the path instead.
    std::vector<LevelLine> lines = levelverdict_Judge(empty, "");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[0].error);
    // Comparing rfind(text, 0) with 0 tests for a prefix, which leaves the rest of the checker's
    // wording free.
    EXPECT_EQ(lines[0].text.rfind("error: the level has no unit", 0), 0u) << lines[0].text;
    EXPECT_EQ(levelfiles_FirstError(lines), lines[0].text);
    imageloader_destroy(empty);

    std::vector<LevelLine> missing = levelverdict_Judge(nullptr, mDir.File("none.png"));
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_TRUE(missing[0].error);
    EXPECT_NE(missing[0].text.find("none.png cannot be read"), std::string::npos);

    // Without a judge handed over, nothing is refused.
    levelfiles_SetJudge(nullptr);
    EXPECT_TRUE(levelfiles_Judge(nullptr, mDir.File("none.png")).empty());
    // The judge is a global hook. It is cleared again at the end so that other tests do not get
    // verdicts they did not ask for.
    levelfiles_SetJudge(levelverdict_Judge);
    EXPECT_EQ(levelfiles_Judge(nullptr, mDir.File("none.png")).size(), 1u);
    levelfiles_SetJudge(nullptr);
}

TEST_F(LevelFilesTest, TheEditorsNewLevelIsTheSmallestPlayableOne)
{
    ImageData* level = editor_NewLevel();
    EXPECT_EQ(level->width, kEditorNewWidth);
    EXPECT_EQ(level->height, kEditorNewHeight);
    EXPECT_TRUE(imageloader_IsRgba(level));
    EXPECT_TRUE(levelverdict_Judge(level, "").empty()) << "neither error nor warning";
    int units = 0, secrets = 0, entries = 0;
    for (int i = 0; i < level->width * level->height; i++)
    {
        const unsigned char* p = level->pixels + 4 * i;
        // A unit is counted by its green and blue bytes alone, whatever its red byte holds. The
        // secret and the entry are matched on all three colours.
        units += p[1] == 131 && p[2] == 5 ? 1 : 0;
        secrets += p[0] == 255 && p[1] == 0 && p[2] == 0 ? 1 : 0;
        entries += p[0] == 0 && p[1] == 0 && p[2] == 255 ? 1 : 0;
    }
    EXPECT_EQ(units, 1);
    EXPECT_EQ(secrets, 1);
    EXPECT_EQ(entries, 1);
    imageloader_destroy(level);
}

TEST(EditorWrap, RowsBreakBetweenWordsAndCutOnlyWordsLongerThanARow)
{
    struct Case
    {
        const char* text;
        size_t columns;
        std::vector<std::string> rows;
    };
    // With 9 columns "one two" takes 7 and adding " three" would need 13, while "three four" needs
    // 10, so both break. With 5 columns the twelve letters are cut into 5, 5 and 2, and the
    // remaining "kl" still shares its row with "xy", filling it exactly. Empty text gives one
    // empty row, not none.
    const std::vector<Case> cases = {
        {"", 10, {""}},
        {"short", 10, {"short"}},
        {"one two three four", 9, {"one two", "three", "four"}},
        {"exactly ten", 11, {"exactly ten"}},
        {"abcdefghijkl xy", 5, {"abcde", "fghij", "kl xy"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor_Wrap(c.text, c.columns), c.rows) << c.text;
}

TEST_F(LevelFilesTest, ThePngEncoderWritesWhatTheDecoderReadsBack)
{
    ImageData* picture = Picture({"#.LE", "X+^0", "%g1#"});
    std::string path = mDir.File("out.png");
    std::string reason;
    ASSERT_TRUE(pngwriter_Write(path, picture->width, picture->height, picture->pixels, &reason))
        << reason;
    std::string back;
    ImageData* read = levelfiles_ReadPicture(path, &back);
    ASSERT_NE(read, nullptr) << back;
    ASSERT_EQ(read->width, 4);
    ASSERT_EQ(read->height, 3);
    // Four columns by three rows at four bytes a pixel: all 48 bytes must survive, alpha included.
    EXPECT_EQ(memcmp(read->pixels, picture->pixels, 4 * 4 * 3), 0);
    imageloader_destroy(read);

    // The folder in this path does not exist, so the file cannot be created. The call must return
    // false and name the path in the reason.
    std::string missing = mDir.File("no folder/out.png");
    EXPECT_FALSE(
        pngwriter_Write(missing, picture->width, picture->height, picture->pixels, &reason));
    EXPECT_NE(reason.find(missing), std::string::npos) << reason;
    imageloader_destroy(picture);
}

TEST_F(LevelFilesTest, TheIdleSquadInSlicesEndsWithTheCheckersOwnLine)
{
    const std::vector<std::string> quick = {"#########", "#ggggggg#", "#g#E#ggg#", "#####L###",
                                            "#..XX...#", "#0......#", "#########"};
    ImageData* picture = Picture(quick);
    Level level;
    // The reference result comes from playing all the runs in one call. The job below must reach
    // the same line although it is cut into slices.
    std::string expected =
        levelcheck_IdleLine(levelcheck_IdleSquad(&level, picture, kLevelCheckRuns, 10800));
    // Guards the test level itself: if the squad held out here, the comparison below would no
    // longer cover a lost game.
    ASSERT_EQ(expected.rfind("idle squad: lost after", 0), 0u) << expected;

    // Seeded only after the reference runs, so that their draws cannot shift the three numbers
    // expected here.
    srand(5);
    std::vector<int> plain = {rand(), rand(), rand()};
    srand(5);
    std::vector<int> drawn;
    std::unique_ptr<IdleSquadJob> job(levelverdict_StartIdleSquad(picture));
    EXPECT_EQ(job->Line().rfind("idle squad: playing run 1 of", 0), 0u) << job->Line();
    int slices = 0;
    // Step returns true once the job is finished. The tiny time budget forces many returns, and so
    // gives the draws between slices a chance to go wrong.
    while (!job->Step(1e-6)) // a few updates a slice
    {
        // The program's own sequence goes on between the slices as if they drew nothing.
        if (drawn.size() < plain.size())
            drawn.push_back(rand());
        slices++;
    }
    // Tops the list up if the job ended before three slices had passed, so that the lists compared
    // below have the same length.
    while (drawn.size() < plain.size())
        drawn.push_back(rand());
    EXPECT_GT(slices, 1) << "the runs took more than one slice";
    EXPECT_EQ(job->Line(), expected);
    EXPECT_EQ(drawn, plain);
    imageloader_destroy(picture);

    // No runs where the outcome is known without them, as the checker words it.
    struct Case
    {
        std::vector<std::string> rows;
        const char* line;
    };
    // The first level has no unit, which is an error, and the second has a unit but no intruder to
    // threaten it. In both the first Step must already report the end.
    const std::vector<Case> cases = {
        {{"#####", "#...#", "#####"}, "idle squad: not played, because the level has errors"},
        {{"#######", "#0..X.#", "#######"}, "idle squad: held for 180 s (0 runs: no intruder"},
    };
    for (const Case& c : cases)
    {
        ImageData* rows = Picture(c.rows);
        std::unique_ptr<IdleSquadJob> known(levelverdict_StartIdleSquad(rows));
        EXPECT_TRUE(known->Step(0.001));
        EXPECT_EQ(known->Line().rfind(c.line, 0), 0u) << known->Line();
        imageloader_destroy(rows);
    }
    srand(1);
}
