// The resource manager: the texture cache with counted handles and its lock, vertex buffers,
// the program registry, shader sources, reload of every GL object, and the destruction order.
#include "render/resources.h"

#include <GL/gl.h>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <thread>

#include "audio/sound.h"
#include "core/platform.h"
#include "core/vkassert.h"
#include "render/gprogram.h"

Resources* Resources::I = nullptr;

bool resources_IntensityOf(const ImageData* image, std::vector<unsigned char>* intensity)
{
    intensity->clear();
    int channels = image->internalFormat == GL_RGBA              ? 4
                   : image->internalFormat == GL_LUMINANCE_ALPHA ? 2
                                                                 : 0;
    if (channels == 0)
        return false;
    size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    intensity->resize(count);
    const unsigned char* p = image->pixels;
    unsigned char* out = intensity->data();
    for (size_t i = 0; i < count; i++, p += channels)
    {
        // Premultiplied as the upload does it, every colour channel must come out as the alpha.
        unsigned int alpha = p[channels - 1];
        unsigned int scale = alpha + 1u;
        bool white = ((scale * p[0]) >> 8) == alpha;
        if (channels == 4)
            white = white && ((scale * p[1]) >> 8) == alpha && ((scale * p[2]) >> 8) == alpha;
        if (!white)
        {
            intensity->clear();
            return false;
        }
        out[i] = static_cast<unsigned char>(alpha);
    }
    return true;
}

namespace
{
// In place, so that blending with (ONE, ONE_MINUS_SRC_ALPHA) sees premultiplied colour.
void PremultiplyAlpha(ImageData* image)
{
    size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    unsigned char* p = image->pixels;
    if (image->internalFormat == GL_RGBA)
    {
        for (size_t i = 0; i < count; i++, p += 4)
        {
            unsigned int c = p[3] + 1u;
            p[0] = static_cast<unsigned char>((c * p[0]) >> 8);
            p[1] = static_cast<unsigned char>((c * p[1]) >> 8);
            p[2] = static_cast<unsigned char>((c * p[2]) >> 8);
        }
    }
    else if (image->internalFormat == GL_LUMINANCE_ALPHA)
    {
        for (size_t i = 0; i < count; i++, p += 2)
            p[0] = static_cast<unsigned char>(((p[1] + 1u) * p[0]) >> 8);
    }
}
} // namespace

Resources::Resources() : mTextureCacheLocks(0), mSoundSystem(nullptr)
{
    mSoundSystem = Platform::CreateSoundSystem();
    I = this;
}

Resources::~Resources()
{
    // The vertex data belong to the texts that made the buffers.
    for (Vbo* vbo : mBuffers)
    {
        glDeleteBuffers(1, &vbo->id);
        delete vbo;
    }
    mBuffers.clear();
    // The caches (the fonts) hold texture handles, so they go before the report of unreleased
    // textures.
    for (std::unique_ptr<ResourceCache>& cache : mCaches)
        cache.reset();
    mCaches.clear();
    for (auto& entry : mTextures)
        Platform::LogInfo("Unreleased Texture '%s' with %d references", entry.first.c_str(),
                          entry.second.second);
    delete mSoundSystem;
}

void Resources::AdoptCache(ResourceCache* cache)
{
    mCaches.emplace_back(cache);
}

// ---- Images and textures

