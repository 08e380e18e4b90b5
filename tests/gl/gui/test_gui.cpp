// The widget toolkit on a real window: a small screen driven through System with pointer and
// key events, and the controls one by one (button plate and colours, edit-box caret and
// outline, slider knob and caption, icon square, label centring).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/system.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "glfixture.h"
#include "gui/controls.h"
#include "gui/editbox.h"
#include "gui/guistate.h"
#include "gui/layouts.h"
#include "gui/slider.h"
#include "levelfixture.h"
#include "render/resources.h"
#include "tempdir.h"

namespace
{
// Every glyph of the test font is the same solid block: 12 x 24 pixels drawn 2 pixels right of
// the pen, with a 16-pixel advance, standing on the baseline. A solid block is also a usable
// distance field (its alpha crosses one half at the block's edge).
const int kAdvance = 16;

std::string TestFontDescriptor()
{
    std::ostringstream s;
    s << "info face=\"WidgetBlocks\" size=32\n"
      << "common lineHeight=40 base=32 scaleW=64 scaleH=64 pages=1 packed=0 alphaChnl=0 "
         "redChnl=0 greenChnl=0 blueChnl=0\n"
      << "page id=0 file=\"widgetblocks.png\"\n"
      << "chars count=95\n";
    for (int c = 32; c < 127; c++)
        s << "char id=" << c
          << " x=0 y=0 width=12 height=24 xoffset=2 yoffset=8 xadvance=" << kAdvance
          << " page=0 chnl=15\n";
    return s.str();
}

std::vector<unsigned char> Solid(int w, int h, int r, int g, int b, int a = 255)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(w * h * 4));
    for (int i = 0; i < w * h; i++)
    {
        pixels[i * 4 + 0] = static_cast<unsigned char>(r);
        pixels[i * 4 + 1] = static_cast<unsigned char>(g);
        pixels[i * 4 + 2] = static_cast<unsigned char>(b);
        pixels[i * 4 + 3] = static_cast<unsigned char>(a);
    }
    return pixels;
}

// The expected drawn selection colour over a black window: (93, 172, 195) at 40 %.
const int kSelR = 37, kSelG = 69, kSelB = 78;

// A test folder in front of "assets/" with the widget font and plain button images: the metal
// a flat grey 100, the button image face everywhere (red 255) with a flat rim (green 128) and
// no shadow (blue 0). With these the plate's colours follow from the four button colours alone.
class GuiGl : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (mSystem == nullptr)
            return;
        mScope.reset(new vktest::ConfigFolderScope(mDir.Path()));
        mDir.Write(kWidgetFont, TestFontDescriptor());
        std::vector<unsigned char> page = Solid(64, 64, 0, 0, 0, 0);
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 16; x++)
                for (int c = 0; c < 4; c++)
                    page[(y * 64 + x) * 4 + c] = 255;
        ASSERT_TRUE(vktest::WriteRgbaPng(mDir.File("widgetblocks.png"), 64, 64, page));
        ASSERT_TRUE(
            vktest::WriteRgbaPng(mDir.File("button.png"), 64, 64, Solid(64, 64, 255, 128, 0)));
        ASSERT_TRUE(
            vktest::WriteRgbaPng(mDir.File("metaltile.png"), 64, 64, Solid(64, 64, 100, 100, 100)));
        ASSERT_TRUE(vktest::WriteRgbaPng(mDir.File("icon.png"), 4, 4, Solid(4, 4, 255, 0, 0)));
    }
    void TearDown() override
    {
        if (mSystem != nullptr)
        {
            // The screens live in the tests; the fixture's System outlives them.
            mSystem->mCurrentState = nullptr;
            mSystem->mNextState = nullptr;
        }
        mScope.reset();
    }

    // One frame as the main loop runs it: deliver the queued input, update, draw.
    void Frame()
    {
        mSystem->Update();
        mSystem->DrawFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    void Click(int x, int y)
    {
        mSystem->TouchEvent(0, 1, x, y);
        mSystem->TouchEvent(0, 2, x, y);
    }
    void Tap(int key)
    {
        mSystem->KeyDown(key);
        mSystem->KeyUp(key);
    }

    vktest::TempDir mDir;
    std::unique_ptr<vktest::ConfigFolderScope> mScope;
};

