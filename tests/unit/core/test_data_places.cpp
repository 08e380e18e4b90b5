// The places a data file is looked for in: the per-user folder, $VAULTKEEP_DATA, "assets/" in
// the working directory and the installed folder beside the program, first one wins; the
// shipped-only lookup; and the message that lists the places tried.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/platform.h"
#include "tempdir.h"

namespace
{
std::string SelfPath()
{
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

// Makes every missing folder of path.
void MakeFolders(const std::string& path)
{
    for (size_t at = 1; at <= path.size(); ++at)
    {
        if (at != path.size() && path[at] != '/')
            continue;
        std::string prefix = path.substr(0, at);
        struct stat info;
        if (stat(prefix.c_str(), &info) != 0)
            mkdir(prefix.c_str(), 0777);
    }
}

// The four places, each a real folder: the per-user folder as "-c" gives it, $VAULTKEEP_DATA,
// the working directory's "assets/" and the installed folder the test program itself would
// use (made beside the build tree's test program; the files written there are removed again).
// Working directory, HOME, "-c" and $VAULTKEEP_DATA are put back afterwards.
class DataPlacesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        mOldCwd = cwd;
        const char* data = getenv("VAULTKEEP_DATA");
        mHadData = data != nullptr;
        if (mHadData)
            mOldData = data;
        const char* home = getenv("HOME");
        mHadHome = home != nullptr;
        if (mHadHome)
            mOldHome = home;
        mOldOverride = mFilesDirOverride;
        mFilesDirOverride = strdup(mUser.Path().c_str());
        setenv("VAULTKEEP_DATA", mGiven.Path().c_str(), 1);
        ASSERT_EQ(chdir(mWork.Path().c_str()), 0);
        mWork.Write("assets/.keep", "");

        mInstalled = Platform::InstalledDataFolder(SelfPath());
        ASSERT_FALSE(mInstalled.empty());
    }

    void TearDown() override
    {
        // The folders stay: tests run side by side, and another one may be writing there.
        for (const std::string& file : mInstalledFiles)
            unlink(file.c_str());
        free(mFilesDirOverride);
        mFilesDirOverride = mOldOverride;
        if (mHadData)
            setenv("VAULTKEEP_DATA", mOldData.c_str(), 1);
        else
            unsetenv("VAULTKEEP_DATA");
        if (mHadHome)
            setenv("HOME", mOldHome.c_str(), 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(chdir(mOldCwd.c_str()), 0);
    }

    // Writes name with the given text into place 0 (per-user), 1 ($VAULTKEEP_DATA), 2
    // (assets/) or 3 (installed).
    void Put(int place, const std::string& name, const std::string& text)
    {
        switch (place)
        {
        case 0:
            mUser.Write(name, text);
            break;
        case 1:
            mGiven.Write(name, text);
            break;
        case 2:
            mWork.Write("assets/" + name, text);
            break;
        default:
        {
            MakeFolders(mInstalled);
            std::string path = mInstalled + "/" + name;
            FILE* file = fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr) << path;
            fputs(text.c_str(), file);
            fclose(file);
            mInstalledFiles.push_back(path);
        }
        }
    }

    // The text of a resource as the game opens it, or "(none)".
    static std::string Resource(const char* name)
    {
        FILE* file = Platform::OpenResource(name);
        if (file == nullptr)
            return "(none)";
        std::string text = vktest::ReadAll(file);
        fclose(file);
        return text;
    }

    vktest::TempDir mUser;
    vktest::TempDir mGiven;
    vktest::TempDir mHome;
    vktest::TempDir mWork;
    std::string mInstalled;

private:
    std::vector<std::string> mInstalledFiles; // of files written there
    std::string mOldCwd;
    bool mHadData = false;
    std::string mOldData;
    bool mHadHome = false;
    std::string mOldHome;
    char* mOldOverride = nullptr;
};

const char* const kPlaceNames[] = {"per-user", "given", "assets", "installed"};
} // namespace

TEST_F(DataPlacesTest, FoldersComeInLookupOrder)
{
    std::vector<std::string> expected = {mUser.Path(), mGiven.Path(), "assets", mInstalled};
    EXPECT_EQ(Platform::DataFolders(), expected);
    expected.erase(expected.begin());
    EXPECT_EQ(Platform::ShippedDataFolders(), expected);
}

