// Fuzzer of the one-line text form of Properties: any bytes through AddFromString and through
// Read, the typed getters on every key, and Write read back to the same items.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/properties.h"
#include "fuzzsupport.h"

namespace
{
void ReadEveryWay(const Properties& record)
{
    for (const auto& item : record.GetItems())
    {
        int i;
        bool b;
        float f;
        Vector v;
        std::string s;
        record.TryGetInt(item.first, &i);
        record.TryGetBool(item.first, &b);
        record.TryGetFloat(item.first, &f);
        record.TryGetVector(item.first, &v);
        record.TryGetString(item.first, &s);
        record.GetVector(item.first, Vector(1, 2));
    }
}

// Write can only carry values without quotes and line ends, and a value that is empty only
// when another item follows it (an equals sign at the very end of the text is an error).
bool Writable(const Properties& record)
{
    auto items = record.GetItems();
    for (auto it = items.begin(); it != items.end(); ++it)
    {
        for (char c : it->first)
            if (c == '\n' || c == '\r' || c == '"' || c == ' ' || c == '=')
                return false;
        for (char c : it->second)
            if (c == '\n' || c == '\r' || c == '"')
                return false;
        if (it->first.empty() || (it->second.empty() && std::next(it) == items.end()))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    Properties parsed;
    parsed.AddFromString(text.data());
    ReadEveryWay(parsed);

    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    Properties read = Properties::Read(lines);
    ReadEveryWay(read);

    if (!Writable(parsed) || parsed.GetSize() == 0)
        return 0;
    char* written = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&written, &length);
    parsed.Write(out);
    fclose(out);
    Properties back;
    bool ok = back.AddFromString(written);
    if (!ok || back.GetItems() != parsed.GetItems())
    {
        fprintf(stderr, "Write gave '%s', which does not read back the same items\n", written);
        abort();
    }
    free(written);
    return 0;
}
