// Broken shader sources from the per-user folder: every kind is logged with the file's name; a
// shipped program then builds from the shipped sources, a mod's own program stays unbuilt, and
// a reload keeps the last working one. A program that was never built ends the process with
// the "mBuilt" report at its first switch away.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "glfixture.h"
#include "render/gprogram.h"
#include "render/resources.h"
#include "tempdir.h"

namespace
{
const char* const kVertex = "#version 120\n"
                            "attribute vec2 a_position;\n"
                            "uniform mat4 u_mvp;\n"
                            "void main() { gl_Position = u_mvp * vec4(a_position, 0.0, 1.0); }\n";
const char* const kFragment = "#version 120\n"
                              "uniform vec4 u_color;\n"
                              "void main() { gl_FragColor = u_color; }\n";

class BadShaderTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        mScope.reset(new vktest::ConfigFolderScope(mDir.Path()));
        mDir.Write("shaders/mod.vert", kVertex);
        mDir.Write("shaders/mod.frag", kFragment);
    }
    void TearDown() override
    {
        // The standard programs go on being used by the next tests.
        if (m_last_program != nullptr)
            m_last_program->Unuse();
        mScope.reset();
    }

    // Builds a fresh colour program from the mod's files and returns what was logged.
    bool Build(ColorProgram* program, std::string* log)
    {
        testing::internal::CaptureStderr();
        bool built = program->Build();
        *log = testing::internal::GetCapturedStderr();
        return built;
    }

    vktest::TempDir mDir;
    std::unique_ptr<vktest::ConfigFolderScope> mScope;
};
using BadShaderDeathTest = BadShaderTest;
} // namespace

TEST_F(BadShaderTest, EveryBrokenSourceIsLoggedWithItsFileAndLeavesTheProgramUnbuilt)
{
    struct Case
    {
        const char* what;
        const char* file; // which of the two is broken
        std::string source;
        const char* log; // a part of the error report
    };
    const Case cases[] = {
        {"empty vertex shader", "mod.vert", "", "Shader Compile Errors in shaders/mod.vert"},
        {"binary junk", "mod.frag", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11),
         "Shader Compile Errors in shaders/mod.frag"},
        {"syntax error", "mod.frag", "#version 120\nvoid main() { gl_FragColor = ; }\n",
         "Shader Compile Errors in shaders/mod.frag"},
        {"unknown version", "mod.vert", "#version 9999\nvoid main() {}\n",
         "Shader Compile Errors in shaders/mod.vert"},
        // Not here: a fragment shader's source under the vertex shader's name. Mesa 22.3.6
        // compiles it and then reads freed memory of its own while linking (reproduced without
        // this program under valgrind); the link error is logged and the program goes on.
        {"missing entry point", "mod.frag", "#version 120\nvoid other() {}\n",
         "Shader Program Link Error (shaders/mod.vert,shaders/mod.frag)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mDir.Write(std::string("shaders/") + c.file, c.source);
        ColorProgram program("shaders/mod.vert", "shaders/mod.frag");
        std::string log;
        EXPECT_FALSE(Build(&program, &log));
        EXPECT_FALSE(program.mBuilt);
        EXPECT_EQ(program.mProgram, 0u);
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        EXPECT_TRUE(log.find("Shader Compile Errors in ") != std::string::npos ||
                    log.find("Shader Program Link Error (") != std::string::npos)
            << log;
        mDir.Write("shaders/mod.vert", kVertex);
        mDir.Write("shaders/mod.frag", kFragment);
    }
}