TEST_F(DataPlacesTest, EveryCombinationOfPlacesGivesTheFirstOneThatHoldsTheFile)
{
    // For each subset of the four places, a file held by exactly those places.
    for (int mask = 0; mask < 16; ++mask)
    {
        std::string name = "combo" + std::to_string(mask) + ".txt";
        std::string expected = "(none)";
        std::string expectedShipped;
        for (int place = 3; place >= 0; --place)
            if (mask & (1 << place))
            {
                Put(place, name, kPlaceNames[place]);
                expected = kPlaceNames[place];
            }
        for (int place = 3; place >= 1; --place)
            if (mask & (1 << place))
                expectedShipped = kPlaceNames[place];
        EXPECT_EQ(Resource(name.c_str()), expected) << "places mask " << mask;

        // The shipped-only lookup skips the per-user folder.
        std::string path = Platform::FindShippedResource(name.c_str());
        if (expectedShipped.empty())
        {
            EXPECT_EQ(path, "") << "places mask " << mask;
            continue;
        }
        FILE* file = fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << path;
        EXPECT_EQ(vktest::ReadAll(file), expectedShipped) << "places mask " << mask;
        fclose(file);
        FILE* opened = Platform::OpenFromFolders(Platform::ShippedDataFolders(), name.c_str());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(vktest::ReadAll(opened), expectedShipped) << "places mask " << mask;
        fclose(opened);
    }
}

TEST_F(DataPlacesTest, NamesWithFoldersAreLookedUpInEveryPlace)
{
    mWork.Write("assets/shaders/plain.vert", "assets");
    mGiven.Write("shaders/plain.vert", "given");
    EXPECT_EQ(Resource("shaders/plain.vert"), "given");
    EXPECT_EQ(Platform::FindShippedResource("shaders/plain.vert"),
              mGiven.Path() + "/shaders/plain.vert");
}

TEST_F(DataPlacesTest, AnUnsetOrEmptyVariableAddsNoPlace)
{
    Put(1, "given.txt", "given");
    Put(2, "given.txt", "assets");
    for (bool empty : {false, true})
    {
        if (empty)
            setenv("VAULTKEEP_DATA", "", 1);
        else
            unsetenv("VAULTKEEP_DATA");
        std::vector<std::string> expected = {"assets", mInstalled};
        EXPECT_EQ(Platform::ShippedDataFolders(), expected) << (empty ? "empty" : "unset");
        EXPECT_EQ(Resource("given.txt"), "assets");
    }
}

TEST_F(DataPlacesTest, TheMessageListsEveryPlaceTriedInOrder)
{
    testing::internal::CaptureStderr();
    Platform::LogPlacesTried("tiles.png", Platform::DataFolders());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "Looked for tiles.png in: " + mUser.Path() + "/tiles.png, " + mGiven.Path() +
                       "/tiles.png, assets/tiles.png, " + mInstalled + "/tiles.png\n");
}

// For the message, the per-user folder is worked out as GetFilesDir gives it once it has run,
// without making anything and without a log line of its own.
TEST_F(DataPlacesTest, FoldersForAMessageNameThePerUserFolderQuietly)
{
    free(mFilesDirOverride);
    mFilesDirOverride = nullptr;
    const std::string own = mHome.Path() + "/.config/quillmoss";
    struct Case
    {
        const char* what;
        const char* override; // or null
        bool home;
        bool made;
        std::string folder;
    };
    const Case cases[] = {
        {"-c given", "/some/where", true, false, "/some/where"},
        {"HOME unset", nullptr, false, false, "."},
        {"folder not made", nullptr, true, false, "."},
        {"folder made", nullptr, true, true, own},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mFilesDirOverride = c.override != nullptr ? strdup(c.override) : nullptr;
        if (c.home)
            setenv("HOME", mHome.Path().c_str(), 1);
        else
            unsetenv("HOME");
        if (c.made)
            mHome.Write(".config/quillmoss/.keep", "");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::vector<std::string> folders = Platform::DataFolders(false);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_FALSE(folders.empty());
        EXPECT_EQ(folders.front(), c.folder);
        std::vector<std::string> shipped(folders.begin() + 1, folders.end());
        EXPECT_EQ(shipped, Platform::ShippedDataFolders());
        // Once the lookup has run, both ways name the same folders.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::vector<std::string> looked = Platform::DataFolders();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Platform::DataFolders(false), looked);
        free(mFilesDirOverride);
        mFilesDirOverride = nullptr;
    }
    struct stat info;
    EXPECT_EQ(stat((mHome.Path() + "/.config/quillmoss/.keep").c_str(), &info), 0);
}

TEST(InstalledDataFolder, IsShareVaultkeepBesideTheProgramsFolder)
{
    struct Case
    {
        const char* exe;
        const char* folder;
    };
    const Case cases[] = {
        {"/usr/bin/vaultkeep", "/usr/share/vaultkeep"},
        {"/opt/games/vk/bin/vaultkeep", "/opt/games/vk/share/vaultkeep"},
        {"/bin/vaultkeep", "/share/vaultkeep"},
        {"/usr/games/vaultkeep", "/usr/share/vaultkeep"},
        {"/home/me/vaultkeep/build/vaultkeep", "/home/me/vaultkeep/build/../share/vaultkeep"},
        {"/usr/binaries/vaultkeep", "/usr/binaries/../share/vaultkeep"},
        {"/usr/sbin/vaultkeep", "/usr/sbin/../share/vaultkeep"},
        {"/vaultkeep", "/../share/vaultkeep"},
        {"vaultkeep", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::InstalledDataFolder(c.exe), c.folder) << c.exe;
}
