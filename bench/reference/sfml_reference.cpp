// The reference renderer of the frame benchmarks: draws a screen dumped by "vk_bench
// --vk_dump_scene" with SFML, one draw per recorded shape (a sprite, a rectangle, the map as
// one vertex array, the text as one), the same textures premultiplied and the same blending,
// so that the game's frame can be set against what a plain general-purpose 2D library spends
// on the same picture. Never part of the game.
//   vk_sfml_reference --frames N SCENE    draws N frames (clear, draw, display, glFinish) and
//                                         prints the median wall time of one frame
//   vk_sfml_reference --idle SECONDS SCENE  draws with a 16 ms limiter, as the game's loop
//                                         does, and prints the processor time per second
#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>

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

void DrawFrame(sf::RenderWindow* window, const std::vector<Shape>& shapes, sf::Shader* shader)
{
    window->clear(sf::Color::Black);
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
    if (argc != 4 || (strcmp(argv[1], "--frames") != 0 && strcmp(argv[1], "--idle") != 0))
    {
        fprintf(stderr, "usage: %s --frames N SCENE | --idle SECONDS SCENE\n", argv[0]);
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

    using Clock = std::chrono::steady_clock;
    if (!idle)
    {
        int frames = std::max(1, static_cast<int>(amount));
        for (int i = 0; i < 10; i++)
            DrawFrame(&window, shapes, &shader);
        glFinish();
        std::vector<double> times; // of one frame each, in ms
        for (int i = 0; i < frames; i++)
        {
            auto start = Clock::now();
            DrawFrame(&window, shapes, &shader);
            glFinish();
            times.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        printf("shapes %zu frame_ms %.3f\n", shapes.size(), times[times.size() / 2]);
        return 0;
    }
    for (int i = 0; i < 60; i++)
        DrawFrame(&window, shapes, &shader);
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
        DrawFrame(&window, shapes, &shader);
        frames++;
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        if (elapsed.count() <= 15)
            std::this_thread::sleep_for(std::chrono::milliseconds(16 - elapsed.count()));
    }
    double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    printf("shapes %zu cpu_ms_per_s %.1f frames_per_s %.1f\n", shapes.size(),
           (ProcessSeconds() - cpu0) * 1000 / wall, frames / wall);
    return 0;
}
