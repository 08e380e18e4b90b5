// Atlas sprites cut down to the texels that can show: a quad drawn from an atlas region covers
// only the region's box of texels that are not fully transparent, plus the one texel around it
// that linear filtering reads. Under premultiplied blending a transparent texel leaves the pixel
// as it was, so the cut quad draws the same pixels with fewer fragments.
#pragma once

#include <vector>

#include "core/mathtypes.h"

struct Texture;

// A rectangle of texels: left and top included, right and bottom not.
struct TexelBox
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// The texture's alpha, one byte a texel, row by row from the top; read back from GL once per
// upload of the texture and shared by everything that asks about its texels.
const std::vector<unsigned char>& atlastrim_Alpha(const Texture* atlas);

// The box of the region's texels with any alpha, grown by one texel on every side and kept
// inside the region; empty when every texel of the region is transparent. The region must lie
// inside the atlas.
TexelBox atlastrim_Box(const Texture* atlas, const TexelBox& region);

// Cuts a quad drawn from the atlas to that box, when the cut gives exactly the pixels of the
// whole quad: positions upright in Quad order, one pixel per texel, and texture coordinates on
// texel borders. Returns false when the quad would draw nothing at all (a blank region); a quad
// it cannot cut exactly is left as it was and true returned.
bool atlastrim_Cut(const Texture* atlas, Quad* positions, Quad* texcoords);
