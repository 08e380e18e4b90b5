/*
 * Times four patterns of drawing rectangles and textured quads in a prepared level and prints
 * milliseconds to stderr, so runs of one kind can be set against alternating ones. Static
 * initialisation registers the function under a name, and the body runs when the bench calls it.
 * The glFinish that closes one pattern also leaves the queue empty for the next.
 */
#include "benchsupport.h"
#include "drawing.h"
#include "gamestate.h"
#include "gprogram.h"
#include "resources.h"
#include <GL/gl.h>
#include <chrono>
#include <cstdio>
namespace
{
double Ms(std::chrono::steady_clock::time_point a)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}
void Exp()
{
    GameState* g = vkbench::Game();
    vkbench::SetUpBusyLevel(g, 10, 0);
    Quad tex(0, 0, 0.1f, 0.1f);
    for (int rep = 0; rep < 2; rep++)
    {
        glFinish();
        auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; i++)
            DrawFilledRect(Vector(i % 1000, 100), Vector(24, 6), Color::Green);
        // Waits until GL has completed the queued draws; without it the time would cover little
        // more than submitting them.
        glFinish();
        fprintf(stderr, "1000 rects same program: %.2f ms\n", Ms(t));
        t = std::chrono::steady_clock::now();
        glBindTexture(GL_TEXTURE_2D, g->mTilesTexture->id);
        for (int i = 0; i < 1000; i++)
        {
            Quad p(Vector(i % 1000, 200), Vector(22, 22));
            DrawTexturedQuad(&p, &tex);
        }
        glFinish();
        fprintf(stderr, "1000 textured quads same program: %.2f ms\n", Ms(t));
        t = std::chrono::steady_clock::now();
        // Two draws per pass keep the total at 1000, comparable with the loops above.
        for (int i = 0; i < 500; i++)
        {
            Quad p(Vector(i % 1000, 300), Vector(22, 22));
            DrawTexturedQuad(&p, &tex);
            DrawFilledRect(Vector(i % 1000, 330), Vector(24, 6), Color::Green);
        }
        glFinish();
        fprintf(stderr, "500 x (quad + rect) alternating: %.2f ms\n", Ms(t));
        t = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; i++)
        {
            // Even i draws black and odd i green, so the colour changes at every call.
            DrawFilledRect(Vector(i % 1000, 400), Vector(24, 6),
                           (i & 1) ? Color::Green : Color::Black);
        }
        glFinish();
        fprintf(stderr, "1000 rects alternating colour: %.2f ms\n", Ms(t));
    }
}
const bool k = vkbench::RegisterCount("zzexp", Exp);
} // namespace
