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
void VLog(FILE* stream, const char* format, va_list args)
{
    vfprintf(stream, format, args);
    fputc('\n', stream);
}

// Makes sure the folder exists; false when it had to be made and could not be.
bool EnsureFolder(const char* path)
{
    struct stat info;
    if (stat(path, &info) == 0)
        return true;
    Platform::LogInfo("Directory '%s' does not exist, creating it now.", path);
    if (mkdir(path, 0777) != 0)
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
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info == nullptr)
        return Vector(0, 0);
    return Vector(static_cast<float>(info->current_w), static_cast<float>(info->current_h));
}

char* GetFilesDir()
{
    if (mFilesDirOverride != nullptr)
        return strdup(mFilesDirOverride);

    long limit = pathconf(".", _PC_PATH_MAX);
    size_t size = limit < 0 ? 8192 : static_cast<size_t>(limit);

    const char* home = getenv("HOME");
    if (home == nullptr)
    {
        LogInfo("Enviroment variable HOME not set!");
        return strdup(".");
    }

    // A HOME so long that a folder path no longer fits would be cut short, and the cut path
    // ("$HOME/.con") is a folder nobody asked for: such a HOME is as unusable as none.
    char* path = static_cast<char*>(malloc(size));
    for (const char* format : {"%s/.config", "%s/.config/quillmoss"})
    {
        int length = snprintf(path, size, format, home);
        if (length < 0 || static_cast<size_t>(length) >= size)
        {
            LogError("HOME is too long for the configuration folder (a path of %zu bytes at "
                     "most); using the working directory.",
                     size - 1);
            free(path);
            return strdup(".");
        }
        if (!EnsureFolder(path))
        {
            free(path);
            return strdup(".");
        }
    }
    return path;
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
        const char* home = getenv("HOME");
        std::string own = home != nullptr ? std::string(home) + "/.config/quillmoss" : ".";
        struct stat info;
        if (mFilesDirOverride != nullptr)
            own = mFilesDirOverride;
        else if (home != nullptr && stat(own.c_str(), &info) != 0)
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
    return folders;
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
