// The final mix's soft limiter on its own: quiet mixes pass unchanged, loud ones stay below full
// scale, and the gain comes back once a burst is over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/mixlimiter.h"

namespace
{
const int kRate = 44100;

// Interleaved stereo sums: a sine of the given peak on the left, and on the right the same sine
// scaled by rightShare, for `frames` frames.
std::vector<int32_t> Sine(double peak, int frames, double frequency = 441, double rightShare = 1)
{
    std::vector<int32_t> sums(2 * frames);
    for (int i = 0; i < frames; i++)
    {
        double value = peak * std::sin(2.0 * M_PI * frequency * i / kRate);
        sums[2 * i] = static_cast<int32_t>(std::lround(value));
        sums[2 * i + 1] = static_cast<int32_t>(std::lround(value * rightShare));
    }
    return sums;
}

std::vector<int16_t> Limit(MixLimiter& limiter, const std::vector<int32_t>& sums)
{
    std::vector<int16_t> out(sums.size());
    limiter.Process(sums.data(), out.data(), static_cast<int>(sums.size() / 2), 2);
    return out;
}

std::vector<int32_t> Joined(std::vector<int32_t> first, const std::vector<int32_t>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}
} // namespace

// Up to the threshold the limiter is not there: every sample comes out as it went in, however
// the level got there (a sine, a square at the threshold, one channel silent).
struct QuietCase
{
    const char* what;
    std::vector<int32_t> sums;
};

void PrintTo(const QuietCase& row, std::ostream* out)
{
    *out << row.what;
}

class QuietMix : public testing::TestWithParam<QuietCase>
{
};

