// The text of the options file as its owner wrote it: lines and their ends, which lines are
// entries, and rewriting a few values without disturbing anything else.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One value to store: the entry "section_key=value".
struct OptionsChange
{
    std::string section;
    std::string key;
    std::string value;
};

// The text without a leading UTF-8 byte-order mark, which an editor may put before the first
// section name.
std::string_view optionstext_SkipBom(std::string_view text);
// Finds the line that starts at from: returns where its text ends and sets *next to where the
// following line starts. CR, LF and CRLF each end a line; the last line may have no end.
size_t optionstext_LineEnd(std::string_view text, size_t from, size_t* next);
// True for a line that holds nothing and says nothing: blank (spaces and tabs only) or a
// comment (its first other character is "#").
bool optionstext_IsQuiet(std::string_view line);
// True when the line is an entry "section_key=value": the section ends at the first "_", the
// key at the first "=" after it. Sets the positions of both.
bool optionstext_FindEntry(std::string_view line, size_t* underscore, size_t* equals);
// Where the part of a line that may hold a secret starts: just after its first "IdToken" (in
// any case), or npos when the line has none. Nothing from there on is ever logged.
size_t optionstext_SecretFrom(std::string_view line);
// True when some entry of the text has a key naming the token (see SecretFrom).
bool optionstext_HoldsToken(std::string_view text);
// The text with the changes applied: every entry of a changed key gets the new value in place,
// every other line and line end stays byte for byte, and keys the text lacks are appended at
// the end in the order given, with the text's own line end.
std::string optionstext_Apply(std::string_view text, const std::vector<OptionsChange>& changes);