using GuiGlDeathTest = GuiGl;

// Whether some pixel of the box x0..x1, y0..y1 (inclusive) is near the colour.
bool AnyNear(int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance = 12)
{
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if (vktest::PixelNear(vktest::ReadPixel(x, y), r, g, b, tolerance))
                return true;
    return false;
}

int Grey(int x, int y)
{
    vktest::Pixel p = vktest::ReadPixel(x, y);
    EXPECT_NEAR(p.r, p.g, 3) << x << "," << y;
    EXPECT_NEAR(p.g, p.b, 3) << x << "," << y;
    return p.g;
}

// A settings-like screen: a title over a 1 x 3 grid holding a text button, an edit box and a
// slider, each 360 x 80 (the grid's cells inset by 20 pixels).
class DemoScreen : public GuiState
{
public:
    explicit DemoScreen(System* system) : GuiState(system)
    {
        WidgetRoot* r = Add(new WidgetRoot);
        AbsoluteLayout* top = Add(new AbsoluteLayout);
        TextLabel* title = Add(new TextLabel("Settings"));
        GridLayout* grid = Add(new GridLayout(1, 3, Vector(20, 20)));
        button = Add(new CBTextButton("Go", util::Callback<void()>(&Clicked, this)));
        edit = Add(new EditBox);
        slider = Add(new Slider(0, 100, 50, "Volume", util::Callback<void(int)>(&Slid, this)));
        r->setContent(top);
        top->addChild(title, Rectangle(Vector(100, 40), Vector(400, 40)));
        top->addChild(grid, Rectangle(Vector(100, 100), Vector(400, 360)));
        grid->addChild(button, Cell(0), Cell(0));
        grid->addChild(edit, Cell(1), Cell(1));
        grid->addChild(slider, Cell(2), Cell(2));
        root = r;
    }
    void EnterState() override { entered++; }
    void OnBack() override { backs++; }

    WidgetRoot* Root() { return static_cast<WidgetRoot*>(root); }

    CBTextButton* button; // these three are owned by the collector
    EditBox* edit;
    Slider* slider;
    int entered = 0;
    int backs = 0;
    int clicks = 0;
    std::vector<int> values;

private:
    template <class T> T* Add(T* widget)
    {
        collector.widgets.push_back(widget);
        return widget;
    }
    static GridCoord Cell(unsigned int row) { return GridCoord{{false, 0}, {false, row}}; }
    static void Clicked(void* self) { static_cast<DemoScreen*>(self)->clicks++; }
    static void Slid(void* self, int value)
    {
        static_cast<DemoScreen*>(self)->values.push_back(value);
    }
};
} // namespace

