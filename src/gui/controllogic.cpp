// The arithmetic and text editing behind the edit box and the slider.
#include "gui/controllogic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/platform.h"

namespace
{
const unsigned int kShift = 1u;

int ClampInt(long long v, long long low, long long high)
{
    return static_cast<int>(std::min(std::max(v, low), high));
}

// Removes the selected range; cursor and anchor go to its start.
void DeleteSelection(std::string& text, int& cursor, int& anchor)
{
    int start = std::min(cursor, anchor);
    int end = std::max(cursor, anchor);
    text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    cursor = anchor = start;
}
} // namespace

char KeyToChar(unsigned int modifiers, int key)
{
    bool shift = (modifiers & kShift) != 0;
    if (key >= Platform::KeyA && key <= Platform::KeyZ)
        return static_cast<char>((shift ? 'A' : 'a') + (key - Platform::KeyA));
    if (key >= Platform::KeyCapitalA && key <= Platform::KeyCapitalZ)
        return static_cast<char>('A' + (key - Platform::KeyCapitalA));
    if (key >= Platform::Key0 && key <= Platform::Key9)
        return static_cast<char>('0' + (key - Platform::Key0));
    switch (key)
    {
    case Platform::KeySpace:
        return ' ';
    case Platform::KeyPeriod:
        return '.';
    case Platform::KeyMinus:
        return shift ? '_' : '-';
    default:
        return 0;
    }
}

bool editbox_ApplyKey(std::string& text, int& cursor, int& anchor, unsigned int modifiers, int key)
{
    const int length = static_cast<int>(text.size());
    // The fields are public; a caller that changed the text behind the box's back must not
    // make the erase and insert below step outside the string.
    cursor = ClampInt(cursor, 0, length);
    anchor = ClampInt(anchor, 0, length);

    char c = KeyToChar(modifiers, key);
    if (c != 0)
    {
        if (cursor != anchor)
            DeleteSelection(text, cursor, anchor);
        text.insert(static_cast<size_t>(cursor), 1, c);
        cursor++;
        anchor = cursor;
    }
    else
    {
        switch (key)
        {
        case Platform::KeyLeft:
            cursor--;
            break;
        case Platform::KeyRight:
            cursor++;
            break;
        case Platform::KeyEnd:
            cursor = length;
            break;
        case Platform::KeyHome:
            cursor = 0;
            break;
        case Platform::KeyDelete:
        case Platform::KeyBackspace:
            if (text.empty())
                break;
            if (cursor != anchor)
                DeleteSelection(text, cursor, anchor);
            else if (key == Platform::KeyDelete)
            {
                if (cursor < length)
                    text.erase(static_cast<size_t>(cursor), 1);
            }
            else if (cursor > 0)
            {
                text.erase(static_cast<size_t>(cursor - 1), 1);
                cursor--;
                anchor = cursor;
            }
            break;
        default:
            return false;
        }
        // Without shift the selection collapses onto the cursor; with it, it grows.
        if ((modifiers & kShift) == 0)
            anchor = cursor;
    }

    const int newLength = static_cast<int>(text.size());
    cursor = ClampInt(cursor, 0, newLength);
    anchor = ClampInt(anchor, 0, newLength);
    return true;
}

int editbox_BoundaryAt(const std::string& text, float x, const EditboxMeasure& measure)
{
    const int length = static_cast<int>(text.size());
    // Truncated toward zero as an int; clamped first so that the conversion is defined.
    int px = static_cast<int>(std::min(std::max(x, -1e9f), 1e9f));
    int previous = 0;
    // Only prefixes shorter than the whole text are measured: a point beyond them puts the
    // cursor at the end.
    for (int i = 1; i <= length - 1; i++)
    {
        int w = measure(text.c_str(), i);
        if (static_cast<float>(w) > x)
        {
            long long toPrevious = std::llabs(static_cast<long long>(px) - previous);
            long long toThis = std::llabs(static_cast<long long>(w) - px);
            return toPrevious < toThis ? i - 1 : i;
        }
        previous = w;
    }
    return length;
}

int slider_Percentage(int minimum, int maximum, int value)
{
    // A slider whose range is a single value has nothing to divide by; it reads as Off.
    if (maximum == minimum)
        return 0;
    long long p = (static_cast<long long>(value) - minimum) * 100 /
                  (static_cast<long long>(maximum) - minimum);
    return ClampInt(p, INT32_MIN, INT32_MAX);
}

int slider_ValueAt(int minimum, int maximum, int percentage)
{
    long long v = minimum + (static_cast<long long>(maximum) - minimum) * percentage / 100;
    return ClampInt(v, INT32_MIN, INT32_MAX);
}

int slider_PercentageAt(float x, float width)
{
    double track = static_cast<double>(width) - 16;
    // A slider no wider than its knob has no track: left of the knob's centre is 0, else 100.
    if (!(track > 0))
        return x > 8 ? 100 : 0;
    double p = (static_cast<double>(x) - 8) * 100 / track;
    p = std::min(std::max(p, 0.0), 100.0);
    return static_cast<int>(std::lround(p));
}

std::string slider_Text(const std::string& label, int percentage)
{
    if (percentage == 0)
        return label + ": Off";
    return label + ": " + std::to_string(percentage) + "%";
}