TEST_P(QuietMix, PassesUnchanged)
{
    MixLimiter limiter;
    const std::vector<int32_t>& sums = GetParam().sums;
    std::vector<int16_t> out = Limit(limiter, sums);
    for (size_t i = 0; i < sums.size(); i++)
        ASSERT_EQ(out[i], sums[i]) << "sample " << i;
    EXPECT_EQ(limiter.GetGain(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, QuietMix,
    testing::Values(
        QuietCase{"silence", std::vector<int32_t>(2048, 0)},
        QuietCase{"one sound at 75", Sine(0.32 * 32768 * 0.75, 4410)},
        QuietCase{"music at 100", Sine(0.86 * 32768, 4410, 220)},
        QuietCase{"at the threshold", std::vector<int32_t>(4410, MixLimiter::kThreshold)},
        QuietCase{"negative at the threshold", std::vector<int32_t>(4410, -MixLimiter::kThreshold)},
        QuietCase{"left only", Sine(20000, 4410, 1000, 0)}),
    [](const testing::TestParamInfo<QuietCase>& info)
    {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; c++)
            name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Sums far beyond 16 bits (eight full-scale sounds at once is 8 x 32767) come out below full
// scale, with their sign, and never smaller than the threshold where the input is above it
// at the frame's own peak.
class LoudBurst : public testing::TestWithParam<double>
{
};

TEST_P(LoudBurst, StaysBelowFullScale)
{
    double peak = GetParam() * 32768;
    for (const std::vector<int32_t>& sums :
         {Sine(peak, 4410), Sine(peak, 4410, 3000), std::vector<int32_t>(2000, int32_t(peak)),
          std::vector<int32_t>(2000, -int32_t(peak))})
    {
        MixLimiter limiter;
        std::vector<int16_t> out = Limit(limiter, sums);
        int loudest = 0;
        for (size_t i = 0; i < sums.size(); i++)
        {
            ASSERT_LE(std::abs(out[i]), MixLimiter::kCeiling) << "sample " << i;
            ASSERT_TRUE(out[i] == 0 || (out[i] > 0) == (sums[i] > 0)) << "sample " << i;
            loudest = std::max(loudest, std::abs(static_cast<int>(out[i])));
        }
        // The knee is soft, not a wall: a sum above the threshold still comes out above it.
        EXPECT_GT(loudest, MixLimiter::kThreshold);
        EXPECT_LT(limiter.GetGain(), 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(TimesFullScale, LoudBurst, testing::Values(0.9, 1.0, 1.5, 3.0, 8.0),
                         [](const testing::TestParamInfo<double>& info)
                         { return "Peak" + std::to_string(static_cast<int>(info.param * 10)); });

// After a burst of a given peak the envelope falls by e every release time, so unity gain comes
// back once it has fallen to the threshold: at release * ln(peak / threshold). Just before
// that a quiet sound is still turned down; just after, it passes unchanged again.
class Recovery : public testing::TestWithParam<double>
{
};

TEST_P(Recovery, GainComesBackWhenTheEnvelopeHasFallenToTheThreshold)
{
    double peak = GetParam() * 32768;
    double seconds = MixLimiter::kReleaseSeconds * std::log(peak / MixLimiter::kThreshold);
    int back = static_cast<int>(seconds * kRate);
    int margin = kRate / 500; // 2 ms
    const int quietPeak = 8000;
    std::vector<int32_t> burst = Sine(peak, 2205, 441);
    // The burst's last frame is its loudest, so the release starts from the peak.
    burst[burst.size() - 2] = burst[burst.size() - 1] = static_cast<int32_t>(peak);
    std::vector<int32_t> quiet = Sine(quietPeak, back + kRate / 10, 1000);
    MixLimiter limiter;
    std::vector<int16_t> out = Limit(limiter, Joined(burst, quiet));
    const int16_t* after = out.data() + burst.size();

    auto changedIn = [&](int from, int to)
    {
        for (int i = 2 * from; i < 2 * to; i++)
            if (after[i] != quiet[i])
                return true;
        return false;
    };
    EXPECT_TRUE(changedIn(back - 2 * margin, back - margin)) << "recovered too early";
    EXPECT_FALSE(changedIn(back + margin, static_cast<int>(quiet.size() / 2)))
        << "not back to unity gain " << margin << " frames after " << back;
    // While it recovers, the quiet sound is turned down, never up.
    for (int i = 0; i < 2 * back; i++)
        ASSERT_LE(std::abs(after[i]), std::abs(quiet[i])) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(TimesFullScale, Recovery, testing::Values(1.2, 2.0, 8.0),
                         [](const testing::TestParamInfo<double>& info)
                         { return "Peak" + std::to_string(static_cast<int>(info.param * 10)); });

// One gain for both channels: a loud left channel turns the quiet right one down by the same
// ratio, so the picture does not lean.
TEST(MixLimiterStereo, BothChannelsShareTheGain)
{
    MixLimiter limiter;
    std::vector<int32_t> sums = {60000, 6000, 60000, -6000, -60000, 3000};
    std::vector<int16_t> out = Limit(limiter, sums);
    for (size_t frame = 0; frame < 3; frame++)
    {
        double left = static_cast<double>(out[2 * frame]) / sums[2 * frame];
        double right = static_cast<double>(out[2 * frame + 1]) / sums[2 * frame + 1];
        EXPECT_NEAR(left, right, 1.0 / 3000) << "frame " << frame;
        EXPECT_LT(right, 1.0);
    }
}

// The knee meets the straight line at the threshold, never falls, and does not pass the
// ceiling however loud the input (far out, tanh rounds to 1 and the knee sits on it).
TEST(MixLimiterKnee, ContinuousNeverFallingAndBounded)
{
    EXPECT_EQ(MixLimiter::Knee(MixLimiter::kThreshold), MixLimiter::kThreshold);
    EXPECT_NEAR(MixLimiter::Knee(MixLimiter::kThreshold + 1), MixLimiter::kThreshold + 1, 1e-3);
    double last = MixLimiter::Knee(MixLimiter::kThreshold);
    for (double level = MixLimiter::kThreshold + 100; level < 300000; level *= 1.05)
    {
        double now = MixLimiter::Knee(level);
        EXPECT_GE(now, last) << level;
        EXPECT_LE(now, MixLimiter::kCeiling) << level;
        last = now;
    }
}
