// The shader programs on a real GL context: building, registration, locations, the Use/Unuse
// rules, stored colours, failure logs, and what each standard shader draws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "glfixture.h"
#include "pixelformat.h"
#include "render/glstate.h"
#include "render/gprogram.h"
#include "render/resources.h"
#include "tempdir.h"

using ::testing::HasSubstr;

namespace
{
// A GL texture of one colour, made directly (premultiplied values are given as they are).
GLuint SolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    GLuint id = 0;
    uint8_t texel[4] = {r, g, b, a};
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    return id;
}

// A rectangle through a Texture2DProgram-like program (the stored pointers are client memory
// and must outlive the draw, so they live in the caller).
void DrawTexturedRect(Texture2DProgram* program, const Quad& positions)
{
    program->VertexPointer(const_cast<Quad*>(&positions));
    program->TexCoordPointer(const_cast<Quad*>(&Quad::One));
    program->Use();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

class CountingColorProgram : public ColorProgram
{
public:
    CountingColorProgram() : ColorProgram("shaders/color.vert", "shaders/color.frag") {}
    void Unuse() override
    {
        mUnuseCalls++;
        ColorProgram::Unuse();
    }
    int mUnuseCalls = 0;
};

const char* kButtonFragmentWithoutFrontColor = R"(#version 120
uniform sampler2D s_sampler;
uniform sampler2D s_buttonsampler;
uniform vec4 u_shadowcolor;
uniform vec4 u_glosscolor;
uniform vec4 u_backcolor;
varying vec2 v_texcoord;
varying vec2 v_buttontexcoord;
void main()
{
    vec4 shape = texture2D(s_buttonsampler, v_buttontexcoord);
    gl_FragColor = texture2D(s_sampler, v_texcoord) * shape.r + u_shadowcolor * shape.g +
                   u_glosscolor * shape.b + u_backcolor * shape.a;
}
)";
} // namespace

TEST_F(GlTest, StandardProgramsAreBuiltRegisteredAndFindEveryName)
{
    struct Entry
    {
        const char* name;
        GProgram* program;
    };
    const Entry entries[] = {{"color", gl_ColorProg},     {"fullcolor", gl_FullColorProg},
                             {"texture", gl_TextureProg}, {"colortexture", gl_ColorTextureProg},
                             {"map", gl_MapProg},         {"distancefield", gl_DistanceFieldProg},
                             {"button", gl_ButtonProg}};
    for (const Entry& e : entries)
    {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.program, nullptr);
        EXPECT_TRUE(e.program->mBuilt);
        EXPECT_TRUE(glIsProgram(e.program->mProgram));
        EXPECT_EQ(Resources::I->GetProgram(e.name), e.program);
    }
    // Every name of every shader is present, the optional ones included.
    std::vector<int> locations = {
        gl_ColorProg->mPositionLoc,        gl_ColorProg->mMvpLoc,
        gl_ColorProg->mColorLoc,           gl_FullColorProg->mPositionLoc,
        gl_FullColorProg->mColorLoc,       gl_FullColorProg->mMvpLoc,
        gl_TextureProg->mPositionLoc,      gl_TextureProg->mTexCoordLoc,
        gl_TextureProg->mMvpLoc,           gl_TextureProg->mSamplerLoc,
        gl_ColorTextureProg->mColorLoc,    gl_ColorTextureProg->mMvpLoc,
        gl_MapProg->mPositionLoc,          gl_MapProg->mTexCoordLoc,
        gl_MapProg->mSamplerLoc,           gl_DistanceFieldProg->mColorLoc,
        gl_DistanceFieldProg->mSamplerLoc, gl_ButtonProg->mButtonSamplerLoc,
        gl_ButtonProg->mButtonTexCoordLoc, gl_ButtonProg->mFrontColorLoc,
        gl_ButtonProg->mShadowColorLoc,    gl_ButtonProg->mGlossColorLoc,
        gl_ButtonProg->mBackColorLoc,      gl_ButtonProg->mSamplerLoc};
    for (size_t i = 0; i < locations.size(); i++)
        EXPECT_GE(locations[i], 0) << "location " << i;
    EXPECT_EQ(Resources::I->GetProgram("no such program"), nullptr);
}

