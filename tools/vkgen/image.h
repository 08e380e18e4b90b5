// Floating-point RGBA canvas with anti-aliased shape filling, used to paint every picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A straight (not premultiplied) colour with components in 0..1.
struct Rgba
{
    float r, g, b, a;
};

// Builds a colour from 0..255 components.
Rgba Rgb8(int r, int g, int b, int a = 255);
// Linear mix of two colours, t = 0 gives a.
Rgba Mix(Rgba a, Rgba b, float t);
// The colour with its rgb scaled by k (alpha kept).
Rgba Shade(Rgba c, float k);

// A picture of width x height pixels, held premultiplied so that compositing is one formula.
class Image
{
public:
    Image(int width, int height);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // Replaces a pixel (straight colour); outside coordinates are ignored.
    void Set(int x, int y, Rgba c);
    // The pixel as a straight colour; outside coordinates give transparent black.
    Rgba Get(int x, int y) const;
    // Composites c over the pixel with the given coverage (0..1).
    void Over(int x, int y, Rgba c, float coverage = 1.0f);

    // Paints c over every pixel of the box [x0, x1) x [y0, y1) whose centre lies inside the
    // shape; sdf returns the signed distance of a point from the shape's edge in pixels
    // (negative inside), which gives one pixel of anti-aliasing.
    void FillShape(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf,
                   Rgba c);
    // Same, with the colour chosen per pixel centre.
    void FillShape(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf,
                   const std::function<Rgba(float, float)>& colour);

    void FillRect(float x0, float y0, float x1, float y1, Rgba c);
    void FillCircle(float cx, float cy, float radius, Rgba c);
    void FillEllipse(float cx, float cy, float rx, float ry, Rgba c);
    void FillRoundRect(float x0, float y0, float x1, float y1, float radius, Rgba c);
    // A stroke of the given half-width along the segment, with round ends.
    void FillCapsule(float ax, float ay, float bx, float by, float halfWidth, Rgba c);
    // A ring between the two radii around the centre.
    void FillRing(float cx, float cy, float innerRadius, float outerRadius, Rgba c);

    // Copies src over this picture with its top-left corner at (x, y), composited.
    void Draw(const Image& src, int x, int y);
    // Copies a rectangle of this picture out.
    Image Crop(int x, int y, int width, int height) const;

    // 8-bit straight RGBA bytes, rows top first (rounded to nearest).
    std::vector<uint8_t> ToRgba8() const;

private:
    int mWidth;
    int mHeight;
    std::vector<float> mPixels; // of premultiplied r, g, b, a per pixel, rows top first
};

// Signed distance helpers for FillShape (negative inside).
float SdCircle(float x, float y, float cx, float cy, float r);
float SdBox(float x, float y, float x0, float y0, float x1, float y1);
float SdRoundBox(float x, float y, float x0, float y0, float x1, float y1, float r);
float SdSegment(float x, float y, float ax, float ay, float bx, float by);

// Writes 8-bit RGBA pixels as a PNG with fixed settings (deterministic bytes); false on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// Writes an Image as an 8-bit RGBA PNG.
bool WritePng(const std::string& path, const Image& image);
