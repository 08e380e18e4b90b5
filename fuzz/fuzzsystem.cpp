// The kept System of the recording fuzzers: built once, torn down and rebuilt per input.
#include "fuzzsystem.h"

#include <queue>

#include "app/system.h"
#include "audio/sound.h"
#include "core/options.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "game/screens/screens.h"

namespace fuzz
{
System* MakeKeptSystem()
{
    System* system = new System();
    system->mScreenMakers = screens_Makers();
    // Held for the whole run: a texture whose last handle goes with a screen stays decoded
    // for the next input's screens. The fonts are kept by the manager anyway.
    system->mResources.LockTextureCache();
    // The first build registers the shader programs and fills the caches.
    system->SurfaceCreated();
    system->SurfaceChanged(1280, 768);
    TearDownSystem(system);
    return system;
}

void ConstructSystem(System* system)
{
    system->mResources.mSoundSystem = Platform::CreateSoundSystem();
    Options.Load();
    Properties* sound = Options.GetSection("Sound");
    system->mResources.mSoundSystem->SetSampleVolume(sound->GetInt("SampleVolume", 75));
    system->mResources.mSoundSystem->SetMusicVolume(sound->GetInt("MusicVolume", 75));
}

void BuildScreens(System* system)
{
    system->mGameState = system->mScreenMakers.level(system);
    system->mIntroState = system->mScreenMakers.title(system);
}

void TearDownSystem(System* system)
{
    if (system->mCurrentState != nullptr)
        system->mCurrentState->LeaveState();
    delete system->mGameState;
    delete system->mIntroState;
    for (auto& entry : system->mPointers)
    {
        entry.second->isDown = false;
        delete entry.second;
    }
    system->mPointers.clear();
    system->mTouchEvents = std::queue<touch_event>();
    system->mKeyEvents = std::queue<key_event>();
    system->mPreviousState = nullptr;
    system->mGameState = nullptr;
    system->mIntroState = nullptr;
    system->mModifiers = 0;
    system->mLastTime = 0.0;
    system->mCurrentState = nullptr;
    system->mNextState = nullptr;
    system->mFocus = System::FocusInput | System::FocusShown;
    system->mFocusDelivered = true;
    system->mRecorder = nullptr;
    // The screens held the samples; the sound system goes after them, as in the destructor.
    delete system->mResources.mSoundSystem;
    system->mResources.mSoundSystem = nullptr;
}
} // namespace fuzz
