// PLACEHOLDER until the options file is written: every setting keeps its default.
#include "options.h"

OptionsFile Options;

void OptionsFile::Load() {}
Properties* OptionsFile::GetSection(std::string name)
{
    return &mSections[name];
}
