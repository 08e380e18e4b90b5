// Operating-system services: logging, assertion reports, clock, configuration folder,
// resource lookup, key translation and key repeat.
#include "core/platform.h"

#include <SDL.h>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The process-wide state of the command line and the main loop lives in this lowest layer,
// which reads it; the entry sets it from the command line and frees the strings at shutdown.
bool mRunning = true;
char* mFilesDirOverride = nullptr;
char* mServerAddressOverride = nullptr;

namespace
{
// The picture size GetSize reports while a scaled window shows it; 0 when none is set.
int sPictureWidth = 0;
int sPictureHeight = 0;

void VLog(FILE* stream, const char* format, va_list args)
{
    vfprintf(stream, format, args);
    fputc('\n', stream);
}

// Makes sure the folder exists; false when it had to be made and could not be. A folder the
// game makes is private to its owner (0700): it will hold the options file with the sign-in
// token. A folder that exists keeps the mode its owner gave it.
bool EnsureFolder(const char* path)
{
    struct stat info;
    if (stat(path, &info) == 0)
        return true;
    Platform::LogInfo("Directory '%s' does not exist, creating it now.", path);
    if (mkdir(path, 0700) != 0)
    {
        Platform::LogError("Failed to create '%s'.", path);
        return false;
    }
    return true;
}

// Opens a plain file for reading, or null. Anything else under the name counts as missing: a
// named pipe would block the open until some writer came, a device may never end, and a
// folder holds no data. The open itself does not wait (O_NONBLOCK), and the file it gave is
// the one tested, so nothing can be swapped in between.
FILE* OpenPlainFile(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr)
        close(fd);
    return file;
}

std::string JoinPath(const char* folder, const char* name)
{
    std::string path(folder);
    path += "/";
    path += name;
    return path;
}

// The running program's own path, resolved through its links; "" where /proc is missing.
// It cannot change while the process runs, so it is read once.
const std::string& ExePath()
{
    static const std::string path = []
    {
        char buffer[PATH_MAX];
        ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
    }();
    return path;
}
} // namespace

namespace Platform
{
void LogInfo(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VLog(stdout, format, args);
    va_end(args);
}

void LogError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VLog(stderr, format, args);
    va_end(args);
}

void ReportFailure(const char* expression, const char* file, int line, const char* function)
{
    LogError("\nAssertion '%s' failed at %s:%d in %s", expression, file, line, function);
    Quit();
    abort();
}

void Quit()
{
    mRunning = false;
}

double GetSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

Vector GetSize()
{
    // A scaled window shows a picture of fixed size: the screens lay themselves out in it.
    if (sPictureWidth > 0 && sPictureHeight > 0)
        return Vector(static_cast<float>(sPictureWidth), static_cast<float>(sPictureHeight));
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info == nullptr)
        return Vector(0, 0);
    return Vector(static_cast<float>(info->current_w), static_cast<float>(info->current_h));
}

