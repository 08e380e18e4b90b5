// The options file holds the sign-in token: it is written private to its owner (0600), a
// readable one is tightened on the next save, and the folders the game makes are 0700.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/options.h"
#include "core/platform.h"
#include "tempdir.h"

namespace
{
int ModeOf(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// Sets the process's umask while alive.
class UmaskScope
{
public:
    explicit UmaskScope(mode_t mask) : mOld(umask(mask)) {}
    ~UmaskScope() { umask(mOld); }

private:
    mode_t mOld;
};

// Puts an environment variable back (or unsets it) at the end of the test.
class EnvScope
{
public:
    explicit EnvScope(const char* name) : mName(name)
    {
        const char* value = getenv(name);
        mHad = value != nullptr;
        if (mHad)
            mValue = value;
    }
    ~EnvScope()
    {
        if (mHad)
            setenv(mName, mValue.c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    const char* mName;
    bool mHad;
    std::string mValue;
};
} // namespace

TEST(PrivateFiles, TheOptionsFileIsPrivateToItsOwner)
{
    const char* kTightened = "private (mode 0600): it holds the sign-in token";
    struct Case
    {
        const char* what;
        const char* before; // null: no file yet
        int modeBefore;
        mode_t mask;
        bool change; // the save stores a changed value (else it has nothing new to store)
        bool told;   // the tightening is reported
    };
    const Case cases[] = {
        {"a first file under umask 022", nullptr, 0, 022, true, false},
        {"a first file under umask 0", nullptr, 0, 0, true, false},
        {"a readable file with the token", "User_IdToken=tok\n", 0644, 022, true, true},
        {"a readable file with the token, nothing changed", "User_IdToken=tok\n", 0644, 022, false,
         true},
        {"a group-only readable file with the token", "User_IdToken=tok\n", 0640, 022, true, true},
        {"a private file with the token", "User_IdToken=tok\n", 0600, 022, true, false},
        {"a readable file without a token", "Sound_MusicVolume=1\n", 0644, 022, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UmaskScope mask(c.mask);
        vktest::TempDir config;
        vktest::ConfigFolderScope scope(config.Path());
        std::string path = config.File("options");
        if (c.before != nullptr)
        {
            config.Write("options", c.before);
            ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.modeBefore)), 0);
        }
        OptionsFile options;
        testing::internal::CaptureStdout();
        options.Load();
        testing::internal::GetCapturedStdout();
        if (c.change)
            options.GetSection("Sound")->Set("MusicVolume", 9);

        testing::internal::CaptureStderr();
        EXPECT_TRUE(options.Save());
        std::string err = testing::internal::GetCapturedStderr();
        bool isPrivate = c.before == nullptr || c.change || c.told;
        EXPECT_EQ(ModeOf(path), isPrivate ? 0600 : c.modeBefore);
        EXPECT_EQ(err.find(kTightened) != std::string::npos, c.told) << err;
        if (c.told)
        {
            EXPECT_NE(err.find(path), std::string::npos) << err;
        }

        // Said once: the next save has nothing to tighten and says nothing.
        options.GetSection("Sound")->Set("MusicVolume", 8);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(options.Save());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(ModeOf(path), 0600);
    }
}

TEST(PrivateFiles, TheGameMakesItsFoldersPrivateAndLeavesOthersAlone)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int>> existing; // folders under HOME and their modes
    };
    const Case cases[] = {
        {"a fresh home", {}},
        {"~/.config exists", {{".config", 0755}}},
        {"both exist", {{".config", 0751}, {".config/quillmoss", 0750}}},
    };
    EnvScope home("HOME");
    EnvScope xdg("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_HOME");
    char* oldOverride = mFilesDirOverride;
    mFilesDirOverride = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UmaskScope mask(022);
        vktest::TempDir dir;
        setenv("HOME", dir.Path().c_str(), 1);
        for (const auto& folder : c.existing)
        {
            std::string path = dir.File(folder.first);
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
            ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(folder.second)), 0);
        }
        testing::internal::CaptureStdout();
        char* made = Platform::GetFilesDir();
        testing::internal::GetCapturedStdout();
        std::string own = made;
        free(made);
        ASSERT_EQ(own.rfind(dir.Path() + "/", 0), 0u) << own;
        // Every folder from HOME down to the per-user folder: 0700 when the game made it, as it
        // was otherwise.
        for (size_t slash = own.find('/', dir.Path().size() + 1);; slash = own.find('/', slash + 1))
        {
            std::string folder = own.substr(0, slash);
            int expected = 0700;
            for (const auto& given : c.existing)
                if (folder == dir.File(given.first))
                    expected = given.second;
            EXPECT_EQ(ModeOf(folder), expected) << folder;
            if (slash == std::string::npos)
                break;
        }
    }
    mFilesDirOverride = oldOverride;
}
