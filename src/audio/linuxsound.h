// The SDL_mixer back end of the sound system: device, WAV samples, the MP3 playlist, volumes.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/mixlimiter.h"
#include "audio/sound.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

// A sample decoded by SDL_mixer; owns its chunk, which stays null when the file is missing or
// cannot be decoded (LoadSampleFromFile then throws the sample away).
class LinuxSoundSample : public SoundSample
{
public:
    // Opens the file through Platform::OpenResource and decodes it; a broken file is logged
    // as "Mix_LoadWAV: <reason>", a missing one silently leaves no chunk.
    LinuxSoundSample(SoundSystem* system, std::string name);
    // Frees the chunk; the mixer stops any channel still playing it.
    ~LinuxSoundSample() override;
    // The decoded sound in the device's format, or null.
    Mix_Chunk* GetChunk() const { return mChunk; }

private:
    Mix_Chunk* mChunk; // owned, possibly null
};

// The one sound system of the program, made by Platform::CreateSoundSystem and owned by the
// resource manager. Without an audio device or MP3 decoder it stays silent but working.
//
// The mixer adds each channel into the device buffer and clamps the running sum to 16 bits,
// so a loud moment clips before anything after the mix could help. Once the device is open,
// each playing channel therefore hands its samples (scaled by the sample volume, as the mixer
// would) to a 32-bit sum of the back end's instead, and the post-mix hook adds that sum to
// the music (which the mixer writes first, alone, unclamped) and passes it through a soft
// limiter: below the limiter's threshold the result is the mixer's own sum, sample for sample.
class LinuxSoundSystem : public SoundSystem
{
public:
    // Opens the audio device (44100 Hz, signed 16-bit native order, stereo, 1024-sample
    // buffers), installs the limiter on its mix and finds out whether MP3 music can play;
    // failures are logged, not fatal.
    LinuxSoundSystem();
    // Removes the hooks, closes the device (which stops the audio thread), then frees the
    // music.
    ~LinuxSoundSystem() override;

    void EnqueueMp3(std::string name) override;
    // Loads the front entry from the first shipped data folder that holds it (never from the
    // configuration folder: Platform::FindShippedResource) and fades it in over
    // 2000 ms, played once. Requires a non-empty playlist.
    void PlayMusic() override;
    void Pause() override;
    // Resumes only once a track has loaded.
    void Resume() override;
    void SetMusicVolume(int volume) override;
    void SetSampleVolume(int volume) override;
    int GetMusicVolume() override;
    int GetSampleVolume() override;
    // Plays a decoded sample on the first free channel, its samples summed by the limiter's
    // mix; dropped when all channels are busy.
    void Play(SoundSample* sample) override;
    // A decoded LinuxSoundSample, or null when the file is missing or broken.
    SoundSample* LoadSampleFromFile(std::string name) override;

    // Rotates the playlist front to back and starts the new front track; main thread only
    // (Update calls it after the end of a track).
    void MusicFinished();
    // The mixer's end-of-track hook, on the audio thread with the mixer's lock held. When the
    // next track waits loaded (QueueNextTrack), it starts that track at once, so that the mixer
    // fills the rest of the very buffer in which the last one ended; otherwise it only records
    // the end. Update does the rest either way: no loading, freeing or logging here (starting
    // only reads on in the already open file, past its lead-in).
    static void StaticMusicFinished();
    // Once per frame on the main thread: takes over the track the hook started or performs
    // the rotation the hook recorded, and loads the next track ahead once the current one
    // plays.
    void Update() override;

    // For tests: the playlist (front = current track), whether MP3 music can play, whether the
    // device opened, and whether an end of track waits for the next Update.
    const std::list<std::string>& GetPlaylist() const { return mPlaylist; }
    bool IsMp3Enabled() const { return mMp3Enabled; }
    bool IsAudioOpen() const { return mAudioOpen; }
    bool IsTrackEndPending() const { return mTrackEnded || mQueuedTrackStarted; }
    // Whether the next track waits loaded for the end of the current one.
    bool IsNextTrackQueued() const { return mQueuedMusic != nullptr; }
    // Whether the post-mix limiter is in place (the device opened in the format it handles).
    bool IsLimiterOn() const { return mLimiterOn; }

