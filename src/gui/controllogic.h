// The arithmetic and text editing behind the edit box and the slider, kept apart from drawing
// so that the controls' rules can be exercised without a GL context.
#pragma once

#include <functional>
#include <string>

// The character a program key code types, or 0: letters (capitals with shift), the reserved
// capital codes, digits, space, '.' and '-' ('_' with shift). Shift is bit 0 of modifiers.
char KeyToChar(unsigned int modifiers, int key);

// Width in pixels of the first length characters of a text; the edit box measures with its
// font (DfCompiledText::MeasureWidth).
typedef std::function<int(const char* text, int length)> EditboxMeasure;

// Applies one key press to an edit line: types a character (replacing the selection), moves
// the cursor (shift extends the selection), or deletes. Returns false when the key means
// nothing to an edit line, in which case nothing changed. Afterwards cursor and anchor lie
// within 0 to the text length.
bool editbox_ApplyKey(std::string& text, int& cursor, int& anchor, unsigned int modifiers, int key);

// The character boundary nearest to the local x coordinate, found by measuring prefixes; the
// edit box places its cursor there when pressed or dragged.
int editbox_BoundaryAt(const std::string& text, float x, const EditboxMeasure& measure);

// The slider's value as a whole percentage of its range, in integer arithmetic; 0 when the
// range is empty.
int slider_Percentage(int minimum, int maximum, int value);

// The value at a percentage of the range, in integer arithmetic.
int slider_ValueAt(int minimum, int maximum, int percentage);

// The percentage under a local x coordinate of a slider width pixels wide: the 16-pixel knob's
// centre follows the point. Rounded half away from zero and clamped to 0..100.
int slider_PercentageAt(float x, float width);

// The slider's caption: "label: 25%", or "label: Off" at 0.
std::string slider_Text(const std::string& label, int percentage);
