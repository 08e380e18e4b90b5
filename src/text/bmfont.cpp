// Reading text BMFont descriptors, laying out one line of text into triangles, and drawing
// it plainly or through the distance-field program.
#include "text/bmfont.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "core/platform.h"
#include "core/vkassert.h"
#include "render/drawing.h"
#include "render/glstate.h"
#include "render/gprogram.h"
#include "text/fontcache.h"
#include "text/utf8.h"

// The ways a descriptor can be broken, each with its designed report.
enum class FontError
{
    Ok,
    CannotOpen,
    CommonHeader,
    PageHeader,
    MultiplePages,
    CharsHeader,
    CharHeader,
};

namespace
{
// The highest code point; larger ids can never be looked up.
constexpr int kLastCodePoint = 0x10FFFF;
// What every character the font does not list lays out as.
const BmChar kMissingChar = BmChar();

// The report of each error; empty for none.
const char* FontErrorText(FontError error)
{
    switch (error)
    {
    case FontError::CannotOpen:
        return "Failed to open bm font file";
    case FontError::CommonHeader:
        return "Invalid font file: common header";
    case FontError::PageHeader:
        return "Invalid font file: page header";
    case FontError::MultiplePages:
        return "Invalid font file: multiple pages";
    case FontError::CharsHeader:
        return "Invalid font file: chars header";
    case FontError::CharHeader:
        return "Invalid font file: char header";
    default:
        return "";
    }
}
} // namespace

// A broken descriptor of the per-user folder is a broken mod: it is named and the shipped font
// is read instead. Only a broken shipped font ends the process, with the report of the part
// that broke, after a line naming the file. The reports name this constructor, so they stay
// in it.
BmFont::BmFont(const char* fileName)
    : lineHeight(0), base(0), scaleW(0), scaleH(0), pages(0), packed(0), alphaChnl(0), redChnl(0),
      greenChnl(0), blueChnl(0), mTextureScale(1), mChars()
{
    FILE* file = Platform::OpenResource(fileName);
    FontError error = file == nullptr ? FontError::CannotOpen : Parse(file);
    if (error != FontError::Ok && file != nullptr && Platform::IsUserResource(fileName))
    {
        FILE* shipped = Platform::OpenShippedResource(fileName);
        if (shipped != nullptr)
        {
            Platform::LogError("Cannot use font %s from the per-user folder (%s); using the "
                               "shipped font",
                               fileName, FontErrorText(error));
            error = Parse(shipped);
        }
    }
    if (error == FontError::Ok)
        return;
    Platform::LogError("Font file %s: %s", fileName, FontErrorText(error));
    if (error == FontError::CannotOpen)
        Platform::LogPlacesTried(fileName, Platform::DataFolders(false));
    switch (error)
    {
    case FontError::CannotOpen:
        VK_FAIL("Failed to open bm font file");
    case FontError::CommonHeader:
        VK_FAIL("Invalid font file: common header");
    case FontError::PageHeader:
        VK_FAIL("Invalid font file: page header");
    case FontError::MultiplePages:
        VK_FAIL("Invalid font file: multiple pages");
    case FontError::CharsHeader:
        VK_FAIL("Invalid font file: chars header");
    default:
        VK_FAIL("Invalid font file: char header");
    }
}

