// The options file: line format, lookup order, masking of the user token, saving that keeps
// what the owner wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/options.h"
#include "core/optionstext.h"
#include "tempdir.h"

namespace
{
std::string ReadText(const std::string& path)
{
    // Binary mode keeps every CR and LF as stored, which the tests of line ends compare. A file
    // that can't be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every test gets its own per-user folder (as "-c" gives) and its own working directory, whose
// "assets/" stands in for the shipped files; nothing is written inside the repository.
class OptionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // With a null buffer getcwd allocates the result itself, so it has to be freed once
        // copied.
        char* cwd = getcwd(nullptr, 0);
        ASSERT_NE(cwd, nullptr);
        mOldCwd = cwd;
        free(cwd);
        // The shipped file is looked for under the relative path "assets/", so changing the
        // working directory decides which one is found.
        ASSERT_EQ(chdir(mWork.Path().c_str()), 0);
    }
    // The working directory belongs to the whole process; left changed, it would carry over into
    // the next test.
    void TearDown() override { EXPECT_EQ(chdir(mOldCwd.c_str()), 0); }

    // Parses a heap copy of exactly the text's size (so an overread is a sanitizer report) and
    // returns what was logged to standard output and standard error.
    void Parse(const std::string& text)
    {
        std::unique_ptr<char[]> buffer(new char[text.size() + 1]);
        // The extra byte is the terminating NUL. Parse is handed a bare pointer without a length,
        // so that byte is the one mark of where the text ends.
        memcpy(buffer.get(), text.c_str(), text.size() + 1);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        mOptions.Parse(buffer.get());
        mOut = testing::internal::GetCapturedStdout();
        mErr = testing::internal::GetCapturedStderr();
    }

    // Takes the whole route through the file lookup, where Parse above is given its text directly.
    // Both replace mOut and mErr, so a test must check the messages of one call before making the
    // next.
    void Load()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        mOptions.Load();
        mOut = testing::internal::GetCapturedStdout();
        mErr = testing::internal::GetCapturedStderr();
    }

    // The fallback is 75 in both getters, so a result of 75 usually means that the key was not
    // read. Tests that want to prove a value was read use another number.
    int Music() { return mOptions.GetSection("Sound")->GetInt("MusicVolume", 75); }
    int Samples() { return mOptions.GetSection("Sound")->GetInt("SampleVolume", 75); }

    vktest::TempDir mConfig;
    vktest::TempDir mWork;
    // Declared after mConfig because it needs that folder's path. Members are destroyed in reverse
    // order, so the scope also ends while the folder object still exists.
    vktest::ConfigFolderScope mScope{mConfig.Path()};
    OptionsFile mOptions;
    std::string mOldCwd;
    std::string mOut;
    std::string mErr;
};
} // namespace

TEST_F(OptionsTest, MusicVolumeWithAndWithoutFinalNewline)
{
    for (const char* text : {"Sound_MusicVolume=50", "Sound_MusicVolume=50\n"})
    {
        // The fixture's one OptionsFile serves both passes; without the reset the second could
        // pass on the value left by the first.
        mOptions.Reset();
        Parse(text);
        EXPECT_EQ(Music(), 50) << text;
        EXPECT_EQ(Samples(), 75) << text;
        // Samples() has just asked for a missing key, and the size is still 1: reading with a
        // default does not add the key.
        EXPECT_EQ(mOptions.GetSection("Sound")->GetSize(), 1) << text;
        EXPECT_EQ(mOut, "Adding key: MusicVolume with value: 50 to section Sound\n") << text;
        EXPECT_EQ(mErr, "") << text;
    }
}

TEST_F(OptionsTest, SectionEndsAtFirstUnderscoreKeyAtFirstEquals)
{
    // The first line gives section "Sound" and key "Sample_Volume", since a later underscore
    // belongs to the key. In the second the value is "a=b", since a later equals sign belongs to
    // the value.
    Parse("Sound_Sample_Volume=10\nSound_MusicVolume=a=b\n");
    Properties* sound = mOptions.GetSection("Sound");
    EXPECT_EQ(sound->GetString("Sample_Volume", ""), "10");
    EXPECT_EQ(Samples(), 75);
    EXPECT_EQ(sound->GetString("MusicVolume", ""), "a=b");
    EXPECT_EQ(sound->GetSize(), 2);
}

