// The command line: a table of options parsed into a CommandLine, the usage text built from
// the same table, and the designed effect of "-c" and "-s".
#include "app/commandline.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "core/platform.h"

namespace
{
// Which option a row of the table below stands for.
enum class OptionId
{
    Config,
    Server,
    CheckLevel,
    Record,
    Replay,
    Headless,
    Level,
    Edit,
    Help,
    Version,
};

// One row serves both the parser, which matches name exactly, and the usage text, which prints
// name, value and help. A non-null value is also what makes the parser demand an argument.
struct OptionInfo
{
    OptionId id;
    const char* name;
    const char* value; // the value's name in the usage, or null for a flag
    const char* help;
};

// The usage text lists the options in this order. A new row also needs an OptionId and a case in
// the parser's switch, or the option is accepted without effect.
const OptionInfo kOptions[] = {
    {OptionId::Config, "-c", "FOLDER", "use FOLDER as the per-user data folder (it must exist)"},
    {OptionId::Server, "-s", "ADDRESS", "a server address; the game itself never uses it"},
    {OptionId::CheckLevel, "--check-level", "FILE",
     "check a level picture, print its problems and exit (no window needed)"},
    {OptionId::Record, "--record", "FILE", "play as usual and write every frame's input to FILE"},
    {OptionId::Replay, "--replay", "FILE",
     "play FILE's recorded input back instead of the devices"},
    {OptionId::Headless, "--headless", nullptr,
     "with --replay: no window, no display, full speed; print the outcome"},
    {OptionId::Level, "--level", "FILE", "play the level picture FILE (checked first)"},
    {OptionId::Edit, "--edit", "FILE", "edit the level picture FILE (a new level if missing)"},
    {OptionId::Help, "--help", nullptr, "print this help and exit"},
    {OptionId::Version, "--version", nullptr, "print the version and exit"},
};

// Short spellings that the usual tools accept for the two options every program has.
struct OptionAlias
{
    const char* alias;
    const char* name;
};
const OptionAlias kAliases[] = {{"-h", "--help"}, {"-V", "--version"}};

// The short spelling of a long option, or null.
const char* AliasOf(const char* name)
{
    for (const OptionAlias& alias : kAliases)
        if (strcmp(alias.name, name) == 0)
            return alias.alias;
    return nullptr;
}

// Starts from a fresh record, so options parsed before the error are not passed on with it.
CommandLine Fail(const std::string& reason)
{
    CommandLine line;
    line.ok = false;
    line.error = reason;
    return line;
}
} // namespace

