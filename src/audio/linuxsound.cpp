// The SDL_mixer back end: opens the device, decodes WAV samples, plays the music playlist and
// applies the volumes, falling back to silence whenever the mixer cannot do its part.
#include "audio/linuxsound.h"

#include <sys/stat.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstring>

#include "core/platform.h"
#include "core/vkassert.h"

LinuxSoundSystem* LinuxSoundSystem::mSoundSystemInstance = nullptr;

namespace
{
// The sample rates SDL's converter can bring to the device rate. Its fixed list of conversion
// steps overflows for rates that need too many doublings or halvings (checked: mono 8-bit
// files crash it at 345 Hz and below and at 5644800 Hz and above), so files outside a range
// with a step to spare either way are refused before the mixer sees them.
const int kMinSampleRate = 1000;
const int kMaxSampleRate = 768000;

void ReportLoadFailure()
{
    fprintf(stderr, "Mix_LoadWAV: %s\n", SDL_GetError());
}

// Sets the SDL error text for a refusal of our own, so it is reported like the mixer's own.
void RefuseSample(const std::string& text)
{
    SDL_SetError("%s", text.c_str());
}

// Checks that the stream holds a RIFF WAVE file whose format the mixer can convert, using
// SDL's own WAVE reader so that the check sees what the mixer will see. Other containers that
// the mixer would accept (AIFF, VOC, Ogg) are refused: sound effects are WAV files, and those
// readers crash on the same out-of-range formats without a way to look at them first. Leaves
// the stream at its start; false with the SDL error set when the file must not be decoded.
bool IsConvertibleWave(SDL_RWops* stream, const std::string& name)
{
    char magic[4];
    if (SDL_RWread(stream, magic, 1, sizeof(magic)) != sizeof(magic) ||
        (memcmp(magic, "RIFF", 4) != 0 && memcmp(magic, "WAVE", 4) != 0))
    {
        RefuseSample(name + " is not a RIFF WAVE file");
        return false;
    }
    SDL_RWseek(stream, 0, RW_SEEK_SET);
    SDL_AudioSpec format;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(stream, 0, &format, &data, &length) == nullptr)
        return false; // SDL's reason stands
    SDL_FreeWAV(data);
    if (format.channels == 0)
    {
        RefuseSample(name + " has no channels");
        return false;
    }
    if (format.freq < kMinSampleRate || format.freq > kMaxSampleRate)
    {
        RefuseSample(name + " has an unsupported sample rate of " + std::to_string(format.freq) +
                     " Hz");
        return false;
    }
    SDL_RWseek(stream, 0, RW_SEEK_SET);
    return true;
}

bool HasMusicDecoder(const char* decoder)
{
    int count = Mix_GetNumMusicDecoders();
    for (int i = 0; i < count; i++)
    {
        const char* name = Mix_GetMusicDecoder(i);
        if (name != nullptr && strcmp(name, decoder) == 0)
            return true;
    }
    return false;
}

int ClampPercent(int volume)
{
    if (volume < 0)
        return 0;
    if (volume > 100)
        return 100;
    return volume;
}

// A track that ends sooner than this after its start is taken for one that holds no music.
const double kShortestTrack = 0.1;

// What a change of track is planned with. The device is opened with buffers of 1024 frames;
// an MPEG-1 Layer III frame decodes to 1152 samples, at 44.1 kHz as many device frames.
const int kBufferFrames = 1024;
const int kMp3FrameSamples = 1152;
const int kMp3Rate = 44100;

// How many frames a track that follows another skips. libmad decodes the shipped tracks with
// 30 ms of zeros in front: a first frame that holds only the encoder's information, and the
// encoder's and decoder's delays in the second. The mixer seeks by whole frames (26 ms), so a
// following track starts two frames (52 ms) on: past the lead-in and 22 ms that the fade-in
// would play at 1 to 2 % of the volume. Three when two would end the track on the last
// sample of a buffer (see QueueNextTrack).
const int kLeadInFrames = 2;

// The position that makes the mixer's MP3 seek skip that many whole frames: it skips frames
// while the next one starts before the position, so the middle of the last skipped frame.
double SkipPosition(int frames)
{
    return (frames - 0.5) * kMp3FrameSamples / kMp3Rate;
}

