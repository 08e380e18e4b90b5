// The basic shapes of the game, each one glDrawArrays with vertices built on the spot.
#include "render/drawing.h"

#include <GL/gl.h>
#include <cmath>
#include <vector>

#include "render/drawbatch.h"
#include "render/glstate.h"
#include "render/gprogram.h"
#include "render/layercache.h"
#include "render/resources.h"

namespace
{
// The two triangles a four-vertex strip is made of, in the order GL forms them.
void StripToTriangles(const Vector* strip, Vector* triangles)
{
    // The shared edge is 1-2. The second triangle starts at 2 rather than 1, which keeps both
    // triangles winding the same way.
    static const int kOrder[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; i++)
        triangles[i] = strip[kOrder[i]];
}

unsigned int BoundTexture()
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    return static_cast<unsigned int>(bound);
}

// Adds the quad to the open batch; false when the batch cannot take it.
bool BatchQuad(unsigned int texture, const Quad* positions, const Quad* texcoords)
{
    Vector p[6], t[6];
    StripToTriangles(positions->v, p);
    StripToTriangles(texcoords->v, t);
    return drawbatch_AddTextured(texture, p, t, 6);
}

// Draws the quad at once with the bound texture, through the texture program.
void DrawQuadNow(const Quad* positions, const Quad* texcoords)
{
    // The setters only record attribute state, so they take the data as it stands.
    layercache_Touch(positions->v, 4, sizeof(Vector), 0);
    gl_TextureProg->VertexPointer(const_cast<Quad*>(positions));
    gl_TextureProg->TexCoordPointer(const_cast<Quad*>(texcoords));
    gl_TextureProg->Use();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
} // namespace

void DrawTexturedQuad(const Quad* positions, const Quad* texcoords)
{
    if (drawbatch_Active() && BatchQuad(BoundTexture(), positions, texcoords))
        return;
    DrawQuadNow(positions, texcoords);
}

void DrawTexturedQuad(const Texture* texture, const Quad* positions, const Quad* texcoords)
{
    glBindTexture(GL_TEXTURE_2D, texture->id);
    if (drawbatch_Active() && BatchQuad(texture->id, positions, texcoords))
        return;
    DrawQuadNow(positions, texcoords);
}

void DrawTexturedQuad(const Texture* texture, Vector position, Vector size, const Quad* texcoords)
{
    // A local quad is enough: the batch copies the vertices, and the direct path draws from them
    // before this call returns.
    Quad positions(position, size);
    DrawTexturedQuad(texture, &positions, texcoords);
}

void DrawTexture(const Texture* texture, Vector position, Vector size)
{
    DrawTexturedQuad(texture, position, size, &Quad::One);
}

void DrawTexturedTriangles(const Texture* texture, const Vector* positions, const Vector* texcoords,
                           int count)
{
    glBindTexture(GL_TEXTURE_2D, texture->id);
    if (drawbatch_Active() && drawbatch_AddTextured(texture->id, positions, texcoords, count))
        return;
    layercache_Touch(positions, count, sizeof(Vector), 0);
    gl_TextureProg->VertexPointer(const_cast<Vector*>(positions));
    gl_TextureProg->TexCoordPointer(const_cast<Vector*>(texcoords));
    gl_TextureProg->Use();
    glDrawArrays(GL_TRIANGLES, 0, count);
}

void DrawShadedTriangles(const Vector* positions, const float* colors, int count)
{
    if (drawbatch_Active() && drawbatch_AddShaded(positions, colors, count))
        return;
    layercache_Touch(positions, count, sizeof(Vector), 0);
    gl_FullColorProg->VertexPointer(const_cast<Vector*>(positions));
    gl_FullColorProg->ColorPointer(const_cast<float*>(colors));
    gl_FullColorProg->Use();
    glDrawArrays(GL_TRIANGLES, 0, count);
}

void DrawFilledRect(Vector position, Vector size, Color color)
{
    Quad positions(position, size);
    if (drawbatch_Active())
    {
        Vector p[6];
        StripToTriangles(positions.v, p);
        if (drawbatch_AddFilled(p, 6, color))
            return;
    }
    layercache_Touch(positions.v, 4, sizeof(Vector), 0);
    gl_ColorProg->VertexPointer(&positions);
    gl_ColorProg->Use();
    // The colour is a uniform of the current program, so it follows Use().
    gl_ColorProg->SetColor(color.r, color.g, color.b, color.a);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void DrawFilledRect(int x, int y, int width, int height, Color color)
{
    DrawFilledRect(Vector(static_cast<float>(x), static_cast<float>(y)),
                   Vector(static_cast<float>(width), static_cast<float>(height)), color);
}

void DrawRect(int x, int y, int width, int height, Color color)
{
    // Around the rectangle, not in Quad order.
    Vector corners[4] = {
        Vector(static_cast<float>(x), static_cast<float>(y)),
        Vector(static_cast<float>(x + width), static_cast<float>(y)),
        Vector(static_cast<float>(x + width), static_cast<float>(y + height)),
        Vector(static_cast<float>(x), static_cast<float>(y + height)),
    };
    drawbatch_Flush();
    layercache_Touch(corners, 4, sizeof(Vector), 1);
    gl_ColorProg->VertexPointer(corners);
    gl_ColorProg->Use();
    gl_ColorProg->SetColor(color.r, color.g, color.b, color.a);
    glDrawArrays(GL_LINE_LOOP, 0, 4);
}

void DrawCircle(Color color, Vector center, float radius, int segments)
{
    // A negative count would be a GL error (which ends the process) and no vertex list.
    if (segments <= 0)
        return;
    drawbatch_Flush();
    std::vector<Vector> vertices; // of the outline's corners
    vertices.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; i++)
    {
        float angle = static_cast<float>(6.283185307179586 / segments * i);
        float c = static_cast<float>(std::cos(static_cast<double>(angle)));
        float s = static_cast<float>(std::sin(static_cast<double>(angle)));
        vertices.push_back(Vector(center.x + radius * c, center.y + radius * s));
    }
    layercache_Touch(vertices.data(), segments, sizeof(Vector), 1);
    gl_ColorProg->VertexPointer(vertices.data());
    gl_ColorProg->Use();
    gl_ColorProg->SetColor(color.r, color.g, color.b, color.a);
    glDrawArrays(GL_LINE_LOOP, 0, segments);
}

void DrawCircle(Vector center, float radius, int segments)
{
    DrawCircle(Color::White, center, radius, segments);
}

void DrawTextBuffer(ColorTexture2DProgram* program, unsigned int texture, const Vbo* vbo,
                    int vectorCount, Vector position, float scale)
{
    drawbatch_Flush();
    gl_PushModelView();
    Matrix::translate(gl_modelview, roundf(position.x), roundf(position.y), 0);
    Matrix::scale(gl_modelview, scale, scale, 1);
    // Positions and texture coordinates alternate in the buffer's own copy.
    layercache_Touch(vbo->data, vectorCount / 2, 2 * sizeof(Vector), 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindBuffer(GL_ARRAY_BUFFER, vbo->id);
    program->VertexPointer(reinterpret_cast<void*>(0), 16);
    program->TexCoordPointer(reinterpret_cast<void*>(8), 16);
    program->Use();
    glDrawArrays(GL_TRIANGLES, 0, vectorCount / 2);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl_PopModelView();
}
