// Test helper: the places the test environment names (CTest sets it for every test from the
// list in tests/CMakeLists.txt): the third-party test inputs and the built programs.
#pragma once

#include <string>

namespace vktest
{
// The value of a variable of the test environment; when it is unset or empty, fails the
// calling test with a message that says how to get it, and returns "".
std::string TestEnv(const char* name);
// Path of a file in the third-party test data folder (VK_TESTDATA); fails the test as TestEnv
// does when the variable is unset.
std::string TestDataPath(const std::string& relative);
// Path of the data generator, built beside the program that VK_BINARY names; "" (and a failed
// test) when the variable is unset.
std::string GeneratorPath();
} // namespace vktest
