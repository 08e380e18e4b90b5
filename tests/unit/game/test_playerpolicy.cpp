// The player policy's one file: the C++ reader of the human-paced player and the Python reader
// of the window's players take the same lines, refuse the same lines, and read the shipped
// file to the same thresholds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "playerpolicy.h"
#include "tempdir.h"
#include "test_data_util.h"

namespace
{
// What the Python package reads from a policy file: "name=value" lines, or "error ..." when it
// refuses the file.
std::string PythonReading(const vktest::TempDir& dir, const std::string& file)
{
    // A refusal is printed as "error ..." with exit status 0, so a nonzero status is left to mean
    // that Python itself failed. Printing with %r gives digits that turn back into the very same
    // double, which the exact comparison with the C++ values relies on.
    dir.Write("read_policy.py", "import sys\n"
                                "from players import policy\n"
                                "try:\n"
                                "    values = policy.load(sys.argv[1])\n"
                                "except ValueError as e:\n"
                                "    print('error', e)\n"
                                "    sys.exit(0)\n"
                                "for name in sorted(values):\n"
                                "    print('%s=%r' % (name, values[name]))\n");
    // PYTHONPATH makes the players package importable, and switching bytecode off keeps cache
    // directories out of the source tree. Stderr joins stdout, so a traceback shows up in the
    // failure message.
    std::string command = "PYTHONDONTWRITEBYTECODE=1 PYTHONPATH='" + datatest::SourceDir() +
                          "/tests/tools' python3 '" + dir.File("read_policy.py") + "' '" + file +
                          "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    // This text and the one for a bad exit status both begin with "error", the prefix the tests
    // look for.
    if (pipe == nullptr)
        return "error: cannot run python3";
    std::string out = vktest::ReadAll(pipe);
    // The output is read to its end before pclose waits for the child, so Python is not cut off
    // while it still writes.
    int status = pclose(pipe);
    return status == 0 ? out
                       : "error: python3 ended with status " + std::to_string(status) + ": " + out;
}

// The Python reading turned back into numbers, to compare with the C++ reader's exactly.
std::map<std::string, double> Values(const std::string& reading)
{
    std::map<std::string, double> values;
    size_t start = 0;
    while (start < reading.size())
    {
        size_t end = reading.find('\n', start);
        // On a last line without a newline, end is npos and the length is huge; substr cuts it at
        // the end of the string.
        std::string line = reading.substr(start, end - start);
        size_t equals = line.find('=');
        // "engage=224.0" gives the key "engage" and the number after the '='. Lines without '='
        // are skipped.
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = std::strtod(line.c_str() + equals + 1, nullptr);
        start = end == std::string::npos ? reading.size() : end + 1;
    }
    return values;
}
} // namespace

TEST(PlayerPolicy, BothReadersTakeAndRefuseTheSameLines)
{
    struct Case
    {
        // The label for failure messages, then the file's text, then whether both readers must
        // accept it.
        const char* what;
        const char* text;
        bool good;
    } cases[] = {
        {"names with comments and blank lines", "# a comment\n\nengage=224\nheal_wait=4.0\n", true},
        {"spaces round the parts and a CR", "  stray = 96 \r\n\treaction=0.7\n", true},
        {"a negative number", "offset=-3.25\n", true},
        {"no '='", "engage 224\n", false},
        {"an empty value", "engage=\n", false},
        {"an exponent", "engage=2e3\n", false},
        {"a hexadecimal number", "engage=0x10\n", false},
        {"no digit before the point", "engage=.5\n", false},
        {"no digit after the point", "engage=5.\n", false},
        {"a word", "engage=far\n", false},
        {"a capital in the name", "Engage=224\n", false},
        {"a comment after the value", "engage=224 # px\n", false},
        {"a name given twice", "engage=224\nengage=200\n", false},
    };
    vktest::TempDir dir;
    for (const Case& c : cases)
    {
        dir.Write("policy.txt", c.text);
        vktest::PlayerPolicy policy;
        std::string error;
        bool good = policy.Load(dir.File("policy.txt"), &error);
        EXPECT_EQ(good, c.good) << c.what << ": " << error;
        std::string python = PythonReading(dir, dir.File("policy.txt"));
        // rfind with position 0 can match only at the start, so this is a prefix test: it gives 0
        // for a refusal and npos otherwise.
        EXPECT_EQ(python.rfind("error", 0) != 0, c.good) << c.what << ": " << python;
        // An accepted file must give equal names and values in both readers; for a refused one the
        // C++ message must say which line it stopped at.
        if (good)
            EXPECT_EQ(Values(python), policy.Values()) << c.what;
        else
            EXPECT_NE(error.find("line "), std::string::npos) << c.what << ": " << error;
    }
}

TEST(PlayerPolicy, TheShippedFileReadsTheSameInBoth)
{
    vktest::PlayerPolicy policy;
    std::string error;
    ASSERT_TRUE(policy.Load(vktest::playerpolicy_Path(), &error)) << error;
    vktest::TempDir dir;
    std::string python = PythonReading(dir, vktest::playerpolicy_Path());
    // Stops here on a refusal, since Values would turn the error text into a misleading map.
    ASSERT_NE(python.rfind("error", 0), 0u) << python;
    EXPECT_EQ(Values(python), policy.Values());
    // The human-paced player reads these; the file names each one.
    for (const char* name : {"reaction", "engage", "heal_below", "retreat_below", "retreat_reach",
                             "stray", "return_wait", "pause_every", "reattack", "fix_reach",
                             "fix_safe", "fix_wait", "box_margin_one", "box_margin_group"})
        EXPECT_TRUE(policy.Has(name)) << name;
}

TEST(PlayerPolicy, TimesTurnIntoWholeFrames)
{
    struct Case
    {
        const char* value;
        // The expected counts are at 60 frames a second: 0.7 gives 42 and 12 gives 720. 0.01 is
        // 0.6 of a frame and must become 1, so cutting off the fraction would fail, while 0 stays
        // 0.
        int frames;
    } cases[] = {{"0.7", 42}, {"1.0", 60}, {"12", 720}, {"0.01", 1}, {"0", 0}};
    for (const Case& c : cases)
    {
        vktest::PlayerPolicy policy;
        std::string error;
        ASSERT_TRUE(policy.Parse(std::string("wait=") + c.value + "\n", &error)) << error;
        EXPECT_EQ(policy.Frames("wait"), c.frames) << c.value;
    }
}
