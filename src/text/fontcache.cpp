// The font caches: bitmap fonts by descriptor name and the two scanned fonts the engine knows by
// image name, held in a cache that the resource manager adopts and deletes with itself.
#include "text/fontcache.h"

#include <GL/gl.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/platform.h"
#include "render/resources.h"
#include "text/bmfont.h"
#include "text/font.h"

namespace
{
// Glyph order of the two scanned font images, left to right, row by row.
const char kFontLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                            ".,!?-+/():;%&`'*#=[]\"";
const char kCapsFontLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                ".,?!\"/\\_-=[]<>";

// The fonts of one resource manager, owned by it.
class FontCache : public ResourceCache
{
public:
    explicit FontCache(Resources* owner) : mOwner(owner) {}
    // The scanned fonts go first, then the bitmap fonts; each releases its texture.
    ~FontCache() override;

    Resources* mOwner;                       // not owned: the manager that owns this cache
    std::map<std::string, Font*> mFonts;     // by image name, owned
    std::map<std::string, BmFont*> mBmFonts; // by descriptor name, owned
};

// The cache of the current manager; null until its first font, and again once it is deleted.
FontCache* sCache = nullptr;

FontCache::~FontCache()
{
    for (auto& entry : mFonts)
        delete entry.second;
    mFonts.clear();
    for (auto& entry : mBmFonts)
        delete entry.second;
    mBmFonts.clear();
    if (sCache == this)
        sCache = nullptr;
}

// The current manager's cache, made and handed to it on first use. A manager built later
// publishes itself as Resources::I and gets a cache of its own.
FontCache* CurrentCache()
{
    if (sCache == nullptr || sCache->mOwner != Resources::I)
    {
        sCache = new FontCache(Resources::I);
        Resources::I->AdoptCache(sCache);
    }
    return sCache;
}
} // namespace

BmFont* fontcache_GetBmFont(const char* name)
{
    FontCache* cache = CurrentCache();
    auto found = cache->mBmFonts.find(name);
    if (found != cache->mBmFonts.end())
        return found->second;
    BmFont* font = new BmFont(name);
    cache->mBmFonts[name] = font;
    return font;
}

Font* fontcache_GetFont(const char* name)
{
    FontCache* cache = CurrentCache();
    auto found = cache->mFonts.find(name);
    if (found != cache->mFonts.end())
        return found->second;

    // The font takes over the one counted reference of its texture.
    ImageData* image = nullptr;
    Texture* texture = Resources::I->AcquireTextureAndImage(name, GL_REPEAT, GL_NEAREST, &image);
    Font* font;
    if (strcmp(name, "font.png") == 0)
    {
        font = new Font(image, texture, 19, 0, kFontLetters);
    }
    else if (strcmp(name, "capsfont.png") == 0)
    {
        font = new Font(image, texture, 26, 2, kCapsFontLetters);
    }
    else
    {
        imageloader_destroy(image);
        Platform::LogError("This font cannot be instantiated by Resources");
        exit(1);
    }
    imageloader_destroy(image);
    cache->mFonts[name] = font;
    return font;
}
