// Fixed-depth projection and model-view matrix stacks, standing in for the fixed-function
// stacks that OpenGL 2.0 shaders do not have.
#pragma once

#include "render/matrix.h"

extern Matrix m_projection_matrix[16];
extern Matrix m_modelview_matrix[16];
// Current top of each stack; always points into its own array.
extern Matrix* gl_projection;
extern Matrix* gl_modelview;

// Copies the top into the next entry and makes that the top; a full stack is a broken invariant.
Matrix* gl_PushModelView();
// Makes the previous entry the top; popping entry 0 is a broken invariant.
void gl_PopModelView();
Matrix* gl_PushProjection();
void gl_PopProjection();
// out = projection * model-view.
void gl_GetModelViewProjection(Matrix* out);