// The number of MPEG-1 Layer III frames at 44.1 kHz in an MP3 file (after an ID3v2 tag, up to
// an ID3v1 or APE tag), or -1 when it cannot be read or holds anything else.
int CountMp3Frames(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return -1;
    std::vector<unsigned char> data;
    unsigned char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
        data.insert(data.end(), chunk, chunk + got);
    fclose(file);
    size_t at = 0;
    if (data.size() >= 10 && memcmp(data.data(), "ID3", 3) == 0)
    {
        size_t size = (data[6] & 0x7f) << 21 | (data[7] & 0x7f) << 14 | (data[8] & 0x7f) << 7 |
                      (data[9] & 0x7f);
        at = 10 + size + ((data[5] & 0x10) != 0 ? 10 : 0);
    }
    static const int kKilobits[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                      112, 128, 160, 192, 224, 256, 320, 0};
    int frames = 0;
    while (at + 4 <= data.size())
    {
        const unsigned char* h = data.data() + at;
        if (memcmp(h, "TAG", 3) == 0 || (at + 8 <= data.size() && memcmp(h, "APETAGEX", 8) == 0))
            break;
        // Sync, MPEG-1, Layer III; then a bit rate and the 44.1 kHz rate.
        int kilobits = kKilobits[h[2] >> 4];
        if (h[0] != 0xff || (h[1] & 0xfe) != 0xfa || kilobits == 0 || ((h[2] >> 2) & 3) != 0)
            return -1;
        at += 144 * kilobits * 1000 / kMp3Rate + ((h[2] >> 1) & 1);
        frames++;
    }
    return frames;
}

// Percent to the mixer's 0..128 scale, truncated: 75 gives 96, 70 gives 89.
int ToMixerVolume(int percent)
{
    return percent * MIX_MAX_VOLUME / 100;
}
} // namespace

namespace
{
// Decodes a WAV file (closed here), or null after the decoder's message.
Mix_Chunk* DecodeWave(FILE* file, const std::string& name)
{
    // The stream owns the file from here and closes it with itself.
    SDL_RWops* stream = SDL_RWFromFP(file, 1);
    if (stream == nullptr)
    {
        fclose(file);
        ReportLoadFailure();
        return nullptr;
    }
    if (!IsConvertibleWave(stream, name))
    {
        SDL_RWclose(stream);
        ReportLoadFailure();
        return nullptr;
    }
    // The decoder frees the stream whether or not it succeeds.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 1);
    if (chunk == nullptr)
        ReportLoadFailure();
    return chunk;
}
} // namespace

LinuxSoundSample::LinuxSoundSample(SoundSystem* system, std::string name)
    : SoundSample(system, std::move(name)), mChunk(nullptr)
{
    FILE* file = Platform::OpenResource(mName.c_str());
    if (file == nullptr)
        return; // a missing sound is not worth a message; the caller gets a placeholder
    bool user = Platform::IsUserResource(mName.c_str());
    mChunk = DecodeWave(file, mName);
    if (mChunk != nullptr)
        return;
    // A broken sound of the per-user folder gives way to the shipped one; a broken shipped
    // sound stays silent. Either way the line names the file.
    FILE* shipped = user ? Platform::OpenShippedResource(mName.c_str()) : nullptr;
    if (shipped == nullptr)
    {
        Platform::LogError("Sound %s cannot be used; it stays silent", mName.c_str());
        return;
    }
    Platform::LogError("Cannot use sound %s from the per-user folder; using the shipped sound",
                       mName.c_str());
    mChunk = DecodeWave(shipped, mName);
}

LinuxSoundSample::~LinuxSoundSample()
{
    if (mChunk != nullptr)
        Mix_FreeChunk(mChunk);
}