TEST_F(GuiGl, ScreenDrivenThroughSystemDrawsAndReacts)
{
    DemoScreen screen(mSystem);
    mSystem->ChangeState(&screen);
    ASSERT_EQ(screen.entered, 1);
    Frame();

    // The button plate: all nine patches of the strip are covered, 10 pixels beyond the
    // button (120, 120, 360, 80) on every side, and nothing beyond that.
    const int patches[][2] = {{126, 126}, {300, 126}, {474, 126}, {126, 160}, {200, 160},
                              {474, 160}, {126, 194}, {300, 194}, {474, 194}};
    for (const auto& p : patches)
        EXPECT_GT(Grey(p[0], p[1]), 80) << p[0] << "," << p[1];
    EXPECT_GT(Grey(113, 160), 80);
    EXPECT_GT(Grey(300, 207), 80);
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(107, 160), 0, 0, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(300, 213), 0, 0, 0));
    const int released = Grey(200, 160);
    EXPECT_NEAR(released, 100, 4); // the metal under a white front colour, no gloss mid-face

    // The edit box outline is white until the box has the focus; the slider's is green.
    EXPECT_TRUE(AnyNear(477, 300, 483, 300, 255, 255, 255));
    EXPECT_FALSE(AnyNear(477, 300, 483, 300, 0, 255, 0));
    EXPECT_TRUE(AnyNear(477, 420, 483, 420, 0, 255, 0));
    // The slider at 50 %: the knob spans 292..307 (120 + 50 x 344 / 100).
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(300, 370), kSelR, kSelG, kSelB));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(288, 370), 0, 0, 0));
    EXPECT_EQ(screen.slider->compiledText.mText, "Volume: 50%");

    // Press the button: the plate darkens. A release elsewhere leaves it pressed, unfired.
    mSystem->TouchEvent(0, 1, 200, 160);
    Frame();
    const int pressed = Grey(200, 160);
    EXPECT_NEAR(pressed, 50, 4);
    EXPECT_LT(Grey(300, 126), 70); // the gloss is gone from the top band too
    mSystem->TouchEvent(0, 2, 700, 600);
    Frame();
    EXPECT_EQ(screen.clicks, 0);
    EXPECT_NEAR(Grey(200, 160), pressed, 2);
    // The next release over it fires once and brings the plate back.
    mSystem->TouchEvent(0, 2, 210, 150);
    Frame();
    EXPECT_EQ(screen.clicks, 1);
    EXPECT_NEAR(Grey(200, 160), released, 2);

    // Press the edit box: it takes the focus (key repeat on) and its outline turns green.
    Click(300, 300);
    Frame();
    EXPECT_EQ(screen.Root()->focus, static_cast<Focusable*>(screen.edit));
    int delay = 0, interval = 0;
    SDL_GetKeyRepeat(&delay, &interval);
    EXPECT_EQ(delay, 500);
    EXPECT_EQ(interval, 30);
    EXPECT_TRUE(AnyNear(477, 300, 483, 300, 0, 255, 0));
    EXPECT_FALSE(AnyNear(477, 300, 483, 300, 255, 255, 255));

    // Type a, shift+b, 3: the caret follows the text's measured width.
    Tap(Platform::KeyA);
    mSystem->KeyDown(Platform::KeyShift);
    Tap(Platform::KeyA + 1);
    mSystem->KeyUp(Platform::KeyShift);
    Tap(Platform::Key0 + 3);
    Frame();
    EXPECT_EQ(screen.edit->text, "aB3");
    EXPECT_EQ(screen.edit->cursor, 3);
    const int caretX = 120 + 3 * kAdvance; // drawn from caretX - 2, 4 pixels wide
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(caretX, 250), kSelR, kSelG, kSelB));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(caretX - 4, 250), 0, 0, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(caretX + 4, 250), 0, 0, 0));

    // Shift+left twice selects the last two characters; the selection is drawn over them.
    mSystem->KeyDown(Platform::KeyShift);
    Tap(Platform::KeyLeft);
    Tap(Platform::KeyLeft);
    mSystem->KeyUp(Platform::KeyShift);
    Frame();
    EXPECT_EQ(screen.edit->anchor, 3);
    EXPECT_EQ(screen.edit->cursor, 1);
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(120 + 2 * kAdvance, 250), kSelR, kSelG, kSelB));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(120 + kAdvance - 4, 250), 0, 0, 0));
    Tap(Platform::KeyBackspace);
    Frame();
    EXPECT_EQ(screen.edit->text, "a");

    // Press the slider at its left end (local x 8): the value goes to 0 and it reads Off.
    Click(128, 400);
    Frame();
    EXPECT_EQ(screen.Root()->focus, static_cast<Focusable*>(screen.slider));
    SDL_GetKeyRepeat(&delay, &interval);
    EXPECT_EQ(delay, 0); // the edit box lost the focus: key repeat off
    EXPECT_EQ(screen.slider->value, 0);
    EXPECT_EQ(screen.slider->compiledText.mText, "Volume: Off");
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(128, 370), kSelR, kSelG, kSelB));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(300, 370), 0, 0, 0));
    EXPECT_TRUE(AnyNear(477, 300, 483, 300, 255, 255, 255)); // edit box outline white again

    // Drag it to three quarters (local x 8 + 0.75 x 344 = 266).
    mSystem->TouchEvent(0, 1, 128, 400);
    mSystem->TouchEvent(0, 0, 386, 400);
    mSystem->TouchEvent(0, 2, 386, 400);
    Frame();
    EXPECT_EQ(screen.slider->value, 75);
    EXPECT_EQ(screen.values, (std::vector<int>{0, 0, 75}));
    const int knob = 120 + 75 * 344 / 100;
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(knob + 8, 370), kSelR, kSelG, kSelB));

    // Keys now reach only the slider, which ignores them; Escape goes to OnBack.
    Tap(Platform::KeyA + 2);
    Tap(Platform::KeyEscape);
    Frame();
    EXPECT_EQ(screen.edit->text, "a");
    EXPECT_EQ(screen.backs, 1);

    // A moving pointer that is not pressed does not drag the slider.
    mSystem->TouchEvent(0, 0, 200, 400);
    Frame();
    EXPECT_EQ(screen.slider->value, 75);
}

