// The check box: toggling, and drawing the box, its tick and its caption.
#include "gui/checkbox.h"

#include <algorithm>

#include "gui/controls.h"
#include "render/drawing.h"

// Keeps an on/off state that changes along one route: a press calls Toggle, which calls
// SetChecked, which stores the value and reports it. Draw reads the state anew each time, so a
// change needs no further call to show. Construction sets the state without calling the callback.
CheckBox::CheckBox(const std::string& label_, bool checked_, util::Callback<void(int)> callback_)
    : checked(checked_), label(label_), compiledText(kWidgetFont), boxColor(Color::White),
      callback(callback_)
{
    compiledText.SetText("%s", label.c_str());
}

void CheckBox::SetChecked(bool value)
{
    if (value == checked)
        return;
    // Stored before the call, so a callback that reads checked sees the new value.
    checked = value;
    if (!callback.empty())
        callback(checked ? 1 : 0);
}

void CheckBox::Toggle()
{
    SetChecked(!checked);
}

void CheckBox::OnPointerDown(Vector, Pointer*)
{
    Toggle();
}

void CheckBox::Draw()
{
    Rectangle r = GetRectangle();
    // In a rectangle 60 high the side is 40 and the box starts 10 below the top.
    float side = std::min(r.size.y, 40.0f);
    Vector box(r.position.x, r.position.y + (r.size.y - side) / 2);
    // Two outlines, for a frame of two pixels that reads at a glance.
    for (int inset = 0; inset < 2; ++inset)
        DrawRect(static_cast<int>(box.x) + inset, static_cast<int>(box.y) + inset,
                 static_cast<int>(side) - 2 * inset, static_cast<int>(side) - 2 * inset, boxColor);
    if (checked)
        DrawFilledRect(box + Vector(side * 0.25f, side * 0.25f), Vector(side * 0.5f, side * 0.5f),
                       boxColor);
    Vector size = compiledText.GetSize();
    compiledText.Draw(Vector(box.x + side + 16, r.position.y + r.size.y / 2 + size.y / 2));
}