LinuxSoundSystem::LinuxSoundSystem()
    : mMp3Enabled(false), mMusic(nullptr), mMusicStarted(false), mMusicVolume(75),
      mSampleVolume(75), mAudioOpen(false), mMixInitFlags(0), mTrackEnded(false), mTrackStart(0),
      mQueuedMusic(nullptr), mHookStartedMusic(nullptr), mQueuedTrackStarted(false),
      mQueuedPosition(0), mQueuedFrames(-1), mQueuedStartedLate(false), mQueueTried(false),
      mTrackEndOffset(-1), mDeviceRate(0), mLimiterOn(false), mDeviceChannels(0), mChannelFill(),
      mChannelVolume(MIX_MAX_VOLUME)
{
    mMixInitFlags = Mix_Init(MIX_INIT_MP3);
    mMp3Enabled = (mMixInitFlags & MIX_INIT_MP3) != 0;
    Mix_HookMusicFinished(StaticMusicFinished);
    mSoundSystemInstance = this;

    // SDL_OpenAudio starts SDL's audio subsystem itself when only video was initialised, and
    // Mix_CloseAudio stops it again.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) < 0)
    {
        fprintf(stderr, "Mix_OpenAudio: %s\n", SDL_GetError());
    }
    else
    {
        mAudioOpen = true;
        // Debian's mixer decodes MP3 through libmad, which Mix_Init does not count as MP3
        // support although the music decoders (listed only once the device is open) include
        // it and MP3 music plays.
        if (!mMp3Enabled)
            mMp3Enabled = HasMusicDecoder("MP3");
        InstallLimiter();
    }
    if (!mMp3Enabled)
        Platform::LogError("Failed to initialize MP3 playback\n");
}

void LinuxSoundSystem::InstallLimiter()
{
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The sum is kept in the device's own 16-bit format; another one keeps the mixer's sum.
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS || channels < 1)
        return;
    mDeviceChannels = channels;
    mDeviceRate = rate;
    mLimiter = MixLimiter(rate);
    // Room for the largest buffer SDL 1.2 hands out (its sample count is 16-bit), so that no
    // buffer is too long for the sum.
    mMixSums.assign(static_cast<size_t>(65536) * channels, 0);
    mLimiterOn = true;
    Mix_SetPostMix(StaticLimitMix, this);
}

LinuxSoundSystem::~LinuxSoundSystem()
{
    // No hook may reach this object once it starts going: neither the post-mix, which may
    // also start the next track, nor an end-of-track report.
    if (mLimiterOn)
        Mix_SetPostMix(nullptr, nullptr);
    if (mSoundSystemInstance == this)
    {
        Mix_HookMusicFinished(nullptr);
        mSoundSystemInstance = nullptr;
    }
    // Closing first halts the music and stops the audio thread (the channels' effects go with
    // it), so the tracks are freed while nothing reads them.
    if (mAudioOpen)
        Mix_CloseAudio();
    for (Mix_Music* music : {mMusic, mQueuedMusic, mHookStartedMusic})
    {
        if (music != nullptr)
            Mix_FreeMusic(music);
    }
    mMusic = mQueuedMusic = mHookStartedMusic = nullptr;
    if (mMixInitFlags != 0)
        Mix_Quit();
}

void LinuxSoundSystem::EnqueueMp3(std::string name)
{
    // The next track may change with the list; one already started is still taken over.
    ForgetQueuedTrack();
    mPlaylist.push_back(std::move(name));
    // The playlist moves on: every track gets another chance.
    mBrokenTracks.clear();
    mQuickEnds.clear();
}

void LinuxSoundSystem::PlayMusic()
{
    VK_ASSERT(!mPlaylist.empty());
    // Without a device the mixer's decoders would run without an output format.
    if (!mMp3Enabled || !mAudioOpen)
        return;
    // Whatever was lined up or started for the old front goes, with the old front itself.
    ForgetQueuedTrack();
    SDL_LockAudio();
    Mix_Music* started = mHookStartedMusic;
    mHookStartedMusic = nullptr;
    mQueuedTrackStarted = false;
    SDL_UnlockAudio();
    for (Mix_Music* music : {started, mMusic})
    {
        if (music != nullptr)
            Mix_FreeMusic(music);
    }
    mMusic = nullptr;
    // The freed track can no longer end; an end reported before this belonged to it.
    mTrackEnded = false;
    const std::string& name = mPlaylist.front();
    if (mBrokenTracks.count(name) != 0)
        return;
    // Music streams from the shipped data only, never from the configuration folder. Missing
    // music, and a pipe or a device under the name (whose open would block or never end),
    // stays silent and is reported once; a folder decodes as a track that ends at once.
    std::string path = Platform::FindShippedResource(name.c_str());
    if (path.empty())
    {
        Platform::LogError("Music %s is missing; it stays silent", name.c_str());
        Platform::LogPlacesTried(name.c_str(), Platform::ShippedDataFolders());
        mBrokenTracks.insert(name);
        return;
    }
    mTrackPath = path;
    mMusic = Mix_LoadMUS(path.c_str());
    if (mMusic == nullptr)
    {
        Platform::LogError("Music %s cannot be played: %s", path.c_str(), Mix_GetError());
        mBrokenTracks.insert(name);
        return;
    }
    mTrackStart = Platform::GetSeconds();
    mMusicStarted = true;
    Mix_FadeInMusic(mMusic, 0, 2000);
    // Started from here, a track starts with a buffer and is played whole.
    mTrackEndOffset = EndOffset(0, TrackFrames(mMusic, path));
}