TEST_F(GuiGl, RealButtonArtDarkensWhenPressed)
{
    // The shipped images, when the data generator has put them in place.
    mScope.reset();
    FILE* shipped = Platform::OpenResource("button.png");
    if (shipped == nullptr)
        GTEST_SKIP() << "assets/button.png is not there yet";
    fclose(shipped);

    WidgetRoot root;
    AbsoluteLayout top;
    CBButton button(nullptr, util::Callback<void()>());
    root.setContent(&top);
    top.addChild(&button, Rectangle(Vector(200, 200), Vector(300, 120)));
    top.Draw();
    vktest::Pixel up = vktest::ReadPixel(350, 260);
    button.OnPointerDown(Vector(10, 10), nullptr);
    vktest::ClearWindow();
    top.Draw();
    vktest::Pixel down = vktest::ReadPixel(350, 260);
    EXPECT_GT(up.r + up.g + up.b, 60);
    EXPECT_LT(down.r + down.g + down.b, up.r + up.g + up.b);
    top.removeChild(&button);
    root.removeChild(&top);
}

TEST_F(GuiGl, ButtonFiresOnlyOnAReleaseOverIt)
{
    int clicks = 0;
    auto count = [](void* data) { ++*static_cast<int*>(data); };
    WidgetRoot root;
    AbsoluteLayout top;
    CBButton button(nullptr, util::Callback<void()>(count, &clicks));
    CBTextButton other("Other", util::Callback<void()>());
    root.setContent(&top);
    top.addChild(&button, Rectangle(Vector(0, 0), Vector(100, 50)));
    top.addChild(&other, Rectangle(Vector(200, 0), Vector(100, 50)));

    root.OnPointerDown(Vector(50, 25), nullptr);
    EXPECT_TRUE(button.pressed);
    root.OnPointerUp(Vector(250, 25), nullptr); // over the other button
    root.OnPointerUp(Vector(50, 100), nullptr); // over nothing
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(button.pressed);
    EXPECT_FALSE(other.pressed);
    root.OnPointerUp(Vector(10, 10), nullptr);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.pressed);
    root.OnPointerUp(Vector(10, 10), nullptr); // not armed any more
    EXPECT_EQ(clicks, 1);
    // Enter, leave and move do nothing to a button.
    root.OnPointerMove(Vector(10, 10), nullptr);
    root.OnPointerEnter(Vector(10, 10), nullptr);
    EXPECT_FALSE(button.pressed);

    top.removeChild(&button);
    top.removeChild(&other);
    root.removeChild(&top);
}