TEST_F(GlTest, LoadingShadersAgainRebuildsTheSameProgramsAndLogsOnlyTheNamesTakenTwice)
{
    ColorProgram* color = gl_ColorProg;
    ButtonProgram* button = gl_ButtonProg;
    testing::internal::CaptureStderr();
    gl_LoadShaders();
    std::string log = testing::internal::GetCapturedStderr();
    // Nothing but the names registered again: the shaders compile and link cleanly and have
    // every name.
    EXPECT_FALSE(log.empty());
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line, "Registering a program with the same name twice");
    EXPECT_EQ(gl_ColorProg, color);
    EXPECT_EQ(gl_ButtonProg, button);
    EXPECT_EQ(Resources::I->GetProgram("button"), button);
    EXPECT_TRUE(glIsProgram(gl_ButtonProg->mProgram));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, SwitchingProgramsCallsUnuseOfThePreviousOnce)
{
    CountingColorProgram counting;
    ASSERT_TRUE(counting.Build());
    counting.Use();
    EXPECT_EQ(m_last_program, &counting);
    counting.Use();
    EXPECT_EQ(counting.mUnuseCalls, 0);

    gl_TextureProg->Use();
    EXPECT_EQ(counting.mUnuseCalls, 1);
    EXPECT_EQ(m_last_program, gl_TextureProg);
    gl_ColorProg->Use();
    gl_TextureProg->Use();
    EXPECT_EQ(counting.mUnuseCalls, 1);

    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), gl_TextureProg->mProgram);
}

TEST_F(GlTest, UsingTheCurrentProgramAgainSkipsGlUseProgramButSendsTheMatrix)
{
    gl_ColorProg->Use();
    // Behind the program's back: if Use() called glUseProgram again, this would be undone.
    glUseProgram(0);
    Matrix* top = gl_PushModelView();
    Matrix::translate(top, 17, 23, 0);
    glUseProgram(gl_ColorProg->mProgram);
    gl_ColorProg->Use(); // must upload the new matrix
    glUseProgram(0);
    gl_ColorProg->Use(); // must not call glUseProgram
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);

    Matrix expected;
    gl_GetModelViewProjection(&expected);
    gl_PopModelView();
    float uploaded[16];
    glGetUniformfv(gl_ColorProg->mProgram, gl_ColorProg->mMvpLoc, uploaded);
    for (int i = 0; i < 16; i++)
        EXPECT_FLOAT_EQ(uploaded[i], expected[i]) << "element " << i;

    // The last Use() uploaded its matrix with no program current in GL, which GL refuses with
    // GL_INVALID_OPERATION; clear that and leave GL and the program's belief in agreement.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glUseProgram(gl_ColorProg->mProgram);
}

TEST_F(GlTest, ColorTextureColourIsStoredAcrossAnotherProgramsDraw)
{
    GLuint white = SolidTexture(255, 255, 255, 255);
    gl_ColorTextureProg->SetColor(0, 1, 0, 1);

    // Another program draws in between (and is current when the colour is set again later).
    Quad red(Vector(10, 10), Vector(20, 20));
    gl_ColorProg->VertexPointer(&red);
    gl_ColorProg->Use();
    gl_ColorProg->SetColor(1, 0, 0, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    glBindTexture(GL_TEXTURE_2D, white);
    DrawTexturedRect(gl_ColorTextureProg, Quad(Vector(50, 10), Vector(20, 20)));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(15, 15), 255, 0, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(60, 20), 0, 255, 0));

    // Set while the colour-texture program is not current; used by its next Use().
    gl_ColorProg->Use();
    gl_ColorTextureProg->SetColor(0, 0, 1, 1);
    DrawTexturedRect(gl_ColorTextureProg, Quad(Vector(90, 10), Vector(20, 20)));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(100, 20), 0, 0, 255));
    gl_ColorTextureProg->SetColor(1, 1, 1, 1);
    glDeleteTextures(1, &white);
}

