// The projection and model-view matrix stacks.
#include "render/glstate.h"

#include "core/vkassert.h"

// Keeps two separate 16-entry stacks whose tops are plain pointers: a push duplicates the top, so
// later edits leave the entry below untouched, and a pop steps back to it.
Matrix m_projection_matrix[16];
Matrix m_modelview_matrix[16];
Matrix* gl_projection = &m_projection_matrix[0];
Matrix* gl_modelview = &m_modelview_matrix[0];

Matrix* gl_PushModelView()
{
    // Entry 0 is the base, so 15 pushes fit before this fires.
    VK_ASSERT(gl_modelview != &m_modelview_matrix[15]);
    gl_modelview[1] = gl_modelview[0];
    gl_modelview++;
    return gl_modelview;
}

void gl_PopModelView()
{
    VK_ASSERT(gl_modelview != &m_modelview_matrix[0]);
    gl_modelview--;
}

Matrix* gl_PushProjection()
{
    VK_ASSERT(gl_projection != &m_projection_matrix[15]);
    gl_projection[1] = gl_projection[0];
    gl_projection++;
    return gl_projection;
}

void gl_PopProjection()
{
    VK_ASSERT(gl_projection != &m_projection_matrix[0]);
    gl_projection--;
}

void gl_GetModelViewProjection(Matrix* out)
{
    Matrix::multiply(out, gl_modelview, gl_projection);
}
