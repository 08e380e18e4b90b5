// Platform services: the configuration folder (and which one XDG_CONFIG_HOME chooses), the
// build tree's source data, resource lookup, key codes, logging and the assertion report.
#include <gtest/gtest.h>

#include <SDL.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/platform.h"
#include "tempdir.h"

namespace
{
// stat follows links, so a link to a folder counts as one. A path that cannot be looked up gives
// false, the same answer as a plain file.
bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Any kind of entry counts, folders included. A link whose target is gone reads as missing,
// because stat looks at the target.
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Reads in binary so that line ends are compared as stored. A file that does not open gives an
// empty string, the same as an empty file.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each test starts with no "-c" override, its own working directory and HOME as it found it;
// all three are put back afterwards.
class PlatformTest : public testing::Test
{
protected:
    // Saves each value before changing it, so TearDown has something to go back to. A failed
    // ASSERT here skips the test body, but gtest still runs TearDown.
    void SetUp() override
    {
        // The text is copied because a later setenv or unsetenv may invalidate the pointer getenv
        // returned.
        const char* home = getenv("HOME");
        mHadHome = home != nullptr;
        if (mHadHome)
            mOldHome = home;
        // The pointer itself is kept, not a copy of its text. The global is then cleared, so
        // nothing a test does can free or change the old string.
        mOldOverride = mFilesDirOverride;
        mFilesDirOverride = nullptr;
        // With a null buffer and size 0, getcwd allocates the result with malloc, hence the free
        // once it has been copied.
        char* cwd = getcwd(nullptr, 0);
        ASSERT_NE(cwd, nullptr);
        mOldCwd = cwd;
        free(cwd);
        ASSERT_EQ(chdir(mWork.Path().c_str()), 0);
    }

    // Runs before the fixture's members are destroyed, so the process has left mWork by the time
    // that object goes away.
    void TearDown() override
    {
        EXPECT_EQ(chdir(mOldCwd.c_str()), 0);
        // Whatever override a test leaves behind is freed here, so it must come from strdup or be
        // null. This has to come before the restore below, or the saved pointer would be freed
        // instead of the test's own string.
        free(mFilesDirOverride);
        mFilesDirOverride = mOldOverride;
        if (mHadHome)
            setenv("HOME", mOldHome.c_str(), 1);
        else
            unsetenv("HOME");
    }

    // GetFilesDir as a std::string, with what it logged.
    std::string FilesDir()
    {
        // gtest allows one capture per stream at a time, so a test must not have its own running
        // when it calls FilesDir. Both results are overwritten on each call: mOut and mErr
        // describe the latest one.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        char* dir = Platform::GetFilesDir();
        mOut = testing::internal::GetCapturedStdout();
        mErr = testing::internal::GetCapturedStderr();
        std::string result = dir;
        free(dir);
        return result;
    }

    // The whole text of a resource, or "(none)" when it does not open.
    std::string Resource(const char* name)
    {
        // Nothing is captured here, unlike in FilesDir. A test that wants to check or hide what
        // the lookup logs must start its own capture around the call.
        FILE* file = Platform::OpenResource(name);
        if (file == nullptr)
            return "(none)";
        std::string text = vktest::ReadAll(file);
        fclose(file);
        return text;
    }

    vktest::TempDir mWork; // working directory of the test
    vktest::TempDir mHome; // a fresh home folder
    std::string mOut;
    std::string mErr;

private:
    // Keeps an unset HOME apart from an empty one, which mOldHome alone could not do; TearDown
    // picks setenv or unsetenv by it.
    bool mHadHome = false;
    std::string mOldHome;
    char* mOldOverride = nullptr;
    std::string mOldCwd;
};

// Builds the expected log line, newline included, so that tests can join several in the order the
// folders are made.
std::string CreatingLine(const std::string& path)
{
    return "Directory '" + path + "' does not exist, creating it now.\n";
}
} // namespace

TEST_F(PlatformTest, HomeUnsetFallsBackToWorkingDirectory)
{
    unsetenv("HOME");
    EXPECT_EQ(FilesDir(), ".");
    EXPECT_EQ(mOut, "Enviroment variable HOME not set!\n");
    EXPECT_EQ(mErr, "");

    // Resources are then looked up under "." first, then under "assets/".
    mWork.Write("thing.txt", "from dot");
    // The same name in both places holds different text, so the text read back tells which folder
    // won.
    mWork.Write("assets/thing.txt", "from assets");
    mWork.Write("assets/only.txt", "shipped");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Resource("thing.txt"), "from dot");
    EXPECT_EQ(Resource("only.txt"), "shipped");
    EXPECT_EQ(Resource("missing.txt"), "(none)");
    testing::internal::GetCapturedStdout();
}

