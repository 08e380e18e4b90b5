// Writes a drawn screen as a list of its draw calls, in window pixels, for the reference
// renderer (bench/reference/sfml_reference.cpp): "vk_bench --vk_dump_scene=<units>,<file>" dumps
// the busy level's frame as the frame benchmark draws it, "--vk_dump_scene=level1,<file>" level 1
// at its 300th update, "--vk_dump_scene=title,<file>" the title
// screen. While recording, every glDrawArrays of the engine is noted (this program's own
// definition stands in front of the GL library's and passes every call on), with its program,
// texture, vertices and colours; the level is drawn the straightforward way, one draw call per
// shape, so the reference draws one sprite or rectangle per object as a simple renderer would.
#include <GL/gl.h>
#include <GL/glext.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

#include "app/system.h"
#include "benchsupport.h"
#include "core/platform.h"
#include "drawreference.h"
#include "fx/particleprogram.h"
#include "game/screens/gamestate.h"
#include "render/glstate.h"
#include "render/gprogram.h"
#include "render/resources.h"
#include "text/bmfont.h"
#include "text/fontcache.h"

namespace
{
FILE* sScene = nullptr;                // open while recording
std::vector<const Texture*> sTextures; // of the textures the screens draw with, not owned

struct Attribute
{
    std::vector<float> data; // `components` floats per vertex
    int components = 0;
};

// The vertices `first` to `first + count` of an enabled attribute array, from client memory
// or from the bound buffer.
Attribute ReadAttribute(int location, int components, int first, int count)
{
    Attribute out;
    out.components = components;
    if (location < 0)
        return out;
    void* pointer = nullptr;
    GLint stride = 0, buffer = 0;
    glGetVertexAttribPointerv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_POINTER,
                              &pointer);
    glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING,
                        &buffer);
    if (stride == 0)
        stride = components * 4;
    // With a buffer bound the pointer is an offset into it: interleaved attributes (a text's
    // positions and texture coordinates) start at different offsets of the same buffer.
    if (first + count <= 0)
        return out;
    // Up to the last component of the last vertex, no further: the array may end there.
    size_t bytes = static_cast<size_t>(first + count - 1) * stride + components * 4;
    std::vector<unsigned char> raw(bytes);
    if (buffer != 0)
    {
        GLint bound = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
        glGetBufferSubData(GL_ARRAY_BUFFER, reinterpret_cast<GLintptr>(pointer),
                           static_cast<GLsizeiptr>(bytes), raw.data());
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bound));
    }
    else
        memcpy(raw.data(), pointer, bytes);
    for (int i = first; i < first + count; i++)
        for (int k = 0; k < components; k++)
        {
            float v;
            memcpy(&v, raw.data() + static_cast<size_t>(i) * stride + 4 * k, 4);
            out.data.push_back(v);
        }
    return out;
}

std::string BoundTextureName()
{
    GLint id = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &id);
    for (const Texture* t : sTextures)
        if (t->id == static_cast<unsigned int>(id))
            return t->name;
    fprintf(stderr, "vk_bench: a draw with a texture the scene dump does not know\n");
    exit(1);
}

