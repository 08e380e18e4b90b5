// The check box: a square that a press ticks or clears, with its caption to the right, and a
// callback told of every change.
#pragma once

#include <string>

#include "gui/widget.h"
#include "text/bmfont.h"

class CheckBox : public Widget
{
public:
    // Stores the caption, the state and the callback (called with 1 or 0 on every change).
    CheckBox(const std::string& label, bool checked, util::Callback<void(int)> callback);

    // Sets the state; the callback hears of it only when it changes.
    void SetChecked(bool checked);
    // Flips the state, as a press does.
    void Toggle();
    // The caption's scale over the font's size (1 unless set).
    void SetTextScale(float scale) { compiledText.SetScale(scale); }

    // The box at the left, as tall as the rectangle allows (at most 40 pixels), a tick inside
    // while checked, and the caption left-aligned after it, vertically centred.
    void Draw() override;
    // A press anywhere on the control toggles it.
    void OnPointerDown(Vector point, Pointer* pointer) override;
    void OnPointerUp(Vector, Pointer*) override {}
    void OnPointerEnter(Vector, Pointer*) override {}
    void OnPointerLeave(Vector, Pointer*) override {}
    void OnPointerMove(Vector, Pointer*) override {}

    bool checked;
    std::string label;
    DfCompiledText compiledText;
    Color boxColor; // outline and tick; white unless the screen highlights it
    util::Callback<void(int)> callback;
};