TEST_F(GlTest, ButtonProgramWithoutFrontColourStillBuildsAndLogsOneGroup)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("shaders/button.frag", kButtonFragmentWithoutFrontColor);
    ButtonProgram button("shaders/button.vert", "shaders/button.frag");
    testing::internal::CaptureStderr();
    bool built = button.Build();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(built);
    EXPECT_EQ(button.mFrontColorLoc, -1);
    EXPECT_GE(button.mShadowColorLoc, 0);
    EXPECT_EQ(log, "Invalid uniform name: u_frontcolor\n"
                   "  VertexShader:   shaders/button.vert\n"
                   "  FragmentShader: shaders/button.frag\n");
    // Using it and uploading to the missing name is harmless.
    button.Use();
    button.SetFrontColor(Color::Red);
    gl_ColorProg->Use();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, MissingNamesFailTheBuildButNotTheProgram)
{
    // A colour shader without u_color: the build reports false, drawing with it raises no GL
    // error (the frame loop would end the process on one).
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("shaders/nocolor.frag",
                "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    ColorProgram program("shaders/color.vert", "shaders/nocolor.frag");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(program.Build());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("Invalid uniform name: u_color\n"));
    EXPECT_TRUE(program.mBuilt);
    Quad square(Vector(0, 0), Vector(4, 4));
    program.VertexPointer(&square);
    program.Use();
    program.SetColor(1, 0, 0, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // A texture shader that ignores its texture coordinates: the attribute is missing.
    files.Write("shaders/notex.vert", "#version 120\nattribute vec2 a_position;\nuniform mat4 "
                                      "u_mvp;\nvoid main() { gl_Position = u_mvp * "
                                      "vec4(a_position, 0.0, 1.0); }\n");
    files.Write("shaders/notex.frag", "#version 120\nuniform sampler2D s_sampler;\nvoid main() "
                                      "{ gl_FragColor = texture2D(s_sampler, vec2(0.5)); }\n");
    Texture2DProgram notex("shaders/notex.vert", "shaders/notex.frag");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(notex.Build());
    log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("Invalid attrib name: a_texcoord\n"));
    Quad quad(Vector(0, 0), Vector(4, 4));
    notex.VertexPointer(&quad);
    notex.TexCoordPointer(&quad);
    notex.Use();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl_ColorProg->Use();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, BuildFailuresAreLoggedAndLeaveTheProgramUnbuilt)
{
    vktest::TempDir files;
    vktest::ConfigFolderScope userFolder(files.Path());
    files.Write("shaders/broken.frag", "#version 120\nvoid main() { gl_FragColor = vec4(1.0) }\n");
    // Reads a varying that the vertex shader never writes: compiles, does not link.
    files.Write("shaders/unlinked.frag",
                "#version 120\nvarying vec4 v_nowhere;\nvoid main() { gl_FragColor = v_nowhere; "
                "}\n");
    struct Case
    {
        const char* vertex;
        const char* fragment;
        const char* message;
    };
    const Case cases[] = {
        {"shaders/missing.vert", "shaders/color.frag",
         "Could not get source for shader: shaders/missing.vert\n\nLooked for "
         "shaders/missing.vert in: "},
        {"shaders/color.vert", "shaders/broken.frag",
         "Shader Compile Errors in shaders/broken.frag:"},
        {"shaders/color.vert", "shaders/unlinked.frag",
         "Shader Program Link Error (shaders/color.vert,shaders/unlinked.frag):"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        ColorProgram program(c.vertex, c.fragment);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(program.Build());
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_THAT(log, HasSubstr(c.message));
        EXPECT_FALSE(program.mBuilt);
        EXPECT_EQ(program.mProgram, 0u);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, UnbuiltProgramQueriesAndUnuseAreBrokenInvariants)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ColorProgram program("shaders/color.vert", "shaders/color.frag");
    EXPECT_DEATH(program.GetUniformLocation("u_mvp"), HasSubstr("Assertion 'mBuilt' failed"));
    EXPECT_DEATH(program.GetAttribLocation("a_position"), HasSubstr("Assertion 'mBuilt' failed"));
    EXPECT_DEATH(program.Unuse(), HasSubstr("Assertion 'mBuilt' failed at src/gprogram:"));
    // Switching away from an unbuilt program that was made current ends the process too.
    EXPECT_DEATH(
        {
            program.Use();
            gl_ColorProg->Use();
        },
        HasSubstr("Assertion 'mBuilt' failed"));
}

TEST_F(GlTest, DeleteAndBuildMakeNewObjectsThatStillDraw)
{
    CountingColorProgram program;
    ASSERT_TRUE(program.Build());
    GLuint oldProgram = program.mProgram;
    GLuint oldVertex = program.mVertexShader->mShader;
    program.Use();
    program.Delete();
    EXPECT_FALSE(glIsProgram(oldProgram));
    EXPECT_FALSE(glIsShader(oldVertex));
    EXPECT_EQ(program.mProgram, 0u);
    EXPECT_EQ(m_last_program, nullptr) << "a deleted program is no longer current";
    ASSERT_TRUE(program.Build());
    EXPECT_TRUE(glIsProgram(program.mProgram));

    Quad quad(Vector(30, 30), Vector(10, 10));
    program.VertexPointer(&quad);
    program.Use();
    program.SetColor(1, 1, 0, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(35, 35), 255, 255, 0));
    gl_ColorProg->Use();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The colours handed to the programs are premultiplied, as the blending expects.
TEST_F(GlTest, ColourAndFullColourProgramsWritePremultipliedColour)
{
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Quad quad(Vector(100, 100), Vector(20, 20));
    gl_ColorProg->VertexPointer(&quad);
    gl_ColorProg->Use();
    gl_ColorProg->SetColor(0.5f, 0, 0, 0.5f); // half-transparent red over blue
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(110, 110), 128, 0, 128, 2));

    // Per-vertex colours: red at the top corners, green at the bottom ones.
    Quad quad2(Vector(200, 100), Vector(40, 40));
    float colors[16] = {1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    gl_FullColorProg->VertexPointer(&quad2);
    gl_FullColorProg->ColorPointer(colors);
    gl_FullColorProg->Use();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    vktest::Pixel top = vktest::ReadPixel(220, 101);
    vktest::Pixel bottom = vktest::ReadPixel(220, 138);
    EXPECT_GT(top.r, 240);
    EXPECT_LT(top.g, 15);
    EXPECT_GT(bottom.g, 240);
    EXPECT_LT(bottom.r, 15);
    glClearColor(0, 0, 0, 0);
}

TEST_F(GlTest, MapProgramTakesClipSpacePositions)
{
    GLuint texture = SolidTexture(255, 128, 0, 255);
    // The right half of the window's top half, in clip coordinates.
    Quad clip(Vector(0, 1), Vector(1, -1));
    gl_MapProg->VertexPointer(&clip);
    gl_MapProg->TexCoordPointer(const_cast<Quad*>(&Quad::One));
    gl_MapProg->Use();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(900, 100), 255, 128, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(600, 100), 0, 0, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(900, 500), 0, 0, 0));
    gl_ColorProg->Use();
    glDeleteTextures(1, &texture);
}

