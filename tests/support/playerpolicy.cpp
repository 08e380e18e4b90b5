// The player policy's thresholds from their one file, for the human-paced player of the tests.
#include "playerpolicy.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "test_data_util.h"

namespace vktest
{
namespace
{
// Reads the player policy's thresholds from text and hands them out by name. Load fetches the file
// and passes its contents to Parse, which trims each line, splits it at the first '=' and checks
// both halves before storing the value. Parse and Load report bad input through their error
// string, while Get and the shared policy print a message and abort. Names consist only of
// lower-case letters, digits and '_', and an empty one is refused.
bool IsName(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// A plain decimal number: an optional '-', digits, and an optional '.' with digits. Both
// readers of the file accept exactly this, so that no spelling reads differently in one.
bool IsNumber(const std::string& text)
{
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        i++, digits++;
    // Refuses an empty text, a lone "-" and ".5", which lacks a digit before the point.
    if (digits == 0)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != '.')
        return false;
    size_t fraction = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        i++;
    // Needs a digit after the point and nothing behind the digits: "0.7" passes, "5." and "1.2.3"
    // do not.
    return i == text.size() && i > fraction;
}

std::string Trimmed(const std::string& text)
{
    // Counting '\r' as blank lets files with Windows line ends parse alike.
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return "";
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}
} // namespace

bool PlayerPolicy::Parse(const std::string& text, std::string* error)
{
    mValues.clear();
    std::istringstream in(text);
    std::string raw;
    // Skipped lines count too, so the number in a message matches the line in the file.
    for (int number = 1; std::getline(in, raw); number++)
    {
        std::string line = Trimmed(raw);
        if (line.empty() || line[0] == '#')
            continue;
        size_t equals = line.find('=');
        std::string name = equals == std::string::npos ? "" : Trimmed(line.substr(0, equals));
        std::string value = equals == std::string::npos ? "" : Trimmed(line.substr(equals + 1));
        // The first failing test names the problem. A line without '=' has an empty name and so
        // stops at the first one.
        const char* problem = !IsName(name)             ? "is no name=value line"
                              : !IsNumber(value)        ? "has no plain decimal number"
                              : mValues.count(name) > 0 ? "names a threshold a second time"
                                                        : nullptr;
        if (problem != nullptr)
        {
            *error = "line " + std::to_string(number) + " " + problem + ": " + line;
            // Drops the lines already accepted, so a failed parse leaves no thresholds at all.
            mValues.clear();
            return false;
        }
        mValues[name] = std::strtod(value.c_str(), nullptr);
    }
    return true;
}

bool PlayerPolicy::Load(const std::string& path, std::string* error)
{
    // Kept before anything can fail, because Get names this path in its message.
    mPath = path;
    std::ifstream in(path);
    if (!in)
    {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!Parse(text.str(), error))
    {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

double PlayerPolicy::Get(const std::string& name) const
{
    auto it = mValues.find(name);
    if (it == mValues.end())
    {
        fprintf(stderr, "the player policy %s has no threshold \"%s\"\n", mPath.c_str(),
                name.c_str());
        std::abort();
    }
    return it->second;
}

int PlayerPolicy::Frames(const std::string& name) const
{
    // Rounds to the nearest frame instead of cutting off: 0.13 s is 7.8 frames and gives 8.
    return static_cast<int>(std::lround(Get(name) * 60));
}

std::string playerpolicy_Path()
{
    return datatest::SourceDir() + "/tests/tools/players/policy.txt";
}

const PlayerPolicy& playerpolicy_Shared()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const PlayerPolicy policy = []
    {
        PlayerPolicy loaded;
        std::string error;
        if (!loaded.Load(playerpolicy_Path(), &error))
        {
            fprintf(stderr, "the player policy cannot be used: %s\n", error.c_str());
            std::abort();
        }
        return loaded;
    }();
    return policy;
}
} // namespace vktest
