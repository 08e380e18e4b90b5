// Fuzzer of the recorder and its reader together: any options file and any input, recorded
// as the program records a game and then replayed, must replay to the same state frame for
// frame (the screen after each frame, the level's digest after the last); and the recording
// cut anywhere a crash can cut it must replay, up to its last complete frame, to the state the
// game had after that frame.
//
// The input is the options file, up to its first zero byte (the options loader stops there
// anyway), then commands: input events as the window delivers them and frames with their
// steps. The recording goes through the real file, the recorder and replay_Load, and plays
// in the kept System of fuzzsystem.h, built anew for each run.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/replay.h"
#include "app/system.h"
#include "core/options.h"
#include "core/platform.h"
#include "fuzzsupport.h"
#include "fuzzsystem.h"
#include "game/screens/gamestate.h"
#include "game/screens/replaystate.h"

namespace
{
const size_t kMaxFrames = 300;

System* sSystem = nullptr;
std::string sRecording; // the recording's path in the private folder

// The commands of an input, read byte by byte; past the end every read gives 0.
class Commands
{
public:
    Commands(const uint8_t* data, size_t size) : mData(data), mSize(size), mAt(0) {}
    bool More() const { return mAt < mSize; }
    uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    uint32_t Long() { return static_cast<uint32_t>(Word()) | static_cast<uint32_t>(Word()) << 16; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt;
};

// What a run is compared by after each frame: the current screen and the level's digest.
struct FrameState
{
    int screen; // 0 the title, 1 the level, 2 any other (the options screen)
    uint64_t digest;
    bool operator!=(const FrameState& other) const
    {
        return screen != other.screen || digest != other.digest;
    }
};

int ScreenOf(System* system)
{
    return system->mCurrentState == system->mIntroState  ? 0
           : system->mCurrentState == system->mGameState ? 1
                                                         : 2;
}

FrameState StateOf(System* system)
{
    const GameState* game = static_cast<const GameState*>(system->mGameState);
    return FrameState{ScreenOf(system),
                      replaystate_Hash(replaystate_Text(replaystate_Lines(*game)))};
}

// Starts a run as the program starts one: the C library's default random sequence, the
// options file read into empty options, a new game on the title screen.
void StartRun(const Replay* replay)
{
    srand(1);
    Options.Reset();
    Options.SetReadOnly(false);
    fuzz::ConstructSystem(sSystem);
    if (replay != nullptr)
        replay_ApplyOptions(*replay);
    fuzz::BuildScreens(sSystem);
    sSystem->ChangeState(sSystem->mIntroState);
}

void EndRun()
{
    fuzz::TearDownSystem(sSystem);
    Options.SetReadOnly(false);
    // The title screen's quit ends only this run.
    mRunning = true;
}

// Plays the commands with the recorder attached, as System::Update records a frame: the
// events queued (and recorded) first, then the frame's step, then the update. Returns the
// state after each frame.
std::vector<FrameState> Record(Commands commands)
{
    ReplayRecorder recorder;
    std::string error;
    StartRun(nullptr);
    if (!recorder.Open(sRecording, {"level1.png", "level2.png"}, &error))
    {
        fprintf(stderr, "%s\n", error.c_str());
        abort();
    }
    sSystem->mRecorder = &recorder;
    std::vector<FrameState> states;
    auto frame = [&](float step)
    {
        recorder.Frame(step);
        sSystem->Advance(step);
        states.push_back(StateOf(sSystem));
    };
    while (commands.More() && states.size() < kMaxFrames && mRunning)
    {
        uint8_t op = commands.Byte();
        switch (op % 16)
        {
        case 6:
        {
            // Any float a step can be: finite and not negative.
            uint32_t bits = commands.Long() & 0x7fffffffu;
            float step;
            memcpy(&step, &bits, sizeof step);
            frame(std::isfinite(step) ? step : 1.0f / 60);
            break;
        }
        case 7:
            frame(commands.Byte() * (0.2f / 255));
            break;
        case 8:
        case 9:
        case 10:
        {
            int x = commands.Word() % 1400;
            int y = commands.Word() % 900;
            sSystem->TouchEvent(0, op % 16 == 8 ? 1 : op % 16 == 10 ? 2 : 0, x, y);
            break;
        }
        case 11:
            sSystem->KeyDown(commands.Byte() % 48);
            break;
        case 12:
            sSystem->KeyUp(commands.Byte() % 48);
            break;
        case 13:
        {
            uint8_t b = commands.Byte();
            sSystem->FocusEvent(b & 1, 1u + (b >> 1) % 3);
            break;
        }
        case 14:
            sSystem->KeyDown(Platform::KeyReturn);
            sSystem->KeyUp(Platform::KeyReturn);
            break;
        case 15:
            for (int i = 0; i < 30 && states.size() < kMaxFrames && mRunning; i++)
                frame(1.0f / 60);
            break;
        default:
            frame(1.0f / 60);
            break;
        }
    }
    recorder.Close();
    if (recorder.Failed())
        abort();
    EndRun();
    return states;
}

// Replays what the reader made of the recording; every frame must give the recorded state.
void PlayBack(const Replay& replay, const std::vector<FrameState>& recorded, const char* what)
{
    std::string error;
    if (!replay_CheckLevels(replay, &error))
    {
        fprintf(stderr, "%s: %s\n", what, error.c_str());
        abort();
    }
    StartRun(&replay);
    for (size_t i = 0; i < replay.frames.size(); i++)
    {
        replay_Feed(sSystem, replay.frames[i]);
        sSystem->Advance(replay.frames[i].step);
        // The digest costs more than a frame of play: it is compared after the last frame,
        // where any difference on the way still shows, and the screen after every one.
        bool last = i + 1 == replay.frames.size();
        if (i >= recorded.size() || ScreenOf(sSystem) != recorded[i].screen ||
            (last && StateOf(sSystem) != recorded[i]))
        {
            fprintf(stderr, "%s: frame %zu of %zu differs from the recorded game\n", what, i + 1,
                    recorded.size());
            abort();
        }
    }
    EndRun();
}

std::string ReadFile(const std::string& path)
{
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        abort();
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    fclose(file);
    return text;
}

// Where a crash can end the file: the recorder writes the header and each frame in one write,
// so a cut falls between two of them, or inside one (a write cut short). What it cannot give
// is a frame that ends early at one of its own line ends: the reader would take that frame as
// complete, and nothing tells it otherwise.
bool CrashCanCutAt(const std::string& text, size_t at)
{
    if (at == 0 || text[at - 1] != '\n')
        return true;
    return text.compare(at, 2, "f ") == 0 || text.compare(at, 4, "end ") == 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Initialize();
    sSystem = fuzz::MakeKeptSystem();
    sRecording = fuzz::Folder() + "/recording.rec";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* zero = static_cast<const uint8_t*>(memchr(data, 0, size));
    size_t optionsSize = zero != nullptr ? static_cast<size_t>(zero - data) : size;
    Commands commands(data + optionsSize + (zero != nullptr ? 1 : 0),
                      size - optionsSize - (zero != nullptr ? 1 : 0));

    fuzz::WriteFile("options", data, optionsSize);
    std::vector<FrameState> recorded = Record(commands);

    // The whole recording: read back and replayed frame for frame. The game may have saved
    // the options meanwhile; the replay starts from the file the recording started from.
    fuzz::WriteFile("options", data, optionsSize);
    Replay replay;
    std::string error;
    if (!replay_Load(sRecording, &replay, &error) || !replay.cutOff.empty() ||
        replay.frames.size() != recorded.size())
    {
        fprintf(stderr, "the recording does not read back: %s%s\n", error.c_str(),
                replay.cutOff.c_str());
        abort();
    }
    PlayBack(replay, recorded, "the whole recording");

    // The same file cut where a crash could have cut it, after its first line.
    std::string text = ReadFile(sRecording);
    size_t header = text.find('\n') + 1;
    if (header >= text.size())
        return 0;
    size_t at = header + static_cast<size_t>(fuzz::Hash(data, size) % (text.size() - header));
    if (!CrashCanCutAt(text, at))
        return 0;
    Replay cut;
    // (Only the last line end taken off leaves the whole "end" line: a whole recording.)
    bool whole = at + 1 == text.size();
    if (!replay_Parse(text.substr(0, at), &cut, &error) || cut.cutOff.empty() != whole ||
        cut.frames.size() > recorded.size())
    {
        fprintf(stderr, "the recording cut at byte %zu does not read: %s\n", at, error.c_str());
        abort();
    }
    PlayBack(cut, recorded, "the cut recording");
    return 0;
}
