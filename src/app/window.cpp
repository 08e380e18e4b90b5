// The SDL window with its GL context, and the event pump that feeds the System.
#include "app/window.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <string>

#include "app/present.h"
#include "app/system.h"
#include "core/options.h"
#include "core/platform.h"
#include "render/imageloader.h"
#include "render/layercache.h"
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

Window* sActive = nullptr; // the program's window, made by window_FromOptions; not owned

// The window manager may resize a window, not a full-screen one.
const uint32_t kWindowedFlags = SDL_RESIZABLE;

// Whether a key press is one of the full-screen toggles: F11, or Return with Alt held.
bool IsFullscreenKey(const SDL_keysym& key)
{
    return key.sym == SDLK_F11 || (key.sym == SDLK_RETURN && (key.mod & KMOD_ALT) != 0);
}

// A Return whose press toggled full screen: its release is not delivered either.
bool sReturnSwallowed = false;
} // namespace

Window::Window(std::string caption, Size size, bool fullscreen)
    : mWindowedSize(size), mDesktopSize(Size::Make(0, 0)), mCaption(caption), mScreen(nullptr),
      mVideoFlags(SDL_HWSURFACE | SDL_OPENGL | SDL_DOUBLEBUF), mFullscreen(fullscreen),
      mPointerPressed(false), mPictureSize(size), mPressOnBar(false), mResized(false),
      mContextLost(false)
{
    if (fullscreen)
        mVideoFlags |= SDL_FULLSCREEN;
    else
        mVideoFlags |= kWindowedFlags;
}

Window::~Window()
{
    if (sActive == this)
        sActive = nullptr;
}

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
    // On a small desktop the window would run off the screen: it opens at the largest size
    // of its shape that fits, and the picture is scaled down into it.
    if (mDesktopSize.width > 0 && mDesktopSize.height > 0 &&
        (mWindowedSize.width > mDesktopSize.width || mWindowedSize.height > mDesktopSize.height))
    {
        PictureFit fit = present_Fit(mDesktopSize, mWindowedSize);
        mWindowedSize = Size::Make(fit.width, fit.height);
    }
    Resize(mFullscreen ? mDesktopSize : mWindowedSize);
}

void Window::Resize(Size size)
{
    SetMode(size, false);
}

void Window::SetMode(Size size, bool force)
{
    int width = size.width < 1 ? 1 : size.width;
    int height = size.height < 1 ? 1 : size.height;
    if (!force && mScreen != nullptr && mScreen->w == width && mScreen->h == height)
        return;
    bool hadMode = mScreen != nullptr;
    mScreen = SDL_SetVideoMode(width, height, 32, mVideoFlags);
    if (mScreen == nullptr)
    {
        fprintf(stderr, "Failed to set video mode: %dx%d at %dbpp\n", width, height, 32);
        exit(1);
    }
    // Some platforms make a new GL context with a new video mode; the old one's objects are
    // then gone and must be made again.
    if (hadMode && present_ContextLost())
        mContextLost = true;
    present_MarkContext();
    present_SetWindow(Size::Make(mScreen->w, mScreen->h), mPictureSize);
    // A new mode's buffers hold nothing of the last frame.
    layercache_WindowChanged();
}

void Window::NoteResized(Size size)
{
    if (mFullscreen || size.width < 1 || size.height < 1)
        return;
    mWindowedSize = size;
    mResized = true;
}

bool Window::TakeContextLost()
{
    bool lost = mContextLost;
    mContextLost = false;
    return lost;
}

Size Window::GetSize() const
{
    if (mScreen == nullptr)
        return Size::Make(0, 0);
    return Size::Make(mScreen->w, mScreen->h);
}

