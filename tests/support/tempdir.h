// Test helper: a temporary folder removed with its contents at the end of the test, a scope
// that points the per-user configuration folder ("-c") at it, and reading an opened file.
#pragma once

#include <cstdio>
#include <string>

namespace vktest
{
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return mPath; }
    // Path of a file inside the folder.
    std::string File(const std::string& name) const { return mPath + "/" + name; }
    // Writes a file (creating sub-folders as needed) with the given bytes.
    void Write(const std::string& name, const std::string& contents) const;

private:
    std::string mPath;
};

// While alive, mFilesDirOverride names the folder, as "-c folder" does.
class ConfigFolderScope
{
public:
    explicit ConfigFolderScope(const std::string& folder);
    ~ConfigFolderScope();

private:
    char* mPrevious;
};

// Everything left to read in the file (not closed here).
std::string ReadAll(FILE* file);
} // namespace vktest