TEST_F(OptionsTest, RepeatedKeyLastLineWins)
{
    Parse("Sound_MusicVolume=20\nSound_SampleVolume=30\nSound_MusicVolume=40\n");
    EXPECT_EQ(Music(), 40);
    EXPECT_EQ(Samples(), 30);
    // Three lines but two keys: the repeated one replaces its value instead of adding an entry.
    EXPECT_EQ(mOptions.GetSection("Sound")->GetSize(), 2);
}

TEST_F(OptionsTest, EachLineIsOneEntryWhateverItsNeighbours)
{
    struct Case
    {
        const char* text;
        int music;
        int samples;
        // The complete text expected on standard error, so a message too many fails as well as one
        // missing.
        const char* err;
    };
    const Case cases[] = {
        // A blank line once made the next section "\nSound": the music setting was lost.
        {"Sound_SampleVolume=75\n\nSound_MusicVolume=0\n", 0, 75, ""},
        {"Sound_MusicVolume=50\r\n\r\nSound_SampleVolume=10\r\n", 50, 10, ""},
        {"   \n\t\nSound_MusicVolume=20\n  \t \nSound_SampleVolume=30", 20, 30, ""},
        {"Sound_MusicVolume 50\nSound_SampleVolume=40\n", 75, 40,
         "Ignoring line 1 of options: it is no section_key=value\n"},
        {"Sound_MusicVolume=5\nSoundMusicVolume=6\nSound=7\nSound_SampleVolume=8\n", 5, 8,
         "Ignoring line 2 of options: it is no section_key=value\n"
         "Ignoring line 3 of options: it is no section_key=value\n"},
        {"\n\ngarbage\r\nSound_MusicVolume=9", 9, 75,
         "Ignoring line 3 of options: it is no section_key=value\n"},
    };
    for (const Case& c : cases)
    {
        mOptions.Reset();
        Parse(c.text);
        EXPECT_EQ(Music(), c.music) << c.text;
        EXPECT_EQ(Samples(), c.samples) << c.text;
        EXPECT_EQ(mErr, c.err) << c.text;
        // Nothing went into a section of a mangled name.
        EXPECT_EQ(mOptions.GetSection("\nSound")->GetSize(), 0) << c.text;
        // Asking for an unknown section gives an empty one, not null, so the size can be checked
        // directly.
        EXPECT_EQ(mOptions.GetSection("\r\nSound")->GetSize(), 0) << c.text;
    }
}

TEST_F(OptionsTest, ACarriageReturnEndsTheLineNotTheValue)
{
    Parse("Sound_MusicVolume=50\r\nOther_Text=a b\r\n");
    // The string is compared because a number would not show the fault: "50\r" read as an integer
    // could still give 50.
    EXPECT_EQ(mOptions.GetSection("Sound")->GetString("MusicVolume", ""), "50");
    EXPECT_EQ(mOptions.GetSection("Other")->GetString("Text", ""), "a b");
    EXPECT_EQ(mOut, "Adding key: MusicVolume with value: 50 to section Sound\n"
                    "Adding key: Text with value: a b to section Other\n");
}

TEST_F(OptionsTest, IncompleteLinesAreDroppedWithAMessage)
{
    struct Case
    {
        const char* text;
        // For "User_IdToken" that is "User", the part before the underscore. In "a=b_c" the equals
        // sign comes before the underscore and none follows it, so the line is refused and "a=b"
        // must stay empty.
        const char* section; // where a careless parser would have put something
        int line;
    };
    const Case cases[] = {
        {"Sound_MusicVolume=50\ngarbage", "garbage", 2},
        {"Sound_MusicVolume=50\nUser_IdToken", "User", 2},
        {"Sound_MusicVolume=50\nUser_", "User", 2},
        {"Sound_MusicVolume=50\n_", "", 2},
        {"User_IdToken\nSound_MusicVolume=50\n", "User", 1},
        {"a=b_c\nSound_MusicVolume=50\n", "a=b", 1},
    };
    for (const Case& c : cases)
    {
        mOptions.Reset();
        Parse(c.text);
        EXPECT_EQ(Music(), 50) << c.text;
        EXPECT_EQ(mOptions.GetSection(c.section)->GetSize(), 0) << c.text;
        EXPECT_EQ(mOut, "Adding key: MusicVolume with value: 50 to section Sound\n") << c.text;
        // The message carries the line number but none of the line's text, which might hold a
        // token.
        EXPECT_EQ(mErr, "Ignoring line " + std::to_string(c.line) +
                            " of options: it is no section_key=value\n")
            << c.text;
    }
}

