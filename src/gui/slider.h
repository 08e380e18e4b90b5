// The slider: a value in a range, set by pressing or dragging along it, shown as a caption
// with its percentage and a knob, and reported through a callback.
#pragma once

#include <string>

#include "gui/controllogic.h"
#include "gui/widget.h"
#include "text/bmfont.h"

class Slider : public Widget, public Focusable
{
public:
    // Stores the range, the value, the label and the callback (called on every change); not
    // focused. The caption is set at once.
    Slider(int minimum, int maximum, int value, std::string label,
           util::Callback<void(int)> callback);

    // Sets the value from a percentage of the range, updates the caption, then calls the
    // callback with the new value.
    void SetPercentage(int percentage);
    // The value's percentage of the range.
    int GetPercentage() const;
    // The caption's scale over the font's size (1 unless set).
    void SetTextScale(float scale) { compiledText.SetScale(scale); }

    // Green outline, the centred caption and the knob at the value.
    void Draw() override;
    // Takes the focus and sets the value under the point.
    void OnPointerDown(Vector point, Pointer* pointer) override;
    void OnPointerUp(Vector, Pointer*) override {}
    void OnPointerEnter(Vector, Pointer*) override {}
    void OnPointerLeave(Vector, Pointer*) override {}
    // While focused and pressed, the value follows the point.
    void OnPointerMove(Vector point, Pointer* pointer) override;
    // Keys do nothing (the root still hands them here while the slider is focused).
    void OnKeyPress(unsigned int, int) override {}

    void OnFocus() override { focused = true; }
    void OnBlur() override { focused = false; }

    int minimum;
    int maximum;
    int value;
    std::string label;
    DfCompiledText compiledText;
    util::Callback<void(int)> callback;
    bool focused;

private:
    void UpdateText();
};