void LinuxSoundSystem::Pause()
{
    Mix_PauseMusic();
}

void LinuxSoundSystem::Resume()
{
    if (mMusicStarted)
        Mix_ResumeMusic();
}

void LinuxSoundSystem::SetMusicVolume(int volume)
{
    mMusicVolume = ClampPercent(volume);
    Mix_VolumeMusic(ToMixerVolume(mMusicVolume));
}

void LinuxSoundSystem::SetSampleVolume(int volume)
{
    mSampleVolume = ClampPercent(volume);
    // Without a device there are no channels; after an earlier device was closed in the same
    // process the mixer still counts its freed channels, and setting them would crash.
    if (mAudioOpen)
    {
        // The sum scales by the same volume the mixer gives the channels; a buffer mixed in
        // between the two stores hears the old one.
        mChannelVolume = ToMixerVolume(mSampleVolume);
        Mix_Volume(-1, ToMixerVolume(mSampleVolume));
    }
}

int LinuxSoundSystem::GetMusicVolume()
{
    return mMusicVolume;
}

int LinuxSoundSystem::GetSampleVolume()
{
    return mSampleVolume;
}

void LinuxSoundSystem::Play(SoundSample* sample)
{
    LinuxSoundSample* decoded = dynamic_cast<LinuxSoundSample*>(sample);
    if (decoded == nullptr || decoded->GetChunk() == nullptr)
        return;
    if (!mLimiterOn)
    {
        Mix_PlayChannelTimed(-1, decoded->GetChunk(), 0, -1);
        return;
    }
    // The mixer drops a channel's effects when it finishes, so each play registers the
    // capture anew; holding the audio thread between the two calls keeps it from mixing a
    // buffer of the new sound without it. (SDL's audio lock is recursive.)
    SDL_LockAudio();
    int channel = Mix_PlayChannelTimed(-1, decoded->GetChunk(), 0, -1);
    if (channel >= 0 && channel < kCapturedChannels)
        Mix_RegisterEffect(channel, StaticCaptureChannel, nullptr, this);
    SDL_UnlockAudio();
}

void LinuxSoundSystem::StaticCaptureChannel(int channel, void* stream, int length, void* self)
{
    // Audio thread, inside the mixer's lock: arithmetic only.
    LinuxSoundSystem* sound = static_cast<LinuxSoundSystem*>(self);
    int16_t* samples = static_cast<int16_t*>(stream);
    int count = length / static_cast<int>(sizeof(int16_t));
    int at = sound->mChannelFill[channel];
    // A channel adds at the start of the buffer, and again after the end of a looped sound.
    if (at + count > static_cast<int>(sound->mMixSums.size()))
        return; // no room: the mixer adds these samples itself, clamping as it does
    int volume = sound->mChannelVolume.load(std::memory_order_relaxed);
    int32_t* sum = sound->mMixSums.data() + at;
    for (int i = 0; i < count; i++)
    {
        // The mixer's own scaling (SDL_MixAudio): sample * volume / 128, truncated.
        sum[i] += samples[i] * volume / MIX_MAX_VOLUME;
        samples[i] = 0;
    }
    sound->mChannelFill[channel] = at + count;
}

