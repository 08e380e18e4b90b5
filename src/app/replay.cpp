// The recording format, one line each:
//   vaultkeep-replay 1 level1.png=<checksum> level2.png=<checksum>
//   option Game_<key>=<value>          the "Game" options at the start (any number)
//   play <checksum> <path>             the level file a "--level" run played (at most one)
//   f <frame> <step>                   a frame, numbered from 1, with its time step
//   press|move|release <x> <y>         pointer input of that frame, in window pixels
//   keydown|keyup <code>               key input of that frame, program key codes
//   focus <gained> <what>              a focus change of the window (System::Focus* bits)
//   end <frames>                       the last line: the number of frames
#include "app/replay.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "app/system.h"
#include "core/options.h"
#include "core/platform.h"

const char* const kReplayMagic = "vaultkeep-replay";
const int kReplayVersion = 1;

namespace
{
// Window coordinates and key codes far beyond what a window or a keyboard gives are refused,
// so that nothing downstream meets absurd values from a damaged file.
const long kMaxCoordinate = 1000000;
const long kMaxKey = 1000;

const char* EventWord(ReplayEvent::Kind kind)
{
    switch (kind)
    {
    case ReplayEvent::Kind::Press:
        return "press";
    case ReplayEvent::Kind::Move:
        return "move";
    case ReplayEvent::Kind::Release:
        return "release";
    case ReplayEvent::Kind::KeyDown:
        return "keydown";
    case ReplayEvent::Kind::KeyUp:
        return "keyup";
    case ReplayEvent::Kind::Focus:
        return "focus";
    }
    return "?";
}

bool ParseLong(const std::string& word, long lo, long hi, long* out)
{
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long value = strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < lo || value > hi)
        return false;
    *out = value;
    return true;
}

bool ParseStep(const std::string& word, float* out)
{
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    float value = strtof(word.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0)
        return false;
    *out = value;
    return true;
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

bool IsHexChecksum(const std::string& text)
{
    if (text == "missing")
        return true;
    if (text.size() != 16)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool ParseHeader(const std::string& line, Replay* out, std::string* reason)
{
    std::vector<std::string> words = Words(line);
    if (words.empty() || words[0] != kReplayMagic)
    {
        *reason =
            "this is no recording (it does not begin with \"" + std::string(kReplayMagic) + "\")";
        return false;
    }
    long version = 0;
    if (words.size() < 2 || !ParseLong(words[1], 0, 1000000, &version))
    {
        *reason = "the format version is missing";
        return false;
    }
    if (version != kReplayVersion)
    {
        *reason = "format version " + std::to_string(version) + "; this program reads version " +
                  std::to_string(kReplayVersion);
        return false;
    }
    for (size_t i = 2; i < words.size(); i++)
    {
        size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0 || !IsHexChecksum(words[i].substr(eq + 1)))
        {
            *reason = "bad level checksum \"" + words[i] + "\"";
            return false;
        }
        out->levels.push_back({words[i].substr(0, eq), words[i].substr(eq + 1)});
    }
    return true;
}

bool ParseEvent(const std::vector<std::string>& words, ReplayEvent* event, std::string* reason)
{
    static const ReplayEvent::Kind kKinds[] = {
        ReplayEvent::Kind::Press,   ReplayEvent::Kind::Move,  ReplayEvent::Kind::Release,
        ReplayEvent::Kind::KeyDown, ReplayEvent::Kind::KeyUp, ReplayEvent::Kind::Focus};
    for (ReplayEvent::Kind kind : kKinds)
    {
        if (words[0] != EventWord(kind))
            continue;
        event->kind = kind;
        event->a = event->b = 0;
        long a = 0, b = 0;
        bool pointer = kind == ReplayEvent::Kind::Press || kind == ReplayEvent::Kind::Move ||
                       kind == ReplayEvent::Kind::Release;
        bool key = kind == ReplayEvent::Kind::KeyDown || kind == ReplayEvent::Kind::KeyUp;
        if (pointer && words.size() == 3 &&
            ParseLong(words[1], -kMaxCoordinate, kMaxCoordinate, &a) &&
            ParseLong(words[2], -kMaxCoordinate, kMaxCoordinate, &b))
        {
            event->a = static_cast<int>(a);
            event->b = static_cast<int>(b);
            return true;
        }
        if (key && words.size() == 2 && ParseLong(words[1], 0, kMaxKey, &a))
        {
            event->a = static_cast<int>(a);
            return true;
        }
        if (kind == ReplayEvent::Kind::Focus && words.size() == 3 &&
            ParseLong(words[1], 0, 1, &a) &&
            ParseLong(words[2], 1, System::FocusInput | System::FocusShown, &b))
        {
            event->a = static_cast<int>(a);
            event->b = static_cast<int>(b);
            return true;
        }
        *reason = "bad \"" + words[0] + "\" line";
        return false;
    }
    *reason = "unknown line \"" + words[0] + "\"";
    return false;
}
} // namespace

