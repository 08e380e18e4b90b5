// PLACEHOLDER until the property records are written.
#include "properties.h"

const Properties Properties::Empty;

std::string Properties::GetString(std::string key, std::string defaultValue) const
{
    auto it = mItems.find(key);
    return it == mItems.end() ? defaultValue : it->second;
}
int Properties::GetInt(std::string, int defaultValue) const
{
    return defaultValue;
}
