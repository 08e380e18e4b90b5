// The resource manager: cached textures with counted handles, vertex buffers, the shader
// program registry, reload of every GL object, the sound system, and the caches that higher
// layers hand it to keep for its lifetime (the fonts).
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/imageloader.h"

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
    unsigned long upload = 0; // different for every upload of any texture: a key for caches
};

// Whether premultiplying an RGBA or grey-and-alpha picture (as the upload does) leaves every
// colour channel equal to its alpha, as it does for a white picture; if so its alpha values, one
// byte a pixel, in *intensity (emptied otherwise). Such a picture is uploaded as an intensity
// texture, which samples as the same four values.
bool resources_IntensityOf(const ImageData* image, std::vector<unsigned char>* intensity);

// A counted handle on a cached texture.
class TexRef
{
public:
    // An empty handle.
    TexRef() : mTexture(nullptr) {}
    // Takes one reference on the texture (none for null).
    explicit TexRef(Texture* texture);
    // Loads the named texture with the default wrap and filter.
    explicit TexRef(const char* name);
    // Copies share the texture and add a reference; assignment drops the old one.
    TexRef(const TexRef& other);
    TexRef& operator=(const TexRef& other);
    // Drops the reference.
    ~TexRef();

    // The texture, possibly null.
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
    // Called after every texture, buffer and program has been recreated.
    virtual void ResourcesReloaded() = 0;
};

// What a higher layer keeps beside the resource manager for exactly the manager's lifetime
// (the text layer's font caches), so that this layer needs to know nothing of what it holds.
class ResourceCache
{
public:
    // Called by ~Resources after the buffers are freed and before the report of textures still
    // referenced: what the cache holds releases its textures here.
    virtual ~ResourceCache() {}
};

// The one resource manager, held by System and reached through Resources::I.
class Resources
{
public:
    // Creates the sound system and publishes the instance as Resources::I; no GL work.
    Resources();
    // Frees the buffers, deletes the adopted caches (the fonts), reports textures still
    // referenced, deletes the sound system.
    ~Resources();

    // Starts decoding the named pictures on a worker thread, in this order (the order the first
    // frame loads them), so that the decoding overlaps the opening of the window; the first
    // LoadImage of each name takes its picture, waiting for it if need be. A picture that fails
    // there is decoded again by LoadImage, which reports it as usual. Drops an earlier batch.
    static void DecodeAhead(const std::vector<std::string>& names);
    // Waits for the worker and frees what nobody took; the program calls it after its first
    // frame, so that later loads read the files as they are then.
    static void DropDecodedAhead();
    // Decoded image or the placeholder (logged), never null; the caller destroys it.
    static ImageData* LoadImage(const char* name);
    // As LoadImage, from the shipped data only (Platform::OpenShippedResource): what a loader
    // uses in place of a per-user file it cannot use.
    static ImageData* LoadShippedImage(const char* name);
    // As LoadImage, but a PNG whose header says more than maxSide pixels on a side is refused
    // (logged, the placeholder) before any pixel is decoded; header, when not null, gets what
    // the file's header says (zeros when it has none). For loaders with a size limit of their
    // own, such as the level's.
    static ImageData* LoadImage(const char* name, int maxSide, ImageHeader* header);
    // Cached texture with wrap GL_CLAMP_TO_EDGE and filter GL_LINEAR.
    TexRef LoadTexture(const char* name);
    // Cached texture; the first load of a name fixes its wrap and filter.
    TexRef LoadTexture(const char* name, unsigned int wrap, unsigned int filter);
    // Creates a new GL texture for the record from the image (premultiplying it in place).
    void LoadTexture(Texture* texture, ImageData* image);
    // The named texture with one reference counted for the caller, who drops it with
    // ReleaseTexture; a name not cached yet is loaded with this wrap and filter. *image receives
    // the decoded picture, which the caller destroys: the upload's own when the texture is new,
    // else a fresh decode. The scanned fonts read their glyphs from it.
    Texture* AcquireTextureAndImage(const char* name, unsigned int wrap, unsigned int filter,
                                    ImageData** image);
    // One reference more / less; TexRef and the scanned fonts call these. The last release
    // frees the texture unless the cache lock is held.
    void AcquireTexture(Texture* texture);
    void ReleaseTexture(Texture* texture);
    // Nestable; while held, textures whose count drops to 0 stay cached until the last unlock.
    void LockTextureCache();
    void UnlockTextureCache();

