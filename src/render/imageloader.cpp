// PNG decoding with libpng into tightly packed 8-bit-per-channel rows, and the placeholder image.
#include "render/imageloader.h"

#include <GL/gl.h>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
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
    // Bytes read before libpng started (the header chunk), handed to it first.
    const unsigned char* prefix = nullptr;
    size_t prefixSize = 0;
    size_t prefixUsed = 0;
    FILE* file = nullptr;
};

// The signature, then the header chunk: length 13, "IHDR", 13 bytes of data, the CRC.
const size_t kSignatureBytes = 8;
const size_t kHeaderChunkBytes = 25;

unsigned int Be32(const unsigned char* p)
{
    return static_cast<unsigned int>(p[0]) << 24 | static_cast<unsigned int>(p[1]) << 16 |
           static_cast<unsigned int>(p[2]) << 8 | static_cast<unsigned int>(p[3]);
}

// libpng's reads when part of the stream was read ahead: the bytes kept, then the file; a
// short read is the error libpng's own reader gives.
void ReadWithPrefix(png_structp png, png_bytep out, png_size_t length)
{
    DecodeState* state = static_cast<DecodeState*>(png_get_io_ptr(png));
    size_t fromPrefix = state->prefixSize - state->prefixUsed;
    if (fromPrefix > length)
        fromPrefix = length;
    memcpy(out, state->prefix + state->prefixUsed, fromPrefix);
    state->prefixUsed += fromPrefix;
    size_t rest = length - fromPrefix;
    if (rest > 0 && fread(out + fromPrefix, 1, rest, state->file) != rest)
        png_error(png, "Read Error");
}

// Set on a thread that decodes ahead (imageloader_LoadPngQuietly): its failures are decoded
// again, and reported, where the picture is wanted.
thread_local bool sQuiet = false;

// libpng reports errors here and expects no return: the jump lands in imageloader_load_png.
void OnPngError(png_structp png, png_const_charp message)
{
    DecodeState* state = static_cast<DecodeState*>(png_get_error_ptr(png));
    if (sQuiet)
        png_longjmp(png, 1); // reported by the decode that follows in the open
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
        if (!sQuiet)
            Platform::LogError(
                "PNG decoding failed: unexpected row layout (%u bytes for %u pixels)",
                static_cast<unsigned>(png_get_rowbytes(png, info)), static_cast<unsigned>(width));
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

namespace
{
// Decodes after the signature, which the caller has read and checked; prefix holds bytes read
// past it (possibly none), which libpng is handed before the rest of the file.
ImageData* DecodeAfterSignature(FILE* file, const unsigned char* prefix, size_t prefixSize)
{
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
    if (prefixSize > 0)
    {
        state->prefix = prefix;
        state->prefixSize = prefixSize;
        state->file = file;
        png_set_read_fn(state->png, state, ReadWithPrefix);
    }
    else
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

// Reads the signature and the header chunk into bytes (kSignatureBytes + kHeaderChunkBytes);
// returns how many were read, and whether they are a PNG's signature and header chunk.
bool ReadSignatureAndHeader(FILE* file, unsigned char* bytes, size_t* got, ImageHeader* header)
{
    *header = ImageHeader();
    *got = fread(bytes, 1, kSignatureBytes, file);
    if (*got != kSignatureBytes || png_sig_cmp(bytes, 0, kSignatureBytes) != 0)
        return false;
    *got += fread(bytes + kSignatureBytes, 1, kHeaderChunkBytes, file);
    const unsigned char* chunk = bytes + kSignatureBytes;
    if (*got != kSignatureBytes + kHeaderChunkBytes || Be32(chunk) != 13 ||
        memcmp(chunk + 4, "IHDR", 4) != 0)
        return false;
    header->width = Be32(chunk + 8);
    header->height = Be32(chunk + 12);
    header->bitDepth = chunk[16];
    header->colourType = chunk[17];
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
    return DecodeAfterSignature(file, nullptr, 0);
}

ImageData* imageloader_LoadPngQuietly(FILE* file)
{
    sQuiet = true;
    ImageData* image = imageloader_load_png(file);
    sQuiet = false;
    return image;
}

bool imageloader_ReadHeader(FILE* file, ImageHeader* header)
{
    if (file == nullptr || header == nullptr)
        return false;
    unsigned char bytes[kSignatureBytes + kHeaderChunkBytes];
    size_t got = 0;
    return ReadSignatureAndHeader(file, bytes, &got, header);
}

ImageData* imageloader_LoadPngWithin(FILE* file, int maxSide, ImageHeader* header)
{
    ImageHeader read;
    if (header == nullptr)
        header = &read;
    *header = ImageHeader();
    if (file == nullptr)
        return nullptr;
    unsigned char bytes[kSignatureBytes + kHeaderChunkBytes];
    size_t got = 0;
    bool isHeader = ReadSignatureAndHeader(file, bytes, &got, header);
    if (got < kSignatureBytes || png_sig_cmp(bytes, 0, kSignatureBytes) != 0)
        return nullptr;
    if (isHeader && (header->width > static_cast<unsigned int>(maxSide) ||
                     header->height > static_cast<unsigned int>(maxSide)))
    {
        // Refused on the header's word alone: a few hundred bytes of zeros can claim a
        // picture of gigabytes, and decoding them first would cost all of that.
        Platform::LogError("PNG refused before decoding: its header says %u x %u pixels, more "
                           "than %d on a side",
                           header->width, header->height, maxSide);
        return nullptr;
    }
    // Whatever follows the signature goes to libpng as it came, so a damaged header gets the
    // decoder's own report.
    return DecodeAfterSignature(file, bytes + kSignatureBytes, got - kSignatureBytes);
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

ImageData* imageloader_Copy(const ImageData* image)
{
    size_t channels = image->internalFormat == GL_RGBA              ? 4
                      : image->internalFormat == GL_RGB             ? 3
                      : image->internalFormat == GL_LUMINANCE_ALPHA ? 2
                                                                    : 1;
    size_t bytes = static_cast<size_t>(image->width) * image->height * channels;
    ImageData* copy = static_cast<ImageData*>(malloc(sizeof(ImageData)));
    *copy = *image;
    copy->pixels = static_cast<unsigned char*>(malloc(bytes > 0 ? bytes : 1));
    memcpy(copy->pixels, image->pixels, bytes);
    return copy;
}
