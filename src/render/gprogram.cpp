// Shader compilation, program linking, location lookup and the per-class Use/Unuse rules of
// the standard programs.
#include "render/gprogram.h"

#include <GL/gl.h>
#include <cstdlib>
#include <cstring>

#include "core/platform.h"
#include "core/vkassert.h"
#include "render/glstate.h"
#include "render/resources.h"

// Turns pairs of shader sources into linked GL programs and switches between them. A subclass
// Build runs its base Build first and then reads its attribute and uniform locations from the
// fresh link. Use and Unuse share m_last_program: a switch calls the outgoing program's virtual
// Unuse, which turns its attribute arrays off before the new program turns its own on. Matrices
// reach a shader only inside Use, so after changing a matrix stack call Use again, even on the
// program that is already current.
GProgram* m_last_program = nullptr;
ColorProgram* gl_ColorProg = nullptr;
FullColorProgram* gl_FullColorProg = nullptr;
Texture2DProgram* gl_TextureProg = nullptr;
ColorTexture2DProgram* gl_ColorTextureProg = nullptr;
MapProgram* gl_MapProg = nullptr;
DistanceFieldProgram* gl_DistanceFieldProg = nullptr;
ButtonProgram* gl_ButtonProg = nullptr;

namespace
{
// Like the array switches, a pointer for location -1 is not passed to GL.
void AttribPointer(int location, int components, int stride, const void* data)
{
    // Cast to GLuint, -1 would become 4294967295, an index GL rejects. Otherwise GL only records
    // the pointer: with no buffer bound it reads the vertices at draw time, so the memory must
    // last until then.
    if (location >= 0)
        glVertexAttribPointer(static_cast<GLuint>(location), components, GL_FLOAT, GL_FALSE, stride,
                              data);
}

// Takes the stack tops as they are at this moment. The upload goes to the current program, so
// glUseProgram must come first. GL ignores location -1 here, which lets a shader do without the
// matrix.
void UploadModelViewProjection(int location)
{
    Matrix mvp;
    gl_GetModelViewProjection(&mvp);
    glUniformMatrix4fv(location, 1, GL_FALSE, mvp.m);
}
} // namespace

GShader::GShader(unsigned int type, const char* path) : mShader(0), mType(type)
{
    mPath = static_cast<char*>(malloc(strlen(path) + 1));
    strcpy(mPath, path);
}

GShader::~GShader()
{
    Delete();
    free(mPath);
}

