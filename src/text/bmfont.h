// Bitmap fonts read from text BMFont descriptors, and lines of text laid out in them into
// vertex buffers, drawn plainly or through the distance-field program.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/mathtypes.h"
#include "render/resources.h"

// Metrics of one glyph, all in font pixels.
struct BmChar
{
    int x, y;             // top-left of the glyph in the page image
    int width, height;    // glyph size
    int xoffset, yoffset; // where the glyph's top-left goes relative to the pen and the line top
    int xadvance;         // how far the pen moves
    int page, chnl;       // read and kept; not used
};

// The ways a font descriptor can be broken; listed with their reports in bmfont.cpp.
enum class FontError;

// One parsed font with its page texture; owned by the resource manager's font cache
// (fontcache_GetBmFont), which keeps it until the manager is destroyed.
class BmFont
{
public:
    // Parses the descriptor and loads its page. A broken descriptor of the per-user folder is
    // named and the shipped one read instead; a broken shipped descriptor ends the process
    // through Platform::ReportFailure. A font with no page line has no texture and draws nothing.
    explicit BmFont(const char* fileName);
    // Drops the page texture handle.
    ~BmFont();
    BmFont(const BmFont&) = delete;
    BmFont& operator=(const BmFont&) = delete;

    int lineHeight; // distance between lines
    int base;       // from the top of a line to the baseline
    int scaleW;     // page width as the file states it; always > 0
    int scaleH;     // page height as stated; always > 0
    int pages;      // number of page lines
    int packed;
    int alphaChnl, redChnl, greenChnl, blueChnl;
    float mTextureScale; // real page width / scaleW; 1 until a page is loaded
    TexRef mTexture;     // the page; empty for a font without pages
    BmChar mChars[256];  // by code point below 256; entries the file does not list are all zeros
    // Of BmChar by code point from 256 to U+10FFFF, for the ids the file lists there.
    std::unordered_map<char32_t, BmChar> mWideChars;

    // The metrics of a code point, or all zeros (nothing drawn, no advance) for one the file
    // does not list and for a malformed sequence (kUtf8Invalid); the layout and MeasureWidth
    // call it for everything outside ASCII, which they read from mChars directly.
    const BmChar& GetChar(char32_t codePoint) const;

private:
    // Reads the descriptor from the file (closed here) into this font, from an empty one;
    // FontError::Ok when it is good, else the kind of error.
    FontError Parse(FILE* file);
};

// One line of text laid out in a BmFont and kept in a static vertex buffer, so that drawing is
// one draw call. Drawn with the colour-texture program; the game uses DfCompiledText instead.
class BmCompiledText
{
public:
    // Empty text in the given font (not owned).
    explicit BmCompiledText(BmFont* font);
    // Empty text in fontcache_GetBmFont(fontFile).
    explicit BmCompiledText(const char* fontFile);
    // Frees the vertex buffer.
    virtual ~BmCompiledText();
    BmCompiledText(const BmCompiledText&) = delete;
    BmCompiledText& operator=(const BmCompiledText&) = delete;

    // printf-style; lays the text out and uploads it only when it differs from the current one,
    // so callers may call it every frame. Results are cut to 511 characters.
    void SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends the triangles of mText, read as UTF-8, to the (empty) mVertices and sets mSize;
    // called by SetText. Each character, and each malformed sequence, gets one glyph.
    void Prepare();
    // Draws with the text origin (left end of the baseline) at the position, snapped to pixels.
    virtual void Draw(Vector position);
    // Draws so that the text is centred on the position.
    void DrawCentered(Vector position);
    // mSize scaled by the font's mTextureScale.
    Vector GetSize();
    // Width in whole pixels of the first length bytes of any text (stopping at its end) in this
    // font, read as UTF-8 as Prepare reads it, without laying it out; a character cut by the
    // length counts as malformed.
    int MeasureWidth(const char* text, int length);

    BmFont* mFont; // not owned
    // Of Vector, owned: per vertex a position then a texture coordinate, 6 vertices a glyph.
    std::vector<Vector> mVertices;
    Vbo* mVbo;         // the uploaded mVertices, or null while the text is empty; owned
    std::string mText; // the current text
    Vector mSize;      // unscaled size: (sum of advances, 0.45 x lineHeight)
};

// A text in a distance-field font, drawn at any scale and in any colour.
class DfCompiledText : public BmCompiledText
{
public:
    explicit DfCompiledText(BmFont* font);
    explicit DfCompiledText(const char* fontFile);

    // Read at draw time; no new layout is needed.
    void SetScale(float scale) { mScale = scale; }
    void SetColor(float r, float g, float b, float a) { mColor = Color(r, g, b, a); }
    // Draws through the distance-field program, scaled about the text origin.
    void Draw(Vector position) override;
    // As the base operation, centred with this class's size.
    void DrawCentered(Vector position);
    // mSize x mScale (the font's texture scale is not applied).
    Vector GetSize();

    float mScale; // starts at 1
    Color mColor; // starts white
};