TEST_F(GlTest, TextureAndColourTextureProgramsShowAndTintTheTexel)
{
    // A premultiplied half-transparent white texel.
    GLuint texture = SolidTexture(128, 128, 128, 128);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawTexturedRect(gl_TextureProg, Quad(Vector(10, 10), Vector(10, 10)));
    // 128 + 255 * (1 - 128/255): white over blue at half strength.
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(15, 15), 128, 128, 255, 2));
    gl_ColorTextureProg->SetColor(1, 0, 0, 1);
    DrawTexturedRect(gl_ColorTextureProg, Quad(Vector(30, 10), Vector(10, 10)));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(35, 15), 128, 0, 127, 2));
    gl_ColorTextureProg->SetColor(1, 1, 1, 1);
    DrawTexturedRect(gl_ColorTextureProg, Quad(Vector(50, 10), Vector(10, 10)));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(55, 15), 128, 128, 255, 2));
    glClearColor(0, 0, 0, 0);
    glDeleteTextures(1, &texture);
}

// ---- What the distance-field and button shaders look like

namespace
{
// A texture record made from an image the test builds (not cached by name).
struct ImageTexture
{
    Texture record{};
    explicit ImageTexture(ImageData* image, unsigned int wrap, unsigned int filter)
    {
        record.wrap = wrap;
        record.filter = filter;
        Resources::I->LoadTexture(&record, image);
        imageloader_destroy(image);
    }
    ~ImageTexture() { glDeleteTextures(1, &record.id); }
};

ImageData* NewImage(int width, int height, unsigned int format)
{
    ImageData* image = static_cast<ImageData*>(malloc(sizeof(ImageData)));
    image->width = width;
    image->height = height;
    image->internalFormat = format;
    image->pixels = static_cast<unsigned char*>(
        calloc(static_cast<size_t>(width) * height, vktest::BytesPerPixel(format)));
    return image;
}

// A distance-field "glyph": a disc of radius 150 font pixels in a 512 x 512 page, white RGB,
// alpha 0.5 on the outline and linear over a spread of 40 font pixels on each side.
const int kPage = 512;
const float kDiscRadius = 150;
const float kSpread = 40;

ImageData* DistanceFieldDisc()
{
    ImageData* image = NewImage(kPage, kPage, GL_RGBA);
    for (int y = 0; y < kPage; y++)
    {
        for (int x = 0; x < kPage; x++)
        {
            float d = std::hypot(x + 0.5f - kPage / 2.0f, y + 0.5f - kPage / 2.0f);
            float a = std::fmin(std::fmax(0.5f + 0.5f * (kDiscRadius - d) / kSpread, 0.0f), 1.0f);
            unsigned char* p = image->pixels + (y * kPage + x) * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<unsigned char>(std::lround(a * 255));
        }
    }
    return image;
}

void SaveShotIfAsked(const char* name)
{
    if (const char* dir = getenv("VK_SAVE_SHOTS"))
        vktest::SaveWindow(std::string(dir) + "/" + name);
}
} // namespace

