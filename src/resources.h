// The resource manager: cached textures with counted handles, vertex buffers, the shader
// program registry, font caches, reload of every GL object, and the sound system.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "imageloader.h"

class BmFont;
class Font;
class GProgram;
class SoundSystem;

// One cached GL texture; allocated by Resources only.
struct Texture
{
    char* name;          // owned; the resource name and cache key
    unsigned int wrap;   // for both wrap directions
    unsigned int filter; // for both min and mag filter
    unsigned int id;     // GL texture name
    int width;
    int height;
};

// A counted handle on a cached texture.
class TexRef
{
public:
    TexRef() : mTexture(nullptr) {}
    explicit TexRef(Texture* texture);
    // Loads the named texture with the default wrap and filter.
    explicit TexRef(const char* name);
    TexRef(const TexRef& other);
    TexRef& operator=(const TexRef& other);
    ~TexRef();

    Texture* operator->() const { return mTexture; }
    Texture* operator*() const { return mTexture; }

private:
    Texture* mTexture;
};

// One GL vertex buffer over caller-owned vertex data, kept so that a reload can upload it again.
struct Vbo
{
    unsigned int id;
    float* data; // not owned; the caller keeps it alive and unchanged while the buffer exists
    int float_count;
};

// Told at the end of every Resources::Reload.
class ReloadResourcesListener
{
public:
    virtual ~ReloadResourcesListener() {}
    virtual void ResourcesReloaded() = 0;
};

class Resources
{
public:
    Resources();
    ~Resources();

    // Decoded image or the placeholder, never null; the caller destroys it.
    ImageData* LoadImage(const char* name);
    // Cached texture with wrap GL_CLAMP_TO_EDGE and filter GL_LINEAR.
    TexRef LoadTexture(const char* name);
    // Cached texture; the first load of a name fixes its wrap and filter.
    TexRef LoadTexture(const char* name, unsigned int wrap, unsigned int filter);
    // Creates a new GL texture for the record from the image (premultiplying it in place).
    void LoadTexture(Texture* texture, ImageData* image);
    void AcquireTexture(Texture* texture);
    void ReleaseTexture(Texture* texture);
    // Nestable; while held, textures whose count drops to 0 stay cached until the last unlock.
    void LockTextureCache();
    void UnlockTextureCache();

    // Whole file as a zero-terminated heap string, or null; the caller frees it.
    char* GetText(const char* name);

    Vbo* CreateBuffer(float* data, int float_count);
    void CreateBuffer(Vbo* vbo);
    void UpdateBuffer(Vbo* vbo);
    void FreeBuffer(Vbo* vbo);

    void RegisterProgram(const char* name, GProgram* program);
    GProgram* GetProgram(const char* name);

    // Recreates every texture, buffer and program from its source and tells the listeners.
    void Reload();
    // Deletes and rebuilds every registered program.
    void ReloadShaders();
    void AddReloadResourcesListener(ReloadResourcesListener* listener);
    void RemoveReloadResourcesListener(ReloadResourcesListener* listener);

    // Cached bitmap font, parsed on first use; kept until the manager is destroyed.
    BmFont* GetBmFont(const char* name);
    // Cached scanned font ("font.png" or "capsfont.png").
    Font* GetFont(const char* name);

    // Reference count of a cached texture name, -1 when absent (for tests and tools).
    int GetTextureCount(const char* name) const;
    int GetTextureCacheLocks() const { return mTextureCacheLocks; }

    static Resources* I;

private:
    void FreeTextureRecord(Texture* texture);
    // Deletes the scanned and bitmap fonts, in that order; part of the destruction sequence.
    void DestroyFonts();

    int mTextureCacheLocks;
    std::map<std::string, std::pair<Texture*, int>> mTextures; // by name: record (owned), count
    std::map<std::string, Font*> mFonts;                       // owned
    std::map<std::string, BmFont*> mBmFonts;                   // owned
    std::map<std::string, GProgram*> mPrograms;                // not owned
    std::vector<ReloadResourcesListener*> mReloadListeners;    // not owned
    std::vector<Vbo*> mBuffers;                                // owned records

public:
    SoundSystem* mSoundSystem; // owned
};

// Holds the texture-cache lock for its lifetime.
class TextureCacheLock
{
public:
    TextureCacheLock();
    ~TextureCacheLock();
    TextureCacheLock(const TextureCacheLock&) = delete;
    TextureCacheLock& operator=(const TextureCacheLock&) = delete;
};
