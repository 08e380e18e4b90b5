// The texels of the textures the screens draw from, read back once per upload, and the boxes of
// their regions found from them.
#include "game/screens/atlastrim.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "render/resources.h"

namespace
{
// What is known of one atlas: its alpha plane and the boxes asked for so far.
struct Known
{
    unsigned long upload = 0;
    int width = 0, height = 0;
    std::vector<unsigned char> alpha; // row by row from the top, as uploaded
    std::map<std::tuple<int, int, int, int>, TexelBox> boxes;
};

Known& Read(const Texture* atlas)
{
    static std::map<unsigned int, Known> known; // by GL texture name
    Known& k = known[atlas->id];
    if (k.upload == atlas->upload && k.width == atlas->width && k.height == atlas->height)
        return k;
    k.upload = atlas->upload;
    k.width = atlas->width;
    k.height = atlas->height;
    k.boxes.clear();
    std::vector<unsigned char> texels(static_cast<size_t>(k.width) * k.height * 4);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, atlas->id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    k.alpha.resize(static_cast<size_t>(k.width) * k.height);
    for (size_t i = 0; i < k.alpha.size(); i++)
        k.alpha[i] = texels[4 * i + 3];
    return k;
}

// The texel index of a texture coordinate, when it lies exactly on a texel border.
bool OnBorder(float coordinate, int size, int* texel)
{
    float scaled = coordinate * static_cast<float>(size);
    float whole = std::round(scaled);
    if (scaled != whole || whole < 0 || whole > static_cast<float>(size))
        return false;
    *texel = static_cast<int>(whole);
    return static_cast<float>(*texel) / static_cast<float>(size) == coordinate;
}
} // namespace

const std::vector<unsigned char>& atlastrim_Alpha(const Texture* atlas)
{
    return Read(atlas).alpha;
}

TexelBox atlastrim_Box(const Texture* atlas, const TexelBox& region)
{
    Known& k = Read(atlas);
    auto key = std::make_tuple(region.left, region.top, region.right, region.bottom);
    auto found = k.boxes.find(key);
    if (found != k.boxes.end())
        return found->second;
    TexelBox box{region.right, region.bottom, region.left, region.top};
    for (int y = region.top; y < region.bottom; y++)
        for (int x = region.left; x < region.right; x++)
            if (k.alpha[static_cast<size_t>(y) * k.width + x] != 0)
            {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    if (box.Empty())
        box = TexelBox{};
    else
    {
        box.left = std::max(region.left, box.left - 1);
        box.top = std::max(region.top, box.top - 1);
        box.right = std::min(region.right, box.right + 1);
        box.bottom = std::min(region.bottom, box.bottom + 1);
    }
    k.boxes[key] = box;
    return box;
}

bool atlastrim_Cut(const Texture* atlas, Quad* positions, Quad* texcoords)
{
    const Vector* p = positions->v;
    const Vector* t = texcoords->v;
    int w = atlas->width, h = atlas->height;
    if (w <= 0 || h <= 0)
        return true;
    // Upright in both: top-left, top-right, bottom-left, bottom-right.
    bool upright = p[0].y == p[1].y && p[2].y == p[3].y && p[0].x == p[2].x && p[1].x == p[3].x &&
                   t[0].y == t[1].y && t[2].y == t[3].y && t[0].x == t[2].x && t[1].x == t[3].x;
    TexelBox region;
    if (!upright || !OnBorder(t[0].x, w, &region.left) || !OnBorder(t[1].x, w, &region.right) ||
        !OnBorder(t[0].y, h, &region.top) || !OnBorder(t[2].y, h, &region.bottom) || region.Empty())
        return true;
    // One pixel per texel: the cut corners then move by whole pixels, which the float
    // positions hold exactly.
    if (p[1].x - p[0].x != static_cast<float>(region.right - region.left) ||
        p[2].y - p[0].y != static_cast<float>(region.bottom - region.top))
        return true;
    TexelBox box = atlastrim_Box(atlas, region);
    if (box.Empty())
        return false;
    float left = p[0].x + static_cast<float>(box.left - region.left);
    float right = p[0].x + static_cast<float>(box.right - region.left);
    float top = p[0].y + static_cast<float>(box.top - region.top);
    float bottom = p[0].y + static_cast<float>(box.bottom - region.top);
    *positions = Quad(top, left, right, bottom);
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    *texcoords = Quad(static_cast<float>(box.top) / fh, static_cast<float>(box.left) / fw,
                      static_cast<float>(box.right) / fw, static_cast<float>(box.bottom) / fh);
    return true;
}
