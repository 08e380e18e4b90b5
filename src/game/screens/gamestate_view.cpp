// The level view: tiled background, the tile map in one draw call, markers, objects, the HUD
// line, the pause banner, the selection box and the end-of-level message. The picture is the
// layered one, drawn with less work: the background only where the map leaves it visible, the
// opaque map without blending, textures shown 1:1 with nearest sampling, only the tiles inside
// the window, and markers and objects gathered into a few draw calls.
#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "core/platform.h"
#include "game/screens/atlastrim.h"
#include "game/screens/gamestate.h"
#include "game/screens/leveleffects.h"
#include "game/world/gameobject.h"
#include "game/world/intruder.h"
#include "game/world/playable.h"
#include "render/drawbatch.h"
#include "render/drawing.h"
#include "render/glstate.h"
#include "render/gprogram.h"
#include "render/layercache.h"

namespace
{
Quad AtlasRegion(float left, float right, float top, float bottom)
{
    return Quad(top / 512, left / 512, right / 512, bottom / 512);
}

// Which of a texture's 16 x 16 cells are opaque in every texel, worked out once per upload (a
// reload or another texture makes a new upload) from the texels the sprite cuts read too.
const std::array<bool, 256>& OpaqueCells(const Texture* atlas)
{
    struct Cells
    {
        unsigned long upload = 0;
        std::array<bool, 256> opaque{};
    };
    static std::map<unsigned int, Cells> known; // by GL texture name
    Cells& cells = known[atlas->id];
    std::array<bool, 256>& opaque = cells.opaque;
    if (cells.upload == atlas->upload)
        return opaque;
    cells.upload = atlas->upload;
    opaque.fill(false);
    int w = atlas->width, h = atlas->height;
    if (w < 16 || h < 16 || w % 16 != 0 || h % 16 != 0)
        return opaque;
    const std::vector<unsigned char>& alpha = atlastrim_Alpha(atlas);
    opaque.fill(true);
    int cw = w / 16, ch = h / 16;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (alpha[static_cast<size_t>(w) * y + x] != 255)
                opaque[static_cast<size_t>(16 * (y / ch) + x / cw)] = false;
    return opaque;
}

// Sampling for a texture drawn texel for texel: nearest gives the same pixels as linear there.
void SetFilter(const Texture* texture, GLint filter)
{
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// The background over the window rectangle [left, right) x [top, bottom), repeating every 64
// pixels from the window's top-left corner as the whole-window quad does.
void AddBackground(const Texture* background, float left, float top, float right, float bottom)
{
    if (right <= left || bottom <= top)
        return;
    Quad positions(top, left, right, bottom);
    Quad texcoords(top / 64, left / 64, right / 64, bottom / 64);
    DrawTexturedQuad(background, &positions, &texcoords);
}
} // namespace

bool GameState::CoversWindow()
{
    if (mImage == nullptr)
        return false;
    const std::array<bool, 256>& cells = OpaqueCells(*mBackgroundTexture);
    return std::all_of(cells.begin(), cells.end(), [](bool opaque) { return opaque; });
}

void GameState::DrawBottomLayers(bool mapOpaque, int columns, int rows)
{
    Vector s = Platform::GetSize();
    const Texture* tiles = *mTilesTexture;
    const Texture* background = *mBackgroundTexture;
    bool atlasOneToOne = tiles->width == 512 && tiles->height == 512;

    // Background, under the map only where an opaque map does not cover it.
    SetFilter(background, background->width == 64 && background->height == 64
                              ? GL_NEAREST
                              : static_cast<GLint>(background->filter));
    bool batched = drawbatch_Begin();
    if (mapOpaque && columns > 0 && rows > 0)
    {
        float mapRight = std::min(s.x, static_cast<float>(kMapLeft + kTileSize * columns));
        float mapBottom = std::min(s.y, static_cast<float>(kMapTop + kTileSize * rows));
        AddBackground(background, 0, 0, s.x, kMapTop);
        AddBackground(background, 0, kMapTop, kMapLeft, mapBottom);
        AddBackground(background, mapRight, kMapTop, s.x, mapBottom);
        AddBackground(background, 0, mapBottom, s.x, s.y);
    }
    else
        AddBackground(background, 0, 0, s.x, s.y);
    if (batched)
        drawbatch_End();

    gl_PushProjection();
    Matrix::translate(gl_projection, kMapLeft, kMapTop, 0);

    size_t count = static_cast<size_t>(6) * columns * rows;
    mTileVertices.resize(count);
    mTileTexCoords.resize(count);
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < columns; x++)
        {
            size_t at = static_cast<size_t>(6) * (static_cast<size_t>(columns) * y + x);
            SetTile(x, y, &mTileVertices[at], &mTileTexCoords[at]);
        }
    if (count > 0)
    {
        if (atlasOneToOne)
            SetFilter(tiles, GL_NEAREST);
        if (mapOpaque)
            glDisable(GL_BLEND);
        gl_TextureProg->VertexPointer(mTileVertices.data());
        gl_TextureProg->TexCoordPointer(mTileTexCoords.data());
        gl_TextureProg->Use();
        glBindTexture(GL_TEXTURE_2D, tiles->id);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
        if (mapOpaque)
            glEnable(GL_BLEND);
        if (atlasOneToOne)
            SetFilter(tiles, static_cast<GLint>(tiles->filter));
    }
    gl_PopProjection();
}

void GameState::Draw()
{
    if (mImage == nullptr)
        return;
    DrawOverlay(DrawScene());
}