TEST_F(OptionsTest, EmptyTextAndTrailingBlankLinesAreQuiet)
{
    for (const char* text : {"", "\n", "Sound_MusicVolume=50\n\n\r\n", "  \r\n\t"})
    {
        mOptions.Reset();
        Parse(text);
        EXPECT_EQ(mErr, "") << text;
    }
    // The last pass parsed nothing but white space after a reset, so the value read in the third
    // pass must be gone.
    EXPECT_EQ(mOptions.GetSection("Sound")->GetSize(), 0);
    Parse("Sound_MusicVolume=50\n\n\r\n");
    EXPECT_EQ(Music(), 50);
}

TEST_F(OptionsTest, UserTokenIsNeverLogged)
{
    Parse("User_IdToken=s3cr3t-t0ken\nUser_Name=ann\n\nUser_IdToken=other-s3cr3t\n");
    // Masking concerns the log alone: the stored value is the real one, and the last of the two
    // lines wins as for other keys.
    EXPECT_EQ(mOptions.GetSection("User")->GetString("IdToken", ""), "other-s3cr3t");
    EXPECT_EQ(mOut, "Adding key: IdToken with value: ******** to section User\n"
                    "Adding key: Name with value: ann to section User\n"
                    "Adding key: IdToken with value: ******** to section User\n");
    EXPECT_EQ(mOut.find("s3cr3t"), std::string::npos);
}

TEST_F(OptionsTest, AnyKeyNamingTheTokenIsMaskedInAnyCase)
{
    // The first case once printed "Adding key: MusicVolume 50\nUser_IdToken with value: S3CR3T".
    const char* texts[] = {
        "Sound_MusicVolume 50\nUser_IdToken=S3CR3T\n",
        "User_idtoken=S3CR3T\n",
        "User_IDTOKEN=S3CR3T\n",
        "User_OldIdToken2=S3CR3T\n",
        "Other_x IdToken y=S3CR3T\n",
    };
    for (const char* text : texts)
    {
        mOptions.Reset();
        Parse(text);
        EXPECT_EQ(mOut.find("S3CR3T"), std::string::npos) << text << mOut;
        EXPECT_EQ(mErr.find("S3CR3T"), std::string::npos) << text << mErr;
        // Asking for the mask itself keeps the test honest: a parser that dropped these lines
        // would also log no secret, yet would lose the token.
        EXPECT_NE(mOut.find("with value: ********"), std::string::npos) << text << mOut;
    }
    // A key without the word is shown as it is.
    Parse("User_Token=visible\n");
    // "Token" alone does not trigger the mask; the word looked for is "IdToken", in upper or lower
    // case.
    EXPECT_NE(mOut.find("with value: visible"), std::string::npos) << mOut;
}

TEST_F(OptionsTest, NoFileAnywhereKeepsDefaultsSilently)
{
    // Both temporary folders are empty, so the per-user file and the shipped one are both missing.
    // That is an ordinary start and must log nothing.
    Load();
    EXPECT_EQ(Music(), 75);
    EXPECT_EQ(Samples(), 75);
    EXPECT_EQ(mOut, "");
    EXPECT_EQ(mErr, "");
}

TEST_F(OptionsTest, LoadsTheShippedFileWhenTheUserHasNone)
{
    // The per-user folder holds no options file, so the lookup goes on to "assets/" in the working
    // directory.
    mWork.Write("assets/options", "Sound_MusicVolume=10\nSound_SampleVolume=20");
    Load();
    EXPECT_EQ(Music(), 10);
    EXPECT_EQ(Samples(), 20);
    EXPECT_EQ(mErr, "");
}

