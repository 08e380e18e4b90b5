// Operating-system services of the engine: logging, assertion reports, the clock, the
// configuration folder, resource files, key codes and key repeat.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/mathtypes.h"

// Loop condition of the main loop; cleared by the window's close request and by Platform::Quit.
extern bool mRunning;
// Configuration folder given with "-c", heap string or null; defined here, set by
// commandline_Apply and freed by the entry at shutdown.
extern char* mFilesDirOverride;
// Server address given with "-s", heap string or null; defined and owned as mFilesDirOverride.
extern char* mServerAddressOverride;

namespace Platform
{
// Program key codes produced by TranslateKey.
enum KeyCode
{
    KeyNone = 0,
    KeyEscape = 1,
    KeyReturn = 2,
    KeyTab = 3,
    KeyLeft = 4,
    KeyRight = 5,
    KeyUp = 6,
    KeyDown = 7,
    KeySpace = 8,
    KeyShift = 9,
    KeyEnd = 10,
    KeyDelete = 11,
    KeyHome = 12,
    KeyBackspace = 13,
    KeyPeriod = 14,
    KeyMinus = 15,
    KeyPlus = 16,
    KeyA = 17, // a to z are 17 to 42
    KeyZ = 42,
    KeyCapitalA = 43, // A to Z are 43 to 68; this platform never produces them
    KeyCapitalZ = 68,
    Key0 = 69, // digits 0 to 9 are 69 to 78
    Key9 = 78,
};

// printf-style line (a newline is added) to standard output; not flushed.
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf-style line to standard error.
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The engine's assertion report: logs, requests quit and aborts.
[[noreturn]] void ReportFailure(const char* expression, const char* file, int line,
                                const char* function);
// Requests the end of the main loop after the current frame.
void Quit();
// Monotonic clock in seconds; the only clock used for time steps.
double GetSeconds();
// Size of the current video mode in pixels; while a picture size is set, that size instead.
Vector GetSize();
// Where the per-user folder is for given values of HOME and XDG_CONFIG_HOME.
struct ConfigFolderChoice
{
    std::string parent;        // the folder it is made in ("$HOME/.config"), made first
    std::string folder;        // the per-user folder itself; empty when neither value gives one
    const char* variable = ""; // the variable the paths come from, for messages
};
// "$XDG_CONFIG_HOME/quillmoss" when that variable is an absolute path, unless only the older
// "$HOME/.config/quillmoss" exists (then that one, so that nobody loses settings or levels);
// otherwise "$HOME/.config/quillmoss". Either value may be null; nothing is made.
ConfigFolderChoice ChooseConfigFolder(const char* home, const char* xdgConfigHome);
// Makes GetSize report this size (the picture a scaled window shows) until it is set back to
// (0, 0); the window's present step sets it.
void SetPictureSize(int width, int height);
// The per-user configuration folder (ChooseConfigFolder's, or "-c"), created on demand; heap
// string, the caller frees it.
char* GetFilesDir();
// Opens a file in the configuration folder for writing ("wb"), or null.
FILE* OpenFileForWriting(const char* name);
// Opens a data file for reading from the first of DataFolders() that holds it; or null.
// Only plain files count: a pipe, a device or a folder under the name is no file.
FILE* OpenResource(const char* name);
// Opens a data file from the shipped data only (ShippedDataFolders()), skipping the
// configuration folder; or null. The fallback of a loader whose per-user file is broken.
FILE* OpenShippedResource(const char* name);
// True when OpenResource(name) finds its file in the configuration folder: a broken file there
// is a mod's, and its loader falls back to the shipped one.
bool IsUserResource(const char* name);
// Every folder a data file is looked for in, in lookup order: the configuration folder, then
// ShippedDataFolders(). Built afresh on each call. The configuration folder is GetFilesDir's,
// made on demand; with makeUserFolder false it is worked out without making or logging
// anything, for messages about a lookup that has already run.
std::vector<std::string> DataFolders(bool makeUserFolder = true);
// The folders of the shipped data, in lookup order: $VAULTKEEP_DATA when set and not empty,
// "assets" in the working directory, the installed data folder beside the program, and for a
// build tree's program its source tree's assets (BuildTreeAssetsFolder).
std::vector<std::string> ShippedDataFolders();
// The file a build tree writes beside its program, naming its source tree's assets folder.
// Only the build tree has it: an installed program never looks in a source tree.
constexpr const char* kBuildTreeAssetsFile = "vaultkeep-source-assets";
// The folder named by the first line of kBuildTreeAssetsFile beside the program at exePath,
// when that file is there and the line is an absolute path; otherwise "".
std::string BuildTreeAssetsFolder(const std::string& exePath);
// The installed data folder for a program at exePath: "../share/vaultkeep" from its folder,
// written "/usr/share/vaultkeep" for "/usr/bin/vaultkeep" or "/usr/games/vaultkeep"; "" for a
// path without a folder.
std::string InstalledDataFolder(const std::string& exePath);
// Opens name for reading from the first of the folders that holds it as a plain file; or null.
FILE* OpenFromFolders(const std::vector<std::string>& folders, const char* name);
// Path of name in the first shipped folder that holds it as a plain file or a folder, or ""
// when none does; for readers that want a path instead of a FILE* (music streams from it).
std::string FindShippedResource(const char* name);
// Logs on standard error where a data file that no place holds was looked for; callers add it
// after their own report of the missing file.
void LogPlacesTried(const char* name, const std::vector<std::string>& folders);
// What stands under a name that is no plain file ("a folder", "a named pipe", "a device",
// "a socket"), from its st_mode, for the messages that refuse it.
const char* FileKind(unsigned int mode);
// Reads the plain file at path whole into *text (appended). The open does not wait, so a
// named pipe cannot block it, and the file opened is the one checked, so nothing can be
// swapped in between. A file of more than maxBytes (0: no limit) is refused, by its size and
// while it is read (it may grow), with *tooLarge set when given. On failure *error says why
// ("No such file or directory", "it is a folder, not a plain file", ...).
bool ReadPlainFile(const std::string& path, size_t maxBytes, std::string* text, std::string* error,
                   bool* tooLarge = nullptr);
// The "-s" address, else the built-in default host name.
std::string GetServerAddress();
// The program key code of an SDL 1.2 key symbol.
int TranslateKey(int sdlKey);
// Key repeat on (500 ms, then every 30 ms); used by the widget edit box.
void ShowKeyboard();
// Key repeat off.
void HideKeyboard();
// Platform hooks that do nothing on the desktop.
void ShowAdvertisement();
void HideAdvertisement();
void ShareMessage(std::string subject, std::string text);
} // namespace Platform
