// Helpers of the data tests (unit and GL): paths of the shipped data files and shipped images
// decoded by the engine's PNG loader. Header only, so that both test programs can use it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "render/imageloader.h"

namespace datatest
{
// The project root: VK_SOURCE_DIR, else the working directory. Unlike the other test variables
// this one has a stand-in, because the test programs are also run by hand from the project root
// (as the human-paced runs in docs/ASSETS.md are), where the working directory is the root, as
// CTest makes it.
inline std::string SourceDir()
{
    const char* root = std::getenv("VK_SOURCE_DIR");
    return root != nullptr ? root : ".";
}

// Path of a shipped data file, e.g. AssetPath("tiles.png").
inline std::string AssetPath(const std::string& name)
{
    return SourceDir() + "/assets/" + name;
}

struct ImageDeleter
{
    void operator()(ImageData* image) const { imageloader_destroy(image); }
};
using ImagePtr = std::unique_ptr<ImageData, ImageDeleter>;

// Decodes a shipped PNG with the engine's loader (not premultiplied); null when it fails.
inline ImagePtr LoadAsset(const std::string& name)
{
    FILE* file = std::fopen(AssetPath(name).c_str(), "rb");
    if (file == nullptr)
        return ImagePtr();
    ImagePtr image(imageloader_load_png(file));
    std::fclose(file);
    return image;
}

// One pixel of a decoded RGBA image.
struct Px
{
    uint8_t r, g, b, a;
};

inline Px At(const ImageData* image, int x, int y)
{
    const uint8_t* p = image->pixels + (static_cast<size_t>(y) * image->width + x) * 4;
    return Px{p[0], p[1], p[2], p[3]};
}
} // namespace datatest
