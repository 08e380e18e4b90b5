// Shader objects, linked programs with their attribute and uniform locations, and the seven
// standard programs every drawing goes through.
#pragma once

#include <string>

#include "core/mathtypes.h"

// One compiled GL shader, rebuilt from its resource file on demand.
class GShader
{
public:
    // Stores the type and a copy of the resource name; nothing is compiled yet.
    GShader(unsigned int type, const char* path);
    // Deletes the GL shader object (if any) and frees the path.
    ~GShader();
    // Reads the source through the resource lookup (the shipped data only when shipped is
    // true) and compiles it; logs errors and warnings, and keeps the log's first line.
    bool Compile(bool shipped = false);
    // Deletes the GL shader object if it still exists and forgets its name.
    void Delete();

    unsigned int mShader; // 0 until a compile succeeds
    unsigned int mType;   // GL_VERTEX_SHADER or GL_FRAGMENT_SHADER
    char* mPath;          // owned
    std::string mError;   // first line of the last failure's log, empty after a success
};

// A linked vertex and fragment shader pair; base of every program.
class GProgram
{
public:
    // Creates the two shaders (vertex first) from resource names; nothing is built yet.
    GProgram(const char* vertexPath, const char* fragmentPath);
    // Deletes the GL program object and both shaders.
    virtual ~GProgram();
    // Makes the program current; switching away from another program calls its Unuse().
    virtual void Use();
    // Stops using the program and disables its attribute arrays.
    virtual void Unuse();
    // Compiles, links and (in subclasses) looks up locations; false at the first failure.
    virtual bool Build();
    // Deletes the GL objects, keeping this object able to Build() again.
    virtual void Delete();

    // Links the two compiled shaders into a new program object; logs errors and warnings, and
    // keeps the log's first line in mLinkError.
    bool LinkShaders();
    // GL location or -1 (logged with both shader paths); the program must have been built.
    int GetAttribLocation(const char* name);
    int GetUniformLocation(const char* name);

    bool mBuilt;              // true after the first successful Build(); never reset
    GShader* mVertexShader;   // owned
    GShader* mFragmentShader; // owned
    unsigned int mProgram;    // 0 until a link succeeds
    std::string mLinkError;   // first line of the last failed link's log

private:
    // Compiles both shaders and links them, from the usual lookup or the shipped data only.
    bool BuildShaders(bool shipped);
};

// Enable / disable a vertex attribute array; a location of -1 (an attribute the shader lacks)
// is left alone, because GL would raise an error for it and any GL error ends the program.
void gprogram_EnableArray(int location);
void gprogram_DisableArray(int location);

// The program last made current through GProgram::Use, or null.
extern GProgram* m_last_program;

// Fills with u_color.
class ColorProgram : public GProgram
{
public:
    ColorProgram(const char* vertexPath, const char* fragmentPath);
    ~ColorProgram() override;
    bool Build() override;
    void Use() override;
    void Unuse() override;
    // a_position: 2 floats per vertex, tightly packed; may be called before Use().
    void VertexPointer(void* data);
    // Uploads at once; the program must be current.
    void SetColor(float r, float g, float b, float a);

    int mPositionLoc = -1;
    int mMvpLoc = -1;
    int mColorLoc = -1;
};

// Per-vertex colours.
class FullColorProgram : public GProgram
{
public:
    FullColorProgram(const char* vertexPath, const char* fragmentPath);
    ~FullColorProgram() override;
    bool Build() override;
    void Use() override;
    void Unuse() override;
    // a_position: 2 floats per vertex, tightly packed.
    void VertexPointer(void* data);
    // a_color: 4 floats per vertex (premultiplied), tightly packed.
    void ColorPointer(void* data);

    int mPositionLoc = -1;
    int mColorLoc = -1;
    int mMvpLoc = -1;
};

