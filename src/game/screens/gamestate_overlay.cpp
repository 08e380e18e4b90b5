// What the level screen lays over the map in window pixels to tell the player what to do next:
// the banner of a paused level, and the end-of-level message with a line saying what a click
// does, each on a dark translucent panel.
#include <algorithm>

#include "core/platform.h"
#include "game/screens/gamestate.h"
#include "render/drawing.h"

namespace
{
const Color kPanelColor(0, 0, 0, 0.55f); // premultiplied: darkens what lies beneath
const float kHintGrey = 0.85f;

// A box in window pixels.
struct Box
{
    float left, top, right, bottom;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    Box Moved(Vector by) const { return Box{left + by.x, top + by.y, right + by.x, bottom + by.y}; }
    Box Union(const Box& o) const
    {
        return Box{std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                   std::max(bottom, o.bottom)};
    }
};

// The box the glyphs of a laid-out text cover, relative to its origin, at its scale. The
// text's own size comes from the font's line height and need not match what is drawn, so the
// panels are fitted to the glyph quads themselves (which carry the distance field's margin).
Box GlyphBox(const DfCompiledText& text)
{
    Box box{0, 0, 0, 0};
    bool first = true;
    // Positions and texture coordinates alternate.
    for (size_t i = 0; i < text.mVertices.size(); i += 2)
    {
        Vector p = text.mVertices[i] * text.mScale;
        if (first)
            box = Box{p.x, p.y, p.x, p.y};
        else
            box = box.Union(Box{p.x, p.y, p.x, p.y});
        first = false;
    }
    return box;
}

// The origin that puts a text's glyphs horizontally centred on x with their top at top.
Vector OriginBelow(const DfCompiledText& text, float x, float top)
{
    Box glyphs = GlyphBox(text);
    return Vector(x - (glyphs.left + glyphs.right) / 2, top - glyphs.top);
}

void DrawPanelAround(Box box, float padX, float padY)
{
    DrawFilledRect(Vector(box.left - padX, box.top - padY),
                   Vector(box.Width() + 2 * padX, box.Height() + 2 * padY), kPanelColor);
}
} // namespace

void GameState::DrawPauseBanner()
{
    mPauseText.SetScale(0.12f);
    mPauseText.SetText("Paused");
    mPauseHintText.SetScale(0.06f);
    mPauseHintText.SetColor(kHintGrey, kHintGrey, kHintGrey, 1);
    mPauseHintText.SetText("Space to resume");

    // Centred over the map, which is drawn 32 pixels in from the left and 64 down, or over the
    // part of it inside the window when the level is larger than that.
    Vector window = Platform::GetSize();
    float right = std::min(32.0f + 32.0f * mImage->width, window.x);
    float bottom = std::min(64.0f + 32.0f * mImage->height, window.y);
    Vector center((32 + right) / 2, (64 + bottom) / 2);
    Box title = GlyphBox(mPauseText), hint = GlyphBox(mPauseHintText);
    float gap = title.Height() * 0.12f;
    float top = center.y - (title.Height() + gap + hint.Height()) / 2;
    Vector titleAt = OriginBelow(mPauseText, center.x, top);
    Vector hintAt = OriginBelow(mPauseHintText, center.x, top + title.Height() + gap);
    DrawPanelAround(title.Moved(titleAt).Union(hint.Moved(hintAt)), title.Height() * 0.6f,
                    title.Height() * 0.25f);
    mPauseText.Draw(titleAt);
    mPauseHintText.Draw(hintAt);
}

void GameState::DrawEndMessage(int t)
{
    if (mStatus != StatusFailed && mStatus != StatusWon)
        return;
    mMessageText.SetScale(0.07f);
    if (mStatus == StatusFailed)
        mMessageText.SetText("You Failed with %d:%02d seconds left, try again!", t / 60, t % 60);
    else
        mMessageText.SetText("You won, nicely done!");

    mEndHintText.SetScale(0.05f);
    mEndHintText.SetColor(kHintGrey, kHintGrey, kHintGrey, 1);
    // A lost level points a player without every assist to where they are.
    if (mStatus == StatusFailed && !mWorld.mAssists.All())
        mEndHintText.SetText("Click to try again · Options → Assists make fights easier");
    else if (mStatus == StatusFailed)
        mEndHintText.SetText("Click to try again");
    else if (mLevel == kLastLevel)
        mEndHintText.SetText("All levels held. Click to return to the title");
    else
        mEndHintText.SetText("Click for the next level");

    // The message keeps its place, centred on the window; the hint line goes below it.
    Vector center = Platform::GetSize() / 2;
    Vector messageAt = center + mMessageText.GetSize() * Vector(-0.5f, 0.5f);
    Box message = GlyphBox(mMessageText).Moved(messageAt);
    Box hint = GlyphBox(mEndHintText);
    Vector hintAt = OriginBelow(mEndHintText, center.x, message.bottom + hint.Height() * 0.3f);
    DrawPanelAround(message.Union(hint.Moved(hintAt)), message.Height() * 0.8f,
                    message.Height() * 0.45f);
    mMessageText.DrawCentered(center);
    mEndHintText.Draw(hintAt);
}