namespace
{
// Pictures decoded on a worker thread while the window opens; each is handed to the first
// LoadImage of its name. Allocated by DecodeAhead and freed only by DropDecodedAhead, so that a
// process that exits before then never destroys a lock the worker still holds.
struct DecodedAhead
{
    std::mutex mutex;
    std::condition_variable decodedOne;
    std::vector<std::string> names; // in decoding order
    std::vector<ImageData*> images; // by index into names; null once taken, or when it failed
    std::vector<std::vector<unsigned char>> intensities; // resources_IntensityOf each picture
    std::vector<bool> taken;                             // by index into names
    size_t decoded = 0;                                  // names[0 .. decoded) are done
    std::thread worker;
};
DecodedAhead* sAhead = nullptr;

void UploadImage(Texture* texture, ImageData* image, const std::vector<unsigned char>* known,
                 bool premultiplyImage);

void DecodeAheadWorker(DecodedAhead* ahead)
{
    // The folders LoadImage looks in, without making the per-user folder (a new one holds
    // nothing) and without logging: a picture that fails here is decoded again by LoadImage,
    // which reports it as it always has.
    std::vector<std::string> folders = Platform::DataFolders(false);
    for (size_t i = 0; i < ahead->names.size(); i++)
    {
        FILE* file = Platform::OpenFromFolders(folders, ahead->names[i].c_str());
        ImageData* image = nullptr;
        std::vector<unsigned char> intensity;
        if (file != nullptr)
        {
            image = imageloader_LoadPngQuietly(file);
            fclose(file);
        }
        if (image != nullptr)
            resources_IntensityOf(image, &intensity);
        std::lock_guard<std::mutex> hold(ahead->mutex);
        ahead->images[i] = image;
        ahead->intensities[i].swap(intensity);
        ahead->decoded = i + 1;
        ahead->decodedOne.notify_all();
    }
}

// The picture decoded ahead under this name, once, waiting for the worker to reach it; null when
// the name was not asked for, was taken already, or failed to decode. intensity, when not null,
// receives what resources_IntensityOf gave for it.
ImageData* TakeDecodedAhead(const char* name, std::vector<unsigned char>* intensity)
{
    if (sAhead == nullptr)
        return nullptr;
    std::unique_lock<std::mutex> hold(sAhead->mutex);
    for (size_t i = 0; i < sAhead->names.size(); i++)
    {
        if (sAhead->taken[i] || sAhead->names[i] != name)
            continue;
        sAhead->decodedOne.wait(hold, [i] { return sAhead->decoded > i; });
        sAhead->taken[i] = true;
        ImageData* image = sAhead->images[i];
        sAhead->images[i] = nullptr;
        if (intensity != nullptr)
            intensity->swap(sAhead->intensities[i]);
        return image;
    }
    return nullptr;
}

// places: the folders the file was looked for in, for the message when none held it.
// maxSide: the most pixels on a side the header may claim, or 0 for the decoder's own limit.
ImageData* DecodeImage(FILE* file, const char* name, const std::vector<std::string>& places,
                       int maxSide = 0, ImageHeader* header = nullptr)
{
    if (file == nullptr)
    {
        Platform::LogError("Failed to load image: %s, using placeholder", name);
        Platform::LogPlacesTried(name, places);
        return imageloader_create_placeholder();
    }
    ImageData* image =
        maxSide > 0 ? imageloader_LoadPngWithin(file, maxSide, header) : imageloader_load_png(file);
    fclose(file);
    if (image == nullptr)
    {
        // The decoder has said why; this names the file.
        Platform::LogError("Could not decode image: %s, using placeholder", name);
        image = imageloader_create_placeholder();
    }
    return image;
}
} // namespace

void Resources::DecodeAhead(const std::vector<std::string>& names)
{
    DropDecodedAhead();
    if (names.empty())
        return;
    sAhead = new DecodedAhead();
    sAhead->names = names;
    sAhead->images.assign(names.size(), nullptr);
    sAhead->taken.assign(names.size(), false);
    sAhead->intensities.resize(names.size());
    sAhead->worker = std::thread(DecodeAheadWorker, sAhead);
}

void Resources::DropDecodedAhead()
{
    if (sAhead == nullptr)
        return;
    sAhead->worker.join();
    for (ImageData* image : sAhead->images)
        imageloader_destroy(image);
    delete sAhead;
    sAhead = nullptr;
}

ImageData* Resources::LoadImage(const char* name)
{
    ImageData* ahead = TakeDecodedAhead(name, nullptr);
    if (ahead != nullptr)
        return ahead;
    return DecodeImage(Platform::OpenResource(name), name, Platform::DataFolders(false));
}

ImageData* Resources::LoadShippedImage(const char* name)
{
    return DecodeImage(Platform::OpenShippedResource(name), name, Platform::ShippedDataFolders());
}

ImageData* Resources::LoadImage(const char* name, int maxSide, ImageHeader* header)
{
    if (header != nullptr)
        *header = ImageHeader();
    return DecodeImage(Platform::OpenResource(name), name, Platform::DataFolders(false), maxSide,
                       header);
}

TexRef Resources::LoadTexture(const char* name)
{
    return LoadTexture(name, GL_CLAMP_TO_EDGE, GL_LINEAR);
}

TexRef Resources::LoadTexture(const char* name, unsigned int wrap, unsigned int filter)
{
    auto found = mTextures.find(name);
    if (found != mTextures.end())
        return TexRef(found->second.first);

    Texture* texture = NewTexture(name, wrap, filter);
    std::vector<unsigned char> intensity;
    ImageData* image = TakeDecodedAhead(name, &intensity);
    // The picture is not read after the upload: an intensity upload need not premultiply it.
    if (image != nullptr)
        UploadImage(texture, image, &intensity, false);
    else
        UploadImage(texture, image = LoadImage(name), nullptr, false);
    imageloader_destroy(image);
    mTextures[name] = std::make_pair(texture, 0);
    return TexRef(texture);
}

