// The rules behind the edit box and the slider: typed characters, key sequences with cursor,
// anchor and selection, caret placement by measured prefixes, and slider percentages and texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform.h"
#include "gui/controllogic.h"

using namespace Platform;

// Checks the text-editing and slider functions as plain calculations, with no window or real font.
// Key codes become characters first, and the edit tests then send keys one after another through a
// small record whose text, cursor and anchor carry over from press to press. Caret placement gets
// a fake font with round widths, so expected boundaries can be worked out by hand. The slider
// tests cover both directions between value and percentage, then pointer position and caption.
TEST(GuiKeyToChar, MapsKeyCodesToCharacters)
{
    struct Case
    {
        // Bit 0 is shift. The rows with 2 and 3 show that bit 1 does not affect the case of a
        // letter: 2 still gives 'a', and 3 gives 'A' through its low bit.
        unsigned int modifiers;
        int key;
        // Zero means that the key types no character, which is also the result for codes that
        // match no key, such as -1.
        char expected;
    } cases[] = {
        {0, KeyA, 'a'},
        {1, KeyA, 'A'},
        {0, KeyZ, 'z'},
        {1, KeyZ, 'Z'},
        {0, KeyA + 1, 'b'},
        {0, KeyCapitalA, 'A'},
        {1, KeyCapitalZ, 'Z'},
        {0, 50, 'H'},
        {0, Key0, '0'},
        {1, Key0, '0'},
        {0, Key9, '9'},
        {0, KeySpace, ' '},
        {0, KeyPeriod, '.'},
        {0, KeyMinus, '-'},
        {1, KeyMinus, '_'},
        {0, KeyPlus, 0},
        {0, KeyShift, 0},
        {0, KeyLeft, 0},
        {0, KeyEscape, 0},
        {0, 0, 0},
        {0, 79, 0},
        {0, -1, 0},
        {2, KeyA, 'a'},
        {3, KeyA, 'A'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyToChar(c.modifiers, c.key), c.expected)
            << "modifiers " << c.modifiers << " key " << c.key;
}

namespace
{
// One edit line and the keys pressed on it.
struct Line
{
    std::string text;
    // Cursor and anchor are positions between characters, from 0 to the text length. The selection
    // is the span between them in either order, and equal values mean nothing is selected.
    int cursor = 0;
    int anchor = 0;

    // Edits the three fields in place. The result tells whether the key is one the edit box
    // handles, not whether anything changed.
    bool Press(int key, unsigned int modifiers = 0)
    {
        return editbox_ApplyKey(text, cursor, anchor, modifiers, key);
    }
};

const unsigned int kShift = 1;

Line Hello()
{
    Line line;
    line.text = "hello";
    line.cursor = line.anchor = 5;
    return line;
}
} // namespace

TEST(GuiEditKeys, TypingWithShiftGivesCapitals)
{
    Line line;
    line.Press(KeyA);
    line.Press(KeyA + 1, kShift);
    line.Press(Key0 + 3);
    EXPECT_EQ(line.text, "aB3");
    EXPECT_EQ(line.cursor, 3);
    EXPECT_EQ(line.anchor, 3);
}

TEST(GuiEditKeys, ShiftLeftSelectsAndBackspaceDeletesTheSelection)
{
    Line line = Hello();
    // The cursor walks 5, 4, 3, 2 while the anchor stays at 5, which selects "llo".
    for (int i = 0; i < 3; i++)
        line.Press(KeyLeft, kShift);
    EXPECT_EQ(line.anchor, 5);
    EXPECT_EQ(line.cursor, 2);
    EXPECT_EQ(line.text, "hello");

    // With a selection, Backspace removes just that span. The 'e' before it stays, and both
    // positions meet at the lower end, 2.
    line.Press(KeyBackspace);
    EXPECT_EQ(line.text, "he");
    EXPECT_EQ(line.cursor, 2);
    EXPECT_EQ(line.anchor, 2);
}

TEST(GuiEditKeys, TypingReplacesTheSelection)
{
    Line line = Hello();
    line.cursor = 1; // "ell" selected backwards from the anchor at 4
    line.anchor = 4;
    // Removing positions 1 to 4 leaves "ho"; the x goes in at 1 and the cursor ends after it, at
    // 2.
    line.Press(KeyA + ('x' - 'a'));
    EXPECT_EQ(line.text, "hxo");
    EXPECT_EQ(line.cursor, 2);
    EXPECT_EQ(line.anchor, 2);
}

TEST(GuiEditKeys, DeletingAtTheEndsChangesNothing)
{
    Line atStart = Hello();
    atStart.cursor = atStart.anchor = 0;
    // There is nothing to delete before position 0, yet the key still counts as handled.
    EXPECT_TRUE(atStart.Press(KeyBackspace));
    EXPECT_EQ(atStart.text, "hello");
    EXPECT_EQ(atStart.cursor, 0);
    EXPECT_EQ(atStart.anchor, 0);

    Line atEnd = Hello();
    EXPECT_TRUE(atEnd.Press(KeyDelete));
    EXPECT_EQ(atEnd.text, "hello");
    EXPECT_EQ(atEnd.cursor, 5);
    EXPECT_EQ(atEnd.anchor, 5);

    Line empty;
    EXPECT_TRUE(empty.Press(KeyBackspace));
    EXPECT_TRUE(empty.Press(KeyDelete));
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(empty.cursor, 0);
}

TEST(GuiEditKeys, DeleteAndBackspaceRemoveOneCharacter)
{
    Line line = Hello();
    line.cursor = line.anchor = 2;
    line.Press(KeyDelete); // removes the first l
    EXPECT_EQ(line.text, "helo");
    EXPECT_EQ(line.cursor, 2);
    line.Press(KeyBackspace); // removes the e
    EXPECT_EQ(line.text, "hlo");
    EXPECT_EQ(line.cursor, 1);
    EXPECT_EQ(line.anchor, 1);
}

TEST(GuiEditKeys, HomeAndEndMoveTheCursorAndShiftKeepsTheAnchor)
{
    Line line = Hello();
    line.cursor = line.anchor = 2;
    line.Press(KeyHome);
    EXPECT_EQ(line.cursor, 0);
    EXPECT_EQ(line.anchor, 0);
    line.Press(KeyEnd);
    EXPECT_EQ(line.cursor, 5);
    EXPECT_EQ(line.anchor, 5);

    line.Press(KeyHome, kShift);
    EXPECT_EQ(line.cursor, 0);
    EXPECT_EQ(line.anchor, 5);
    // The step starts from the cursor at 0, so it lands on 1 and not at the right edge of the old
    // selection, 5.
    line.Press(KeyRight); // without shift the selection collapses onto the cursor
    EXPECT_EQ(line.cursor, 1);
    EXPECT_EQ(line.anchor, 1);
}

TEST(GuiEditKeys, ArrowsStopAtTheEnds)
{
    Line line = Hello();
    line.Press(KeyRight);
    EXPECT_EQ(line.cursor, 5);
    line.cursor = line.anchor = 0;
    line.Press(KeyLeft);
    EXPECT_EQ(line.cursor, 0);
    EXPECT_EQ(line.anchor, 0);
    // A shifted arrow that cannot move must not open a selection either.
    line.Press(KeyLeft, kShift);
    EXPECT_EQ(line.cursor, 0);
    EXPECT_EQ(line.anchor, 0);
}

TEST(GuiEditKeys, OtherKeysAreIgnored)
{
    for (int key :
         {int(KeyUp), int(KeyDown), int(KeyShift), int(KeyReturn), int(KeyTab), int(KeyPlus), 0})
    {
        Line line = Hello();
        line.cursor = 1;
        line.anchor = 3;
        EXPECT_FALSE(line.Press(key)) << key;
        EXPECT_EQ(line.text, "hello");
        EXPECT_EQ(line.cursor, 1);
        EXPECT_EQ(line.anchor, 3); // the selection survives an ignored key
    }
}

TEST(GuiEditKeys, OutOfRangeFieldsAreBroughtBackBeforeEditing)
{
    Line line = Hello();
    // The positions are clamped to 0 and 5 first, which makes the whole word the selection, so the
    // typed letter replaces all of it.
    line.cursor = 40; // as if the text had been shortened behind the box's back
    line.anchor = -3;
    line.Press(KeyA);
    EXPECT_EQ(line.text, "a");
    EXPECT_EQ(line.cursor, 1);
    EXPECT_EQ(line.anchor, 1);
}

namespace
{
// Every character 10 pixels wide, except 'w' at 30; counts the measurements made.
struct FixedFont
{
    int calls = 0;
    EditboxMeasure Measure()
    {
        // The callable keeps a pointer to this object, so the font must outlive it. Each call
        // counts once, whatever the length measured.
        return [this](const char* text, int length)
        {
            calls++;
            int w = 0;
            for (int i = 0; i < length && text[i] != 0; i++)
                w += text[i] == 'w' ? 30 : 10;
            return w;
        };
    }
};
} // namespace

TEST(GuiEditCaret, PlacesTheCursorAtTheNearestMeasuredBoundary)
{
    FixedFont font;
    struct Case
    {
        const char* text;
        // In "hello" the boundaries lie 10 apart, so 4.9 stays at 0 while 5, halfway, already
        // gives 1. In "awb" they lie at 10 and 40, which puts the midpoint at 25.
        float x;
        int expected;
    } cases[] = {
        {"hello", 0, 0},
        {"hello", 4.9f, 0},
        {"hello", 5, 1},
        {"hello", 14, 1},
        {"hello", 16, 2},
        {"hello", 25, 3},
        {"hello", 39.5f, 4},
        {"hello", 41, 5}, // beyond the last measured prefix (40): the end
        {"hello", 44, 5},
        {"hello", 900, 5},
        {"hello", -20, 0},
        {"awb", 20, 1},
        {"awb", 24, 1},
        {"awb", 25, 2}, // halfway between 10 and 40: a tie goes to the later boundary     {"", 10,
                        // 0},       {"x", 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editbox_BoundaryAt(c.text, c.x, font.Measure()), c.expected)
            << c.text << " at " << c.x;
}

TEST(GuiEditCaret, MeasuresOnlyUntilTheFirstWiderPrefix)
{
    FixedFont font;
    // The first prefix measures 10 and the second 20, the first one wider than 12, so measuring
    // ends after two calls. 12 is nearer to 10, hence boundary 1.
    EXPECT_EQ(editbox_BoundaryAt("abcdefgh", 12, font.Measure()), 1);
    EXPECT_EQ(font.calls, 2);
}

TEST(GuiSliderMath, PercentageOfTheValueInIntegerArithmetic)
{
    struct Case
    {
        // Fractions are cut off, so 2 of 3 gives 66. An empty range such as 5..5 gives 0 instead
        // of dividing by zero. In the last row, value times 100 is 200000000000, too large for a
        // 32-bit int.
        int minimum, maximum, value, expected;
    } cases[] = {
        {0, 200, 50, 25}, {0, 100, 0, 0}, {0, 100, 100, 100},
        {0, 3, 1, 33},    {0, 3, 2, 66},  {-50, 50, 0, 50},
        {10, 20, 15, 50}, {5, 5, 5, 0},   {0, 2000000000, 2000000000, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slider_Percentage(c.minimum, c.maximum, c.value), c.expected)
            << c.minimum << ".." << c.maximum << " at " << c.value;
}

TEST(GuiSliderMath, ValueAtAPercentage)
{
    EXPECT_EQ(slider_ValueAt(0, 200, 0), 0);
    EXPECT_EQ(slider_ValueAt(0, 200, 50), 100);
    // Half of 3 is 1.5, cut down to 1.
    EXPECT_EQ(slider_ValueAt(0, 3, 50), 1);
    EXPECT_EQ(slider_ValueAt(-50, 50, 25), -25);
    EXPECT_EQ(slider_ValueAt(0, 2000000000, 100), 2000000000);
}

TEST(GuiSliderMath, PercentageUnderThePointer)
{
    struct Case
    {
        // The expected values fit a track with 8 pixels left out at each end: at width 100, x 50
        // is 42 of 84 pixels, or 50%. Here the result is rounded: 8.42 is 0.5% and gives 1, while
        // 8.41 gives 0. At width 16 or less no track remains, and the result is 0 or 100 depending
        // on the side.
        float x, width;
        int expected;
    } cases[] = {
        {50, 100, 50},   {8, 100, 0},     {0, 100, 0},     {-30, 100, 0}, {92, 100, 100},
        {500, 100, 100}, {8.42f, 100, 1}, {8.41f, 100, 0}, {9, 116, 1},   {8.5f, 116, 1},
        {5, 16, 0},      {9, 16, 100},    {9, 10, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slider_PercentageAt(c.x, c.width), c.expected)
            << "x " << c.x << " width " << c.width;
}

TEST(GuiSliderMath, CaptionShowsPercentOrOff)
{
    EXPECT_EQ(slider_Text("Volume", 25), "Volume: 25%");
    EXPECT_EQ(slider_Text("Volume", 100), "Volume: 100%");
    EXPECT_EQ(slider_Text("Volume", 0), "Volume: Off");
    // Used as a printf format, the label's "%:" would be taken for the start of a conversion.
    EXPECT_EQ(slider_Text("100%", 5), "100%: 5%"); // the label is text, not a format
}
