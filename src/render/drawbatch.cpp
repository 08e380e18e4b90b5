// The shape batch: a growing vertex list drawn through its own program in one call.
#include "render/drawbatch.h"

#include <GL/gl.h>
#include <array>
#include <vector>

#include "render/glstate.h"
#include "render/gprogram.h"
#include "render/layercache.h"
#include "render/resources.h"

namespace
{
// One vertex as the batch program reads it: the position already through the model-view-
// projection of its shape, so that one draw can hold shapes drawn under different matrices
// without carrying the matrix in every vertex.
struct BatchVertex
{
    float x, y;        // clip space; w is 1 and z 0 under the matrices the batch takes
    float u, v, texel; // texel: 1 where the texture's colour is drawn, 0 where the colour is
    float r, g, b, a;  // premultiplied; 0 on textured vertices
};
// The batch program: clip-space positions, texture coordinates with their texel weight, and
// colours.
class BatchProgram : public GProgram
{
public:
    BatchProgram() : GProgram("shaders/batch.vert", "shaders/batch.frag") {}
    bool Build() override
    {
        if (!GProgram::Build())
            return false;
        mPositionLoc = GetAttribLocation("a_position");
        mTexCoordLoc = GetAttribLocation("a_texcoord");
        mColorLoc = GetAttribLocation("a_color");
        mSamplerLoc = GetUniformLocation("s_sampler");
        return mPositionLoc >= 0 && mTexCoordLoc >= 0 && mColorLoc >= 0 && mSamplerLoc >= 0;
    }
    void Use() override
    {
        GProgram::Use();
        for (int location : Locations())
            gprogram_EnableArray(location);
        glUniform1i(mSamplerLoc, 0);
    }
    void Unuse() override
    {
        for (int location : Locations())
            gprogram_DisableArray(location);
        GProgram::Unuse();
    }
    // Points every attribute into the vertex list.
    void Pointers(const BatchVertex* vertices) const
    {
        const int stride = sizeof(BatchVertex);
        Pointer(mPositionLoc, 2, stride, &vertices->x);
        Pointer(mTexCoordLoc, 3, stride, &vertices->u);
        Pointer(mColorLoc, 4, stride, &vertices->r);
    }

private:
    static void Pointer(int location, int components, int stride, const void* data)
    {
        if (location >= 0)
            glVertexAttribPointer(static_cast<GLuint>(location), components, GL_FLOAT, GL_FALSE,
                                  stride, data);
    }
    std::array<int, 3> Locations() const { return {mPositionLoc, mTexCoordLoc, mColorLoc}; }

    int mPositionLoc = -1, mTexCoordLoc = -1, mColorLoc = -1;
    int mSamplerLoc = -1;
};

BatchProgram* sBatchProgram = nullptr; // created on first use, never deleted (as the others)
const Resources* sBuiltFor = nullptr;  // the resource manager the program was registered with
bool sBatchUsable = false;             // the last build succeeded
bool sEnabled = true;
bool sOpen = false;
unsigned int sTexture = 0;          // the texture of the collected textured shapes
bool sHasTexels = false;            // some collected shape samples sTexture
std::vector<BatchVertex> sVertices; // of the collected vertices, in drawing order
long sDrawCalls = 0;

// Builds the program once per resource manager, so that its reload rebuilds it too.
bool ProgramReady()
{
    if (Resources::I == nullptr)
        return false;
    if (sBuiltFor != Resources::I)
    {
        if (sBatchProgram == nullptr)
            sBatchProgram = new BatchProgram();
        sBatchUsable = sBatchProgram->Build();
        sBuiltFor = Resources::I;
        if (Resources::I->GetProgram("batch") == nullptr)
            Resources::I->RegisterProgram("batch", sBatchProgram);
    }
    return sBatchUsable && sBatchProgram->mBuilt;
}

// Whether positions through this matrix can be sent already transformed: w stays 1 and z is
// one value inside the clip volume, as under the screens' orthographic projection. Others
// (a perspective, a depth outside [-1, 1]) are drawn by the standard programs.
bool Flat(const Matrix& mvp)
{
    const float* m = mvp.m;
    return m[3] == 0 && m[7] == 0 && m[15] == 1 && m[2] == 0 && m[6] == 0 && m[14] >= -1 &&
           m[14] <= 1;
}

// A vertex at the position through the matrix, in the order of operations the standard
// programs' vertex stage uses for (x, y, 0, 1), so that each lands on the same pixel.
BatchVertex MakeVertex(Vector position, const Matrix& mvp)
{
    BatchVertex v{};
    const float* m = mvp.m;
    // GL's compiler folds the 0 and 1 of (x, y, 0, 1) and adds the translation first; the same
    // order here, without fused multiply-adds (see the build), gives the same bits.
    v.x = (m[12] + m[0] * position.x) + m[4] * position.y;
    v.y = (m[13] + m[1] * position.x) + m[5] * position.y;
    return v;
}

// Takes the shape's matrix when the batch can carry it; otherwise sends what was collected,
// so that the caller's own draw keeps the order of the picture.
bool Accept(Matrix* mvp)
{
    gl_GetModelViewProjection(mvp);
    if (Flat(*mvp))
        return true;
    drawbatch_Flush();
    return false;
}
} // namespace

