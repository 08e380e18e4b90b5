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
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/system.h"
#include "core/options.h"
#include "core/platform.h"

const char* const kReplayMagic = "vaultkeep-replay";
const int kReplayVersion = 1;
const long kReplayMaxBytes = 64L * 1024 * 1024;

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

// Takes a decimal number only if it fills the whole word and lies within lo and hi, both included.
// "12x" fails because end stops at the x. On failure *out keeps its old value.
bool ParseLong(const std::string& word, long lo, long hi, long* out)
{
    if (word.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise make a good number fail.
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
    // strtof reports ERANGE for a subnormal result as well: the recorder writes such steps
    // (1e-45 is the smallest float above 0), and they read back exactly. An overflow gives
    // infinity, which the finiteness test refuses.
    if (*end != '\0' || !std::isfinite(value) || value < 0 || (errno != 0 && errno != ERANGE))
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

// A word of the file as a message shows it: at most 40 characters of it.
std::string Shortened(const std::string& word)
{
    return word.size() > 40 ? word.substr(0, 40) + "..." : word;
}

std::string Quoted(const std::string& word)
{
    return "\"" + Shortened(word) + "\"";
}

// Accepts just the spellings that replay_FileChecksum returns: "missing", or 16 lower-case hex
// digits. Upper case is refused because replay_CheckLevels compares the texts as they are.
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
    if (words.size() < 2)
    {
        *reason = "the format version is missing";
        return false;
    }
    long version = 0;
    if (!ParseLong(words[1], 0, 1000000, &version) || version != kReplayVersion)
    {
        // Any word is quoted as it stands: a number too large for a long is still a version
        // this program does not read, not a missing one.
        *reason = "format version " + Shortened(words[1]) + "; this program reads version " +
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
    if (text.empty())
    {
        *error = "the file is empty";
        return false;
    }
    int number = 0;
    bool ended = false;
    std::string reason;
    auto fail = [&](const std::string& why)
    {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    // One whole line; false with the reason when it breaks the file.
    auto take = [&](const std::string& line)
    {
        if (number == 1)
            return ParseHeader(line, out, &reason) || fail(reason);
        if (ended)
            return fail("text after the \"end\" line");
        std::vector<std::string> words = Words(line);
        if (words.empty())
            return fail("empty line");
        if (words[0] == "option")
        {
            if (!out->frames.empty())
                return fail("an option after the first frame");
            // The rest of the line after "option ", spaces included, is Game_<key>=<value>. The
            // key may be empty ("Game_=1"): the options file allows it, so the recorder writes it.
            if (line.compare(0, 12, "option Game_") != 0)
                return fail("bad \"option\" line: only options of section \"Game\" are recorded");
            std::string item = line.substr(7);
            size_t eq = item.find('=');
            if (eq == std::string::npos)
                return fail("bad \"option\" line: it has no \"=\"");
            out->gameOptions.push_back({item.substr(5, eq - 5), item.substr(eq + 1)});
            return true;
        }
        if (words[0] == "play")
        {
            // The path is the rest of the line, spaces included.
            if (!out->frames.empty() || !out->playFile.empty() || words.size() < 3 ||
                !IsHexChecksum(words[1]) || line.size() <= 6 + words[1].size())
                return fail("bad \"play\" line");
            out->playChecksum = words[1];
            out->playFile = line.substr(line.find(words[1], 5) + words[1].size() + 1);
            return true;
        }
        if (words[0] == "f")
        {
            long frame = 0;
            float step = 0;
            if (words.size() != 3)
                return fail("bad frame line: it must be \"f <frame> <step>\"");
            if (!ParseLong(words[1], 1, 2000000000, &frame))
                return fail("bad frame line: the frame number " + Quoted(words[1]) +
                            " is no whole number from 1 to 2000000000");
            if (!ParseStep(words[2], &step))
                return fail("bad frame line: the step " + Quoted(words[2]) +
                            " is no number of seconds from 0 to the largest float");
            if (frame != static_cast<long>(out->frames.size()) + 1)
                return fail("frame " + std::to_string(frame) + " where frame " +
                            std::to_string(out->frames.size() + 1) + " was due");
            out->frames.push_back(ReplayFrame{step, {}});
            return true;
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
            return true;
        }
        ReplayEvent event;
        if (!ParseEvent(words, &event, &reason))
            return fail(reason);
        if (out->frames.empty())
            return fail("input before the first frame");
        out->frames.back().events.push_back(event);
        return true;
    };

    // Every line that ends with a line end is whole; what follows the last one is a line that
    // a cut left unfinished, unless it is the complete "end" line of a file written by hand.
    size_t lastEnd = text.rfind('\n');
    size_t wholeSize = lastEnd == std::string::npos ? 0 : lastEnd + 1;
    for (size_t begin = 0; begin < wholeSize;)
    {
        size_t newline = text.find('\n', begin);
        std::string line = text.substr(begin, newline - begin);
        begin = newline + 1;
        number++;
        if (line.find('\0') != std::string::npos)
            return fail("the file holds a zero byte");
        if (!take(line))
            return false;
    }
    std::string tail = text.substr(wholeSize);
    std::string cutLine;
    if (!tail.empty())
    {
        number++;
        if (tail.find('\0') != std::string::npos)
            return fail("the file holds a zero byte");
        if (number == 1)
            return take(tail) && fail("the file is cut off inside its first line");
        if (ended)
            return fail("text after the \"end\" line");
        std::string count = std::to_string(out->frames.size());
        std::string endLine = "end " + count;
        std::string nextFrame = "f " + std::to_string(out->frames.size() + 1) + " ";
        if (tail == endLine ||
            (tail.compare(0, 4, "end ") == 0 && endLine.compare(0, tail.size(), tail) != 0))
        {
            // A whole "end" line without its line end, or a wrong one: read as any other.
            if (!take(tail))
                return false;
        }
        else if (endLine.compare(0, tail.size(), tail) == 0 ||
                 (tail.size() >= 2 && (nextFrame.compare(0, tail.size(), tail) == 0 ||
                                       tail.compare(0, nextFrame.size(), nextFrame) == 0)))
        {
            // The "end" line or the next frame's line had begun: the frames before are whole.
            cutLine = "; line " + std::to_string(number) + " is cut short";
        }
        else if (!out->frames.empty())
        {
            // The cut line was input of the last frame, so that frame is incomplete.
            out->frames.pop_back();
            cutLine = "; line " + std::to_string(number) + " is cut short, and frame " +
                      std::to_string(out->frames.size() + 1) + ", which it belongs to, is left out";
        }
        else
        {
            cutLine = "; line " + std::to_string(number) + " is cut short";
        }
    }
    if (!ended)
        out->cutOff = "the file is cut off after frame " + std::to_string(out->frames.size()) +
                      " (it has no \"end\" line" + cutLine + ")";
    return true;
}

bool replay_Load(const std::string& path, Replay* out, std::string* error)
{
    std::string prefix = "cannot read replay file " + path + ": ";
    std::string text, reason;
    bool tooLarge = false;
    if (!Platform::ReadPlainFile(path, static_cast<size_t>(kReplayMaxBytes), &text, &reason,
                                 &tooLarge))
    {
        *error = prefix + (tooLarge ? "it is larger than " +
                                          std::to_string(kReplayMaxBytes / (1024 * 1024)) +
                                          " MB, which no recording reaches"
                                    : reason);
        return false;
    }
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

// A level recorded as "missing" matches only if it is missing here too. The check ends at the
// first difference, and a recording without levels passes.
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

ReplayRecorder::ReplayRecorder()
    : mFd(-1), mPath(), mPlainFile(false), mWhole(0), mFailed(false), mFrames(0)
{
}

ReplayRecorder::~ReplayRecorder()
{
    // Without Close (an exit on an error), every frame written so far is on disk already.
    if (mFd >= 0)
        close(mFd);
}

bool ReplayRecorder::Open(const std::string& path, const std::vector<std::string>& levelNames,
                          std::string* error, const std::string& playFile)
{
    mFd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (mFd < 0)
    {
        *error = "cannot write replay file " + path + ": " + strerror(errno);
        return false;
    }
    mPath = path;
    struct stat info;
    mPlainFile = fstat(mFd, &info) == 0 && S_ISREG(info.st_mode);
    std::string header = std::string(kReplayMagic) + " " + std::to_string(kReplayVersion);
    for (const std::string& name : levelNames)
        header += " " + name + "=" + replay_FileChecksum(name.c_str());
    header += "\n";
    for (const auto& item : Options.GetSection("Game")->GetItems())
        header += "option Game_" + item.first + "=" + item.second + "\n";
    if (!playFile.empty())
        header += "play " + replay_PathChecksum(playFile) + " " + playFile + "\n";
    Write(header);
    return true;
}

void ReplayRecorder::Write(const std::string& text)
{
    if (mFd < 0)
        return;
    // One write for the whole text in the common case; a short write (a signal, a disk that
    // fills) goes on with the rest, and a failed one ends the recording.
    size_t done = 0;
    while (done < text.size())
    {
        ssize_t n = write(mFd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            if (n == 0)
                errno = EIO;
            Fail("write");
            return;
        }
        done += static_cast<size_t>(n);
    }
    mWhole += static_cast<long long>(text.size());
}

void ReplayRecorder::Fail(const char* what)
{
    int reason = errno;
    mFailed = true;
    // What was written of a frame that did not fit goes, so that the file ends with a whole
    // frame and replays up to it. Best effort: the disk may refuse even this.
    if (mPlainFile && std::string(what) == "write" && ftruncate(mFd, mWhole) != 0)
        Platform::LogError("Cannot cut replay file %s back to its last whole frame: %s",
                           mPath.c_str(), strerror(errno));
    close(mFd);
    mFd = -1;
    Platform::LogError("Recording stopped: cannot %s replay file %s: %s; the game goes on "
                       "without recording, and the file keeps its first %d frames",
                       what, mPath.c_str(), strerror(reason), mFrames);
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
    if (mFd < 0)
    {
        mPending.clear();
        return;
    }
    int number = mFrames + 1;
    // Nine significant digits give back the very float the state received.
    char line[64];
    snprintf(line, sizeof line, "f %d %.9g\n", number, static_cast<double>(step));
    std::string text = line;
    for (const ReplayEvent& event : mPending)
    {
        if (event.kind == ReplayEvent::Kind::KeyDown || event.kind == ReplayEvent::Kind::KeyUp)
            snprintf(line, sizeof line, "%s %d\n", EventWord(event.kind), event.a);
        else
            snprintf(line, sizeof line, "%s %d %d\n", EventWord(event.kind), event.a, event.b);
        text += line;
    }
    mPending.clear();
    Write(text);
    if (mFd >= 0)
        mFrames = number;
}

void ReplayRecorder::Close()
{
    if (mFd < 0)
        return;
    Write("end " + std::to_string(mFrames) + "\n");
    if (mFd < 0)
        return;
    // Some file systems report a full disk or a quota only when the data reaches the disk.
    if (mPlainFile && fsync(mFd) != 0)
    {
        Fail("flush to disk");
        return;
    }
    if (close(mFd) != 0)
    {
        mFd = -1;
        int reason = errno;
        mFailed = true;
        Platform::LogError("Recording failed: cannot close replay file %s: %s", mPath.c_str(),
                           strerror(reason));
        return;
    }
    mFd = -1;
}
