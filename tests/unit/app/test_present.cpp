// The fit of the picture into a window of any size (scale, centring, bars) and the mapping of
// window pixels back into picture pixels, which a click must go through before any screen.
#include <gtest/gtest.h>

#include "app/present.h"
#include "core/platform.h"

namespace
{
const Size kPicture = {1280, 768};
} // namespace

TEST(PictureFit, LargestOfThePicturesShapeCentredWithBars)
{
    struct Case
    {
        Size window;
        PictureFit fit;
    } cases[] = {
        {{1280, 768}, {0, 0, 1280, 768}},    // the picture's own size: no bar
        {{1024, 600}, {12, 0, 1000, 600}},   // a small desktop: bars left and right
        {{1000, 600}, {0, 0, 1000, 600}},    // the window such a desktop opens: no bar
        {{1920, 1080}, {60, 0, 1800, 1080}}, // full screen on a wide screen
        {{1280, 1024}, {0, 128, 1280, 768}}, // taller than the picture: bars above and below
        {{2560, 1536}, {0, 0, 2560, 1536}},  // twice the picture
        {{1024, 614}, {0, 0, 1023, 614}},    // 614 is a little under 0.8 of 768: the height decides
        {{1, 1}, {0, 0, 1, 1}},              // the smallest window still shows a pixel
    };
    for (const Case& c : cases)
    {
        PictureFit fit = present_Fit(c.window, kPicture);
        std::string name = std::to_string(c.window.width) + "x" + std::to_string(c.window.height);
        EXPECT_EQ(fit.x, c.fit.x) << name;
        EXPECT_EQ(fit.y, c.fit.y) << name;
        EXPECT_EQ(fit.width, c.fit.width) << name;
        EXPECT_EQ(fit.height, c.fit.height) << name;
        // The fit never leaves the window and keeps the picture's shape to within a pixel.
        EXPECT_LE(fit.x + fit.width, c.window.width) << name;
        EXPECT_LE(fit.y + fit.height, c.window.height) << name;
        EXPECT_NEAR(fit.width * 768.0 / 1280.0, fit.height, 1.0) << name;
    }
}

TEST(PictureFit, WindowPixelsMapIntoThePictureAndBarsMapNowhere)
{
    struct Case
    {
        Size window;
        int x, y;
        bool onPicture;
        int pictureX, pictureY;
    } cases[] = {
        {{1280, 768}, 0, 0, true, 0, 0},
        {{1280, 768}, 1279, 767, true, 1279, 767},
        {{1280, 768}, 640, 500, true, 640, 500},
        {{1920, 1080}, 59, 500, false, 0, 0}, // the left bar
        {{1920, 1080}, 60, 0, true, 0, 0},    // the picture's first pixel
        {{1920, 1080}, 1859, 1079, true, 1279, 767},
        {{1920, 1080}, 1860, 10, false, 0, 0},    // the right bar
        {{1920, 1080}, 960, 540, true, 640, 384}, // centre to centre
        {{1000, 600}, 500, 300, true, 640, 384},
        {{1000, 600}, 999, 599, true, 1279, 767},
        {{1280, 1024}, 100, 127, false, 0, 0}, // the bar above
        {{1280, 1024}, 100, 128, true, 100, 0},
        {{1280, 1024}, 100, 896, false, 0, 0}, // the bar below
    };
    for (const Case& c : cases)
    {
        PictureFit fit = present_Fit(c.window, kPicture);
        int px = -1, py = -1;
        bool on = present_MapPoint(fit, kPicture, c.x, c.y, &px, &py);
        std::string name = std::to_string(c.window.width) + "x" + std::to_string(c.window.height) +
                           " at " + std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(on, c.onPicture) << name;
        if (c.onPicture)
        {
            EXPECT_EQ(px, c.pictureX) << name;
            EXPECT_EQ(py, c.pictureY) << name;
        }
        else
        {
            EXPECT_EQ(px, -1) << name << ": a bar leaves the outputs alone";
        }
    }
}

TEST(PictureFit, EveryPicturePixelIsReachedWhenScaledUp)
{
    // At 1.40625 each picture column covers one or two window columns: none is skipped, so
    // every control can be clicked, and the columns come in order.
    PictureFit fit = present_Fit(Size{1920, 1080}, kPicture);
    int last = -1;
    for (int x = fit.x; x < fit.x + fit.width; x++)
    {
        int px = 0, py = 0;
        ASSERT_TRUE(present_MapPoint(fit, kPicture, x, 0, &px, &py));
        EXPECT_TRUE(px == last || px == last + 1) << x;
        last = px;
    }
    EXPECT_EQ(last, 1279);
}

TEST(PictureFit, ClampingHoldsADragAtThePicturesEdge)
{
    PictureFit fit = present_Fit(Size{1920, 1080}, kPicture);
    struct Case
    {
        int x, y, pictureX, pictureY;
    } cases[] = {
        {0, 540, 0, 384}, {1919, 540, 1279, 384}, {960, -5, 640, 0}, {960, 2000, 640, 767}};
    for (const Case& c : cases)
    {
        int px = -1, py = -1;
        present_ClampPoint(fit, kPicture, c.x, c.y, &px, &py);
        EXPECT_EQ(px, c.pictureX) << c.x << "," << c.y;
        EXPECT_EQ(py, c.pictureY) << c.x << "," << c.y;
    }
}

TEST(PictureFit, OnlyAWindowOfAnotherSizeIsScaledAndReportsThePictureSize)
{
    struct Case
    {
        Size window;
        bool scaled;
    } cases[] = {
        {{1280, 768}, false}, {{1000, 600}, true}, {{1280, 900}, true}, {{1920, 1080}, true}};
    for (const Case& c : cases)
    {
        present_SetWindow(c.window, kPicture);
        EXPECT_EQ(present_Scaled(), c.scaled) << c.window.width;
        Size drawn = present_DrawSize(c.window.width, c.window.height);
        EXPECT_EQ(drawn.width, c.scaled ? 1280 : c.window.width);
        EXPECT_EQ(drawn.height, c.scaled ? 768 : c.window.height);
        if (c.scaled)
        {
            EXPECT_EQ(Platform::GetSize(), Vector(1280, 768)) << c.window.width;
        }
    }
    present_SetWindow(kPicture, kPicture);
    Platform::SetPictureSize(0, 0);
}
