// The pictures of the level's objects: doors with their status lights, units turned toward
// their facing with health and work bars, secrets, medkits, cameras with their view cones and
// bullets, each drawn from its cells of the tile atlas in world units.
#include "game/screens/objectpainter.h"

#include <algorithm>
#include <cmath>

#include "game/screens/atlastrim.h"
#include "game/world/doors.h"
#include "game/world/objects.h"
#include "game/world/playable.h"
#include "render/drawing.h"
#include "render/glstate.h"
#include "render/matrix.h"

namespace
{
// Draws each kind of level object from one shared atlas texture, reading the object it is given
// and changing nothing in it. Simple pictures pass a pixel region through AtlasRegion to
// DrawAtlasQuad, while doors, units and cameras list their own triangles because those pictures
// turn. Plain shapes such as the door lights and the bars are drawn after the picture, since a
// later draw covers an earlier one. Coordinates are world units, so the caller's model-view matrix
// has to be in place first.
const float kAtlasSize = 512.0f;
const Color kProgressColor(0, 0.658823549747467f, 1, 1);

// An atlas region given in pixels of the 512 x 512 atlas.
Quad AtlasRegion(float left, float right, float top, float bottom)
{
    // Quad takes top, left, right, bottom here, not the order of this function's parameters. The
    // medkit's 128, 160, 32, 64 becomes 0.25 to 0.3125 across and 0.0625 to 0.125 down.
    return Quad(top / kAtlasSize, left / kAtlasSize, right / kAtlasSize, bottom / kAtlasSize);
}

void DrawAtlasQuad(const TexRef& texture, Vector position, Vector size, const Quad& region)
{
    Quad positions(position, size);
    Quad texcoords = region;
    // The cut works on local copies of both quads, so place and texture change together; when it
    // returns false nothing is drawn.
    if (atlastrim_Cut(*texture, &positions, &texcoords))
        DrawTexturedQuad(*texture, &positions, &texcoords);
}

float Clamp(float v, float lo, float hi)
{
    return std::max(lo, std::min(hi, v));
}
} // namespace

ObjectPainter::ObjectPainter() : mTexture("tiles.png") {}

void ObjectPainter::DrawObject(const GameObject& object)
{
    DrawCircle(object.GetCenter(), object.GetRadius(), 30);
}

void ObjectPainter::DrawDoor(const Door& door)
{
    Vector p = door.mPosition;
    Vector q = door.mPosition + door.mSize;
    Vector vertices[6];
    if (door.mOrientation == OrientationHorizontal)
    {
        Vector v[6] = {{p.x, p.y}, {q.x, q.y}, {p.x, q.y}, {q.x, p.y}, {q.x, q.y}, {p.x, p.y}};
        std::copy(v, v + 6, vertices);
    }
    else
    {
        // The same texture coordinates land a quarter turn clockwise: the picture stands in a
        // vertical wall.
        Vector v[6] = {{q.x, p.y}, {p.x, q.y}, {p.x, p.y}, {q.x, q.y}, {p.x, q.y}, {q.x, p.y}};
        std::copy(v, v + 6, vertices);
    }
    // The atlas is 16 cells wide, and each opening step moves one row down in the same column:
    // opening 0 is cell 18 (column 2, row 1), opening 1 is cell 34 (column 2, row 2).
    int cell = 16 * door.mOpening + 18;
    float c = static_cast<float>(cell % 16), r = static_cast<float>(cell / 16);
    Vector texCoords[6] = {
        {c / 16, r / 16},       {(c + 1) / 16, (r + 1) / 16}, {c / 16, (r + 1) / 16},
        {(c + 1) / 16, r / 16}, {(c + 1) / 16, (r + 1) / 16}, {c / 16, r / 16}};
    DrawTexturedTriangles(*mTexture, vertices, texCoords, 6);

    // Broken is tested first, so a broken door shows orange whether or not it is locked.
    Color light = door.mBroken ? Color::Orange : (!door.mLocked ? Color::Green : Color::Red);
    if (door.mOrientation == OrientationHorizontal)
    {
        // Two lights at opposite ends. The offsets are fixed and do not follow mSize; the vertical
        // door uses the same numbers with x and y swapped.
        DrawFilledRect(door.mPosition + Vector(0, 9), Vector(3, 4), light);
        DrawFilledRect(door.mPosition + Vector(29, 19), Vector(3, 4), light);
    }
    else
    {
        DrawFilledRect(door.mPosition + Vector(9, 0), Vector(4, 3), light);
        DrawFilledRect(door.mPosition + Vector(19, 29), Vector(4, 3), light);
    }
}

