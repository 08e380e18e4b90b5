// The shipped data is exactly what the generator makes: the generator is run into a fresh
// folder and every file must match the committed one byte for byte, with no file missing on
// either side (except the handwritten shaders). This catches both a generator whose output
// depends on anything but its code (time, seeds, build type) and data committed stale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "tempdir.h"
#include "test_data_util.h"
#include "testenv.h"

namespace fs = std::filesystem;

namespace
{
// Every regular file under root, as paths relative to it, without the shader folder.
std::set<std::string> Files(const fs::path& root)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        if (!entry.is_regular_file())
            continue;
        std::string rel = fs::relative(entry.path(), root).generic_string();
        if (rel.rfind("shaders/", 0) != 0)
            names.insert(rel);
    }
    return names;
}

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(DataFreshness, GeneratorRecreatesEveryShippedFileExactly)
{
    std::string generator = vktest::GeneratorPath();
    ASSERT_FALSE(generator.empty());
    ASSERT_TRUE(fs::exists(generator)) << generator;
    vktest::TempDir out;
    ASSERT_FALSE(out.Path().empty());
    std::string command = "'" + generator + "' '" + out.Path() + "'";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    fs::path assets = datatest::SourceDir() + "/assets";
    std::set<std::string> made = Files(out.Path()), shipped = Files(assets);
    EXPECT_EQ(made, shipped) << "the generated and the committed file lists differ";
    for (const std::string& name : made)
    {
        if (shipped.count(name) == 0)
            continue;
        EXPECT_TRUE(Bytes(fs::path(out.Path()) / name) == Bytes(assets / name))
            << name << " differs from what the generator makes now; regenerate with "
            << "build/vkgen assets (see docs/ASSETS.md)";
    }
    // The list the game opens, so that a file the generator stops making is noticed here too.
    for (const char* name : {"tiles.png",
                             "background.png",
                             "level1.png",
                             "level2.png",
                             "stardos_stencil_bold_314.fnt",
                             "stardos_stencil_bold_314.png",
                             "font.png",
                             "capsfont.png",
                             "button.png",
                             "metaltile.png",
                             "particle.png",
                             "shoot2.wav",
                             "door.wav",
                             "intruder.wav",
                             "hit.wav",
                             "down.wav",
                             "doorbroken.wav",
                             "doorfixed.wav",
                             "won.wav",
                             "lost.wav",
                             "music/music.mp3",
                             "music/music2.mp3"})
        EXPECT_EQ(made.count(name), 1u) << name;
}