namespace
{
// The first line of a GL log, without its line end.
std::string FirstLine(const char* log)
{
    // For example "0:3: bad\n0:7: bad\n" gives "0:3: bad"; a log without a line end is returned
    // whole.
    std::string text(log);
    size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

// Whether the shipped data holds the shader's source (a mod's own programs have none).
bool HasShippedSource(const GShader* shader)
{
    FILE* file = Platform::OpenShippedResource(shader->mPath);
    if (file == nullptr)
        return false;
    fclose(file);
    return true;
}
} // namespace

// The new object stays in a local until it has compiled, so a failure leaves mShader as it was.
bool GShader::Compile(bool shipped)
{
    mError.clear();
    GLuint shader = glCreateShader(mType);
    // mError stays empty on this path, so Build finds no shader to blame and does not try the
    // shipped sources.
    if (shader == 0)
    {
        Platform::LogError("Could not create shader");
        return false;
    }
    char* source = shipped ? Resources::I->GetShippedText(mPath) : Resources::I->GetText(mPath);
    if (source == nullptr)
    {
        mError = "no source";
        Platform::LogError("Could not get source for shader: %s\n", mPath);
        Platform::LogPlacesTried(mPath, shipped ? Platform::ShippedDataFolders()
                                                : Platform::DataFolders(false));
        glDeleteShader(shader);
        return false;
    }
    const GLchar* text = source;
    // The null length array makes GL read up to the terminating zero, so the text must be
    // zero-terminated.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    GLint logLength = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // The length counts the terminator, so 1 means an empty log; the log[0] test below keeps that
    // from being reported as a warning.
    if (logLength > 0)
    {
        char* log = static_cast<char*>(malloc(static_cast<size_t>(logLength)));
        glGetShaderInfoLog(shader, logLength, nullptr, log);
        if (!compiled)
        {
            Platform::LogError("Shader Compile Errors in %s:\n%s", mPath, log);
            mError = FirstLine(log);
        }
        else if (log[0] != '\0')
            Platform::LogInfo("Shader Compile Warnings in %s:\n%s", mPath, log);
        free(log);
    }
    // The buffer belongs to this method once the lookup returns it. GL copied the text in
    // glShaderSource, so it is no longer needed.
    free(source);
    if (!compiled)
    {
        // A driver may fail without a log. The error must still be non-empty, because Build
        // recognises the broken shader by it.
        if (mError.empty())
            mError = "it does not compile";
        glDeleteShader(shader);
        return false;
    }
    mShader = shader;
    return true;
}

void GShader::Delete()
{
    // The name is cleared so that a later Delete cannot hit an object that GL handed out again
    // under the same number.
    if (mShader != 0 && glIsShader(mShader))
        glDeleteShader(mShader);
    mShader = 0;
}

GProgram::GProgram(const char* vertexPath, const char* fragmentPath)
    : mBuilt(false), mVertexShader(new GShader(GL_VERTEX_SHADER, vertexPath)),
      mFragmentShader(new GShader(GL_FRAGMENT_SHADER, fragmentPath)), mProgram(0)
{
}

GProgram::~GProgram()
{
    // Only the pointer is cleared, so that the next Use does not call Unuse on a destroyed object.
    if (m_last_program == this)
        m_last_program = nullptr;
    if (mProgram != 0 && glIsProgram(mProgram))
        glDeleteProgram(mProgram);
    delete mVertexShader;
    delete mFragmentShader;
}

// Needs both shaders compiled. mProgram changes only after a successful link, so a failed one
// leaves the previous program usable.
bool GProgram::LinkShaders()
{
    GLuint program = glCreateProgram();
    if (program == 0)
    {
        Platform::LogError("Could not create program");
        return false;
    }
    glAttachShader(program, mVertexShader->mShader);
    glAttachShader(program, mFragmentShader->mShader);
    glLinkProgram(program);
    GLint linked = 0;
    GLint logLength = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0)
    {
        char* log = static_cast<char*>(malloc(static_cast<size_t>(logLength)));
        glGetProgramInfoLog(program, logLength, nullptr, log);
        if (!linked)
        {
            Platform::LogError("Shader Program Link Error (%s,%s):\n%s\n", mVertexShader->mPath,
                               mFragmentShader->mPath, log);
            mLinkError = FirstLine(log);
        }
        else if (log[0] != '\0' && strcmp(log, "Link was successful.\n") != 0)
            Platform::LogInfo("Shader Program Link Warning (%s,%s):\n%s\n", mVertexShader->mPath,
                              mFragmentShader->mPath, log);
        free(log);
    }
    if (!linked)
    {
        if (mLinkError.empty())
            mLinkError = "they do not link";
        glDeleteProgram(program);
        return false;
    }
    mProgram = program;
    return true;
}

bool GProgram::BuildShaders(bool shipped)
{
    // All three errors are cleared up front because the && chain stops at the first failure: when
    // the vertex shader fails, the fragment shader is not compiled and would otherwise keep an old
    // error that Build could blame.
    mLinkError.clear();
    mVertexShader->mError.clear();
    mFragmentShader->mError.clear();
    return mVertexShader->Compile(shipped) && mFragmentShader->Compile(shipped) && LinkShaders();
}

