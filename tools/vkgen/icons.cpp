// The desktop icon: a rounded steel plate, a square of base wall with a door in its top side,
// the crimson-and-gold secret in the middle, two blue troopers beside it and, at the larger
// sizes, an intruder's red reticle at the door. Coordinates are fractions of the icon's side.
#include "icons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace icons
{
namespace
{
// Signed distance to a square turned by 45 degrees (a diamond) of the given half-diagonal.
float SdDiamond(float x, float y, float cx, float cy, float r)
{
    return (std::fabs(x - cx) + std::fabs(y - cy) - r) * 0.70710678f;
}

// The wall: a square frame between the outer and the inner box, with a gap in its top side.
float SdWall(float x, float y, float outer0, float outer1, float inner0, float inner1, float gap0,
             float gap1)
{
    float frame = std::max(SdBox(x, y, outer0, outer0, outer1, outer1),
                           -SdBox(x, y, inner0, inner0, inner1, inner1));
    float door = SdBox(x, y, gap0, outer0 - 1.0f, gap1, inner0 + 0.5f);
    return std::max(frame, -door);
}
} // namespace

const std::vector<int>& Sizes()
{
    static const std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 256};
    return sizes;
}

Image Build(int n)
{
    Image img(n, n);
    const float s = static_cast<float>(n);
    const bool detailed = n >= 32;
    const bool large = n >= 48;

    // Plate: dark steel, lighter at the top, with a thin bright rim.
    float inset = std::max(0.5f, 0.03f * s), radius = 0.18f * s;
    img.FillRoundRect(inset, inset, s - inset, s - inset, radius, Rgb8(92, 104, 124));
    float rim = std::max(1.0f, 0.025f * s);
    img.FillShape(
        0, 0, n, n,
        [=](float x, float y)
        {
            return SdRoundBox(x, y, inset + rim, inset + rim, s - inset - rim, s - inset - rim,
                              radius - rim);
        },
        [=](float, float y) { return Mix(Rgb8(46, 54, 70), Rgb8(22, 26, 36), y / s); });

    // Floor inside the wall, then the wall with its door gap.
    // The wall's edges sit on whole pixels, so that it stays crisp at the small sizes.
    float outer0 = std::round(0.16f * s), outer1 = s - outer0;
    float thick = std::max(2.0f, std::round(0.11f * s));
    float inner0 = outer0 + thick, inner1 = outer1 - thick;
    float gap0 = std::round(0.40f * s), gap1 = s - gap0;
    img.FillRect(inner0, inner0, inner1, inner1, Rgb8(58, 64, 74));
    if (detailed)
    {
        // Seams of the floor plates.
        float step = (inner1 - inner0) / 3.0f, line = std::max(1.0f, 0.008f * s);
        for (int i = 1; i < 3; ++i)
        {
            float at = inner0 + step * i;
            img.FillRect(at - line * 0.5f, inner0, at + line * 0.5f, inner1, Rgb8(40, 44, 52));
            img.FillRect(inner0, at - line * 0.5f, inner1, at + line * 0.5f, Rgb8(40, 44, 52));
        }
    }
    img.FillShape(
        0, 0, n, n,
        [=](float x, float y) { return SdWall(x, y, outer0, outer1, inner0, inner1, gap0, gap1); },
        [=](float x, float y)
        {
            // Lit from the top left: the wall's outer edge is brighter than its inner edge.
            float t = std::min(1.0f, std::max(0.0f, (x + y) / (2.0f * s)));
            return Mix(Rgb8(178, 186, 198), Rgb8(112, 120, 134), t);
        });
    if (detailed)
    {
        // The steel cap strip along the middle of the wall.
        float mid = outer0 + thick * 0.5f, half = std::max(0.5f, 0.012f * s);
        float cap0 = outer0 + thick * 0.5f, cap1 = outer1 - thick * 0.5f;
        Rgba cap = Rgb8(214, 220, 228);
        img.FillRect(cap0 - half, cap1 - half, cap1 + half, cap1 + half, cap);
        img.FillRect(cap0 - half, cap0 - half, cap0 + half, cap1 + half, cap);
        img.FillRect(cap1 - half, cap0 - half, cap1 + half, cap1 + half, cap);
        img.FillRect(cap0 - half, mid - half, gap0 - half, mid + half, cap);
        img.FillRect(gap1 + half, mid - half, cap1 + half, mid + half, cap);
        // Door posts with their green status lights.
        float light = std::max(1.0f, 0.022f * s);
        img.FillCircle(gap0 - thick * 0.45f, mid, light, Rgb8(60, 230, 90));
        img.FillCircle(gap1 + thick * 0.45f, mid, light, Rgb8(60, 230, 90));
    }

    // The secret: a warm glow, a crimson diamond mount, a golden core.
    float c = 0.5f * s, cy = 0.54f * s;
    float glow = 0.22f * s;
    img.FillShape(
        0, 0, n, n, [=](float x, float y) { return SdCircle(x, y, c, cy, glow); },
        [=](float x, float y)
        {
            float d = std::sqrt((x - c) * (x - c) + (y - cy) * (y - cy)) / glow;
            float a = std::max(0.0f, 1.0f - d);
            return Rgb8(255, 70, 40, static_cast<int>((detailed ? 150.0f : 90.0f) * a * a));
        });
    float mount = (detailed ? 0.15f : 0.21f) * s;
    img.FillShape(
        0, 0, n, n, [=](float x, float y) { return SdDiamond(x, y, c, cy, mount); },
        Rgb8(200, 24, 36));
    img.FillShape(
        0, 0, n, n, [=](float x, float y) { return SdDiamond(x, y, c, cy, mount * 0.52f); },
        Rgb8(255, 204, 64));
    if (detailed)
        img.FillShape(
            0, 0, n, n,
            [=](float x, float y)
            { return SdDiamond(x, y, c - mount * 0.12f, cy - mount * 0.12f, mount * 0.18f); },
            Rgb8(255, 246, 200));

    // Two troopers below the secret, and at the larger sizes an intruder at the door.
    if (detailed)
    {
        float r = 0.055f * s;
        for (float ux : {0.33f * s, 0.67f * s})
        {
            img.FillCircle(ux, 0.70f * s, r + std::max(1.0f, 0.012f * s), Rgb8(10, 16, 30));
            img.FillCircle(ux, 0.70f * s, r, Rgb8(70, 140, 255));
            img.FillCircle(ux - r * 0.3f, 0.70f * s - r * 0.3f, r * 0.35f, Rgb8(170, 210, 255));
        }
    }
    if (large)
    {
        float ix = 0.5f * s, iy = outer0 + thick * 0.5f, ring = 0.075f * s;
        float width = std::max(1.0f, 0.018f * s);
        img.FillRing(ix, iy, ring - width, ring, Rgb8(255, 52, 52));
        img.FillCircle(ix, iy, ring * 0.5f, Rgb8(220, 40, 40));
    }
    return img;
}

bool WriteAll(const std::string& folder)
{
    mkdir(folder.c_str(), 0755);
    bool ok = true;
    for (int n : Sizes())
    {
        std::string path = folder + "/vaultkeep-" + std::to_string(n) + ".png";
        if (!WritePng(path, Build(n)))
        {
            std::fprintf(stderr, "vkgen: could not write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}
} // namespace icons