// A particle pass: points from client memory (two shorts of position, a short of size, four
// bytes of colour each), written as two triangles per point in window pixels with the blend
// of the pass, as a renderer without point sprites draws them.
void RecordParticles(ParticleProgram* program, GLint first, GLsizei count)
{
    void* pointers[3] = {nullptr, nullptr, nullptr};
    GLint strides[3] = {0, 0, 0};
    int locations[3] = {program->mPositionLoc, program->mSizeLoc, program->mColorLoc};
    for (int k = 0; k < 3; k++)
    {
        glGetVertexAttribPointerv(static_cast<GLuint>(locations[k]), GL_VERTEX_ATTRIB_ARRAY_POINTER,
                                  &pointers[k]);
        glGetVertexAttribiv(static_cast<GLuint>(locations[k]), GL_VERTEX_ATTRIB_ARRAY_STRIDE,
                            &strides[k]);
    }
    GLint source = GL_ONE, destination = GL_ONE_MINUS_SRC_ALPHA;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    Matrix mvp;
    gl_GetModelViewProjection(&mvp);
    Vector size = Platform::GetSize();
    fprintf(sScene, "draw particle triangles %s %d %d %d\n", BoundTextureName().c_str(), 6 * count,
            source, destination);
    for (int i = first; i < first + count; i++)
    {
        int16_t xy[2], side;
        unsigned char rgba[4];
        memcpy(xy, static_cast<char*>(pointers[0]) + i * strides[0], sizeof xy);
        memcpy(&side, static_cast<char*>(pointers[1]) + i * strides[1], sizeof side);
        memcpy(rgba, static_cast<char*>(pointers[2]) + i * strides[2], sizeof rgba);
        const float* m = mvp.m;
        float cx = m[0] * xy[0] + m[4] * xy[1] + m[12], cy = m[1] * xy[0] + m[5] * xy[1] + m[13];
        float cw = m[3] * xy[0] + m[7] * xy[1] + m[15];
        float wx = (cx / cw + 1) * 0.5f * size.x, wy = (1 - cy / cw) * 0.5f * size.y;
        float h = side * 0.5f;
        const float corners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
            fprintf(sScene, "%.4f %.4f %.6f %.6f %.4f %.4f %.4f %.4f\n", wx + c[0] * h,
                    wy + c[1] * h, (c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f, rgba[0] / 255.0f,
                    rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
    }
}

void Record(GLenum mode, GLint first, GLsizei count)
{
    if (ParticleProgram* particles = dynamic_cast<ParticleProgram*>(m_last_program))
    {
        if (mode == GL_POINTS)
        {
            RecordParticles(particles, first, count);
            return;
        }
    }

    const char* kind = nullptr;
    int position = -1, texcoord = -1, color = -1;
    float rgba[4] = {1, 1, 1, 1};
    GProgram* program = m_last_program;
    if (program == gl_TextureProg)
    {
        kind = "texture";
        position = gl_TextureProg->mPositionLoc;
        texcoord = gl_TextureProg->mTexCoordLoc;
    }
    else if (program == gl_DistanceFieldProg)
    {
        kind = "distancefield";
        position = gl_DistanceFieldProg->mPositionLoc;
        texcoord = gl_DistanceFieldProg->mTexCoordLoc;
        float c[4] = {gl_DistanceFieldProg->mR, gl_DistanceFieldProg->mG, gl_DistanceFieldProg->mB,
                      gl_DistanceFieldProg->mA};
        memcpy(rgba, c, sizeof c);
    }
    else if (program == gl_ColorProg)
    {
        kind = "color";
        position = gl_ColorProg->mPositionLoc;
        glGetUniformfv(gl_ColorProg->mProgram, gl_ColorProg->mColorLoc, rgba);
    }
    else if (program == gl_FullColorProg)
    {
        kind = "color";
        position = gl_FullColorProg->mPositionLoc;
        color = gl_FullColorProg->mColorLoc;
    }
    if (kind == nullptr)
    {
        fprintf(stderr, "vk_bench: a draw with a program the scene dump does not know\n");
        exit(1);
    }
    const char* primitive = mode == GL_TRIANGLES        ? "triangles"
                            : mode == GL_TRIANGLE_STRIP ? "strip"
                            : mode == GL_LINE_LOOP      ? "loop"
                                                        : nullptr;
    if (primitive == nullptr)
    {
        fprintf(stderr, "vk_bench: a primitive the scene dump does not know: 0x%x\n", mode);
        exit(1);
    }
    Attribute p = ReadAttribute(position, 2, first, count);
    Attribute t = ReadAttribute(texcoord, 2, first, count);
    Attribute c = ReadAttribute(color, 4, first, count);
    Matrix mvp;
    gl_GetModelViewProjection(&mvp);
    Vector size = Platform::GetSize();
    fprintf(sScene, "draw %s %s %s %d\n", kind, primitive,
            std::strcmp(kind, "color") == 0 ? "-" : BoundTextureName().c_str(), count);
    for (int i = 0; i < count; i++)
    {
        float x = p.data[2 * i], y = p.data[2 * i + 1];
        const float* m = mvp.m;
        float cx = m[0] * x + m[4] * y + m[12], cy = m[1] * x + m[5] * y + m[13];
        float cw = m[3] * x + m[7] * y + m[15];
        float wx = (cx / cw + 1) * 0.5f * size.x, wy = (1 - cy / cw) * 0.5f * size.y;
        float u = t.data.empty() ? 0 : t.data[2 * i], v = t.data.empty() ? 0 : t.data[2 * i + 1];
        const float* col = c.data.empty() ? rgba : &c.data[4 * i];
        fprintf(sScene, "%.4f %.4f %.6f %.6f %.4f %.4f %.4f %.4f\n", wx, wy, u, v, col[0], col[1],
                col[2], col[3]);
    }
}

typedef void (*DrawArraysFunction)(GLenum, GLint, GLsizei);
} // namespace

// Stands in front of the GL library's entry point for the whole benchmark program.
extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    static DrawArraysFunction real =
        reinterpret_cast<DrawArraysFunction>(dlsym(RTLD_NEXT, "glDrawArrays"));
    if (sScene != nullptr && count > 0)
        Record(mode, first, count);
    real(mode, first, count);
}

namespace vkbench
{
bool DumpScene(const char* what, const char* path)
{
    Env();
    sScene = fopen(path, "w");
    if (sScene == nullptr)
    {
        perror(path);
        return false;
    }
    fprintf(sScene, "window 1280 768\n");
    GameState* game = Game();
    sTextures = {*game->mTilesTexture, *game->mBackgroundTexture,
                 *fontcache_GetBmFont("stardos_stencil_bold_314.fnt")->mTexture};
    // The particle passes' sprite, loaded by the level's effects (this finds their record).
    // Held for the whole run, so that the record stays the one the effects draw with; never
    // dropped, as the resources are gone by the time statics are destroyed.
    static TexRef* particle =
        new TexRef(Resources::I->LoadTexture("particle.png", GL_CLAMP_TO_EDGE, GL_LINEAR));
    sTextures.push_back(**particle);
    for (const Texture* t : sTextures)
        fprintf(sScene, "texture %s %d %d\n", t->name, t->wrap == GL_REPEAT,
                t->filter == GL_LINEAR);
    if (std::strcmp(what, "title") == 0)
        Title()->Draw();
    else if (std::strcmp(what, "level1") == 0)
    {
        // Level 1 a few seconds into play, untouched, as the processor-time probe sees it.
        game->LoadLevel(1);
        for (int i = 0; i < 300 && game->mStatus == StatusPlaying; i++)
            game->Update(0.016f);
        vktest::ReferenceDraw(game);
    }
    else
    {
        SetUpBusyLevel(game, atoi(what), 300);
        vktest::ReferenceDraw(game);
    }
    bool ok = fclose(sScene) == 0;
    sScene = nullptr;
    return ok;
}
} // namespace vkbench