void LinuxSoundSystem::StaticLimitMix(void* self, uint8_t* stream, int length)
{
    // Audio thread, inside the mixer's lock: no allocation, lock or log. The buffer holds the
    // music, which the mixer wrote first into silence and so never clamped, and the channels'
    // silence.
    LinuxSoundSystem* sound = static_cast<LinuxSoundSystem*>(self);
    // The mixer sees the end of a track only when it asks for more samples. When the track's
    // last sample filled a buffer to its end, the next buffer comes out silent before the end
    // shows, and the mixer reports it at the start of the buffer after that, which it then
    // leaves silent too. The music has stopped by the end of the first of them: starting the
    // next track here saves the second. (Asking the mixer takes no lock on the audio thread.)
    if (sound->mQueuedMusic != nullptr && !sound->mTrackEnded && Mix_PlayingMusic() == 0)
    {
        if (sound->StartQueuedTrack())
            sound->mQueuedStartedLate = true;
        else
            sound->mTrackEnded = true;
    }
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    int count = length / static_cast<int>(sizeof(int16_t));
    if (count > static_cast<int>(sound->mMixSums.size()))
        count = static_cast<int>(sound->mMixSums.size());
    int32_t* sum = sound->mMixSums.data();
    for (int i = 0; i < count; i++)
        sum[i] += out[i];
    sound->mLimiter.Process(sum, out, count / sound->mDeviceChannels, sound->mDeviceChannels);
    for (int i = 0; i < count; i++)
        sum[i] = 0;
    for (int& fill : sound->mChannelFill)
        fill = 0;
}

SoundSample* LinuxSoundSystem::LoadSampleFromFile(std::string name)
{
    LinuxSoundSample* sample = new LinuxSoundSample(this, std::move(name));
    if (sample->GetChunk() == nullptr)
    {
        delete sample;
        return nullptr;
    }
    return sample;
}

void LinuxSoundSystem::NoteTrackEnd()
{
    // A file that holds no music decodes as a track that ends at once, and a lone one would
    // be reopened from disk at every frame. A track that ended at once three times in a row
    // (a real one, however short, cannot: a frame passes between its ends) is not opened
    // again until the playlist changes.
    const int kQuickEndsOfABrokenTrack = 3;
    const std::string& name = mPlaylist.front();
    if (Platform::GetSeconds() - mTrackStart >= kShortestTrack)
        mQuickEnds.erase(name);
    else if (++mQuickEnds[name] >= kQuickEndsOfABrokenTrack && mBrokenTracks.insert(name).second)
        Platform::LogError("Music %s ends as soon as it starts: it holds no music, not "
                           "playing it again",
                           mTrackPath.c_str());
}

void LinuxSoundSystem::MusicFinished()
{
    if (mPlaylist.empty())
        return;
    NoteTrackEnd();
    mPlaylist.splice(mPlaylist.end(), mPlaylist, mPlaylist.begin());
    // On to the next track that may play; none when every one of them is broken.
    for (size_t tried = 0; tried < mPlaylist.size(); tried++)
    {
        if (mBrokenTracks.count(mPlaylist.front()) == 0)
        {
            PlayMusic();
            return;
        }
        mPlaylist.splice(mPlaylist.end(), mPlaylist, mPlaylist.begin());
    }
}

int LinuxSoundSystem::EndOffset(int startOffset, int frames)
{
    if (startOffset < 0 || frames < 0)
        return -1;
    return static_cast<int>((startOffset + static_cast<long>(frames) * kMp3FrameSamples) %
                            kBufferFrames);
}

int LinuxSoundSystem::TrackFrames(Mix_Music* music, const std::string& path) const
{
    Mix_MusicType type = Mix_GetMusicType(music);
    if (mDeviceRate != kMp3Rate || (type != MUS_MP3 && type != MUS_MP3_MAD))
        return -1;
    return CountMp3Frames(path);
}

