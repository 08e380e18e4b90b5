// Temporary folders and the configuration-folder override for tests.
#include "tempdir.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/platform.h"

namespace vktest
{
// Manages scratch folders on disk and a temporary replacement of the global mFilesDirOverride. A
// folder lives as long as its TempDir, and an empty path marks one that could not be made.
// ConfigFolderScope keeps the earlier pointer and puts it back, so nested scopes must end in
// reverse order.
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vktest-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    mPath = made != nullptr ? std::string(made) : std::string();
}

TempDir::~TempDir()
{
    // With an error code, remove_all reports a file system failure without throwing out of the
    // destructor.
    std::error_code ignored;
    if (!mPath.empty())
        std::filesystem::remove_all(mPath, ignored);
}

void TempDir::Write(const std::string& name, const std::string& contents) const
{
    std::filesystem::path path = std::filesystem::path(mPath) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

ConfigFolderScope::ConfigFolderScope(const std::string& folder) : mPrevious(mFilesDirOverride)
{
    // Copied with strdup because the destructor releases the override with free.
    mFilesDirOverride = strdup(folder.c_str());
}

ConfigFolderScope::~ConfigFolderScope()
{
    free(mFilesDirOverride);
    mFilesDirOverride = mPrevious;
}

std::string ReadAll(FILE* file)
{
    std::string text;
    char chunk[256];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    return text;
}
} // namespace vktest
