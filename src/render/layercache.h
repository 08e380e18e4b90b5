// Keeps one window-sized picture in a framebuffer object and copies it into the window with a
// single blit, for screens whose bottom layers stay the same from frame to frame.
#pragma once

// Starts drawing into the kept picture, `width` x `height` pixels (made or resized here); the
// caller draws as it would into the window and then calls layercache_End. The projection is
// mirrored until then, so only opaque layers whose edges lie on whole pixels and whose
// textures are sampled nearest, texel for texel, come out the same. Returns false, and
// leaves the window's framebuffer bound, when this GL has no framebuffer objects or blits, the
// picture cannot be made, or the cache is switched off.
bool layercache_Begin(int width, int height);
// Ends the drawing begun by layercache_Begin: the framebuffer drawn into before it (the
// window's, or a scaled window's offscreen picture) is bound again.
void layercache_End();
// Copies the kept picture, pixel for pixel, into the framebuffer drawn into now, at its
// origin.
void layercache_Show();
// Switches the cache on (the default) or off; tests use it to draw without it.
void layercache_SetEnabled(bool enabled);
// How many times a picture has been drawn into the cache since the start (tests, benchmarks).
long layercache_Captures();
