// The pictures of the level's objects, from the tile atlas: the level screen's view of what
// the world holds.
#pragma once

#include "game/world/objectview.h"
#include "render/resources.h"

class ObjectPainter final : public ObjectView
{
public:
    // Takes a reference on the atlas "tiles.png"; needs the resource manager and GL.
    ObjectPainter();

    void DrawObject(const GameObject& object) override;
    void DrawDoor(const Door& door) override;
    void DrawPlayable(const Playable& unit) override;
    void DrawSecret(const Secret& secret) override;
    void DrawMedkit(const Medkit& medkit) override;
    void DrawCamera(const Camera& camera) override;
    void DrawBullet(const Bullet& bullet) override;

private:
    TexRef mTexture; // the tile atlas
};