// The shipped sources are tried only if this program has never built, a shader from the per-user
// folder can be blamed, and both shipped sources exist.
bool GProgram::Build()
{
    if (BuildShaders(false))
    {
        mBuilt = true;
        return true;
    }
    // A rebuild that fails keeps the program that worked (the reload key while editing a
    // shader). A program that never worked would end the process at its first use, so a
    // broken shader of the per-user folder gives way to the shipped one.
    if (mBuilt)
        return false;
    GShader* blamed = nullptr;
    std::string reason;
    // A compile error blames only the shader that has it: if the fragment shader fails, the vertex
    // shader's mError and mLinkError are both empty, so the vertex shader is passed over. A link
    // error may come from either, so the first per-user shader is named, vertex before fragment.
    for (GShader* shader : {mVertexShader, mFragmentShader})
    {
        if (blamed == nullptr && Platform::IsUserResource(shader->mPath) &&
            (!shader->mError.empty() || !mLinkError.empty()))
        {
            blamed = shader;
            reason = shader->mError.empty() ? mLinkError : shader->mError;
        }
    }
    // Both sources are required even if one shader is to blame, since the second attempt reads the
    // whole pair from the shipped data.
    if (blamed == nullptr || !HasShippedSource(mVertexShader) || !HasShippedSource(mFragmentShader))
        return false;
    Platform::LogError("Shader %s from the per-user folder does not build (%s); using the "
                       "shipped shaders",
                       blamed->mPath, reason.c_str());
    // A shader that compiled before the other one or the link failed still owns a GL object, and
    // Compile would overwrite its name without deleting it.
    mVertexShader->Delete();
    mFragmentShader->Delete();
    if (!BuildShaders(true))
        return false;
    mBuilt = true;
    return true;
}

void GProgram::Delete()
{
    // A current program would stay current under its old name after the rebuild, because Use()
    // skips glUseProgram for the program it believes current.
    if (m_last_program == this)
        Unuse();
    if (mProgram != 0 && glIsProgram(mProgram))
        glDeleteProgram(mProgram);
    // With the program gone the shaders are no longer attached, so the deletes below can release
    // them at once; GL only marks an attached shader for deletion.
    mProgram = 0;
    mVertexShader->Delete();
    mFragmentShader->Delete();
}

// GL also returns -1 for an attribute that is declared but that the linker dropped as unused. The
// assertion holds during a subclass Build because GProgram::Build sets mBuilt before it returns
// true.
int GProgram::GetAttribLocation(const char* name)
{
    VK_ASSERT(mBuilt);
    int location = glGetAttribLocation(mProgram, name);
    if (location == -1)
    {
        Platform::LogError("Invalid attrib name: %s", name);
        Platform::LogError("  VertexShader:   %s", mVertexShader->mPath);
        Platform::LogError("  FragmentShader: %s", mFragmentShader->mPath);
    }
    return location;
}

// As with attributes, an unused uniform may be dropped and reported as -1. The glUniform calls
// ignore that location, so an optional one can be stored and used without a test.
int GProgram::GetUniformLocation(const char* name)
{
    VK_ASSERT(mBuilt);
    int location = glGetUniformLocation(mProgram, name);
    if (location == -1)
    {
        Platform::LogError("Invalid uniform name: %s", name);
        Platform::LogError("  VertexShader:   %s", mVertexShader->mPath);
        Platform::LogError("  FragmentShader: %s", mFragmentShader->mPath);
    }
    return location;
}

void GProgram::Use()
{
    // This skips only the GL switch. A subclass Use carries on after it, so calling Use on the
    // current program still uploads its matrix or colour anew.
    if (m_last_program == this)
        return;
    // The virtual call must come before glUseProgram and the assignment below, because Unuse ends
    // by selecting program 0 and setting m_last_program to null.
    if (m_last_program != nullptr)
        m_last_program->Unuse();
    glUseProgram(mProgram);
    m_last_program = this;
}

// Call it only on the current program: it resets GL and m_last_program without checking that they
// refer to this one. Overrides disable their arrays and then end here.
void GProgram::Unuse()
{
    glUseProgram(0);
    m_last_program = nullptr;
    VK_ASSERT(mBuilt);
}

// ---- ColorProgram

ColorProgram::ColorProgram(const char* vertexPath, const char* fragmentPath)
    : GProgram(vertexPath, fragmentPath)
{
}

ColorProgram::~ColorProgram() {}

// Locations can change with every link, so they are read again after each successful build. A
// failed rebuild returns before the lookups and keeps the old ones.
bool ColorProgram::Build()
{
    if (!GProgram::Build())
        return false;
    mPositionLoc = GetAttribLocation("a_position");
    mMvpLoc = GetUniformLocation("u_mvp");
    mColorLoc = GetUniformLocation("u_color");
    return mPositionLoc >= 0 && mMvpLoc >= 0 && mColorLoc >= 0;
}