void ObjectPainter::DrawPlayable(const Playable& unit)
{
    Vector p = unit.mPosition;
    Vector q = unit.mPosition + unit.mSize;
    // The atlas cell is drawn a quarter turn round, so that its upward side faces +x.
    float uLeft = (32.0f * unit.mType + 100) / kAtlasSize;
    // Unit types sit side by side, 32 pixels apart: type 0 spans 100 to 122, type 1 spans 132 to
    // 154.
    float uRight = (32.0f * unit.mType + 122) / kAtlasSize;
    float vTop = 68 / kAtlasSize;
    float vBottom = 90 / kAtlasSize;
    Vector vertices[6] = {Vector(q.x, p.y), Vector(p.x, q.y), Vector(p.x, p.y),
                          Vector(q.x, q.y), Vector(p.x, q.y), Vector(q.x, p.y)};
    Vector texCoords[6] = {Vector(uLeft, vTop),  Vector(uRight, vBottom), Vector(uLeft, vBottom),
                           Vector(uRight, vTop), Vector(uRight, vBottom), Vector(uLeft, vTop)};

    Vector center = unit.GetCenter();
    // Moving the centre to the origin and back makes the unit turn on the spot. The pop comes
    // before the bars, which must stay level.
    gl_PushModelView();
    Matrix::translate(gl_modelview, center.x, center.y, 0);
    Matrix::rotate(gl_modelview, atan2f(-unit.mFacing.y, unit.mFacing.x), 0, 0, 1);
    Matrix::translate(gl_modelview, -center.x, -center.y, 0);
    DrawTexturedTriangles(*mTexture, vertices, texCoords, 6);
    gl_PopModelView();

    if (unit.mHealth <= 100)
    {
        // Health 50 fills half the bar, and below zero it is empty. The black plate is one unit
        // larger on every side.
        float f = Clamp(unit.mHealth / 100.0f, 0, 1);
        DrawFilledRect(Vector(p.x - 1, p.y - 11), Vector(unit.mSize.x + 2, 6), Color::Black);
        DrawFilledRect(Vector(p.x, p.y - 10), Vector(unit.mSize.x * f, 4), Color::Green);
    }

    // Only the action at the front of the queue has a bar. It ends at p.y - 11, just where the
    // health bar's plate begins.
    if (!unit.mActions.empty() && unit.mActions.front()->mProgress > 0)
    {
        const Action* work = unit.mActions.front();
        float f = Clamp(static_cast<float>(work->mProgress) / work->mDuration, 0, 1);
        DrawFilledRect(Vector(p.x - 1, p.y - 17), Vector(unit.mSize.x + 2, 6), Color::Black);
        DrawFilledRect(Vector(p.x, p.y - 16), Vector(unit.mSize.x * f, 4), kProgressColor);
    }
}

void ObjectPainter::DrawSecret(const Secret& secret)
{
    // The picture reaches 10 units beyond the secret on every side, so the size grows by 20 to
    // keep it centred.
    DrawAtlasQuad(mTexture, secret.mPosition - Vector(10, 10), secret.mSize + Vector(20, 20),
                  AtlasRegion(353, 415, 33, 95));
}

void ObjectPainter::DrawMedkit(const Medkit& medkit)
{
    DrawAtlasQuad(mTexture, medkit.mPosition, medkit.mSize, AtlasRegion(128, 160, 32, 64));
}

void ObjectPainter::DrawCamera(const Camera& camera)
{
    DrawObject(camera);

    Vector p = camera.mPosition, f = camera.mFacing;
    Vector lf = f.GetLeftHandNormal(), rf = f.GetRightHandNormal();
    float s = camera.mSweep;
    // The facing turned by the sweep angle in radians; the length is kept, and a sweep of 0 gives
    // the facing itself.
    Vector g(f.x * cosf(s) - f.y * sinf(s), f.x * sinf(s) + f.y * cosf(s));
    Vector lg = g.GetLeftHandNormal(), rg = g.GetRightHandNormal();
    Vector o = p + f * 4;

    // The first six vertices are the body, which keeps the camera's facing; the last six are the
    // part that swings with the sweep, starting 4 units ahead.
    Vector vertices[12] = {
        p + lf * 4 + f * 6, p + rf * 4,         p + lf * 4,         p + rf * 4 + f * 6,
        p + rf * 4,         p + lf * 4 + f * 6, o + lg * 2 + g * 8, o + rg * 2,
        o + lg * 2,         o + rg * 2 + g * 8, o + rg * 2,         o + lg * 2 + g * 8,
    };
    Vector texCoords[12] = {
        {104.5f, 33.5f}, {111.5f, 38.5f}, {104.5f, 38.5f}, {111.5f, 33.5f},
        {111.5f, 38.5f}, {104.5f, 33.5f}, {113, 33},       {116, 40},
        {113, 40},       {116, 33},       {116, 40},       {113, 33},
    };
    for (Vector& t : texCoords)
        t = t / 512;
    DrawTexturedTriangles(*mTexture, vertices, texCoords, 12);

    // A faint light that fades toward its far edge under premultiplied blending.
    Vector t = o + g * 8;
    // The tip sits at the front of the swinging part. With a unit facing the cone is 200 long and
    // 100 wide at its far edge.
    Vector cone[3] = {t, t + g * 200 + lg * 50, t + g * 200 + rg * 50};
    float colors[12] = {0.1f, 0.1f, 0.1f, 0.1f, 0, 0, 0, 0, 0, 0, 0, 0};
    DrawShadedTriangles(cone, colors, 3);
}

void ObjectPainter::DrawBullet(const Bullet& bullet)
{
    DrawAtlasQuad(mTexture, bullet.mPosition, Vector(2, 5), AtlasRegion(107, 109, 44, 49));
}
