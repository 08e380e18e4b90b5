// PNG decoding with libpng into tightly packed 8-bit-per-channel rows, and the placeholder image.
#include "render/imageloader.h"

#include <GL/gl.h>
#include <csetjmp>
#include <cstdlib>
#include <png.h>

#include "core/platform.h"

namespace
{
// Larger images are refused before any pixel memory is allocated: a hostile or broken header
// could otherwise ask for gigabytes. No texture of the game comes near this.
const png_uint_32 kMaxDimension = 8192;

// What the decoder allocates, kept where a longjmp out of libpng cannot lose it.
struct DecodeState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ImageData* image = nullptr;
    png_bytep* rows = nullptr;
    // libpng often names the actual problem in a warning just before a general error ("Image
    // width exceeds user limit in IHDR", then "Invalid IHDR data").
    char lastWarning[160] = "";
};

// libpng reports errors here and expects no return: the jump lands in imageloader_load_png.
void OnPngError(png_structp png, png_const_charp message)
{
    DecodeState* state = static_cast<DecodeState*>(png_get_error_ptr(png));
    if (state->lastWarning[0] != '\0')
        Platform::LogError("PNG decoding failed: %s (%s)", message, state->lastWarning);
    else
        Platform::LogError("PNG decoding failed: %s", message);
    png_longjmp(png, 1);
}

// Warnings alone (odd ancillary chunks, colour profiles) do not affect the pixels; the last one
// is kept to explain a following error.
void OnPngWarning(png_structp png, png_const_charp message)
{
    DecodeState* state = static_cast<DecodeState*>(png_get_error_ptr(png));
    snprintf(state->lastWarning, sizeof(state->lastWarning), "%s", message);
}

// The decoding steps proper; returns false on a layout it cannot vouch for. libpng errors
// leave through OnPngError instead.
bool Decode(DecodeState* state)
{
    png_structp png = state->png;
    png_infop info = state->info;

    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, kMaxDimension, kMaxDimension);
    png_read_info(png, info);
    // Later errors (damaged pixel data) are not explained by the header's warnings.
    state->lastWarning[0] = '\0';

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    // Pixels hold 8 bits per channel; 16-bit images keep their high bytes.
    if (bitDepth == 16)
        png_set_strip_16(png);

    int bytesPerPixel;
    unsigned int format;
    if (colorType & PNG_COLOR_MASK_ALPHA)
    {
        bytesPerPixel = 4;
        format = GL_RGBA;
    }
    else
    {
        bytesPerPixel = 3;
        format = GL_RGB;
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (colorType == PNG_COLOR_TYPE_GRAY)
    {
        bytesPerPixel = 1;
        format = GL_LUMINANCE;
    }
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    {
        bytesPerPixel = 2;
        format = GL_LUMINANCE_ALPHA;
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS))
    {
        png_set_tRNS_to_alpha(png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        bytesPerPixel = 4;
        format = GL_RGBA;
    }
    png_read_update_info(png, info);

    // The buffer is sized from the chosen layout; a row of any other size would overrun it.
    size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    if (png_get_rowbytes(png, info) != rowBytes)
    {
        Platform::LogError("PNG decoding failed: unexpected row layout (%u bytes for %u pixels)",
                           static_cast<unsigned>(png_get_rowbytes(png, info)),
                           static_cast<unsigned>(width));
        return false;
    }

    ImageData* image = static_cast<ImageData*>(malloc(sizeof(ImageData)));
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->internalFormat = format;
    image->pixels = static_cast<unsigned char*>(malloc(rowBytes * height));
    state->image = image;
    state->rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
    for (png_uint_32 r = 0; r < height; r++)
        state->rows[r] = image->pixels + r * rowBytes;
    png_read_image(png, state->rows);
    return true;
}
} // namespace

ImageData* imageloader_load_png(FILE* file)
{
    if (file == nullptr)
        return nullptr;
    png_byte signature[8];
    if (fread(signature, 1, sizeof(signature), file) != sizeof(signature))
        return nullptr;
    if (png_sig_cmp(signature, 0, sizeof(signature)) != 0)
        return nullptr;

    // The state lives on the heap: only the pointer sits in this frame, and it does not
    // change between setjmp and a longjmp out of libpng.
    DecodeState* state = new DecodeState();
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, OnPngError, OnPngWarning);
    if (state->png == nullptr)
    {
        delete state;
        return nullptr;
    }
    state->info = png_create_info_struct(state->png);
    if (state->info == nullptr)
    {
        png_destroy_read_struct(&state->png, nullptr, nullptr);
        delete state;
        return nullptr;
    }
    png_init_io(state->png, file);

    // result is only written when no longjmp can follow, so it needs no volatile.
    ImageData* result = nullptr;
    if (setjmp(png_jmpbuf(state->png)) == 0)
        result = Decode(state) ? state->image : nullptr;
    if (result == nullptr)
        imageloader_destroy(state->image);
    png_destroy_read_struct(&state->png, &state->info, nullptr);
    free(state->rows);
    delete state;
    return result;
}

ImageData* imageloader_create_placeholder()
{
    const int size = 16;
    ImageData* image = static_cast<ImageData*>(malloc(sizeof(ImageData)));
    image->width = size;
    image->height = size;
    image->internalFormat = GL_RGB;
    image->pixels = static_cast<unsigned char*>(malloc(size * size * 3));
    for (int y = 0; y < size; y++)
    {
        for (int x = 0; x < size; x++)
        {
            unsigned char* p = image->pixels + (y * size + x) * 3;
            bool line = x == y || x + y == size || x == size / 2 || y == size / 2;
            p[0] = line ? 255 : 21;
            p[1] = line ? 0 : 21;
            p[2] = line ? 0 : 21;
        }
    }
    return image;
}

bool imageloader_IsRgba(const ImageData* image)
{
    return image != nullptr && image->internalFormat == GL_RGBA;
}

void imageloader_destroy(ImageData* image)
{
    if (image == nullptr)
        return;
    free(image->pixels);
    free(image);
}