void ColorProgram::Use()
{
    // The base call comes first: uniforms go to the current program, and the outgoing program's
    // Unuse disables its arrays. If both programs had a_position at location 0, enabling it
    // earlier would be undone by that Unuse.
    GProgram::Use();
    gprogram_EnableArray(mPositionLoc);
    UploadModelViewProjection(mMvpLoc);
}

void ColorProgram::Unuse()
{
    gprogram_DisableArray(mPositionLoc);
    GProgram::Unuse();
}

// The pointer is state of the attribute index, not of the program, so this depends on mPositionLoc
// but not on which program is current.
void ColorProgram::VertexPointer(void* data)
{
    AttribPointer(mPositionLoc, 2, 0, data);
}

void ColorProgram::SetColor(float r, float g, float b, float a)
{
    // GL keeps the value in the program object, so the colour survives switches to other programs
    // until the next call or a new link.
    glUniform4f(mColorLoc, r, g, b, a);
}

// ---- FullColorProgram

FullColorProgram::FullColorProgram(const char* vertexPath, const char* fragmentPath)
    : GProgram(vertexPath, fragmentPath)
{
}

FullColorProgram::~FullColorProgram() {}

bool FullColorProgram::Build()
{
    if (!GProgram::Build())
        return false;
    mPositionLoc = GetAttribLocation("a_position");
    // The colour is an attribute here, not a uniform as in ColorProgram, so it needs its own array
    // in Use, Unuse and ColorPointer.
    mColorLoc = GetAttribLocation("a_color");
    mMvpLoc = GetUniformLocation("u_mvp");
    return mPositionLoc >= 0 && mColorLoc >= 0 && mMvpLoc >= 0;
}

// Both arrays are on afterwards, so both pointers must be valid before a draw.
void FullColorProgram::Use()
{
    GProgram::Use();
    gprogram_EnableArray(mPositionLoc);
    gprogram_EnableArray(mColorLoc);
    UploadModelViewProjection(mMvpLoc);
}

void FullColorProgram::Unuse()
{
    gprogram_DisableArray(mPositionLoc);
    gprogram_DisableArray(mColorLoc);
    GProgram::Unuse();
}

void FullColorProgram::VertexPointer(void* data)
{
    AttribPointer(mPositionLoc, 2, 0, data);
}

void FullColorProgram::ColorPointer(void* data)
{
    // Four floats with stride 0 put colours 16 bytes apart: vertex 3 starts at byte 48.
    AttribPointer(mColorLoc, 4, 0, data);
}

// ---- Texture2DProgram

Texture2DProgram::Texture2DProgram(const char* vertexPath, const char* fragmentPath)
    : GProgram(vertexPath, fragmentPath)
{
}

Texture2DProgram::~Texture2DProgram() {}

bool Texture2DProgram::Build()
{
    if (!GProgram::Build())
        return false;
    mPositionLoc = GetAttribLocation("a_position");
    mTexCoordLoc = GetAttribLocation("a_texcoord");
    mMvpLoc = GetUniformLocation("u_mvp"); // looked up, but not required
    mSamplerLoc = GetUniformLocation("s_sampler");
    // mMvpLoc may be -1 here; the upload in Use then has no effect.
    return mPositionLoc >= 0 && mTexCoordLoc >= 0 && mSamplerLoc >= 0;
}

void Texture2DProgram::Use()
{
    GProgram::Use();
    gprogram_EnableArray(mPositionLoc);
    gprogram_EnableArray(mTexCoordLoc);
    UploadModelViewProjection(mMvpLoc);
    // The value is a texture unit number, not a texture name, so the texture to draw must be bound
    // on unit 0.
    glUniform1i(mSamplerLoc, 0);
}

void Texture2DProgram::Unuse()
{
    gprogram_DisableArray(mPositionLoc);
    gprogram_DisableArray(mTexCoordLoc);
    GProgram::Unuse();
}

void Texture2DProgram::VertexPointer(void* data) const
{
    AttribPointer(mPositionLoc, 2, 0, data);
}

void Texture2DProgram::VertexPointer(void* data, int stride) const
{
    AttribPointer(mPositionLoc, 2, stride, data);
}

void Texture2DProgram::TexCoordPointer(void* data) const
{
    AttribPointer(mTexCoordLoc, 2, 0, data);
}