// At the scales the game draws text (about a tenth of the font size) and magnified, the
// outline sits where the field is 0.5 and is about one pixel wide: smooth, yet crisp.
TEST_F(GlTest, DistanceFieldEdgesAreOnePixelWideAtEveryScale)
{
    ImageTexture page(DistanceFieldDisc(), GL_CLAMP_TO_EDGE, GL_LINEAR);
    for (float scale : {0.07f, 0.1f, 0.13f, 0.5f, 2.0f})
    {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        vktest::ClearWindow();
        // Centred on the window, scaled about the page's top-left corner as the text is.
        float x0 = 640 - kPage / 2.0f * scale, y0 = 384 - kPage / 2.0f * scale;
        Matrix* top = gl_PushModelView();
        Matrix::translate(top, x0, y0, 0);
        Matrix::scale(top, scale, scale, 1);
        glBindTexture(GL_TEXTURE_2D, page.record.id);
        gl_DistanceFieldProg->SetColor(1, 1, 1, 1);
        DrawTexturedRect(gl_DistanceFieldProg, Quad(Vector(0, 0), Vector(kPage, kPage)));
        gl_PopModelView();

        float radius = kDiscRadius * scale;
        int half = static_cast<int>(std::ceil(radius)) + 4;
        int left = 640 - half, topRow = 384 - half, size = 2 * half;
        std::vector<vktest::Pixel> box = vktest::ReadRegion(left, topRow, size, size);
        auto at = [&](int x, int y) { return box[(y - topRow) * size + (x - left)].r; };

        EXPECT_GE(at(640, 384), 250);
        EXPECT_EQ(at(left, topRow), 0);
        EXPECT_EQ(at(left + size - 1, topRow + size - 1), 0);

        // Along the middle row the coverage falls monotonically and crosses one half where the
        // outline is: pixel column c covers [c, c + 1], its centre is c + 0.5.
        float crossing = -1;
        for (int x = 640; x < left + size - 1; x++)
        {
            EXPECT_LE(at(x + 1, 384), at(x, 384) + 1) << "column " << x;
            if (crossing < 0 && at(x, 384) >= 128 && at(x + 1, 384) < 128)
                crossing = x + 0.5f + (at(x, 384) - 127.5f) / (at(x, 384) - at(x + 1, 384));
        }
        EXPECT_NEAR(crossing, 640 + radius, 0.75f);

        // Partly covered pixels form a band about one pixel wide along the outline.
        int partial = 0;
        for (const vktest::Pixel& p : box)
            partial += p.r > 12 && p.r < 243;
        float perimeter = 2 * 3.14159265f * radius;
        EXPECT_GT(partial, 0.5f * perimeter);
        EXPECT_LT(partial, 1.6f * perimeter);
    }
    SaveShotIfAsked("distancefield.png");
}

