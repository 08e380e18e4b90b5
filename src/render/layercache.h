// Keeps one window-sized picture in a framebuffer object and puts it back into the window each
// frame, for screens whose bottom layers stay the same from frame to frame.
#pragma once

#include <string>

struct Matrix;

// Starts drawing into the kept picture, `width` x `height` pixels (made or resized here); the
// caller draws as it would into the window and then calls layercache_End. The projection is
// mirrored until then when the window is drawn into, so only opaque layers whose edges lie on whole
// pixels and whose textures are sampled nearest, texel for texel, come out the same. Returns false,
// and leaves the window's framebuffer bound, when this GL has no framebuffer objects or blits, the
// picture cannot be made, or the cache is switched off.
bool layercache_Begin(int width, int height);
// Ends the drawing begun by layercache_Begin: the framebuffer drawn into before it (the
// window's, or a scaled window's offscreen picture) is bound again.
void layercache_End();
// Keeps what the framebuffer drawn into now holds, `width` x `height` pixels from its origin,
// as the kept picture: for screens drawn as a whole (any content, copied pixel for pixel).
// False, with nothing kept, in the cases where layercache_Begin fails.
bool layercache_KeepWindow(int width, int height);
// Puts the kept picture into the framebuffer drawn into now (the window's, or a scaled
// window's offscreen picture) at its origin, pixel for pixel. When it still holds the last
// frame, shown from the same picture, only the pixels drawn over it since then are put back;
// otherwise the whole picture is copied.
void layercache_Show();
// Told by the window after every new video mode: the window holds nothing of the last frame,
// so the next layercache_Show copies the whole picture and held parts are drawn again.
void layercache_WindowChanged();
// Told by the frame loop at the start of every frame, and whether it cleared the window: only
// a frame that draws over the last one's picture may put back less than the whole of it.
void layercache_FrameStart(bool cleared);
// Adds to the pixels drawn over the kept picture this frame: the box around `count` points
// (x, y floats every `stride` bytes) under the current model-view-projection, widened by
// `margin` pixels. Every drawing helper calls it; it does nothing while no picture is shown.
void layercache_Touch(const void* xy, int count, int stride, float margin);
// The same through a model-view-projection the caller has already worked out.
void layercache_TouchThrough(const Matrix& mvp, const void* xy, int count, int stride,
                             float margin);
// What the caller of layercache_BeginHeld does next.
enum class HeldStep
{
    Draw,  // draw the held part, then call layercache_EndHeld
    Shown, // nothing: the window shows it as the last frame drew it
    Again, // the whole picture is back in the window: draw this frame's parts again, then ask again
};
// For a part drawn over the kept picture that stays the same over many frames (the HUD line),
// identified by `key`: tells whether it must be drawn, or is still in the window from an earlier
// frame because nothing drew into its cells since. Called after everything the part goes over.
HeldStep layercache_BeginHeld(const std::string& key);
// Ends the drawing of a held part that layercache_BeginHeld asked for.
void layercache_EndHeld();
// How many times a held part was left in the window instead of drawn (tests).
long layercache_HeldSkips();
// Whether a swap leaves the window's back buffer as it was drawn. Detected from the renderer
// (Mesa's software rasterisers copy the back buffer out and keep it); a present step that
// draws into its own framebuffer may say so. False means a whole copy every frame.
void layercache_SetBackBufferKept(bool kept);
// Switches the cache on (the default) or off; tests use it to draw without it.
void layercache_SetEnabled(bool enabled);
// Switches putting back only what was drawn over on (the default) or off (tests, benchmarks).
void layercache_SetPartialEnabled(bool enabled);
// How many times a picture has been drawn into the cache since the start (tests, benchmarks).
long layercache_Captures();
// How many of the calls to layercache_Show put back only part of the picture (tests).
long layercache_PartialShows();
