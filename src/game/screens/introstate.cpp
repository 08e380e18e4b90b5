// The title screen: layout from the screen size, hit boxes whose edges count as inside, hover
// colours, the start, mute and quit actions, a mute label that greys while the music is silent,
// and the line of controls at the bottom; the picture is drawn once and kept until it changes.
#include "game/screens/introstate.h"

#include <GL/gl.h>

#include "app/system.h"
#include "audio/sound.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "game/screens/gamestate.h"
#include "game/screens/levelfiles.h"
#include "game/screens/levelsstate.h"
#include "game/screens/optionsstate.h"
#include "render/layercache.h"
#include "render/resources.h"

namespace
{
const char* const kFontFile = "stardos_stencil_bold_314.fnt";
const int kUnmutedVolume = 70;
// "Mute Music" while the music is silent and the pointer is elsewhere: grey, so that the label
// shows what a click did.
const Color kMutedColor(0.45f, 0.45f, 0.45f, 1);

// Edges count as inside.
bool InBox(Vector point, Vector center, Vector size)
{
    Vector corner = center - size / 2;
    return !(point.x < corner.x || point.x > corner.x + size.x || point.y < corner.y ||
             point.y > corner.y + size.y);
}
} // namespace

IntroState::IntroState(System* system)
    : State(system), mTitleText(kFontFile), mStartText(kFontFile), mMuteText(kFontFile),
      mOptionsText(kFontFile), mOptions(nullptr), mLevelsText(kFontFile), mLevels(nullptr),
      mControlsText(kFontFile), mOnMute(false)
{
    mTitleText.SetText("Vaultkeep");
    mTitleText.SetScale(0.13f);
    mStartText.SetText("Start");
    mStartText.SetScale(0.08f);
    mMuteText.SetText("Mute Music");
    mMuteText.SetScale(0.07f);
    mControlsText.SetText("Drag to select - Click to order - Space to pause - Esc to go back");
    mControlsText.SetScale(0.045f);
    mControlsText.SetColor(0.7f, 0.7f, 0.7f, 1);
    mOptionsText.SetText("Options");
    mOptionsText.SetScale(0.08f);
    mOptions = new OptionsState(system, this);
    mLevelsText.SetText("Levels");
    mLevelsText.SetScale(0.08f);
    mLevels = new LevelsState(system, this);
}

IntroState::~IntroState()
{
    delete mOptions;
    delete mLevels;
}

void IntroState::EnterState()
{
    mLevels->OpenStart(levelfiles_TakeStart());
}

void IntroState::Update(float) {}

Vector IntroState::GetStartPos()
{
    Vector s = Platform::GetSize();
    return Vector(s.x / 2, s.y * 0.666f);
}

Vector IntroState::GetMutePos()
{
    Vector s = Platform::GetSize();
    Vector size = mMuteText.GetSize();
    return Vector(s.x - size.x / 2 - 10, size.y);
}

Vector IntroState::GetOptionsPos()
{
    Vector s = Platform::GetSize();
    return Vector(s.x / 2, s.y * 0.78f);
}

Vector IntroState::GetLevelsPos()
{
    Vector s = Platform::GetSize();
    return Vector(s.x / 2, s.y * 0.88f);
}

void IntroState::TitleKey(std::vector<float>* key)
{
    Vector s = Platform::GetSize();
    key->assign({s.x, s.y});
    const Texture* page = *mTitleText.mFont->mTexture;
    key->push_back(page != nullptr ? static_cast<float>(page->id) : -1.0f);
    key->push_back(page != nullptr ? static_cast<float>(page->upload) : -1.0f);
    for (DfCompiledText* text :
         {&mTitleText, &mStartText, &mMuteText, &mOptionsText, &mLevelsText, &mControlsText})
    {
        Color color = text->mColor;
        if (text == &mMuteText && !mOnMute && MusicMuted())
            color = kMutedColor;
        Vector size = text->GetSize();
        key->insert(key->end(), {size.x, size.y, text->mScale, color.r, color.g, color.b, color.a});
    }
}

bool IntroState::KeptIsCurrent()
{
    TitleKey(&mKey);
    return mKeptCapture == layercache_Captures() && mKey == mKeptKey;
}

bool IntroState::CoversWindow()
{
    return KeptIsCurrent();
}