ConfigFolderChoice ChooseConfigFolder(const char* home, const char* xdgConfigHome)
{
    ConfigFolderChoice choice;
    std::string old;
    if (home != nullptr)
        old = std::string(home) + "/.config/quillmoss";
    // A relative or empty XDG_CONFIG_HOME counts as unset, as desktops treat it.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
    {
        std::string fresh = std::string(xdgConfigHome) + "/quillmoss";
        struct stat info;
        // A player who kept settings and levels in the old place before setting the variable
        // keeps them, until the new folder exists.
        bool keepOld = !old.empty() && fresh != old && stat(fresh.c_str(), &info) != 0 &&
                       stat(old.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        if (!keepOld)
        {
            choice.parent = xdgConfigHome;
            choice.folder = fresh;
            choice.variable = "XDG_CONFIG_HOME";
            return choice;
        }
    }
    if (home != nullptr)
    {
        choice.parent = std::string(home) + "/.config";
        choice.folder = old;
        choice.variable = "HOME";
    }
    return choice;
}

void SetPictureSize(int width, int height)
{
    sPictureWidth = width;
    sPictureHeight = height;
}

char* GetFilesDir()
{
    if (mFilesDirOverride != nullptr)
        return strdup(mFilesDirOverride);

    long limit = pathconf(".", _PC_PATH_MAX);
    size_t size = limit < 0 ? 8192 : static_cast<size_t>(limit);

    ConfigFolderChoice choice = ChooseConfigFolder(getenv("HOME"), getenv("XDG_CONFIG_HOME"));
    if (choice.folder.empty())
    {
        LogInfo("Enviroment variable HOME not set!");
        return strdup(".");
    }

    // A variable so long that a folder path no longer fits would be cut short, and the cut
    // path ("$HOME/.con") is a folder nobody asked for: such a value is as unusable as none.
    for (const std::string* path : {&choice.parent, &choice.folder})
    {
        if (path->size() >= size)
        {
            LogError("%s is too long for the configuration folder (a path of %zu bytes at "
                     "most); using the working directory.",
                     choice.variable, size - 1);
            return strdup(".");
        }
        if (!EnsureFolder(path->c_str()))
            return strdup(".");
    }
    return strdup(choice.folder.c_str());
}

FILE* OpenFileForWriting(const char* name)
{
    char* folder = GetFilesDir();
    std::string path = JoinPath(folder, name);
    free(folder);
    return fopen(path.c_str(), "wb");
}

FILE* OpenResource(const char* name)
{
    return OpenFromFolders(DataFolders(), name);
}

bool IsUserResource(const char* name)
{
    char* folder = GetFilesDir();
    std::string path = JoinPath(folder, name);
    free(folder);
    FILE* file = OpenPlainFile(path);
    if (file == nullptr)
        return false;
    fclose(file);
    return true;
}

FILE* OpenShippedResource(const char* name)
{
    return OpenFromFolders(ShippedDataFolders(), name);
}

std::vector<std::string> DataFolders(bool makeUserFolder)
{
    std::vector<std::string> folders;
    if (makeUserFolder)
    {
        char* own = GetFilesDir();
        folders.push_back(own);
        free(own);
    }
    else
    {
        // What GetFilesDir gives once it has run: the folder when it exists, else ".".
        std::string own = ChooseConfigFolder(getenv("HOME"), getenv("XDG_CONFIG_HOME")).folder;
        struct stat info;
        if (mFilesDirOverride != nullptr)
            own = mFilesDirOverride;
        else if (own.empty() || stat(own.c_str(), &info) != 0)
            own = ".";
        folders.push_back(own);
    }
    for (std::string& folder : ShippedDataFolders())
        folders.push_back(std::move(folder));
    return folders;
}

std::vector<std::string> ShippedDataFolders()
{
    std::vector<std::string> folders;
    const char* given = getenv("VAULTKEEP_DATA");
    if (given != nullptr && given[0] != 0)
        folders.push_back(given);
    folders.push_back("assets");
    std::string installed = InstalledDataFolder(ExePath());
    if (!installed.empty())
        folders.push_back(installed);
    // A build tree's program also finds its own source tree, as the last place.
    static const std::string source = BuildTreeAssetsFolder(ExePath());
    if (!source.empty())
        folders.push_back(source);
    return folders;
}

std::string BuildTreeAssetsFolder(const std::string& exePath)
{
    size_t slash = exePath.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    FILE* file = OpenPlainFile(exePath.substr(0, slash + 1) + kBuildTreeAssetsFile);
    if (file == nullptr)
        return std::string();
    char line[PATH_MAX + 2];
    std::string folder;
    if (fgets(line, sizeof line, file) != nullptr)
        folder = line;
    fclose(file);
    while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r'))
        folder.pop_back();
    // Only an absolute path: a relative one would depend on the working directory.
    if (folder.empty() || folder[0] != '/')
        return std::string();
    return folder;
}

std::string InstalledDataFolder(const std::string& exePath)
{
    size_t slash = exePath.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    std::string folder = exePath.substr(0, slash);
    // "<prefix>/bin" (or "<prefix>/games", where Debian keeps games) becomes
    // "<prefix>/share/vaultkeep", which reads better in messages than the equivalent
    // "<prefix>/bin/../share/vaultkeep"; other folders keep the "..".
    size_t parent = folder.rfind('/');
    if (parent != std::string::npos)
    {
        std::string last = folder.substr(parent + 1);
        if (last == "bin" || last == "games")
            return folder.substr(0, parent) + "/share/vaultkeep";
    }
    return folder + "/../share/vaultkeep";
}

FILE* OpenFromFolders(const std::vector<std::string>& folders, const char* name)
{
    for (const std::string& folder : folders)
    {
        FILE* file = OpenPlainFile(JoinPath(folder.c_str(), name));
        if (file != nullptr)
            return file;
    }
    return nullptr;
}

std::string FindShippedResource(const char* name)
{
    for (const std::string& folder : ShippedDataFolders())
    {
        // Tested without opening it: a pipe under the name would block the open. A folder
        // counts, as the music decoder takes it for a track that ends at once.
        std::string path = JoinPath(folder.c_str(), name);
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
            return path;
    }
    return std::string();
}

void LogPlacesTried(const char* name, const std::vector<std::string>& folders)
{
    std::string list;
    for (const std::string& folder : folders)
    {
        if (!list.empty())
            list += ", ";
        list += JoinPath(folder.c_str(), name);
    }
    LogError("Looked for %s in: %s", name, list.c_str());
}

const char* FileKind(unsigned int mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "something else";
}

bool ReadPlainFile(const std::string& path, size_t maxBytes, std::string* text, std::string* error,
                   bool* tooLarge)
{
    if (tooLarge != nullptr)
        *tooLarge = false;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        *error = strerror(errno);
        return false;
    }
    auto fail = [&](const std::string& reason, bool large)
    {
        *error = reason;
        if (tooLarge != nullptr)
            *tooLarge = large;
        close(fd);
        return false;
    };
    struct stat info;
    if (fstat(fd, &info) != 0)
        return fail(strerror(errno), false);
    if (!S_ISREG(info.st_mode))
        return fail(std::string("it is ") + FileKind(info.st_mode) + ", not a plain file", false);
    std::string large = "it is larger than " + std::to_string(maxBytes) + " bytes";
    if (maxBytes > 0 && static_cast<unsigned long long>(info.st_size) > maxBytes)
        return fail(large, true);
    // The size is only a hint: the file may grow while it is read, so the read stops at the cap.
    text->reserve(text->size() + static_cast<size_t>(info.st_size));
    char chunk[65536];
    size_t total = 0;
    for (;;)
    {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return fail(strerror(errno), false);
        }
        text->append(chunk, static_cast<size_t>(got));
        total += static_cast<size_t>(got);
        if (maxBytes > 0 && total > maxBytes)
            return fail(large, true);
    }
    close(fd);
    return true;
}

