// The options file: line format, lookup order, masking of the user token, saving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/options.h"
#include "tempdir.h"

namespace
{
std::string ReadText(const std::string& path)
{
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
        char* cwd = getcwd(nullptr, 0);
        ASSERT_NE(cwd, nullptr);
        mOldCwd = cwd;
        free(cwd);
        ASSERT_EQ(chdir(mWork.Path().c_str()), 0);
    }
    void TearDown() override { EXPECT_EQ(chdir(mOldCwd.c_str()), 0); }

    // Parses a heap copy of exactly the text's size (so an overread is a sanitizer report) and
    // returns what was logged to standard output and standard error.
    void Parse(const std::string& text)
    {
        std::unique_ptr<char[]> buffer(new char[text.size() + 1]);
        memcpy(buffer.get(), text.c_str(), text.size() + 1);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        mOptions.Parse(buffer.get());
        mOut = testing::internal::GetCapturedStdout();
        mErr = testing::internal::GetCapturedStderr();
    }

    void Load()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        mOptions.Load();
        mOut = testing::internal::GetCapturedStdout();
        mErr = testing::internal::GetCapturedStderr();
    }

    int Music() { return mOptions.GetSection("Sound")->GetInt("MusicVolume", 75); }
    int Samples() { return mOptions.GetSection("Sound")->GetInt("SampleVolume", 75); }

    vktest::TempDir mConfig;
    vktest::TempDir mWork;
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
        mOptions.Reset();
        Parse(text);
        EXPECT_EQ(Music(), 50) << text;
        EXPECT_EQ(Samples(), 75) << text;
        EXPECT_EQ(mOptions.GetSection("Sound")->GetSize(), 1) << text;
        EXPECT_EQ(mOut, "Adding key: MusicVolume with value: 50 to section Sound\n") << text;
        EXPECT_EQ(mErr, "") << text;
    }
}

TEST_F(OptionsTest, SectionEndsAtFirstUnderscoreKeyAtFirstEquals)
{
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
    EXPECT_EQ(mOptions.GetSection("Sound")->GetSize(), 2);
}

TEST_F(OptionsTest, LinesAreNotTrimmedAndSearchesCrossLineEnds)
{
    // A carriage return stays in the value; GetInt ignores it as trailing text.
    Parse("Sound_MusicVolume=50\r\n\nSound_SampleVolume=10\n");
    EXPECT_EQ(mOptions.GetSection("Sound")->GetString("MusicVolume", ""), "50\r");
    EXPECT_EQ(Music(), 50);
    // The blank line became part of the next section name.
    EXPECT_EQ(mOptions.GetSection("\nSound")->GetString("SampleVolume", ""), "10");
    EXPECT_EQ(Samples(), 75);
}

TEST_F(OptionsTest, IncompleteLastFragmentIsDroppedWithAMessage)
{
    struct Case
    {
        const char* text;
        const char* section; // where a careless parser would have put something
    };
    const Case cases[] = {
        {"Sound_MusicVolume=50\ngarbage", "garbage"},
        {"Sound_MusicVolume=50\nUser_IdToken", "User"},
        {"Sound_MusicVolume=50\nUser_", "User"},
        {"Sound_MusicVolume=50\n_", ""},
    };
    for (const Case& c : cases)
    {
        mOptions.Reset();
        Parse(c.text);
        EXPECT_EQ(Music(), 50) << c.text;
        EXPECT_EQ(mOptions.GetSection(c.section)->GetSize(), 0) << c.text;
        EXPECT_EQ(mOut, "Adding key: MusicVolume with value: 50 to section Sound\n") << c.text;
        EXPECT_EQ(mErr, "Ignoring an incomplete entry at the end of options\n") << c.text;
    }
}

TEST_F(OptionsTest, EmptyTextAndTrailingBlankLinesAreQuiet)
{
    for (const char* text : {"", "\n", "Sound_MusicVolume=50\n\n\r\n"})
    {
        mOptions.Reset();
        Parse(text);
        EXPECT_EQ(mErr, "") << text;
    }
    EXPECT_EQ(Music(), 50);
}

TEST_F(OptionsTest, UserTokenIsNeverLogged)
{
    Parse("User_IdToken=s3cr3t-t0ken\nUser_Name=ann\n\nUser_IdToken=other-s3cr3t\n");
    EXPECT_EQ(mOptions.GetSection("User")->GetString("IdToken", ""), "s3cr3t-t0ken");
    EXPECT_EQ(mOptions.GetSection("\nUser")->GetString("IdToken", ""), "other-s3cr3t");
    EXPECT_EQ(mOut, "Adding key: IdToken with value: ******** to section User\n"
                    "Adding key: Name with value: ann to section User\n"
                    "Adding key: IdToken with value: ******** to section \nUser\n");
    EXPECT_EQ(mOut.find("s3cr3t"), std::string::npos);
}

TEST_F(OptionsTest, NoFileAnywhereKeepsDefaultsSilently)
{
    Load();
    EXPECT_EQ(Music(), 75);
    EXPECT_EQ(Samples(), 75);
    EXPECT_EQ(mOut, "");
    EXPECT_EQ(mErr, "");
}

TEST_F(OptionsTest, LoadsTheShippedFileWhenTheUserHasNone)
{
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
    mConfig.Write("options", std::string(text, sizeof text - 1));
    Load();
    EXPECT_EQ(Music(), 30);
    EXPECT_EQ(Samples(), 75);
}

TEST_F(OptionsTest, SectionsStayPutAndResetEmptiesThem)
{
    Properties* sound = mOptions.GetSection("Sound");
    EXPECT_EQ(sound->GetSize(), 0);
    sound->Set("MusicVolume", 5);
    for (int i = 0; i < 50; i++)
        mOptions.GetSection("Section" + std::to_string(i));
    EXPECT_EQ(mOptions.GetSection("Sound"), sound);
    EXPECT_EQ(Music(), 5);
    mOptions.Reset();
    EXPECT_EQ(Music(), 75);
}

TEST_F(OptionsTest, SaveWritesSortedLinesThatParseBack)
{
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

    OptionsFile back;
    testing::internal::CaptureStdout();
    back.Load();
    testing::internal::GetCapturedStdout();
    for (const char* name : {"Other", "Sound", "User", "Empty"})
        EXPECT_EQ(back.GetSection(name)->GetItems(), mOptions.GetSection(name)->GetItems()) << name;
}

TEST_F(OptionsTest, SaveReplacesAnEarlierFile)
{
    mConfig.Write("options", "Sound_MusicVolume=1\nSound_SampleVolume=2\nJunk_Line=long text\n");
    mOptions.GetSection("Sound")->Set("MusicVolume", 9);
    mOptions.Save();
    EXPECT_EQ(ReadText(mConfig.File("options")), "Sound_MusicVolume=9\n");
}

TEST_F(OptionsTest, SaveReportsAFolderItCannotWrite)
{
    vktest::ConfigFolderScope missing(mConfig.File("no/such/folder"));
    mOptions.GetSection("Sound")->Set("MusicVolume", 9);
    testing::internal::CaptureStderr();
    mOptions.Save();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to save options\n");
}

TEST_F(OptionsTest, SaveReportsAFullDisk)
{
    // The file opens, but the data cannot be stored: only the flush on close tells.
    ASSERT_EQ(symlink("/dev/full", mConfig.File("options").c_str()), 0);
    mOptions.GetSection("Sound")->Set("MusicVolume", 9);
    testing::internal::CaptureStderr();
    mOptions.Save();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to save options\n");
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
    Options.Reset();
    EXPECT_EQ(Options.GetSection("Sound")->GetSize(), 0);
}
