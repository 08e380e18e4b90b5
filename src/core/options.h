// The user's settings: named sections of Properties, read from and written to "options".
#pragma once

#include <map>
#include <string>

#include "core/properties.h"

class OptionsFile
{
public:
    // Reads and parses "options" through the resource lookup (the per-user file hides the one
    // under "assets/"); no file keeps every default. A per-user "options" that is no plain file
    // (a folder, a named pipe) is refused with a message. Called once by System's constructor.
    void Load();
    // Parses "section_key=value" lines in place, writing terminators into the text. CR, LF and
    // CRLF end a line, a leading UTF-8 byte-order mark is skipped, a repeated key keeps the
    // last value, blank lines and "#" comments are skipped, and a line without its "_" or "="
    // is dropped with a message naming its number. Called by Load.
    void Parse(char* text);
    // The section, created empty when missing; valid until Reset or destruction. Read by
    // System for "Sound" and "User".
    Properties* GetSection(std::string name);
    // Removes all sections; pointers from GetSection become invalid.
    void Reset();
    // Stores the values changed since Load into "options" in the configuration folder: the
    // file is read again, each changed key is updated where it stands (new keys go at the end)
    // and every other line is kept, so that another game's changes and the owner's comments
    // survive. Without a per-user file every section is written, keys sorted. The file is
    // replaced at once through a private temporary file: on any failure the old file stays as
    // it was and the message names the file and the reason. False on failure. Called by the
    // options screen's Back.
    bool Save();
    // While read-only, Save writes nothing: a replay plays the options screen without
    // changing the user's settings.
    void SetReadOnly(bool readOnly) { mReadOnly = readOnly; }

private:
    // Save's work on the file at path, once the configuration folder is known.
    bool SaveTo(const std::string& path);

    bool mReadOnly = false;
    bool mToldTightened = false;
    std::map<std::string, Properties> mSections; // of section name -> record, owned, byte order
    // The values as the file last held them (after Load or a Save): what Save compares with to
    // find what this game changed. Of section name -> key -> value.
    std::map<std::string, std::map<std::string, std::string>> mStored;
};

// The one process-wide instance, filled by System's constructor.
extern OptionsFile Options;

// A switch of the options' Game section, as the screens read it: a number is on unless it is
// 0, a word is read as a boolean ("true"), and a key that is absent (or neither) gives
// fallback.
bool options_GameSwitch(const char* key, bool fallback);
// Sets an int of a section only when it differs from what the section gives now (with the same
// fallback): the options screen stores what the player changed, and leaves the keys it only
// showed to the file and to any other game sharing it.
void options_SetChangedInt(const char* section, const char* key, int value, int fallback);
// The same for a switch of the Game section, read as options_GameSwitch reads it; stored 1/0.
void options_SetChangedSwitch(const char* key, bool on, bool fallback);