void LinuxSoundSystem::QueueNextTrack()
{
    // A track that ends at once never gets this far, so a broken one goes the slow way, where
    // its ends are counted.
    if (mQueueTried || mMusic == nullptr || mPlaylist.empty() ||
        Platform::GetSeconds() - mTrackStart < kShortestTrack)
        return;
    mQueueTried = true;
    // The entry MusicFinished would play next: the first after the front that is not broken.
    auto next = mPlaylist.begin();
    bool found = false;
    for (size_t turn = 0; turn < mPlaylist.size() && !found; turn++)
    {
        if (++next == mPlaylist.end())
            next = mPlaylist.begin();
        found = mBrokenTracks.count(*next) == 0;
    }
    if (!found)
        return;
    // A track that is missing or does not load is left to MusicFinished, which reports it.
    std::string path = Platform::FindShippedResource(next->c_str());
    if (path.empty())
        return;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (music == nullptr)
        return;
    mQueuedName = *next;
    mQueuedPath = path;
    // The mixer finds the end of a track only while it fills a buffer after it. When the
    // track's last sample ends a buffer, the next buffer goes out silent before the end shows
    // (the post-mix hook then starts the next track, but that buffer is lost). Where the
    // current track ends is known from its frames, so the queued one skips a frame more when
    // two would make it end that way.
    mQueuedPosition = 0.0;
    mQueuedFrames = -1;
    int frames = TrackFrames(music, path);
    if (frames >= 0)
    {
        int skip = kLeadInFrames;
        if (mTrackEndOffset >= 0 && EndOffset(mTrackEndOffset, frames - skip) == 0)
            skip++;
        mQueuedPosition = SkipPosition(skip);
        mQueuedFrames = frames - skip;
    }
    else
    {
        Mix_MusicType type = Mix_GetMusicType(music);
        if (type == MUS_MP3 || type == MUS_MP3_MAD)
            mQueuedPosition = SkipPosition(kLeadInFrames);
    }
    SDL_LockAudio();
    mQueuedMusic = music;
    SDL_UnlockAudio();
}

void LinuxSoundSystem::ForgetQueuedTrack()
{
    SDL_LockAudio();
    Mix_Music* queued = mQueuedMusic;
    mQueuedMusic = nullptr;
    SDL_UnlockAudio();
    if (queued != nullptr)
        Mix_FreeMusic(queued);
    mQueueTried = false;
}

void LinuxSoundSystem::AdoptQueuedTrack()
{
    SDL_LockAudio();
    Mix_Music* started = mHookStartedMusic;
    mHookStartedMusic = nullptr;
    bool startedLate = mQueuedStartedLate;
    SDL_UnlockAudio();
    if (started == nullptr || mPlaylist.empty())
        return;
    NoteTrackEnd();
    // On past the broken entries that QueueNextTrack skipped, as MusicFinished would go.
    for (size_t turn = 0; turn < mPlaylist.size(); turn++)
    {
        mPlaylist.splice(mPlaylist.end(), mPlaylist, mPlaylist.begin());
        if (mPlaylist.front() == mQueuedName)
            break;
    }
    // The ended track is halted: freeing it touches nothing the audio thread reads.
    if (mMusic != nullptr)
        Mix_FreeMusic(mMusic);
    mMusic = started;
    mTrackPath = mQueuedPath;
    mTrackStart = Platform::GetSeconds();
    mQueueTried = false;
    // The post-mix hook starts a track with a buffer; the end-of-track hook where the last
    // one ended.
    mTrackEndOffset = EndOffset(startedLate ? 0 : mTrackEndOffset, mQueuedFrames);
}

void LinuxSoundSystem::StaticMusicFinished()
{
    // Audio thread, inside the mixer's lock. The instance pointer is written before the device
    // opens and cleared after the hook is removed under the same lock, and the queued track
    // changes only under it.
    LinuxSoundSystem* instance = mSoundSystemInstance;
    if (instance == nullptr)
        return;
    // The next track is already open. SDL 1.2 does not take its audio lock again on the audio
    // thread, and the mixer called this from its music step, which goes on to mix the started
    // track into the rest of this buffer: the change leaves no gap of its own.
    if (!instance->StartQueuedTrack())
        instance->mTrackEnded = true;
}

bool LinuxSoundSystem::StartQueuedTrack()
{
    Mix_Music* next = mQueuedMusic;
    if (next == nullptr)
        return false;
    mQueuedMusic = nullptr;
    if (Mix_FadeInMusicPos(next, 0, 2000, mQueuedPosition) == 0)
    {
        mQueuedStartedLate = false;
        mHookStartedMusic = next;
        mQueuedTrackStarted = true;
        return true;
    }
    // It would not start: MusicFinished frees it and goes the slow way.
    mQueuedMusic = next;
    return false;
}

void LinuxSoundSystem::Update()
{
    if (mQueuedTrackStarted.exchange(false))
        AdoptQueuedTrack();
    if (mTrackEnded.exchange(false))
        MusicFinished();
    QueueNextTrack();
}

SoundSystem* Platform::CreateSoundSystem()
{
    return new LinuxSoundSystem();
}