TEST_F(GuiGl, ButtonContentCoversTheButtonAndCanBeRemoved)
{
    WidgetRoot root;
    AbsoluteLayout top;
    CBTextButton button("Hi", util::Callback<void()>());
    root.setContent(&top);
    top.addChild(&button, Rectangle(Vector(30, 40), Vector(200, 60)));
    ASSERT_EQ(button.getChildren().size(), 1u);
    Widget* label = button.content;
    EXPECT_EQ(label->parent, &button);
    EXPECT_EQ(label->layoutData, nullptr);
    Rectangle r = label->GetRectangle();
    EXPECT_EQ(r.position, Vector(30, 40));
    EXPECT_EQ(r.size, Vector(200, 60));

    button.SetText("Hello");
    EXPECT_EQ(static_cast<TextLabel*>(label)->compiledText.mText, "Hello");

    button.removeChild(label);
    EXPECT_EQ(button.content, nullptr);
    EXPECT_EQ(label->parent, nullptr);
    EXPECT_TRUE(button.getChildren().empty());
    button.removeChild(label); // nothing left to remove: ignored
    button.Draw();             // a plate without a face
    top.removeChild(&button);
    root.removeChild(&top);
    // The button still deletes its detached label (the leak checker would see it otherwise).
}

TEST_F(GuiGlDeathTest, ButtonRemovingAnotherWidgetIsReported)
{
    CBTextButton button("Hi", util::Callback<void()>());
    CBButton stranger(nullptr, util::Callback<void()>());
    EXPECT_DEATH(button.removeChild(&stranger),
                 "Assertion 'content == widget' failed at src/gui.* in removeChild");
}

TEST_F(GuiGl, EditBoxPlacesAndDragsTheCursorByMeasuredWidth)
{
    WidgetRoot root;
    AbsoluteLayout top;
    EditBox edit;
    root.setContent(&top);
    top.addChild(&edit, Rectangle(Vector(100, 100), Vector(300, 50)));
    for (int key : {Platform::KeyA + 7, Platform::KeyA + 4, Platform::KeyA + 11,
                    Platform::KeyA + 11, Platform::KeyA + 14})
        edit.OnKeyPress(0, key);
    EXPECT_EQ(edit.text, "hello");
    EXPECT_EQ(edit.compiledText.mText, "hello");

    Pointer pointer;
    pointer.isDown = true;
    // Boundaries at 0, 16, 32, 48, 64: local 37 is nearest 32, the second one.
    root.OnPointerDown(Vector(137, 120), &pointer);
    EXPECT_TRUE(edit.focused);
    EXPECT_EQ(edit.cursor, 2);
    EXPECT_EQ(edit.anchor, 2);
    // Dragging moves only the cursor: 60 is nearer 64 than 48.
    root.OnPointerMove(Vector(160, 120), &pointer);
    EXPECT_EQ(edit.cursor, 4);
    EXPECT_EQ(edit.anchor, 2);
    // Beyond the last measured prefix the cursor goes to the end.
    root.OnPointerMove(Vector(390, 120), &pointer);
    EXPECT_EQ(edit.cursor, 5);
    pointer.isDown = false;
    root.OnPointerMove(Vector(101, 120), &pointer); // not pressed: no drag
    EXPECT_EQ(edit.cursor, 5);

    // Deleting the selection re-lays the text out.
    edit.OnKeyPress(0, Platform::KeyDelete);
    EXPECT_EQ(edit.text, "he");
    EXPECT_EQ(edit.compiledText.mText, "he");

    root.SetFocus(nullptr);
    EXPECT_FALSE(edit.focused);
    int delay = -1, interval = -1;
    SDL_GetKeyRepeat(&delay, &interval);
    EXPECT_EQ(delay, 0);
    pointer.isDown = true;
    root.OnPointerMove(Vector(101, 120), &pointer); // pressed but not focused: no drag
    EXPECT_EQ(edit.cursor, 2);
    pointer.isDown = false;
    top.removeChild(&edit);
    root.removeChild(&top);
}

