// Test helper: the size of a pixel in the image loader's formats, for tests and fuzzers that
// walk decoded pixels.
#pragma once

#include <GL/gl.h>

namespace vktest
{
// Bytes per pixel of one of the loader's four formats (GL_RGBA, GL_RGB, GL_LUMINANCE_ALPHA,
// GL_LUMINANCE); 0 for anything else.
inline int BytesPerPixel(unsigned int internalFormat)
{
    switch (internalFormat)
    {
    case GL_RGBA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_LUMINANCE:
        return 1;
    default:
        return 0;
    }
}
} // namespace vktest
