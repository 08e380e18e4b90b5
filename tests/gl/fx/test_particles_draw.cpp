// Particle effects in a real window: point sprites drawn through the shared program land where
// the particles are, textured across the point, faded and blended as the effect is set.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <memory>
#include <string>
#include <vector>

#include "fx/particleeffect.h"
#include "fx/particleprogram.h"
#include "glfixture.h"
#include "levelfixture.h"
#include "render/glstate.h"
#include "render/resources.h"
#include "tempdir.h"

namespace
{
// Background grey the sprites are blended over: 0.4, read back as 102.
const float kGrey = 0.4f;

void ClearGrey()
{
    glClearColor(kGrey, kGrey, kGrey, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

::testing::AssertionResult PixelIs(int x, int y, int r, int g, int b)
{
    vktest::Pixel p = vktest::ReadPixel(x, y);
    if (vktest::PixelNear(p, r, g, b, 3))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is (" << int(p.r) << ", " << int(p.g) << ", "
           << int(p.b) << "), expected (" << r << ", " << g << ", " << b << ")";
}
} // namespace

// A 16 x 16 sprite whose top-left quadrant is opaque red and the rest transparent, found
// through the per-user folder, so that orientation and texturing over the point both show.
class ParticleDrawTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (IsSkipped())
            return;
        std::vector<unsigned char> rgba(16 * 16 * 4, 0);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
            {
                unsigned char* p = &rgba[(y * 16 + x) * 4];
                p[0] = 255;
                p[3] = 255;
            }
        ASSERT_TRUE(vktest::WriteRgbaPng(mDir.File("sprite.png"), 16, 16, rgba));
        mScope.reset(new vktest::ConfigFolderScope(mDir.Path()));
        ClearGrey();
    }

    // An effect of 32-pixel points with the sprite, particles living 2 s.
    std::unique_ptr<ParticleEffect> MakeEffect()
    {
        std::unique_ptr<ParticleEffect> e(new ParticleEffect());
        e->SetTexture("sprite.png");
        e->SetPointSize(32);
        e->mLifetime = 2.0f;
        e->mEffectTimeLeft = 10.0f;
        return e;
    }

    // The lit quadrant of a point centred at (x, y) and the unlit quadrant opposite it.
    void ExpectSpriteAt(int x, int y, int r, int g, int b)
    {
        EXPECT_TRUE(PixelIs(x - 8, y - 8, r, g, b))
            << "lit quadrant of the point at " << x << ", " << y;
        EXPECT_TRUE(PixelIs(x + 8, y + 8, 102, 102, 102)) << "transparent quadrant";
        EXPECT_TRUE(PixelIs(x + 8, y - 8, 102, 102, 102)) << "transparent quadrant";
        EXPECT_TRUE(PixelIs(x - 8, y + 8, 102, 102, 102)) << "transparent quadrant";
        // Just outside the 32-pixel point.
        EXPECT_TRUE(PixelIs(x - 18, y - 8, 102, 102, 102)) << "left of the point";
        EXPECT_TRUE(PixelIs(x - 8, y - 18, 102, 102, 102)) << "above the point";
    }

    vktest::TempDir mDir;
    std::unique_ptr<vktest::ConfigFolderScope> mScope;
};

TEST_F(ParticleDrawTest, TheFirstEffectBuildsAndRegistersTheSharedProgram)
{
    ASSERT_EQ(Resources::I->GetProgram("ParticleEffect"), nullptr);
    ParticleEffect first;
    ASSERT_NE(first.mProgram, nullptr);
    EXPECT_EQ(Resources::I->GetProgram("ParticleEffect"), first.mProgram);
    EXPECT_TRUE(first.mProgram->mBuilt);
    EXPECT_GE(first.mProgram->mMvpLoc, 0);
    EXPECT_GE(first.mProgram->mPositionLoc, 0);
    EXPECT_GE(first.mProgram->mSizeLoc, 0);
    EXPECT_GE(first.mProgram->mColorLoc, 0);
    ParticleEffect second;
    EXPECT_EQ(second.mProgram, first.mProgram);
    // A rebuild, as a reload does, finds the same locations again.
    EXPECT_TRUE(first.mProgram->Build());
}

TEST_F(ParticleDrawTest, AnotherKindOfProgramUnderTheNameIsReplaced)
{
    GProgram other("shaders/particle.vert", "shaders/particle.frag");
    Resources::I->RegisterProgram("ParticleEffect", &other);
    ParticleEffect e;
    ASSERT_NE(e.mProgram, nullptr);
    EXPECT_NE(static_cast<GProgram*>(e.mProgram), &other);
    EXPECT_EQ(Resources::I->GetProgram("ParticleEffect"), e.mProgram);
    EXPECT_TRUE(e.mProgram->mBuilt);
}

TEST_F(ParticleDrawTest, FadedSpritesBlendAsTheEffectIsSet)
{
    struct Case
    {
        const char* name;
        bool premultiplied;
        float fadeIn, fadeOut, elapsed;
        int r, g; // at a red texel over grey; blue follows green
    };
    // k is the fade factor. Additive (ONE, ONE_MINUS_SRC_COLOR) with colour (k, k, k, 1):
    // red k + 0.4 (1 - k), green keeps 0.4. Premultiplied with (k, k, k, k): red the same,
    // green 0.4 (1 - k).
    const Case cases[] = {
        {"additive, half faded in", false, 0.5f, 0.0f, 0.25f, 178, 102},
        {"premultiplied, half faded in", true, 0.5f, 0.0f, 0.25f, 178, 51},
        {"additive, unfaded", false, 0.0f, 0.0f, 0.25f, 255, 102},
        {"premultiplied, unfaded", true, 0.0f, 0.0f, 0.25f, 255, 0},
        {"additive, a quarter faded out", false, 0.0f, 1.0f, 1.75f, 140, 102},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearGrey();
        std::unique_ptr<ParticleEffect> e = MakeEffect();
        if (c.premultiplied)
            e->mBlendDst = GL_ONE_MINUS_SRC_ALPHA;
        e->mFadeIn = c.fadeIn;
        e->mFadeOut = c.fadeOut;
        e->mGravity = Vector::Zero;
        e->Spawn(Vector(200, 150), Vector(0, 0));
        e->Spawn(Vector(640, 400), Vector(0, 0));
        e->Update(c.elapsed);
        e->Draw();
        ExpectSpriteAt(200, 150, c.r, c.g, c.g);
        ExpectSpriteAt(640, 400, c.r, c.g, c.g);
        EXPECT_TRUE(PixelIs(420, 280, 102, 102, 102)) << "between the particles";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(ParticleDrawTest, DrawLeavesBlendingAndTheProgramAsOtherDrawingExpects)
{
    std::unique_ptr<ParticleEffect> e = MakeEffect();
    e->Spawn(Vector(100, 100), Vector(0, 0));
    e->Draw();
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(m_last_program, e->mProgram);
    EXPECT_TRUE(glIsEnabled(GL_POINT_SPRITE));
    // Switching away (here directly) turns point sprites and shader point sizes off again.
    e->mProgram->Unuse();
    EXPECT_EQ(m_last_program, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ParticleDrawTest, PositionsAreInModelViewCoordinates)
{
    std::unique_ptr<ParticleEffect> e = MakeEffect();
    e->Spawn(Vector(100, 100), Vector(0, 0));
    gl_PushModelView();
    Matrix::translate(gl_modelview, 250, 120, 0);
    e->Draw();
    gl_PopModelView();
    ExpectSpriteAt(350, 220, 255, 102, 102);
    EXPECT_TRUE(PixelIs(92, 92, 102, 102, 102)) << "nothing at the untranslated place";
}

TEST_F(ParticleDrawTest, ARingBurstShowsWhereItsParticlesMovedAndNotTheDead)
{
    std::unique_ptr<ParticleEffect> e = MakeEffect();
    e->SetParticleCount(4);
    e->mGravity = Vector::Zero;
    e->mMoveParticles = true;
    e->SpawnAll(Vector(640, 384), 200);
    e->Update(0.5f);                             // 100 pixels out along the four axes
    e->DestroyParticle(&e->mVisualParticles[3]); // the one going up
    e->Draw();
    ExpectSpriteAt(740, 384, 255, 102, 102);
    ExpectSpriteAt(640, 484, 255, 102, 102);
    ExpectSpriteAt(540, 384, 255, 102, 102);
    EXPECT_TRUE(PixelIs(632, 276, 102, 102, 102)) << "the destroyed particle is not drawn";
    EXPECT_TRUE(PixelIs(632, 376, 102, 102, 102)) << "nothing left at the centre";
}

TEST_F(ParticleDrawTest, WithoutATextureOrLivingParticlesNothingIsDrawn)
{
    ParticleEffect bare;
    bare.mLifetime = 2.0f;
    bare.Spawn(Vector(300, 300), Vector(0, 0));
    bare.Draw();
    EXPECT_TRUE(PixelIs(292, 292, 102, 102, 102));

    std::unique_ptr<ParticleEffect> empty = MakeEffect();
    empty->Spawn(Vector(500, 300), Vector(0, 0));
    empty->DestroyParticles();
    empty->Draw();
    EXPECT_TRUE(PixelIs(492, 292, 102, 102, 102));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
