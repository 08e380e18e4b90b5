// Floating-point RGBA canvas with anti-aliased shape filling, and deterministic PNG output.
#include "image.h"

#include "render/pngwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Paints anti-aliased shapes on a float canvas and turns the result into 8-bit pixels for a PNG.
// The shape methods each wrap a signed distance function and a bounding box and hand them to
// FillShape, which turns distance into coverage and blends through Over. Pixels are stored
// premultiplied, while colours passed in and read back are straight, so Set and Over multiply by
// alpha and Get divides it out again. ToRgba8 reads through Get, and WritePng passes those bytes
// to the PNG writer.
Rgba Rgb8(int r, int g, int b, int a)
{
    return Rgba{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

Rgba Mix(Rgba a, Rgba b, float t)
{
    // t is not clamped, so values outside 0..1 extrapolate beyond the two colours.
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
}

Rgba Shade(Rgba c, float k)
{
    return Rgba{std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}

// Starts as transparent black. The cast comes first so that the product is computed in size_t
// rather than int.
Image::Image(int width, int height)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * height * 4, 0.0f)
{
}

void Image::Set(int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    float* p = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
    // Premultiplying means a colour set with alpha 0 loses its rgb, and Get returns transparent
    // black for it.
    p[0] = c.r * c.a;
    p[1] = c.g * c.a;
    p[2] = c.b * c.a;
    p[3] = c.a;
}

Rgba Image::Get(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return Rgba{0, 0, 0, 0};
    const float* p = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
    // Guards the division below, since a pixel without alpha has no straight colour to recover.
    if (p[3] <= 0.0f)
        return Rgba{0, 0, 0, 0};
    return Rgba{p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

void Image::Over(int x, int y, Rgba c, float coverage)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || coverage <= 0.0f)
        return;
    // Coverage scales the alpha, so an opaque colour at coverage 0.25 adds a quarter of itself and
    // keeps 0.75 of what was there.
    float a = std::min(1.0f, c.a * std::min(1.0f, coverage));
    float* p = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
    float keep = 1.0f - a;
    p[0] = c.r * a + p[0] * keep;
    p[1] = c.g * a + p[1] * keep;
    p[2] = c.b * a + p[2] * keep;
    p[3] = a + p[3] * keep;
}

void Image::FillShape(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf,
                      Rgba c)
{
    FillShape(x0, y0, x1, y1, sdf, [c](float, float) { return c; });
}

void Image::FillShape(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf,
                      const std::function<Rgba(float, float)>& colour)
{
    // Clipping here lets callers pass boxes that reach past the canvas; a box wholly outside
    // leaves the loops empty.
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(mWidth, x1);
    y1 = std::min(mHeight, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            float px = x + 0.5f, py = y + 0.5f;
            // A pixel centre half a pixel or more inside gets full coverage, one on the edge gets
            // 0.5, and one half a pixel outside gets none.
            float cover = std::clamp(0.5f - sdf(px, py), 0.0f, 1.0f);
            if (cover > 0.0f)
                Over(x, y, colour(px, py), cover);
        }
}

void Image::FillRect(float x0, float y0, float x1, float y1, Rgba c)
{
    // The box is rounded outwards and widened by a pixel so that partly covered edge pixels are
    // still visited.
    FillShape(
        static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
        static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1,
        [=](float x, float y) { return SdBox(x, y, x0, y0, x1, y1); }, c);
}

void Image::FillCircle(float cx, float cy, float radius, Rgba c)
{
    FillShape(
        static_cast<int>(std::floor(cx - radius)) - 1,
        static_cast<int>(std::floor(cy - radius)) - 1, static_cast<int>(std::ceil(cx + radius)) + 1,
        static_cast<int>(std::ceil(cy + radius)) + 1,
        [=](float x, float y) { return SdCircle(x, y, cx, cy, radius); }, c);
}

void Image::FillEllipse(float cx, float cy, float rx, float ry, Rgba c)
{
    // Distance approximated by scaling to a unit circle and back by the smaller radius, which is
    // exact enough for edges a pixel wide.
    float rmin = std::min(rx, ry);
    FillShape(
        static_cast<int>(std::floor(cx - rx)) - 1, static_cast<int>(std::floor(cy - ry)) - 1,
        static_cast<int>(std::ceil(cx + rx)) + 1, static_cast<int>(std::ceil(cy + ry)) + 1,
        [=](float x, float y)
        {
            // Both radii must be non-zero because they divide here.
            float u = (x - cx) / rx, v = (y - cy) / ry;
            return (std::sqrt(u * u + v * v) - 1.0f) * rmin;
        },
        c);
}

void Image::FillRoundRect(float x0, float y0, float x1, float y1, float radius, Rgba c)
{
    FillShape(
        static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
        static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1,
        [=](float x, float y) { return SdRoundBox(x, y, x0, y0, x1, y1, radius); }, c);
}

void Image::FillCapsule(float ax, float ay, float bx, float by, float halfWidth, Rgba c)
{
    FillShape(
        static_cast<int>(std::floor(std::min(ax, bx) - halfWidth)) - 1,
        static_cast<int>(std::floor(std::min(ay, by) - halfWidth)) - 1,
        static_cast<int>(std::ceil(std::max(ax, bx) + halfWidth)) + 1,
        static_cast<int>(std::ceil(std::max(ay, by) + halfWidth)) + 1,
        [=](float x, float y) { return SdSegment(x, y, ax, ay, bx, by) - halfWidth; }, c);
}

void Image::FillRing(float cx, float cy, float innerRadius, float outerRadius, Rgba c)
{
    // The ring is a band around its middle radius: for radii 4 and 6, mid is 5 and half is 1, so a
    // point at distance 5 gives -1 and one at 6.5 gives 0.5.
    float mid = (innerRadius + outerRadius) * 0.5f, half = (outerRadius - innerRadius) * 0.5f;
    FillShape(
        static_cast<int>(std::floor(cx - outerRadius)) - 1,
        static_cast<int>(std::floor(cy - outerRadius)) - 1,
        static_cast<int>(std::ceil(cx + outerRadius)) + 1,
        static_cast<int>(std::ceil(cy + outerRadius)) + 1,
        [=](float x, float y)
        {
            float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            return std::fabs(d - mid) - half;
        },
        c);
}

void Image::Draw(const Image& src, int x, int y)
{
    for (int j = 0; j < src.Height(); ++j)
        for (int i = 0; i < src.Width(); ++i)
        {
            // Get yields a straight colour, as Over needs, because Over multiplies by alpha
            // itself.
            Rgba c = src.Get(i, j);
            if (c.a > 0.0f)
                Over(x + i, y + j, c, 1.0f);
        }
}

Image Image::Crop(int x, int y, int width, int height) const
{
    // Parts of the rectangle outside this picture come out transparent, because Get returns that
    // for them.
    Image out(width, height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            out.Set(i, j, Get(x + i, y + j));
    return out;
}

std::vector<uint8_t> Image::ToRgba8() const
{
    std::vector<uint8_t> out(static_cast<size_t>(mWidth) * mHeight * 4);
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
        {
            Rgba c = Get(x, y);
            uint8_t* o = &out[(static_cast<size_t>(y) * mWidth + x) * 4];
            auto q = [](float v)
            { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            // Alpha is quantised first, so a pixel whose alpha rounds to 0 gets zero rgb as well,
            // whatever faint colour it held.
            o[3] = q(c.a);
            if (o[3] == 0)
                o[0] = o[1] = o[2] = 0;
            else
            {
                o[0] = q(c.r);
                o[1] = q(c.g);
                o[2] = q(c.b);
            }
        }
    return out;
}

float SdCircle(float x, float y, float cx, float cy, float r)
{
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r;
}

float SdBox(float x, float y, float x0, float y0, float x1, float y1)
{
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
    float dx = std::fabs(x - cx) - hx, dy = std::fabs(y - cy) - hy;
    float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    // The first term is the distance outside, the second the depth inside. For a box from 0 to 10
    // on both axes, (13, 14) gives dx 3, dy 4 and distance 5, while (5, 2) gives -5 and -2, hence
    // -2.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f);
}

float SdRoundBox(float x, float y, float x0, float y0, float x1, float y1, float r)
{
    // Shrinking the box by r and then growing the distance field by r rounds the corners without
    // moving the sides. r must not exceed half the shorter side, or the shrunken box turns inside
    // out.
    return SdBox(x, y, x0 + r, y0 + r, x1 - r, y1 - r) - r;
}

float SdSegment(float x, float y, float ax, float ay, float bx, float by)
{
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    // Clamping t to the segment makes points beyond an end measure to that end, which gives
    // FillCapsule its round caps. A zero-length segment uses t = 0, so the distance is to a.
    float t = len2 > 0.0f ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
    float ex = px - dx * t, ey = py - dy * t;
    return std::sqrt(ex * ex + ey * ey);
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    // Rejects a buffer too short for the stated size, since the writer receives only a bare
    // pointer.
    if (rgba.size() < static_cast<size_t>(width) * height * 4)
        return false;
    return pngwriter_Write(path, width, height, rgba.data());
}

bool WritePng(const std::string& path, const Image& image)
{
    return WritePng(path, image.Width(), image.Height(), image.ToRgba8());
}
