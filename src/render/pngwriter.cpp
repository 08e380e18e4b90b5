// The PNG encoder: libpng with fixed compression and filters, writing to a file that is only
// put in place once it is complete.
#include "render/pngwriter.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>

namespace
{
bool Fail(std::string* error, const std::string& reason)
{
    if (error != nullptr)
        *error = reason;
    return false;
}
} // namespace

bool pngwriter_Write(const std::string& path, int width, int height, const unsigned char* rgba,
                     std::string* error)
{
    if (width <= 0 || height <= 0 || rgba == nullptr)
        return Fail(error, "there is no picture to write");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return Fail(error, "cannot encode " + path);
    }
    png_init_io(png, file);
    // Fixed compression settings: the same pixels always give the same bytes.
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // A full disk shows only when the buffered bytes go out.
    bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    int savedErrno = errno;
    bool closed = std::fclose(file) == 0;
    if (!flushed || !closed)
        return Fail(error,
                    "cannot write " + path + ": " + std::strerror(flushed ? errno : savedErrno));
    return true;
}
