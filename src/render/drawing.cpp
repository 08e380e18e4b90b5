// The basic shapes of the game, each one glDrawArrays with vertices built on the spot.
#include "render/drawing.h"

#include <GL/gl.h>
#include <cmath>
#include <vector>

#include "render/glstate.h"
#include "render/gprogram.h"
#include "render/resources.h"

void DrawTexturedQuad(const Quad* positions, const Quad* texcoords)
{
    // The setters only record attribute state, so they take the data as it stands.
    gl_TextureProg->VertexPointer(const_cast<Quad*>(positions));
    gl_TextureProg->TexCoordPointer(const_cast<Quad*>(texcoords));
    gl_TextureProg->Use();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void DrawTexturedQuad(const Texture* texture, const Quad* positions, const Quad* texcoords)
{
    glBindTexture(GL_TEXTURE_2D, texture->id);
    DrawTexturedQuad(positions, texcoords);
}

void DrawTexturedQuad(const Texture* texture, Vector position, Vector size, const Quad* texcoords)
{
    Quad positions(position, size);
    DrawTexturedQuad(texture, &positions, texcoords);
}

void DrawTexture(const Texture* texture, Vector position, Vector size)
{
    DrawTexturedQuad(texture, position, size, &Quad::One);
}

void DrawFilledRect(Vector position, Vector size, Color color)
{
    Quad positions(position, size);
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
    std::vector<Vector> vertices; // of the outline's corners
    vertices.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; i++)
    {
        float angle = static_cast<float>(6.283185307179586 / segments * i);
        float c = static_cast<float>(std::cos(static_cast<double>(angle)));
        float s = static_cast<float>(std::sin(static_cast<double>(angle)));
        vertices.push_back(Vector(center.x + radius * c, center.y + radius * s));
    }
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
    gl_PushModelView();
    Matrix::translate(gl_modelview, roundf(position.x), roundf(position.y), 0);
    Matrix::scale(gl_modelview, scale, scale, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindBuffer(GL_ARRAY_BUFFER, vbo->id);
    program->VertexPointer(reinterpret_cast<void*>(0), 16);
    program->TexCoordPointer(reinterpret_cast<void*>(8), 16);
    program->Use();
    glDrawArrays(GL_TRIANGLES, 0, vectorCount / 2);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl_PopModelView();
}