Texture* Resources::NewTexture(const char* name, unsigned int wrap, unsigned int filter)
{
    Texture* texture = new Texture();
    texture->name = strdup(name);
    texture->wrap = wrap;
    texture->filter = filter;
    texture->id = 0;
    texture->width = 0;
    texture->height = 0;
    return texture;
}

namespace
{
// Creates the record's GL texture from the picture. known: resources_IntensityOf for this
// picture when the caller has it already, else null. premultiplyImage: premultiply the picture
// in place even when the upload does not need it, for a caller that reads it afterwards.
void UploadImage(Texture* texture, ImageData* image, const std::vector<unsigned char>* known,
                 bool premultiplyImage)
{
    // An image this GL cannot hold would make glTexImage2D fail, and the frame loop ends the
    // process on any GL error; the placeholder stands in for it instead.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ImageData* placeholder = nullptr;
    if (maxSize > 0 && (image->width > maxSize || image->height > maxSize))
    {
        Platform::LogError("Image %s is %d x %d pixels, more than the %d this GL allows, using "
                           "placeholder",
                           texture->name != nullptr ? texture->name : "(unnamed)", image->width,
                           image->height, maxSize);
        placeholder = imageloader_create_placeholder();
        image = placeholder;
        known = nullptr; // it was the other picture's
    }
    static unsigned long uploads = 0;
    texture->upload = ++uploads;
    glGenTextures(1, &texture->id);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texture->filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texture->filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(texture->wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(texture->wrap));
    texture->width = image->width;
    texture->height = image->height;
    std::vector<unsigned char> own;
    if (known == nullptr)
        resources_IntensityOf(image, &own);
    const std::vector<unsigned char>& intensity = known != nullptr ? *known : own;
    if (premultiplyImage || intensity.empty())
        PremultiplyAlpha(image);
    // Rows of 1, 2 or 3 bytes per pixel are not 4-byte aligned in general.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!intensity.empty())
    {
        // A white picture (the distance-field font page) is one channel repeated: an intensity
        // texture samples as the same four values from a quarter of the memory.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_INTENSITY8, image->width, image->height, 0, GL_LUMINANCE,
                     GL_UNSIGNED_BYTE, intensity.data());
    }
    else
    {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(image->internalFormat), image->width,
                     image->height, 0, image->internalFormat, GL_UNSIGNED_BYTE, image->pixels);
    }
    imageloader_destroy(placeholder);
}
} // namespace

void Resources::LoadTexture(Texture* texture, ImageData* image)
{
    UploadImage(texture, image, nullptr, true);
}

Texture* Resources::AcquireTextureAndImage(const char* name, unsigned int wrap, unsigned int filter,
                                           ImageData** image)
{
    // Counted here rather than through a TexRef so that a fresh upload can hand its image on
    // instead of decoding the file a second time.
    auto cached = mTextures.find(name);
    if (cached != mTextures.end())
    {
        cached->second.second++;
        *image = LoadImage(name);
        return cached->second.first;
    }
    Texture* texture = NewTexture(name, wrap, filter);
    *image = LoadImage(name);
    LoadTexture(texture, *image);
    mTextures[name] = std::make_pair(texture, 1);
    return texture;
}

void Resources::AcquireTexture(Texture* texture)
{
    auto found = mTextures.find(texture->name);
    if (found == mTextures.end() || found->second.first != texture)
    {
        Platform::LogError("Tried to acquire a non-existing or already freed texture: %s",
                           texture->name);
        return;
    }
    found->second.second++;
}

void Resources::ReleaseTexture(Texture* texture)
{
    auto found = mTextures.find(texture->name);
    if (found == mTextures.end() || found->second.first != texture)
    {
        Platform::LogError("Tried to release a non-existing or already freed texture (%p): %s",
                           static_cast<void*>(texture), texture->name);
        return;
    }
    found->second.second--;
    if (found->second.second == 0 && mTextureCacheLocks == 0)
    {
        mTextures.erase(found);
        FreeTextureRecord(texture);
    }
}

void Resources::FreeTextureRecord(Texture* texture)
{
    glDeleteTextures(1, &texture->id);
    free(texture->name);
    delete texture;
}

int Resources::GetTextureCount(const char* name) const
{
    auto found = mTextures.find(name);
    return found == mTextures.end() ? -1 : found->second.second;
}

