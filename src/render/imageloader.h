// PNG decoding into 8-bit-per-channel pixel buffers, and the placeholder image.
#pragma once

#include <cstdio>

// Decoded pixels, rows top first, tightly packed; allocated by the loader.
struct ImageData
{
    int width;
    int height;
    unsigned int internalFormat; // GL_RGBA, GL_RGB, GL_LUMINANCE or GL_LUMINANCE_ALPHA
    unsigned char* pixels;       // owned
};

// Decodes a PNG from an open file (not closed); null when it is not a PNG or fails to decode.
ImageData* imageloader_load_png(FILE* file);
// The 16 x 16 RGB placeholder: red diagonals and centre lines on dark grey.
ImageData* imageloader_create_placeholder();
// Whether the picture holds 8-bit RGBA pixels (internalFormat GL_RGBA); false for null. For
// callers that read pixels but include no GL header.
bool imageloader_IsRgba(const ImageData* image);
// Frees the pixels and the record; accepts null.
void imageloader_destroy(ImageData* image);
