// The SDL window with its GL context, and the event pump that feeds the System.
#include "app/window.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

#include "app/system.h"
#include "core/platform.h"
#include "render/imageloader.h"
#include "render/resources.h"

namespace
{
// The shipped icon the window shows: the source tree's icons/ beside the data, or the
// desktop's icon theme beside an installed data folder ("<prefix>/share/vaultkeep").
const char* const kIconNames[] = {
    "icons/vaultkeep-32.png",
    "../icons/hicolor/32x32/apps/io.github.vaultkeep.vaultkeep.png",
};

// Sets the window manager's icon from the first shipped icon found; without one the window
// keeps the desktop's default. SDL 1.2 takes the icon only before the first video mode.
void SetWindowIcon()
{
    FILE* file = nullptr;
    for (const std::string& folder : Platform::ShippedDataFolders())
        for (const char* name : kIconNames)
            if (file == nullptr)
                file = Platform::OpenFromFolders({folder}, name);
    if (file == nullptr)
        return;
    ImageData* icon = imageloader_load_png(file);
    fclose(file);
    if (icon == nullptr || !imageloader_IsRgba(icon))
    {
        imageloader_destroy(icon);
        return;
    }
    // The loader's bytes are R, G, B, A in memory order.
    const uint32_t red = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0x000000ffu : 0xff000000u;
    const uint32_t green = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0x0000ff00u : 0x00ff0000u;
    const uint32_t blue = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0x00ff0000u : 0x0000ff00u;
    const uint32_t alpha = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0xff000000u : 0x000000ffu;
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(icon->pixels, icon->width, icon->height, 32,
                                                    icon->width * 4, red, green, blue, alpha);
    if (surface != nullptr)
    {
        // SDL copies the pixels into the window manager's icon; the surface can go at once.
        SDL_WM_SetIcon(surface, nullptr);
        SDL_FreeSurface(surface);
    }
    imageloader_destroy(icon);
}
} // namespace

Window::Window(std::string caption, Size size, bool fullscreen)
    : mWindowedSize(size), mDesktopSize(Size::Make(0, 0)), mCaption(caption), mScreen(nullptr),
      mVideoFlags(SDL_HWSURFACE | SDL_OPENGL | SDL_DOUBLEBUF), mFullscreen(fullscreen),
      mPointerPressed(false)
{
    if (fullscreen)
        mVideoFlags |= SDL_FULLSCREEN;
}

Window::~Window() {}

void Window::Initialize()
{
    SDL_WM_SetCaption(mCaption.c_str(), "");
    SetWindowIcon();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info != nullptr)
        mDesktopSize = Size::Make(info->current_w, info->current_h);
    Resize(mFullscreen ? mDesktopSize : mWindowedSize);
}

void Window::Resize(Size size)
{
    int width = size.width < 1 ? 1 : size.width;
    int height = size.height < 1 ? 1 : size.height;
    if (mScreen != nullptr && mScreen->w == width && mScreen->h == height)
        return;
    mScreen = SDL_SetVideoMode(width, height, 32, mVideoFlags);
    if (mScreen == nullptr)
    {
        fprintf(stderr, "Failed to set video mode: %dx%d at %dbpp\n", width, height, 32);
        exit(1);
    }
}

Size Window::GetSize() const
{
    if (mScreen == nullptr)
        return Size::Make(0, 0);
    return Size::Make(mScreen->w, mScreen->h);
}

void Window::ToggleFullscreen()
{
    mFullscreen = !mFullscreen;
    if (mFullscreen)
    {
        mVideoFlags |= SDL_FULLSCREEN;
        Resize(mDesktopSize);
    }
    else
    {
        mVideoFlags &= ~static_cast<uint32_t>(SDL_FULLSCREEN);
        Resize(mWindowedSize);
    }
}

void Window::PointerUpdate(System* system, int x, int y, uint8_t state)
{
    bool nowPressed = (state & 1) != 0;
    int type = 0;
    if (mPointerPressed && !nowPressed)
        type = 2;
    else if (!mPointerPressed && nowPressed)
        type = 1;
    mPointerPressed = nowPressed;
    system->TouchEvent(0, type, x, y);
}

void window_HandleEvent(System* system, Window* window, const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
        system->KeyDown(Platform::TranslateKey(event.key.keysym.sym));
        if (event.key.keysym.sym == SDLK_F5)
            Resources::I->Reload();
        break;
    case SDL_KEYUP:
        system->KeyUp(Platform::TranslateKey(event.key.keysym.sym));
        break;
    case SDL_MOUSEMOTION:
        window->PointerUpdate(system, event.motion.x, event.motion.y, event.motion.state);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        window->PointerUpdate(system, event.button.x, event.button.y, event.button.state);
        break;
    case SDL_ACTIVEEVENT:
    {
        // The keyboard focus and iconifying matter; the pointer leaving the window does not.
        unsigned int what = 0;
        if (event.active.state & SDL_APPINPUTFOCUS)
            what |= System::FocusInput;
        if (event.active.state & SDL_APPACTIVE)
            what |= System::FocusShown;
        if (what != 0)
            system->FocusEvent(event.active.gain, what);
        break;
    }
    case SDL_QUIT:
        mRunning = false;
        break;
    case SDL_VIDEORESIZE:
    {
        window->Resize(Size::Make(event.resize.w, event.resize.h));
        // The projection needs a non-zero extent; pass the clamped size the window really has.
        int width = event.resize.w < 1 ? 1 : event.resize.w;
        int height = event.resize.h < 1 ? 1 : event.resize.h;
        system->SurfaceChanged(width, height);
        break;
    }
    default:
        break;
    }
}

void window_PumpEvents(System* system, Window* window)
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        window_HandleEvent(system, window, event);
}

void window_PumpReplayEvents(System* system, Window* window)
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT || event.type == SDL_VIDEORESIZE)
            window_HandleEvent(system, window, event);
}
