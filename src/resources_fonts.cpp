// PLACEHOLDER until the fonts are written: no font can be made yet.
#include "resources.h"

BmFont* Resources::GetBmFont(const char*)
{
    return nullptr;
}

Font* Resources::GetFont(const char*)
{
    return nullptr;
}

void Resources::DestroyFonts() {}
