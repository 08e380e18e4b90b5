// The one-line edit box: typing, a cursor and a selection moved by keys and by the pointer,
// and the keyboard focus with key repeat while it holds it.
#pragma once

#include <string>

#include "gui/controllogic.h"
#include "gui/widget.h"
#include "text/bmfont.h"

class EditBox : public Widget, public Focusable
{
public:
    // Empty, cursor and anchor at 0, not focused.
    EditBox();

    // Outline (green while focused), the text left-aligned and vertically centred, and the
    // selection (a 4-pixel caret when there is none).
    void Draw() override;
    // Takes the focus and puts cursor and anchor at the nearest character boundary.
    void OnPointerDown(Vector point, Pointer* pointer) override;
    void OnPointerUp(Vector, Pointer*) override {}
    void OnPointerEnter(Vector, Pointer*) override {}
    void OnPointerLeave(Vector, Pointer*) override {}
    // While focused and pressed, drags the cursor (the anchor stays): this selects.
    void OnPointerMove(Vector point, Pointer* pointer) override;
    // Typing, cursor keys (shift extends the selection), Home, End, Delete and Backspace; the
    // root hands it every key while the box is focused.
    void OnKeyPress(unsigned int modifiers, int key) override;

    // Focus turns key repeat on, so that a held key types again; blur turns it off.
    void OnFocus() override;
    void OnBlur() override;

    int cursor; // character position, 0 to the text length
    int anchor; // the selection's other end; equal to cursor when nothing is selected
    bool focused;
    std::string text;
    DfCompiledText compiledText;

private:
    int BoundaryAt(float x);
};