TEST_F(GlTest, DistanceFieldTintIsPremultiplied)
{
    ImageTexture page(DistanceFieldDisc(), GL_CLAMP_TO_EDGE, GL_LINEAR);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, page.record.id);
    gl_DistanceFieldProg->SetColor(0.5f, 0, 0, 0.5f); // half-transparent red
    DrawTexturedRect(gl_DistanceFieldProg, Quad(Vector(0, 0), Vector(kPage, kPage)));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(256, 256), 128, 0, 127, 2));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(20, 20), 0, 0, 255, 0));
    gl_DistanceFieldProg->SetColor(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
}

namespace
{
// The button image: an opaque 64 x 64 mask image. Red: the face, a rounded rectangle 10 pixels
// in from the border; green: the rim's slope toward a light at the top left (128 flat); blue:
// the soft shadow the face casts a little down and to the right.
ImageData* ButtonMasks()
{
    const int n = 64;
    auto roundedBox = [](float px, float py, float cx, float cy, float halfSize, float r)
    {
        float qx = std::fabs(px - cx) - (halfSize - r), qy = std::fabs(py - cy) - (halfSize - r);
        float outside = std::hypot(std::fmax(qx, 0.0f), std::fmax(qy, 0.0f));
        return outside + std::fmin(std::fmax(qx, qy), 0.0f) - r;
    };
    ImageData* image = NewImage(n, n, GL_RGBA);
    for (int y = 0; y < n; y++)
    {
        for (int x = 0; x < n; x++)
        {
            float px = x + 0.5f, py = y + 0.5f;
            float sd = roundedBox(px, py, 32, 32, 22, 6);
            float face = std::fmin(std::fmax(0.5f - sd, 0.0f), 1.0f);
            // The outward normal from the distance's gradient; light comes from the top left.
            float gx =
                roundedBox(px + 0.5f, py, 32, 32, 22, 6) - roundedBox(px - 0.5f, py, 32, 32, 22, 6);
            float gy =
                roundedBox(px, py + 0.5f, 32, 32, 22, 6) - roundedBox(px, py - 0.5f, 32, 32, 22, 6);
            float len = std::fmax(std::hypot(gx, gy), 1e-6f);
            float facing = (-gx - gy) / (len * 1.41421356f);
            float rim = sd <= 0 && sd > -4 ? 1.0f + sd / 4.0f : 0.0f;
            float slope = facing * rim;
            float shadowDistance = roundedBox(px, py, 34, 35, 22, 6);
            float shadow = std::fmin(std::fmax(1.0f - (shadowDistance + 1.0f) / 6.0f, 0.0f), 1.0f);
            unsigned char* p = image->pixels + (y * n + x) * 4;
            p[0] = static_cast<unsigned char>(std::lround(face * 255));
            p[1] = static_cast<unsigned char>(std::lround(127.5f + 127.5f * slope));
            p[2] = static_cast<unsigned char>(std::lround(shadow * 255));
            p[3] = 255;
        }
    }
    return image;
}

// Brushed steel: horizontal streaks with a little grain.
ImageData* MetalTile()
{
    const int n = 64;
    ImageData* image = NewImage(n, n, GL_RGB);
    for (int y = 0; y < n; y++)
    {
        unsigned streak = (y * 2654435761u) >> 27; // 0..31
        for (int x = 0; x < n; x++)
        {
            unsigned grain = ((x * 40503u) ^ (y * 2246822519u)) >> 29; // 0..7
            int v = 138 + static_cast<int>(streak) + static_cast<int>(grain);
            unsigned char* p = image->pixels + (y * n + x) * 3;
            p[0] = static_cast<unsigned char>(v);
            p[1] = static_cast<unsigned char>(v + 2);
            p[2] = static_cast<unsigned char>(v + 8);
        }
    }
    return image;
}

// The widget button's nine-patch: 22 vertices over the rectangle grown by 10 pixels, corner
// patches of 32 pixels, metal coordinates fixed to the screen.
void DrawButton(Vector position, Vector size, bool pressed, GLuint metal, GLuint masks)
{
    float x0 = position.x - 10, y0 = position.y - 10;
    float x3 = position.x + size.x + 10, y3 = position.y + size.y + 10;
    float x1 = x0 + 32, x2 = x3 - 32, y1 = y0 + 32, y2 = y3 - 32;
    Vector positions[22] = {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x2, y0}, {x2, y1},
                            {x3, y0}, {x3, y1}, {x3, y2}, {x2, y1}, {x2, y2}, {x1, y1},
                            {x1, y2}, {x0, y1}, {x0, y2}, {x0, y3}, {x1, y2}, {x1, y3},
                            {x2, y2}, {x2, y3}, {x3, y2}, {x3, y3}};
    Vector patch[22] = {{0, 0},     {0, .5f}, {.5f, 0}, {.5f, .5f}, {.5f, 0},   {.5f, .5f},
                        {1, 0},     {1, .5f}, {1, .5f}, {.5f, .5f}, {.5f, .5f}, {.5f, .5f},
                        {.5f, .5f}, {0, .5f}, {0, .5f}, {0, 1},     {.5f, .5f}, {.5f, 1},
                        {.5f, .5f}, {.5f, 1}, {1, .5f}, {1, 1}};
    Vector background[22];
    for (int i = 0; i < 22; i++)
        background[i] = positions[i] / 512.0f;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, masks);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, metal);
    gl_ButtonProg->VertexPointer(positions);
    gl_ButtonProg->TexCoordPointer(background);
    gl_ButtonProg->ButtonTexCoordPointer(patch);
    gl_ButtonProg->Use();
    gl_ButtonProg->SetButtonTexture(1);
    gl_ButtonProg->SetFrontColor(pressed ? Color(0.5f, 0.5f, 0.5f, 1) : Color(1, 1, 1, 1));
    gl_ButtonProg->SetBackColor(pressed ? Color(0, 0, 0, 0) : Color(0, 0, 0, 0.5f));
    gl_ButtonProg->SetShadowColor(pressed ? Color(1, 1, 1, 1) : Color(0, 0, 0, 1));
    gl_ButtonProg->SetGlossColor(pressed ? Color(0, 0, 0, 0) : Color(1, 1, 1, 1));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 22);
}

