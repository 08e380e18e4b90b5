// The kept layer: a texture the size of the window behind a framebuffer object, filled by the
// screen's own drawing and blitted into the window with nearest sampling, so that every pixel
// is copied as it was drawn. The picture is kept upside down, in the window's own byte order:
// GL stores a window's rows top first and a texture's bottom first, and a blit between the
// two that neither flips nor converts is a plain memory copy for the driver, where any other
// blit draws a textured rectangle over the whole window.
#include "render/layercache.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cstdio>
#include <cstring>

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
// Whether the kept picture is upside down: it is when it is copied into the window. A scaled
// window's offscreen picture is a texture, stored the same way up as the kept one.
bool sMirrored = true;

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
} // namespace

bool layercache_Begin(int width, int height)
{
    if (!sEnabled || width <= 0 || height <= 0 || !Supported())
        return false;
    if (!Made())
    {
        glGenFramebuffers(1, &sFramebuffer);
        glGenTextures(1, &sTexture);
        sWidth = sHeight = 0;
    }
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &sTarget);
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
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(sTarget));
        sEnabled = false; // it will not work any better next frame
        return false;
    }
    sCaptures++;
    // Upside down: the projection's y output negated. Every edge of an opaque layer drawn 1:1
    // lies on whole pixels, so the mirrored drawing covers and samples the same pixels.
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
}

void layercache_Show()
{
    // Into whatever is drawn into now: the window, or a scaled window's offscreen picture.
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sFramebuffer);
    // Turned the right way up by the copy itself, when it was kept upside down.
    glBlitFramebuffer(0, sMirrored ? sHeight : 0, sWidth, sMirrored ? 0 : sHeight, 0, 0, sWidth,
                      sHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

void layercache_SetEnabled(bool enabled)
{
    sEnabled = enabled;
}

long layercache_Captures()
{
    return sCaptures;
}
