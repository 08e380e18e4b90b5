// Text files read whole (shader sources) when they are not plain files: a folder under the
// name once made the reader write through a null pointer on ext4, which reports the largest
// possible offset as a folder's size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "render/resources.h"
#include "tempdir.h"

namespace
{
class BadTextTest : public testing::Test
{
protected:
    BadTextTest() : mScope(mDir.Path()) {}

    vktest::TempDir mDir;
    vktest::ConfigFolderScope mScope;
    Resources mResources;
};
} // namespace

TEST_F(BadTextTest, AFolderUnderTheNameGivesNoText)
{
    mDir.Write("shaders/folder.frag/inside", "x");
    EXPECT_EQ(mResources.GetText("shaders/folder.frag"), nullptr);
}

TEST_F(BadTextTest, EmptyMissingAndBinaryFiles)
{
    mDir.Write("empty.txt", "");
    char* empty = mResources.GetText("empty.txt");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    free(empty);

    EXPECT_EQ(mResources.GetText("missing.txt"), nullptr);

    // Everything is read; a NUL inside ends the text for its users, nothing more.
    const std::string bytes("ab\0cd\xff", 6);
    mDir.Write("binary.txt", bytes);
    char* binary = mResources.GetText("binary.txt");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(memcmp(binary, bytes.data(), bytes.size() + 1), 0);
    free(binary);
}
