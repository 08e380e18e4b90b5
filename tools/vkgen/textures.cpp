// Paints the repeating background, the metal tile and the button frame behind the widget
// toolkit, and the particle sprite. Every pattern repeats with the picture's own size.
#include "textures.h"

#include <algorithm>
#include <cmath>

#include "noise.h"

namespace textures
{
Image Background()
{
    const int n = 64;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            float v = PeriodicFbm(x + 0.5f, y + 0.5f, 16, 3, n, 51u);
            img.Set(x, y, Shade(Rgb8(20, 24, 32), 0.9f + 0.25f * v));
        }
    // Tread plate: raised bars on a 16-pixel grid, alternating direction like a checker board;
    // drawn with wrap-around so that bars crossing the border continue on the other side.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
        {
            float cx = 16.0f * i + 8.0f, cy = 16.0f * j + 8.0f;
            bool flip = (i + j) % 2 == 1;
            float dx = flip ? 3.5f : -3.5f, dy = 3.5f;
            for (int oy = -n; oy <= n; oy += n)
                for (int ox = -n; ox <= n; ox += n)
                {
                    float ax = cx - dx + ox, ay = cy - dy + oy, bx = cx + dx + ox,
                          by = cy + dy + oy;
                    img.FillCapsule(ax + 0.7f, ay + 0.7f, bx + 0.7f, by + 0.7f, 1.7f,
                                    Rgb8(6, 8, 12, 200));
                    img.FillCapsule(ax, ay, bx, by, 1.5f, Rgb8(44, 52, 66));
                    img.FillCapsule(ax - 0.4f, ay - 0.4f, bx - 0.4f, by - 0.4f, 0.6f,
                                    Rgb8(70, 80, 98, 160));
                }
        }
    return img;
}

Image MetalTile()
{
    const int n = 512;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // Long horizontal grain over a broad, slow tone change.
            float grain = PeriodicNoise2(x + 0.5f, y + 0.5f, 64, 1, n, n, 61u) * 0.6f +
                          PeriodicNoise2(x + 0.5f, y + 0.5f, 16, 1, n, n, 62u) * 0.4f;
            float broad = PeriodicFbm(x + 0.5f, y + 0.5f, 128, 3, n, 63u);
            float k = 0.82f + 0.16f * grain + 0.14f * broad;
            img.Set(x, y, Shade(Rgb8(132, 138, 148), k));
        }
    return img;
}

Image Button()
{
    // Not a picture but three masks for the button shader, in an opaque image (so that the
    // premultiplication on upload leaves them alone): red is the face coverage, green the
    // slope of the rim (128 flat, brighter facing the light at the top left, darker facing
    // away), blue the soft shadow around and below the face. The face starts 10 pixels in from
    // each edge, where the button's own rectangle starts inside the grown nine-patch.
    const int n = 64;
    const float x0 = 10.0f, y0 = 10.0f, x1 = n - 10.0f, y1 = n - 10.0f, radius = 7.0f;
    const float bevel = 4.0f;
    auto face = [=](float x, float y) { return SdRoundBox(x, y, x0, y0, x1, y1, radius); };
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            float px = x + 0.5f, py = y + 0.5f;
            float sd = face(px, py);
            float coverage = std::clamp(0.5f - sd, 0.0f, 1.0f);
            // Outward normal from the gradient of the distance.
            float gx = face(px + 0.5f, py) - face(px - 0.5f, py);
            float gy = face(px, py + 0.5f) - face(px, py - 0.5f);
            float len = std::sqrt(gx * gx + gy * gy);
            float slope = 0.0f;
            if (len > 0.0f && sd < 0.5f)
            {
                float weight = std::clamp(1.0f - (-sd) / bevel, 0.0f, 1.0f);
                slope = (-(gx + gy) / len) * 0.70710678f * weight;
            }
            float shadowDistance =
                SdRoundBox(px, py, x0 + 1.0f, y0 + 3.0f, x1 + 1.0f, y1 + 3.0f, radius);
            float shadow = std::clamp(1.0f - (shadowDistance + 1.0f) / 7.0f, 0.0f, 1.0f);
            shadow = shadow * shadow * 0.85f;
            img.Set(x, y,
                    Rgba{coverage, 0.5f + 0.5f * std::clamp(slope, -1.0f, 1.0f), shadow, 1.0f});
        }
    return img;
}

Image Particle()
{
    const int n = 32;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            float dx = (x + 0.5f - n / 2.0f) / (n / 2.0f), dy = (y + 0.5f - n / 2.0f) / (n / 2.0f);
            float r = std::sqrt(dx * dx + dy * dy);
            if (r >= 1.0f)
                continue;
            float a = (1.0f - r) * (1.0f - r);
            a = std::min(1.0f, a * 1.3f);
            img.Set(x, y, Rgba{1.0f, 1.0f, 1.0f, a});
        }
    return img;
}
} // namespace textures
