// Free functions that draw textured quads, filled and outlined rectangles and circle outlines
// through the standard programs, in the current model-view space (window pixels, y down).
#pragma once

#include "core/mathtypes.h"

struct Texture;

// All of these need the standard programs built and no buffer bound to GL_ARRAY_BUFFER: the
// vertices are client memory. While a shape batch is open (render/drawbatch.h) the quads,
// triangles and filled rectangles join it, and the others send it before they draw.

// A quad with whatever texture is bound to GL_TEXTURE_2D; corners in Quad order (top-left,
// top-right, bottom-left, bottom-right) for both positions and texture coordinates.
void DrawTexturedQuad(const Quad* positions, const Quad* texcoords);
// Binds the texture, then draws as above.
void DrawTexturedQuad(const Texture* texture, const Quad* positions, const Quad* texcoords);
// The rectangle (position, size) with the given texture coordinates.
void DrawTexturedQuad(const Texture* texture, Vector position, Vector size, const Quad* texcoords);
// The whole texture stretched over the rectangle, upright: texture (0, 0) at the top-left.
void DrawTexture(const Texture* texture, Vector position, Vector size);
// `count` vertices of GL_TRIANGLES from the texture (bound and left bound).
void DrawTexturedTriangles(const Texture* texture, const Vector* positions, const Vector* texcoords,
                           int count);
// `count` vertices of GL_TRIANGLES with a premultiplied colour (4 floats) per vertex.
void DrawShadedTriangles(const Vector* positions, const float* colors, int count);
// A filled rectangle in one colour.
void DrawFilledRect(Vector position, Vector size, Color color);
void DrawFilledRect(int x, int y, int width, int height, Color color);
// A one-pixel outline through (x, y), (x + width, y), (x + width, y + height), (x, y + height).
void DrawRect(int x, int y, int width, int height, Color color);
// A closed outline of `segments` vertices, the first at angle 0 (right of the centre), then
// clockwise on screen; segments <= 0 draws nothing.
void DrawCircle(Color color, Vector center, float radius, int segments);
// The same in white.
void DrawCircle(Vector center, float radius, int segments);

class ColorTexture2DProgram;
struct Vbo;
// Draws a laid-out text from its vertex buffer (interleaved position and texture-coordinate
// Vectors, vectorCount of them) with the text origin at position, snapped to whole pixels, and
// scaled about it. The program's colour is set by the caller; the buffer is unbound after.
void DrawTextBuffer(ColorTexture2DProgram* program, unsigned int texture, const Vbo* vbo,
                    int vectorCount, Vector position, float scale);