TEST_F(OptionsTest, UserFileHidesTheShippedOneCompletely)
{
    mWork.Write("assets/options", "Sound_MusicVolume=10\nSound_SampleVolume=20\n");
    mConfig.Write("options", "Sound_MusicVolume=30\n");
    Load();
    EXPECT_EQ(Music(), 30);
    EXPECT_EQ(Samples(), 75); // not merged from the shipped file
}

TEST_F(OptionsTest, LoadStopsAtAnEmbeddedNul)
{
    const char text[] = "Sound_MusicVolume=30\n\0Sound_SampleVolume=5\n";
    // The explicit length carries the text past its inner NUL, where building the string from the
    // bare pointer would stop. The subtraction leaves out the literal's own terminator.
    mConfig.Write("options", std::string(text, sizeof text - 1));
    Load();
    EXPECT_EQ(Music(), 30);
    // The 5 stands after the NUL and is not read, so the default shows.
    EXPECT_EQ(Samples(), 75);
}

TEST_F(OptionsTest, SectionsStayPutAndResetEmptiesThem)
{
    Properties* sound = mOptions.GetSection("Sound");
    EXPECT_EQ(sound->GetSize(), 0);
    sound->Set("MusicVolume", 5);
    for (int i = 0; i < 50; i++)
        mOptions.GetSection("Section" + std::to_string(i));
    // Callers may hold on to the pointer from GetSection. Storage that moved its elements as it
    // grew would leave them with a dangling one, and fifty more sections give it reason to grow.
    EXPECT_EQ(mOptions.GetSection("Sound"), sound);
    EXPECT_EQ(Music(), 5);
    mOptions.Reset();
    EXPECT_EQ(Music(), 75);
}

TEST_F(OptionsTest, SaveWritesSortedLinesThatParseBack)
{
    // The sections are filled out of order on purpose of the check below: lines come out sorted by
    // section and then by key, and "Empty", which has no keys, writes no line.
    mOptions.GetSection("User")->Set("IdToken", "tok");
    mOptions.GetSection("Sound")->Set("SampleVolume", 20);
    mOptions.GetSection("Sound")->Set("MusicVolume", 60);
    mOptions.GetSection("Empty");
    mOptions.GetSection("Other")->Set("Value", "a=b c");
    testing::internal::CaptureStderr();
    mOptions.Save();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadText(mConfig.File("options")), "Other_Value=a=b c\n"
                                                 "Sound_MusicVolume=60\n"
                                                 "Sound_SampleVolume=20\n"
                                                 "User_IdToken=tok\n");

    // A second object starts with nothing in memory, so what it holds after Load can only have
    // come from the saved file.
    OptionsFile back;
    testing::internal::CaptureStdout();
    back.Load();
    testing::internal::GetCapturedStdout();
    for (const char* name : {"Other", "Sound", "User", "Empty"})
        EXPECT_EQ(back.GetSection(name)->GetItems(), mOptions.GetSection(name)->GetItems()) << name;
}

TEST_F(OptionsTest, WhatTheGameSavesReadsBackExactly)
{
    // The settings the game stores, with values of every shape it can write.
    mOptions.GetSection("Sound")->Set("MusicVolume", 0);
    mOptions.GetSection("Sound")->Set("SampleVolume", 100);
    mOptions.GetSection("Game")->Set("PauseOnFocusLoss", 1);
    // The value contains both separators. It survives because the line is split at its first
    // underscore and at the first equals sign after that, both of which come before the value.
    mOptions.GetSection("User")->Set("IdToken", "a_b=c d");
    // "Other_Empty=" is a complete entry with an empty value, unlike a line without an equals
    // sign, which is refused.
    mOptions.GetSection("Other")->Set("Empty", "");
    // Spaces at either end belong to the value; trimming them in Save or in Load would break the
    // comparison below.
    mOptions.GetSection("Other")->Set("Spaces", "  x  ");
    testing::internal::CaptureStderr();
    mOptions.Save();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    OptionsFile back;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    back.Load();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const char* name : {"Game", "Other", "Sound", "User"})
        EXPECT_EQ(back.GetSection(name)->GetItems(), mOptions.GetSection(name)->GetItems()) << name;
}

