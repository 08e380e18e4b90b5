// World queries of the level: blocking, movement in one-unit sliding steps, and line of sight
// walked tile by tile.
#include <cmath>

#include "gameobject.h"
#include "gamestate.h"

bool GameState::Collides(GameObject* object, Vector position, bool push)
{
    Vector q = position + object->mSize / 2;
    // Truncation toward zero, so points just left of or above the map use column or row 0.
    int tx = static_cast<int>(q.x / 32);
    int ty = static_cast<int>(q.y / 32);

    bool blocked = false;
    float radius = object->mSize.x / 2;
    for (GameObject* other : mObjects)
    {
        if (other != object && other->Collides(q.x, q.y, radius))
        {
            blocked = true;
            break;
        }
    }
    if (!blocked && Solid(Clr(tx, ty)))
        blocked = true;

    if (blocked && push)
    {
        Vector tileCenter(32.0f * tx + 16, 32.0f * ty + 16);
        Vector center = object->mPosition + object->mSize / 2;
        object->mPosition += (center - tileCenter).GetNormalizedOrZero();
    }
    return blocked;
}

void GameState::MoveObject(GameObject* object, Vector from, Vector to)
{
    if (from == to)
        return;
    if (Collides(object, from, true))
        return;

    Vector d = to - from;
    float remaining = d.GetLength();
    Vector dir = d.GetNormalized();
    Vector p = from;
    while (remaining > 0)
    {
        float step = remaining > 1 ? 1 : remaining;
        p = p + dir * step;
        if (Collides(object, p, false))
        {
            // Slide along y: take back the x part of the step.
            p.x -= step * dir.x;
            if (Collides(object, p, false))
            {
                // Slide along x instead.
                p.x += step * dir.x;
                p.y -= step * dir.y;
                if (Collides(object, p, false))
                    return;
            }
        }
        object->mPosition = p;
        object->mDesiredPosition = p;
        remaining -= step;
    }
}

bool GameState::CanSee(Vector from, Vector to)
{
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    float length = sqrtf(dx * dx + dy * dy);
    if (length == 0)
        return true;
    // The epsilon keeps lines parallel to an axis from dividing by zero.
    const float epsilon = 1.1920929e-7f;
    dx = dx / length + epsilon;
    dy = dy / length + epsilon;
    int stepX = dx < 0 ? -1 : 1;
    int stepY = dy < 0 ? -1 : 1;
    int cx = static_cast<int>(floorf(from.x / 32));
    int cy = static_cast<int>(floorf(from.y / 32));
    int ex = static_cast<int>(floorf(to.x / 32));
    int ey = static_cast<int>(floorf(to.y / 32));
    float tMaxX = (32.0f * cx - from.x + (stepX == 1 ? 32 : 0)) / dx;
    float tMaxY = (32.0f * cy - from.y + (stepY == 1 ? 32 : 0)) / dy;
    float tDeltaX = stepX * (32 / dx);
    float tDeltaY = stepY * (32 / dy);

    auto blocks = [this](int x, int y)
    {
        unsigned int c = Clr(x, y);
        return c == PixelBlack || c == PixelBrown;
    };
    if (blocks(cx, cy))
        return false;
    int n = (ex - cx) * stepX + (ey - cy) * stepY;
    for (int i = 0; i < n; i++)
    {
        if (tMaxY > tMaxX)
        {
            tMaxX += tDeltaX;
            cx += stepX;
        }
        else
        {
            tMaxY += tDeltaY;
            cy += stepY;
        }
        if (blocks(cx, cy))
            return false;
    }
    return true;
}
