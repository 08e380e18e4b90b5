// Helpers of the data tests: paths of the shipped data files and shipped images decoded by
// the engine's PNG loader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imageloader.h"

namespace datatest
{
// The project root (VK_SOURCE_DIR, or the working directory, which CTest sets to the root).
std::string SourceDir();
// Path of a shipped data file, e.g. AssetPath("tiles.png").
std::string AssetPath(const std::string& name);

struct ImageDeleter
{
    void operator()(ImageData* image) const { imageloader_destroy(image); }
};
using ImagePtr = std::unique_ptr<ImageData, ImageDeleter>;

// Decodes a shipped PNG with the engine's loader (not premultiplied); null when it fails.
ImagePtr LoadAsset(const std::string& name);

// One pixel of a decoded RGBA image.
struct Px
{
    uint8_t r, g, b, a;
};
Px At(const ImageData* image, int x, int y);
} // namespace datatest