TEST_F(PlatformTest, FreshHomeCreatesBothFoldersOnFirstOpen)
{
    setenv("HOME", mHome.Path().c_str(), 1);
    const std::string config = mHome.Path() + "/.config";
    const std::string folder = config + "/quillmoss";

    testing::internal::CaptureStdout();
    // The lookup alone makes the folders, although it finds nothing in them. The expected log has
    // the parent before the child, as mkdir makes one level at a time.
    EXPECT_EQ(Resource("anything"), "(none)");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), CreatingLine(config) + CreatingLine(folder));
    EXPECT_TRUE(IsFolder(folder));

    // Present now: same path, nothing logged.
    EXPECT_EQ(FilesDir(), folder);
    EXPECT_EQ(mOut, "");
    EXPECT_EQ(mErr, "");
}

TEST_F(PlatformTest, OnlyTheMissingFolderIsCreated)
{
    setenv("HOME", mHome.Path().c_str(), 1);
    // With ".config" already there, exactly one line may be logged, the one for the inner folder.
    ASSERT_EQ(mkdir((mHome.Path() + "/.config").c_str(), 0777), 0);
    const std::string folder = mHome.Path() + "/.config/quillmoss";
    EXPECT_EQ(FilesDir(), folder);
    EXPECT_EQ(mOut, CreatingLine(folder));
    EXPECT_TRUE(IsFolder(folder));
}

TEST_F(PlatformTest, FolderThatCannotBeCreatedFallsBackToDot)
{
    // HOME names a folder that does not exist: ".config" cannot be made inside it.
    const std::string gone = mHome.Path() + "/gone";
    setenv("HOME", gone.c_str(), 1);
    EXPECT_EQ(FilesDir(), ".");
    // A single line is expected: once ".config" fails, the folder inside it is not tried.
    EXPECT_EQ(mOut, CreatingLine(gone + "/.config"));
    EXPECT_EQ(mErr, "Failed to create '" + gone + "/.config'.\n");

    // ".config" is a plain file: the second level fails.
    mHome.Write(".config", "not a folder");
    setenv("HOME", mHome.Path().c_str(), 1);
    const std::string folder = mHome.Path() + "/.config/quillmoss";
    EXPECT_EQ(FilesDir(), ".");
    EXPECT_EQ(mOut, CreatingLine(folder));
    EXPECT_EQ(mErr, "Failed to create '" + folder + "'.\n");
}

TEST_F(PlatformTest, HomeTooLongForTheFolderPathFallsBackToDot)
{
    long limit = pathconf(".", _PC_PATH_MAX);
    // The limit counts the closing null byte. With 4096, a path has at most 4095 characters: a
    // HOME of 4090 plus the 8 of "/.config" is 4098, too long at once. A HOME of 4084 gives 4092,
    // which fits, but the 10 of "/quillmoss" make it 4102.
    const size_t size = limit < 0 ? 8192 : static_cast<size_t>(limit);
    // Real folders, so that a cut path could be made: HOME of size - 6 characters leaves room
    // for "/.co" only; the second case fits ".config" but not ".config/quillmoss".
    for (size_t homeLength : {size - 6, size - 12})
    {
        std::string home = mHome.Path();
        std::string made = home;
        while (made.size() < homeLength)
        {
            // Builds the long path from names of at most 200 letters, since file systems commonly
            // cap one name at 255 bytes. The 1 taken off is for the slash: with 37 bytes still to
            // fill, the part is a slash and 36 letters. The two lengths use different letters,
            // otherwise the second round's first mkdir would meet the folder made by the first
            // round and fail.
            std::string part =
                "/" + std::string(std::min<size_t>(200, homeLength - made.size() - 1),
                                  homeLength == size - 6 ? 'h' : 'k');
            // With a single byte left there is no room for a name after the slash. The loop stops
            // and the length check below reports it.
            if (part.size() == 1)
                break;
            made += part;
            ASSERT_EQ(mkdir(made.c_str(), 0777), 0) << made.size();
        }
        ASSERT_EQ(made.size(), homeLength);
        setenv("HOME", made.c_str(), 1);
        EXPECT_EQ(FilesDir(), ".");
        EXPECT_EQ(mErr, "HOME is too long for the configuration folder (a path of " +
                            std::to_string(size - 1) +
                            " bytes at most); using the working directory.\n");
        // Nothing of a cut name was made.
        struct stat info;
        for (const char* cut : {"/.co", "/.con", "/.conf", "/.config/quillmo", "/.config/q"})
            EXPECT_NE(stat((made + cut).c_str(), &info), 0) << cut;
        // Only the shorter HOME gets as far as making ".config" before the inner folder proves too
        // long, so only there is its line expected.
        if (homeLength == size - 12)
        {
            EXPECT_EQ(mOut, CreatingLine(made + "/.config"));
        }
    }
}