bool GameState::DrawScene()
{
    if (mImage == nullptr)
        return false;

    Vector s = Platform::GetSize();
    const Texture* tiles = *mTilesTexture;
    const Texture* background = *mBackgroundTexture;

    // Only the tiles that reach into the window; the others would draw no pixel.
    int w = mImage->width, h = mImage->height;
    int columns =
        std::max(0, std::min(w, static_cast<int>((s.x - kMapLeft + kTileSize - 1) / kTileSize)));
    int rows =
        std::max(0, std::min(h, static_cast<int>((s.y - kMapTop + kTileSize - 1) / kTileSize)));
    const std::array<bool, 256>& opaqueCells = OpaqueCells(tiles);
    bool mapOpaque = true;
    for (int y = 0; y < rows && mapOpaque; y++)
        for (int x = 0; x < columns && mapOpaque; x++)
            mapOpaque = opaqueCells[static_cast<size_t>(GetTileIndex(x, y))];

    // The background and the map change only with the level's tiles, the textures and the
    // window: while every pixel of them is opaque and they are sampled texel for texel, they
    // are drawn once into a kept picture and copied into the window every frame, which under
    // software GL costs a fraction of drawing them. Opaque, they cover whatever the copy lands
    // on, so the picture is the same.
    bool oneToOne = tiles->width == 512 && tiles->height == 512 && background->width == 64 &&
                    background->height == 64;
    bool keep = false;
    if (oneToOne && mapOpaque && columns > 0 && rows > 0 && CoversWindow())
    {
        mLayersKey.assign({tiles->id, tiles->upload, background->id, background->upload,
                           static_cast<unsigned long>(s.x), static_cast<unsigned long>(s.y),
                           static_cast<unsigned long>(columns), static_cast<unsigned long>(rows)});
        for (int y = 0; y < rows; y++)
            for (int x = 0; x < columns; x++)
                mLayersKey.push_back(static_cast<unsigned long>(GetTileIndex(x, y)));
        // Another screen may have kept its own picture since.
        keep = mLayersKey == mKeptLayersKey && mKeptCapture == layercache_Captures();
        if (!keep && layercache_Begin(static_cast<int>(s.x), static_cast<int>(s.y)))
        {
            DrawBottomLayers(mapOpaque, columns, rows);
            layercache_End();
            mKeptLayersKey.swap(mLayersKey);
            mKeptCapture = layercache_Captures();
            keep = true;
        }
    }
    if (keep)
        layercache_Show();
    else
    {
        mKeptLayersKey.clear();
        DrawBottomLayers(mapOpaque, columns, rows);
    }
    DrawMoving();
    return keep;
}

void GameState::DrawMoving()
{
    const Texture* tiles = *mTilesTexture;
    gl_PushProjection();
    Matrix::translate(gl_projection, kMapLeft, kMapTop, 0);

    // Markers go under every object, with the atlas still bound; markers and objects are
    // gathered into as few draw calls as their order allows.
    glBindTexture(GL_TEXTURE_2D, tiles->id);
    bool batched = drawbatch_Begin();
    const Quad intruderMarker = AtlasRegion(225, 287, 33, 95);
    const Quad selectedMarker = AtlasRegion(289, 351, 33, 95);
    for (GameObject* object : mObjects)
    {
        Quad positions(object->mPosition - Vector(10, 10), object->mSize + Vector(20, 20));
        if (dynamic_cast<Intruder*>(object) != nullptr)
            DrawTexturedQuad(tiles, &positions, &intruderMarker);
        else if (Playable* unit = dynamic_cast<Playable*>(object); unit && unit->IsSelected())
            DrawTexturedQuad(tiles, &positions, &selectedMarker);
    }
    for (GameObject* object : mObjects)
        object->Draw();
    if (batched)
        drawbatch_End();
    // Particles in their own pass, over every object and under the HUD and the messages.
    mEffects->Draw();

    gl_PopProjection();
}

void GameState::DrawOverlay()
{
    DrawOverlay(false);
}

void GameState::DrawOverlay(bool overKept)
{
    // The last step may take the countdown a little below zero; the player sees 0:00.
    int t = std::max(0, static_cast<int>(mTimeLeft));
    mHudText.SetScale(0.1f);
    if (mPlayPicture != nullptr)
        mHudText.SetText("%s, Time Remaining: %d:%02d", mPlayName.c_str(), t / 60, t % 60);
    else
        mHudText.SetText("Level: %d, Time Remaining: %d:%02d", mLevel, t / 60, t % 60);
    const Vector hudAt(300, 45);
    if (!overKept)
        mHudText.Draw(hudAt);
    else
    {
        // The line changes once a second: in between, over the kept layers, the window still
        // shows it unless something was drawn into its cells.
        const Texture* page = *mHudText.mFont->mTexture;
        std::string key =
            mHudText.mText + '\n' + std::to_string(mHudText.mScale) + ' ' +
            std::to_string(page != nullptr ? page->upload : 0) + ' ' +
            std::to_string(mHudText.mColor.r) + ' ' + std::to_string(mHudText.mColor.g) + ' ' +
            std::to_string(mHudText.mColor.b) + ' ' + std::to_string(mHudText.mColor.a);
        HeldStep step = layercache_BeginHeld(key);
        if (step == HeldStep::Again)
        {
            DrawMoving();
            step = layercache_BeginHeld(key);
        }
        if (step == HeldStep::Draw)
        {
            mHudText.Draw(hudAt);
            layercache_EndHeld();
        }
    }

    // Under the selection box, which the player may drag while paused.
    if (mPaused)
        DrawPauseBanner(hudAt);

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