void Resources::LockTextureCache()
{
    VK_ASSERT(mTextureCacheLocks >= 0);
    mTextureCacheLocks++;
}

void Resources::UnlockTextureCache()
{
    VK_ASSERT(mTextureCacheLocks > 0);
    mTextureCacheLocks--;
    if (mTextureCacheLocks != 0)
        return;
    // Textures that nobody took again while the lock was held go now, in key order.
    for (auto it = mTextures.begin(); it != mTextures.end();)
    {
        if (it->second.second == 0)
        {
            Texture* texture = it->second.first;
            it = mTextures.erase(it);
            FreeTextureRecord(texture);
        }
        else
        {
            ++it;
        }
    }
}

TexRef::TexRef(Texture* texture) : mTexture(texture)
{
    if (mTexture != nullptr)
        Resources::I->AcquireTexture(mTexture);
}

TexRef::TexRef(const char* name) : mTexture(nullptr)
{
    TexRef loaded = Resources::I->LoadTexture(name);
    mTexture = *loaded;
    if (mTexture != nullptr)
        Resources::I->AcquireTexture(mTexture);
}

TexRef::TexRef(const TexRef& other) : mTexture(other.mTexture)
{
    if (mTexture != nullptr)
        Resources::I->AcquireTexture(mTexture);
}

TexRef& TexRef::operator=(const TexRef& other)
{
    if (mTexture == other.mTexture)
        return *this;
    if (mTexture != nullptr)
        Resources::I->ReleaseTexture(mTexture);
    mTexture = other.mTexture;
    if (mTexture != nullptr)
        Resources::I->AcquireTexture(mTexture);
    return *this;
}

TexRef::~TexRef()
{
    if (mTexture != nullptr)
        Resources::I->ReleaseTexture(mTexture);
    mTexture = nullptr;
}

TextureCacheLock::TextureCacheLock()
{
    Resources::I->LockTextureCache();
}

TextureCacheLock::~TextureCacheLock()
{
    Resources::I->UnlockTextureCache();
}

// ---- Text files

namespace
{
char* ReadText(FILE* file)
{
    if (file == nullptr)
        return nullptr;
    // A folder opens like a file, and its size is whatever the file system says (ext4 gives
    // the largest offset there is): only a plain file holds text.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
    {
        fclose(file);
        return nullptr;
    }
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    if (size < 0 || fseek(file, 0, SEEK_SET) != 0)
    {
        // Not a seekable file (a folder of that name, a pipe): nothing sensible to return.
        fclose(file);
        return nullptr;
    }
    // A sparse file can claim more than memory holds: no text then, rather than a write
    // through a null pointer.
    char* text = static_cast<char*>(malloc(static_cast<size_t>(size) + 1));
    if (text == nullptr)
    {
        fclose(file);
        return nullptr;
    }
    size_t got = fread(text, 1, static_cast<size_t>(size), file);
    // A short read leaves a shorter string rather than uninitialised bytes.
    text[got] = '\0';
    fclose(file);
    return text;
}
} // namespace

char* Resources::GetText(const char* name)
{
    return ReadText(Platform::OpenResource(name));
}

char* Resources::GetShippedText(const char* name)
{
    return ReadText(Platform::OpenShippedResource(name));
}

// ---- Vertex buffers

Vbo* Resources::CreateBuffer(float* data, int float_count)
{
    VK_ASSERT(float_count > 0);
    Vbo* vbo = new Vbo();
    vbo->id = 0;
    vbo->data = data;
    vbo->float_count = float_count;
    CreateBuffer(vbo);
    mBuffers.push_back(vbo);
    return vbo;
}

void Resources::CreateBuffer(Vbo* buffer)
{
    VK_ASSERT(buffer->float_count > 0);
    glGenBuffers(1, &buffer->id);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->id);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(float)) * buffer->float_count,
                 buffer->data, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Resources::UpdateBuffer(Vbo* vbo)
{
    glBindBuffer(GL_ARRAY_BUFFER, vbo->id);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(float)) * vbo->float_count,
                 vbo->data, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Resources::FreeBuffer(Vbo* vbo)
{
    VK_ASSERT_MSG(vbo != nullptr, "vbo != NULL");
    glDeleteBuffers(1, &vbo->id);
    for (size_t i = 0; i < mBuffers.size(); i++)
    {
        if (mBuffers[i] == vbo)
        {
            delete vbo;
            mBuffers[i] = mBuffers.back();
            mBuffers.pop_back();
            return;
        }
    }
}