TEST_F(PlatformTest, OverrideIsReturnedAsIsWithoutCreatingAnything)
{
    setenv("HOME", mHome.Path().c_str(), 1);
    // An override is not checked in any way: a missing path, a plain file and a relative name must
    // all come back unchanged.
    const std::string cases[] = {mHome.File("not/there/yet"), mHome.File("plain-file"), "rel"};
    mHome.Write("plain-file", "x");
    for (const std::string& path : cases)
    {
        mFilesDirOverride = strdup(path.c_str());
        EXPECT_EQ(FilesDir(), path);
        EXPECT_EQ(mOut, "");
        EXPECT_EQ(mErr, "");
        free(mFilesDirOverride);
        // Cleared after the free, or TearDown would free the same string a second time.
        mFilesDirOverride = nullptr;
    }
    EXPECT_FALSE(Exists(mHome.File("not")));
    EXPECT_FALSE(Exists(mHome.File(".config")));
    EXPECT_FALSE(Exists(mWork.File("rel")));
}

TEST_F(PlatformTest, ResourcePrefersThePerUserFolder)
{
    vktest::TempDir config;
    mFilesDirOverride = strdup(config.Path().c_str());
    mWork.Write("assets/shaders/plain.vert", "shipped");
    EXPECT_EQ(Resource("shaders/plain.vert"), "shipped");
    // The user's copy appears after the shipped one was already served; the next lookup must
    // notice it, so an earlier answer may not be reused.
    config.Write("shaders/plain.vert", "modded");
    EXPECT_EQ(Resource("shaders/plain.vert"), "modded");
    EXPECT_EQ(Resource("shaders/other.vert"), "(none)");
}

TEST_F(PlatformTest, OnlyPlainFilesAreResources)
{
    // A named pipe once blocked the open (and with it the start-up) until a writer came; the
    // alarm ends the test as a failure should that come back.
    vktest::TempDir config;
    mFilesDirOverride = strdup(config.Path().c_str());
    mWork.Write("assets/pipe.png", "shipped");
    mWork.Write("assets/folder.png", "shipped");
    mWork.Write("assets/null.png", "shipped");
    // Each unsuitable entry has a shipped file of the same name, which shows that the lookup moves
    // on to "assets/" instead of giving up. The link to /dev/null must be judged by its target, a
    // device.
    ASSERT_EQ(mkfifo(config.File("pipe.png").c_str(), 0666), 0);
    ASSERT_EQ(mkdir(config.File("folder.png").c_str(), 0777), 0);
    ASSERT_EQ(symlink("/dev/null", config.File("null.png").c_str()), 0);
    // This pipe lies in the shipped folder itself, with nothing further to fall back on, so both
    // ways of opening it must give nothing.
    ASSERT_EQ(mkfifo((mWork.Path() + "/assets/pipe2.png").c_str(), 0666), 0);
    alarm(10);
    for (const char* name : {"pipe.png", "folder.png", "null.png"})
        EXPECT_EQ(Resource(name), "shipped") << name;
    EXPECT_EQ(Resource("pipe2.png"), "(none)");
    FILE* shipped = Platform::OpenShippedResource("pipe2.png");
    EXPECT_EQ(shipped, nullptr);
    alarm(0);
    // A link to a plain file is that file.
    ASSERT_EQ(symlink((mWork.Path() + "/assets/null.png").c_str(), config.File("link.png").c_str()),
              0);
    EXPECT_EQ(Resource("link.png"), "shipped");
}

TEST_F(PlatformTest, ShippedResourceSkipsThePerUserFolder)
{
    vktest::TempDir config;
    mFilesDirOverride = strdup(config.Path().c_str());
    mWork.Write("assets/level1.png", "shipped");
    config.Write("level1.png", "modded");
    EXPECT_EQ(Resource("level1.png"), "modded");
    FILE* file = Platform::OpenShippedResource("level1.png");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(vktest::ReadAll(file), "shipped");
    fclose(file);
    EXPECT_EQ(Platform::OpenShippedResource("level3.png"), nullptr);
}

