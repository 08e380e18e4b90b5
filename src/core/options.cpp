// The user's settings: "section_key=value" lines read into Properties sections, and the
// changed values stored back into the owner's file without losing any line of it.
#include "core/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/optionstext.h"
#include "core/platform.h"

OptionsFile Options;

namespace
{
const char* const kMask = "********";

std::string OwnOptionsPath()
{
    char* folder = Platform::GetFilesDir();
    std::string path = std::string(folder) + "/options";
    free(folder);
    return path;
}

const char kTempPrefix[] = ".options.";
const size_t kTempNameLength = sizeof kTempPrefix - 1 + 6; // mkostemp's six characters

// Holds an exclusive lock on a folder while alive, so that two games never read and replace
// the options file at the same time. A lock not had within a second is given up: saving
// without it can lose the other game's change, never the file.
class FolderLock
{
public:
    explicit FolderLock(const std::string& folder)
        : mFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        for (int tries = 0; mFd >= 0 && tries < 100; tries++)
        {
            if (flock(mFd, LOCK_EX | LOCK_NB) == 0)
            {
                mHeld = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            usleep(10000);
        }
    }
    ~FolderLock()
    {
        if (mFd >= 0)
            close(mFd); // releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return mHeld; }

private:
    int mFd;
    bool mHeld = false;
};

// Removes the temporary files of saves that were killed before their rename. Called with the
// folder lock held: no save of another game is under way, so every such file is a leftover.
void RemoveLeftovers(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (dirent* entry = readdir(dir))
    {
        std::string_view name = entry->d_name;
        if (name.size() == kTempNameLength && name.substr(0, sizeof kTempPrefix - 1) == kTempPrefix)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// Writes text to a new private file beside target and renames it over target, so that target
// is at every moment either the old file or the whole new one. On failure the temporary file
// is gone and *error says why.
bool ReplaceFile(const std::string& target, const std::string& text, std::string* error)
{
    std::string folder = target.substr(0, target.rfind('/'));
    std::string temp = folder + "/" + kTempPrefix + "XXXXXX";
    // mkostemp creates the file 0600 whatever the umask: the token is never readable by
    // others, not even between the creation and the rename.
    int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0)
    {
        *error =
            std::string("cannot create a temporary file in ") + folder + ": " + strerror(errno);
        return false;
    }
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr)
    {
        *error = strerror(errno);
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    // A full disk shows up at the write, the flush or the sync; the data must be on the disk
    // before the rename makes it the options file.
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size() && fflush(file) == 0 &&
              fsync(fd) == 0;
    int failure = errno;
    if (fclose(file) != 0 && ok)
    {
        ok = false;
        failure = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0)
    {
        ok = false;
        failure = errno;
    }
    if (!ok)
    {
        unlink(temp.c_str());
        *error = strerror(failure);
        return false;
    }
    // The rename itself is stored with the folder.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        fsync(dir);
        close(dir);
    }
    return true;
}
} // namespace

void OptionsFile::Load()
{
    // The per-user file hides the shipped one, so a per-user name that is no plain file is
    // refused aloud: reading past it without a word would hide the mistake. stat never opens
    // the file, so a named pipe cannot block here.
    std::string own = OwnOptionsPath();
    struct stat info;
    if (stat(own.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        Platform::LogError("Ignoring %s: it is %s, not a plain file", own.c_str(),
                           Platform::FileKind(info.st_mode));

    FILE* file = Platform::OpenResource("options");
    if (file == nullptr)
        return;
    // Read in chunks up to the end instead of trusting a seek to the end.
    std::vector<char> text;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        text.insert(text.end(), chunk, chunk + got);
    fclose(file);
    text.push_back('\0');
    Parse(text.data());
    for (const auto& entry : mSections)
        mStored[entry.first] = entry.second.GetItems();
}

void OptionsFile::Parse(char* text)
{
    // One line is one entry, whatever is wrong with its neighbours: a blank or broken line is
    // dropped on its own and never merges into the next one, which would turn the next
    // setting into a section nobody reads (and could show a token in the log).
    std::string_view all(text);
    std::string_view body = optionstext_SkipBom(all);
    char* base = text + (all.size() - body.size());
    size_t next = 0;
    for (size_t start = 0, number = 1; start < body.size(); start = next, number++)
    {
        size_t end = optionstext_LineEnd(body, start, &next);
        std::string_view line = body.substr(start, end - start);
        if (optionstext_IsQuiet(line))
            continue;
        size_t underscore, equals;
        if (!optionstext_FindEntry(line, &underscore, &equals))
        {
            Platform::LogError("Ignoring line %zu of options: it is no section_key=value", number);
            continue;
        }
        // A credential follows the word "IdToken" wherever it stands on the line, in a key,
        // in a value, or in a line that is broken in some other way: no part of the line that
        // reaches past the word is shown.
        size_t secret = optionstext_SecretFrom(line);
        auto shown = [secret](const char* piece, size_t pieceEnd)
        { return secret != std::string_view::npos && pieceEnd > secret ? kMask : piece; };
        char* section = base + start;
        section[underscore] = '\0';
        section[equals] = '\0';
        base[end] = '\0';
        char* key = section + underscore + 1;
        char* value = section + equals + 1;

        mSections[section].Add(key, value);
        Platform::LogInfo("Adding key: %s with value: %s to section %s", shown(key, equals),
                          shown(value, line.size()), shown(section, underscore));
    }
}

Properties* OptionsFile::GetSection(std::string name)
{
    return &mSections[name];
}

void OptionsFile::Reset()
{
    mSections = std::map<std::string, Properties>();
    mStored.clear();
}

bool OptionsFile::Save()
{
    if (mReadOnly)
        return true;
    return SaveTo(OwnOptionsPath());
}

bool OptionsFile::SaveTo(const std::string& path)
{
    FolderLock lock(path.substr(0, path.rfind('/')));
    // A link to the owner's file elsewhere (a folder of dotfiles) stays a link: the file it
    // names is the one replaced.
    std::string target = path;
    struct stat info;
    bool exists = stat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
    {
        Platform::LogError("Failed to save options to %s: %s", path.c_str(), strerror(errno));
        return false;
    }
    if (exists && !S_ISREG(info.st_mode))
    {
        Platform::LogError("Failed to save options to %s: it is %s, not a plain file", path.c_str(),
                           Platform::FileKind(info.st_mode));
        return false;
    }
    if (exists)
    {
        char* real = realpath(path.c_str(), nullptr);
        if (real != nullptr)
            target = real;
        free(real);
    }

    // Read the file again: another game on the same folder may have stored its own changes
    // since this one read it, and the owner may have edited it.
    std::string old;
    std::string error;
    if (exists && !Platform::ReadPlainFile(target, 0, &old, &error))
    {
        Platform::LogError("Failed to save options to %s: %s", target.c_str(), error.c_str());
        return false;
    }

    std::vector<OptionsChange> changes; // in section, then key order
    for (const auto& entry : mSections)
    {
        auto stored = mStored.find(entry.first);
        for (const auto& item : entry.second.GetItems())
        {
            if (stored != mStored.end())
            {
                auto was = stored->second.find(item.first);
                if (was != stored->second.end() && was->second == item.second)
                    continue;
            }
            changes.push_back({entry.first, item.first, item.second});
        }
    }

    std::string text;
    if (exists)
    {
        // The reader stops at a NUL byte, so whatever follows one is no part of the settings.
        text = optionstext_Apply(std::string_view(old.c_str()), changes);
    }
    else
    {
        // A first file holds every setting, the shipped file's included: from now on it hides
        // the shipped one.
        changes.clear();
        for (const auto& entry : mSections)
            for (const auto& item : entry.second.GetItems())
                changes.push_back({entry.first, item.first, item.second});
        text = optionstext_Apply("", changes);
    }

    // A file that holds the token and that others can read is made private, once and aloud.
    bool tighten = exists && (info.st_mode & 077) != 0 && optionstext_HoldsToken(text);
    if (exists && changes.empty())
    {
        if (tighten && chmod(target.c_str(), 0600) != 0)
        {
            Platform::LogError("Cannot make %s private: %s", target.c_str(), strerror(errno));
            return false;
        }
    }
    else
    {
        if (lock.Held())
            RemoveLeftovers(target.substr(0, target.rfind('/')));
        if (!ReplaceFile(target, text, &error))
        {
            Platform::LogError("Failed to save options to %s: %s", target.c_str(), error.c_str());
            return false;
        }
    }
    for (const OptionsChange& change : changes)
        mStored[change.section][change.key] = change.value;
    if (tighten && !mToldTightened)
    {
        Platform::LogError("Made %s private (mode 0600): it holds the sign-in token, and other "
                           "users could read it",
                           target.c_str());
        mToldTightened = true;
    }
    return true;
}

bool options_GameSwitch(const char* key, bool fallback)
{
    Properties* game = Options.GetSection("Game");
    int number = 0;
    if (game->TryGetInt(key, &number))
        return number != 0;
    return game->GetBool(key, fallback);
}

void options_SetChangedInt(const char* section, const char* key, int value, int fallback)
{
    Properties* record = Options.GetSection(section);
    if (record->GetInt(key, fallback) != value)
        record->Set(key, value);
}

void options_SetChangedSwitch(const char* key, bool on, bool fallback)
{
    if (options_GameSwitch(key, fallback) != on)
        Options.GetSection("Game")->Set(key, on ? 1 : 0);
}
