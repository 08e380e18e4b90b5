// The command line: every option with its value, the usage errors, and the designed effect of
// "-c" and "-s" (the last one wins, a missing folder ends the process with status 1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/commandline.h"
#include "core/platform.h"
#include "tempdir.h"

namespace
{
// Parses a command line given as words (the program name is added).
CommandLine Parse(std::vector<std::string> words)
{
    // The pointers lead into program and into this function's own copy of words, so they are good
    // only until it returns. The text fields that the tests read from the result are std::string
    // and outlive them.
    std::vector<char*> argv;
    std::string program = "vaultkeep";
    argv.push_back(program.data());
    for (std::string& w : words)
        argv.push_back(w.data());
    return commandline_Parse(static_cast<int>(argv.size()), argv.data());
}

// commandline_Apply leaves its result in two overrides that outlive a test. The fixture clears
// them before each test, so that it starts from the defaults, and again afterwards, so that
// nothing leaks into other suites of the same program.
class CommandLineApplyTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    void Reset()
    {
        // The overrides are heap strings released with free, which accepts null, so this also
        // works when no option was applied. Setting them to null below keeps the second Reset from
        // freeing them twice.
        free(mFilesDirOverride);
        free(mServerAddressOverride);
        mFilesDirOverride = nullptr;
        mServerAddressOverride = nullptr;
    }
    // Two separate folders, so that a test can tell which of two "-c" options took effect.
    vktest::TempDir mFirst, mSecond;
};
} // namespace

TEST(CommandLine, EachOptionAndItsValue)
{
    // Pointers to members let one loop check options that land in different fields. A row can name
    // a string, a flag or both: "--replay g.rec --headless" checks the file name and the headless
    // flag from one parse.
    struct Case
    {
        std::vector<std::string> words;
        std::string CommandLine::*field; // the string it sets, or null for a flag
        // Null when the row has no flag to check, as for "--record", where only the string is
        // compared.
        bool CommandLine::*flag;
        std::string value;
    } cases[] = {
        {{"-c", "/tmp"}, &CommandLine::configFolder, &CommandLine::hasConfigFolder, "/tmp"},
        {{"-s", "example.org"},
         &CommandLine::serverAddress,
         &CommandLine::hasServerAddress,
         "example.org"},
        {{"--check-level", "a.png"}, &CommandLine::checkLevel, nullptr, "a.png"},
        {{"--check-level=b.png"}, &CommandLine::checkLevel, nullptr, "b.png"},
        {{"--record", "game.rec"}, &CommandLine::record, nullptr, "game.rec"},
        {{"--record=x.rec"}, &CommandLine::record, nullptr, "x.rec"},
        {{"--replay", "game.rec"}, &CommandLine::replay, nullptr, "game.rec"},
        {{"--replay", "g.rec", "--headless"},
         &CommandLine::replay,
         &CommandLine::headless,
         "g.rec"},
        {{"--help"}, nullptr, &CommandLine::help, ""},
        {{"--version"}, nullptr, &CommandLine::version, ""},
        {{"-h"}, nullptr, &CommandLine::help, ""},
        {{"-V"}, nullptr, &CommandLine::version, ""},
        {{"-c", "/tmp", "-V"}, &CommandLine::configFolder, &CommandLine::version, "/tmp"},
        // "-s" takes the next word whatever it is, as designed.
        {{"-s", "--record"},
         &CommandLine::serverAddress,
         &CommandLine::hasServerAddress,
         "--record"},
    };
    for (const Case& c : cases)
    {
        CommandLine line = Parse(c.words);
        std::string shown = c.words[0];
        // A failed parse ends the test here, because the fields of a rejected line would say
        // nothing about the option.
        ASSERT_TRUE(line.ok) << shown << ": " << line.error;
        if (c.field != nullptr)
        {
            EXPECT_EQ(line.*c.field, c.value) << shown;
        }
        if (c.flag != nullptr)
        {
            EXPECT_TRUE(line.*c.flag) << shown;
        }
    }
    // With only the program name in argv the parse succeeds, and the flags and file names checked
    // below must all be unset. This guards against a default that would make the rows above pass
    // by accident.
    CommandLine none = Parse({});
    EXPECT_TRUE(none.ok);
    EXPECT_FALSE(none.help || none.version || none.headless || none.hasConfigFolder ||
                 none.hasServerAddress);
    EXPECT_TRUE(none.record.empty() && none.replay.empty() && none.checkLevel.empty());
}