TEST_F(PlatformTest, OpenFileForWritingTruncatesInTheConfigFolder)
{
    vktest::TempDir config;
    mFilesDirOverride = strdup(config.Path().c_str());
    config.Write("saved", "a much longer earlier content");
    FILE* file = Platform::OpenFileForWriting("saved");
    ASSERT_NE(file, nullptr);
    fputs("ab\n", file);
    fclose(file);
    // Three bytes and nothing more: a file opened without truncation would still show the tail of
    // the earlier content.
    EXPECT_EQ(ReadText(config.File("saved")), "ab\n");
    EXPECT_FALSE(Exists(mWork.File("saved")));

    // The override now names a folder that does not exist. Opening for writing must fail there and
    // not make the folder.
    free(mFilesDirOverride);
    mFilesDirOverride = strdup(config.File("missing").c_str());
    EXPECT_EQ(Platform::OpenFileForWriting("saved"), nullptr);
}

TEST(TranslateKey, EverySdlKeyMapsAsTheTableSays)
{
    std::map<int, int> expected = {
        {SDLK_ESCAPE, 1}, {SDLK_RETURN, 2},     {SDLK_TAB, 3},     {SDLK_LEFT, 4},
        {SDLK_RIGHT, 5},  {SDLK_UP, 6},         {SDLK_DOWN, 7},    {SDLK_SPACE, 8},
        {SDLK_LSHIFT, 9}, {SDLK_RSHIFT, 9},     {SDLK_END, 10},    {SDLK_DELETE, 11},
        {SDLK_HOME, 12},  {SDLK_BACKSPACE, 13}, {SDLK_PERIOD, 14}, {SDLK_MINUS, 15},
        {SDLK_PLUS, 16},
    };
    // Letters and digits are consecutive in SDL, so each range needs only its start: "a" is 17 and
    // "z" is 17 + 25 = 42, "0" is 69 and "9" is 78.
    for (int i = 0; i < 26; i++)
        expected[SDLK_a + i] = 17 + i;
    for (int i = 0; i < 10; i++)
        expected[SDLK_0 + i] = 69 + i;

    // The table's own spot checks, written out so a shifted range shows.
    EXPECT_EQ(expected[SDLK_d], 20);
    EXPECT_EQ(expected[SDLK_s], 35);
    EXPECT_EQ(expected[SDLK_w], 39);
    EXPECT_EQ(expected[SDLK_z], 42);

    // Sweeps the whole SDL range, gaps included. A key absent from the map must give 0, so a
    // mapping added by accident fails here too.
    for (int key = 0; key < SDLK_LAST; key++)
    {
        auto it = expected.find(key);
        int want = it == expected.end() ? 0 : it->second;
        EXPECT_EQ(Platform::TranslateKey(key), want) << "SDL key " << key;
    }
}

TEST(TranslateKey, UntranslatedKeysGiveZero)
{
    // Capital letters are here because SDL names letter keys by their lowercase codes. The last
    // few values lie outside the range swept by the test above and must give 0 as well.
    const int keys[] = {SDLK_F5,   SDLK_F1,       SDLK_F12,     SDLK_KP0,
                        SDLK_KP9,  SDLK_KP_ENTER, SDLK_KP_PLUS, SDLK_LCTRL,
                        SDLK_RALT, SDLK_CAPSLOCK, SDLK_INSERT,  SDLK_PAGEUP,
                        'A',       'Z',           SDLK_UNKNOWN, -1,
                        SDLK_LAST, 100000};
    for (int key : keys)
        EXPECT_EQ(Platform::TranslateKey(key), 0) << "SDL key " << key;
}

TEST(PlatformLog, LinesGetANewlineOnTheirStream)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Platform::LogInfo("info %d %s", 5, "x");
    // 1.25 is exact in binary and so lies right between 1.2 and 1.3; printf rounds such a tie to
    // the even digit, giving 1.2.
    Platform::LogError("error %.1f", 1.25);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "info 5 x\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error 1.2\n");
}

TEST(PlatformClock, MonotonicSeconds)
{
    // The reference is read between two calls, so it must lie between their results if both use
    // the same clock. No tolerance is needed, however slow the machine.
    double before = Platform::GetSeconds();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    double after = Platform::GetSeconds();
    double reference = now.tv_sec + now.tv_nsec / 1e9;
    EXPECT_LE(before, reference);
    EXPECT_GE(after, reference);
}

