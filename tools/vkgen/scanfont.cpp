// Renders the two scanned fonts with FreeType. The engine finds a glyph as a run of columns
// with ink and takes the run's width as the glyph's advance, so each glyph here fills a cell as
// wide as its advance (less the font's spacing), with the letter placed at its own bearing.
// A row of alpha-1 pixels (invisible on screen) along the bottom of the cell joins the parts
// of glyphs such as the double quote and keeps the side bearings inside the run; cells are one
// fully empty column apart.
#include "scanfont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <vector>

namespace scanfont
{
const char* const kFontLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                 ".,!?-+/():;%&`'*#=[]\"";
const char* const kCapsLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                 ".,?!\"/\\_-=[]<>";

namespace
{
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Style
{
    const char* path;
    int pixelSize;     // size of every glyph
    int smallCapsSize; // size of lower-case letters drawn as capitals; 0 keeps lower case
    int rowHeight;
    int baseline; // row of the baseline inside a glyph row
    int spacing;  // pixels the engine adds before each glyph
    int imageWidth;
    int imageHeight;
};

bool Render(const Style& style, const char* letters, Image* out)
{
    FT_Library library;
    if (FT_Init_FreeType(&library))
    {
        std::fprintf(stderr, "vkgen: FreeType does not start\n");
        return false;
    }
    FT_Face face;
    if (FT_New_Face(library, style.path, 0, &face))
    {
        std::fprintf(stderr, "vkgen: cannot read the font %s (package fonts-dejavu-core)\n",
                     style.path);
        FT_Done_FreeType(library);
        return false;
    }
    Image img(style.imageWidth, style.imageHeight);
    int x = 0, row = 0;
    bool ok = true;
    for (const char* p = letters; *p && ok; ++p)
    {
        int code = static_cast<unsigned char>(*p);
        bool small = style.smallCapsSize > 0 && code >= 'a' && code <= 'z';
        FT_Set_Pixel_Sizes(face, 0, small ? style.smallCapsSize : style.pixelSize);
        if (FT_Load_Char(face, small ? code - 'a' + 'A' : code,
                         FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT))
        {
            std::fprintf(stderr, "vkgen: no glyph for '%c' in %s\n", *p, style.path);
            ok = false;
            break;
        }
        const FT_GlyphSlot g = face->glyph;
        int advance = static_cast<int>((g->advance.x + 32) >> 6);
        int bearing = g->bitmap_left;
        int inkW = static_cast<int>(g->bitmap.width);
        // The cell runs from the pen to the next pen position (advance less the spacing), and
        // grows where the ink overhangs either side.
        int cellLeft = std::min(0, bearing);
        int cellRight = std::max(advance - style.spacing, bearing + inkW);
        int cellW = std::max(1, cellRight - cellLeft);
        if (x + cellW + 1 >= style.imageWidth)
        {
            x = 0;
            ++row;
        }
        int top = row * style.rowHeight;
        if (top + style.rowHeight > style.imageHeight)
        {
            std::fprintf(stderr, "vkgen: scanned font image too small\n");
            ok = false;
            break;
        }
        int penX = x - cellLeft;
        for (unsigned j = 0; j < g->bitmap.rows; ++j)
            for (int i = 0; i < inkW; ++i)
            {
                int a = g->bitmap.buffer[j * g->bitmap.pitch + i];
                int py = top + style.baseline - g->bitmap_top + static_cast<int>(j);
                if (a == 0)
                    continue;
                if (py < top || py >= top + style.rowHeight - 1)
                {
                    std::fprintf(stderr, "vkgen: glyph '%c' does not fit its row\n", *p);
                    ok = false;
                    continue;
                }
                img.Set(penX + bearing + i, py, Rgba{1, 1, 1, a / 255.0f});
            }
        for (int i = 0; i < cellW; ++i)
        {
            int py = top + style.rowHeight - 1;
            Rgba c = img.Get(x + i, py);
            if (c.a < 1.0f / 255.0f)
                img.Set(x + i, py, Rgba{1, 1, 1, 1.0f / 255.0f});
        }
        x += cellW + 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (ok)
        *out = std::move(img);
    return ok;
}
} // namespace

bool BuildFont(Image* out)
{
    Style style{kSans, 14, 0, kFontRow, 14, 0, 256, 128};
    return Render(style, kFontLetters, out);
}

bool BuildCapsFont(Image* out)
{
    Style style{kSansBold, 21, 16, kCapsRow, 20, 2, 512, 128};
    return Render(style, kCapsLetters, out);
}
} // namespace scanfont