TEST_F(OptionsTest, LineEndsByteOrderMarkAndComments)
{
    struct Case
    {
        const char* what;
        std::string text;
        int music;
        int samples;
        const char* err;
    };
    const Case cases[] = {
        // CR-only files were once read as one line: every setting was lost.
        {"CR", "Sound_MusicVolume=10\rSound_SampleVolume=20\r", 10, 20, ""},
        {"CRLF", "Sound_MusicVolume=10\r\nSound_SampleVolume=20\r\n", 10, 20, ""},
        {"mixed", "Sound_MusicVolume=10\r\r\nSound_SampleVolume=20\n\r", 10, 20, ""},
        // A byte-order mark once became part of the first section's name.
        {"BOM", "\xEF\xBB\xBFSound_MusicVolume=10\nSound_SampleVolume=20\n", 10, 20, ""},
        {"BOM and CR", "\xEF\xBB\xBFSound_MusicVolume=10\rSound_SampleVolume=20", 10, 20, ""},
        {"BOM only", "\xEF\xBB\xBF", 75, 75, ""},
        {"comments", "# Sound_MusicVolume=5\n  \t# x\nSound_SampleVolume=20\n", 75, 20, ""},
        {"broken line numbered by CR", "x\rSound_MusicVolume=10\r\ry\r\nSound_SampleVolume=20", 10,
         20,
         "Ignoring line 1 of options: it is no section_key=value\n"
         "Ignoring line 4 of options: it is no section_key=value\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mOptions.Reset();
        Parse(c.text);
        EXPECT_EQ(Music(), c.music);
        EXPECT_EQ(Samples(), c.samples);
        EXPECT_EQ(mErr, c.err);
        EXPECT_EQ(mOptions.GetSection("\xEF\xBB\xBFSound")->GetSize(), 0);
        // A CR taken into a key or value would show up in the log line that names it.
        EXPECT_EQ(mOut.find('\r'), std::string::npos) << mOut;
    }
}

TEST_F(OptionsTest, NothingAfterTheTokenWordIsLogged)
{
    // The first once printed "Adding key: MusicVolume with value: 10^MUser_IdToken=S3CR3T".
    const char* texts[] = {
        "Sound_MusicVolume=10\rUser_IdToken=S3CR3T\r",
        "Sound_MusicVolume=10 User_IdToken=S3CR3T\n",
        "IdToken_x=S3CR3T\n",
        "User_IdTokenS3CR3T=1\n",
        "xIdTokenS3CR3T_a=1\n",
        "User_IdToken S3CR3T\n",
    };
    // The secret stands in a different part of the line each time: in the value of a harmless key,
    // in the key, in the section name, or in a line with no equals sign. Checking the key alone
    // for the word would not cover them all. No mask is demanded here, as some of these lines are
    // not entries.
    for (const char* text : texts)
    {
        mOptions.Reset();
        Parse(text);
        EXPECT_EQ(mOut.find("S3CR3T"), std::string::npos) << text << mOut;
        EXPECT_EQ(mErr.find("S3CR3T"), std::string::npos) << text << mErr;
    }
}

// A file the owner wrote, loaded, changed as the game changes it, and saved.
TEST_F(OptionsTest, SaveKeepsEveryLineTheOwnerWrote)
{
    struct Case
    {
        const char* what;
        std::string before;
        // Applied in order after loading, as section, key and new value.
        std::vector<OptionsChange> sets;
        std::string after;
    };
    // Each case gives the file before, the changes and the exact bytes after. A changed key is
    // rewritten where it stands, and a new one is added at the end with the line end the file
    // already uses. If the last line has no end, it gets one first, or the new entry would run on
    // from it. A repeated key is changed on all its lines, so that no old value stays behind.
    const Case cases[] = {
        {"comments, blank and broken lines stay; a new key goes at the end",
         "# my volumes\n\nSound_SampleVolume=2\nnot an entry\nSound_MusicVolume=1\nZed_Z=z\n",
         {{"Sound", "MusicVolume", "9"}, {"Game", "SquadReturnsFire", "1"}},
         "# my volumes\n\nSound_SampleVolume=2\nnot an entry\nSound_MusicVolume=9\nZed_Z=z\n"
         "Game_SquadReturnsFire=1\n"},
        {"CRLF",
         "Sound_MusicVolume=1\r\nUser_IdToken=t\r\n",
         {{"Sound", "MusicVolume", "9"}, {"Sound", "SampleVolume", "4"}},
         "Sound_MusicVolume=9\r\nUser_IdToken=t\r\nSound_SampleVolume=4\r\n"},
        {"CR",
         "Sound_MusicVolume=1\rUser_IdToken=t\r",
         {{"Sound", "MusicVolume", "9"}, {"Sound", "SampleVolume", "4"}},
         "Sound_MusicVolume=9\rUser_IdToken=t\rSound_SampleVolume=4\r"},
        {"no final line end",
         "Sound_MusicVolume=1",
         {{"Sound", "MusicVolume", "9"}, {"Sound", "SampleVolume", "4"}},
         "Sound_MusicVolume=9\nSound_SampleVolume=4\n"},
        {"byte-order mark kept, no stale line",
         "\xEF\xBB\xBFSound_MusicVolume=1\n",
         {{"Sound", "MusicVolume", "9"}},
         "\xEF\xBB\xBFSound_MusicVolume=9\n"},
        {"every line of a repeated key",
         "Sound_MusicVolume=1\n# x\nSound_MusicVolume=2\n",
         {{"Sound", "MusicVolume", "9"}},
         "Sound_MusicVolume=9\n# x\nSound_MusicVolume=9\n"},
        {"a value set to what it was is left as written",
         "Sound_MusicVolume= 50 \n",
         {{"Sound", "MusicVolume", " 50 "}},
         "Sound_MusicVolume= 50 \n"},
        {"an empty file", "", {{"Sound", "MusicVolume", "9"}}, "Sound_MusicVolume=9\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mConfig.Write("options", c.before);
        // Clears the values set by the case before, which would otherwise still be in memory when
        // this one loads and saves.
        mOptions.Reset();
        Load();
        for (const OptionsChange& set : c.sets)
            mOptions.GetSection(set.section)->Set(set.key, set.value);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(mOptions.Save());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Compared as raw bytes, so a changed line end or a lost byte-order mark fails too.
        EXPECT_EQ(ReadText(mConfig.File("options")), c.after);
    }
}

TEST_F(OptionsTest, SavingWithoutAChangeLeavesTheFileAlone)
{
    mConfig.Write("options", "Sound_MusicVolume=1\r\n");
    struct stat before;
    ASSERT_EQ(stat(mConfig.File("options").c_str(), &before), 0);
    Load();
    // Stores the number 1 over the text "1" that was loaded: the same value, hence no change to
    // save.
    mOptions.GetSection("Sound")->Set("MusicVolume", 1);
    EXPECT_TRUE(mOptions.Save());
    struct stat after;
    ASSERT_EQ(stat(mConfig.File("options").c_str(), &after), 0);
    // Replacing a file by renaming a new one over it gives it another inode. An equal number shows
    // that did not happen, which comparing the contents alone could not.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadText(mConfig.File("options")), "Sound_MusicVolume=1\r\n");
}

// Two games on one folder: each stores only what it changed, so neither loses the other's.
TEST_F(OptionsTest, TwoGamesOnOneFolderKeepEachOthersChanges)
{
    mConfig.Write("options", "# shared\nSound_MusicVolume=75\nSound_SampleVolume=75\n");
    OptionsFile first, second;
    testing::internal::CaptureStdout();
    first.Load();
    // Both load before either saves, so each starts from 75 for both volumes.
    second.Load();
    testing::internal::GetCapturedStdout();
    first.GetSection("Sound")->Set("MusicVolume", 10);
    EXPECT_TRUE(first.Save());
    second.GetSection("Sound")->Set("SampleVolume", 20);
    second.GetSection("Game")->Set("PauseOnFocusLoss", 0);
    // This object still holds music at 75 while the file now says 10. Writing out everything it
    // has in memory would undo the first game's change.
    EXPECT_TRUE(second.Save());
    // The first game saves again after the second: its later change lands, the second's stay.
    first.GetSection("Sound")->Set("MusicVolume", 30);
    // Now the roles are turned: the first game still remembers samples at 75, and the file's 20
    // must stay.
    EXPECT_TRUE(first.Save());
    EXPECT_EQ(ReadText(mConfig.File("options")), "# shared\nSound_MusicVolume=30\n"
                                                 "Sound_SampleVolume=20\n"
                                                 "Game_PauseOnFocusLoss=0\n");
    // Saving does not bring the other game's changes into memory; the second object keeps the
    // music volume it loaded.
    EXPECT_EQ(second.GetSection("Sound")->GetInt("MusicVolume", 0), 75);
}

TEST_F(OptionsTest, ALinkToTheOwnersFileStaysALink)
{
    mWork.Write("dotfiles/vaultkeep-options", "# kept elsewhere\nSound_MusicVolume=1\n");
    std::string real = mWork.File("dotfiles/vaultkeep-options");
    ASSERT_EQ(symlink(real.c_str(), mConfig.File("options").c_str()), 0);
    Load();
    mOptions.GetSection("Sound")->Set("MusicVolume", 9);
    EXPECT_TRUE(mOptions.Save());
    struct stat link;
    // lstat looks at the link itself, where stat would follow it and report the file behind. A
    // save that renamed its new file onto the link's own path would leave a regular file here.
    ASSERT_EQ(lstat(mConfig.File("options").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    // The change has reached the file the link points to, with the comment kept.
    EXPECT_EQ(ReadText(real), "# kept elsewhere\nSound_MusicVolume=9\n");
}

// A save killed before its rename leaves its private temporary file; the next save removes it,
// unless another game holds the folder (its save may be under way).
TEST_F(OptionsTest, ALaterSaveRemovesTheLeftoversOfAKilledOne)
{
    for (bool othersSaving : {false, true})
    {
        SCOPED_TRACE(othersSaving ? "folder locked by another game" : "folder free");
        // Written afresh on each pass, because the first one changes the options file and removes
        // the leftover that the second has to find.
        mConfig.Write("options", "Sound_MusicVolume=1\n");
        mConfig.Write(".options.Ab12Cd", "Sound_MusicVolume=2\n");
        // The name begins like a leftover but has four characters after the last dot instead of
        // six; it must survive along with "options.txt".
        mConfig.Write(".options.kept", "not one of ours\n");
        mConfig.Write("options.txt", "nor this\n");
        int folder = open(mConfig.Path().c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(folder, 0);
        if (othersSaving)
        {
            // An flock lock belongs to the open file, not to the process. A lock taken through
            // this descriptor therefore conflicts with one tried through another, and the test can
            // play the other game by itself.
            ASSERT_EQ(flock(folder, LOCK_EX), 0);
        }
        mOptions.Reset();
        Load();
        mOptions.GetSection("Sound")->Set("MusicVolume", 9);
        // The lock is still held here, so Save must neither wait for it without end nor fail: a
        // locked folder puts off the tidying, not the saving.
        EXPECT_TRUE(mOptions.Save());
        // Closing the descriptor also gives up the lock.
        close(folder);
        // The leftover exists afterwards exactly when the folder was locked.
        EXPECT_EQ(access(mConfig.File(".options.Ab12Cd").c_str(), F_OK) == 0, othersSaving);
        EXPECT_EQ(access(mConfig.File(".options.kept").c_str(), F_OK), 0);
        EXPECT_EQ(access(mConfig.File("options.txt").c_str(), F_OK), 0);
        EXPECT_EQ(ReadText(mConfig.File("options")), "Sound_MusicVolume=9\n");
    }
}

TEST(OptionsGlobal, SystemReadsTheOneInstance)
{
    vktest::TempDir config;
    vktest::ConfigFolderScope scope(config.Path());
    config.Write("options", "Sound_MusicVolume=33\n");
    testing::internal::CaptureStdout();
    Options.Load();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Options.GetSection("Sound")->GetInt("MusicVolume", 75), 33);
    // The global object outlives this test, so the value is cleared for whatever runs next in the
    // same process.
    Options.Reset();
    EXPECT_EQ(Options.GetSection("Sound")->GetSize(), 0);
}
