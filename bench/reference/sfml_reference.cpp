// The reference renderer of the frame benchmarks: draws a screen dumped by "vk_bench
// --vk_dump_scene" with SFML, one draw per recorded shape (a sprite, a rectangle, the map as
// one vertex array, the text as one), the same textures premultiplied and the same blending,
// so that the game's frame can be set against what a plain general-purpose 2D library spends
// on the same picture. Never part of the game.
//   vk_sfml_reference --frames N SCENE    draws N frames (clear, draw, display, glFinish) and
//                                         prints the median wall time of one frame
//   vk_sfml_reference --idle SECONDS SCENE  draws with a 16 ms limiter, as the game's loop
//                                         does, and prints the processor time per second
//   vk_sfml_reference --strong ...        the same, drawn as a careful SFML program would: the
//                                         bottom layers (background and map) drawn once, kept in a
//                                         texture and copied into the window with one
//                                         blit, every other draw merged in order into as few
//                                         vertex arrays as their textures, blends and shaders allow
// The blit and framebuffer calls of GL 3.0, which Mesa's library exports.
#define GL_GLEXT_PROTOTYPES
#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>

#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// One recorded draw call.
struct Shape
{
    sf::VertexArray vertices;
    const sf::Texture* texture = nullptr; // not owned
    bool distanceField = false;
    sf::BlendMode blend{sf::BlendMode::One, sf::BlendMode::OneMinusSrcAlpha}; // premultiplied
};

// The blend factor of a GL enum value, as a particle pass names it.
sf::BlendMode::Factor Factor(int value)
{
    switch (value)
    {
    case 0:
        return sf::BlendMode::Zero;
    case 0x300:
        return sf::BlendMode::SrcColor;
    case 0x301:
        return sf::BlendMode::OneMinusSrcColor;
    case 0x302:
        return sf::BlendMode::SrcAlpha;
    case 0x303:
        return sf::BlendMode::OneMinusSrcAlpha;
    case 0x304:
        return sf::BlendMode::DstAlpha;
    case 0x305:
        return sf::BlendMode::OneMinusDstAlpha;
    case 0x306:
        return sf::BlendMode::DstColor;
    case 0x307:
        return sf::BlendMode::OneMinusDstColor;
    default:
        return sf::BlendMode::One;
    }
}

// The distance-field edge of the game's text shader, with SFML's built-in inputs.
const char* const kDistanceField = R"(#version 120
uniform sampler2D texture;
void main()
{
    float d = texture2D(texture, gl_TexCoord[0].xy).a;
    float w = max(0.75 * fwidth(d), 1.0 / 4096.0);
    gl_FragColor = gl_Color * clamp((d - 0.5) / w + 0.5, 0.0, 1.0);
}
)";

sf::Uint8 Byte(float v)
{
    return static_cast<sf::Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Loads the picture from assets/ and premultiplies it, as the game's textures are.
bool LoadTexture(sf::Texture* texture, const std::string& name, bool repeat, bool smooth)
{
    sf::Image image;
    if (!image.loadFromFile("assets/" + name))
        return false;
    sf::Vector2u size = image.getSize();
    for (unsigned y = 0; y < size.y; y++)
        for (unsigned x = 0; x < size.x; x++)
        {
            sf::Color c = image.getPixel(x, y);
            int a = c.a + 1;
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>((a * c.r) >> 8),
                                     static_cast<sf::Uint8>((a * c.g) >> 8),
                                     static_cast<sf::Uint8>((a * c.b) >> 8), c.a));
        }
    if (!texture->loadFromImage(image))
        return false;
    texture->setRepeated(repeat);
    texture->setSmooth(smooth);
    return true;
}

