// The present step of a scaled window: the picture is drawn at its own size into a texture
// behind a framebuffer object and copied into the window with one scaled blit. Drawing the
// picture at its own size keeps every coordinate, layout and cached layer of the screens as
// they are at the picture's size, and under software GL it costs one window-sized copy instead
// of rasterising every layer at the window's size.
#include "app/present.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/platform.h"

namespace
{
Size sWindow = {0, 0};
Size sPicture = {0, 0};
PictureFit sFit = {0, 0, 0, 0};
bool sScaled = false;
GLuint sFramebuffer = 0; // the offscreen picture's GL names, 0 before the first scaled frame
GLuint sTexture = 0;
Size sTextureSize = {0, 0};
GLuint sMark = 0; // a texture name that only the context present_MarkContext saw knows

bool Made()
{
    return sFramebuffer != 0 && glIsFramebuffer(sFramebuffer) && glIsTexture(sTexture);
}

// Makes (or remakes, after the context changed) the picture's texture and framebuffer; false
// when this GL cannot give them, and then the frame is drawn unscaled into the window.
bool MakeTarget()
{
    if (!Made())
    {
        glGenFramebuffers(1, &sFramebuffer);
        glGenTextures(1, &sTexture);
        sTextureSize = Size::Make(0, 0);
    }
    if (sTextureSize.width != sPicture.width || sTextureSize.height != sPicture.height)
    {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, sTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The window's byte order, as the layer cache keeps its picture: its copies stay plain.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sPicture.width, sPicture.height, 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        glBindFramebuffer(GL_FRAMEBUFFER, sFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sTexture, 0);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete)
            return false;
        sTextureSize = sPicture;
    }
    return true;
}

// Clears one rectangle of the window, given from its top-left corner.
void ClearWindowRect(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    glScissor(x, sWindow.height - y - height, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
}
} // namespace

PictureFit present_Fit(Size window, Size picture)
{
    int w = window.width < 1 ? 1 : window.width;
    int h = window.height < 1 ? 1 : window.height;
    int pw = picture.width < 1 ? 1 : picture.width;
    int ph = picture.height < 1 ? 1 : picture.height;
    PictureFit fit;
    // Compared as products, so that a window of exactly the picture's shape has no bar.
    long long wide = static_cast<long long>(w) * ph;
    long long tall = static_cast<long long>(h) * pw;
    if (wide <= tall)
    {
        fit.width = w;
        fit.height = static_cast<int>((2LL * w * ph + pw) / (2LL * pw)); // rounded
    }
    else
    {
        fit.height = h;
        fit.width = static_cast<int>((2LL * h * pw + ph) / (2LL * ph));
    }
    if (fit.width < 1)
        fit.width = 1;
    if (fit.height < 1)
        fit.height = 1;
    if (fit.width > w)
        fit.width = w;
    if (fit.height > h)
        fit.height = h;
    fit.x = (w - fit.width) / 2;
    fit.y = (h - fit.height) / 2;
    return fit;
}

bool present_MapPoint(const PictureFit& fit, Size picture, int x, int y, int* pictureX,
                      int* pictureY)
{
    int dx = x - fit.x, dy = y - fit.y;
    if (dx < 0 || dy < 0 || dx >= fit.width || dy >= fit.height)
        return false;
    // The picture pixel under the window pixel's centre.
    *pictureX = static_cast<int>((2LL * dx + 1) * picture.width / (2LL * fit.width));
    *pictureY = static_cast<int>((2LL * dy + 1) * picture.height / (2LL * fit.height));
    return true;
}

void present_ClampPoint(const PictureFit& fit, Size picture, int x, int y, int* pictureX,
                        int* pictureY)
{
    int cx = x < fit.x ? fit.x : (x >= fit.x + fit.width ? fit.x + fit.width - 1 : x);
    int cy = y < fit.y ? fit.y : (y >= fit.y + fit.height ? fit.y + fit.height - 1 : y);
    present_MapPoint(fit, picture, cx, cy, pictureX, pictureY);
}

void present_SetWindow(Size window, Size picture)
{
    sWindow = window;
    sPicture = picture;
    sScaled = window.width != picture.width || window.height != picture.height;
    sFit = sScaled ? present_Fit(window, picture) : PictureFit{0, 0, window.width, window.height};
    if (sScaled)
        Platform::SetPictureSize(picture.width, picture.height);
    else
        Platform::SetPictureSize(0, 0);
}

bool present_Scaled()
{
    return sScaled;
}

PictureFit present_CurrentFit()
{
    return sFit;
}

Size present_PictureSize()
{
    return sPicture;
}

Size present_DrawSize(int width, int height)
{
    if (sScaled)
        return sPicture;
    return Size::Make(width, height);
}

void present_BeginFrame()
{
    if (!sScaled)
        return;
    if (!MakeTarget())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, sFramebuffer);
}

void present_EndFrame()
{
    if (!sScaled || sTextureSize.width != sPicture.width || sTextureSize.height != sPicture.height)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only the bars are cleared: the copy covers the rest, and under software GL a clear of
    // the whole window costs as much as the copy.
    glEnable(GL_SCISSOR_TEST);
    ClearWindowRect(0, 0, sWindow.width, sFit.y);
    ClearWindowRect(0, sFit.y + sFit.height, sWindow.width, sWindow.height - sFit.y - sFit.height);
    ClearWindowRect(0, sFit.y, sFit.x, sFit.height);
    ClearWindowRect(sFit.x + sFit.width, sFit.y, sWindow.width - sFit.x - sFit.width, sFit.height);
    glDisable(GL_SCISSOR_TEST);
    // GL counts window rows from the bottom.
    int bottom = sWindow.height - sFit.y - sFit.height;
    bool oneToOne = sFit.width == sPicture.width && sFit.height == sPicture.height;
    glBlitFramebuffer(0, 0, sPicture.width, sPicture.height, sFit.x, bottom, sFit.x + sFit.width,
                      bottom + sFit.height, GL_COLOR_BUFFER_BIT, oneToOne ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void present_MarkContext()
{
    if (sMark != 0 && glIsTexture(sMark))
        return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &sMark);
    // A name only becomes a texture once it is bound.
    glBindTexture(GL_TEXTURE_2D, sMark);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

bool present_ContextLost()
{
    return sMark != 0 && !glIsTexture(sMark);
}
