// The test environment: its variables, read where a test needs them, with no silent stand-in.
#include "testenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vktest
{
std::string TestEnv(const char* name)
{
    const char* value = std::getenv(name);
    // An empty value counts as unset, so a variable exported without content fails the test
    // instead of leading to a path like "/file".
    if (value != nullptr && value[0] != '\0')
        return value;
    // ADD_FAILURE is not fatal: the calling test is marked failed but runs on, so callers must
    // cope with the empty string.
    ADD_FAILURE() << name << " is unset: run the test through CTest (ctest -R <name>), which "
                  << "sets the whole test environment, or set it as tests/CMakeLists.txt does";
    return std::string();
}

std::string TestDataPath(const std::string& relative)
{
    std::string root = TestEnv("VK_TESTDATA");
    // Without the check an unset root would turn "a.png" into the absolute path "/a.png".
    return root.empty() ? std::string() : root + "/" + relative;
}

std::string GeneratorPath()
{
    std::string program = TestEnv("VK_BINARY");
    if (program.empty())
        return std::string();
    // The name of the program is swapped for vkgen in the same folder: "/b/bin/app" gives
    // "/b/bin/vkgen".
    return (std::filesystem::path(program).parent_path() / "vkgen").string();
}
} // namespace vktest
