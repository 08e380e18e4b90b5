// The user's settings: named sections of Properties, read from and written to "options".
#pragma once

#include <map>
#include <string>

#include "properties.h"

class OptionsFile
{
public:
    // Reads and parses "options" through the resource lookup; no file keeps every default.
    void Load();
    // Parses "section_key=value" lines in place, writing terminators into the text.
    void Parse(char* text);
    // The section, created empty when missing; valid until Reset or destruction.
    Properties* GetSection(std::string name);
    // Removes all sections.
    void Reset();
    // Writes every section back to "options" in the configuration folder.
    void Save();

private:
    std::map<std::string, Properties> mSections; // by name, in byte order
};

// The one process-wide instance, filled by System's constructor.
extern OptionsFile Options;
