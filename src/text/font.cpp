// Scanning a font image for its glyphs, and laying out and drawing text in the result.
#include "text/font.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "core/platform.h"
#include "core/vkassert.h"
#include "render/drawing.h"
#include "render/glstate.h"
#include "render/gprogram.h"
#include "text/fontcache.h"

// The cursor starts at the top-left pixel, and the scanner keeps only a pointer to the image, so
// the image has to outlive it.
TextureScanner::TextureScanner(ImageData* image, int lineHeight)
    : mX(0), mY(0), mImageWidth(image->width), mImageHeight(image->height), mLineHeight(lineHeight),
      mData(image)
{
    // With no height the cursor could never leave the first row.
    VK_ASSERT(lineHeight > 0);
}

bool TextureScanner::IsValidPosition(int x, int y)
{
    return x >= 0 && x < mImageWidth && y >= 0 && y < mImageHeight;
}

// Every byte of a pixel counts, alpha included: in an RGBA image an opaque black pixel is ink, and
// a column is empty only where all its bytes are zero.
bool TextureScanner::ScanVLine(int x, int y)
{
    const unsigned int color = mData->internalFormat;
    int bytes;
    if (color == GL_RGBA)
        bytes = 4;
    else if (color == GL_RGB)
        bytes = 3;
    else if (color == GL_LUMINANCE)
        bytes = 1;
    else
        VK_FAIL("color == known");

    for (int i = 0; i < mLineHeight; i++)
    {
        // A glyph row that reaches below the image is tested only as far as the last pixel row.
        if (!IsValidPosition(x, y + i))
            break;
        // Pixel rows are taken as tightly packed, with no padding at their ends. The cast makes
        // the whole offset a size_t calculation.
        const unsigned char* pixel =
            mData->pixels + (static_cast<size_t>(y + i) * mImageWidth + x) * bytes;
        for (int b = 0; b < bytes; b++)
        {
            if (pixel[b] != 0)
                return true;
        }
    }
    return false;
}

// Works in two passes over the columns: the first skips empty ones to find the left edge, the
// second follows inked ones to the right edge. An empty column inside a glyph would therefore
// split it into two results.
bool TextureScanner::TryGetNextCharacter(Rect* out)
{
    while (IsValidPosition(mX, mY) && !ScanVLine(mX, mY))
    {
        if (mX == mImageWidth - 1)
        {
            mX = 0;
            mY += mLineHeight;
        }
        else
        {
            mX++;
        }
    }
    // The skipping ran off the bottom of the image. The cursor stays there, so later calls return
    // false as well.
    if (!IsValidPosition(mX, mY))
        return false;

    out->x = mX;
    out->y = mY;
    while (IsValidPosition(mX, mY))
    {
        // With ink in columns 5 to 9 the cursor stops at 10 and the width is 10 - 5 = 5.
        if (!ScanVLine(mX, mY))
        {
            // The cursor stays on the empty column.
            out->width = mX - out->x;
            out->height = mLineHeight;
            return true;
        }
        if (mX == mImageWidth - 1)
        {
            // The last column belongs to the glyph; the next one is looked for a row lower.
            out->width = mX + 1 - out->x;
            out->height = mLineHeight;
            mX = 0;
            mY += mLineHeight;
            return true;
        }
        mX++;
    }
    return false;
}

// The index table and the records start zeroed, so a code missing from the letters leads to record
// 0. The image is read only during construction; the texture is kept for drawing.
Font::Font(ImageData* image, Texture* texture, int height, int spacing, const char* letters)
    : mTexture(texture), mCharIndex(), mGlyphs(), mHeight(height), mSpacing(spacing)
{
    ParseTexture(image, letters, height);
}

Font::~Font()
{
    Resources::I->ReleaseTexture(mTexture);
}

void Font::ParseTexture(ImageData* image, const char* letters, int height)
{
    TextureScanner scanner(image, height);
    mCharIndex[static_cast<unsigned char>(' ')] = 0;
    // Rect lists height before width, so the space is 0 high and a third of the row height wide: 6
    // pixels for a height of 19.
    mGlyphs[0] = Rect{0, 0, 0, height / 3};

    // Letters and glyphs are matched by order alone, so one extra or missing glyph in the image
    // shifts every letter after it.
    for (int i = 0; letters[i] != 0; i++)
    {
        const int letter = static_cast<unsigned char>(letters[i]);
        VK_ASSERT_MSG(letter < 128, "letter >= 0 && letter < 256");
        VK_ASSERT(letter != ' ');
        // Records are numbered by position in the list and the index table holds bytes.
        VK_ASSERT(i + 1 < 256);
        mCharIndex[letter] = static_cast<unsigned char>(i + 1);
        if (!scanner.TryGetNextCharacter(&mGlyphs[i + 1]))
        {
            Platform::LogInfo("Could not find character in font. Character was '%c'.\n",
                              letters[i]);
            // The scanner has passed the last row, so it would find nothing for the remaining
            // letters either.
            break;
        }
    }
}