bool ReadScene(const char* path, std::map<std::string, std::unique_ptr<sf::Texture>>* textures,
               std::vector<Shape>* shapes)
{
    std::ifstream in(path);
    if (!in)
    {
        fprintf(stderr, "vk_sfml_reference: cannot read %s\n", path);
        return false;
    }
    std::string word;
    while (in >> word)
    {
        if (word == "window")
        {
            int w, h;
            in >> w >> h;
        }
        else if (word == "texture")
        {
            std::string name;
            int repeat, smooth;
            in >> name >> repeat >> smooth;
            std::unique_ptr<sf::Texture> texture(new sf::Texture());
            if (!LoadTexture(texture.get(), name, repeat != 0, smooth != 0))
                return false;
            (*textures)[name] = std::move(texture);
        }
        else if (word == "draw")
        {
            std::string kind, primitive, name;
            int count;
            in >> kind >> primitive >> name >> count;
            Shape shape;
            shape.distanceField = kind == "distancefield";
            if (kind == "particle")
            {
                // A particle pass: textured, tinted per vertex, with its own blend.
                int source, destination;
                in >> source >> destination;
                shape.blend = sf::BlendMode(Factor(source), Factor(destination));
            }
            if (name != "-")
            {
                auto found = textures->find(name);
                if (found == textures->end())
                    return false;
                shape.texture = found->second.get();
            }
            shape.vertices.setPrimitiveType(primitive == "triangles" ? sf::Triangles
                                            : primitive == "strip"   ? sf::TriangleStrip
                                                                     : sf::LineStrip);
            sf::Vector2u size = shape.texture ? shape.texture->getSize() : sf::Vector2u(1, 1);
            for (int i = 0; i < count; i++)
            {
                float x, y, u, v, r, g, b, a;
                in >> x >> y >> u >> v >> r >> g >> b >> a;
                shape.vertices.append(sf::Vertex(sf::Vector2f(x, y),
                                                 sf::Color(Byte(r), Byte(g), Byte(b), Byte(a)),
                                                 sf::Vector2f(u * size.x, v * size.y)));
            }
            if (primitive == "loop" && count > 0)
                shape.vertices.append(shape.vertices[0]);
            shapes->push_back(shape);
        }
        else
        {
            fprintf(stderr, "vk_sfml_reference: unknown record '%s'\n", word.c_str());
            return false;
        }
    }
    return true;
}

void DrawShapes(sf::RenderWindow* window, const std::vector<Shape>& shapes, sf::Shader* shader)
{
    for (const Shape& shape : shapes)
    {
        sf::RenderStates states(shape.blend);
        states.texture = shape.texture;
        if (shape.distanceField)
        {
            shader->setUniform("texture", sf::Shader::CurrentTexture);
            states.shader = shader;
        }
        window->draw(shape.vertices, states);
    }
}

void DrawFrame(sf::RenderWindow* window, const std::vector<Shape>& shapes, sf::Shader* shader)
{
    window->clear(sf::Color::Black);
    DrawShapes(window, shapes, shader);
    window->display();
}

// The strong form: the bottom layers kept, the rest merged.
struct Strong
{
    GLuint texture = 0;     // the kept layers, upside down, in the window's byte order
    GLuint framebuffer = 0; // over that texture
    bool hasLayers = false;
    std::vector<Shape> merged; // in drawing order
    sf::Texture atlas;         // the atlas with white rows below it, where it has no white
};

// The leading background and map draws: the shapes with the background's texture, and the
// first one with the atlas that is more than one quad (the map's tiles).
size_t BottomLayerCount(const std::vector<Shape>& shapes,
                        const std::map<std::string, std::unique_ptr<sf::Texture>>& textures)
{
    auto background = textures.find("background.png");
    auto tiles = textures.find("tiles.png");
    size_t count = 0;
    for (const Shape& shape : shapes)
    {
        if (background != textures.end() && shape.texture == background->second.get())
            count++;
        else if (tiles != textures.end() && shape.texture == tiles->second.get() &&
                 shape.vertices.getVertexCount() > 6)
            return count + 1;
        else
            return 0;
    }
    return 0;
}

bool SameStates(const Shape& a, const Shape& b)
{
    return a.texture == b.texture && a.distanceField == b.distanceField && a.blend == b.blend;
}

// Appends a shape's triangles (a four-vertex strip as its two triangles, in GL's order).
void AppendTriangles(sf::VertexArray* to, const Shape& shape)
{
    const sf::VertexArray& v = shape.vertices;
    if (shape.vertices.getPrimitiveType() == sf::TriangleStrip)
    {
        for (size_t i = 2; i < v.getVertexCount(); i++)
        {
            bool even = i % 2 == 0;
            to->append(v[even ? i - 2 : i - 1]);
            to->append(v[even ? i - 1 : i - 2]);
            to->append(v[i]);
        }
        return;
    }
    for (size_t i = 0; i < v.getVertexCount(); i++)
        to->append(v[i]);
}