TEST_F(GuiGl, SliderCaptionsValuesAndCallback)
{
    std::vector<int> values;
    auto record = [](void* data, int v) { static_cast<std::vector<int>*>(data)->push_back(v); };
    WidgetRoot root;
    AbsoluteLayout top;
    Slider wide(0, 200, 50, "Music", util::Callback<void(int)>(record, &values));
    Slider small(0, 100, 10, "Sound", util::Callback<void(int)>(record, &values));
    root.setContent(&top);
    top.addChild(&wide, Rectangle(Vector(0, 0), Vector(300, 40)));
    top.addChild(&small, Rectangle(Vector(0, 100), Vector(100, 40)));
    EXPECT_EQ(wide.compiledText.mText, "Music: 25%");
    EXPECT_TRUE(values.empty()); // construction reports nothing

    root.OnPointerDown(Vector(8, 20), nullptr);
    EXPECT_EQ(wide.value, 0);
    EXPECT_EQ(wide.compiledText.mText, "Music: Off");
    EXPECT_EQ(values, (std::vector<int>{0}));
    EXPECT_TRUE(wide.focused);

    root.OnPointerDown(Vector(50, 120), nullptr); // 42 x 100 / 84 = 50
    EXPECT_EQ(small.value, 50);
    EXPECT_EQ(small.GetPercentage(), 50);
    EXPECT_EQ(small.compiledText.mText, "Sound: 50%");
    EXPECT_FALSE(wide.focused);
    EXPECT_TRUE(small.focused);

    small.SetPercentage(100);
    EXPECT_EQ(small.value, 100);
    EXPECT_EQ(values, (std::vector<int>{0, 50, 100}));

    // A slider with an empty range shows Off and never divides by zero.
    Slider flat(5, 5, 5, "Flat", util::Callback<void(int)>());
    EXPECT_EQ(flat.compiledText.mText, "Flat: Off");
    flat.SetPercentage(70);
    EXPECT_EQ(flat.value, 5);

    top.removeChild(&wide);
    top.removeChild(&small);
    root.removeChild(&top);
}

TEST_F(GuiGl, IconFillsTheLargestCentredSquare)
{
    WidgetRoot root;
    AbsoluteLayout top;
    IconView icon(Resources::I->LoadTexture("icon.png"));
    root.setContent(&top);
    top.addChild(&icon, Rectangle(Vector(0, 0), Vector(200, 100)));
    root.Draw();
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(48, 50), 0, 0, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(51, 50), 255, 0, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(148, 1), 255, 0, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(151, 50), 0, 0, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(100, 98), 255, 0, 0));
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(100, 101), 0, 0, 0));
    top.removeChild(&icon);
    root.removeChild(&top);
}

TEST_F(GuiGl, LabelTextIsCentredInItsRectangle)
{
    WidgetRoot root;
    AbsoluteLayout top;
    TextLabel label("AB");
    CenteredTextLabel centred("AB");
    root.setContent(&top);
    top.addChild(&label, Rectangle(Vector(100, 100), Vector(200, 50)));
    top.addChild(&centred, Rectangle(Vector(100, 300), Vector(200, 50)));
    root.Draw();
    // Each label: origin at the centre minus half the advance sum (32) and plus half the
    // height (0.45 x 40 = 18): glyphs 186..197 and 202..213, rows 110..133 above the baseline.
    for (int y0 : {100, 300})
    {
        EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(190, y0 + 25), 255, 255, 255, 20));
        EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(208, y0 + 25), 255, 255, 255, 20));
        EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(200, y0 + 25), 0, 0, 0, 20));
        EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(182, y0 + 25), 0, 0, 0, 20));
        EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(217, y0 + 25), 0, 0, 0, 20));
    }
    label.SetText("X");
    EXPECT_EQ(label.compiledText.mText, "X");
    EXPECT_EQ(label.text, "X");
    top.removeChild(&label);
    top.removeChild(&centred);
    root.removeChild(&top);
}
