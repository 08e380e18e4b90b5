// The toolkit's passive leaves and push buttons: text labels, an icon view, and buttons drawn
// as a metal nine-patch with optional text and a callback.
#pragma once

#include <string>
#include <vector>

#include "gui/widget.h"
#include "render/resources.h"
#include "text/bmfont.h"

// The one font of every widget text, drawn through the distance-field program at scale 1.
extern const char* const kWidgetFont;
// The colour of the edit box's selection and caret and of the slider's knob: (93, 172, 195)
// at 40 % opacity, premultiplied as the programs expect their colours.
extern const Color kSelectionColor;

// A line of text centred in its rectangle. Ignores the pointer.
class TextLabel : public Widget
{
public:
    explicit TextLabel(const std::string& text);

    // Changes the displayed text; a screen calls it whenever the content may have changed.
    void SetText(const std::string& text);
    // The text's scale over the font's size (1 unless set; the shipped font is large, so a
    // screen sets one that suits its controls).
    void SetTextScale(float scale) { compiledText.SetScale(scale); }

    void Draw() override;
    void OnPointerDown(Vector, Pointer*) override {}
    void OnPointerUp(Vector, Pointer*) override {}
    void OnPointerEnter(Vector, Pointer*) override {}
    void OnPointerLeave(Vector, Pointer*) override {}
    void OnPointerMove(Vector, Pointer*) override {}

    DfCompiledText compiledText;
    std::string text; // as given at construction
};

// The text button's face; draws exactly like TextLabel.
class CenteredTextLabel : public TextLabel
{
public:
    explicit CenteredTextLabel(const std::string& text);
    void Draw() override;
};

// A texture shown as the largest square that fits, centred. Ignores the pointer.
class IconView : public Widget
{
public:
    explicit IconView(TexRef icon);

    void Draw() override;
    void OnPointerDown(Vector, Pointer*) override {}
    void OnPointerUp(Vector, Pointer*) override {}
    void OnPointerEnter(Vector, Pointer*) override {}
    void OnPointerLeave(Vector, Pointer*) override {}
    void OnPointerMove(Vector, Pointer*) override {}

    TexRef icon;
};

// A push button: a press arms it, and the next release that reaches it fires OnClick. A
// release elsewhere leaves it armed (drawn pressed). Its content covers the whole button and
// gets no pointer events of its own.
class Button : public WidgetContainer
{
public:
    // content may be null (a plain plate); it is adopted without layout data, not owned.
    explicit Button(Widget* content);
    // Detaches the content, which is not owned.
    ~Button() override;

    const std::vector<Widget*>& getChildren() override { return children; }
    // The button's own rectangle, whatever the child.
    Rectangle getChildRectangle(Widget* child) override;
    // Detaches the content; any other widget is a broken invariant.
    void removeChild(Widget* widget) override;

    // The nine-patch plate (pressed or released colours), then the content on top.
    void Draw() override;
    void OnPointerDown(Vector point, Pointer* pointer) override;
    void OnPointerUp(Vector point, Pointer* pointer) override;
    void OnPointerEnter(Vector, Pointer*) override {}
    void OnPointerLeave(Vector, Pointer*) override {}
    void OnPointerMove(Vector, Pointer*) override {}

    // A release completed a press on this button.
    virtual void OnClick() = 0;

    TexRef texture;                // "button.png", the nine-patch shape
    TexRef background;             // "metaltile.png", repeating every 512 screen pixels
    Widget* content;               // not owned; null once removed
    std::vector<Widget*> children; // of Widget*, holds content while there is one, not owned
    bool pressed;
};

// A button whose face is a centred text label that it creates and deletes itself.
class TextButton : public Button
{
public:
    explicit TextButton(const std::string& text);
    // Deletes the label, attached or not.
    ~TextButton() override;

    // Changes the face's text.
    void SetText(const std::string& text);
    // The face's text scale and colour.
    void SetTextScale(float scale);
    void SetTextColor(Color color);

private:
    CenteredTextLabel* mLabel; // owned; the content until something removes it
};

// A button with any content that calls its callback when clicked.
class CBButton : public Button
{
public:
    CBButton(Widget* content, util::Callback<void()> callback);
    // Calls the callback; an empty one is skipped.
    void OnClick() override;

    util::Callback<void()> callback;
};

// A text button that calls its callback when clicked.
class CBTextButton : public TextButton
{
public:
    CBTextButton(const std::string& text, util::Callback<void()> callback);
    // Calls the callback; an empty one is skipped.
    void OnClick() override;

    util::Callback<void()> callback;
};
