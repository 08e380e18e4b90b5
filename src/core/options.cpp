// The user's settings file: "section_key=value" lines read into Properties sections and written
// back sorted.
#include "core/options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "core/platform.h"

OptionsFile Options;

namespace
{
// The user's sign-in token is a credential: the parse log names the key but never shows it.
// Any key that contains the word, in any case, is masked, so that a hand-edited variant
// ("idtoken", "IdToken2") is as safe as the one the game reads.
const char* LoggedValue(const char* key, const char* value)
{
    return strcasestr(key, "IdToken") != nullptr ? "********" : value;
}

// A line of nothing but spaces and tabs (after its CR is taken off) holds no entry.
bool IsBlank(const char* text)
{
    for (; *text != '\0'; text++)
    {
        if (*text != ' ' && *text != '\t')
            return false;
    }
    return true;
}
} // namespace

void OptionsFile::Load()
{
    FILE* file = Platform::OpenResource("options");
    if (file == nullptr)
        return;
    // Only a plain file holds settings: a device under the name (a link to /dev/zero) would
    // never end, and a folder has nothing to read.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
    {
        fclose(file);
        return;
    }
    // Read in chunks up to the end instead of trusting a seek to the end: a folder or a
    // special file reports a length that has nothing to do with what can be read.
    std::vector<char> text;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        text.insert(text.end(), chunk, chunk + got);
    fclose(file);
    text.push_back('\0');
    Parse(text.data());
}

void OptionsFile::Parse(char* text)
{
    // One line is one entry, whatever is wrong with its neighbours: a blank or broken line is
    // dropped on its own and never merges into the next one, which would turn the next
    // setting into a section nobody reads (and could show a token in the log).
    char* p = text;
    for (int number = 1; *p != '\0'; number++)
    {
        char* line = p;
        char* newline = strchr(line, '\n');
        if (newline != nullptr)
        {
            *newline = '\0';
            p = newline + 1;
        }
        else
        {
            p = line + strlen(line);
        }
        // The CR of a file saved with CRLF line ends belongs to the line end, not the value. All
        // trailing CRs go, so that no value ends with one and every value saves and reads back.
        size_t length = strlen(line);
        while (length > 0 && line[length - 1] == '\r')
            line[--length] = '\0';
        if (IsBlank(line))
            continue;

        char* underscore = strchr(line, '_');
        char* equals = underscore != nullptr ? strchr(underscore + 1, '=') : nullptr;
        if (equals == nullptr)
        {
            Platform::LogError("Ignoring line %d of options: it is no section_key=value", number);
            continue;
        }
        *underscore = '\0';
        char* key = underscore + 1;
        *equals = '\0';
        char* value = equals + 1;

        mSections[line].Add(key, value);
        Platform::LogInfo("Adding key: %s with value: %s to section %s", key,
                          LoggedValue(key, value), line);
    }
}

Properties* OptionsFile::GetSection(std::string name)
{
    return &mSections[name];
}

void OptionsFile::Reset()
{
    mSections = std::map<std::string, Properties>();
}

void OptionsFile::Save()
{
    if (mReadOnly)
        return;
    FILE* file = Platform::OpenFileForWriting("options");
    if (file == nullptr)
    {
        Platform::LogError("Failed to save options");
        return;
    }
    for (const auto& entry : mSections)
    {
        std::map<std::string, std::string> items = entry.second.GetItems();
        std::vector<std::pair<std::string, std::string>> sorted(items.begin(), items.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& item : sorted)
            fprintf(file, "%s_%s=%s\n", entry.first.c_str(), item.first.c_str(),
                    item.second.c_str());
    }
    // A full disk shows up only here; report it rather than pretend the settings are stored.
    bool failed = ferror(file) != 0;
    if (fclose(file) != 0)
        failed = true;
    if (failed)
        Platform::LogError("Failed to save options");
}

bool options_GameSwitch(const char* key, bool fallback)
{
    Properties* game = Options.GetSection("Game");
    int number = 0;
    if (game->TryGetInt(key, &number))
        return number != 0;
    return game->GetBool(key, fallback);
}
