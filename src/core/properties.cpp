// String-keyed records: typed conversions to and from text, and the one-line key=value form.
#include "core/properties.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

#include "core/platform.h"

// Keeps every value as text and converts at the edges. The typed setters turn their value into
// text and hand it to the string Set, while the TryGet methods parse that text again on each read,
// and the numeric and bool getters wrap them with a default. Write and AddFromString are the two
// directions of the one-line form, and Read feeds AddFromString line by line from one reused
// buffer. SerializedObject puts a name in front of that form.
const Properties Properties::Empty;

namespace
{
// Text of a float as a default-configured stream writes it (6 significant digits).
std::string FloatText(float value)
{
    // Six digits can lose precision: 16777216 becomes "1.67772e+07", which reads back as 16777200.
    std::ostringstream out;
    out << value;
    return out.str();
}

// A tab is not in this set, so it stays part of an unquoted value.
bool IsValueEnd(char c)
{
    return c == ' ' || c == '\n' || c == '\r';
}
} // namespace

void Properties::Set(std::string key, std::string value)
{
    mItems[key] = value;
}

void Properties::Add(std::string key, std::string value)
{
    mItems[key] = value;
}

void Properties::Set(std::string key, bool value)
{
    Set(key, std::string(value ? "True" : "False"));
}

void Properties::Set(std::string key, int value)
{
    std::ostringstream out;
    out << value;
    Set(key, out.str());
}

void Properties::Set(std::string key, float value)
{
    Set(key, FloatText(value));
}

void Properties::Set(std::string key, Vector value)
{
    // No space is written, so Write leaves the text unquoted, and the form matches the scan in
    // TryGetVector: "(1.5,-2)".
    Set(key, "(" + FloatText(value.x) + "," + FloatText(value.y) + ")");
}

bool Properties::TryGetInt(std::string key, int* out) const
{
    auto it = mItems.find(key);
    if (it == mItems.end())
        return false;
    // Ten characters can hold a number that does not fit an int ("9999999999"); scanning it
    // straight into an int is undefined, so it is read wide and refused when out of range.
    long long value = 0;
    // Text after the number is ignored: "12abc" gives 12, while "abc" or an empty text fails.
    if (sscanf(it->second.c_str(), "%10lld", &value) != 1)
        return false;
    // "3000000000" is scanned whole but lies above INT_MAX (2147483647), so out stays untouched.
    if (value < INT_MIN || value > INT_MAX)
        return false;
    *out = static_cast<int>(value);
    return true;
}

bool Properties::TryGetBool(std::string key, bool* out) const
{
    auto it = mItems.find(key);
    if (it == mItems.end())
        return false;
    const std::string& text = it->second;
    // Other spellings, such as "TRUE" or "1", do not convert, and GetBool then returns its
    // default.
    if (text == "True" || text == "true")
    {
        *out = true;
        return true;
    }
    if (text == "False" || text == "false")
    {
        *out = false;
        return true;
    }
    return false;
}

bool Properties::TryGetFloat(std::string key, float* out) const
{
    auto it = mItems.find(key);
    if (it == mItems.end())
        return false;
    // An empty text makes sscanf return EOF, which is nonzero, so the count has to be compared
    // with 1.
    return sscanf(it->second.c_str(), "%20f", out) == 1;
}

bool Properties::TryGetVector(std::string key, Vector* out) const
{
    auto it = mItems.find(key);
    if (it == mItems.end())
        return false;
    // Scanned straight into the result: when only x parses it has been written already, and
    // callers of GetVector see that x with the default's y.
    return sscanf(it->second.c_str(), "(%20f,%20f)", &out->x, &out->y) == 2;
}

bool Properties::TryGetString(std::string key, std::string* out) const
{
    auto it = mItems.find(key);
    if (it == mItems.end())
        return false;
    *out = it->second;
    return true;
}

int Properties::GetInt(std::string key, int defaultValue) const
{
    int value = defaultValue;
    return TryGetInt(key, &value) ? value : defaultValue;
}

bool Properties::GetBool(std::string key, bool defaultValue) const
{
    bool value = defaultValue;
    return TryGetBool(key, &value) ? value : defaultValue;
}

