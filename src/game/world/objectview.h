// How the level's objects look: each object's Draw hands itself to the view of its level, which
// the level screen provides. Without a view the objects draw nothing, so the world needs no GL.
#pragma once

class Camera;
class Bullet;
class Door;
class GameObject;
class Medkit;
class Playable;
class Secret;

class ObjectView
{
public:
    virtual ~ObjectView() = default;

    // Any other object: a white circle of its radius.
    virtual void DrawObject(const GameObject& object) = 0;
    // A door or entry door with its status lights.
    virtual void DrawDoor(const Door& door) = 0;
    // A unit (or intruder) turned toward its facing, with its health and work bars.
    virtual void DrawPlayable(const Playable& unit) = 0;
    virtual void DrawSecret(const Secret& secret) = 0;
    virtual void DrawMedkit(const Medkit& medkit) = 0;
    // A camera on its wall and its view cone.
    virtual void DrawCamera(const Camera& camera) = 0;
    virtual void DrawBullet(const Bullet& bullet) = 0;
};
