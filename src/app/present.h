// Shows the game's fixed-size picture in a window of another size: the fit (scale and black
// bars), the mapping of window points back into picture pixels, and the offscreen target that
// the picture is drawn into and then copied, scaled, into the window.
#pragma once

#include "app/window.h"

// Where the picture lands in a window, in window pixels from the top-left corner.
struct PictureFit
{
    int x;
    int y;
    int width;
    int height;
};

// The largest rectangle of the picture's shape that fits the window, centred: the scale is
// min(window width / picture width, window height / picture height). Both sizes at least 1.
PictureFit present_Fit(Size window, Size picture);
// Maps a window pixel into the picture's pixels; false (outputs untouched) for a pixel on a
// bar, outside the fitted rectangle.
bool present_MapPoint(const PictureFit& fit, Size picture, int x, int y, int* pictureX,
                      int* pictureY);
// The nearest pixel of the picture to a window pixel, for a drag that leaves the picture.
void present_ClampPoint(const PictureFit& fit, Size picture, int x, int y, int* pictureX,
                        int* pictureY);

// Tells the present step the window's new size and the picture's; the window calls it after
// every video mode. A window of exactly the picture's size is drawn into directly, as if
// there were no present step; any other size switches the offscreen picture on and makes
// Platform::GetSize report the picture's size to the screens.
void present_SetWindow(Size window, Size picture);
// Whether the picture is drawn offscreen and copied scaled into the window.
bool present_Scaled();
// The current fit (the whole window when not scaled).
PictureFit present_CurrentFit();
// The current picture size ((0, 0) before the first window).
Size present_PictureSize();
// The size System::SurfaceChanged lays the projection out for: the picture's size when
// scaled, else the size given.
Size present_DrawSize(int width, int height);
// Before a frame's drawing: binds the offscreen picture when scaled; does nothing otherwise.
void present_BeginFrame();
// After a frame's drawing: paints the bars black and copies the picture into the fitted
// rectangle of the window; does nothing when not scaled.
void present_EndFrame();
// Makes a small GL object that lives as long as the current context; the window calls it once
// its first video mode exists.
void present_MarkContext();
// Whether the context that present_MarkContext saw has been replaced (a new video mode on a
// platform that recreates the context): its textures and programs must be loaded again.
bool present_ContextLost();
