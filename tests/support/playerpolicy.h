// Test helper: the thresholds of the player policy (how close an intruder is fought, how hurt a
// unit heals, how long an order is left to run), read from the one file that the human-paced
// player of the tests and the players of the real window (tests/tools/players/) share.
#pragma once

#include <map>
#include <string>

namespace vktest
{
class PlayerPolicy
{
public:
    // Reads "name=value" lines (a name of lower-case letters, digits and '_', a plain decimal
    // number; '#' lines and blank lines skipped); false with the bad line named in error.
    bool Parse(const std::string& text, std::string* error);
    // Parse of a file's contents; false when it cannot be read or parsed.
    bool Load(const std::string& path, std::string* error);

    // Whether the policy names the threshold.
    bool Has(const std::string& name) const { return mValues.count(name) != 0; }
    // The threshold; a name the file lacks is a broken test tree: reported, then abort.
    double Get(const std::string& name) const;
    // A time threshold as a whole number of 60-per-second frames or ticks.
    int Frames(const std::string& name) const;
    // Every threshold by name.
    const std::map<std::string, double>& Values() const { return mValues; }

private:
    std::string mPath; // where it was loaded from, for messages
    std::map<std::string, double> mValues;
};

// The policy file of the source tree: $VK_SOURCE_DIR/tests/tools/players/policy.txt.
std::string playerpolicy_Path();

// The source tree's policy, loaded once; a file that is missing or bad is reported, then
// abort, as no player test means anything without it.
const PlayerPolicy& playerpolicy_Shared();
} // namespace vktest
