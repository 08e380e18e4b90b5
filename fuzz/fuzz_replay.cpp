// Fuzzer of recordings: the input is read as a replay file; a file the reader accepts is
// played into a freshly built game from its title screen, as "--replay --headless" plays it,
// for at most a few hundred frames. Refused files must be refused with a reason, and accepted
// ones must play without a fault, whatever their input does on the title, options and level
// screens.
//
// One System serves the whole process: per input, the two screens, the sound system, the
// input queues and the pointers are built anew exactly as a new System builds them, and only
// the resource manager stays, with its cache of decoded textures and parsed fonts held for
// good. Decoding the shipped images again for every input took most of the time, and their
// bytes never change within a run.
//
// Runs without a GL context, as the level fuzzers do: the GL library ignores every call.
#include <cstdint>
#include <cstdlib>
#include <queue>
#include <string>

#include "app/replay.h"
#include "app/system.h"
#include "audio/sound.h"
#include "core/options.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "fuzzsupport.h"
#include "game/screens/screens.h"

namespace
{
const size_t kMaxFrames = 400;

System* sSystem = nullptr;

// Undoes what one input built, as the System's destructor does, but keeps the resource
// manager: the screens leave and go, the pointers and queued events are dropped, and every
// field is as the constructor sets it.
void TearDown(System* system)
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
    // The screens held the samples; the sound system goes after them, as in the destructor.
    delete system->mResources.mSoundSystem;
    system->mResources.mSoundSystem = nullptr;
}

// What the System's constructor does beyond the resource manager: a new sound system, the
// options file read and the two volumes applied.
void Construct(System* system)
{
    system->mResources.mSoundSystem = Platform::CreateSoundSystem();
    Options.Load();
    Properties* sound = Options.GetSection("Sound");
    system->mResources.mSoundSystem->SetSampleVolume(sound->GetInt("SampleVolume", 75));
    system->mResources.mSoundSystem->SetMusicVolume(sound->GetInt("MusicVolume", 75));
}

// What SurfaceCreated does for a new System once the shaders are registered: the two screens,
// the level screen first.
void BuildScreens(System* system)
{
    system->mGameState = system->mScreenMakers.level(system);
    system->mIntroState = system->mScreenMakers.title(system);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Initialize();
    srand(1);
    sSystem = new System();
    sSystem->mScreenMakers = screens_Makers();
    // Held for the whole run: a texture whose last handle goes with a screen stays decoded
    // for the next input's screens. The fonts are kept by the manager anyway.
    sSystem->mResources.LockTextureCache();
    // The first build registers the shader programs and fills the caches.
    sSystem->SurfaceCreated();
    sSystem->SurfaceChanged(1280, 768);
    TearDown(sSystem);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    Replay replay;
    std::string error;
    if (!replay_Parse(text, &replay, &error))
    {
        if (error.empty())
            abort(); // a refusal always says why
        return 0;
    }
    // Whether the checksums match the shipped levels or not, the lookup runs as in the program.
    replay_CheckLevels(replay, &error);

    // Each run of the program starts with the C library's default random sequence.
    srand(1);
    System* system = sSystem;
    Construct(system);
    replay_ApplyOptions(replay);
    BuildScreens(system);
    system->ChangeState(system->mIntroState);
    for (size_t i = 0; i < replay.frames.size() && i < kMaxFrames && mRunning; i++)
    {
        replay_Feed(system, replay.frames[i]);
        system->Advance(replay.frames[i].step);
    }
    TearDown(system);
    // The title screen's quit ends only this input.
    mRunning = true;
    return 0;
}
