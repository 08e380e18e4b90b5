// Fuzzer of the options file: any bytes parsed as "options", the volumes read as System reads
// them, and a save of a changed and an added value read back to the same sections.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "audio/sound.h"
#include "core/options.h"
#include "core/optionstext.h"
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

    // Every section name that the text can have produced, found line by line as the reader
    // finds them: the text ends at a NUL, and CR, LF and CRLF end a line.
    std::string whole(reinterpret_cast<const char*>(data), size);
    std::string_view text = optionstext_SkipBom(std::string_view(whole.c_str()));
    std::vector<std::string> names;
    size_t next = 0;
    for (size_t start = 0; start < text.size(); start = next)
    {
        std::string_view line = text.substr(start, optionstext_LineEnd(text, start, &next) - start);
        size_t underscore, equals;
        if (optionstext_FindEntry(line, &underscore, &equals))
            names.push_back(std::string(line.substr(0, underscore)));
    }
    // A save of one changed value and one new key keeps every other setting as it was: the
    // reader finds the same sections, with just those two items changed.
    std::string changedSection, changedKey;
    for (const std::string& name : names)
    {
        auto items = options.GetSection(name)->GetItems();
        if (!items.empty())
        {
            changedSection = name;
            changedKey = items.begin()->first;
            break;
        }
    }
    if (!changedSection.empty())
        options.GetSection(changedSection)->Set(changedKey, "changed");
    options.GetSection("Fuzz")->Set("Added", "1");
    names.push_back("Fuzz");
    auto before = Snapshot(options, names);
    if (!options.Save())
    {
        fprintf(stderr, "options could not be saved into the fuzzer's folder\n");
        abort();
    }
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