std::string GetServerAddress()
{
    if (mServerAddressOverride != nullptr)
        return mServerAddressOverride;
    return "localhost";
}

int TranslateKey(int sdlKey)
{
    switch (sdlKey)
    {
    case SDLK_ESCAPE:
        return KeyEscape;
    case SDLK_RETURN:
        return KeyReturn;
    case SDLK_TAB:
        return KeyTab;
    case SDLK_LEFT:
        return KeyLeft;
    case SDLK_RIGHT:
        return KeyRight;
    case SDLK_UP:
        return KeyUp;
    case SDLK_DOWN:
        return KeyDown;
    case SDLK_SPACE:
        return KeySpace;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return KeyShift;
    case SDLK_END:
        return KeyEnd;
    case SDLK_DELETE:
        return KeyDelete;
    case SDLK_HOME:
        return KeyHome;
    case SDLK_BACKSPACE:
        return KeyBackspace;
    case SDLK_PERIOD:
        return KeyPeriod;
    case SDLK_MINUS:
        return KeyMinus;
    case SDLK_PLUS:
        return KeyPlus;
    default:
        break;
    }
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return KeyA + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return Key0 + (sdlKey - SDLK_0);
    return KeyNone;
}

void ShowKeyboard()
{
    SDL_EnableKeyRepeat(500, 30);
}

void HideKeyboard()
{
    SDL_EnableKeyRepeat(0, 0);
}

void ShowAdvertisement() {}

void HideAdvertisement() {}

void ShareMessage(std::string, std::string) {}
} // namespace Platform
