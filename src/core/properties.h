// String-keyed records of string values with typed setters and getters, a one-line text form,
// and named records that write themselves as such a line.
#pragma once

#include <cstdio>
#include <istream>
#include <map>
#include <string>

#include "core/mathtypes.h"

// A record of unique string keys with string values, kept in byte order of the keys. Each
// section of the options file is one; copying copies every item.
class Properties
{
public:
    Properties() {}

    // Both insert or replace; the options parser calls Add for every line it reads.
    void Set(std::string key, std::string value);
    void Add(std::string key, std::string value);
    void Set(std::string key, const char* value) { Set(key, std::string(value)); }
    // Store the value's text: "True"/"False", a decimal int, a float with 6 significant
    // digits, "(x,y)" for a Vector.
    void Set(std::string key, bool value);
    void Set(std::string key, int value);
    void Set(std::string key, float value);
    void Set(std::string key, Vector value);

    // True when the key exists and its text converts; out is written only then (a Vector whose
    // second number fails keeps the x already read). Ints take a sign and at most ten
    // characters and must fit an int; bools take "True"/"true"/"False"/"false".
    bool TryGetInt(std::string key, int* out) const;
    bool TryGetBool(std::string key, bool* out) const;
    bool TryGetFloat(std::string key, float* out) const;
    bool TryGetVector(std::string key, Vector* out) const;
    bool TryGetString(std::string key, std::string* out) const;

    // The converted value, or the default when the key is missing or does not convert; System
    // reads the sound volumes through GetInt.
    int GetInt(std::string key, int defaultValue) const;
    bool GetBool(std::string key, bool defaultValue) const;
    float GetFloat(std::string key, float defaultValue) const;
    Vector GetVector(std::string key, Vector defaultValue) const;
    std::string GetString(std::string key, std::string defaultValue) const;

    // A copy of every item; Options::Save writes them out.
    std::map<std::string, std::string> GetItems() const { return mItems; }
    // The number of items.
    int GetSize() const { return static_cast<int>(mItems.size()); }

    // Writes the one-line form: key=value pairs sorted by key, single spaces, values with a
    // space quoted.
    void Write(FILE* file) const;
    // Builds a record from lines of one-line forms, up to the first empty line.
    static Properties Read(std::istream& stream);
    // Parses a one-line form in place and adds its items; logs and returns false at the first
    // malformed item, keeping the items read before it.
    bool AddFromString(char* text);

    // A shared, always empty record, for callers that need a record to point at.
    static const Properties Empty;

private:
    std::map<std::string, std::string> mItems; // of key -> value, owned, byte order of keys
};

// A named record that writes itself as one line: the name, then its one-line form.
class SerializedObject
{
public:
    SerializedObject() {}
    SerializedObject(std::string name_, const Properties& properties_)
        : name(name_), properties(properties_)
    {
    }
    // Writes the name, then " " and the one-line form when there are items, then a newline.
    void Write(FILE* file) const;

    std::string name;
    Properties properties;
};
