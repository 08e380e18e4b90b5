// Fuzzer of the BMFont descriptor parser: any bytes read as a font file, then text in every
// character code laid out, measured and drawn-to-buffer. The parser ends the process on a
// format error by design; those six reports end an input here, anything else is a finding.
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "render/resources.h"
#include "text/bmfont.h"

namespace
{
const char* const kFile = "src/bmfont";
const std::vector<fuzz::DesignedFailure> kFormatErrors = {
    {"Failed to open bm font file", kFile, "BmFont"},
    {"Invalid font file: common header", kFile, "BmFont"},
    {"Invalid font file: page header", kFile, "BmFont"},
    {"Invalid font file: multiple pages", kFile, "BmFont"},
    {"Invalid font file: chars header", kFile, "BmFont"},
    {"Invalid font file: char header", kFile, "BmFont"},
};

Resources* sResources = nullptr;
TexRef* sShippedPage = nullptr; // keeps the game's page decoded once for the whole run
// The font is built in place here: a format error leaves the constructor by a jump, and memory
// from the heap would then be lost to the leak check.
alignas(BmFont) unsigned char sFontStorage[sizeof(BmFont)];
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Initialize();
    // No GL context: texture and buffer calls are ignored by the GL library, the parsing and
    // layout are real. The shipped page (4096 x 2048) is cached once, not decoded per input.
    sResources = new Resources();
    sShippedPage = new TexRef(sResources->LoadTexture("stardos_stencil_bold_314.png"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteFile("fuzz.fnt", data, size);
    BmFont* font = reinterpret_cast<BmFont*>(sFontStorage);
    bool parsed = fuzz::RunExpecting(kFormatErrors, [] { new (sFontStorage) BmFont("fuzz.fnt"); });
    // Every report comes from the constructor's body, after all members were built, so the
    // font is destroyed properly either way (which drops a page handle taken before the fault).
    if (!parsed)
    {
        font->~BmFont();
        return 0;
    }

    std::string every;
    for (int c = 1; c < 256; c++)
        every += static_cast<char>(c);
    {
        DfCompiledText text(font);
        text.SetScale(0.1f);
        text.SetText("%s", every.c_str());
        text.GetSize();
        text.MeasureWidth(every.c_str(), static_cast<int>(every.size()));
        text.SetText("Level: %d, Time Remaining: %d:%02d", 1, 2, 59);
        text.SetText("%s", "");
        BmCompiledText plain(font);
        plain.SetText("%s", every.c_str());
        plain.GetSize();
    }
    font->~BmFont();
    return 0;
}