size_t Resources::GetBufferCount() const
{
    return mBuffers.size();
}

// ---- Programs

void Resources::RegisterProgram(const char* name, GProgram* program)
{
    if (GetProgram(name) != nullptr)
        Platform::LogError("Registering a program with the same name twice");
    mPrograms[name] = program;
}

GProgram* Resources::GetProgram(const char* name)
{
    auto found = mPrograms.find(name);
    return found == mPrograms.end() ? nullptr : found->second;
}

// ---- Reload

void Resources::Reload()
{
    // With the reload key the old GL objects still exist and must not leak; after a context
    // loss they are gone, and the new context may hand out the same numbers again. So the
    // names GL still knows are noted before anything is made, the new objects are made, and
    // only then are the noted ones deleted: nothing made by this reload can be hit, and every
    // replacement gets a name of its own.
    std::vector<unsigned int> oldTextures; // GL names, still valid at the start
    std::vector<unsigned int> oldBuffers;  // GL names, still valid at the start
    struct OldProgramNames
    {
        GProgram* program; // not owned
        unsigned int programName, vertexName, fragmentName;
    };
    std::vector<OldProgramNames> oldPrograms; // one per registered program
    for (auto& entry : mTextures)
    {
        unsigned int id = entry.second.first->id;
        if (id != 0 && glIsTexture(id))
            oldTextures.push_back(id);
    }
    for (Vbo* vbo : mBuffers)
    {
        if (vbo->id != 0 && glIsBuffer(vbo->id))
            oldBuffers.push_back(vbo->id);
    }
    for (auto& entry : mPrograms)
    {
        GProgram* program = entry.second;
        // A program registered under two names must not have its old names deleted twice.
        bool seen = false;
        for (const OldProgramNames& other : oldPrograms)
            seen = seen || other.program == program;
        if (seen)
            continue;
        OldProgramNames old{program, 0, 0, 0};
        if (program->mProgram != 0 && glIsProgram(program->mProgram))
            old.programName = program->mProgram;
        if (program->mVertexShader->mShader != 0 && glIsShader(program->mVertexShader->mShader))
            old.vertexName = program->mVertexShader->mShader;
        if (program->mFragmentShader->mShader != 0 && glIsShader(program->mFragmentShader->mShader))
            old.fragmentName = program->mFragmentShader->mShader;
        oldPrograms.push_back(old);
    }
    // The current program is about to be replaced, and Use() skips glUseProgram for the
    // program it believes current.
    if (m_last_program != nullptr)
        m_last_program->Unuse();

    for (auto& entry : mTextures)
    {
        Texture* texture = entry.second.first;
        ImageData* image = LoadImage(texture->name);
        LoadTexture(texture, image);
        imageloader_destroy(image);
    }
    for (Vbo* vbo : mBuffers)
        CreateBuffer(vbo);
    for (auto& entry : mPrograms)
        entry.second->Build();

    if (!oldTextures.empty())
        glDeleteTextures(static_cast<GLsizei>(oldTextures.size()), oldTextures.data());
    if (!oldBuffers.empty())
        glDeleteBuffers(static_cast<GLsizei>(oldBuffers.size()), oldBuffers.data());
    // A program whose rebuild failed keeps its previous program object (and with it the last
    // working shaders), so only what was actually replaced goes.
    for (OldProgramNames& old : oldPrograms)
    {
        if (old.programName != 0 && old.program->mProgram != old.programName)
            glDeleteProgram(old.programName);
        if (old.vertexName != 0 && old.program->mVertexShader->mShader != old.vertexName)
            glDeleteShader(old.vertexName);
        if (old.fragmentName != 0 && old.program->mFragmentShader->mShader != old.fragmentName)
            glDeleteShader(old.fragmentName);
    }
    for (ReloadResourcesListener* listener : mReloadListeners)
        listener->ResourcesReloaded();
}

void Resources::ReloadShaders()
{
    if (m_last_program != nullptr)
        m_last_program->Unuse();
    for (auto& entry : mPrograms)
    {
        entry.second->Delete();
        entry.second->Build();
    }
}

void Resources::AddReloadResourcesListener(ReloadResourcesListener* listener)
{
    mReloadListeners.push_back(listener);
}

void Resources::RemoveReloadResourcesListener(ReloadResourcesListener* listener)
{
    for (size_t i = 0; i < mReloadListeners.size(); i++)
    {
        if (mReloadListeners[i] == listener)
        {
            mReloadListeners[i] = mReloadListeners.back();
            mReloadListeners.pop_back();
            return;
        }
    }
}
