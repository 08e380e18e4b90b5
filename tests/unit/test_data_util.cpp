// Helpers of the data tests: asset paths and decoding with the engine's PNG loader.
#include "test_data_util.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>

namespace datatest
{
std::string SourceDir()
{
    const char* root = std::getenv("VK_SOURCE_DIR");
    return root != nullptr ? root : ".";
}

std::string AssetPath(const std::string& name)
{
    return SourceDir() + "/assets/" + name;
}

ImagePtr LoadAsset(const std::string& name)
{
    FILE* file = std::fopen(AssetPath(name).c_str(), "rb");
    if (file == nullptr)
        return ImagePtr();
    ImagePtr image(imageloader_load_png(file));
    std::fclose(file);
    return image;
}

Px At(const ImageData* image, int x, int y)
{
    const uint8_t* p = image->pixels + (static_cast<size_t>(y) * image->width + x) * 4;
    return Px{p[0], p[1], p[2], p[3]};
}
} // namespace datatest
