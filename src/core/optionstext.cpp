// The options file's text, line by line: line ends, entries, the token's part of a line, and
// updating values in place.
#include "core/optionstext.h"

#include <cctype>

namespace
{
const std::string_view kBom = "\xEF\xBB\xBF";
const std::string_view kSecretWord = "IdToken";

// True when a key names the token, whatever its case.
bool NamesToken(std::string_view key)
{
    return optionstext_SecretFrom(key) != std::string_view::npos;
}
} // namespace

std::string_view optionstext_SkipBom(std::string_view text)
{
    if (text.substr(0, kBom.size()) == kBom)
        text.remove_prefix(kBom.size());
    return text;
}

size_t optionstext_LineEnd(std::string_view text, size_t from, size_t* next)
{
    size_t end = text.find_first_of("\r\n", from);
    if (end == std::string_view::npos)
    {
        *next = text.size();
        return text.size();
    }
    *next = end + 1;
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
        *next = end + 2;
    return end;
}

bool optionstext_IsQuiet(std::string_view line)
{
    size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

bool optionstext_FindEntry(std::string_view line, size_t* underscore, size_t* equals)
{
    if (optionstext_IsQuiet(line))
        return false;
    size_t u = line.find('_');
    if (u == std::string_view::npos)
        return false;
    size_t e = line.find('=', u + 1);
    if (e == std::string_view::npos)
        return false;
    *underscore = u;
    *equals = e;
    return true;
}

size_t optionstext_SecretFrom(std::string_view line)
{
    for (size_t i = 0; i + kSecretWord.size() <= line.size(); i++)
    {
        size_t j = 0;
        while (j < kSecretWord.size() && tolower(static_cast<unsigned char>(line[i + j])) ==
                                             tolower(static_cast<unsigned char>(kSecretWord[j])))
            j++;
        if (j == kSecretWord.size())
            return i + j;
    }
    return std::string_view::npos;
}

bool optionstext_HoldsToken(std::string_view text)
{
    text = optionstext_SkipBom(text);
    size_t next = 0;
    for (size_t start = 0; start < text.size(); start = next)
    {
        std::string_view line = text.substr(start, optionstext_LineEnd(text, start, &next) - start);
        size_t u, e;
        if (optionstext_FindEntry(line, &u, &e) && NamesToken(line.substr(u + 1, e - u - 1)))
            return true;
    }
    return false;
}

std::string optionstext_Apply(std::string_view text, const std::vector<OptionsChange>& changes)
{
    std::string out;
    out.reserve(text.size() + 64);
    std::string_view body = optionstext_SkipBom(text);
    out.append(text.substr(0, text.size() - body.size()));

    std::vector<bool> found(changes.size(), false);
    // The file's own line end, for the lines added; a file without one gets LF.
    std::string_view newline = "\n";
    bool sawNewline = false;
    size_t next = 0;
    std::string_view lastEnd;
    for (size_t start = 0; start < body.size(); start = next)
    {
        size_t end = optionstext_LineEnd(body, start, &next);
        std::string_view line = body.substr(start, end - start);
        lastEnd = body.substr(end, next - end);
        if (!sawNewline && !lastEnd.empty())
        {
            newline = lastEnd;
            sawNewline = true;
        }
        size_t u, e;
        bool replaced = false;
        if (optionstext_FindEntry(line, &u, &e))
        {
            std::string_view section = line.substr(0, u);
            std::string_view key = line.substr(u + 1, e - u - 1);
            // Every line of the key is updated: the reader keeps the last one, and an earlier
            // duplicate left stale would come back if the last were deleted by hand.
            for (size_t i = 0; i < changes.size(); i++)
            {
                if (changes[i].section == section && changes[i].key == key)
                {
                    out.append(line.substr(0, e + 1));
                    out.append(changes[i].value);
                    found[i] = true;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out.append(line);
        out.append(lastEnd);
    }
    bool appending = false;
    for (size_t i = 0; i < changes.size(); i++)
    {
        if (found[i])
            continue;
        // A last line without its end would run into the first line added.
        if (!appending && !body.empty() && lastEnd.empty())
            out.append(newline);
        appending = true;
        out.append(changes[i].section + "_" + changes[i].key + "=" + changes[i].value);
        out.append(newline);
    }
    return out;
}
