// The repeating and interface pictures: "background.png", "metaltile.png", "button.png" and
// the particle sprite "particle.png".
#pragma once

#include "image.h"

namespace textures
{
// 64 x 64 dark tread plate, seamless when repeated every 64 pixels.
Image Background();
// 512 x 512 brushed metal, seamless when repeated every 512 pixels.
Image MetalTile();
// 64 x 64 nine-patch of masks for the button shader (red face, green rim slope, blue shadow):
// each 32 x 32 quarter is one corner, and the middle row and column carry the edge profile
// that the button stretches.
Image Button();
// 32 x 32 soft white dot for point-sprite particles.
Image Particle();
} // namespace textures