    // Whole file as a zero-terminated heap string, or null; the caller frees it.
    char* GetText(const char* name);
    // As GetText, from the shipped data only: the fallback for a broken per-user shader.
    char* GetShippedText(const char* name);

    // Uploads float_count floats (> 0) into a new buffer, remembered for reloads; the data
    // are not copied and must outlive the buffer.
    Vbo* CreateBuffer(float* data, int float_count);
    // Makes a new GL buffer for an existing record and uploads its data (also used by Reload).
    void CreateBuffer(Vbo* buffer);
    // Uploads the record's data again into its existing GL buffer.
    void UpdateBuffer(Vbo* vbo);
    // Deletes the GL buffer and the record.
    void FreeBuffer(Vbo* vbo);
    // Number of live buffers (for tests and tools).
    size_t GetBufferCount() const;

    // Stores a program (not owned) under a name, replacing (and logging) an earlier one;
    // gl_LoadShaders registers the standard programs.
    void RegisterProgram(const char* name, GProgram* program);
    // The registered program, or null.
    GProgram* GetProgram(const char* name);

    // Recreates every texture, buffer and program from its source and tells the listeners;
    // called after a new GL context and by the reload key. Objects that still exist are
    // deleted once replaced; a program whose rebuild fails keeps its working objects.
    void Reload();
    // Deletes and rebuilds every registered program.
    void ReloadShaders();
    // Listeners (not owned) are told in list order at the end of every Reload; removal moves
    // the last listener into the freed place.
    void AddReloadResourcesListener(ReloadResourcesListener* listener);
    void RemoveReloadResourcesListener(ReloadResourcesListener* listener);

    // Takes ownership of a cache of a higher layer; the destructor deletes the caches in the
    // order they were adopted.
    void AdoptCache(ResourceCache* cache);

    // Reference count of a cached texture name, -1 when absent (for tests and tools).
    int GetTextureCount(const char* name) const;
    // Current nesting depth of the texture-cache lock.
    int GetTextureCacheLocks() const { return mTextureCacheLocks; }

    static Resources* I;

private:
    // A new texture record with a copy of the name and no GL texture yet.
    Texture* NewTexture(const char* name, unsigned int wrap, unsigned int filter);
    // Deletes the GL texture, the name and the record (the cache entry is already gone).
    void FreeTextureRecord(Texture* texture);

    int mTextureCacheLocks;
    std::map<std::string, std::pair<Texture*, int>> mTextures; // by name: record (owned), count
    std::map<std::string, GProgram*> mPrograms;                // not owned
    std::vector<ReloadResourcesListener*> mReloadListeners;    // not owned
    std::vector<Vbo*> mBuffers;                                // of Vbo*, owned records
    std::vector<std::unique_ptr<ResourceCache>> mCaches;       // in adoption order

public:
    SoundSystem* mSoundSystem; // owned
};

// Holds the texture-cache lock for its lifetime.
class TextureCacheLock
{
public:
    // Resources::I->LockTextureCache(); System::Update holds one around a state switch.
    TextureCacheLock();
    // Resources::I->UnlockTextureCache(); the last one frees textures left at count 0.
    ~TextureCacheLock();
    TextureCacheLock(const TextureCacheLock&) = delete;
    TextureCacheLock& operator=(const TextureCacheLock&) = delete;
};