    // The live instance for the C-style hook; set before the device opens, cleared after the
    // hook is removed.
    static LinuxSoundSystem* mSoundSystemInstance;

private:
    bool mMp3Enabled;
    Mix_Music* mMusic;                // owned, possibly null
    std::list<std::string> mPlaylist; // of music file names; the front is the current track
    bool mMusicStarted;
    int mMusicVolume;
    int mSampleVolume;
    bool mAudioOpen;   // Mix_OpenAudio succeeded; without it the mixer must not load music
    int mMixInitFlags; // what Mix_Init reported, so that Mix_Quit undoes only that
    std::atomic<bool> mTrackEnded; // set by the audio thread's hook, taken by Update
    double mTrackStart;            // Platform::GetSeconds when the current track was loaded
    std::string mTrackPath;        // the file the current track was loaded from, for messages
    // Of track names that would not load or ended at once: not loaded again, so that a lone
    // broken track is not reopened from disk every frame. Emptied when a track is enqueued.
    std::set<std::string> mBrokenTracks;
    std::map<std::string, int> mQuickEnds; // of track name -> ends in a row right after its start

    // The next track, loaded ahead by the main thread; the hook starts it when the current
    // one ends. Both pointers change only under the audio lock (the hook runs inside it).
    Mix_Music* mQueuedMusic;      // owned, possibly null: loaded, not yet started
    Mix_Music* mHookStartedMusic; // owned, possibly null: started by the hook, not yet adopted
    std::atomic<bool> mQueuedTrackStarted; // set by the hook with mHookStartedMusic
    double mQueuedPosition;                // where the hook starts the queued track, in seconds
    std::string mQueuedName;               // the playlist entry of the queued track
    std::string mQueuedPath;               // and the file it was loaded from
    int mQueuedFrames;       // the frames the queued track will decode to, -1 when unknown
    bool mQueuedStartedLate; // the post-mix hook, not the end-of-track hook, started it
    bool mQueueTried;        // the current track already had its try at queueing the next
    // Where in a buffer (in frames) the current track's last sample will fall, -1 when unknown.
    int mTrackEndOffset;
    int mDeviceRate; // of the open device, 0 before

    // Where in a buffer a track that starts at startOffset and decodes to that many MP3 frames
    // ends; -1 when either is unknown.
    static int EndOffset(int startOffset, int frames);
    // The MP3 frames of a loaded track, when the end of it can be planned (an MPEG-1 Layer
    // III file at the device's 44.1 kHz); -1 otherwise.
    int TrackFrames(Mix_Music* music, const std::string& path) const;

    // Takes over the track the hook started: the playlist moves on to it and the ended track
    // is freed. Main thread.
    void AdoptQueuedTrack();
    // Loads the playlist's next playable track for the hook, once the current track has played
    // long enough to be a real one. Main thread.
    void QueueNextTrack();
    // Starts the queued track, if any, in place of the one that ended; false when there is none
    // or it would not start. Audio thread, from the hooks.
    bool StartQueuedTrack();
    // Frees the queued track if the hook has not started it. Main thread.
    void ForgetQueuedTrack();
    // Counts an end of the front track right after its start, and names a track that keeps
    // ending at once.
    void NoteTrackEnd();

    // The limiter's mix: used by the audio thread only, between the device's opening and
    // closing, and sized before the hooks go in, so the hooks neither allocate nor lock.
    static const int kCapturedChannels = 64; // mixer channels whose samples the sum takes
    // Puts the limiter on the mix of the open device, if it is in the format the sum handles.
    void InstallLimiter();
    bool mLimiterOn;
    int mDeviceChannels;
    std::vector<int32_t> mMixSums;       // of interleaved samples of one buffer
    int mChannelFill[kCapturedChannels]; // samples each channel has added this buffer
    std::atomic<int> mChannelVolume;     // 0..128, what the mixer applies to channels
    MixLimiter mLimiter;

    // A channel effect (Mix_RegisterEffect): moves the channel's samples, scaled as the mixer
    // would scale them, into the sum and leaves silence for the mixer to add.
    static void StaticCaptureChannel(int channel, void* stream, int length, void* self);
    // The post-mix hook: music plus the sum, limited, into the device buffer.
    static void StaticLimitMix(void* self, uint8_t* stream, int length);
};
