// The kept layer: a texture the size of the window behind a framebuffer object, filled by the
// screen's own drawing (or copied from the window) and blitted into the window with nearest
// sampling, so that every pixel is copied as it was drawn. The picture is kept upside down, in
// the window's own byte order: GL stores a window's rows top first and a texture's bottom
// first, and a blit between the two that neither flips nor converts is a plain memory copy for
// the driver, where any other blit draws a textured rectangle over the whole window. A scaled
// window draws into an offscreen picture of its own, a texture: the picture kept for it is
// stored the right way up, for the same reason.
//
// Where the window's back buffer survives the swap, a frame that follows one shown from the
// same picture only needs back what that frame drew over it: the drawing helpers report the
// boxes they draw into, marked in a grid of cells, and the next frame copies those cells.
#include "render/layercache.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/glstate.h"

namespace
{
bool sEnabled = true;
long sCaptures = 0;
GLuint sFramebuffer = 0; // GL names of the kept picture, 0 before the first one
GLuint sTexture = 0;
int sWidth = 0, sHeight = 0;
// The framebuffer drawn into when the capture began: the window's, or the offscreen picture
// of a scaled window. Drawing goes back to it after the capture.
GLint sTarget = 0;
// Whether the kept picture is upside down: it is when it was kept for the window, whose rows
// lie top first. A scaled window's offscreen picture is a texture, stored the same way up as
// the kept one, so a picture kept for it is not.
bool sMirrored = true;

// Putting back only what was drawn over.
constexpr int kCell = 16; // pixels a side of one cell of the drawn-over grid
bool sPartialEnabled = true;
int sBackBufferKept = -1; // -1 until detected or set
long sPartialShows = 0;
long sFrame = 0;             // counts layercache_FrameStart calls
long sShownFrame = -1;       // sFrame at the last Show (or kept window)
long sShownCapture = -1;     // sCaptures at the last Show (or kept window)
GLint sShownTarget = 0;      // the framebuffer of the last Show (or kept window)
bool sTracking = false;      // a picture is in the window and drawing over it counts
bool sCapturing = false;     // between layercache_Begin and layercache_End
bool sAllTouched = false;    // something was drawn where the grid cannot say
int sColumns = 0, sRows = 0; // of the grid, for sWidth x sHeight
// Of sColumns x sRows cells, 1 where drawn over since the last Show, rows bottom first.
std::vector<unsigned char> sTouched;
// A held part (the HUD line): drawn once, left in the window while nothing else draws there.
std::vector<unsigned char> sHeld; // of sColumns x sRows cells the held part was drawn into
std::string sHeldKey;             // what it was drawn from
bool sHeldValid = false;          // the window shows it as drawn, in every held cell
bool sInHeld = false;             // between layercache_BeginHeld and layercache_EndHeld
long sHeldSkips = 0;

// Framebuffer objects and blits are core from GL 3.0 and come with ARB_framebuffer_object.
bool Supported()
{
    static int supported = -1;
    if (supported < 0)
    {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        int major = 0;
        supported = (version != nullptr && std::sscanf(version, "%d", &major) == 1 && major >= 3) ||
                    (extensions != nullptr &&
                     std::strstr(extensions, "GL_ARB_framebuffer_object") != nullptr);
    }
    return supported == 1;
}

// A new GL context (after a reload) no longer knows the names made in the old one.
bool Made()
{
    return sFramebuffer != 0 && glIsFramebuffer(sFramebuffer) && glIsTexture(sTexture);
}

// The framebuffer drawn into now.
GLint DrawTarget()
{
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    return target;
}

// Mesa's software rasterisers draw into a back buffer in memory and copy it out at the swap,
// leaving it as it was; other drivers may exchange buffers, so they are not trusted.
bool BackBufferKept()
{
    if (sBackBufferKept < 0)
    {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        sBackBufferKept = renderer != nullptr && (std::strstr(renderer, "llvmpipe") != nullptr ||
                                                  std::strstr(renderer, "softpipe") != nullptr);
    }
    return sBackBufferKept == 1;
}

// Forgets what was drawn over: the window holds the kept picture as it is.
void StartTracking()
{
    sColumns = (sWidth + kCell - 1) / kCell;
    sRows = (sHeight + kCell - 1) / kCell;
    size_t cells = static_cast<size_t>(sColumns) * static_cast<size_t>(sRows);
    sTouched.assign(cells, 0);
    if (sHeld.size() != cells)
    {
        sHeld.assign(cells, 0);
        sHeldValid = false;
    }
    sAllTouched = false;
    sTracking = true;
    sShownFrame = sFrame;
    sShownCapture = sCaptures;
    sShownTarget = DrawTarget();
}

// Copies window rows [y0, y1) and columns [x0, x1) (GL's window coordinates, bottom first)
// back from the picture, turned the right way up by the copy itself when it is kept upside
// down.
void Restore(int x0, int y0, int x1, int y1)
{
    if (sMirrored)
        glBlitFramebuffer(x0, sHeight - y0, x1, sHeight - y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    else
        glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Copies back every marked cell, in rectangles: runs of cells along a row, joined with the
// same run of the rows above. Returns false, having copied nothing, when most of the window
// was drawn over and one whole copy costs less than many.
bool RestoreCells(const std::vector<unsigned char>& cells)
{
    size_t marked = static_cast<size_t>(std::count(cells.begin(), cells.end(), 1));
    if (marked * 3 > cells.size() * 2)
        return false;
    struct Run
    {
        int x0, x1, y0; // cells; rows y0 up to the current one
    };
    std::vector<Run> open, next; // of the rectangles still growing upwards
    auto flush = [](const Run& r, int yEnd)
    {
        Restore(r.x0 * kCell, r.y0 * kCell, std::min(r.x1 * kCell, sWidth),
                std::min(yEnd * kCell, sHeight));
    };
    for (int y = 0; y <= sRows; y++)
    {
        next.clear();
        size_t o = 0;
        for (int x = 0; y < sRows && x < sColumns;)
        {
            if (!cells[static_cast<size_t>(y) * static_cast<size_t>(sColumns) +
                       static_cast<size_t>(x)])
            {
                x++;
                continue;
            }
            int x0 = x;
            while (x < sColumns && cells[static_cast<size_t>(y) * static_cast<size_t>(sColumns) +
                                         static_cast<size_t>(x)])
                x++;
            // The open runs are in order of x; those ending before this one are finished.
            while (o < open.size() && open[o].x1 <= x0 && !(open[o].x0 == x0 && open[o].x1 == x))
                flush(open[o++], y);
            if (o < open.size() && open[o].x0 == x0 && open[o].x1 == x)
                next.push_back(open[o++]);
            else
                next.push_back({x0, x, y});
        }
        for (; o < open.size(); o++)
            flush(open[o], y);
        open.swap(next);
    }
    return true;
}

// Whether a cell is marked in both grids.
bool Overlap(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] && b[i])
            return true;
    return false;
}

// Forgets the held part: the window no longer shows it (or never did).
void DropHeld()
{
    std::fill(sHeld.begin(), sHeld.end(), 0);
    sHeldValid = false;
}

// Makes (or resizes) the picture's texture and attaches it; false when that fails.
bool Prepare(int width, int height)
{
    if (!sEnabled || width <= 0 || height <= 0 || !Supported())
        return false;
    GLint target = DrawTarget();
    if (!Made())
    {
        glGenFramebuffers(1, &sFramebuffer);
        glGenTextures(1, &sTexture);
        sWidth = sHeight = 0;
    }
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    if (width != sWidth || height != sHeight)
    {
        glBindTexture(GL_TEXTURE_2D, sTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Stored in the window's own byte order, the blit can be a plain copy.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
        sWidth = width;
        sHeight = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sTexture, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        sEnabled = false; // it will not work any better next frame
        return false;
    }
    return true;
}
} // namespace

bool layercache_Begin(int width, int height)
{
    GLint target = DrawTarget();
    if (!Prepare(width, height))
        return false;
    sTarget = target;
    sCaptures++;
    sCapturing = true;
    // Upside down for the window: the projection's y output negated. Every edge of an opaque
    // layer drawn 1:1 lies on whole pixels, so the mirrored drawing covers and samples the same
    // pixels.
    Matrix* projection = gl_PushProjection();
    sMirrored = sTarget == 0;
    if (sMirrored)
        for (int column = 0; column < 4; column++)
            projection->m[4 * column + 1] = -projection->m[4 * column + 1];
    return true;
}

void layercache_End()
{
    gl_PopProjection();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(sTarget));
    sCapturing = false;
}

