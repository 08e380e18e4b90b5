// Draws levels from the atlas the way the level screen does (same cells, same turns of the
// door and unit pictures), so that the art can be judged at its size on screen.
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "atlas.h"
#include "detmath.h"

namespace preview
{
namespace
{
// Packed as Map::Clr builds them, with red in the lowest byte and alpha in the highest: kBrown
// 0xff002f55 is red 0x55, green 0x2f, blue 0. A new key colour must follow this order.
const uint32_t kBlack = 0xff000000u, kBrown = 0xff002f55u, kBlue = 0xffff0000u;
const uint32_t kRed = 0xff0000ffu, kGreen = 0xff00ff00u, kMagenta = 0xfff115ffu;
const uint32_t kCyan = 0xffffff2fu;

struct Map
{
    const levels::Level& level;
    uint32_t Clr(int x, int y) const
    {
        // Outside the level the answer is 0, which equals no key colour since those have alpha
        // 0xff. Neighbour lookups therefore need no bounds checks, and the runs of red measured in
        // Level stop at the edge.
        if (x < 0 || y < 0 || x >= level.width || y >= level.height)
            return 0;
        const uint8_t* p = &level.rgba[(static_cast<size_t>(y) * level.width + x) * 4];
        // Alpha is widened before the shift because p[3] promotes to int, and 0xff << 24 would
        // reach its sign bit.
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
};

bool AttachWall(uint32_t c)
{
    // Door colours count too, so a wall joins up with a door beside it and a door finds its
    // direction from another door as well as from a wall.
    return c == kBlack || c == kBrown || c == kBlue;
}

// Bilinear sample of the atlas at texel coordinates (u, v), clamped to the edge.
Rgba Sample(const Image& tex, float u, float v)
{
    // Texel centres lie at half coordinates: u = 10.25 gives fx = 9.75, so x0 = 9 and tx = 0.75, a
    // quarter of texel 9 and three quarters of texel 10.
    float fx = u - 0.5f, fy = v - 0.5f;
    // floor keeps the weights in 0..1 below zero as well: u = 0.25 gives x0 = -1 and tx = 0.75,
    // where a plain cast would give 0 and -0.25.
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y)
    {
        x = std::clamp(x, 0, tex.Width() - 1);
        y = std::clamp(y, 0, tex.Height() - 1);
        Rgba c = tex.Get(x, y);
        // Colours are weighted by alpha before mixing and divided by it at the end. Halfway
        // between opaque red and transparent black this yields full red at alpha 0.5, not a dark
        // fringe.
        return Rgba{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
    };
    Rgba a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    auto lerp = [](Rgba p, Rgba q, float t) { return Mix(p, q, t); };
    Rgba m = lerp(lerp(a, b, tx), lerp(c, d, tx), ty);
    if (m.a <= 0.0f)
        return Rgba{0, 0, 0, 0};
    return Rgba{m.r / m.a, m.g / m.a, m.b / m.a, m.a};
}

// Draws the texel rectangle [u0, u1) x [v0, v1) onto the parallelogram origin + s*A + t*B,
// s along u and t along v, each from 0 to 1.
void DrawRegion(Image& dst, const Image& tex, float u0, float v0, float u1, float v1, float ox,
                float oy, float ax, float ay, float bx, float by)
{
    // Twice the area of the triangle spanned by A and B, signed. Zero means the shape has no area
    // and the division below is impossible.
    float det = ax * by - ay * bx;
    if (det == 0.0f)
        return;
    float minx = std::min({ox, ox + ax, ox + bx, ox + ax + bx});
    float maxx = std::max({ox, ox + ax, ox + bx, ox + ax + bx});
    float miny = std::min({oy, oy + ay, oy + by, oy + ay + by});
    float maxy = std::max({oy, oy + ay, oy + by, oy + ay + by});
    for (int y = static_cast<int>(std::floor(miny)); y < static_cast<int>(std::ceil(maxy)); ++y)
        for (int x = static_cast<int>(std::floor(minx)); x < static_cast<int>(std::ceil(maxx)); ++x)
        {
            float px = x + 0.5f - ox, py = y + 0.5f - oy;
            // Solves p = s*A + t*B for the pixel centre. With A = (32, 0) and B = (0, 32), px =
            // 8.5 gives s = 8.5 * 32 / 1024, so a 32-texel region is sampled at u0 + 8.5, exactly
            // a texel centre.
            float s = (px * by - py * bx) / det, t = (ax * py - ay * px) / det;
            // The upper ends are excluded so that a pixel centre on an edge shared by two
            // neighbouring cells is drawn once, not blended twice.
            if (s < 0.0f || s >= 1.0f || t < 0.0f || t >= 1.0f)
                continue;
            Rgba c = Sample(tex, u0 + s * (u1 - u0), v0 + t * (v1 - v0));
            if (c.a > 0.0f)
                dst.Over(x, y, c, 1.0f);
        }
}

void DrawCell(Image& dst, const Image& tex, int cell, float x, float y)
{
    float u = atlas::CellX(cell), v = atlas::CellY(cell);
    DrawRegion(dst, tex, u, v, u + 32, v + 32, x, y, 32, 0, 0, 32);
}

void DrawRegionAt(Image& dst, const Image& tex, atlas::Region r, float x, float y, float w, float h)
{
    DrawRegion(dst, tex, r.x0, r.y0, r.x1, r.y1, x, y, w, 0, 0, h);
}

// A unit's picture turned as the game turns it: a quarter turn clockwise by the corner
// mapping, then by atan2(-f.y, f.x) about its centre with the engine's rotation sense.
void DrawUnit(Image& dst, const Image& tex, int type, float px, float py, float fx, float fy)
{
    // (px, py) is the top left of a 22 x 22 box and (fx, fy) the facing, of which only the angle
    // matters. The picture's top edge ends up toward the facing: for (0, 1) the rotation sends
    // (11, -11) to (11, 11), so the atlas's top-left texel lands at the bottom right.
    atlas::Region r = atlas::UnitSprite(type);
    double angle = det::Atan2(-fy, fx);
    float c = static_cast<float>(det::Cos(angle)), s = static_cast<float>(det::Sin(angle));
    auto rot = [&](float x, float y, float& ox, float& oy)
    {
        ox = x * c + y * s;
        oy = -x * s + y * c;
    };
    float cx = px + 11.0f, cy = py + 11.0f;
    float ox, oy, ax, ay, bx, by;
    rot(11.0f, -11.0f, ox, oy); // the top-right corner carries the atlas's top-left texel
    rot(0.0f, 22.0f, ax, ay);   // u runs down the screen
    rot(-22.0f, 0.0f, bx, by);  // v runs to the left
    DrawRegion(dst, tex, r.x0, r.y0, r.x1, r.y1, cx + ox, cy + oy, ax, ay, bx, by);
}

void FillScreenRect(Image& dst, float x, float y, float w, float h, Rgba c)
{
    dst.FillRect(x, y, x + w, y + h, c);
}
} // namespace

// Paints back to front. The cell pass must finish before the object pass, because secret areas and
// view cones reach over neighbouring cells that would otherwise cover them again. Units are only
// collected during the object pass and drawn last.
Image Level(const levels::Level& level, const Image& tex, const Image& background)
{
    const int sw = 1280, sh = 768;
    const float ox = 32.0f, oy = 64.0f;
    Image img(sw, sh);
    // The background repeats when it is smaller than the window; its width and height must not be
    // zero.
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            img.Set(x, y, background.Get(x % background.Width(), y % background.Height()));
    Map map{level};
    for (int y = 0; y < level.height; ++y)
        for (int x = 0; x < level.width; ++x)
        {
            uint32_t c = map.Clr(x, y);
            // Every pixel without a cell of its own, including doors and objects, gets the floor,
            // which shows through the transparent parts drawn later.
            int cell = atlas::kFloorCell;
            if (c == kBlack)
                cell =
                    atlas::WallCell(AttachWall(map.Clr(x - 1, y)), AttachWall(map.Clr(x + 1, y)),
                                    AttachWall(map.Clr(x, y - 1)), AttachWall(map.Clr(x, y + 1)));
            else if (c == kGreen)
                cell = atlas::kSecondFloorCell;
            DrawCell(img, tex, cell, ox + 32 * x, oy + 32 * y);
        }
    // Objects in scan order, as the level loader creates them.
    struct Unit
    {
        int type;
        // Relative to the map's corner; ox and oy are added when drawing.
        float x, y;
    };
    std::vector<Unit> units, intruders;
    for (int y = 0; y < level.height; ++y)
        for (int x = 0; x < level.width; ++x)
        {
            uint32_t c = map.Clr(x, y);
            float px = ox + 32 * x, py = oy + 32 * y;
            // The red byte carries the unit type while the other three must match: red 2, green
            // 0x83, blue 5 is a unit of type 2.
            if ((c & 0xffffff00u) == 0xff058300u)
                units.push_back(Unit{static_cast<int>(c & 0xff), 32.0f * x, 32.0f * y});
            else if (c == kRed && map.Clr(x, y - 1) != kRed && map.Clr(x - 1, y) != kRed)
            {
                int w = 0, h = 0;
                while (map.Clr(x + w, y) == kRed)
                    ++w;
                while (map.Clr(x, y + h) == kRed)
                    ++h;
                DrawRegionAt(img, tex, atlas::kSecret, px - 10, py - 10, 32 * w + 20, 32 * h + 20);
            }
            else if (c == kBrown || c == kBlue)
            {
                bool horizontal = AttachWall(map.Clr(x - 1, y)) || AttachWall(map.Clr(x + 1, y));
                int cell = atlas::DoorCell(0);
                float u = atlas::CellX(cell), v = atlas::CellY(cell);
                // The other direction starts at the cell's top-right corner with u running down
                // and v to the left, a quarter turn clockwise.
                if (horizontal)
                    DrawRegion(img, tex, u, v, u + 32, v + 32, px, py, 32, 0, 0, 32);
                else
                    DrawRegion(img, tex, u, v, u + 32, v + 32, px + 32, py, 0, 32, -32, 0);
                Rgba light = Rgb8(255, 0, 0);
                if (horizontal)
                {
                    FillScreenRect(img, px, py + 9, 3, 4, light);
                    FillScreenRect(img, px + 29, py + 19, 3, 4, light);
                }
                else
                {
                    // The horizontal pair with x and y exchanged.
                    FillScreenRect(img, px + 9, py, 4, 3, light);
                    FillScreenRect(img, px + 19, py + 29, 4, 3, light);
                }
                // For a door at cell (5, 3) this is (176, 80), half a cell right of and above the
                // door cell's corner.
                if (c == kBlue)
                    intruders.push_back(Unit{2, 32.0f * x + 16, 32.0f * y + 16 - 32});
            }
            else if (c == kMagenta)
                DrawRegionAt(img, tex, atlas::kMedkit, px, py, 32, 32);
            else if (c == kCyan)
            {
                // Mount as the loader chooses it: left, right, above, below.
                float fx = 0, fy = 0, cx = px, cy = py;
                // f points away from the wall, and (cx, cy) lies 7 pixels inside the wall cell: -7
                // on one side, 32 + 7 on the other. Only black holds a camera, not a door; with no
                // wall around, nothing is drawn.
                if (map.Clr(x - 1, y) == kBlack)
                    fx = 1, cx += -7, cy += 16;
                else if (map.Clr(x + 1, y) == kBlack)
                    fx = -1, cx += 39, cy += 16;
                else if (map.Clr(x, y - 1) == kBlack)
                    fy = 1, cx += 16, cy += -7;
                else if (map.Clr(x, y + 1) == kBlack)
                    fy = -1, cx += 16, cy += 39;
                else
                    continue;
                float lx = fy, ly = -fx; // left-hand normal
                // View cone: a faint light 200 long and 100 wide at its end.
                float tx = cx + 12 * fx, ty = cy + 12 * fy;
                // The cone starts 12 pixels out, at the tip of the head. The box reaches 210 every
                // way so that it holds the 200 pixel cone in any of the four directions.
                img.FillShape(
                    static_cast<int>(tx - 210), static_cast<int>(ty - 210),
                    static_cast<int>(tx + 210), static_cast<int>(ty + 210),
                    [=](float x2, float y2)
                    {
                        float along = (x2 - tx) * fx + (y2 - ty) * fy;
                        float across = std::fabs((x2 - tx) * lx + (y2 - ty) * ly);
                        // A slope of 0.25 to each side gives 50 at distance 200, hence the width
                        // of 100.
                        if (along < 0 || along > 200 || across > along * 0.25f)
                            return 1.0f;
                        return -1.0f;
                    },
                    [=](float x2, float y2)
                    {
                        float along = (x2 - tx) * fx + (y2 - ty) * fy;
                        return Rgba{1, 1, 1, 0.1f * (1.0f - along / 200.0f)};
                    });
                // Body: 8 wide, 6 deep, standing on the wall; head 4 wide, 8 long.
                atlas::Region b = atlas::kCameraMount, h = atlas::kCameraHead;
                // The corner lies to the left and away from the wall, so the picture's top faces
                // the room. The half-texel inset keeps samples between the centres of the
                // outermost texels, so that atlas neighbours do not mix in.
                DrawRegion(img, tex, b.x0 + 0.5f, b.y0 + 0.5f, b.x1 - 0.5f, b.y1 - 0.5f,
                           cx + 4 * lx + 6 * fx, cy + 4 * ly + 6 * fy, -8 * lx, -8 * ly, -6 * fx,
                           -6 * fy);
                // The head covers 4 to 12 pixels from the mount and so overlaps the 6 deep body by
                // 2.
                float hx = cx + 4 * fx, hy = cy + 4 * fy;
                DrawRegion(img, tex, h.x0, h.y0, h.x1, h.y1, hx + 2 * lx + 8 * fx,
                           hy + 2 * ly + 8 * fy, -4 * lx, -4 * ly, -8 * fx, -8 * fy);
            }
        }
    // Markers under the units, then the units facing down as they start.
    for (const Unit& u : intruders)
        DrawRegionAt(img, tex, atlas::kIntruderMarker, ox + u.x - 10, oy + u.y - 10, 42, 42);
    // A level may hold no unit pixels. The margin of 10 around the 22 pixel box makes 42.
    if (!units.empty())
        DrawRegionAt(img, tex, atlas::kSelectedMarker, ox + units[0].x - 10, oy + units[0].y - 10,
                     42, 42);
    auto bars = [&](const Unit& u)
    {
        // The black bar is one pixel larger on each side and must come first, leaving a border
        // around the green.
        FillScreenRect(img, ox + u.x - 1, oy + u.y - 11, 24, 6, Rgb8(0, 0, 0));
        FillScreenRect(img, ox + u.x, oy + u.y - 10, 22, 4, Rgb8(0, 255, 0));
    };
    for (const Unit& u : units)
    {
        DrawUnit(img, tex, u.type, ox + u.x, oy + u.y, 0.0f, 1.0f);
        bars(u);
    }
    for (const Unit& u : intruders)
    {
        DrawUnit(img, tex, u.type, ox + u.x, oy + u.y, 0.6f, 0.8f);
        bars(u);
    }
    return img;
}

Image AtlasSheet(const Image& tex, int factor)
{
    // Size in texels of the part shown; anything packed beyond it is cut off.
    const int w = 416, h = 480;
    Image img(w * factor, h * factor);
    for (int y = 0; y < h * factor; ++y)
        for (int x = 0; x < w * factor; ++x)
        {
            // Squares are 8 output pixels whatever the factor.
            bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            img.Set(x, y, dark ? Rgb8(150, 150, 156) : Rgb8(190, 190, 196));
            // Integer division repeats each texel as a factor x factor block, unblended, unlike
            // Sample.
            Rgba c = tex.Get(x / factor, y / factor);
            if (c.a > 0.0f)
                img.Over(x, y, c, 1.0f);
        }
    return img;
}
} // namespace preview
