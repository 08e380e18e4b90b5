// String-keyed records of string values with typed setters and getters, a one-line text form,
// and named records that write themselves as such a line.
#pragma once

#include <cstdio>
#include <istream>
#include <map>
#include <string>

#include "mathtypes.h"

class Properties
{
public:
    Properties() {}

    // Both insert or replace.
    void Set(std::string key, std::string value);
    void Add(std::string key, std::string value);
    void Set(std::string key, const char* value) { Set(key, std::string(value)); }
    void Set(std::string key, bool value);
    void Set(std::string key, int value);
    void Set(std::string key, float value);
    void Set(std::string key, Vector value);

    // True when the key exists and its text converts; out is written only then (a Vector whose
    // second number fails keeps the x already read).
    bool TryGetInt(std::string key, int* out) const;
    bool TryGetBool(std::string key, bool* out) const;
    bool TryGetFloat(std::string key, float* out) const;
    bool TryGetVector(std::string key, Vector* out) const;
    bool TryGetString(std::string key, std::string* out) const;

    int GetInt(std::string key, int defaultValue) const;
    bool GetBool(std::string key, bool defaultValue) const;
    float GetFloat(std::string key, float defaultValue) const;
    Vector GetVector(std::string key, Vector defaultValue) const;
    std::string GetString(std::string key, std::string defaultValue) const;

    std::map<std::string, std::string> GetItems() const { return mItems; }
    int GetSize() const { return static_cast<int>(mItems.size()); }

    // Writes the one-line form: key=value pairs sorted by key, single spaces, values with a
    // space quoted.
    void Write(FILE* file) const;
    // Builds a record from lines of one-line forms, up to the first empty line.
    static Properties Read(std::istream& stream);
    // Parses a one-line form in place and adds its items; logs and returns false at the first
    // malformed item, keeping the items read before it.
    bool AddFromString(char* text);

    // A shared, always empty record.
    static const Properties Empty;

private:
    std::map<std::string, std::string> mItems;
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
    void Write(FILE* file) const;

    std::string name;
    Properties properties;
};