bool replay_Parse(const std::string& text, Replay* out, std::string* error)
{
    *out = Replay();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool ended = false;
    std::string reason;
    auto fail = [&](const std::string& why)
    {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line))
    {
        number++;
        if (line.find('\0') != std::string::npos)
            return fail("the file holds a zero byte");
        if (number == 1)
        {
            if (!ParseHeader(line, out, &reason))
                return fail(reason);
            continue;
        }
        if (ended)
            return fail("text after the \"end\" line");
        std::vector<std::string> words = Words(line);
        if (words.empty())
            return fail("empty line");
        if (words[0] == "option")
        {
            if (!out->frames.empty())
                return fail("an option after the first frame");
            if (words.size() < 2 || line.compare(0, 12, "option Game_") != 0)
                return fail("bad \"option\" line");
            // The rest of the line after "option ", spaces included, is Game_<key>=<value>.
            std::string item = line.substr(7);
            size_t eq = item.find('=');
            if (eq == std::string::npos || eq <= 5)
                return fail("bad \"option\" line");
            out->gameOptions.push_back({item.substr(5, eq - 5), item.substr(eq + 1)});
            continue;
        }
        if (words[0] == "play")
        {
            // The path is the rest of the line, spaces included.
            if (!out->frames.empty() || !out->playFile.empty() || words.size() < 3 ||
                !IsHexChecksum(words[1]) || line.size() <= 6 + words[1].size())
                return fail("bad \"play\" line");
            out->playChecksum = words[1];
            out->playFile = line.substr(line.find(words[1], 5) + words[1].size() + 1);
            continue;
        }
        if (words[0] == "f")
        {
            long frame = 0;
            float step = 0;
            if (words.size() != 3 || !ParseLong(words[1], 1, 2000000000, &frame) ||
                !ParseStep(words[2], &step))
                return fail("bad frame line");
            if (frame != static_cast<long>(out->frames.size()) + 1)
                return fail("frame " + std::to_string(frame) + " where frame " +
                            std::to_string(out->frames.size() + 1) + " was due");
            out->frames.push_back(ReplayFrame{step, {}});
            continue;
        }
        if (words[0] == "end")
        {
            long frames = 0;
            if (words.size() != 2 || !ParseLong(words[1], 0, 2000000000, &frames))
                return fail("bad \"end\" line");
            if (frames != static_cast<long>(out->frames.size()))
                return fail("the file says " + std::to_string(frames) + " frames but holds " +
                            std::to_string(out->frames.size()));
            ended = true;
            continue;
        }
        ReplayEvent event;
        if (!ParseEvent(words, &event, &reason))
            return fail(reason);
        if (out->frames.empty())
            return fail("input before the first frame");
        out->frames.back().events.push_back(event);
    }
    if (number == 0)
    {
        *error = "the file is empty";
        return false;
    }
    if (!ended)
    {
        *error = "the file is cut off after frame " + std::to_string(out->frames.size()) +
                 " (it has no \"end\" line)";
        return false;
    }
    return true;
}

bool replay_Load(const std::string& path, Replay* out, std::string* error)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        *error = "cannot read replay file " + path + ": " + strerror(errno);
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    bool failed = ferror(file) != 0;
    fclose(file);
    if (failed)
    {
        *error = "cannot read replay file " + path;
        return false;
    }
    std::string reason;
    if (!replay_Parse(text, out, &reason))
    {
        *error = "replay file " + path + " is broken: " + reason;
        return false;
    }
    return true;
}

std::string replay_FileChecksum(const char* name)
{
    return replay_StreamChecksum(Platform::OpenResource(name));
}

std::string replay_PathChecksum(const std::string& path)
{
    return replay_StreamChecksum(fopen(path.c_str(), "rb"));
}

std::string replay_StreamChecksum(FILE* file)
{
    if (file == nullptr)
        return "missing";
    uint64_t h = 1469598103934665603ull;
    unsigned char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        for (size_t i = 0; i < n; i++)
        {
            h ^= buffer[i];
            h *= 1099511628211ull;
        }
    fclose(file);
    char text[17];
    snprintf(text, sizeof text, "%016" PRIx64, h);
    return text;
}