bool drawbatch_Begin()
{
    if (sOpen)
        drawbatch_End();
    if (!sEnabled || !ProgramReady())
        return false;
    sOpen = true;
    sVertices.clear();
    sTexture = 0;
    sHasTexels = false;
    return true;
}

void drawbatch_End()
{
    drawbatch_Flush();
    sOpen = false;
}

bool drawbatch_Active()
{
    return sOpen;
}

void drawbatch_Flush()
{
    if (!sOpen || sVertices.empty())
        return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, sTexture);
    sBatchProgram->Pointers(sVertices.data());
    sBatchProgram->Use();
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sVertices.size()));
    sDrawCalls++;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    sVertices.clear();
    sHasTexels = false;
}

bool drawbatch_AddTextured(unsigned int texture, const Vector* positions, const Vector* texcoords,
                           int count)
{
    Matrix mvp;
    if (!Accept(&mvp))
        return false;
    layercache_TouchThrough(mvp, positions, count, sizeof(Vector), 0);
    if (texture != sTexture && sHasTexels)
        drawbatch_Flush();
    sTexture = texture;
    sHasTexels = true;
    for (int i = 0; i < count; i++)
    {
        BatchVertex v = MakeVertex(positions[i], mvp);
        v.u = texcoords[i].x;
        v.v = texcoords[i].y;
        v.texel = 1;
        sVertices.push_back(v);
    }
    return true;
}

bool drawbatch_AddFilled(const Vector* positions, int count, Color color)
{
    Matrix mvp;
    if (!Accept(&mvp))
        return false;
    layercache_TouchThrough(mvp, positions, count, sizeof(Vector), 0);
    for (int i = 0; i < count; i++)
    {
        BatchVertex v = MakeVertex(positions[i], mvp);
        v.r = color.r;
        v.g = color.g;
        v.b = color.b;
        v.a = color.a;
        sVertices.push_back(v);
    }
    return true;
}

bool drawbatch_AddShaded(const Vector* positions, const float* colors, int count)
{
    Matrix mvp;
    if (!Accept(&mvp))
        return false;
    layercache_TouchThrough(mvp, positions, count, sizeof(Vector), 0);
    for (int i = 0; i < count; i++)
    {
        BatchVertex v = MakeVertex(positions[i], mvp);
        v.r = colors[4 * i];
        v.g = colors[4 * i + 1];
        v.b = colors[4 * i + 2];
        v.a = colors[4 * i + 3];
        sVertices.push_back(v);
    }
    return true;
}

void drawbatch_SetEnabled(bool enabled)
{
    if (!enabled && sOpen)
        drawbatch_End();
    sEnabled = enabled;
}

long drawbatch_DrawCalls()
{
    return sDrawCalls;
}