// For interleaved vertices of two position and two texture floats, pass stride 16 to both pointer
// calls and start this one 8 bytes after the positions.
void Texture2DProgram::TexCoordPointer(void* data, int stride) const
{
    AttribPointer(mTexCoordLoc, 2, stride, data);
}

// ---- ColorTexture2DProgram

ColorTexture2DProgram::ColorTexture2DProgram(const char* vertexPath, const char* fragmentPath)
    : Texture2DProgram(vertexPath, fragmentPath)
{
}

ColorTexture2DProgram::~ColorTexture2DProgram() {}

// Three levels run in order: GProgram builds, Texture2DProgram finds its locations, and this adds
// the tint, which is required.
bool ColorTexture2DProgram::Build()
{
    if (!Texture2DProgram::Build())
        return false;
    mColorLoc = GetUniformLocation("u_color");
    return mColorLoc >= 0;
}

void ColorTexture2DProgram::Use()
{
    Texture2DProgram::Use();
    // Runs on every Use, even when the program is already current. A SetColor made after Use
    // therefore shows only after another Use.
    glUniform4f(mColorLoc, mR, mG, mB, mA);
}

void ColorTexture2DProgram::SetColor(float r, float g, float b, float a)
{
    mR = r;
    mG = g;
    mB = b;
    mA = a;
}

// ---- DistanceFieldProgram

DistanceFieldProgram::DistanceFieldProgram(const char* vertexPath, const char* fragmentPath)
    : ColorTexture2DProgram(vertexPath, fragmentPath)
{
}

DistanceFieldProgram::~DistanceFieldProgram() {}

// ---- MapProgram

MapProgram::MapProgram(const char* vertexPath, const char* fragmentPath)
    : GProgram(vertexPath, fragmentPath)
{
}

MapProgram::~MapProgram() {}

// No u_mvp is looked up, so the matrix stacks have no effect on what this program draws.
bool MapProgram::Build()
{
    if (!GProgram::Build())
        return false;
    mPositionLoc = GetAttribLocation("a_position");
    mTexCoordLoc = GetAttribLocation("a_texcoord");
    mSamplerLoc = GetUniformLocation("s_sampler");
    return mPositionLoc >= 0 && mTexCoordLoc >= 0 && mSamplerLoc >= 0;
}

void MapProgram::Use()
{
    GProgram::Use();
    gprogram_EnableArray(mPositionLoc);
    gprogram_EnableArray(mTexCoordLoc);
    glUniform1i(mSamplerLoc, 0);
}

// The arrays are switched off by index, and the next program may not set a pointer for the same
// index; left on, GL would still read from the old one.
void MapProgram::Unuse()
{
    gprogram_DisableArray(mPositionLoc);
    gprogram_DisableArray(mTexCoordLoc);
    GProgram::Unuse();
}

void MapProgram::VertexPointer(void* data) const
{
    AttribPointer(mPositionLoc, 2, 0, data);
}

void MapProgram::VertexPointer(void* data, int stride) const
{
    AttribPointer(mPositionLoc, 2, stride, data);
}

void MapProgram::TexCoordPointer(void* data) const
{
    AttribPointer(mTexCoordLoc, 2, 0, data);
}

void MapProgram::TexCoordPointer(void* data, int stride) const
{
    AttribPointer(mTexCoordLoc, 2, stride, data);
}

// ---- ButtonProgram

ButtonProgram::ButtonProgram(const char* vertexPath, const char* fragmentPath)
    : Texture2DProgram(vertexPath, fragmentPath)
{
}

ButtonProgram::~ButtonProgram() {}

bool ButtonProgram::Build()
{
    if (!Texture2DProgram::Build())
        return false;
    mButtonTexCoordLoc = GetAttribLocation("a_buttontexcoord");
    mButtonSamplerLoc = GetUniformLocation("s_buttonsampler");
    // If this is -1, SetFrontColor does nothing and the build still succeeds.
    mFrontColorLoc = GetUniformLocation("u_frontcolor"); // looked up, but not required
    mShadowColorLoc = GetUniformLocation("u_shadowcolor");
    mGlossColorLoc = GetUniformLocation("u_glosscolor");
    mBackColorLoc = GetUniformLocation("u_backcolor");
    return mButtonTexCoordLoc >= 0 && mButtonSamplerLoc >= 0 && mShadowColorLoc >= 0 &&
           mGlossColorLoc >= 0 && mBackColorLoc >= 0;
}

