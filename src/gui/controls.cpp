// Labels, the icon view and the push buttons with their nine-patch plate.
#include "gui/controls.h"

#include <GL/gl.h>
#include <algorithm>

#include "core/vkassert.h"
#include "render/drawing.h"
#include "render/gprogram.h"

const char* const kWidgetFont = "stardos_stencil_bold_314.fnt";

const Color kSelectionColor(93.0f / 255 * 0.4f, 172.0f / 255 * 0.4f, 195.0f / 255 * 0.4f, 0.4f);

namespace
{
Vector CenterOf(Rectangle r)
{
    return r.position + r.size * 0.5f;
}

// The plate's 22-vertex strip: the top band left to right, the middle band back from right to
// left, the bottom band left to right again, so one strip covers all nine patches.
void NinePatchPositions(Rectangle r, float out[44])
{
    const float x0 = r.position.x, x3 = r.position.x + r.size.x;
    const float y0 = r.position.y, y3 = r.position.y + r.size.y;
    const float x1 = x0 + 32, x2 = x3 - 32, y1 = y0 + 32, y2 = y3 - 32;
    const float v[44] = {
        x0, y0, x0, y1, x1, y0, x1, y1, x2, y0, x2, y1, x3, y0, x3, y1, // top band
        x3, y2, x2, y1, x2, y2, x1, y1, x1, y2, x0, y1, x0, y2,         // middle band
        x0, y3, x1, y2, x1, y3, x2, y2, x2, y3, x3, y2, x3, y3,         // bottom band
    };
    std::copy(v, v + 44, out);
}

// Each 32-pixel corner shows one quarter of the button image; the edges and the middle
// stretch its centre lines.
const float kButtonTexCoords[44] = {
    0,   0, 0,   .5f, .5f, 0,   .5f, .5f, .5f, 0,   .5f, .5f, 1,   0, 1,
    .5f, 1, .5f, .5f, .5f, .5f, .5f, .5f, .5f, .5f, .5f, 0,   .5f, 0, .5f,
    0,   1, .5f, .5f, .5f, 1,   .5f, .5f, .5f, 1,   1,   .5f, 1,   1,
};
} // namespace

TextLabel::TextLabel(const std::string& text_) : compiledText(kWidgetFont), text(text_)
{
    compiledText.SetText("%s", text.c_str());
}

void TextLabel::SetText(const std::string& newText)
{
    text = newText;
    compiledText.SetText("%s", text.c_str());
}

void TextLabel::Draw()
{
    compiledText.DrawCentered(CenterOf(GetRectangle()));
}

CenteredTextLabel::CenteredTextLabel(const std::string& text_) : TextLabel(text_) {}

void CenteredTextLabel::Draw()
{
    compiledText.DrawCentered(CenterOf(GetRectangle()));
}

IconView::IconView(TexRef icon_) : icon(icon_) {}

void IconView::Draw()
{
    if (*icon == nullptr)
        return;
    Rectangle r = GetRectangle();
    float s = std::min(r.size.x, r.size.y);
    Vector size(s, s);
    DrawTexture(*icon, r.position + (r.size - size) * 0.5f, size);
}

Button::Button(Widget* content_)
    : texture(Resources::I->LoadTexture("button.png", GL_CLAMP_TO_EDGE, GL_LINEAR)),
      background(Resources::I->LoadTexture("metaltile.png", GL_REPEAT, GL_LINEAR)),
      content(content_), pressed(false)
{
    if (content != nullptr)
    {
        children.push_back(content);
        content->parent = this;
        content->layoutData = nullptr;
    }
}

Button::~Button()
{
    if (content != nullptr)
        content->parent = nullptr;
}

Rectangle Button::getChildRectangle(Widget*)
{
    return GetRectangle();
}

void Button::removeChild(Widget* widget)
{
    if (content == nullptr)
        return;
    VK_ASSERT_MSG(content == widget, "content == widget");
    // The content's parent link goes too, so that the collector never finds it pointing at a
    // deleted button.
    content->parent = nullptr;
    content = nullptr;
    children.clear();
}

void Button::OnPointerDown(Vector, Pointer*)
{
    pressed = true;
}

void Button::OnPointerUp(Vector, Pointer*)
{
    if (!pressed)
        return;
    pressed = false;
    OnClick();
}

void Button::Draw()
{
    Rectangle r = GetRectangle();
    // The plate reaches 10 pixels beyond the button on every side: room for the rim's shadow.
    r.position -= Vector(10, 10);
    r.size += Vector(20, 20);

    float positions[44];
    float backgroundCoords[44];
    NinePatchPositions(r, positions);
    for (int i = 0; i < 44; i++)
        backgroundCoords[i] = positions[i] / 512; // the metal tile is fixed to the screen

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, background->id);

    ButtonProgram* program = gl_ButtonProg;
    program->VertexPointer(positions);
    program->TexCoordPointer(backgroundCoords);
    program->ButtonTexCoordPointer(const_cast<float*>(kButtonTexCoords));
    program->Use();
    program->SetButtonTexture(1);
    if (pressed)
    {
        program->SetFrontColor(Color(0.5f, 0.5f, 0.5f, 1));
        program->SetBackColor(Color(0, 0, 0, 0));
        program->SetShadowColor(Color(1, 1, 1, 1));
        program->SetGlossColor(Color(0, 0, 0, 0));
    }
    else
    {
        program->SetFrontColor(Color(1, 1, 1, 1));
        program->SetBackColor(Color(0, 0, 0, 0.5f));
        program->SetShadowColor(Color(0, 0, 0, 1));
        program->SetGlossColor(Color(1, 1, 1, 1));
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 22);
    glActiveTexture(GL_TEXTURE0);

    if (content != nullptr)
        content->Draw();
}

namespace
{
CenteredTextLabel* NewLabel(const std::string& text)
{
    return new CenteredTextLabel(text);
}
} // namespace

TextButton::TextButton(const std::string& text) : Button(NewLabel(text))
{
    mLabel = static_cast<CenteredTextLabel*>(content);
    SetText(text);
}

TextButton::~TextButton()
{
    delete mLabel;
}

void TextButton::SetText(const std::string& text)
{
    mLabel->SetText(text);
}

void TextButton::SetTextScale(float scale)
{
    mLabel->SetTextScale(scale);
}

void TextButton::SetTextColor(Color color)
{
    mLabel->compiledText.SetColor(color.r, color.g, color.b, color.a);
}

CBButton::CBButton(Widget* content_, util::Callback<void()> callback_)
    : Button(content_), callback(callback_)
{
}

void CBButton::OnClick()
{
    if (!callback.empty())
        callback();
}

CBTextButton::CBTextButton(const std::string& text, util::Callback<void()> callback_)
    : TextButton(text), callback(callback_)
{
}

void CBTextButton::OnClick()
{
    if (!callback.empty())
        callback();
}
