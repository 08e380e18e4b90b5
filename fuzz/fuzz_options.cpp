// Fuzzer of the options file: any bytes parsed as "options", the volumes read as System reads
// them, and a written file read back to the same sections.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "core/options.h"
#include "fuzzsupport.h"

namespace
{
// Every section and item, for comparing two parses.
std::map<std::string, std::map<std::string, std::string>>
Snapshot(OptionsFile& options, const std::vector<std::string>& names)
{
    std::map<std::string, std::map<std::string, std::string>> all;
    for (const std::string& name : names)
        all[name] = options.GetSection(name)->GetItems();
    return all;
}

bool HasNewline(const std::string& text)
{
    return text.find('\n') != std::string::npos;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Load reads the file up to its end and parses it as one NUL-terminated text: an embedded
    // NUL ends the text, exactly as here.
    fuzz::WriteFile("options", data, size);
    OptionsFile options;
    options.Load();

    // What System does with it: both volumes through GetInt, clamped by the sound system.
    Properties* sound = options.GetSection("Sound");
    int sample = sound->GetInt("SampleVolume", 75);
    int music = sound->GetInt("MusicVolume", 75);
    (void)sample;
    (void)music;
    options.GetSection("User")->GetString("IdToken", "");

    // Every section name that the text can have produced: the parse of a copy tells them.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    std::vector<std::string> names;
    for (char* p = text.data(); *p != '\0';)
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
        char* underscore = strchr(line, '_');
        if (underscore != nullptr && strchr(underscore + 1, '=') != nullptr)
            names.push_back(std::string(line, underscore));
    }
    // Saving and loading again gives the same sections, as long as no section name holds "_"
    // (impossible) and no key or value a newline (the format cannot carry one).
    bool portable = true;
    for (const std::string& name : names)
    {
        if (HasNewline(name))
            portable = false;
        for (const auto& item : options.GetSection(name)->GetItems())
            if (HasNewline(item.first) || HasNewline(item.second) ||
                item.first.find('=') != std::string::npos)
                portable = false;
    }
    if (!portable)
        return 0;
    auto before = Snapshot(options, names);
    options.Save();
    OptionsFile again;
    again.Load();
    auto after = Snapshot(again, names);
    if (before != after)
    {
        fprintf(stderr, "options written by Save did not read back the same\n");
        abort();
    }
    return 0;
}