// Walks bytes, not characters. The pen starts at 0 and y grows downwards, so glyphs lie between
// -mHeight and 0. With a height of 26 and a spacing of 2, a first glyph 10 wide spans x 2 to 12
// and leaves the pen at 12.
Vector Font::PrepareText(std::vector<Vector>& out, const char* text)
{
    const float textureWidth = static_cast<float>(mTexture->width);
    const float textureHeight = static_cast<float>(mTexture->height);
    int pen = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; p++)
    {
        const Rect& g = mGlyphs[mCharIndex[*p]];
        if (*p != ' ')
        {
            pen += mSpacing;
            float left = static_cast<float>(pen);
            float right = static_cast<float>(pen + g.width);
            float top = static_cast<float>(-mHeight);
            float bottom = static_cast<float>(g.height - mHeight);
            float texLeft = g.x / textureWidth;
            float texRight = (g.x + g.width) / textureWidth;
            float texTop = g.y / textureHeight;
            float texBottom = (g.y + g.height) / textureHeight;
            // Two triangles sharing the diagonal from top right to bottom left, as six pairs of
            // position and texture coordinate.
            const Vector quad[12] = {
                Vector(left, top),           Vector(texLeft, texTop),  Vector(right, top),
                Vector(texRight, texTop),    Vector(left, bottom),     Vector(texLeft, texBottom),
                Vector(right, top),          Vector(texRight, texTop), Vector(right, bottom),
                Vector(texRight, texBottom), Vector(left, bottom),     Vector(texLeft, texBottom),
            };
            out.insert(out.end(), quad, quad + 12);
        }
        pen += g.width;
    }
    return Vector(static_cast<float>(pen), static_cast<float>(mHeight));
}

CompiledText::CompiledText(Font* font)
    : mSize(0, 0), mScale(1), mA(1), mR(1), mG(1), mB(1), mFont(font), mVbo(nullptr), mText(nullptr)
{
}

CompiledText::CompiledText(const char* fontImage) : CompiledText(fontcache_GetFont(fontImage)) {}

CompiledText::~CompiledText()
{
    if (mVbo != nullptr)
        Resources::I->FreeBuffer(mVbo);
    free(mText);
}

void CompiledText::SetText(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    // mText is null until the first call, so that call always goes on to store its text.
    if (mText != nullptr && strcmp(mText, text) == 0)
        return;
    // The new text is already in the local buffer, so an argument may point into the old mText.
    free(mText);
    mText = strdup(text);
    if (mVbo != nullptr)
    {
        Resources::I->FreeBuffer(mVbo);
        mVbo = nullptr;
    }
    if (text[0] == 0)
        return;
    mVertices.clear();
    mSize = mFont->PrepareText(mVertices, mText);
    // A text of spaces only has no triangles, and a buffer needs at least one float.
    if (mVertices.empty())
        return;
    // Each Vector is passed as two floats: one glyph gives 12 Vectors, so 24 floats.
    mVbo = Resources::I->CreateBuffer(reinterpret_cast<float*>(&mVertices[0]),
                                      static_cast<int>(mVertices.size() * 2));
}

void CompiledText::SetColor(float r, float g, float b, float a)
{
    mA = a;
    mR = r;
    mG = g;
    mB = b;
}

void CompiledText::Draw(Vector position)
{
    // Covers text never set, empty text and text of spaces only.
    if (mVbo == nullptr)
        return;
    // The program is shared, so the colour is set again before each draw.
    gl_ColorTextureProg->SetColor(mR, mG, mB, mA);
    // The count comes from mVertices, which must therefore stay as it was uploaded.
    DrawTextBuffer(gl_ColorTextureProg, mFont->GetTexture()->id, mVbo,
                   static_cast<int>(mVertices.size()), position, mScale);
}

void CompiledText::DrawCentered(Vector position)
{
    // The origin is the bottom-left corner, hence half the width left and half the height down. A
    // size of (100, 26) at scale 2 centred on (640, 200) puts the origin at (540, 226).
    Draw(position + (mSize * Vector(-0.5f, 0.5f)) * mScale);
}
