// The slider: percentage arithmetic through the shared rules, pointer handling and drawing.
#include "gui/slider.h"

#include "core/pointer.h"
#include "gui/controls.h"
#include "render/drawing.h"

// Turns a press or drag along the widget into a value: the point's x and the widget's width give a
// percentage, which SetPercentage maps into the range before it rebuilds the caption and reports
// the value. Construction builds the caption too, but does not call the callback.
Slider::Slider(int minimum_, int maximum_, int value_, std::string label_,
               util::Callback<void(int)> callback_)
    : minimum(minimum_), maximum(maximum_), value(value_), label(label_), compiledText(kWidgetFont),
      callback(callback_), focused(false)
{
    UpdateText();
}

int Slider::GetPercentage() const
{
    return slider_Percentage(minimum, maximum, value);
}

void Slider::UpdateText()
{
    compiledText.SetText("%s", slider_Text(label, GetPercentage()).c_str());
}

void Slider::SetPercentage(int percentage)
{
    value = slider_ValueAt(minimum, maximum, percentage);
    UpdateText();
    // The value and caption are already updated here, so the function can read both. It is called
    // even when the value did not change.
    if (!callback.empty())
        callback(value);
}

void Slider::OnPointerDown(Vector point, Pointer*)
{
    if (WidgetRoot* root = GetRoot())
        root->SetFocus(this);
    SetPercentage(slider_PercentageAt(point.x, GetRectangle().size.x));
}

void Slider::OnPointerMove(Vector point, Pointer* pointer)
{
    // Focus outlasts the release, since OnPointerUp is empty, so isDown is what ends a drag.
    if (!focused || pointer == nullptr || !pointer->isDown)
        return;
    SetPercentage(slider_PercentageAt(point.x, GetRectangle().size.x));
}

void Slider::Draw()
{
    Rectangle r = GetRectangle();
    DrawRect(static_cast<int>(r.position.x), static_cast<int>(r.position.y),
             static_cast<int>(r.size.x), static_cast<int>(r.size.y), Color::Green);
    compiledText.DrawCentered(r.position + r.size * 0.5f);
    // The knob is 16 wide, so its left edge travels size.x - 16: at width 216, 50% puts it at 100
    // and 100% at 200, flush with the right edge.
    float knobX = r.position.x + static_cast<float>(GetPercentage()) * (r.size.x - 16) / 100;
    DrawFilledRect(Vector(knobX, r.position.y), Vector(16, r.size.y), kSelectionColor);
}