// Shows the texel at a_texcoord from texture unit 0.
class Texture2DProgram : public GProgram
{
public:
    Texture2DProgram(const char* vertexPath, const char* fragmentPath);
    ~Texture2DProgram() override;
    bool Build() override;
    void Use() override;
    void Unuse() override;
    // a_position / a_texcoord: 2 floats per vertex; stride in bytes, 0 for tightly packed.
    virtual void VertexPointer(void* data) const;
    virtual void VertexPointer(void* data, int stride) const;
    virtual void TexCoordPointer(void* data) const;
    virtual void TexCoordPointer(void* data, int stride) const;

    int mPositionLoc = -1;
    int mTexCoordLoc = -1;
    int mMvpLoc = -1;
    int mSamplerLoc = -1;
};

// Tints the texel with a stored colour, uploaded by the next Use().
class ColorTexture2DProgram : public Texture2DProgram
{
public:
    ColorTexture2DProgram(const char* vertexPath, const char* fragmentPath);
    ~ColorTexture2DProgram() override;
    bool Build() override;
    void Use() override;
    // Stores the colour only; may be called while another program is current.
    void SetColor(float r, float g, float b, float a);
    void SetColor(Color color) { SetColor(color.r, color.g, color.b, color.a); }

    float mR = 1, mG = 1, mB = 1, mA = 1;
    int mColorLoc = -1;
};

// Turns a distance-field font page into smooth glyph edges; differs only in its shaders.
class DistanceFieldProgram : public ColorTexture2DProgram
{
public:
    DistanceFieldProgram(const char* vertexPath, const char* fragmentPath);
    ~DistanceFieldProgram() override;
};

// Takes positions already in clip space; built and registered, draws nothing in the game.
class MapProgram : public GProgram
{
public:
    MapProgram(const char* vertexPath, const char* fragmentPath);
    ~MapProgram() override;
    bool Build() override;
    void Use() override;
    void Unuse() override;
    // a_position / a_texcoord: 2 floats per vertex; stride in bytes, 0 for tightly packed.
    virtual void VertexPointer(void* data) const;
    virtual void VertexPointer(void* data, int stride) const;
    virtual void TexCoordPointer(void* data) const;
    virtual void TexCoordPointer(void* data, int stride) const;

    int mPositionLoc = -1;
    int mTexCoordLoc = -1;
    int mSamplerLoc = -1;
};

// The widget button: a face texture and a nine-patch texture combined with four colours.
class ButtonProgram : public Texture2DProgram
{
public:
    ButtonProgram(const char* vertexPath, const char* fragmentPath);
    ~ButtonProgram() override;
    bool Build() override;
    void Use() override;
    void Unuse() override;
    // a_buttontexcoord: 2 floats per vertex, tightly packed.
    void ButtonTexCoordPointer(void* data);
    // Texture unit of the button (nine-patch) image; the program must be current.
    void SetButtonTexture(int unit);
    // The four colours upload at once; the program must be current.
    void SetFrontColor(Color color);
    void SetShadowColor(Color color);
    void SetGlossColor(Color color);
    void SetBackColor(Color color);

    int mButtonSamplerLoc = -1;
    int mButtonTexCoordLoc = -1;
    int mFrontColorLoc = -1;
    int mShadowColorLoc = -1;
    int mGlossColorLoc = -1;
    int mBackColorLoc = -1;
};

// The seven standard programs; created once and never deleted.
extern ColorProgram* gl_ColorProg;
extern FullColorProgram* gl_FullColorProg;
extern Texture2DProgram* gl_TextureProg;
extern ColorTexture2DProgram* gl_ColorTextureProg;
extern MapProgram* gl_MapProg;
extern DistanceFieldProgram* gl_DistanceFieldProg;
extern ButtonProgram* gl_ButtonProg;

// Creates the standard programs that do not exist yet, builds all seven and registers them
// with the resource manager; called by System::SurfaceCreated on the first surface.
void gl_LoadShaders();
