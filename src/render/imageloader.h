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
// As imageloader_load_png, but nothing is logged when it fails: for decoding ahead on another
// thread, where a failure is decoded again (and reported) by the thread that wants the picture.
ImageData* imageloader_LoadPngQuietly(FILE* file);
// The 16 x 16 RGB placeholder: red diagonals and centre lines on dark grey.
ImageData* imageloader_create_placeholder();
// Whether the picture holds 8-bit RGBA pixels (internalFormat GL_RGBA); false for null. For
// callers that read pixels but include no GL header.
bool imageloader_IsRgba(const ImageData* image);
// Frees the pixels and the record; accepts null.
void imageloader_destroy(ImageData* image);
// A copy of image, pixels and all, for a caller that hands it to an owner (the level loader);
// freed with imageloader_destroy.
ImageData* imageloader_Copy(const ImageData* image);

// What a PNG's header chunk says, before any pixel is decoded.
struct ImageHeader
{
    unsigned int width = 0;
    unsigned int height = 0;
    int bitDepth = 0;   // bits a channel (or a palette index): 1, 2, 4, 8 or 16
    int colourType = 0; // the PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
};
// Reads the signature and the header chunk (the first 33 bytes) from the file's current place
// and nothing more; false when they are not those of a PNG. For callers that must know the
// size or the kind of a picture before they decide to decode it.
bool imageloader_ReadHeader(FILE* file, ImageHeader* header);
// As imageloader_load_png, but a picture whose header says more than maxSide pixels on a side
// is refused (null, logged with its size) right after the header, before any pixel memory is
// allocated or any byte past the header is read. header, when not null, gets what the header
// says (zeros when there is none). The level loader and the level checker use it, so that a
// small file claiming a huge picture costs nothing.
ImageData* imageloader_LoadPngWithin(FILE* file, int maxSide, ImageHeader* header);
