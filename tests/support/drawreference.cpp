// The level screen drawn the straightforward way: the reference of the pixel-identity tests.
#include "drawreference.h"

#include <GL/gl.h>
#include <vector>

#include "core/platform.h"
#include "game/screens/gamestate.h"
#include "game/screens/leveleffects.h"
#include "game/world/gameobject.h"
#include "game/world/intruder.h"
#include "game/world/playable.h"
#include "render/drawbatch.h"
#include "render/drawing.h"
#include "render/glstate.h"
#include "render/gprogram.h"
#include "render/resources.h"

namespace vktest
{
namespace
{
Quad AtlasRegion(float left, float right, float top, float bottom)
{
    // Turns atlas pixels into texture coordinates from 0 to 1 for a 512-pixel square; Quad takes
    // top, left, right, bottom, so 33 as top becomes about 0.064.
    return Quad(top / 512, left / 512, right / 512, bottom / 512);
}

void UseOwnFilter(const Texture* texture)
{
    // Filters belong to the bound texture, so each is set anew here, whatever earlier drawing
    // left; the texture stays bound afterwards.
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texture->filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texture->filter));
}
} // namespace

void ReferenceDraw(GameState* game)
{
    if (game->mImage == nullptr)
        return;
    // Batching is off until the last line, which turns it on whatever it was before; a return
    // added in between would leave it off.
    drawbatch_SetEnabled(false);

    Vector s = Platform::GetSize();
    Quad background(0, 0, s.x, s.y);
    // One texture unit covers 64 pixels, so a 1280-pixel width runs from 0 to 20.
    Quad backgroundTex(0, 0, s.x / 64, s.y / 64);
    UseOwnFilter(*game->mBackgroundTexture);
    UseOwnFilter(*game->mTilesTexture);
    // The filter calls left the tiles texture bound, so the background has to be bound again.
    glBindTexture(GL_TEXTURE_2D, game->mBackgroundTexture->id);
    DrawTexturedQuad(&background, &backgroundTex);

    gl_PushProjection();
    Matrix::translate(gl_projection, 32, 64, 0);

    int w = game->mImage->width, h = game->mImage->height;
    size_t count = static_cast<size_t>(6) * w * h;
    std::vector<Vector> vertices(count), texCoords(count); // of the whole map's corners
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            // Six corners per tile, row by row: on a map 39 wide, tile (2, 1) starts at 6 * (39 +
            // 2) = 246.
            size_t at = static_cast<size_t>(6) * (static_cast<size_t>(w) * y + x);
            game->SetTile(x, y, &vertices[at], &texCoords[at]);
        }
    if (count > 0)
    {
        gl_TextureProg->VertexPointer(vertices.data());
        gl_TextureProg->TexCoordPointer(texCoords.data());
        gl_TextureProg->Use();
        glBindTexture(GL_TEXTURE_2D, game->mTilesTexture->id);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    }

    const Quad intruderMarker = AtlasRegion(225, 287, 33, 95);
    const Quad selectedMarker = AtlasRegion(289, 351, 33, 95);
    for (GameObject* object : game->mObjects)
    {
        // Shifting by 10 and growing by 20 leaves a 10-pixel border on every side of the object.
        Quad positions(object->mPosition - Vector(10, 10), object->mSize + Vector(20, 20));
        if (dynamic_cast<Intruder*>(object) != nullptr)
            DrawTexturedQuad(&positions, &intruderMarker);
        else if (Playable* unit = dynamic_cast<Playable*>(object); unit && unit->IsSelected())
            DrawTexturedQuad(&positions, &selectedMarker);
    }
    // A second loop keeps every marker beneath every object; in a single loop, a later marker
    // could cover an earlier object.
    for (GameObject* object : game->mObjects)
        object->Draw();
    // The particles have a pass of their own, which the batching does not touch.
    game->mEffects->Draw();

    // The overlay must not inherit the map's shift of (32, 64).
    gl_PopProjection();

    // Everything over the level is drawn by the game's own code, which has no savings.
    game->DrawOverlay();
    drawbatch_SetEnabled(true);
}
} // namespace vktest
