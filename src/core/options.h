// The user's settings: named sections of Properties, read from and written to "options".
#pragma once

#include <map>
#include <string>

#include "core/properties.h"

class OptionsFile
{
public:
    // Reads and parses "options" through the resource lookup (the per-user file hides the one
    // under "assets/"); no file keeps every default. Called once by System's constructor.
    void Load();
    // Parses "section_key=value" lines in place, writing terminators into the text; a repeated
    // key keeps the last value, blank lines and a CRLF's CR are skipped, and a line without
    // its "_" or "=" is dropped with a message naming its number. Called by Load.
    void Parse(char* text);
    // The section, created empty when missing; valid until Reset or destruction. Read by
    // System for "Sound" and "User".
    Properties* GetSection(std::string name);
    // Removes all sections; pointers from GetSection become invalid.
    void Reset();
    // Writes every section back to "options" in the configuration folder, keys sorted; logs
    // "Failed to save options" when the file cannot be written. The game never calls it.
    void Save();
    // While read-only, Save writes nothing: a replay plays the options screen without
    // changing the user's settings.
    void SetReadOnly(bool readOnly) { mReadOnly = readOnly; }

private:
    bool mReadOnly = false;
    std::map<std::string, Properties> mSections; // of section name -> record, owned, byte order
};

// The one process-wide instance, filled by System's constructor.
extern OptionsFile Options;

// A switch of the options' Game section, as the screens read it: a number is on unless it is
// 0, a word is read as a boolean ("true"), and a key that is absent (or neither) gives
// fallback.
bool options_GameSwitch(const char* key, bool fallback);
