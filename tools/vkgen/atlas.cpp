// Paints "tiles.png": floors, the sixteen wall pieces, eight door frames, the medkit, the
// secret, camera, bullet, marker rings and the three unit pictures, each at the place the game
// reads it from.
#include "atlas.h"

#include <algorithm>
#include <cmath>

#include "detmath.h"
#include "noise.h"

namespace atlas
{
namespace
{
constexpr float kPi = 3.14159265358979f;

// Wall band: walls fill their tile except a thin dark skirting on the open sides, so that a
// wall reads as solid mass, joins flush with its neighbours and never shows the floor colour.
constexpr int kMargin = 2;
// The steel cap strip that runs along the middle of each wall arm.
constexpr int kStripLo = 11;
constexpr int kStripHi = 21;

const Rgba kSkirting = Rgb8(26, 28, 33);
const Rgba kConcrete = Rgb8(78, 84, 96);
const Rgba kCapSteel = Rgb8(118, 126, 140);
const Rgba kCapEdge = Rgb8(44, 48, 56);

struct Arms
{
    bool l, r, u, d;
};

// Is the local pixel (x, y) of a piece inside a band that keeps lo..hi across each arm? Pixels
// beyond a connected side belong to the neighbour's arm, so bevels stop at joins.
bool InBand(const Arms& a, int x, int y, int lo, int hi)
{
    bool acrossX = x >= lo && x < hi, acrossY = y >= lo && y < hi;
    if (acrossX && acrossY)
        return true;
    if (a.l && acrossY && x < hi)
        return true;
    if (a.r && acrossY && x >= lo)
        return true;
    if (a.u && acrossX && y < hi)
        return true;
    if (a.d && acrossX && y >= lo)
        return true;
    return false;
}

// Concrete tone at a local pixel; the noise repeats every 32 pixels so pieces join seamlessly.
Rgba ConcreteAt(int x, int y, uint32_t seed)
{
    float n = PeriodicFbm(x + 0.5f, y + 0.5f, 8, 3, 32, seed);
    float speck = HashUnit(x, y, seed + 7u) > 0.93f ? 0.9f : 1.0f;
    return Shade(kConcrete, (0.9f + 0.22f * n) * speck);
}

// Paints a wall piece into img at (ox, oy); 'mask' limits the painting to a column range of the
// piece (used by the door posts), full width when lo = 0 and hi = 32.
void PaintWall(Image& img, int ox, int oy, Arms a, int maskLo = 0, int maskHi = kCell)
{
    const int lo = kMargin, hi = kCell - kMargin;
    for (int y = 0; y < kCell; ++y)
        for (int x = maskLo; x < maskHi; ++x)
        {
            if (!InBand(a, x, y, lo, hi))
            {
                img.Set(ox + x, oy + y, kSkirting);
                continue;
            }
            Rgba c = ConcreteAt(x, y, 11u);
            // Bevel of the band: light on top and left edges, dark on bottom and right edges.
            bool up1 = !InBand(a, x, y - 1, lo, hi), left1 = !InBand(a, x - 1, y, lo, hi);
            bool down1 = !InBand(a, x, y + 1, lo, hi), right1 = !InBand(a, x + 1, y, lo, hi);
            bool up2 = !InBand(a, x, y - 2, lo, hi), left2 = !InBand(a, x - 2, y, lo, hi);
            bool down2 = !InBand(a, x, y + 2, lo, hi), right2 = !InBand(a, x + 2, y, lo, hi);
            if (down1 || right1)
                c = Shade(c, 0.55f);
            else if (up1 || left1)
                c = Shade(c, 1.45f);
            else if (down2 || right2)
                c = Shade(c, 0.78f);
            else if (up2 || left2)
                c = Shade(c, 1.18f);
            // Steel cap strip along the arms.
            if (InBand(a, x, y, kStripLo, kStripHi))
            {
                bool edge = !InBand(a, x - 1, y, kStripLo, kStripHi) ||
                            !InBand(a, x + 1, y, kStripLo, kStripHi) ||
                            !InBand(a, x, y - 1, kStripLo, kStripHi) ||
                            !InBand(a, x, y + 1, kStripLo, kStripHi);
                float n = PeriodicNoise(x + 0.5f, y + 0.5f, 4, 32, 23u);
                c = edge ? kCapEdge : Shade(kCapSteel, 0.94f + 0.12f * n);
                // A lighter line on the strip's upper and left inner edge gives it relief.
                if (!edge && (!InBand(a, x, y - 2, kStripLo, kStripHi) ||
                              !InBand(a, x - 2, y, kStripLo, kStripHi)))
                    c = Shade(c, 1.2f);
            }
            img.Set(ox + x, oy + y, c);
        }
    // Rivets on the strip near each end of the piece.
    auto rivet = [&](float cx, float cy)
    {
        if (cx - ox < maskLo || cx - ox >= maskHi)
            return;
        img.FillCircle(cx + 0.4f, cy + 0.4f, 1.3f, Rgb8(30, 32, 38, 200));
        img.FillCircle(cx, cy, 1.1f, Rgb8(170, 178, 190));
    };
    float c = ox + 16.0f, m = oy + 16.0f;
    if (a.l)
        rivet(ox + 5.0f, m);
    if (a.r)
        rivet(ox + 27.0f, m);
    if (a.u)
        rivet(c, oy + 5.0f);
    if (a.d)
        rivet(c, oy + 27.0f);
    if (!a.l && !a.r && !a.u && !a.d)
        rivet(c, m);
}

// Indoor floor: 16-pixel plates with seams, each plate with its own slight tone.
void PaintFloor(Image& img, int ox, int oy)
{
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
        {
            int px = x / 16, py = y / 16;
            float tone = 0.96f + 0.06f * HashUnit(px, py, 31u);
            float n = PeriodicFbm(x + 0.5f, y + 0.5f, 8, 3, 32, 37u);
            Rgba c = Shade(Rgb8(112, 118, 126), tone * (0.94f + 0.1f * n));
            int lx = x % 16, ly = y % 16;
            if (lx == 0 || ly == 0)
                c = Shade(c, 0.74f);
            else if (lx == 1 || ly == 1)
                c = Shade(c, 1.1f);
            else if (lx == 15 || ly == 15)
                c = Shade(c, 0.92f);
            img.Set(ox + x, oy + y, c);
        }
    // Small bolt heads at the plate corners.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            img.FillCircle(ox + 16 * i + 3.5f, oy + 16 * j + 3.5f, 0.8f, Rgb8(86, 90, 98));
}

// Outdoor ground: trodden grass with darker patches and light blades.
void PaintGround(Image& img, int ox, int oy)
{
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
        {
            float n = PeriodicFbm(x + 0.5f, y + 0.5f, 16, 4, 32, 41u);
            float fine = HashUnit(x, y, 43u);
            Rgba c = Mix(Rgb8(46, 70, 40), Rgb8(82, 112, 58), n);
            if (fine > 0.9f)
                c = Shade(c, 1.22f);
            else if (fine < 0.08f)
                c = Shade(c, 0.8f);
            img.Set(ox + x, oy + y, c);
        }
}

// Door frame n (0 closed .. 7 open), drawn for a door in a wall running left to right: the
// posts join the walls at both sides, and the two leaves slide into the posts one pixel per
// step, so every step of the opening shows.
void PaintDoor(Image& img, int ox, int oy, int step)
{
    // Posts: the wall band over x 0..8 and 23..31, joined to the walls beside the door.
    PaintWall(img, ox, oy, Arms{true, true, false, false}, 0, 9);
    PaintWall(img, ox, oy, Arms{true, true, false, false}, 23, kCell);
    // Posts get a dark inner face towards the opening.
    for (int y = kMargin; y < kCell - kMargin; ++y)
    {
        img.Set(ox + 8, oy + y, Rgb8(36, 38, 44));
        img.Set(ox + 23, oy + y, Rgb8(36, 38, 44));
    }
    // Slots in the posts that take the leaves, and the floor groove of the track, which shows
    // once the door is open.
    img.FillRect(ox + 5.0f, oy + 7.0f, ox + 9.0f, oy + 25.0f, Rgb8(22, 24, 28));
    img.FillRect(ox + 23.0f, oy + 7.0f, ox + 27.0f, oy + 25.0f, Rgb8(22, 24, 28));
    img.FillRect(ox + 9.0f, oy + 14.0f, ox + 23.0f, oy + 18.0f, Rgb8(18, 20, 24, 170));
    img.FillRect(ox + 9.0f, oy + 15.0f, ox + 23.0f, oy + 17.0f, Rgb8(236, 184, 36, 90));
    int w = 7 - step;
    if (w <= 0)
        return;
    const Rgba leaf = Rgb8(96, 132, 170), leafDark = Rgb8(20, 26, 36);
    const Rgba hazard = Rgb8(240, 188, 36);
    auto leafAt = [&](int x0, int x1, bool leadingRight)
    {
        img.FillRect(ox + x0, oy + 7.0f, ox + x1, oy + 25.0f, leafDark);
        img.FillRect(ox + x0, oy + 8.0f, ox + x1, oy + 24.0f, leaf);
        // Ribs across the leaf make it read as a steel shutter.
        for (int y = 10; y < 24; y += 4)
        {
            img.FillRect(ox + x0, oy + y, ox + x1, oy + y + 1.0f, Shade(leaf, 1.3f));
            img.FillRect(ox + x0, oy + y + 1.0f, ox + x1, oy + y + 2.0f, Shade(leaf, 0.6f));
        }
        // Hazard-yellow leading edge where the two leaves meet.
        int e = leadingRight ? x1 - 1 : x0;
        img.FillRect(ox + e, oy + 8.0f, ox + e + 1.0f, oy + 24.0f, hazard);
    };
    leafAt(9, 9 + w, true);
    leafAt(23 - w, 23, false);
}

void PaintMedkit(Image& img)
{
    float x0 = kMedkit.x0, y0 = kMedkit.y0;
    img.FillRoundRect(x0 + 5, y0 + 8, x0 + 29, y0 + 29, 3, Rgb8(0, 0, 0, 90));
    img.FillCapsule(x0 + 12, y0 + 6, x0 + 20, y0 + 6, 1.6f, Rgb8(50, 52, 58));
    img.FillRoundRect(x0 + 3, y0 + 6, x0 + 28, y0 + 27, 3.5f, Rgb8(48, 50, 56));
    img.FillRoundRect(x0 + 4, y0 + 7, x0 + 27, y0 + 26, 3.0f, Rgb8(236, 238, 240));
    img.FillRect(x0 + 5, y0 + 8, x0 + 26, y0 + 9, Rgb8(255, 255, 255));
    img.FillRect(x0 + 5, y0 + 24, x0 + 26, y0 + 25, Rgb8(196, 200, 206));
    img.FillRect(x0 + 13.5f, y0 + 10, x0 + 17.5f, y0 + 23, Rgb8(214, 30, 42));
    img.FillRect(x0 + 9, y0 + 14.5f, x0 + 22, y0 + 18.5f, Rgb8(214, 30, 42));
}

// The secret: a golden data core in a crimson mount inside a warm glow, so it draws the eye.
void PaintSecret(Image& img)
{
    float cx = kSecret.x0 + 31.0f, cy = kSecret.y0 + 31.0f;
    for (int y = kSecret.y0; y < kSecret.y1; ++y)
        for (int x = kSecret.x0; x < kSecret.x1; ++x)
        {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float r = std::sqrt(dx * dx + dy * dy) / 30.0f;
            if (r < 1.0f)
                img.Over(x, y, Rgb8(255, 196, 64), 0.6f * (1.0f - r) * (1.0f - r));
        }
    auto diamond = [&](float half, Rgba c)
    {
        img.FillShape(
            kSecret.x0, kSecret.y0, kSecret.x1, kSecret.y1,
            [=](float x, float y)
            { return (std::fabs(x - cx) + std::fabs(y - cy) - half) * 0.7071f; },
            c);
    };
    diamond(23.0f, Rgb8(40, 10, 14));
    diamond(21.0f, Rgb8(232, 176, 52));
    diamond(18.5f, Rgb8(120, 18, 32));
    diamond(16.5f, Rgb8(160, 30, 44));
    // Gold core with a vertical light gradient and a facet line.
    img.FillShape(
        kSecret.x0, kSecret.y0, kSecret.x1, kSecret.y1,
        [=](float x, float y) { return (std::fabs(x - cx) + std::fabs(y - cy) - 10.5f) * 0.7071f; },
        [=](float, float y)
        { return Mix(Rgb8(255, 236, 140), Rgb8(206, 128, 20), (y - (cy - 10)) / 20.0f); });
    img.FillCapsule(cx - 5, cy, cx + 5, cy, 0.5f, Rgb8(255, 250, 210, 200));
    img.FillCapsule(cx, cy - 5, cx, cy + 5, 0.5f, Rgb8(140, 80, 10, 160));
    // Sparkle.
    img.FillCapsule(cx - 4.5f, cy - 6, cx - 0.5f, cy - 6, 0.6f, Rgb8(255, 255, 255, 230));
    img.FillCapsule(cx - 2.5f, cy - 8, cx - 2.5f, cy - 4, 0.6f, Rgb8(255, 255, 255, 230));
    // Corner studs on the mount.
    for (int i = 0; i < 4; ++i)
    {
        float a = i * kPi / 2;
        img.FillCircle(cx + static_cast<float>(det::Cos(a)) * 14.0f,
                       cy + static_cast<float>(det::Sin(a)) * 14.0f, 1.4f, Rgb8(255, 214, 110));
    }
}

void PaintCameraAndBullet(Image& img)
{
    // Mount plate: the bottom rows stand against the wall, the top rows face the room.
    img.FillRect(kCameraMount.x0, kCameraMount.y0, kCameraMount.x1, kCameraMount.y1,
                 Rgb8(48, 52, 60));
    img.FillRect(kCameraMount.x0 + 1, kCameraMount.y0 + 1, kCameraMount.x1 - 1, kCameraMount.y1 - 1,
                 Rgb8(112, 118, 130));
    img.Set(kCameraMount.x0 + 1, kCameraMount.y0 + 1, Rgb8(190, 196, 206));
    img.Set(kCameraMount.x1 - 2, kCameraMount.y0 + 1, Rgb8(190, 196, 206));
    // Head: lens at the top (the end that points into the room), housing below, red light.
    img.FillRect(kCameraHead.x0, kCameraHead.y0, kCameraHead.x1, kCameraHead.y1,
                 Rgb8(200, 204, 212));
    img.FillRect(kCameraHead.x0, kCameraHead.y0, kCameraHead.x1, kCameraHead.y0 + 2,
                 Rgb8(24, 40, 80));
    img.Set(kCameraHead.x0, kCameraHead.y0, Rgb8(150, 200, 255));
    img.Set(kCameraHead.x1 - 1, kCameraHead.y0 + 4, Rgb8(255, 40, 30));
    img.FillRect(kCameraHead.x0, kCameraHead.y1 - 1, kCameraHead.x1, kCameraHead.y1,
                 Rgb8(120, 124, 134));
    // Bullet: a bright tracer, hot at the front.
    for (int y = kBullet.y0; y < kBullet.y1; ++y)
    {
        float t = static_cast<float>(y - kBullet.y0) / (kBullet.y1 - kBullet.y0 - 1);
        Rgba c = Mix(Rgb8(255, 250, 200), Rgb8(255, 140, 30), t);
        for (int x = kBullet.x0; x < kBullet.x1; ++x)
            img.Set(x, y, c);
    }
}

// Marker rings are drawn 42 pixels wide from 62 texels, under the unit they mark.
void PaintSelectedMarker(Image& img)
{
    float cx = kSelectedMarker.x0 + 31.0f, cy = kSelectedMarker.y0 + 31.0f;
    img.FillRing(cx, cy, 21.0f, 30.0f, Rgb8(80, 255, 120, 60));
    img.FillRing(cx, cy, 23.0f, 28.0f, Rgb8(20, 90, 40, 255));
    img.FillRing(cx, cy, 24.0f, 27.0f, Rgb8(90, 255, 120, 255));
}

void PaintIntruderMarker(Image& img)
{
    float cx = kIntruderMarker.x0 + 31.0f, cy = kIntruderMarker.y0 + 31.0f;
    img.FillCircle(cx, cy, 26.0f, Rgb8(255, 40, 30, 40));
    img.FillRing(cx, cy, 23.5f, 28.5f, Rgb8(60, 0, 0, 255));
    img.FillRing(cx, cy, 24.5f, 27.5f, Rgb8(255, 52, 40, 255));
    // Four inward ticks make it a target reticle, unlike the plain selection ring.
    for (int i = 0; i < 4; ++i)
    {
        float a = i * kPi / 2 + kPi / 4;
        float ux = static_cast<float>(det::Cos(a)), uy = static_cast<float>(det::Sin(a));
        img.FillCapsule(cx + ux * 27.0f, cy + uy * 27.0f, cx + ux * 18.0f, cy + uy * 18.0f, 2.6f,
                        Rgb8(60, 0, 0, 255));
        img.FillCapsule(cx + ux * 27.0f, cy + uy * 27.0f, cx + ux * 18.5f, cy + uy * 18.5f, 1.5f,
                        Rgb8(255, 52, 40, 255));
    }
}

// A unit seen from above, facing the top of its 22 x 22 box: shoulders, helmet and rifle. The
// game turns the picture a quarter turn clockwise and then towards the unit's heading, so a
// picture facing up here ends up facing the way the unit walks.
void PaintUnit(Image& img, int type)
{
    Region r = UnitSprite(type);
    float ox = r.x0, oy = r.y0;
    const Rgba outline = Rgb8(16, 16, 20);
    Rgba body, bodyLight, head, headLight;
    switch (type)
    {
    case 0: // squad trooper: blue
        body = Rgb8(40, 92, 208);
        bodyLight = Rgb8(96, 150, 240);
        head = Rgb8(26, 56, 130);
        headLight = Rgb8(80, 120, 200);
        break;
    case 1: // engineer: safety yellow with a white hard hat, a tool pack and its band
        body = Rgb8(232, 164, 28);
        bodyLight = Rgb8(255, 210, 90);
        head = Rgb8(244, 240, 224);
        headLight = Rgb8(255, 255, 255);
        break;
    default: // intruder: signal red from the shoulders to the hood, with an amber visor,
             // so that the whole figure reads red on the grey floor without its marker ring
        body = Rgb8(228, 44, 34);
        bodyLight = Rgb8(255, 128, 96);
        head = Rgb8(196, 38, 32);
        headLight = Rgb8(255, 120, 96);
        break;
    }
    // Soft shadow.
    img.FillEllipse(ox + 11.8f, oy + 12.8f, 9.0f, 7.4f, Rgb8(0, 0, 0, 70));
    // Tool pack on the engineer's back (the bottom of the picture).
    if (type == 1)
    {
        img.FillRoundRect(ox + 6.0f, oy + 13.0f, ox + 16.0f, oy + 20.5f, 1.5f, outline);
        img.FillRoundRect(ox + 7.0f, oy + 14.0f, ox + 15.0f, oy + 19.5f, 1.0f, Rgb8(60, 110, 70));
        img.FillRect(ox + 7.0f, oy + 16.2f, ox + 15.0f, oy + 17.2f, Rgb8(30, 60, 36));
    }
    // Rifle, held forward on the right side.
    img.FillCapsule(ox + 13.0f, oy + 11.0f, ox + 13.0f, oy + 3.0f, 1.9f, outline);
    img.FillCapsule(ox + 13.0f, oy + 11.0f, ox + 13.0f, oy + 3.6f, 0.9f, Rgb8(70, 72, 80));
    // Shoulders.
    img.FillEllipse(ox + 11.0f, oy + 12.0f, 9.0f, 6.0f, outline);
    img.FillEllipse(ox + 11.0f, oy + 12.0f, 8.0f, 5.0f, body);
    img.FillEllipse(ox + 10.0f, oy + 10.8f, 5.5f, 2.6f, bodyLight);
    // The engineer's mark: a broad reflective band across the shoulders, edged in black and
    // reaching past them, so that in a crowd it reads as a white bar where the others are
    // round. Under the arms and the head, which keep the way it faces readable.
    if (type == 1)
    {
        // Edges on whole pixels, so that they stay crisp before the game turns the picture.
        img.FillRoundRect(ox + 1.0f, oy + 11.0f, ox + 21.0f, oy + 18.0f, 1.5f, outline);
        img.FillRoundRect(ox + 2.0f, oy + 12.0f, ox + 20.0f, oy + 17.0f, 1.0f, Rgb8(250, 250, 250));
    }
    // Arms reaching to the rifle.
    img.FillCapsule(ox + 17.0f, oy + 11.0f, ox + 13.8f, oy + 6.5f, 2.2f, outline);
    img.FillCapsule(ox + 17.0f, oy + 11.0f, ox + 13.8f, oy + 6.5f, 1.3f, body);
    img.FillCapsule(ox + 5.0f, oy + 11.0f, ox + 12.0f, oy + 6.8f, 2.2f, outline);
    img.FillCapsule(ox + 5.0f, oy + 11.0f, ox + 12.0f, oy + 6.8f, 1.3f, body);
    // Head.
    img.FillCircle(ox + 11.0f, oy + 11.5f, 4.6f, outline);
    img.FillCircle(ox + 11.0f, oy + 11.5f, 3.7f, head);
    img.FillCircle(ox + 10.0f, oy + 10.4f, 1.5f, headLight);
    if (type == 2)
        img.FillCapsule(ox + 8.6f, oy + 8.9f, ox + 13.4f, oy + 8.9f, 1.0f, Rgb8(255, 200, 60));
    if (type == 1)
        img.FillCapsule(ox + 7.6f, oy + 9.4f, ox + 14.4f, oy + 9.4f, 0.6f, Rgb8(250, 170, 20));
}
} // namespace

int WallCell(bool left, bool right, bool up, bool down)
{
    int key = (left ? 8 : 0) | (right ? 4 : 0) | (up ? 2 : 0) | (down ? 1 : 0);
    switch (key)
    {
    case 12:
        return 1; // L R
    case 3:
        return 17; // U D
    case 9:
        return 33; // L D
    case 5:
        return 49; // R D
    case 10:
        return 65; // L U
    case 6:
        return 81; // R U
    case 13:
        return 97; // L R D
    case 11:
        return 113; // L U D
    case 14:
        return 129; // L R U
    case 7:
        return 145; // R U D
    case 15:
        return 161; // all
    case 8:
        return 177; // L
    case 2:
        return 193; // U
    case 4:
        return 209; // R
    case 1:
        return 225; // D
    default:
        return 3; // none
    }
}

Image WallPiece(bool left, bool right, bool up, bool down)
{
    Image img(kCell, kCell);
    PaintWall(img, 0, 0, Arms{left, right, up, down});
    return img;
}

Image Build()
{
    Image img(kSize, kSize);
    PaintFloor(img, CellX(kFloorCell), CellY(kFloorCell));
    PaintGround(img, CellX(kSecondFloorCell), CellY(kSecondFloorCell));
    for (int key = 0; key < 16; ++key)
    {
        bool l = key & 8, r = key & 4, u = key & 2, d = key & 1;
        int cell = WallCell(l, r, u, d);
        PaintWall(img, CellX(cell), CellY(cell), Arms{l, r, u, d});
    }
    for (int step = 0; step <= 7; ++step)
        PaintDoor(img, CellX(DoorCell(step)), CellY(DoorCell(step)), step);
    PaintMedkit(img);
    PaintSecret(img);
    PaintCameraAndBullet(img);
    PaintSelectedMarker(img);
    PaintIntruderMarker(img);
    for (int type = 0; type < 3; ++type)
        PaintUnit(img, type);
    return img;
}
} // namespace atlas
