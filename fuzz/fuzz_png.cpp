// Fuzzer of the PNG loader: any bytes decoded as an image file, the result checked against the
// loader's promises, then premultiplied and handed to the texture upload as a texture would be.
#include <GL/gl.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzzsupport.h"
#include "pixelformat.h"
#include "render/imageloader.h"
#include "render/resources.h"

namespace
{
Resources* sResources = nullptr; // lives for the whole run, as in the program

[[noreturn]] void Broken(const char* what, const ImageData* image)
{
    fprintf(stderr, "decoded image breaks its contract: %s (%d x %d, format 0x%x)\n", what,
            image->width, image->height, image->internalFormat);
    abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Initialize();
    // The texture upload runs without a GL context: the GL library then ignores every call
    // (its dispatch has no context to send them to), while the CPU work on the pixels is real.
    sResources = new Resources();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    ImageData* image = imageloader_load_png(file);
    fclose(file);
    if (image == nullptr)
        return 0;

    int bytes = vktest::BytesPerPixel(image->internalFormat);
    if (bytes == 0)
        Broken("unknown format", image);
    if (image->width < 1 || image->height < 1 || image->width > 8192 || image->height > 8192)
        Broken("dimensions out of range", image);
    if (image->pixels == nullptr)
        Broken("no pixels", image);
    // Touch the first and last byte of every row: the sanitizer checks that the buffer really
    // holds height rows of width pixels.
    size_t row = static_cast<size_t>(image->width) * bytes;
    unsigned sum = 0;
    for (int y = 0; y < image->height; y++)
        sum += image->pixels[y * row] + image->pixels[y * row + row - 1];
    (void)sum;

    Texture texture = {const_cast<char*>("fuzz.png"), GL_CLAMP_TO_EDGE, GL_LINEAR, 0, 0, 0};
    sResources->LoadTexture(&texture, image);
    if (texture.width != image->width || texture.height != image->height)
        Broken("texture size differs from the image", image);
    imageloader_destroy(image);
    return 0;
}