TEST(CommandLine, UsageErrorsSayWhatIsWrong)
{
    struct Case
    {
        std::vector<std::string> words;
        // The complete message is compared, so a change of wording in the parser has to be made
        // here too.
        std::string error;
    } cases[] = {
        {{"-x"}, "unknown option -x"},
        {{"--recrd", "a"}, "unknown option --recrd"},
        {{"stray"}, "unexpected argument stray"},
        {{"-c"}, "option -c needs FOLDER"},
        {{"-s"}, "option -s needs ADDRESS"},
        {{"--record"}, "option --record needs FILE"},
        {{"--record="}, "option --record needs FILE"},
        {{"--replay"}, "option --replay needs FILE"},
        {{"--check-level"}, "option --check-level needs FILE"},
        {{"--help=yes"}, "option --help takes no value"},
        // Only the two short spellings: no other case, no bundling, no value.
        {{"-v"}, "unknown option -v"},
        {{"-H"}, "unknown option -H"},
        {{"-hV"}, "unknown option -hV"},
        {{"-h=1"}, "unknown option -h=1"},
        {{"--headless"}, "--headless needs --replay FILE"},
        {{"--headless", "--record", "a"}, "--headless needs --replay FILE"},
        {{"--record", "a", "--replay", "b"}, "--record and --replay cannot be used together"},
        {{"--check-level", "l.png", "--replay", "b"},
         "--check-level cannot be used with --record or --replay"},
    };
    // The rows cover two kinds of error: a word that is wrong by itself, such as "--help=yes", and
    // words that are fine alone but clash, such as "--record a --replay b". Both must clear ok and
    // fill error.
    for (const Case& c : cases)
    {
        CommandLine line = Parse(c.words);
        EXPECT_FALSE(line.ok) << c.words[0];
        EXPECT_EQ(line.error, c.error) << c.words[0];
    }
    // Help wins over an otherwise senseless combination, not over a malformed word.
    EXPECT_TRUE(Parse({"--headless", "--help"}).help);
    EXPECT_FALSE(Parse({"--help", "-x"}).ok);
}

TEST(CommandLine, UsageListsEveryOptionOnItsOwnLine)
{
    std::string usage = commandline_Usage();
    // The newline and two blanks before the option show that it starts a line of its own, and the
    // blank after it that its text ends there: "-c FOLDER" is searched as "\n  -c FOLDER ". A
    // heading must therefore come before the first option.
    for (const char* option : {"-c FOLDER", "-s ADDRESS", "--check-level FILE", "--record FILE",
                               "--replay FILE", "--headless", "-h, --help", "-V, --version"})
        EXPECT_NE(usage.find("\n  " + std::string(option) + " "), std::string::npos) << option;
    EXPECT_EQ(usage.back(), '\n');
}

TEST_F(CommandLineApplyTest, NoOptionsKeepTheDefaults)
{
    commandline_Apply(Parse({}));
    // SetUp has just set this to null, so a value here could only come from applying an empty
    // command line.
    EXPECT_EQ(mFilesDirOverride, nullptr);
    EXPECT_EQ(Platform::GetServerAddress(), "localhost");
}

TEST_F(CommandLineApplyTest, LastOneWins)
{
    // Each option is given twice with different values, so keeping the first or joining the two
    // would show. Applying also checks that the folder exists, which is why real temporary folders
    // are used.
    commandline_Apply(Parse({"-c", mFirst.Path(), "-c", mSecond.Path(), "-s", "a", "-s", "b"}));
    // Building a std::string from a null pointer is undefined, so the test must stop here if no
    // override was set.
    ASSERT_NE(mFilesDirOverride, nullptr);
    EXPECT_EQ(std::string(mFilesDirOverride), mSecond.Path());
    EXPECT_EQ(Platform::GetServerAddress(), "b");
    // The returned string belongs to the caller and is released with free below. Reading it back
    // shows that the override really reaches the code that asks for the folder.
    char* dir = Platform::GetFilesDir();
    EXPECT_EQ(std::string(dir), mSecond.Path());
    free(dir);
}

TEST_F(CommandLineApplyTest, AFileIsAcceptedAsConfigFolder)
{
    // The path only has to exist: a plain file passes the check just as a folder does, and is
    // stored unchanged.
    mFirst.Write("plain", "x");
    commandline_Apply(Parse({"-c", mFirst.File("plain")}));
    EXPECT_EQ(std::string(mFilesDirOverride), mFirst.File("plain"));
}

TEST(CommandLineDeathTest, MissingConfigFolderExitsWithStatusOne)
{
    // The statement runs in a child process, so the exit does not end the test program and no
    // override reaches the parent; that is why the fixture is not needed. The text is matched as a
    // regular expression against the child's standard error.
    EXPECT_EXIT(commandline_Apply(Parse({"-c", "/no/such/folder/anywhere"})),
                ::testing::ExitedWithCode(1), "Supplied config directory does not exist.");
}