int Brightness(vktest::Pixel p)
{
    return (p.r + p.g + p.b) / 3;
}
} // namespace

// Released: a lit top rim, a dark bottom rim and a shadow on the surface below. Pressed: a
// darker face whose bevel is turned inside out, lying flat without a shadow.
TEST_F(GlTest, ButtonShaderLooksRaisedWhenReleasedAndPushedInWhenPressed)
{
    ImageTexture metal(MetalTile(), GL_REPEAT, GL_LINEAR);
    ImageTexture masks(ButtonMasks(), GL_CLAMP_TO_EDGE, GL_LINEAR);
    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawButton(Vector(400, 300), Vector(240, 60), false, metal.record.id, masks.record.id);
    DrawButton(Vector(400, 420), Vector(240, 60), true, metal.record.id, masks.record.id);
    gl_ColorProg->Use();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    SaveShotIfAsked("button.png");

    // Sample rows of each button at x = 520: the face's middle, 1 pixel inside the top edge,
    // 1 pixel inside the bottom edge, and 2 pixels below the face.
    struct Sample
    {
        int face, top, bottom, below;
    };
    auto sample = [](int y)
    {
        return Sample{
            Brightness(vktest::ReadPixel(520, y + 30)), Brightness(vktest::ReadPixel(520, y + 1)),
            Brightness(vktest::ReadPixel(520, y + 58)), Brightness(vktest::ReadPixel(520, y + 62))};
    };
    Sample released = sample(300), pressed = sample(420);
    int background = Brightness(vktest::ReadPixel(300, 200));

    EXPECT_GT(released.top, released.face + 40);
    EXPECT_LT(released.bottom, released.face - 40);
    EXPECT_LT(released.below, background - 15);

    EXPECT_LT(pressed.face, released.face - 40);
    EXPECT_LE(pressed.top, pressed.face + 10);
    EXPECT_GT(pressed.bottom, pressed.face + 40);
    EXPECT_NEAR(pressed.below, background, 3);
    glClearColor(0, 0, 0, 0);
}