TEST(PlatformQuit, ClearsTheRunningFlag)
{
    mRunning = true;
    Platform::Quit();
    EXPECT_FALSE(mRunning);
    // The flag is a global shared with the other tests in this process, so it is set again.
    mRunning = true;
}

TEST(PlatformServer, OverrideOrDefault)
{
    char* previous = mServerAddressOverride;
    mServerAddressOverride = nullptr;
    EXPECT_EQ(Platform::GetServerAddress(), "localhost");
    // A writable array, because the override is a plain char pointer. It lives on the stack, so
    // the old pointer must be back before the test returns.
    char name[] = "example.test";
    mServerAddressOverride = name;
    EXPECT_EQ(Platform::GetServerAddress(), "example.test");
    mServerAddressOverride = previous;
}

namespace
{
// Reports whether the quit request came before the abort, then leaves with a known status.
void ReportRunningOnAbort(int)
{
    const char* text = mRunning ? "still running\n" : "quit requested\n";
    ssize_t ignored = write(2, text, strlen(text));
    (void)ignored;
    _exit(3);
}
} // namespace

TEST(PlatformDeathTest, ReportFailureLogsExactlyAndAborts)
{
    // The call runs in a child process whose stderr is matched. The anchors at both ends make the
    // pattern cover the whole output, including the empty line before the message.
    EXPECT_EXIT(Platform::ReportFailure("mBuilt", "src/resources", 42, "Build"),
                testing::KilledBySignal(SIGABRT),
                "^\nAssertion 'mBuilt' failed at src/resources:42 in Build\n$");
}

TEST(PlatformDeathTest, ReportFailureRequestsQuitBeforeAborting)
{
    // The flag and the handler are set inside the statement, so they change only the child
    // process. The pattern also fixes the order: the message comes out first, and the flag is
    // already cleared when abort raises its signal.
    EXPECT_EXIT(
        {
            mRunning = true;
            signal(SIGABRT, ReportRunningOnAbort);
            Platform::ReportFailure("x > 0", "src/game/gamestate", 7, "Tick");
        },
        testing::ExitedWithCode(3),
        "Assertion 'x > 0' failed at src/game/gamestate:7 in Tick\n"
        "quit requested\n$");
}

namespace
{
// Sets or unsets one environment variable for its lifetime, then puts the old value back.
class EnvScope
{
public:
    // Keeps the name's pointer, so the name must outlive the object; string literals do. The old
    // value is copied before Set can invalidate it.
    EnvScope(const char* name, const char* value) : mName(name)
    {
        const char* old = getenv(name);
        mHad = old != nullptr;
        if (mHad)
            mOld = old;
        Set(value);
    }
    // An old value that was empty comes back as empty, not as unset, because mHad decides.
    ~EnvScope() { Set(mHad ? mOld.c_str() : nullptr); }
    // Null unsets the variable. It may be called again during the lifetime; the value put back at
    // the end is still the one found at construction.
    void Set(const char* value)
    {
        if (value == nullptr)
            unsetenv(mName);
        else
            setenv(mName, value, 1);
    }

private:
    const char* mName;
    bool mHad = false;
    std::string mOld;
};
} // namespace

