// The program's single SDL 1.2 window with its OpenGL context, and the translation of SDL
// events into System calls.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Surface;
union SDL_Event;
class System;

// Integer width and height in pixels.
struct Size
{
    int width;
    int height;
    static Size Make(int width, int height) { return Size{width, height}; }
};

class Window
{
public:
    // Stores the caption and size; opens nothing. The size is also the picture's: the game
    // draws its screens at that size, and a window of any other size shows them scaled.
    Window(std::string caption, Size size, bool fullscreen);
    ~Window();

    // Sets the caption, the shipped icon and the GL attributes, reads the desktop size, sets the
    // first video mode. A windowed size that does not fit the desktop becomes the largest of
    // its shape that does.
    void Initialize();
    // Sets a new video mode of that size (each side at least 1); an equal size does nothing.
    // A failure prints the mode and exits with status 1.
    void Resize(Size size);
    // The current surface size, or (0, 0) before the first video mode.
    Size GetSize() const;
    // Switches between the windowed size and full screen at the desktop's size; F11 and
    // Alt+Return call it through the event translation, the options screen through
    // window_SetFullscreen.
    void ToggleFullscreen();
    // Turns the button state of a pointer event into a press, move or release of pointer 0 for
    // the System, remembering whether the button was held; the event translation calls it.
    // Window pixels become picture pixels; a press on a bar beside a scaled picture, its drag
    // and its release reach nothing, and a drag begun on the picture is held at its edge.
    void PointerUpdate(System* system, int x, int y, uint8_t state);

    // The windowed size to open at, instead of the constructor's (a remembered size); called
    // before Initialize.
    void SetWindowedSize(Size size) { mWindowedSize = size; }
    // The window manager resized the window: a windowed size is remembered for the next
    // toggle and the next start. The event translation calls it before Resize.
    void NoteResized(Size size);
    bool IsFullscreen() const { return mFullscreen; }
    Size GetWindowedSize() const { return mWindowedSize; }
    // Whether the window manager has resized the window since the start.
    bool WasResized() const { return mResized; }
    // Whether the last video mode replaced the GL context (its textures and programs are
    // gone); reading it clears it.
    bool TakeContextLost();

private:
    // Sets the video mode with the current flags, even for an equal size when force is set.
    void SetMode(Size size, bool force);

    Size mWindowedSize;
    Size mDesktopSize;
    std::string mCaption;
    SDL_Surface* mScreen; // SDL owns it
    uint32_t mVideoFlags;
    bool mFullscreen;
    bool mPointerPressed; // whether pointer 0 is held; shared by button and motion events
    Size mPictureSize;    // the size the screens are drawn at: the constructor's size
    bool mPressOnBar;     // a press began on a bar: it and its drag reach nothing
    bool mResized;
    bool mContextLost;
};

// The program's window as the options' Video section asks for it: Fullscreen=1 opens in full
// screen, WindowWidth and WindowHeight (both positive) give the windowed size instead of the
// picture's. The entry calls it before Initialize.
Window* window_FromOptions(std::string caption, Size picture); // owned by the caller
// At shutdown: writes the window's full-screen state and its resized windowed size to the
// Video section and saves the options, when either changed during the run.
void window_SaveToOptions(const Window* window);
// Loads the GL library and the Mesa driver file that the first video mode will open, so that
// a thread can do that work while the main thread connects to the display; the driver is
// left loaded for the context to find. Does nothing where there is no such file.
void window_PreloadGlDriver();
// The window window_FromOptions made (the program's), or null: headless runs have none, and
// in-process tests make their own windows, which the options screen leaves alone.
Window* window_Active();
// Puts the active window into full screen or back, and lays the projection out again; does
// nothing without a window or when it is already so. The options screen's check box calls it.
void window_SetFullscreen(System* system, bool fullscreen);

// Drains SDL's event queue into the System (pointer 0, key codes, focus, resize, close; F5
// reloads).
void window_PumpEvents(System* system, Window* window);
// During a replay: drains SDL's event queue, but only the close request and a resize have
// their effect; the recorded input stands in for the rest.
void window_PumpReplayEvents(System* system, Window* window);
// Translates one SDL event; the pump calls it for each event it polls.
void window_HandleEvent(System* system, Window* window, const SDL_Event& event);
