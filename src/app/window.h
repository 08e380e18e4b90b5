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
    // Stores the caption and size; opens nothing.
    Window(std::string caption, Size size, bool fullscreen);
    ~Window();

    // Sets the caption, the shipped icon and the GL attributes, reads the desktop size, sets the
    // first video mode.
    void Initialize();
    // Sets a new video mode of that size (each side at least 1); an equal size does nothing.
    // A failure prints the mode and exits with status 1.
    void Resize(Size size);
    // The current surface size, or (0, 0) before the first video mode.
    Size GetSize() const;
    void ToggleFullscreen();
    // Turns the button state of a pointer event into a press, move or release of pointer 0 for
    // the System, remembering whether the button was held; the event translation calls it.
    void PointerUpdate(System* system, int x, int y, uint8_t state);

private:
    Size mWindowedSize;
    Size mDesktopSize;
    std::string mCaption;
    SDL_Surface* mScreen; // SDL owns it
    uint32_t mVideoFlags;
    bool mFullscreen;
    bool mPointerPressed; // whether pointer 0 is held; shared by button and motion events
};

// Drains SDL's event queue into the System (pointer 0, key codes, focus, resize, close; F5
// reloads).
void window_PumpEvents(System* system, Window* window);
// During a replay: drains SDL's event queue, but only the close request and a resize have
// their effect; the recorded input stands in for the rest.
void window_PumpReplayEvents(System* system, Window* window);
// Translates one SDL event; the pump calls it for each event it polls.
void window_HandleEvent(System* system, Window* window, const SDL_Event& event);