// The centre of a texel of `texture` whose 3 x 3 neighbourhood is opaque white, so that linear
// filtering there returns white: untextured shapes sample it and merge with the sprites.
bool FindWhiteTexel(const sf::Texture& texture, sf::Vector2f* at)
{
    sf::Image image = texture.copyToImage();
    sf::Vector2u size = image.getSize();
    for (unsigned y = 1; y + 1 < size.y; y++)
        for (unsigned x = 1; x + 1 < size.x; x++)
        {
            bool white = true;
            for (int dy = -1; dy <= 1 && white; dy++)
                for (int dx = -1; dx <= 1 && white; dx++)
                    white = image.getPixel(x + dx, y + dy) == sf::Color::White;
            if (white)
            {
                *at = sf::Vector2f(x + 0.5f, y + 0.5f);
                return true;
            }
        }
    return false;
}

bool MakeStrong(const std::vector<Shape>& shapes,
                const std::map<std::string, std::unique_ptr<sf::Texture>>& textures,
                sf::RenderWindow* window, Strong* strong)
{
    size_t bottom = BottomLayerCount(shapes, textures);
    if (bottom > 0)
    {
        // Drawn into the window once and copied into a texture as the game keeps its layers:
        // upside down and in the window's byte order, so that the copy back every frame is a
        // plain memory copy for Mesa.
        sf::Vector2u size = window->getSize();
        int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        window->setActive(true);
        window->clear(sf::Color::Black);
        for (size_t i = 0; i < bottom; i++)
        {
            sf::RenderStates states(shapes[i].blend);
            states.texture = shapes[i].texture;
            window->draw(shapes[i].vertices, states);
        }
        glGenTextures(1, &strong->texture);
        glBindTexture(GL_TEXTURE_2D, strong->texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &strong->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, strong->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, strong->texture,
                               0);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        window->resetGLStates(); // SFML's own record of the bound texture is stale
        if (!complete)
            return false;
        strong->hasLayers = true;
    }
    auto tiles = textures.find("tiles.png");
    sf::Vector2f white;
    const sf::Texture* atlas = tiles != textures.end() ? tiles->second.get() : nullptr;
    bool hasWhite = atlas != nullptr && FindWhiteTexel(*atlas, &white);
    if (atlas != nullptr && !hasWhite)
    {
        // As a careful developer would: white texels added to the atlas, below its cells (the
        // texture coordinates are in texels, so every sprite keeps its own).
        sf::Image image = atlas->copyToImage();
        sf::Vector2u size = image.getSize();
        sf::Image padded;
        padded.create(size.x, size.y + 4, sf::Color::White);
        padded.copy(image, 0, 0);
        if (!strong->atlas.loadFromImage(padded))
            return false;
        strong->atlas.setSmooth(atlas->isSmooth());
        strong->atlas.setRepeated(atlas->isRepeated());
        white = sf::Vector2f(size.x / 2.0f, size.y + 2.0f);
        hasWhite = true;
    }
    for (size_t i = bottom; i < shapes.size(); i++)
    {
        Shape shape = shapes[i];
        if (hasWhite && shape.texture == nullptr && !shape.distanceField &&
            shape.vertices.getPrimitiveType() != sf::LineStrip &&
            shape.blend == sf::BlendMode(sf::BlendMode::One, sf::BlendMode::OneMinusSrcAlpha))
        {
            shape.texture = atlas;
            for (size_t v = 0; v < shape.vertices.getVertexCount(); v++)
                shape.vertices[v].texCoords = white;
        }
        if (shape.texture == atlas && strong->atlas.getSize().x > 0)
            shape.texture = &strong->atlas;
        bool lines = shape.vertices.getPrimitiveType() == sf::LineStrip;
        if (lines || strong->merged.empty() || !SameStates(strong->merged.back(), shape) ||
            strong->merged.back().vertices.getPrimitiveType() != sf::Triangles)
        {
            Shape next = shape;
            if (!lines)
            {
                next.vertices.clear();
                next.vertices.setPrimitiveType(sf::Triangles);
                AppendTriangles(&next.vertices, shape);
            }
            strong->merged.push_back(next);
        }
        else
            AppendTriangles(&strong->merged.back().vertices, shape);
    }
    return true;
}

