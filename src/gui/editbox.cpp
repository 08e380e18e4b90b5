// The one-line edit box: key and pointer editing through the shared rules, focus and drawing.
#include "gui/editbox.h"

#include <algorithm>

#include "core/platform.h"
#include "core/pointer.h"
#include "gui/controls.h"
#include "render/drawing.h"

// Pointer and key input change the cursor, the anchor and the text, and Draw turns them back into
// pixels. BoundaryAt maps an x measured from the box's left edge to a character position with the
// same MeasureWidth that places the selection, so clicks and highlight agree. A press asks the
// root for the focus, and later moves drag the cursor only once OnFocus has set focused.
EditBox::EditBox() : cursor(0), anchor(0), focused(false), compiledText(kWidgetFont) {}

int EditBox::BoundaryAt(float x)
{
    return editbox_BoundaryAt(text, x,
                              [this](const char* prefix, int length)
                              { return compiledText.MeasureWidth(prefix, length); });
}

void EditBox::OnPointerDown(Vector point, Pointer*)
{
    Platform::ShowKeyboard();
    if (WidgetRoot* root = GetRoot())
        root->SetFocus(this);
    cursor = anchor = BoundaryAt(point.x);
}

void EditBox::OnPointerMove(Vector point, Pointer* pointer)
{
    if (!focused || pointer == nullptr || !pointer->isDown)
        return;
    cursor = BoundaryAt(point.x);
}

void EditBox::OnKeyPress(unsigned int modifiers, int key)
{
    // The text goes in as an argument of "%s", so a typed percent sign is not read as a format.
    if (editbox_ApplyKey(text, cursor, anchor, modifiers, key))
        compiledText.SetText("%s", text.c_str());
}

void EditBox::OnFocus()
{
    focused = true;
    Platform::ShowKeyboard();
}

void EditBox::OnBlur()
{
    Platform::HideKeyboard();
    focused = false;
}

void EditBox::Draw()
{
    Rectangle r = GetRectangle();
    DrawRect(static_cast<int>(r.position.x), static_cast<int>(r.position.y),
             static_cast<int>(r.size.x), static_cast<int>(r.size.y),
             focused ? Color::Green : Color::White);

    float textHeight = compiledText.GetSize().y;
    compiledText.Draw(Vector(r.position.x, r.position.y + r.size.y / 2 + textHeight / 2));

    int a = compiledText.MeasureWidth(text.c_str(), anchor);
    int c = compiledText.MeasureWidth(text.c_str(), cursor);
    int low = std::min(a, c), high = std::max(a, c);
    // Two pixels are added on each side: offsets 40 and 90 give a bar 54 wide from 38, and equal
    // offsets leave the 4-pixel caret.
    DrawFilledRect(Vector(r.position.x + static_cast<float>(low) - 2, r.position.y),
                   Vector(static_cast<float>(high - low + 4), r.size.y), kSelectionColor);
}
