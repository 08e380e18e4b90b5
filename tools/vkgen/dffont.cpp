// Builds the distance-field font: each glyph outline is flattened into line segments, the
// exact distance of every page pixel to the outline is measured, and its sign comes from the
// non-zero winding rule along the pixel's row. Alpha is 0.5 on the outline and changes
// linearly over the spread; rgb is white. The glyphs are packed into one page in shelves.
// The page holds one sample for every 2 x 2 font pixels, at its centre (distance fields
// scale), while the descriptor keeps every metric in font pixels and states the page at twice
// its real size, so that the glyph rectangles and the layout are those of a full-size page.
#include "dffont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <iterator>
#include <vector>

namespace dffont
{
const char* const kFontPath = "/usr/share/fonts/opentype/allerta/allerta_stencil.otf";
const char* const kFallbackPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kPageName = "stardos_stencil_bold_314.png";

namespace
{
constexpr int kPixelSize = 314;
// Outlines are moved outwards by this many font pixels: the face is a regular weight and the
// game draws it small, so a heavier stroke reads better. It stays well below half the width of
// the stencil bridges, which therefore stay open.
constexpr float kEmbolden = 5.0f;
constexpr int kFirst = 32, kLast = 126;
// Characters beyond printable ASCII, as code points: the separators of the hint lines, the
// middle dot and the rightwards arrow.
constexpr int kExtra[] = {0xB7, 0x2192};
constexpr int kCurveSteps = 16;
// Font pixels per page pixel in each direction, of the shipped page.
constexpr int kShippedStep = 2;
// The layout takes a text's height as 0.45 x lineHeight; the title controls use that height
// for their hit boxes and for centring. The line height is therefore stated as the height of
// the tallest letter or digit over 0.45 (at least the face's own line height), so that the box
// covers the drawn word, from the top of its tallest letter down to its baseline.
constexpr float kLayoutHeightFactor = 0.45f;

struct Segment
{
    float ax, ay, bx, by;
};

struct Flattener
{
    std::vector<Segment>* segments;
    float x = 0, y = 0;           // current point, font pixels, y up
    float startX = 0, startY = 0; // first point of the contour

