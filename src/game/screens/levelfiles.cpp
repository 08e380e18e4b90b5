// Level files beyond the designed two: decoding, the custom folder, the verdict handed over by
// the entry, progress in the options, and the start request of the command line.
#include "game/screens/levelfiles.h"

#include <GL/gl.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sstream>
#include <sys/stat.h>

#include "core/options.h"
#include "core/platform.h"

namespace
{
LevelJudge sJudge = nullptr;
IdleSquadMaker sIdleSquad = nullptr;
// Filled by levelfiles_SetStart and emptied by levelfiles_TakeStart, so one request is served at
// most once.
ScreenStart sStart;
const char* const kWonKey = "LevelsWon";

// Splits the stored text at its commas: "1,2,cave.png" gives three keys. Empty pieces are dropped,
// so "1,,2" gives two.
std::vector<std::string> WonKeys()
{
    std::vector<std::string> keys;
    std::string text = Options.GetSection("Game")->GetString(kWonKey, "");
    std::stringstream in(text);
    std::string key;
    while (std::getline(in, key, ','))
        if (!key.empty())
            keys.push_back(key);
    return keys;
}
} // namespace

void levelfiles_SetIdleSquad(IdleSquadMaker maker)
{
    sIdleSquad = maker;
}

IdleSquadJob* levelfiles_StartIdleSquad(const ImageData* picture)
{
    if (sIdleSquad == nullptr)
        return nullptr;
    // Covers the making of the job only: it ends with this function, before the caller's first
    // Step.
    RandHold hold;
    return sIdleSquad(picture);
}

void levelfiles_SetJudge(LevelJudge judge)
{
    sJudge = judge;
}

std::vector<LevelLine> levelfiles_Judge(const ImageData* picture, const std::string& path)
{
    if (sJudge == nullptr)
        return {};
    RandHold hold;
    // The result is complete before hold is destroyed, so the judge runs wholly on the substitute
    // sequence.
    return sJudge(picture, path);
}

// Warnings are passed over, so a verdict made of warnings alone counts as having no error.
std::string levelfiles_FirstError(const std::vector<LevelLine>& verdict)
{
    for (const LevelLine& line : verdict)
        if (line.error)
            return line.text;
    return "";
}

// Writes reason only on failure, and without a null check, so callers must pass a string.
ImageData* levelfiles_ReadPicture(const std::string& path, std::string* reason)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        *reason = "cannot read " + path + ": " + strerror(errno);
        return nullptr;
    }
    ImageData* image = imageloader_load_png(file);
    // Closed before the result is looked at, so neither refusal below leaves the file open.
    fclose(file);
    if (image == nullptr)
    {
        *reason = path + " is not a PNG file";
        return nullptr;
    }
    if (!imageloader_IsRgba(image))
    {
        // The decoded picture still belongs to this function here; the caller gets null and has
        // nothing to release.
        imageloader_destroy(image);
        *reason = path + " is no 8-bit RGBA picture";
        return nullptr;
    }
    return image;
}

ImageData* levelfiles_NewPicture(int width, int height)
{
    ImageData* picture = static_cast<ImageData*>(malloc(sizeof(ImageData)));
    picture->internalFormat = GL_RGBA;
    picture->width = width;
    picture->height = height;
    // Widened before multiplying, so the product is not formed in int. At four bytes a pixel, 32 x
    // 20 takes 2560 bytes.
    size_t bytes = static_cast<size_t>(width) * height * 4;
    // calloc's zeroes are the transparent black. An empty picture still asks for one byte, because
    // calloc may return null for a size of zero.
    picture->pixels = static_cast<unsigned char*>(calloc(bytes > 0 ? bytes : 1, 1));
    return picture;
}

std::string levelfiles_Folder()
{
    char* dir = Platform::GetFilesDir();
    std::string folder = std::string(dir != nullptr ? dir : ".") + "/levels";
    // The folder string holds its own copy of the text by now, so the buffer can go.
    free(dir);
    return folder;
}

bool levelfiles_MakeFolder()
{
    std::string folder = levelfiles_Folder();
    struct stat info;
    // Something other than a folder under that name gives false, and it is left alone.
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // mkdir makes only the last part of the path; the per-user folder itself must exist.
    return mkdir(folder.c_str(), 0755) == 0;
}

std::vector<std::string> levelfiles_List()
{
    std::vector<std::string> names;
    std::string folder = levelfiles_Folder();
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (dirent* entry = readdir(dir))
    {
        std::string name = entry->d_name;
        // The length test keeps the compare offset in range and rules out a bare ".png". Case
        // matters: "A.PNG" is not listed.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 && name[0] != '.')
            names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order. Sorting goes by character, so "level-10.png" comes before
    // "level-2.png".
    std::sort(names.begin(), names.end());
    return names;
}

std::string levelfiles_BaseName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool levelfiles_IsWon(const std::string& key)
{
    std::vector<std::string> keys = WonKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void levelfiles_MarkWon(const std::string& key)
{
    // A comma would split the key when it is read back.
    if (key.empty() || key.find(',') != std::string::npos || levelfiles_IsWon(key))
        return;
    std::vector<std::string> keys = WonKeys();
    keys.push_back(key);
    std::string text;
    for (const std::string& k : keys)
        text += (text.empty() ? "" : ",") + k;
    Options.GetSection("Game")->Set(kWonKey, text);
    Options.Save();
}

void levelfiles_SetStart(const ScreenStart& start)
{
    sStart = start;
}

ScreenStart levelfiles_TakeStart()
{
    ScreenStart start = sStart;
    sStart = ScreenStart();
    return start;
}

RandHold::RandHold()
{
    // initstate switches rand() to a fresh array and hands back the one in use, which stays
    // untouched until setstate puts it back.
    memset(mState, 0, sizeof mState);
    // From here rand() works inside mState, so this object must stay where it is until the
    // destructor has run.
    mSaved = initstate(1, mState, sizeof mState);
}

RandHold::~RandHold()
{
    // Must happen before mState goes away, or rand() would go on using dead memory. Nested holds
    // have to end in reverse order, as scopes do.
    setstate(mSaved);
}
