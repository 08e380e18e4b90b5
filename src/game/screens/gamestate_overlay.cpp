// What the level screen lays over the window in window pixels to tell the player what to do
// next: the banner of a paused level in the band above the map, and the end-of-level message
// with a line saying what a click does, each on a dark translucent panel.
#include <algorithm>
#include <string>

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

// Where the glyphs of the HUD line would end, relative to its origin, were its countdown (its
// last four characters, "m:ss") at its widest: what stands beside the line then keeps its place
// while the seconds change.
float WidestHudRight(const DfCompiledText& hud)
{
    const std::string& text = hud.mText;
    if (text.size() < 4)
        return GlyphBox(hud).right;
    const BmChar* chars = hud.mFont->mChars;
    long long pen = 0, widestAdvance = 0, widestRight = 0;
    for (size_t i = 0; i + 4 < text.size(); i++)
        pen += chars[static_cast<unsigned char>(text[i])].xadvance;
    for (unsigned char digit = '0'; digit <= '9'; digit++)
    {
        widestAdvance = std::max<long long>(widestAdvance, chars[digit].xadvance);
        widestRight = std::max<long long>(widestRight, chars[digit].xoffset + chars[digit].width);
    }
    pen += 2 * widestAdvance + chars[static_cast<unsigned char>(':')].xadvance;
    return static_cast<float>(pen + widestRight) * hud.mScale;
}

void DrawPanelAround(Box box, float padX, float padY)
{
    DrawFilledRect(Vector(box.left - padX, box.top - padY),
                   Vector(box.Width() + 2 * padX, box.Height() + 2 * padY), kPanelColor);
}
} // namespace

void GameState::DrawPauseBanner(Vector hudAt)
{
    mPauseText.SetText("Paused");
    mPauseHintText.SetColor(kHintGrey, kHintGrey, kHintGrey, 1);
    mPauseHintText.SetText("Space to resume");

    // In the band above the map, on the HUD line's baseline and beside it, so that nothing of
    // the level is hidden: right of the HUD line, where the band is wider (in the game's window
    // it is), else left of it. A font whose glyphs would not fit there draws it smaller.
    Vector window = Platform::GetSize();
    Box hud = GlyphBox(mHudText).Moved(hudAt);
    hud.right = hudAt.x + WidestHudRight(mHudText);
    float gap = hud.Height() * 0.9f;
    Box slot{2, 2, window.x - 2, kMapTop - 2};
    bool rightOfHud = slot.right - (hud.right + gap) >= (hud.left - gap) - slot.left;
    if (rightOfHud)
        slot.left = hud.right + gap;
    else
        slot.right = hud.left - gap;

    // The two texts on one line at a scale, from x = 0 on the baseline; the panel around them.
    Vector titleAt, hintAt;
    auto layOut = [&](float scale)
    {
        mPauseText.SetScale(0.12f * scale);
        mPauseHintText.SetScale(0.06f * scale);
        Box title = GlyphBox(mPauseText), hint = GlyphBox(mPauseHintText);
        float padX = title.Height() * 0.45f, padY = title.Height() * 0.12f;
        titleAt = Vector(padX - title.left, hudAt.y);
        hintAt = Vector(titleAt.x + title.right + title.Height() * 0.35f - hint.left, hudAt.y);
        Box words = title.Moved(titleAt).Union(hint.Moved(hintAt));
        return Box{0, words.top - padY, words.right + padX, words.bottom + padY};
    };
    Box panel = layOut(1);
    // Every extent measured from the left end and the baseline scales with the text.
    float room = std::min({(hudAt.y - slot.top) / (hudAt.y - panel.top),
                           (slot.bottom - hudAt.y) / (panel.bottom - hudAt.y),
                           slot.Width() / panel.Width()});
    if (room <= 0)
        return; // the HUD line leaves no room beside it
    if (room < 1)
        panel = layOut(room);

    Vector by(rightOfHud ? slot.left : slot.right - panel.Width(), 0);
    DrawFilledRect(Vector(panel.left, panel.top) + by, Vector(panel.Width(), panel.Height()),
                   kPanelColor);
    mPauseText.Draw(titleAt + by);
    mPauseHintText.Draw(hintAt + by);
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
    else if (mBackState != nullptr)
        mEndHintText.SetText("Click to go back");
    else if (mPlayPicture != nullptr)
        mEndHintText.SetText("Click to return to the title");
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
