// The resource manager's font caches: bitmap fonts by descriptor name and the two scanned
// fonts the engine knows by image name.
#include <GL/gl.h>
#include <cstdlib>
#include <cstring>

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
} // namespace

BmFont* Resources::GetBmFont(const char* name)
{
    auto found = mBmFonts.find(name);
    if (found != mBmFonts.end())
        return found->second;
    BmFont* font = new BmFont(name);
    mBmFonts[name] = font;
    return font;
}

Font* Resources::GetFont(const char* name)
{
    auto found = mFonts.find(name);
    if (found != mFonts.end())
        return found->second;

    // The font holds one counted reference of its texture, made here rather than through a
    // TexRef so that a fresh upload can hand its image on to the scan.
    Texture* texture;
    ImageData* image;
    auto cached = mTextures.find(name);
    if (cached != mTextures.end())
    {
        cached->second.second++;
        texture = cached->second.first;
        image = LoadImage(name);
    }
    else
    {
        texture = NewTexture(name, GL_REPEAT, GL_NEAREST);
        image = LoadImage(name);
        LoadTexture(texture, image);
        mTextures[name] = std::make_pair(texture, 1);
    }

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
    mFonts[name] = font;
    return font;
}

void Resources::DestroyFonts()
{
    for (auto& entry : mFonts)
        delete entry.second;
    mFonts.clear();
    for (auto& entry : mBmFonts)
        delete entry.second;
    mBmFonts.clear();
}