bool layercache_KeepWindow(int width, int height)
{
    GLint target = DrawTarget();
    if (!Prepare(width, height))
        return false;
    sTarget = target;
    sCaptures++;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(target));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sFramebuffer);
    // Stored as layercache_Begin draws it (upside down for the window), so that Show stays a
    // plain copy.
    sMirrored = target == 0;
    if (sMirrored)
        glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    else
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    // The window holds the picture as it is now.
    DropHeld();
    StartTracking();
    return true;
}

void layercache_Show()
{
    // Into whatever is drawn into now: the window, or a scaled window's offscreen picture,
    // which keeps what was drawn into it from frame to frame.
    GLint target = DrawTarget();
    bool partial = sPartialEnabled && sTracking && !sAllTouched && sFrame == sShownFrame + 1 &&
                   sShownCapture == sCaptures && sShownTarget == target &&
                   (target != 0 || BackBufferKept());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
    if (partial && sHeld.size() == sTouched.size())
    {
        // The held part stays where nothing else drew into its cells; otherwise it goes too
        // and is drawn again.
        sHeldValid = sHeldValid && !Overlap(sHeld, sTouched);
        if (!sHeldValid)
            for (size_t i = 0; i < sHeld.size(); i++)
                sTouched[i] |= sHeld[i];
    }
    if (partial && RestoreCells(sTouched))
        sPartialShows++;
    else
    {
        Restore(0, 0, sWidth, sHeight);
        sHeldValid = false;
    }
    if (!sHeldValid)
        std::fill(sHeld.begin(), sHeld.end(), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    StartTracking();
}

HeldStep layercache_BeginHeld(const std::string& key)
{
    sInHeld = false;
    GLint target = DrawTarget();
    if (!sTracking || target != sShownTarget || sHeld.size() != sTouched.size())
        return HeldStep::Draw;
    if (sHeldValid && (sAllTouched || Overlap(sHeld, sTouched)))
    {
        // Something this frame drew under the held part, which is already in the window:
        // the frame starts again from the whole picture.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
        Restore(0, 0, sWidth, sHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        std::fill(sTouched.begin(), sTouched.end(), 0);
        DropHeld();
        return HeldStep::Again;
    }
    if (sHeldValid && key == sHeldKey)
    {
        sHeldSkips++;
        return HeldStep::Shown;
    }
    if (sHeldValid)
    {
        // Changed, over cells nothing else drew into this frame: put them back first.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
        if (!RestoreCells(sHeld))
            Restore(0, 0, sWidth, sHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    }
    DropHeld();
    sHeldKey = key;
    sInHeld = true;
    return HeldStep::Draw;
}

void layercache_EndHeld()
{
    if (sInHeld)
        sHeldValid = true;
    sInHeld = false;
}

long layercache_HeldSkips()
{
    return sHeldSkips;
}

void layercache_WindowChanged()
{
    sTracking = false;
    DropHeld();
}

void layercache_FrameStart(bool cleared)
{
    sFrame++;
    if (cleared)
        sTracking = false; // the window no longer holds what was shown
}

void layercache_Touch(const void* xy, int count, int stride, float margin)
{
    if (!sTracking || sCapturing || count <= 0 || sAllTouched)
        return;
    Matrix mvp;
    gl_GetModelViewProjection(&mvp);
    layercache_TouchThrough(mvp, xy, count, stride, margin);
}

void layercache_TouchThrough(const Matrix& mvp, const void* xy, int count, int stride, float margin)
{
    if (!sTracking || sCapturing || count <= 0 || sAllTouched)
        return;
    const char* at = static_cast<const char*>(xy);
    float x0 = HUGE_VALF, y0 = HUGE_VALF, x1 = -HUGE_VALF, y1 = -HUGE_VALF;
    for (int i = 0; i < count; i++, at += stride)
    {
        float p[2];
        std::memcpy(p, at, sizeof(p));
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    // The box's corners in window pixels (GL's, bottom first), through the same matrix the
    // programs use; an orthographic projection keeps the box a box.
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    float wx0 = HUGE_VALF, wy0 = HUGE_VALF, wx1 = -HUGE_VALF, wy1 = -HUGE_VALF;
    for (const auto& c : corners)
    {
        float cx = mvp.m[0] * c[0] + mvp.m[4] * c[1] + mvp.m[12];
        float cy = mvp.m[1] * c[0] + mvp.m[5] * c[1] + mvp.m[13];
        float cw = mvp.m[3] * c[0] + mvp.m[7] * c[1] + mvp.m[15];
        float wx = (cx / cw + 1) * 0.5f * static_cast<float>(sWidth);
        float wy = (cy / cw + 1) * 0.5f * static_cast<float>(sHeight);
        if (!(cw > 0) || !std::isfinite(wx) || !std::isfinite(wy))
        {
            sAllTouched = true;
            return;
        }
        wx0 = std::min(wx0, wx);
        wx1 = std::max(wx1, wx);
        wy0 = std::min(wy0, wy);
        wy1 = std::max(wy1, wy);
    }
    // One pixel more on every side for rounding, lines and filtering.
    float m = margin + 1;
    if (wx1 + m < 0 || wy1 + m < 0 || wx0 - m >= static_cast<float>(sWidth) ||
        wy0 - m >= static_cast<float>(sHeight))
        return;
    int c0 = std::max(0, static_cast<int>(std::floor((wx0 - m) / kCell)));
    int c1 = std::min(sColumns - 1, static_cast<int>(std::floor((wx1 + m) / kCell)));
    int r0 = std::max(0, static_cast<int>(std::floor((wy0 - m) / kCell)));
    int r1 = std::min(sRows - 1, static_cast<int>(std::floor((wy1 + m) / kCell)));
    std::vector<unsigned char>& grid = sInHeld ? sHeld : sTouched;
    for (int r = r0; r <= r1; r++)
        std::fill_n(grid.begin() + static_cast<long>(r) * sColumns + c0, c1 - c0 + 1, 1);
}

void layercache_SetBackBufferKept(bool kept)
{
    sBackBufferKept = kept ? 1 : 0;
}

void layercache_SetPartialEnabled(bool enabled)
{
    sPartialEnabled = enabled;
}

long layercache_PartialShows()
{
    return sPartialShows;
}

void layercache_SetEnabled(bool enabled)
{
    sEnabled = enabled;
}

long layercache_Captures()
{
    return sCaptures;
}
