// Fonts scanned out of an image whose glyphs stand in rows separated by empty columns, and
// lines of text laid out and drawn in them.
#pragma once

#include <vector>

#include "core/mathtypes.h"
#include "render/imageloader.h"
#include "render/resources.h"

// One glyph's place in the font image, in pixels.
struct Rect
{
    int x, y; // top-left
    int height;
    int width;
};

// A cursor that walks a font image glyph by glyph, row by row; lives only while a Font is
// being built.
class TextureScanner
{
public:
    // Starts at the top-left corner; rows of glyphs are lineHeight (> 0) pixels high.
    TextureScanner(ImageData* image, int lineHeight);
    // Whether the pixel lies inside the image.
    bool IsValidPosition(int x, int y);
    // Whether column x holds ink (a non-zero byte) anywhere in the glyph row starting at y.
    bool ScanVLine(int x, int y);
    // Finds the next glyph after the cursor and moves past it; false when none is left.
    bool TryGetNextCharacter(Rect* out);

    int mX;
    int mY; // top row of the current glyph row
    int mImageWidth;
    int mImageHeight;
    int mLineHeight;
    ImageData* mData; // not owned
};

// A font whose glyph places were found by scanning its image; owned by the resource manager's
// font cache (fontcache_GetFont).
class Font
{
public:
    // Takes over one counted reference of the texture and scans the image for the letters,
    // given in the order their glyphs stand in the image (codes below 128, no space).
    Font(ImageData* image, Texture* texture, int height, int spacing, const char* letters);
    // Releases the texture reference.
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Fills the glyph records from the image; called by the constructor. A letter without a
    // glyph is logged and it and the letters after it stay unmapped.
    void ParseTexture(ImageData* image, const char* letters, int height);
    // Appends 6 vertices (position, texture coordinate) per visible character of the text and
    // returns the unscaled size; the origin is the bottom-left of the row.
    Vector PrepareText(std::vector<Vector>& out, const char* text);
    Texture* GetTexture() { return mTexture; }

    Texture* mTexture;             // one counted reference, released by the destructor
    unsigned char mCharIndex[256]; // glyph record of each code; 0 (the space) when absent
    Rect mGlyphs[256];             // record 0 is the space, record k the k-th letter
    int mHeight;                   // glyph row height, also the line height
    int mSpacing;                  // extra pixels before each visible character
};

// One line of text in a scanned font, kept in a static vertex buffer and drawn with the
// colour-texture program.
class CompiledText
{
public:
    // Empty text in the given font (not owned).
    explicit CompiledText(Font* font);
    // Empty text in fontcache_GetFont(fontImage).
    explicit CompiledText(const char* fontImage);
    // Frees the buffer and the text copy.
    ~CompiledText();
    CompiledText(const CompiledText&) = delete;
    CompiledText& operator=(const CompiledText&) = delete;

    // printf-style; lays out and uploads only when the result differs from the current text.
    void SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Read at draw time.
    void SetColor(float r, float g, float b, float a);
    void SetScale(float scale) { mScale = scale; }
    // mSize x mScale.
    Vector GetSize() const { return mSize * mScale; }
    // Draws with the text origin (bottom-left of the row) at the position, snapped to pixels.
    void Draw(Vector position);
    // Draws so that the text is centred on the position.
    void DrawCentered(Vector position);

    Vector mSize; // unscaled size of the laid-out text
    float mScale;
    float mA, mR, mG, mB; // text colour, alpha first
    Font* mFont;          // not owned
    // Of Vector, owned: per vertex a position then a texture coordinate.
    std::vector<Vector> mVertices;
    Vbo* mVbo;   // the uploaded vertices or null; owned
    char* mText; // heap copy of the current text or null; owned
};