// Sets the face sampler to unit 0 through the base but leaves the button sampler alone. A fresh
// link starts it at 0 as well, so call SetButtonTexture after this to give the second image its
// own unit.
void ButtonProgram::Use()
{
    Texture2DProgram::Use();
    gprogram_EnableArray(mButtonTexCoordLoc);
}

void ButtonProgram::Unuse()
{
    gprogram_DisableArray(mButtonTexCoordLoc);
    Texture2DProgram::Unuse();
}

void ButtonProgram::ButtonTexCoordPointer(void* data)
{
    AttribPointer(mButtonTexCoordLoc, 2, 0, data);
}

void ButtonProgram::SetButtonTexture(int unit)
{
    glUniform1i(mButtonSamplerLoc, unit);
}

void ButtonProgram::SetFrontColor(Color color)
{
    // GL reads four floats from the address of r, so Color must keep r, g, b and a adjacent and in
    // that order. The other three setters rely on the same layout.
    glUniform4fv(mFrontColorLoc, 1, &color.r);
}

void ButtonProgram::SetShadowColor(Color color)
{
    glUniform4fv(mShadowColorLoc, 1, &color.r);
}

void ButtonProgram::SetGlossColor(Color color)
{
    glUniform4fv(mGlossColorLoc, 1, &color.r);
}

void ButtonProgram::SetBackColor(Color color)
{
    glUniform4fv(mBackColorLoc, 1, &color.r);
}

// ---- The standard programs

void gl_LoadShaders()
{
    // The null tests make a second call reuse the existing objects, so pointers to them stay valid
    // while their GL programs are built again.
    if (gl_ColorProg == nullptr)
        gl_ColorProg = new ColorProgram("shaders/color.vert", "shaders/color.frag");
    if (gl_FullColorProg == nullptr)
        gl_FullColorProg = new FullColorProgram("shaders/fullcolor.vert", "shaders/fullcolor.frag");
    if (gl_TextureProg == nullptr)
        gl_TextureProg = new Texture2DProgram("shaders/texture.vert", "shaders/texture.frag");
    if (gl_ColorTextureProg == nullptr)
        gl_ColorTextureProg =
            new ColorTexture2DProgram("shaders/colortexture.vert", "shaders/colortexture.frag");
    if (gl_MapProg == nullptr)
        gl_MapProg = new MapProgram("shaders/map.vert", "shaders/map.frag");
    if (gl_DistanceFieldProg == nullptr)
        gl_DistanceFieldProg =
            new DistanceFieldProgram("shaders/distancefield.vert", "shaders/distancefield.frag");
    if (gl_ButtonProg == nullptr)
        gl_ButtonProg = new ButtonProgram("shaders/button.vert", "shaders/button.frag");

    gl_ColorProg->Build();
    Resources::I->RegisterProgram("color", gl_ColorProg);
    gl_FullColorProg->Build();
    Resources::I->RegisterProgram("fullcolor", gl_FullColorProg);
    gl_TextureProg->Build();
    Resources::I->RegisterProgram("texture", gl_TextureProg);
    gl_ColorTextureProg->Build();
    Resources::I->RegisterProgram("colortexture", gl_ColorTextureProg);
    gl_MapProg->Build();
    Resources::I->RegisterProgram("map", gl_MapProg);
    gl_DistanceFieldProg->Build();
    Resources::I->RegisterProgram("distancefield", gl_DistanceFieldProg);
    gl_ButtonProg->Build();
    Resources::I->RegisterProgram("button", gl_ButtonProg);
}

// An enabled array is GL state shared by all programs, which is why each Use that enables one is
// matched by an Unuse that disables it.
void gprogram_EnableArray(int location)
{
    if (location >= 0)
        glEnableVertexAttribArray(static_cast<GLuint>(location));
}

void gprogram_DisableArray(int location)
{
    if (location >= 0)
        glDisableVertexAttribArray(static_cast<GLuint>(location));
}
