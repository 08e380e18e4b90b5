// One real window and GL context per test process, shared by every GL test in it.
#include "glfixture.h"

#include <GL/gl.h>
#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <png.h>
#include <sstream>
#include <vector>

#include "app/system.h"
#include "app/window.h"
#include "render/gprogram.h"

namespace vktest
{
namespace
{
// Both pointers stay null until the first EnsureGl that gets past its checks. They are then kept
// for the rest of the process, and sSystem doubles as the mark that setup has been done.
System* sSystem = nullptr;
Window* sWindow = nullptr;
} // namespace

System* EnsureGl()
{
    if (sSystem != nullptr)
        return sSystem;
    // Leaving before sSystem is set means every later call tries again, so each test that needs GL
    // reports its own failure.
    if (getenv("DISPLAY") == nullptr)
    {
        ADD_FAILURE() << "GL tests need an X display (scripts/with-display.sh starts Xvfb)";
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
    {
        ADD_FAILURE() << "SDL_Init failed: " << SDL_GetError();
        return nullptr;
    }
    sSystem = new System();
    sWindow = new Window("Vaultkeep", Size::Make(1280, 768), false);
    sWindow->Initialize();
    // The surface takes the size the window reports, not the one asked for. Loading shaders comes
    // last because it needs the window's GL context.
    Size size = sWindow->GetSize();
    sSystem->SurfaceChanged(size.width, size.height);
    gl_LoadShaders();
    return sSystem;
}

void ClearWindow()
{
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The row is flipped against a fixed height of 768: y = 0 reads GL row 767, y = 767 reads row 0.
Pixel ReadPixel(int x, int y)
{
    Pixel p{0, 0, 0, 0};
    glFinish();
    // glReadPixels counts rows from the bottom.
    glReadPixels(x, 768 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

std::vector<Pixel> ReadRegion(int x, int y, int width, int height)
{
    std::vector<Pixel> bottomUp(static_cast<size_t>(width) * height);
    glFinish();
    // This setting stays in the context after the call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL wants the lower edge of the rectangle: y = 10 with height 20 starts at GL row 738.
    glReadPixels(x, 768 - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<Pixel> topDown(bottomUp.size());
    // Reverses the row order: with height 3, row 0 of the result is row 2 of the read-back.
    for (int r = 0; r < height; r++)
        std::copy(bottomUp.begin() + static_cast<long>(height - 1 - r) * width,
                  bottomUp.begin() + static_cast<long>(height - r) * width,
                  topDown.begin() + static_cast<long>(r) * width);
    return topDown;
}

// Alpha is not compared, and the limit is inclusive: with tolerance 8 a channel off by 8 passes,
// by 9 fails.
bool PixelNear(Pixel p, int r, int g, int b, int tolerance)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance;
}

void SaveWindow(const std::string& path)
{
    const int w = 1280, h = 768;
    std::vector<unsigned char> pixels(w * h * 4);
    glFinish();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error jumps back here with a nonzero value, which skips the writing but still
    // reaches the cleanup below.
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // PNG stores the top row first and GL delivered it last, so rows are written from the end.
        for (int y = h - 1; y >= 0; y--)
            png_write_row(png, &pixels[y * w * 4]);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    fclose(file);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

namespace
{
// libpng may call this many times per image; the io pointer is the string given to
// png_set_write_fn.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// The string needs no flushing, but a null callback would make libpng use its default, which
// expects a FILE*.
void FlushPngBytes(png_structp) {}
} // namespace

std::string EncodePng(int width, int height, int colorType, const std::vector<uint8_t>& pixels,
                      bool interlaced)
{
    int channels = colorType == PNG_COLOR_TYPE_GRAY         ? 1
                   : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                   : colorType == PNG_COLOR_TYPE_RGB        ? 3
                                                            : 4;
    std::string bytes;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // The rows point into the caller's pixels without copying: at width 5 in RGB, row 2 starts at
    // byte 30.
    for (int r = 0; r < height; r++)
        rows[r] = const_cast<png_bytep>(pixels.data()) + static_cast<size_t>(r) * width * channels;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_set_write_fn(png, &bytes, AppendPngBytes, FlushPngBytes);
        png_set_IHDR(png, info, width, height, 8, colorType,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    }
    else
    {
        ADD_FAILURE() << "could not encode a test PNG";
        // Drops partial output, so a failed encode returns an empty string.
        bytes.clear();
    }
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace vktest

void GlTest::SetUp()
{
    mSystem = vktest::EnsureGl();
    // EnsureGl has already recorded the failure; the skip keeps the test body from running without
    // a context.
    if (mSystem == nullptr)
        GTEST_SKIP() << "no GL";
    vktest::ClearWindow();
}