void IntroState::Draw()
{
    if (KeptIsCurrent())
    {
        layercache_Show();
        return;
    }
    // The frame loop has cleared the window for this frame; a frame that keeps its picture
    // clears it again itself, so that the kept picture never holds what was in the window
    // before, whoever calls.
    bool keep = mKey == mDrawnKey;
    if (keep)
        glClear(GL_COLOR_BUFFER_BIT);
    Vector s = Platform::GetSize();
    mTitleText.DrawCentered(Vector(s.x / 2, s.y / 3));
    mStartText.DrawCentered(GetStartPos());
    // The label's own colour (white, or red under the pointer) unless the music is muted and
    // the pointer is elsewhere; the colour set by the hover is kept for the next frame.
    Color hoverColor = mMuteText.mColor;
    if (!mOnMute && MusicMuted())
        mMuteText.mColor = kMutedColor;
    mMuteText.DrawCentered(GetMutePos());
    mMuteText.mColor = hoverColor;
    mOptionsText.DrawCentered(GetOptionsPos());
    mLevelsText.DrawCentered(GetLevelsPos());
    // Along the bottom edge, a text height above it.
    Vector controls = mControlsText.GetSize();
    mControlsText.DrawCentered(Vector(s.x / 2, s.y - controls.y * 1.5f));
    // Kept from the second frame of the same picture on: the first frame of the program (and of
    // each hover) pays for no copy, and a picture that changes every frame never does.
    if (keep && layercache_KeepWindow(static_cast<int>(s.x), static_cast<int>(s.y)))
    {
        mKeptKey = mKey;
        mKeptCapture = layercache_Captures();
    }
    mDrawnKey = mKey;
}

void IntroState::PointerDown(Pointer* pointer)
{
    if (InBox(pointer->position, GetStartPos(), mStartText.GetSize()))
    {
        GoToNextState();
        return;
    }
    if (InBox(pointer->position, GetMutePos(), mMuteText.GetSize()))
    {
        SoundSystem* sound = Resources::I->mSoundSystem;
        sound->SetMusicVolume(sound->GetMusicVolume() == 0 ? kUnmutedVolume : 0);
        return;
    }
    if (InBox(pointer->position, GetOptionsPos(), mOptionsText.GetSize()) &&
        mSystem->mNextState == nullptr)
        mSystem->ChangeState(mOptions);
    else if (InBox(pointer->position, GetLevelsPos(), mLevelsText.GetSize()) &&
             mSystem->mNextState == nullptr)
        mSystem->ChangeState(mLevels);
}

void IntroState::PointerUp(Pointer*) {}

void IntroState::PointerMoved(Pointer* pointer)
{
    bool onStart = InBox(pointer->position, GetStartPos(), mStartText.GetSize());
    mStartText.SetColor(1, onStart ? 0 : 1, onStart ? 0 : 1, 1);
    mOnMute = InBox(pointer->position, GetMutePos(), mMuteText.GetSize());
    mMuteText.SetColor(1, mOnMute ? 0 : 1, mOnMute ? 0 : 1, 1);
    bool onOptions = InBox(pointer->position, GetOptionsPos(), mOptionsText.GetSize());
    mOptionsText.SetColor(1, onOptions ? 0 : 1, onOptions ? 0 : 1, 1);
    bool onLevels = InBox(pointer->position, GetLevelsPos(), mLevelsText.GetSize());
    mLevelsText.SetColor(1, onLevels ? 0 : 1, onLevels ? 0 : 1, 1);
}

bool IntroState::MusicMuted()
{
    SoundSystem* sound = Resources::I->mSoundSystem;
    return sound != nullptr && sound->GetMusicVolume() == 0;
}

void IntroState::KeyDown(unsigned int, int key)
{
    if (key == Platform::KeyEscape)
        Platform::Quit();
    else if (key == Platform::KeyReturn)
        GoToNextState();
}

void IntroState::KeyUp(unsigned int, int) {}

void IntroState::GoToNextState()
{
    // A second request in the same frame (Return and a click on "Start" together) would break
    // the System's one-pending-switch rule; the first one already starts play.
    if (mSystem->mNextState != nullptr)
        return;
    GameState* game = static_cast<GameState*>(mSystem->mGameState);
    game->LoadLevel(game->StartLevel());
    mSystem->ChangeState(game);
}