// The descriptor is read with scan formats, so a blank in a format matches any run of white
// space (CRLF line ends included). Closes the file in every case; starts from an empty font,
// so that a second parse after a broken file leaves nothing of the first.
FontError BmFont::Parse(FILE* file)
{
    lineHeight = base = scaleW = scaleH = pages = packed = 0;
    alphaChnl = redChnl = greenChnl = blueChnl = 0;
    mTextureScale = 1;
    mTexture = TexRef();
    for (BmChar& ch : mChars)
        ch = BmChar();
    mWideChars.clear();

    // The info line is not used.
    char line[256];
    if (fgets(line, sizeof(line), file) == nullptr)
        line[0] = 0;

    int read = fscanf(file,
                      "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=%d packed=%d "
                      "alphaChnl=%d redChnl=%d greenChnl=%d blueChnl=%d\n",
                      &lineHeight, &base, &scaleW, &scaleH, &pages, &packed, &alphaChnl, &redChnl,
                      &greenChnl, &blueChnl);
    // Texture coordinates and the texture scale divide by the stated page size.
    if (read != 10 || scaleW <= 0 || scaleH <= 0)
    {
        fclose(file);
        return FontError::CommonHeader;
    }

    for (int i = 0; i < pages; i++)
    {
        int id = 0;
        char name[256]; // 255 characters, closing quote included, and the terminator
        int nameStart = 0, nameEnd = 0;
        read = fscanf(file, "page id=%d file=\"%n%255s%n", &id, &nameStart, name, &nameEnd);
        // A NUL byte inside the token would cut the name short (or leave it empty, with no
        // closing quote to remove): no file has such a name.
        if (read < 2 || strlen(name) != static_cast<size_t>(nameEnd - nameStart))
        {
            fclose(file);
            return FontError::PageHeader;
        }
        // A token that filled the buffer with more of it still unread is a longer name: refuse
        // it rather than load a truncated name and misread the rest of the line.
        int next = fgetc(file);
        if (next != EOF && !isspace(next))
        {
            fclose(file);
            return FontError::PageHeader;
        }
        if (fscanf(file, " ") < 0)
            clearerr(file);
        if (id != 0)
        {
            fclose(file);
            return FontError::MultiplePages;
        }
        name[strlen(name) - 1] = 0; // the closing quote
        mTexture = Resources::I->LoadTexture(name);
        mTextureScale = static_cast<float>(mTexture->width) / static_cast<float>(scaleW);
    }

    int count = 0;
    if (fscanf(file, "chars count=%d\n", &count) != 1)
    {
        fclose(file);
        return FontError::CharsHeader;
    }

    for (int i = 0; i < count; i++)
    {
        int id = 0;
        BmChar ch;
        read = fscanf(file,
                      "char id=%d%*[ ]x=%d%*[ ]y=%d%*[ ]width=%d%*[ ]height=%d%*[ ]xoffset=%d%*[ ]"
                      "yoffset=%d%*[ ]xadvance=%d%*[ ]page=%d%*[ ]chnl=%d\n",
                      &id, &ch.x, &ch.y, &ch.width, &ch.height, &ch.xoffset, &ch.yoffset,
                      &ch.xadvance, &ch.page, &ch.chnl);
        if (read < 10)
        {
            fclose(file);
            return FontError::CharHeader;
        }
        // Ids are code points; negative ones and those beyond U+10FFFF name no character.
        if (id >= 0 && id < 256)
            mChars[id] = ch;
        else if (id >= 256 && id <= kLastCodePoint)
            mWideChars[static_cast<char32_t>(id)] = ch;
    }

    // Kerning pairs and anything else after the characters are not supported.
    fclose(file);
    return FontError::Ok;
}

BmFont::~BmFont() {}

const BmChar& BmFont::GetChar(char32_t codePoint) const
{
    if (codePoint < 256)
        return mChars[codePoint];
    auto found = mWideChars.find(codePoint);
    return found == mWideChars.end() ? kMissingChar : found->second;
}

BmCompiledText::BmCompiledText(BmFont* font) : mFont(font), mVbo(nullptr), mSize(0, 0) {}

BmCompiledText::BmCompiledText(const char* fontFile) : BmCompiledText(fontcache_GetBmFont(fontFile))
{
}

BmCompiledText::~BmCompiledText()
{
    if (mVbo != nullptr)
        Resources::I->FreeBuffer(mVbo);
}

void BmCompiledText::SetText(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    if (mText == text)
        return;
    mText = text;
    if (mVbo != nullptr)
    {
        Resources::I->FreeBuffer(mVbo);
        mVbo = nullptr;
    }
    // An empty text keeps the previous vertices and size and draws nothing.
    if (mText.empty())
        return;
    mVertices.clear();
    Prepare();
    mVbo = Resources::I->CreateBuffer(reinterpret_cast<float*>(&mVertices[0]),
                                      static_cast<int>(mVertices.size() * 2));
}

