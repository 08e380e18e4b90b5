// The level view: tiled background, the tile map in one draw call, markers, objects, the HUD
// line, the pause banner, the selection box and the end-of-level message.
#include <GL/gl.h>
#include <algorithm>

#include "core/platform.h"
#include "game/gameobject.h"
#include "game/gamestate.h"
#include "game/intruder.h"
#include "game/leveleffects.h"
#include "game/playable.h"
#include "render/drawing.h"
#include "render/glstate.h"
#include "render/gprogram.h"

namespace
{
Quad AtlasRegion(float left, float right, float top, float bottom)
{
    return Quad(top / 512, left / 512, right / 512, bottom / 512);
}
} // namespace

void GameState::Draw()
{
    if (mImage == nullptr)
        return;

    Vector s = Platform::GetSize();
    Quad background(0, 0, s.x, s.y);
    Quad backgroundTex(0, 0, s.x / 64, s.y / 64);
    glBindTexture(GL_TEXTURE_2D, mBackgroundTexture->id);
    DrawTexturedQuad(&background, &backgroundTex);

    gl_PushProjection();
    Matrix::translate(gl_projection, 32, 64, 0);

    int w = mImage->width, h = mImage->height;
    size_t count = static_cast<size_t>(6) * w * h;
    mTileVertices.resize(count);
    mTileTexCoords.resize(count);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            size_t at = static_cast<size_t>(6) * (static_cast<size_t>(w) * y + x);
            SetTile(x, y, &mTileVertices[at], &mTileTexCoords[at]);
        }
    if (count > 0)
    {
        gl_TextureProg->VertexPointer(mTileVertices.data());
        gl_TextureProg->TexCoordPointer(mTileTexCoords.data());
        gl_TextureProg->Use();
        glBindTexture(GL_TEXTURE_2D, mTilesTexture->id);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    }

    // Markers go under every object, with the atlas still bound.
    const Quad intruderMarker = AtlasRegion(225, 287, 33, 95);
    const Quad selectedMarker = AtlasRegion(289, 351, 33, 95);
    for (GameObject* object : mObjects)
    {
        Quad positions(object->mPosition - Vector(10, 10), object->mSize + Vector(20, 20));
        if (dynamic_cast<Intruder*>(object) != nullptr)
            DrawTexturedQuad(&positions, &intruderMarker);
        else if (Playable* unit = dynamic_cast<Playable*>(object); unit && unit->IsSelected())
            DrawTexturedQuad(&positions, &selectedMarker);
    }
    for (GameObject* object : mObjects)
        object->Draw();
    // Particles in their own pass, over every object and under the HUD and the messages.
    mEffects->Draw();

    gl_PopProjection();

    // The last step may take the countdown a little below zero; the player sees 0:00.
    int t = std::max(0, static_cast<int>(mTimeLeft));
    mHudText.SetScale(0.1f);
    mHudText.SetText("Level: %d, Time Remaining: %d:%02d", mLevel, t / 60, t % 60);
    mHudText.Draw(Vector(300, 45));

    // Under the selection box, which the player may drag while paused.
    if (mPaused)
        DrawPauseBanner();

    if (mPressActive == 1)
    {
        // The live position of the pressed pointer, kept by the input handlers: the Pointer
        // itself may already have been deleted by the System.
        int px = static_cast<int>(mPressPosition.x), py = static_cast<int>(mPressPosition.y);
        int sx = static_cast<int>(mPressStart.x), sy = static_cast<int>(mPressStart.y);
        int left = std::min(px, sx), top = std::min(py, sy);
        int right = std::max(px, sx), bottom = std::max(py, sy);
        DrawRect(left + 1, top, right - left, bottom - top, Color(1, 0, 0, 1));
    }

    DrawEndMessage(t);
}