bool replay_CheckLevels(const Replay& replay, std::string* error)
{
    for (const auto& level : replay.levels)
    {
        std::string here = replay_FileChecksum(level.first.c_str());
        if (here != level.second)
        {
            *error = "the recording was made with another " + level.first + " (checksum " +
                     level.second + ", here " + here + ")";
            return false;
        }
    }
    return true;
}

void replay_ApplyOptions(const Replay& replay)
{
    Properties* game = Options.GetSection("Game");
    *game = Properties();
    for (const auto& option : replay.gameOptions)
        game->Set(option.first, option.second);
    Options.SetReadOnly(true);
}

void replay_Feed(System* system, const ReplayFrame& frame)
{
    for (const ReplayEvent& event : frame.events)
    {
        switch (event.kind)
        {
        case ReplayEvent::Kind::Press:
            system->TouchEvent(0, 1, event.a, event.b);
            break;
        case ReplayEvent::Kind::Move:
            system->TouchEvent(0, 0, event.a, event.b);
            break;
        case ReplayEvent::Kind::Release:
            system->TouchEvent(0, 2, event.a, event.b);
            break;
        case ReplayEvent::Kind::KeyDown:
            system->KeyDown(event.a);
            break;
        case ReplayEvent::Kind::KeyUp:
            system->KeyUp(event.a);
            break;
        case ReplayEvent::Kind::Focus:
            system->FocusEvent(event.a, static_cast<unsigned int>(event.b));
            break;
        }
    }
}

ReplayRecorder::ReplayRecorder() : mFile(nullptr), mFrames(0) {}

ReplayRecorder::~ReplayRecorder()
{
    if (mFile != nullptr)
        fclose(mFile);
}

bool ReplayRecorder::Open(const std::string& path, const std::vector<std::string>& levelNames,
                          std::string* error, const std::string& playFile)
{
    mFile = fopen(path.c_str(), "w");
    if (mFile == nullptr)
    {
        *error = "cannot write replay file " + path + ": " + strerror(errno);
        return false;
    }
    fprintf(mFile, "%s %d", kReplayMagic, kReplayVersion);
    for (const std::string& name : levelNames)
        fprintf(mFile, " %s=%s", name.c_str(), replay_FileChecksum(name.c_str()).c_str());
    fputc('\n', mFile);
    for (const auto& item : Options.GetSection("Game")->GetItems())
        fprintf(mFile, "option Game_%s=%s\n", item.first.c_str(), item.second.c_str());
    if (!playFile.empty())
        fprintf(mFile, "play %s %s\n", replay_PathChecksum(playFile).c_str(), playFile.c_str());
    fflush(mFile);
    return true;
}

void ReplayRecorder::Touch(int type, int x, int y)
{
    ReplayEvent::Kind kind = type == 1   ? ReplayEvent::Kind::Press
                             : type == 2 ? ReplayEvent::Kind::Release
                                         : ReplayEvent::Kind::Move;
    mPending.push_back(ReplayEvent{kind, x, y});
}

void ReplayRecorder::Key(int down, int key)
{
    mPending.push_back(
        ReplayEvent{down ? ReplayEvent::Kind::KeyDown : ReplayEvent::Kind::KeyUp, key, 0});
}

void ReplayRecorder::Focus(int gained, unsigned int what)
{
    mPending.push_back(
        ReplayEvent{ReplayEvent::Kind::Focus, gained ? 1 : 0, static_cast<int>(what)});
}

void ReplayRecorder::Frame(float step)
{
    if (mFile == nullptr)
        return;
    mFrames++;
    // Nine significant digits give back the very float the state received.
    fprintf(mFile, "f %d %.9g\n", mFrames, static_cast<double>(step));
    for (const ReplayEvent& event : mPending)
    {
        if (event.kind == ReplayEvent::Kind::KeyDown || event.kind == ReplayEvent::Kind::KeyUp)
            fprintf(mFile, "%s %d\n", EventWord(event.kind), event.a);
        else
            fprintf(mFile, "%s %d %d\n", EventWord(event.kind), event.a, event.b);
    }
    mPending.clear();
    fflush(mFile);
}

void ReplayRecorder::Close()
{
    if (mFile == nullptr)
        return;
    fprintf(mFile, "end %d\n", mFrames);
    fclose(mFile);
    mFile = nullptr;
}
