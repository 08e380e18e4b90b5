// The level screen: construction with its textures, texts, sounds and music, the world it owns
// and the reports of that world turned into sounds and effects, the pause around the world's
// update, and level loading for the screen.
#include "game/screens/gamestate.h"

#include <GL/gl.h>

#include "core/options.h"
#include "game/screens/leveleffects.h"
#include "game/screens/levelfiles.h"
#include "game/screens/objectpainter.h"
#include "render/imageloader.h"

namespace
{
const float kEffectStep = 0.016666668f; // effects age with the ticks, like the object timers
const char* const kFontFile = "stardos_stencil_bold_314.fnt";

// What the world reports, seen and heard: the level screen's shot and door sounds, and the
// effects for everything.
class Reactions final : public LevelEvents
{
public:
    explicit Reactions(GameState* screen) : mScreen(screen) {}

    void Shot(Vector muzzle, Vector dir) override
    {
        mScreen->mShotSound.Play();
        mScreen->mEffects->Shot(muzzle, dir);
    }
    void Ricochet(Vector point, Vector dir, Vector normal) override
    {
        mScreen->mEffects->Ricochet(point, dir, normal);
    }
    void UnitHit(Vector point, Vector dir) override { mScreen->mEffects->UnitHit(point, dir); }
    void UnitDown(Vector center, bool intruder) override
    {
        mScreen->mEffects->UnitDown(center, intruder);
    }
    void DoorBroken(Vector center) override { mScreen->mEffects->DoorBroken(center); }
    void DoorFixed(Vector center) override { mScreen->mEffects->DoorFixed(center); }
    void DoorOpened(Vector center, bool horizontal) override
    {
        mScreen->mDoorSound.Play();
        mScreen->mEffects->DoorOpened(center, horizontal);
    }
    void IntruderIn(Vector center) override { mScreen->mEffects->IntruderIn(center); }
    void LevelWon() override { mScreen->mEffects->LevelWon(); }
    void LevelLost() override { mScreen->mEffects->LevelLost(); }

private:
    GameState* mScreen; // not owned: the screen that owns this
};
} // namespace

GameState::GameState(System* system)
    : State(system), mWorld(), mLevel(mWorld.mLevel), mImage(mWorld.mImage),
      mTilesTexture("tiles.png"),
      mBackgroundTexture(Resources::I->LoadTexture("background.png", GL_REPEAT, GL_LINEAR)),
      mObjects(mWorld.mObjects), mDeadObjects(mWorld.mDeadObjects), mPressActive(0), mPressStart(),
      mPressPointer(nullptr), mPressPosition(), mHudText(kFontFile), mMessageText(kFontFile),
      mTimeLeft(mWorld.mTimeLeft), mStatus(mWorld.mStatus), mTicks(mWorld.mTicks),
      mSpawnQueue(mWorld.mSpawnQueue), mPaused(false), mPauseText(kFontFile),
      mPauseHintText(kFontFile), mEndHintText(kFontFile), mPainter(new ObjectPainter),
      mReactions(new Reactions(this))
{
    mEffects = std::make_unique<LevelEffects>();
    mWorld.mView = mPainter.get();
    mWorld.mEvents = mReactions.get();
    SoundSystem* sound = Resources::I->mSoundSystem;
    mShotSound = sound->LoadSample("shoot2.wav");
    mDoorSound = sound->LoadSample("door.wav");
    sound->EnqueueMp3("music/music.mp3");
    // A second tune, so that the playlist's rotation has somewhere to go.
    sound->EnqueueMp3("music/music2.mp3");
    sound->PlayMusic();
}

GameState::~GameState()
{
    imageloader_destroy(mPlayPicture);
    // The world goes with the members, after the painter, the reactions and the effects it
    // reaches through them; its objects never draw or report while they are destroyed.
}

void GameState::Update(float seconds)
{
    // Paused, nothing of the level runs, nor anything that ages with its ticks: the effects
    // hold still with the rest of the picture.
    if (mPaused)
        return;
    // Effects still running when the level ends play out under the end message.
    mEffects->Update(kEffectStep);
    mWorld.Update(seconds);
    if (mStatus == StatusWon && !mProgressMarked)
    {
        mProgressMarked = true;
        levelfiles_MarkWon(mProgressKey);
    }
}

void GameState::ForgetLevel()
{
    mProgressMarked = false;
    // The assists as the options say now: the options screen may have changed them since.
    mWorld.mAssists.squadReturnsFire = options_GameSwitch("SquadReturnsFire", false);
    mWorld.mAssists.attackFollowsTarget = options_GameSwitch("AttackFollowsTarget", false);
    mWorld.mAssists.spreadOnMove = options_GameSwitch("SpreadOnMove", false);
    mSelection.clear();
    mPressActive = 0;
    mPaused = false;
    mPressPointer = nullptr;
    mEffects->Clear();
}

void GameState::LoadLevel(int level)
{
    ForgetPicture();
    mBackState = nullptr;
    mStartLevel = level;
    mProgressKey = std::to_string(level);
    ForgetLevel();
    mWorld.LoadLevel(level);
}

void GameState::PlayShippedLevel(int level, State* back)
{
    LoadLevel(level);
    mBackState = back;
}

void GameState::PlayPicture(const std::string& name, ImageData* picture, State* back,
                            const std::string& progressKey)
{
    ForgetPicture();
    mPlayPicture = picture;
    mPlayName = name;
    mBackState = back;
    mProgressKey = progressKey;
    Restart();
}

void GameState::Restart()
{
    if (mPlayPicture == nullptr)
    {
        State* back = mBackState;
        LoadLevel(mLevel);
        mBackState = back;
        return;
    }
    ForgetLevel();
    // Level 0: no designed level, so that nothing takes it for one of them.
    mWorld.LoadLevelImage(0, imageloader_Copy(mPlayPicture));
}

void GameState::ForgetPicture()
{
    imageloader_destroy(mPlayPicture);
    mPlayPicture = nullptr;
    mPlayName.clear();
}

void GameState::LoadLevelImage(int level, ImageData* image)
{
    ForgetLevel();
    mWorld.LoadLevelImage(level, image);
}