// A broken copy of a shipped shader in the per-user folder once left its program unbuilt, and
// the next program switch ended the process. It is named with its log's first line, and the
// program builds from the shipped sources.
TEST_F(BadShaderTest, ABrokenCopyOfAShippedShaderGivesTheShippedOne)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::string source;
        const char* reason; // the start of the reason in the line naming the file
    };
    const Case cases[] = {
        {"empty vertex shader", "color.vert", "", "("},
        {"syntax error", "color.frag", "#version 120\nvoid main() { gl_FragColor = ; }\n", "(0:"},
        {"unknown version", "color.vert", "#version 9999\nvoid main() {}\n", "(0:"},
        {"missing entry point", "color.frag", "#version 120\nvoid other() {}\n", "("},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mDir.Write(std::string("shaders/") + c.file, c.source);
        ColorProgram program("shaders/color.vert", "shaders/color.frag");
        std::string log;
        EXPECT_TRUE(Build(&program, &log)) << log;
        EXPECT_TRUE(program.mBuilt);
        EXPECT_NE(program.mProgram, 0u);
        const std::string named = std::string("Shader shaders/") + c.file +
                                  " from the per-user folder does not build " + c.reason;
        EXPECT_NE(log.find(named), std::string::npos) << log;
        EXPECT_NE(log.find("; using the shipped shaders\n"), std::string::npos) << log;
        // One line: the reason is the log's first line only.
        size_t at = log.find(named);
        if (at != std::string::npos)
        {
            std::string line = log.substr(at, log.find('\n', at) - at);
            EXPECT_NE(line.find("using the shipped shaders"), std::string::npos) << line;
        }
        // It draws: switching to it and away is no designed end.
        program.Use();
        gl_ColorProg->Use();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        mDir.Write(std::string("shaders/") + c.file, "");
        unlink(mDir.File(std::string("shaders/") + c.file).c_str());
    }
}

// The shipped sources build as they are, without a line about the per-user folder.
TEST_F(BadShaderTest, WithoutACopyTheShippedShaderBuildsQuietly)
{
    ColorProgram program("shaders/color.vert", "shaders/color.frag");
    std::string log;
    EXPECT_TRUE(Build(&program, &log));
    EXPECT_EQ(log.find("per-user"), std::string::npos) << log;
}

TEST_F(BadShaderTest, MissingOrUnreadableSourceIsNamed)
{
    {
        ColorProgram program("shaders/nothing.vert", "shaders/mod.frag");
        std::string log;
        EXPECT_FALSE(Build(&program, &log));
        EXPECT_NE(log.find("Could not get source for shader: shaders/nothing.vert"),
                  std::string::npos)
            << log;
    }
    {
        // A folder under the shader's name opens, but holds no text.
        mDir.Write("shaders/folder.frag/inside", "x");
        ColorProgram program("shaders/mod.vert", "shaders/folder.frag");
        std::string log;
        EXPECT_FALSE(Build(&program, &log));
        EXPECT_NE(log.find("shaders/folder.frag"), std::string::npos) << log;
    }
}

// A mod shader need not be small: a megabyte of comments around a working program builds.
TEST_F(BadShaderTest, HugeSourceStillBuilds)
{
    std::string padding;
    for (int i = 0; i < 16384; i++)
        padding += "// " + std::string(60, 'x') + "\n";
    mDir.Write("shaders/mod.frag", std::string(kFragment) + padding);
    ColorProgram program("shaders/mod.vert", "shaders/mod.frag");
    std::string log;
    EXPECT_TRUE(Build(&program, &log)) << log;
}

// A shader edited while the game runs and broken, then reloaded with F5: the last working
// program stays in use and the log names the file.
TEST_F(BadShaderTest, ReloadOfABrokenEditKeepsTheWorkingProgram)
{
    ColorProgram program("shaders/mod.vert", "shaders/mod.frag");
    std::string log;
    ASSERT_TRUE(Build(&program, &log)) << log;
    unsigned int working = program.mProgram;
    Resources::I->RegisterProgram("mod-test", &program);
    mDir.Write("shaders/mod.frag", "#version 120\nbroken");
    testing::internal::CaptureStderr();
    Resources::I->Reload();
    log = testing::internal::GetCapturedStderr();
    // There is no unregistering; nothing reloads after this point in the test process.
    Resources::I->RegisterProgram("mod-test", nullptr);
    EXPECT_NE(log.find("Shader Compile Errors in shaders/mod.frag"), std::string::npos) << log;
    EXPECT_TRUE(program.mBuilt);
    EXPECT_EQ(program.mProgram, working);
    EXPECT_TRUE(glIsProgram(working));
}

TEST_F(BadShaderDeathTest, AProgramThatNeverBuiltEndsTheProcessWhenLeft)
{
    mDir.Write("shaders/mod.frag", "junk");
    ColorProgram program("shaders/mod.vert", "shaders/mod.frag");
    std::string log;
    ASSERT_FALSE(Build(&program, &log));
    EXPECT_DEATH(
        {
            program.Use();
            gl_ColorProg->Use();
        },
        "Assertion 'mBuilt' failed at src/gprogram:[0-9]+ in Unuse");
}
