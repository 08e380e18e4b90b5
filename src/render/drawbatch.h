// Collects the textured and flat-coloured triangles of many small draws, each through the
// model-view-projection of the moment it was added, and sends them to GL in one draw call in
// the order they came, so that the picture is the one the separate draws would have made.
#pragma once

#include "core/mathtypes.h"

// Opens a batch: until drawbatch_End the drawing helpers of render/drawing.h append their
// textured quads, triangles and filled rectangles instead of drawing them, and the helpers
// that cannot be batched (outlines, texts) send what was collected first. Returns false, and
// nothing is collected, when batching is switched off or its program could not be built.
bool drawbatch_Begin();
// Sends what was collected and closes the batch.
void drawbatch_End();
// True between a successful drawbatch_Begin and drawbatch_End.
bool drawbatch_Active();
// Sends what was collected so far (one draw call), keeping the batch open; called before any
// draw that bypasses the batch, so that the order of the picture is kept.
void drawbatch_Flush();

// The Add functions take shapes only while a batch is open, and only under a matrix that
// keeps w at 1 and z inside the clip volume (any the screens use). Under another they send
// what was collected and return false: the caller then draws the shape itself.

// Appends `count` vertices of GL_TRIANGLES sampled from `texture` (a GL texture name); a
// texture other than the batch's sends the batch first.
bool drawbatch_AddTextured(unsigned int texture, const Vector* positions, const Vector* texcoords,
                           int count);
// Appends `count` vertices of GL_TRIANGLES in one premultiplied colour.
bool drawbatch_AddFilled(const Vector* positions, int count, Color color);
// Appends `count` vertices of GL_TRIANGLES with one premultiplied colour (4 floats) per vertex.
bool drawbatch_AddShaded(const Vector* positions, const float* colors, int count);

// Switches batching on (the default) or off; off, drawbatch_Begin refuses and every helper
// draws at once, one call per shape. Tests use it to draw the reference picture.
void drawbatch_SetEnabled(bool enabled);
// How many draw calls the batches have sent since the start (for tests and benchmarks).
long drawbatch_DrawCalls();