void Window::ToggleFullscreen()
{
    // The mode is set even when the sizes are equal (a desktop of the window's size): the
    // flags are what changes.
    mFullscreen = !mFullscreen;
    if (mFullscreen)
    {
        mVideoFlags |= SDL_FULLSCREEN;
        mVideoFlags &= ~kWindowedFlags;
        SetMode(mDesktopSize, true);
    }
    else
    {
        mVideoFlags &= ~static_cast<uint32_t>(SDL_FULLSCREEN);
        mVideoFlags |= kWindowedFlags;
        SetMode(mWindowedSize, true);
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
    if (!present_Scaled())
    {
        system->TouchEvent(0, type, x, y);
        return;
    }
    PictureFit fit = present_CurrentFit();
    int px = 0, py = 0;
    bool onPicture = present_MapPoint(fit, mPictureSize, x, y, &px, &py);
    if (mPressOnBar)
    {
        if (type == 2)
            mPressOnBar = false;
        return;
    }
    if (!onPicture)
    {
        if (type == 1)
        {
            mPressOnBar = true;
            return;
        }
        // A hover over a bar touches nothing; a drag from the picture stays at its edge, so
        // that its release still arrives.
        if (type == 0 && !mPointerPressed)
            return;
        present_ClampPoint(fit, mPictureSize, x, y, &px, &py);
    }
    system->TouchEvent(0, type, px, py);
}

Window* window_FromOptions(std::string caption, Size picture)
{
    Properties* video = Options.GetSection("Video");
    bool fullscreen = video->GetInt("Fullscreen", 0) != 0;
    Window* window = new Window(caption, picture, fullscreen);
    int width = video->GetInt("WindowWidth", 0);
    int height = video->GetInt("WindowHeight", 0);
    if (width > 0 && height > 0)
        window->SetWindowedSize(Size::Make(width, height));
    sActive = window;
    return window;
}

void window_SaveToOptions(const Window* window)
{
    if (window == nullptr)
        return;
    Properties* video = Options.GetSection("Video");
    bool changed = false;
    if ((video->GetInt("Fullscreen", 0) != 0) != window->IsFullscreen())
    {
        video->Set("Fullscreen", window->IsFullscreen() ? 1 : 0);
        changed = true;
    }
    if (window->WasResized())
    {
        Size size = window->GetWindowedSize();
        video->Set("WindowWidth", size.width);
        video->Set("WindowHeight", size.height);
        changed = true;
    }
    if (changed)
        Options.Save();
}

void window_PreloadGlDriver()
{
    // The library SDL opens for its GL context, with the flags it uses.
    void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
    if (gl == nullptr)
        return;
    // Mesa keeps its drivers in "dri" beside the GL library unless told otherwise. The software
    // rasteriser's file is also the hardware drivers' of the same build (hard links to one
    // library), so loading it once loads what a hardware driver uses too. Mesa's loader opens
    // it with these flags and finds it already in place.
    std::string folder;
    const char* given = getenv("LIBGL_DRIVERS_PATH");
    link_map* map = nullptr;
    if (given != nullptr && given[0] != 0)
    {
        folder = given;
        folder = folder.substr(0, folder.find(':'));
    }
    else if (dlinfo(gl, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr)
    {
        folder = map->l_name;
        folder = folder.substr(0, folder.rfind('/') + 1) + "dri";
    }
    if (!folder.empty())
        dlopen((folder + "/swrast_dri.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
}

Window* window_Active()
{
    return sActive;
}

namespace
{
void SetFullscreen(System* system, Window* window, bool fullscreen)
{
    // A window without a video mode (the event tests' own) has nothing to switch.
    if (window == nullptr || window->GetSize().width == 0 || window->IsFullscreen() == fullscreen)
        return;
    window->ToggleFullscreen();
    if (window->TakeContextLost())
        system->SurfaceCreated();
    Size size = window->GetSize();
    system->SurfaceChanged(size.width, size.height);
}
} // namespace

void window_SetFullscreen(System* system, bool fullscreen)
{
    SetFullscreen(system, sActive, fullscreen);
}

void window_HandleEvent(System* system, Window* window, const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
        if (IsFullscreenKey(event.key.keysym))
        {
            // Alt+Return is not also a Return for the screen (the title would start a level).
            if (event.key.keysym.sym == SDLK_RETURN)
                sReturnSwallowed = true;
            else
                system->KeyDown(Platform::TranslateKey(event.key.keysym.sym));
            SetFullscreen(system, window, !window->IsFullscreen());
            break;
        }
        system->KeyDown(Platform::TranslateKey(event.key.keysym.sym));
        if (event.key.keysym.sym == SDLK_F5)
            Resources::I->Reload();
        break;
    case SDL_KEYUP:
        if (event.key.keysym.sym == SDLK_RETURN && sReturnSwallowed)
        {
            sReturnSwallowed = false;
            break;
        }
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
        window->NoteResized(Size::Make(event.resize.w, event.resize.h));
        window->Resize(Size::Make(event.resize.w, event.resize.h));
        if (window->TakeContextLost())
            system->SurfaceCreated();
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

// Live keys, mouse and focus are taken off the queue and dropped, so they cannot mix with the
// recorded input, while closing and resizing still work.
void window_PumpReplayEvents(System* system, Window* window)
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT || event.type == SDL_VIDEORESIZE)
            window_HandleEvent(system, window, event);
}
