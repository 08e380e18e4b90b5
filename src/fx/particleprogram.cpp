// The point-sprite shader program: its locations, attribute formats and point-sprite state.
#include "fx/particleprogram.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "render/glstate.h"

namespace
{
// Like the array switches, a pointer for location -1 is not passed to GL.
void AttribPointer(int location, int size, GLenum type, int stride, void* data)
{
    // Cast to GLuint, -1 would become 4294967295, an index GL rejects with an error.
    if (location >= 0)
        glVertexAttribPointer(static_cast<GLuint>(location), size, type, GL_FALSE, stride, data);
}
} // namespace

ParticleProgram::ParticleProgram(const char* vertexPath, const char* fragmentPath)
    : GProgram(vertexPath, fragmentPath)
{
}

ParticleProgram::~ParticleProgram() {}

bool ParticleProgram::Build()
{
    if (!GProgram::Build())
        return false;
    // Looked up again on every build, because linking may assign different locations. A missing
    // name gives -1, which makes the result false.
    mMvpLoc = GetUniformLocation("u_mvp");
    mPositionLoc = GetAttribLocation("a_position");
    mSizeLoc = GetAttribLocation("a_size");
    mColorLoc = GetAttribLocation("a_color");
    return mMvpLoc >= 0 && mPositionLoc >= 0 && mSizeLoc >= 0 && mColorLoc >= 0;
}

void ParticleProgram::Use()
{
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glEnable(GL_POINT_SPRITE);
    // Must come before the matrix upload, since glUniformMatrix4fv writes to the program that is
    // current.
    GProgram::Use();
    gprogram_EnableArray(mPositionLoc);
    gprogram_EnableArray(mSizeLoc);
    gprogram_EnableArray(mColorLoc);
    Matrix mvp;
    gl_GetModelViewProjection(&mvp);
    // Sent once per Use, so a later matrix change does not reach the shader until the next Use.
    glUniformMatrix4fv(mMvpLoc, 1, GL_FALSE, mvp.m);
}

void ParticleProgram::Unuse()
{
    gprogram_DisableArray(mPositionLoc);
    gprogram_DisableArray(mSizeLoc);
    gprogram_DisableArray(mColorLoc);
    GProgram::Unuse();
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_POINT_SPRITE);
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
}

void ParticleProgram::VertexPointer(void* data, int stride)
{
    // GL keeps the address, not the data, when no buffer is bound, so the array must stay valid
    // until the draw call. The shader's missing z and w read as 0 and 1.
    AttribPointer(mPositionLoc, 2, GL_SHORT, stride, data);
}

void ParticleProgram::SizePointer(void* data, int stride)
{
    AttribPointer(mSizeLoc, 1, GL_SHORT, stride, data);
}

void ParticleProgram::ColorPointer(void* data, int stride)
{
    // With a stride of 10 and a start at byte 6, the second particle's colour is read from byte
    // 16.
    AttribPointer(mColorLoc, 4, GL_UNSIGNED_BYTE, stride, data);
}