void DrawStrongFrame(sf::RenderWindow* window, Strong* strong, sf::Shader* shader)
{
    if (strong->hasLayers)
    {
        sf::Vector2u size = window->getSize();
        int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        window->setActive(true);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, strong->framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, h, w, 0, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    else
        window->clear(sf::Color::Black);
    DrawShapes(window, strong->merged, shader);
    window->display();
}

double ProcessSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}
} // namespace

int main(int argc, char** argv)
{
    bool strongForm = argc > 1 && strcmp(argv[1], "--strong") == 0;
    if (strongForm)
    {
        argc--;
        argv++;
    }
    if (argc != 4 || (strcmp(argv[1], "--frames") != 0 && strcmp(argv[1], "--idle") != 0))
    {
        fprintf(stderr,
                "usage: vk_sfml_reference [--strong] --frames N SCENE | --idle SECONDS SCENE\n");
        return 2;
    }
    bool idle = strcmp(argv[1], "--idle") == 0;
    double amount = atof(argv[2]);
    // VK_REFERENCE_GAME_BUFFERS=1 asks for the buffers the game's window asks for (16 bits of
    // depth, 8 of stencil); by default SFML's own choice, none.
    sf::ContextSettings settings;
    const char* gameBuffers = getenv("VK_REFERENCE_GAME_BUFFERS");
    if (gameBuffers != nullptr && strcmp(gameBuffers, "1") == 0)
    {
        settings.depthBits = 16;
        settings.stencilBits = 8;
    }
    sf::RenderWindow window(sf::VideoMode(1280, 768), "reference", sf::Style::Titlebar, settings);
    window.setVerticalSyncEnabled(false);
    std::map<std::string, std::unique_ptr<sf::Texture>> textures; // by name, owned
    std::vector<Shape> shapes;                                    // in drawing order
    if (!ReadScene(argv[3], &textures, &shapes))
        return 1;
    sf::Shader shader;
    if (!shader.loadFromMemory(kDistanceField, sf::Shader::Fragment))
        return 1;
    Strong strong;
    if (strongForm && !MakeStrong(shapes, textures, &window, &strong))
        return 1;
    size_t draws = strongForm ? strong.merged.size() + (strong.hasLayers ? 1 : 0) : shapes.size();
    auto frame = [&]()
    {
        if (strongForm)
            DrawStrongFrame(&window, &strong, &shader);
        else
            DrawFrame(&window, shapes, &shader);
    };

    using Clock = std::chrono::steady_clock;
    if (!idle)
    {
        int frames = std::max(1, static_cast<int>(amount));
        for (int i = 0; i < 10; i++)
            frame();
        glFinish();
        std::vector<double> times; // of one frame each, in ms
        for (int i = 0; i < frames; i++)
        {
            auto start = Clock::now();
            frame();
            glFinish();
            times.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        printf("shapes %zu frame_ms %.3f draws %zu\n", shapes.size(), times[times.size() / 2],
               draws);
        return 0;
    }
    for (int i = 0; i < 60; i++)
        frame();
    auto end = Clock::now() + std::chrono::duration<double>(amount);
    double cpu0 = ProcessSeconds();
    auto wall0 = Clock::now();
    long frames = 0;
    while (Clock::now() < end)
    {
        auto start = Clock::now();
        sf::Event event;
        while (window.pollEvent(event))
        {
        }
        frame();
        frames++;
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        if (elapsed.count() <= 15)
            std::this_thread::sleep_for(std::chrono::milliseconds(16 - elapsed.count()));
    }
    double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    printf("shapes %zu cpu_ms_per_s %.1f frames_per_s %.1f draws %zu\n", shapes.size(),
           (ProcessSeconds() - cpu0) * 1000 / wall, frames / wall, draws);
    return 0;
}