    void LineTo(float nx, float ny)
    {
        if (nx != x || ny != y)
            segments->push_back(Segment{x, y, nx, ny});
        x = nx;
        y = ny;
    }
    void Close() { LineTo(startX, startY); }
};

float Px(FT_Pos v)
{
    return static_cast<float>(v) / 64.0f;
}

int MoveTo(const FT_Vector* to, void* user)
{
    Flattener* f = static_cast<Flattener*>(user);
    f->Close();
    f->x = f->startX = Px(to->x);
    f->y = f->startY = Px(to->y);
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    static_cast<Flattener*>(user)->LineTo(Px(to->x), Px(to->y));
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    Flattener* f = static_cast<Flattener*>(user);
    float x0 = f->x, y0 = f->y, cx = Px(control->x), cy = Px(control->y);
    float x1 = Px(to->x), y1 = Px(to->y);
    for (int i = 1; i <= kCurveSteps; ++i)
    {
        float t = static_cast<float>(i) / kCurveSteps, u = 1.0f - t;
        f->LineTo(u * u * x0 + 2 * u * t * cx + t * t * x1,
                  u * u * y0 + 2 * u * t * cy + t * t * y1);
    }
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    Flattener* f = static_cast<Flattener*>(user);
    float x0 = f->x, y0 = f->y, ax = Px(c1->x), ay = Px(c1->y), bx = Px(c2->x), by = Px(c2->y);
    float x1 = Px(to->x), y1 = Px(to->y);
    for (int i = 1; i <= kCurveSteps; ++i)
    {
        float t = static_cast<float>(i) / kCurveSteps, u = 1.0f - t;
        float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        f->LineTo(w0 * x0 + w1 * ax + w2 * bx + w3 * x1, w0 * y0 + w1 * ay + w2 * by + w3 * y1);
    }
    return 0;
}

// Pixel size at which the fallback face's capital H is as tall as the main face's.
int FallbackSize(FT_Face face, FT_Face fallback)
{
    auto capHeight = [](FT_Face f)
    {
        if (FT_Load_Char(f, 'H', FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
            return 0.0f;
        FT_BBox box;
        FT_Outline_Get_CBox(&f->glyph->outline, &box);
        return Px(box.yMax - box.yMin);
    };
    FT_Set_Pixel_Sizes(fallback, 0, kPixelSize);
    float main = capHeight(face), other = capHeight(fallback);
    if (main <= 0.0f || other <= 0.0f)
        return kPixelSize;
    return static_cast<int>(std::lround(kPixelSize * main / other));
}

struct Glyph
{
    int code;
    int advance;
    int xoffset, yoffset; // from the pen and from the top of the line to the box's top-left
    int width, height;
    int pageX = 0, pageY = 0;
    std::vector<uint8_t> alpha; // of width x height, rows top first
};

// Distance field of one outline into a box of width x height samples, kStep font pixels
// apart, whose top-left corner lies at font point (left, top) (y up).
std::vector<float> Field(const std::vector<Segment>& segs, float left, float top, int width,
                         int height, int spread, int kStep)
{
    const float step = static_cast<float>(kStep);
    const float reach = spread + kEmbolden + 2.0f;
    std::vector<float> best(static_cast<size_t>(width) * height, reach * reach);
    for (const Segment& s : segs)
    {
        int x0 =
            std::max(0, static_cast<int>(std::floor((std::min(s.ax, s.bx) - reach - left) / step)));
        int x1 = std::min(
            width, static_cast<int>(std::ceil((std::max(s.ax, s.bx) + reach - left) / step)) + 1);
        int y0 =
            std::max(0, static_cast<int>(std::floor((top - std::max(s.ay, s.by) - reach) / step)));
        int y1 = std::min(
            height, static_cast<int>(std::ceil((top - std::min(s.ay, s.by) + reach) / step)) + 1);
        float dx = s.bx - s.ax, dy = s.by - s.ay;
        float len2 = dx * dx + dy * dy;
        for (int j = y0; j < y1; ++j)
        {
            float py = top - (j + 0.5f) * step;
            for (int i = x0; i < x1; ++i)
            {
                float px = left + (i + 0.5f) * step;
                float qx = px - s.ax, qy = py - s.ay;
                float t = len2 > 0.0f ? std::clamp((qx * dx + qy * dy) / len2, 0.0f, 1.0f) : 0.0f;
                float ex = qx - dx * t, ey = qy - dy * t;
                float d2 = ex * ex + ey * ey;
                float& b = best[static_cast<size_t>(j) * width + i];
                if (d2 < b)
                    b = d2;
            }
        }
    }
    std::vector<float> alpha(best.size());
    std::vector<std::pair<float, int>> crossings;
    for (int j = 0; j < height; ++j)
    {
        float py = top - (j + 0.5f) * step;
        crossings.clear();
        for (const Segment& s : segs)
        {
            // Half-open in y so that a row through a vertex counts it once.
            bool up = s.ay <= py && s.by > py, down = s.by <= py && s.ay > py;
            if (!up && !down)
                continue;
            float t = (py - s.ay) / (s.by - s.ay);
            crossings.emplace_back(s.ax + t * (s.bx - s.ax), up ? 1 : -1);
        }
        for (int i = 0; i < width; ++i)
        {
            float px = left + (i + 0.5f) * step;
            int winding = 0;
            for (const auto& c : crossings)
                if (c.first < px)
                    winding += c.second;
            float d = std::sqrt(best[static_cast<size_t>(j) * width + i]);
            float signedDistance = (winding != 0 ? d : -d) + kEmbolden;
            float a = 0.5f + 0.5f * signedDistance / spread;
            alpha[static_cast<size_t>(j) * width + i] = std::clamp(a, 0.0f, 1.0f);
        }
    }
    return alpha;
}
// The field as page alpha values.
std::vector<uint8_t> Quantize(const std::vector<float>& field)
{
    std::vector<uint8_t> alpha(field.size());
    for (size_t i = 0; i < field.size(); ++i)
        alpha[i] = static_cast<uint8_t>(std::lround(field[i] * 255.0f));
    return alpha;
}
} // namespace

bool Build(Result* out)
{
    return Build(out, kShippedStep);
}

bool Build(Result* out, int kStep)
{
    FT_Library library;
    if (FT_Init_FreeType(&library))
    {
        std::fprintf(stderr, "vkgen: FreeType does not start\n");
        return false;
    }
    FT_Face face, fallback;
    if (FT_New_Face(library, kFontPath, 0, &face) || FT_Set_Pixel_Sizes(face, 0, kPixelSize))
    {
        std::fprintf(stderr, "vkgen: cannot read the font %s (package fonts-allerta)\n", kFontPath);
        FT_Done_FreeType(library);
        return false;
    }
    // The fallback's capitals are made as tall as the main face's, so borrowed signs match.
    if (FT_New_Face(library, kFallbackPath, 0, &fallback))
    {
        std::fprintf(stderr, "vkgen: cannot read the font %s (package fonts-dejavu-core)\n",
                     kFallbackPath);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(fallback, 0, FallbackSize(face, fallback));
    const int faceLineHeight = static_cast<int>(std::lround(Px(face->size->metrics.height)));
    const int base = static_cast<int>(std::lround(Px(face->size->metrics.ascender)));
    const int spread = faceLineHeight / 8;
    float tallest = 0; // font pixels from the baseline to the top of the tallest letter, drawn
    float deepest = 0; // and to the bottom of the lowest letter without a descender (<= 0)
    const int pad = spread + static_cast<int>(std::ceil(kEmbolden)) + 1;

    FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    std::vector<int> codes;
    for (int code = kFirst; code <= kLast; ++code)
        codes.push_back(code);
    const size_t asciiCount = codes.size();
    codes.insert(codes.end(), std::begin(kExtra), std::end(kExtra));
    std::vector<Glyph> glyphs;
    bool ok = true;
    for (int code : codes)
    {
        // Characters the stencil face lacks (# ^ _ { } ~, the middle dot and the arrow) come
        // from the fallback face.
        FT_Face from = code == ' ' || FT_Get_Char_Index(face, code) != 0 ? face : fallback;
        if (FT_Get_Char_Index(from, code) == 0 && code != ' ')
        {
            std::fprintf(stderr, "vkgen: neither font has a glyph for %d\n", code);
            ok = false;
            break;
        }
        if (FT_Load_Char(from, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
        {
            std::fprintf(stderr, "vkgen: cannot load the glyph for %d\n", code);
            ok = false;
            break;
        }
        Glyph g;
        g.code = code;
        g.advance = static_cast<int>(std::lround(Px(from->glyph->advance.x)));
        std::vector<Segment> segs;
        Flattener f;
        f.segments = &segs;
        FT_Outline_Decompose(&from->glyph->outline, &funcs, &f);
        f.Close();
        if (segs.empty())
        {
            g.xoffset = g.yoffset = g.width = g.height = 0;
            glyphs.push_back(g);
            continue;
        }
        float minX = segs[0].ax, maxX = minX, minY = segs[0].ay, maxY = minY;
        for (const Segment& s : segs)
        {
            minX = std::min({minX, s.ax, s.bx});
            maxX = std::max({maxX, s.ax, s.bx});
            minY = std::min({minY, s.ay, s.by});
            maxY = std::max({maxY, s.ay, s.by});
        }
        if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
            (code >= '0' && code <= '9'))
        {
            tallest = std::max(tallest, maxY + kEmbolden);
            // Deeper than a tenth of the em is a descender (g, j, p, q, y, and J or Q in
            // some faces), which the box leaves out, as the layout height does.
            float bottom = minY - kEmbolden;
            if (bottom > -0.1f * kPixelSize)
                deepest = std::min(deepest, bottom);
        }
        int left = static_cast<int>(std::floor(minX)) - pad;
        int right = static_cast<int>(std::ceil(maxX)) + pad;
        int bottom = static_cast<int>(std::floor(minY)) - pad;
        int top = static_cast<int>(std::ceil(maxY)) + pad;
        // Whole page pixels of the shipped page (at any step: the metrics stay the same).
        right += (right - left) % kShippedStep;
        bottom -= (top - bottom) % kShippedStep;
        g.width = right - left;
        g.height = top - bottom;
        g.xoffset = left;
        g.yoffset = base - top;
        g.alpha = Quantize(Field(segs, static_cast<float>(left), static_cast<float>(top),
                                 g.width / kStep, g.height / kStep, spread, kStep));
        glyphs.push_back(g);
    }
    FT_Done_Face(fallback);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok)
        return false;
    // The layout box ends at the origin's line: the glyphs stand that much higher (a larger
    // base), so that round bottoms and the emboldened stroke stay inside it too.
    // Both ends get a margin of more than one screen pixel at the smallest scale the game
    // draws (0.07), so that the anti-aliased rows of the edges count as well.
    const float margin = 16;
    const int raise = static_cast<int>(std::ceil(margin - deepest));
    const int lineHeight =
        std::max(faceLineHeight,
                 static_cast<int>(std::ceil((tallest + margin + raise) / kLayoutHeightFactor)));

    // Shelf packing in page pixels, tallest first (ties by code), one page pixel apart. The
    // characters beyond ASCII are packed after all of ASCII, so that adding one moves no
    // ASCII glyph: every text drawn before samples the page where it did.
    std::vector<size_t> order(glyphs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto taller = [&](size_t a, size_t b) { return glyphs[a].height > glyphs[b].height; };
    std::stable_sort(order.begin(), order.begin() + asciiCount, taller);
    std::stable_sort(order.begin() + asciiCount, order.end(), taller);
    const int pageW = 4096 / kStep;
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order)
    {
        Glyph& g = glyphs[i];
        if (g.width == 0)
            continue;
        int w = g.width / kStep, h = g.height / kStep;
        if (x + w > pageW)
        {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        g.pageX = x;
        g.pageY = y;
        x += w + 1;
        shelf = std::max(shelf, h);
    }
    int used = y + shelf;
    int pageH = 256;
    while (pageH < used)
        pageH *= 2;

    // White everywhere, the field in alpha (zero between glyphs).
    std::vector<uint8_t> page(static_cast<size_t>(pageW) * pageH * 4, 255);
    for (size_t i = 3; i < page.size(); i += 4)
        page[i] = 0;
    for (const Glyph& g : glyphs)
        for (int j = 0; j < g.height / kStep; ++j)
            for (int i = 0; i < g.width / kStep; ++i)
                page[(static_cast<size_t>(g.pageY + j) * pageW + g.pageX + i) * 4 + 3] =
                    g.alpha[static_cast<size_t>(j) * (g.width / kStep) + i];

    char line[512];
    std::string text;
    std::snprintf(line, sizeof line,
                  "info face=\"Allerta Stencil\" size=%d bold=1 italic=0 charset=\"\" unicode=1 "
                  "stretchH=100 smooth=1 aa=1 padding=%d,%d,%d,%d spacing=1,1\n",
                  kPixelSize, pad, pad, pad, pad);
    text += line;
    std::snprintf(line, sizeof line,
                  "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=0 "
                  "redChnl=4 greenChnl=4 blueChnl=4\n",
                  lineHeight, base + raise, pageW * kStep, pageH * kStep);
    text += line;
    text += std::string("page id=0 file=\"") + kPageName + "\"\n";
    std::snprintf(line, sizeof line, "chars count=%zu\n", glyphs.size());
    text += line;
    for (const Glyph& g : glyphs)
    {
        std::snprintf(line, sizeof line,
                      "char id=%-4d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d "
                      "yoffset=%-5d xadvance=%-5d page=0  chnl=15\n",
                      g.code, g.pageX * kStep, g.pageY * kStep, g.width, g.height, g.xoffset,
                      g.yoffset, g.advance);
        text += line;
    }
    out->descriptor = text;
    out->pageWidth = pageW;
    out->pageHeight = pageH;
    out->page = std::move(page);
    out->spread = spread;
    return true;
}
} // namespace dffont
