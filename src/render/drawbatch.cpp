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
// One vertex as the batch program reads it.
struct BatchVertex
{
    float x, y;
    float u, v, textured, unused;
    float r, g, b, a;
    float mvp0[4], mvp1[4], mvp3[4];
};

// The batch program: positions, texture coordinates with a texel-or-colour switch, colours and
// three columns of the model-view-projection per vertex.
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
        mMvp0Loc = GetAttribLocation("a_mvp0");
        mMvp1Loc = GetAttribLocation("a_mvp1");
        mMvp3Loc = GetAttribLocation("a_mvp3");
        mSamplerLoc = GetUniformLocation("s_sampler");
        return mPositionLoc >= 0 && mTexCoordLoc >= 0 && mColorLoc >= 0 && mMvp0Loc >= 0 &&
               mMvp1Loc >= 0 && mMvp3Loc >= 0 && mSamplerLoc >= 0;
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
        Pointer(mTexCoordLoc, 4, stride, &vertices->u);
        Pointer(mColorLoc, 4, stride, &vertices->r);
        Pointer(mMvp0Loc, 4, stride, vertices->mvp0);
        Pointer(mMvp1Loc, 4, stride, vertices->mvp1);
        Pointer(mMvp3Loc, 4, stride, vertices->mvp3);
    }

private:
    static void Pointer(int location, int components, int stride, const void* data)
    {
        if (location >= 0)
            glVertexAttribPointer(static_cast<GLuint>(location), components, GL_FLOAT, GL_FALSE,
                                  stride, data);
    }
    std::array<int, 6> Locations() const
    {
        return {mPositionLoc, mTexCoordLoc, mColorLoc, mMvp0Loc, mMvp1Loc, mMvp3Loc};
    }

    int mPositionLoc = -1, mTexCoordLoc = -1, mColorLoc = -1;
    int mMvp0Loc = -1, mMvp1Loc = -1, mMvp3Loc = -1;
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

// A vertex with the current model-view-projection, computed as a program's Use() does.
BatchVertex MakeVertex(Vector position, const Matrix& mvp)
{
    BatchVertex v{};
    v.x = position.x;
    v.y = position.y;
    for (int i = 0; i < 4; i++)
    {
        v.mvp0[i] = mvp.m[i];
        v.mvp1[i] = mvp.m[4 + i];
        v.mvp3[i] = mvp.m[12 + i];
    }
    return v;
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

void drawbatch_AddTextured(unsigned int texture, const Vector* positions, const Vector* texcoords,
                           int count)
{
    layercache_Touch(positions, count, sizeof(Vector), 0);
    if (texture != sTexture && sHasTexels)
        drawbatch_Flush();
    sTexture = texture;
    sHasTexels = true;
    Matrix mvp;
    gl_GetModelViewProjection(&mvp);
    for (int i = 0; i < count; i++)
    {
        BatchVertex v = MakeVertex(positions[i], mvp);
        v.u = texcoords[i].x;
        v.v = texcoords[i].y;
        v.textured = 1;
        sVertices.push_back(v);
    }
}

void drawbatch_AddFilled(const Vector* positions, int count, Color color)
{
    layercache_Touch(positions, count, sizeof(Vector), 0);
    Matrix mvp;
    gl_GetModelViewProjection(&mvp);
    for (int i = 0; i < count; i++)
    {
        BatchVertex v = MakeVertex(positions[i], mvp);
        v.r = color.r;
        v.g = color.g;
        v.b = color.b;
        v.a = color.a;
        sVertices.push_back(v);
    }
}

void drawbatch_AddShaded(const Vector* positions, const float* colors, int count)
{
    layercache_Touch(positions, count, sizeof(Vector), 0);
    Matrix mvp;
    gl_GetModelViewProjection(&mvp);
    for (int i = 0; i < count; i++)
    {
        BatchVertex v = MakeVertex(positions[i], mvp);
        v.r = colors[4 * i];
        v.g = colors[4 * i + 1];
        v.b = colors[4 * i + 2];
        v.a = colors[4 * i + 3];
        sVertices.push_back(v);
    }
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