TEST(ConfigFolderChoice, XdgConfigHomeWinsUnlessOnlyTheOldFolderExists)
{
    vktest::TempDir home;
    vktest::TempDir xdg;
    const std::string old = home.Path() + "/.config/quillmoss";
    const std::string fresh = xdg.Path() + "/quillmoss";
    // Only the parent is made beforehand, so that each case can add or leave out the inner folder
    // with a single mkdir.
    ASSERT_EQ(mkdir((home.Path() + "/.config").c_str(), 0700), 0);
    struct Case
    {
        const char* what;
        bool homeSet;
        const char* xdg; // "X" stands for the temporary folder
        bool oldExists;
        bool freshExists;
        std::string folder;
        std::string parent;
    } cases[] = {
        {"unset: the designed folder", true, nullptr, false, false, old, home.Path() + "/.config"},
        {"unset, old folder there", true, nullptr, true, false, old, home.Path() + "/.config"},
        {"set, nothing there yet", true, "X", false, false, fresh, xdg.Path()},
        {"set, only the old folder", true, "X", true, false, old, home.Path() + "/.config"},
        {"set, both folders", true, "X", true, true, fresh, xdg.Path()},
        {"set, only the new folder", true, "X", false, true, fresh, xdg.Path()},
        {"empty counts as unset", true, "", true, false, old, home.Path() + "/.config"},
        {"relative is ignored", true, "rel/dir", false, false, old, home.Path() + "/.config"},
        {"no HOME, set", false, "X", false, false, fresh, xdg.Path()},
        {"no HOME, unset", false, nullptr, false, false, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.oldExists)
        {
            ASSERT_EQ(mkdir(old.c_str(), 0700), 0);
        }
        if (c.freshExists)
        {
            ASSERT_EQ(mkdir(fresh.c_str(), 0700), 0);
        }
        // Turns the "X" marker into the real path. A null also becomes an empty string here, so
        // the call below tests c.xdg itself to keep unset and empty apart.
        std::string given = c.xdg != nullptr && std::string(c.xdg) == "X" ? xdg.Path()
                            : c.xdg != nullptr                            ? c.xdg
                                                                          : "";
        Platform::ConfigFolderChoice choice = Platform::ChooseConfigFolder(
            c.homeSet ? home.Path().c_str() : nullptr, c.xdg != nullptr ? given.c_str() : nullptr);
        EXPECT_EQ(choice.folder, c.folder);
        EXPECT_EQ(choice.parent, c.parent);
        // Choosing makes nothing.
        EXPECT_EQ(Exists(fresh), c.freshExists);
        EXPECT_EQ(Exists(old), c.oldExists);
        // Clears both folders for the next case. Where a case made none, rmdir just fails, and
        // that is ignored.
        rmdir(old.c_str());
        rmdir(fresh.c_str());
    }
}

TEST_F(PlatformTest, XdgConfigHomeFolderIsCreatedAndUsed)
{
    vktest::TempDir xdg;
    setenv("HOME", mHome.Path().c_str(), 1);
    // A base folder that does not exist yet is made too, as desktops expect of it.
    const std::string base = xdg.Path() + "/config";
    EnvScope scope("XDG_CONFIG_HOME", base.c_str());
    EXPECT_EQ(FilesDir(), base + "/quillmoss");
    EXPECT_EQ(mOut, CreatingLine(base) + CreatingLine(base + "/quillmoss"));
    EXPECT_TRUE(IsFolder(base + "/quillmoss"));
    // HOME is valid too, so a stray ".config" there would show that both places were touched.
    EXPECT_FALSE(Exists(mHome.Path() + "/.config"));
    // The message's folder list names the same folder without making anything.
    EXPECT_EQ(Platform::DataFolders(false).front(), base + "/quillmoss");

    // A value too long for a path is refused like a long HOME, naming the variable.
    long limit = pathconf(".", _PC_PATH_MAX);
    const size_t size = limit < 0 ? 8192 : static_cast<size_t>(limit);
    // One slash plus as many letters as the limit is already past it, before "/quillmoss" is
    // added.
    const std::string longBase = "/" + std::string(size, 'x');
    scope.Set(longBase.c_str());
    EXPECT_EQ(FilesDir(), ".");
    EXPECT_EQ(mErr, "XDG_CONFIG_HOME is too long for the configuration folder (a path of " +
                        std::to_string(size - 1) +
                        " bytes at most); using the working directory.\n");
}

TEST(BuildTreeAssets, TheFileBesideTheProgramNamesTheSourceAssets)
{
    vktest::TempDir tree;
    // No such program is created: only the folder part of its path matters.
    const std::string program = tree.Path() + "/vaultkeep";
    struct Case
    {
        const char* what;
        const char* contents; // null: no file
        std::string folder;
    } cases[] = {
        {"no file: an installed program", nullptr, ""},
        {"an absolute path", "/src/tree/assets\n", "/src/tree/assets"},
        {"without a newline", "/src/tree/assets", "/src/tree/assets"},
        {"only the first line", "/a/assets\n/b/assets\n", "/a/assets"},
        {"a relative path is refused", "assets\n", ""},
        {"an empty file", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string marker = tree.File(Platform::kBuildTreeAssetsFile);
        // Removes the previous case's file, so that a case with null contents really finds none.
        // On the first round there is nothing to remove and the failure does not matter.
        unlink(marker.c_str());
        if (c.contents != nullptr)
            tree.Write(Platform::kBuildTreeAssetsFile, c.contents);
        EXPECT_EQ(Platform::BuildTreeAssetsFolder(program), c.folder);
    }
    // A program name without a slash names no folder to look in, so the answer is empty.
    EXPECT_EQ(Platform::BuildTreeAssetsFolder("vaultkeep"), "");
}
