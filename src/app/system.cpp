// The application core: input queues, delivery to the current state, deferred state switches.
#include "app/system.h"

#include <GL/gl.h>

#include "app/present.h"
#include "app/replay.h"
#include "audio/sound.h"
#include "core/options.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "core/vkassert.h"
#include "render/glstate.h"
#include "render/gprogram.h"
#include "render/layercache.h"

System::System()
    : mResources(), mTouchEvents(), mKeyEvents(), mPreviousState(nullptr), mGameState(nullptr),
      mIntroState(nullptr), mModifiers(0), mPointers(), mLastTime(0.0), mCurrentState(nullptr),
      mNextState(nullptr), mFocus(FocusInput | FocusShown), mFocusDelivered(true),
      mRecorder(nullptr), mScreenMakers()
{
    Options.Load();
    Properties* sound = Options.GetSection("Sound");
    mResources.mSoundSystem->SetSampleVolume(sound->GetInt("SampleVolume", 75));
    mResources.mSoundSystem->SetMusicVolume(sound->GetInt("MusicVolume", 75));
}

// The current state is left while both screens and the pointers still exist, since LeaveState runs
// code of a screen that is deleted just below.
System::~System()
{
    if (mCurrentState != nullptr)
        mCurrentState->LeaveState();
    delete mGameState;
    mGameState = nullptr;
    delete mIntroState;
    mIntroState = nullptr;
    for (auto& entry : mPointers)
    {
        entry.second->isDown = false;
        delete entry.second;
    }
    mPointers.clear();
}

void System::SurfaceCreated()
{
    // The level state comes first: its constructor loads the textures and starts the music.
    if (mGameState == nullptr)
    {
        VK_ASSERT(mScreenMakers.level != nullptr);
        mGameState = mScreenMakers.level(this);
    }
    if (mIntroState == nullptr)
    {
        VK_ASSERT(mScreenMakers.title != nullptr);
        mIntroState = mScreenMakers.title(this);
    }
    if (mCurrentState == nullptr)
        gl_LoadShaders();
    else
        mResources.Reload();
}

void System::SurfaceChanged(int width, int height)
{
    // A scaled window is drawn at the picture's size offscreen, whatever the window's size.
    Size drawn = present_DrawSize(width, height);
    width = drawn.width;
    height = drawn.height;
    glViewport(0, 0, width, height);
    Matrix::loadIdentity(gl_projection);
    Matrix::ortho(gl_projection, 0, static_cast<float>(width), static_cast<float>(height), 0, -1,
                  1);
    Matrix::loadIdentity(gl_modelview);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void System::Update()
{
    double now = Platform::GetSeconds();
    double step = now - mLastTime;
    mLastTime = now;
    // The states receive the step as a float; that float is what a replay must give back.
    float seconds = static_cast<float>(step);
    // Told before Advance, so the input pumped since the last frame is written under the step of
    // the frame that delivers it.
    if (mRecorder != nullptr)
        mRecorder->Frame(seconds);
    Advance(seconds);
}

void System::Advance(float step)
{
    mResources.mSoundSystem->Update();
    HandleEvents();
    mCurrentState->Update(step);

    // The new state gets an Update with the same step, so it is never drawn before its first
    // update. mNextState is cleared last, so EnterState and that first Update must not request
    // another switch.
    if (mNextState != nullptr)
    {
        TextureCacheLock lock;
        mCurrentState->LeaveState();
        mPreviousState = mCurrentState;
        mCurrentState = mNextState;
        mCurrentState->EnterState();
        mCurrentState->Update(step);
        mNextState = nullptr;
    }
}

void System::DrawFrame()
{
    VK_ASSERT_MSG(mCurrentState != nullptr, "mCurrentState != NULL");
    present_BeginFrame();
    // A state that paints every pixel opaquely makes the clear invisible, and under software
    // GL a clear costs as much as a layer.
    bool clear = !mCurrentState->CoversWindow();
    if (clear)
        glClear(GL_COLOR_BUFFER_BIT);
    layercache_FrameStart(clear); // without a clear, the last frame's picture is still there
    mCurrentState->Draw();
    present_EndFrame();
}

void System::HandleEvents()
{
    VK_ASSERT_MSG(mCurrentState != nullptr, "mCurrentState != NULL");
    while (!mTouchEvents.empty())
    {
        touch_event event = mTouchEvents.front();
        mTouchEvents.pop();

        Pointer*& slot = mPointers[event.id];
        if (slot == nullptr)
            slot = new Pointer();
        Pointer* pointer = slot;
        pointer->position = Vector(static_cast<float>(event.x), static_cast<float>(event.y));
        if (event.type == 1)
        {
            pointer->isDown = true;
            mCurrentState->PointerDown(pointer);
        }
        else if (event.type == 2)
        {
            pointer->isDown = false;
            mCurrentState->PointerUp(pointer);
            mPointers.erase(event.id);
            delete pointer;
        }
        else
        {
            mCurrentState->PointerMoved(pointer);
        }
    }
    while (!mKeyEvents.empty())
    {
        key_event event = mKeyEvents.front();
        mKeyEvents.pop();
        if (event.down)
        {
            if (event.key == Platform::KeyShift)
                mModifiers |= 1u;
            mCurrentState->KeyDown(mModifiers, event.key);
        }
        else
        {
            if (event.key == Platform::KeyShift)
                mModifiers &= ~1u;
            mCurrentState->KeyUp(mModifiers, event.key);
        }
    }
    // The focus can leave and come back within one poll (X reports both when the focus moves
    // to the window from the pointer's root); only a change that lasts to the end of the
    // frame counts.
    bool hasFocus = (mFocus & (FocusInput | FocusShown)) == (FocusInput | FocusShown);
    if (hasFocus != mFocusDelivered)
    {
        mFocusDelivered = hasFocus;
        mCurrentState->FocusChanged(hasFocus);
    }
}

void System::TouchEvent(int id, int type, int x, int y)
{
    mTouchEvents.push(touch_event{id, type, x, y, Platform::GetSeconds()});
    if (mRecorder != nullptr)
        mRecorder->Touch(type, x, y);
}

void System::KeyDown(int key)
{
    mKeyEvents.push(key_event{1, key});
    if (mRecorder != nullptr)
        mRecorder->Key(1, key);
}

void System::KeyUp(int key)
{
    mKeyEvents.push(key_event{0, key});
    if (mRecorder != nullptr)
        mRecorder->Key(0, key);
}

void System::FocusEvent(int gained, unsigned int what)
{
    // Unlike touches and keys, focus is applied at once. From 3, losing bit 1 gives 2 and
    // regaining it gives 3 again, so HandleEvents sees no change.
    if (mRecorder != nullptr)
        mRecorder->Focus(gained, what);
    if (gained)
        mFocus |= what;
    else
        mFocus &= ~what;
}

void System::ChangeState(State* state)
{
    if (mCurrentState == nullptr)
    {
        mCurrentState = state;
        mCurrentState->EnterState();
        return;
    }
    VK_ASSERT_MSG(mNextState == nullptr, "mNextState == NULL");
    mNextState = state;
}

std::string System::GetUserIdToken()
{
    return Options.GetSection("User")->GetString("IdToken", "");
}

std::string System::GetUserId()
{
    // A token shorter than 32 characters is returned whole, and an empty one gives an empty id.
    return GetUserIdToken().substr(0, 32);
}
