// PNG encoding of 8-bit RGBA pixels with fixed settings, shared by the data generator and the
// level editor so that both write the same bytes for the same pixels.
#pragma once

#include <string>

// Writes width x height pixels (rows top first, 4 bytes R, G, B, A each, tightly packed) as an
// 8-bit RGBA PNG at path. The bytes depend on the pixels alone. Returns false, with the reason
// in *error when error is not null, when the file cannot be made or written.
bool pngwriter_Write(const std::string& path, int width, int height, const unsigned char* rgba,
                     std::string* error = nullptr);