// Works left to right in one pass: each word is split, resolved to a table row, given its value
// and stored. Combinations are checked only after the loop, so the order of the options does not
// matter to them.
CommandLine commandline_Parse(int argc, char** argv)
{
    CommandLine line;
    for (int i = 1; i < argc; i++)
    {
        std::string word = argv[i];
        std::string name = word;
        std::string inlineValue;
        bool hasInline = false;
        size_t eq = word.find('=');
        // Only words starting with "--" are split, at the first "=": "--level=a=b" gives the value
        // "a=b", while "-c=dir" stays whole and is reported as unknown.
        if (word.compare(0, 2, "--") == 0 && eq != std::string::npos)
        {
            name = word.substr(0, eq);
            inlineValue = word.substr(eq + 1);
            hasInline = true;
        }
        for (const OptionAlias& alias : kAliases)
            if (word == alias.alias)
                name = alias.name;
        const OptionInfo* option = nullptr;
        for (const OptionInfo& candidate : kOptions)
            if (name == candidate.name)
                option = &candidate;
        if (option == nullptr)
        {
            // A lone "-" or an empty word does not count as an option and falls through to the
            // other message.
            if (word.size() > 1 && word[0] == '-')
                return Fail("unknown option " + word);
            return Fail("unexpected argument " + word);
        }
        std::string value;
        if (option->value != nullptr)
        {
            // The next word is taken whatever it looks like: "--record --headless" records to a
            // file named "--headless". Advancing i keeps that word from being parsed again as an
            // option.
            if (hasInline)
                value = inlineValue;
            else if (i + 1 < argc)
                value = argv[++i];
            else
                return Fail(std::string("option ") + option->name + " needs " + option->value);
            // The designed "-c" and "-s" take any word, the empty one too; a file cannot be "".
            if (value.empty() && option->id != OptionId::Config && option->id != OptionId::Server)
                return Fail(std::string("option ") + option->name + " needs " + option->value);
        }
        else if (hasInline)
        {
            return Fail(std::string("option ") + option->name + " takes no value");
        }
        // A repeated option simply overwrites the earlier value.
        switch (option->id)
        {
        case OptionId::Config:
            // A separate flag is needed because the value may be empty, so an empty string cannot
            // mean "not given".
            line.hasConfigFolder = true;
            line.configFolder = value;
            break;
        case OptionId::Server:
            line.hasServerAddress = true;
            line.serverAddress = value;
            break;
        case OptionId::CheckLevel:
            line.checkLevel = value;
            break;
        case OptionId::Record:
            line.record = value;
            break;
        case OptionId::Replay:
            line.replay = value;
            break;
        case OptionId::Headless:
            line.headless = true;
            break;
        case OptionId::Level:
            line.level = value;
            break;
        case OptionId::Edit:
            line.edit = value;
            break;
        case OptionId::Help:
            line.help = true;
            break;
        case OptionId::Version:
            line.version = true;
            break;
        }
    }
    // Returns before the combination checks, so "--help --headless" still shows the help. An error
    // found in the loop has already returned, so "--help --bogus" fails.
    if (line.help || line.version)
        return line;
    // From here on an empty string means the option was not given, which holds because the loop
    // refuses empty values for the file options.
    if (line.headless && line.replay.empty())
        return Fail("--headless needs --replay FILE");
    if (!line.record.empty() && !line.replay.empty())
        return Fail("--record and --replay cannot be used together");
    if (!line.checkLevel.empty() && (!line.record.empty() || !line.replay.empty()))
        return Fail("--check-level cannot be used with --record or --replay");
    // "--level" together with "--record" is allowed, as the synopsis shows.
    if (!line.level.empty() && (!line.replay.empty() || !line.checkLevel.empty()))
        return Fail("--level cannot be used with --replay or --check-level");
    if (!line.edit.empty() && (!line.replay.empty() || !line.record.empty() ||
                               !line.checkLevel.empty() || !line.level.empty()))
        return Fail("--edit cannot be used with --level, --record, --replay or --check-level");
    return line;
}

std::string commandline_Usage()
{
    std::string text = "usage: vaultkeep [-c FOLDER] [-s ADDRESS] [--record FILE] [--level FILE]\n"
                       "       vaultkeep --edit FILE [-c FOLDER]\n"
                       "       vaultkeep --replay FILE [--headless] [-c FOLDER]\n"
                       "       vaultkeep --check-level FILE\n"
                       "options:\n";
    for (const OptionInfo& option : kOptions)
    {
        const char* alias = AliasOf(option.name);
        std::string left =
            std::string("  ") + (alias != nullptr ? std::string(alias) + ", " : "") + option.name;
        if (option.value != nullptr)
            left += std::string(" ") + option.value;
        // Pads the left part to 24 columns so the help texts line up: "  --check-level FILE" is 20
        // characters and gets 4 spaces. A left part of 24 or more would run straight into its help
        // text.
        while (left.size() < 24)
            left += ' ';
        text += left + option.help + "\n";
    }
    return text;
}

void commandline_Apply(const CommandLine& line)
{
    if (line.hasConfigFolder)
    {
        struct stat info;
        // Checked before the old override is freed, so a path that does not exist ends the process
        // with nothing replaced.
        if (stat(line.configFolder.c_str(), &info) != 0)
        {
            Platform::LogError("Supplied config directory does not exist.");
            exit(1);
        }
        // The override must be null or a malloc'd string, because it is freed here and again at
        // shutdown. The copy lets it outlive the CommandLine.
        free(mFilesDirOverride);
        mFilesDirOverride = strdup(line.configFolder.c_str());
    }
    if (line.hasServerAddress)
    {
        free(mServerAddressOverride);
        mServerAddressOverride = strdup(line.serverAddress.c_str());
    }
}