void BmCompiledText::Prepare()
{
    const BmFont& font = *mFont;
    const float scaleW = static_cast<float>(font.scaleW);
    const float scaleH = static_cast<float>(font.scaleH);
    // Sums are kept wide so that absurd metrics in a font file cannot overflow.
    long long pen = 0;
    const char* text = mText.data();
    const size_t length = mText.size();
    for (size_t i = 0; i < length;)
    {
        // Plain ASCII, which is every text the game writes itself, needs no decoding.
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        const BmChar* found;
        if (byte < 0x80)
        {
            found = &font.mChars[byte];
            i++;
        }
        else
            found = &font.GetChar(utf8_DecodeNext(text, length, &i));
        const BmChar& ch = *found;
        float left = static_cast<float>(pen + ch.xoffset);
        float right = static_cast<float>(pen + ch.xoffset + static_cast<long long>(ch.width));
        float top = static_cast<float>(static_cast<long long>(ch.yoffset) - font.base);
        float bottom =
            static_cast<float>(static_cast<long long>(ch.yoffset) + ch.height - font.base);
        float texLeft = static_cast<float>(ch.x) / scaleW;
        float texRight = static_cast<float>(static_cast<long long>(ch.x) + ch.width) / scaleW;
        float texTop = static_cast<float>(ch.y) / scaleH;
        float texBottom = static_cast<float>(static_cast<long long>(ch.y) + ch.height) / scaleH;

        const Vector quad[12] = {
            Vector(left, top),           Vector(texLeft, texTop),  Vector(right, top),
            Vector(texRight, texTop),    Vector(left, bottom),     Vector(texLeft, texBottom),
            Vector(right, top),          Vector(texRight, texTop), Vector(right, bottom),
            Vector(texRight, texBottom), Vector(left, bottom),     Vector(texLeft, texBottom),
        };
        mVertices.insert(mVertices.end(), quad, quad + 12);
        pen += ch.xadvance;
    }
    mSize = Vector(static_cast<float>(pen), font.lineHeight * 0.45f);
}

void BmCompiledText::Draw(Vector position)
{
    // A font without pages has nothing to sample from.
    if (mVbo == nullptr || *mFont->mTexture == nullptr)
        return;
    gl_ColorTextureProg->SetColor(1, 1, 1, 1);
    DrawTextBuffer(gl_ColorTextureProg, mFont->mTexture->id, mVbo,
                   static_cast<int>(mVertices.size()), position, 1);
}

void BmCompiledText::DrawCentered(Vector position)
{
    Draw(position + GetSize() * Vector(-0.5f, 0.5f));
}

Vector BmCompiledText::GetSize()
{
    return mSize * mFont->mTextureScale;
}

int BmCompiledText::MeasureWidth(const char* text, int length)
{
    // A character whose bytes run past the length is cut off, as if the text ended there; the
    // decoder never reads past a 0 byte, which continues no character.
    const size_t end = length > 0 ? static_cast<size_t>(length) : 0;
    long long sum = 0;
    size_t i = 0;
    while (i < end)
    {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // One test for ASCII other than the terminating 0.
        if (static_cast<unsigned char>(byte - 1) < 0x7F)
        {
            sum += mFont->mChars[byte].xadvance;
            i++;
        }
        else if (byte == 0)
            break;
        else
            sum += mFont->GetChar(utf8_DecodeNext(text, end, &i)).xadvance;
    }
    float width = static_cast<float>(sum) * mFont->mTextureScale;
    // Keep the conversion defined for any font file.
    if (std::isnan(width))
        return 0;
    if (width <= static_cast<float>(INT_MIN))
        return INT_MIN;
    if (width >= static_cast<float>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(width);
}

DfCompiledText::DfCompiledText(BmFont* font) : BmCompiledText(font), mScale(1), mColor(1, 1, 1, 1)
{
}

DfCompiledText::DfCompiledText(const char* fontFile)
    : BmCompiledText(fontFile), mScale(1), mColor(1, 1, 1, 1)
{
}

void DfCompiledText::Draw(Vector position)
{
    if (mVbo == nullptr || *mFont->mTexture == nullptr)
        return;
    gl_DistanceFieldProg->SetColor(mColor);
    DrawTextBuffer(gl_DistanceFieldProg, mFont->mTexture->id, mVbo,
                   static_cast<int>(mVertices.size()), position, mScale);
}

void DfCompiledText::DrawCentered(Vector position)
{
    Draw(position + GetSize() * Vector(-0.5f, 0.5f));
}

Vector DfCompiledText::GetSize()
{
    return mSize * mScale;
}