float Properties::GetFloat(std::string key, float defaultValue) const
{
    float value = defaultValue;
    return TryGetFloat(key, &value) ? value : defaultValue;
}

Vector Properties::GetVector(std::string key, Vector defaultValue) const
{
    Vector value = defaultValue;
    // With the default (1,2), the text "(3,x)" gives (3,2), and a missing key gives (1,2).
    TryGetVector(key, &value);
    return value; // a half-parsed text leaves the parsed x over the default
}

std::string Properties::GetString(std::string key, std::string defaultValue) const
{
    auto it = mItems.find(key);
    // A key stored with an empty text returns that text; only a missing key gives the default.
    return it == mItems.end() ? defaultValue : it->second;
}

void Properties::Write(FILE* file) const
{
    std::vector<std::pair<std::string, std::string>> pairs(mItems.begin(), mItems.end());
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    bool first = true;
    for (const auto& pair : pairs)
    {
        if (!first)
            fputc(' ', file);
        first = false;
        // AddFromString ends an unquoted value at a space, so without quotes the rest would be
        // taken for the next name.
        if (pair.second.find(' ') != std::string::npos)
            fprintf(file, "%s=\"%s\"", pair.first.c_str(), pair.second.c_str());
        else
            fprintf(file, "%s=%s", pair.first.c_str(), pair.second.c_str());
    }
}

Properties Properties::Read(std::istream& stream)
{
    Properties result;
    char line[100];
    while (stream.good())
    {
        line[0] = '\0';
        // Room for 99 characters: a longer line sets failbit, so its first 99 are still parsed and
        // then the loop ends.
        stream.getline(line, sizeof line);
        // After the last newline the stream can still be good; getline then stores nothing, and
        // this check ends the loop.
        if (line[0] == '\0')
            break;
        // A malformed line has been logged; the lines around it are independent and still count.
        result.AddFromString(line);
    }
    return result;
}

bool Properties::AddFromString(char* text)
{
    // The text must be writable, as terminators replace the separators: in a=1 b="x y" the "="
    // after a and the space after 1 become '\0', giving "a" and "1", then "b" and "x y".
    char* p = text;
    while (*p == ' ')
        p++;
    while (*p != '\0')
    {
        char* name = p;
        while (*p != '\0' && *p != '=')
        {
            if (*p == ' ')
            {
                // No terminator follows the name yet, so the message shows everything from the
                // name to the end of the text.
                Platform::LogError("Property parsing error\nproperty name cannot contain "
                                   "spaces\nbuffer contents: '%s'\n",
                                   name);
                return false;
            }
            p++;
        }
        if (*p == '\0')
        {
            Platform::LogError("Property parsing error\nbuffer contents: '%s'\n", name);
            return false;
        }
        *p++ = '\0';

        char* value = p;
        if (*p == '"')
        {
            *p++ = '\0';
            value = p;
            char* close = strchr(value, '"');
            if (close == nullptr)
            {
                Platform::LogError("Property parsing error\nproperty name: '%s'\nbuffer "
                                   "contents: '%s'\n",
                                   name, value);
                return false;
            }
            *close = '\0';
            p = close + 1;
        }
        else
        {
            if (*value == '\0')
            {
                Platform::LogError("Property parsing error\nproperty name: '%s'\nbuffer "
                                   "contents: '%s'\n",
                                   name, value);
                return false;
            }
            while (*p != '\0' && !IsValueEnd(*p))
                p++;
            // At the end of the text p must stay on the final '\0', or the outer loop would read
            // past the buffer.
            if (*p != '\0')
                *p++ = '\0';
        }

        while (IsValueEnd(*p))
            p++;
        // Both strings are copied into the map, so the caller may reuse the buffer; a repeated key
        // keeps its last value.
        mItems[name] = value;
    }
    return true;
}

void SerializedObject::Write(FILE* file) const
{
    // The name has no "=", so AddFromString would reject the whole line; a reader has to take the
    // name off first.
    fputs(name.c_str(), file);
    if (properties.GetSize() > 0)
    {
        fputc(' ', file);
        properties.Write(file);
    }
    fputc('\n', file);
}
