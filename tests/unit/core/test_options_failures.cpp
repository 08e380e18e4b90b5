// Saving the options when the file cannot be written: the old file stays byte for byte, no
// temporary file is left behind, and the one message names the file and the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/options.h"
#include "tempdir.h"

namespace
{
const char kOldFile[] = "# mine\r\nSound_MusicVolume=1\r\nUser_IdToken=tok\r\n";

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (dirent* entry = readdir(dir))
    {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// While alive, no file of this process may grow past the given size (writes past it fail with
// EFBIG instead of raising SIGXFSZ): a full disk that even root cannot write past.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        mOldHandler = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &mOld);
        rlimit limit = mOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mOld);
        signal(SIGXFSZ, mOldHandler);
    }

private:
    rlimit mOld;
    sighandler_t mOldHandler;
};

// How a failure is set up in the configuration folder, and undone.
struct FailureCase
{
    const char* what;
    std::function<void(const vktest::TempDir&)> prepare;
    const char* reason; // in the message, after the file's path
    bool keepsOldFile;  // an old "options" file exists and must stay as it was
    bool asRoot;        // root's writes ignore the folder's mode: the case cannot happen
};
} // namespace

TEST(OptionsSaveFailure, TheOldFileStaysAndTheMessageSaysWhy)
{
    const FailureCase cases[] = {
        {"options is a folder",
         [](const vktest::TempDir& dir) { dir.Write("options/inside", "Sound_MusicVolume=5\n"); },
         ": it is a folder, not a plain file", false, true},
        // A pipe once froze the game on Back: the open waited for a writer.
        {"options is a named pipe",
         [](const vktest::TempDir& dir)
         { ASSERT_EQ(mkfifo(dir.File("options").c_str(), 0600), 0); },
         ": it is a named pipe, not a plain file", false, true},
        {"options is a link to /dev/full",
         [](const vktest::TempDir& dir)
         { ASSERT_EQ(symlink("/dev/full", dir.File("options").c_str()), 0); },
         ": it is a device, not a plain file", false, true},
        {"the disk is full halfway through the file",
         [](const vktest::TempDir& dir) { dir.Write("options", kOldFile); }, ": File too large",
         true, true},
        {"the folder is read-only",
         [](const vktest::TempDir& dir)
         {
             dir.Write("options", kOldFile);
             ASSERT_EQ(chmod(dir.Path().c_str(), 0500), 0);
         },
         ": cannot create a temporary file in", true, false},
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (!c.asRoot && geteuid() == 0)
        {
            std::cout << "Skipping \"" << c.what << "\": root writes into read-only folders\n";
            continue;
        }
        vktest::TempDir config;
        vktest::ConfigFolderScope scope(config.Path());
        c.prepare(config);
        std::vector<std::string> namesBefore = Names(config.Path());

        OptionsFile options;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        options.Load();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        // More than the size limit below, so that the write itself fails.
        options.GetSection("Sound")->Set("MusicVolume", 9);
        options.GetSection("Notes")->Set("Text", std::string(8192, 'n'));
        testing::internal::CaptureStderr();
        bool saved;
        {
            FileSizeLimit limit(4096);
            saved = options.Save();
        }
        std::string err = testing::internal::GetCapturedStderr();
        chmod(config.Path().c_str(), 0700);

        EXPECT_FALSE(saved);
        std::string path = config.File("options");
        EXPECT_EQ(err.rfind("Failed to save options to " + path, 0), 0u) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        if (c.keepsOldFile)
        {
            EXPECT_EQ(ReadText(path), kOldFile);
        }
        EXPECT_EQ(Names(config.Path()), namesBefore) << "a temporary file was left behind";
    }
}

TEST(OptionsSaveFailure, AMissingFolderIsNamed)
{
    vktest::TempDir config;
    std::string missing = config.File("no/such/folder");
    vktest::ConfigFolderScope scope(missing);
    OptionsFile options;
    options.GetSection("Sound")->Set("MusicVolume", 9);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(options.Save());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to save options to " + missing +
                  "/options: cannot create a temporary file in " + missing +
                  ": No such file or directory\n");
}

TEST(OptionsSaveFailure, AFailedSaveIsTriedAgainOnTheNextOne)
{
    vktest::TempDir config;
    vktest::ConfigFolderScope scope(config.Path());
    config.Write("options", kOldFile);
    OptionsFile options;
    testing::internal::CaptureStdout();
    options.Load();
    testing::internal::GetCapturedStdout();
    options.GetSection("Notes")->Set("Text", std::string(8192, 'n'));
    testing::internal::CaptureStderr();
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(options.Save());
    }
    testing::internal::GetCapturedStderr();
    // The change that could not be stored is still a change: the next save stores it.
    EXPECT_TRUE(options.Save());
    EXPECT_EQ(ReadText(config.File("options")),
              std::string(kOldFile) + "Notes_Text=" + std::string(8192, 'n') + "\r\n");
}
