// The real window: its size, its GL context, and the projection System sets up for it.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include "core/platform.h"
#include "glfixture.h"
#include "render/glstate.h"

TEST_F(GlTest, WindowHasProgramSizeAndGl2Context)
{
    EXPECT_EQ(Platform::GetSize().x, 1280);
    EXPECT_EQ(Platform::GetSize().y, 768);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_GE(version[0], '2') << version;
}

TEST_F(GlTest, ClearColourReadsBackTopLeftOrigin)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 768 - 10, 10, 10); // GL counts rows from the bottom: this is the top-left corner
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(5, 5), 255, 0, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(5, 20), 0, 0, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, SurfaceChangedMapsWindowCornersToClipCorners)
{
    Matrix mvp;
    gl_GetModelViewProjection(&mvp);
    // (0, 0) -> (-1, 1) and (1280, 768) -> (1, -1)
    EXPECT_FLOAT_EQ(mvp[12], -1);
    EXPECT_FLOAT_EQ(mvp[13], 1);
    EXPECT_FLOAT_EQ(mvp[0] * 1280 + mvp[12], 1);
    EXPECT_FLOAT_EQ(mvp[5] * 768 + mvp[13], -1);
}
