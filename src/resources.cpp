// The resource manager: construction, destruction order and the texture-cache lock.
// (Textures, buffers, programs and reload are filled in with the rendering code.)
#include "resources.h"

#include "platform.h"
#include "sound.h"
#include "vkassert.h"

Resources* Resources::I = nullptr;

Resources::Resources() : mTextureCacheLocks(0), mSoundSystem(nullptr)
{
    mSoundSystem = Platform::CreateSoundSystem();
    I = this;
}

Resources::~Resources()
{
    for (auto& entry : mTextures)
        Platform::LogInfo("Unreleased Texture '%s' with %d references", entry.first.c_str(),
                          entry.second.second);
    delete mSoundSystem;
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
}

TextureCacheLock::TextureCacheLock()
{
    Resources::I->LockTextureCache();
}

TextureCacheLock::~TextureCacheLock()
{
    Resources::I->UnlockTextureCache();
}

// PLACEHOLDER until textures, buffers and programs exist: nothing to recreate yet.
void Resources::Reload() {}
