// The level editor: painting on a copy of the level picture, the view through the level
// screen's own drawing, the checker's verdict in a panel, undo, save and play.
#include "game/screens/editorstate.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sys/stat.h>

#include "app/system.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "game/screens/gamestate.h"
#include "game/world/level.h"
#include "render/drawing.h"
#include "render/imageloader.h"
#include "render/pngwriter.h"

const EditorKind kEditorKinds[] = {
    {"Wall", PixelBlack},         {"Floor", PixelWhite},        {"Floor 2", PixelOrange},
    {"Ground", PixelGreen},       {"Door", PixelBrown},         {"Entry door", PixelBlue},
    {"Secret", PixelRed},         {"Medkit", PixelMagenta},     {"Camera", PixelCyan},
    {"Rifleman", PixelUnit | 0u}, {"Engineer", PixelUnit | 1u},
};
const int kEditorKindCount = static_cast<int>(sizeof kEditorKinds / sizeof kEditorKinds[0]);

namespace
{
const char* const kFontFile = "stardos_stencil_bold_314.fnt";
const int kMinSide = 3;
const size_t kUndoDepth = 200;
const float kCell = 40.0f; // palette swatches, in window pixels
const float kLineHeight = 24.0f;
const Color kPanelColor(0, 0, 0, 0.75f);
const size_t kPanelColumns = 60; // characters of a panel row at the panel's text size
// Of each frame, what the idle squad's runs may take: the frame loop keeps its pace.
const double kIdleSliceSeconds = 0.006;

// The swatch of a legend value: its own colour, except that the unit types, which differ by
// one step of red, are told apart by a colour of their own.
Color ColorOf(unsigned int pixel)
{
    if ((pixel & PixelUnitMask) == PixelUnit && (pixel & 0xff) != 0)
        return Color(0.1f, 0.55f, 0.55f, 1);
    return Color((pixel & 0xff) / 255.0f, ((pixel >> 8) & 0xff) / 255.0f,
                 ((pixel >> 16) & 0xff) / 255.0f, 1);
}

// The engine's pointer carries no button and its keys no Ctrl, and a quick click or Ctrl+S has
// let go before the System delivers it. A filter sees each press as SDL queues it, in the
// order the System will deliver them: the button of each pointer press, and whether Ctrl was
// held for each key press. A press that no filter saw (a replay) is the left button, no Ctrl.
std::deque<int> sPressedButtons;
std::deque<bool> sKeysWithControl;
const size_t kMaxPressesKept = 64;

int WatchPresses(const SDL_Event* event)
{
    if (event->type == SDL_MOUSEBUTTONDOWN && sPressedButtons.size() < kMaxPressesKept)
        sPressedButtons.push_back(event->button.button);
    if (event->type == SDL_KEYDOWN && sKeysWithControl.size() < kMaxPressesKept)
        sKeysWithControl.push_back((event->key.keysym.mod & KMOD_CTRL) != 0);
    return 1;
}

bool KeyHadControl()
{
    if (sKeysWithControl.empty())
        return false;
    bool control = sKeysWithControl.front();
    sKeysWithControl.pop_front();
    return control;
}

bool PressIsRightButton()
{
    if (sPressedButtons.empty())
        return false;
    int button = sPressedButtons.front();
    sPressedButtons.pop_front();
    return button == SDL_BUTTON_RIGHT;
}
} // namespace

std::vector<std::string> editor_Wrap(const std::string& text, size_t columns)
{
    std::vector<std::string> rows;
    std::string row;
    size_t at = 0;
    while (at < text.size())
    {
        size_t space = text.find(' ', at);
        std::string word =
            text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        if (!row.empty() && row.size() + 1 + word.size() > columns)
        {
            rows.push_back(row);
            row.clear();
        }
        // A word longer than a row is cut, so that no row runs past the panel.
        while (word.size() > columns)
        {
            rows.push_back(word.substr(0, columns));
            word = word.substr(columns);
        }
        row += (row.empty() ? "" : " ") + word;
    }
    if (!row.empty() || rows.empty())
        rows.push_back(row);
    return rows;
}

ImageData* editor_NewLevel()
{
    const int w = kEditorNewWidth, h = kEditorNewHeight;
    ImageData* picture = levelfiles_NewPicture(w, h);
    auto set = [picture, w](int x, int y, unsigned int value)
    {
        unsigned char* p = picture->pixels + (static_cast<size_t>(y) * w + x) * 4;
        for (int i = 0; i < 4; i++)
            p[i] = static_cast<unsigned char>(value >> (8 * i));
    };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1 || y == 3;
            set(x, y, edge ? PixelBlack : y < 3 ? PixelGreen : PixelWhite);
        }
    // The intruders come in through the entry door, set in a stub of wall with open ground
    // above it, and reach the room through the door in its top wall.
    set(14, 2, PixelBlack);
    set(16, 2, PixelBlack);
    set(15, 2, PixelBlue);
    set(4, 3, PixelBrown);
    set(5, 7, PixelUnit);
    set(14, 8, PixelRed);
    return picture;
}

EditorState::EditorState(System* system)
    : State(system), mPicture(nullptr), mChanged(false), mBrush(0), mMarked(-1), mAsking(false),
      mBack(nullptr), mPainting(false), mPaintValue(0), mLastX(0), mLastY(0), mText(kFontFile)
{
}

EditorState::~EditorState()
{
    imageloader_destroy(mPicture);
    for (ImageData* image : mUndo)
        imageloader_destroy(image);
}

ImageData* editor_ReadLevel(const std::string& path, std::string* reason)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return editor_NewLevel();
    ImageData* picture = levelfiles_ReadPicture(path, reason);
    if (picture == nullptr)
        return nullptr;
    if (picture->width > kEditorMaxWidth || picture->height > kEditorMaxHeight)
    {
        *reason = path + " is " + std::to_string(picture->width) + " x " +
                  std::to_string(picture->height) + " tiles, more than the " +
                  std::to_string(kEditorMaxWidth) + " x " + std::to_string(kEditorMaxHeight) +
                  " the window shows";
        imageloader_destroy(picture);
        return nullptr;
    }
    return picture;
}

bool EditorState::Open(const std::string& path, State* back, std::string* reason)
{
    ImageData* picture = editor_ReadLevel(path, reason);
    if (picture == nullptr)
        return false;
    imageloader_destroy(mPicture);
    mPicture = picture;
    for (ImageData* image : mUndo)
        imageloader_destroy(image);
    mUndo.clear();
    mPath = path;
    mBack = back;
    // A new level is not on disk yet: leaving it unsaved loses it too.
    struct stat info;
    mChanged = stat(path.c_str(), &info) != 0;
    mAsking = false;
    mMessage = "";
    mMarked = -1;
    mPainting = false;
    Changed();
    return true;
}

void EditorState::ShowInView()
{
    GameState* game = static_cast<GameState*>(mSystem->mGameState);
    RandHold hold; // the view's units must not change the games played later
    game->LoadLevelImage(0, imageloader_Copy(mPicture));
}

void EditorState::Changed()
{
    mIdle.reset();
    mVerdict = levelfiles_Judge(mPicture, mPath);
    if (mMarked >= static_cast<int>(mVerdict.size()))
        mMarked = -1;
    ShowInView();
}

void EditorState::EnterState()
{
    mPainting = false;
    sPressedButtons.clear();
    sKeysWithControl.clear();
    SDL_SetEventFilter(WatchPresses);
    if (mPicture != nullptr)
        ShowInView();
}

void EditorState::LeaveState()
{
    SDL_SetEventFilter(nullptr);
    sPressedButtons.clear();
    sKeysWithControl.clear();
}

void EditorState::Update(float)
{
    if (mIdle)
        mIdle->Step(kIdleSliceSeconds);
}

float EditorState::PanelLeft() const
{
    float mapRight = static_cast<float>(kMapLeft + kTileSize * (mPicture ? mPicture->width : 0));
    return std::min(std::max(mapRight + 16, 700.0f), Platform::GetSize().x - 420);
}

Vector EditorState::PaletteCell(int index) const
{
    return Vector(kMapLeft + index * (kCell + 6), 12);
}

void EditorState::Draw()
{
    if (mPicture == nullptr)
        return;
    GameState* game = static_cast<GameState*>(mSystem->mGameState);
    game->DrawScene();
    Vector s = Platform::GetSize();

    // The palette along the top edge, above the map; the brush framed in red.
    for (int i = 0; i < kEditorKindCount; i++)
    {
        Vector at = PaletteCell(i);
        DrawFilledRect(at - Vector(2, 2), Vector(kCell + 4, kCell + 4), Color(0.2f, 0.2f, 0.2f, 1));
        DrawFilledRect(at, Vector(kCell, kCell), ColorOf(kEditorKinds[i].pixel));
        if (i == mBrush)
            for (int k = 3; k <= 5; k++)
                DrawRect(static_cast<int>(at.x) - k, static_cast<int>(at.y) - k,
                         static_cast<int>(kCell) + 2 * k, static_cast<int>(kCell) + 2 * k,
                         Color(1, 0, 0, 1));
        // The key that picks it: 1 to 9, then 0; the last ones by + and - only.
        if (i < 10)
        {
            mText.SetScale(0.035f);
            bool dark = i == 0 || i == 4 || i == 5;
            mText.SetColor(dark ? 1 : 0, dark ? 1 : 0, dark ? 1 : 0, 1);
            mText.SetText("%d", (i + 1) % 10);
            mText.Draw(at + Vector(3, 14));
        }
    }
    mText.SetScale(0.05f);
    mText.SetColor(1, 1, 1, 1);
    mText.SetText("%s  (%d x %d)", kEditorKinds[mBrush].name, mPicture->width, mPicture->height);
    mText.Draw(PaletteCell(kEditorKindCount) + Vector(10, 30));

    if (mMarked >= 0 && mVerdict[static_cast<size_t>(mMarked)].x >= 0)
    {
        const LevelLine& marked = mVerdict[static_cast<size_t>(mMarked)];
        DrawRect(kMapLeft + kTileSize * marked.x - 2, kMapTop + kTileSize * marked.y - 2,
                 kTileSize + 4, kTileSize + 4, Color(1, 0, 0, 1));
        DrawRect(kMapLeft + kTileSize * marked.x - 3, kMapTop + kTileSize * marked.y - 3,
                 kTileSize + 6, kTileSize + 6, Color(1, 1, 0, 1));
    }

    // The panel: file, the checker's lines, the keys. Over a wide level it hides the map's
    // right part, so Tab puts it away.
    if (!mPanelShown)
    {
        mText.SetScale(0.04f);
        mText.SetColor(0.7f, 0.7f, 0.7f, 1);
        mText.SetText("Tab: the checker's panel");
        mText.Draw(Vector(s.x - mText.GetSize().x - 16, 40));
        return;
    }
    float left = PanelLeft();
    DrawFilledRect(Vector(left, 64), Vector(s.x - left - 8, s.y - 72), kPanelColor);
    float y = 64 + kLineHeight + 4;
    auto line = [&](const std::string& text, Color color)
    {
        mText.SetScale(0.04f);
        mText.SetColor(color.r, color.g, color.b, 1);
        mText.SetText("%s", text.c_str());
        mText.Draw(Vector(left + 10, y));
        y += kLineHeight;
    };
    line(levelfiles_BaseName(mPath) + (mChanged ? " (changed)" : ""), Color(1, 1, 1, 1));
    if (mVerdict.empty())
        line("The checker finds nothing wrong.", Color(0.6f, 1, 0.6f, 1));
    // The checker's lines, wrapped to the panel; a click on any row of one marks its tile.
    mPanelRows.assign(mVerdict.empty() ? 2 : 1, -1);
    for (size_t i = 0; i < mVerdict.size(); i++)
    {
        Color color = mVerdict[i].error ? Color(1, 0.4f, 0.4f, 1) : Color(1, 0.85f, 0.4f, 1);
        if (static_cast<int>(i) == mMarked)
            color = Color(1, 1, 1, 1);
        for (const std::string& row : editor_Wrap(mVerdict[i].text, kPanelColumns))
        {
            if (y >= s.y - 7 * kLineHeight)
                break;
            mPanelRows.push_back(static_cast<int>(i));
            line(row, color);
        }
    }
    if (mIdle)
    {
        y = std::max(y, s.y - 7 * kLineHeight);
        line(mIdle->Line(), Color(0.6f, 0.85f, 1, 1));
    }
    y = s.y - 5 * kLineHeight;
    if (mAsking)
        line("Save the changes? Y saves, N leaves without, Esc stays", Color(1, 1, 0.3f, 1));
    else if (!mMessage.empty())
        line(mMessage, Color(1, 1, 0.3f, 1));
    else
        y += kLineHeight;
    line("Left: paint (drag: line)   Right or Shift: floor", Color(0.7f, 0.7f, 0.7f, 1));
    line("1-9, 0: brush   Shift+arrows: size   Ctrl+Z: undo   Tab: panel",
         Color(0.7f, 0.7f, 0.7f, 1));
    line("Ctrl+S: save   P: play   I: idle squad   Esc: leave", Color(0.7f, 0.7f, 0.7f, 1));
}

bool EditorState::TileAt(Vector point, int* x, int* y) const
{
    int tx = static_cast<int>((point.x - kMapLeft) / kTileSize);
    int ty = static_cast<int>((point.y - kMapTop) / kTileSize);
    if (point.x < kMapLeft || point.y < kMapTop || tx >= mPicture->width || ty >= mPicture->height)
        return false;
    *x = tx;
    *y = ty;
    return true;
}

unsigned int EditorState::GetPixel(int x, int y) const
{
    if (mPicture == nullptr || x < 0 || y < 0 || x >= mPicture->width || y >= mPicture->height)
        return 0;
    const unsigned char* p = mPicture->pixels + (static_cast<size_t>(y) * mPicture->width + x) * 4;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned int>(p[3]) << 24;
}

void EditorState::SetPixel(int x, int y, unsigned int value)
{
    if (mPicture == nullptr || x < 0 || y < 0 || x >= mPicture->width || y >= mPicture->height)
        return;
    unsigned char* p = mPicture->pixels + (static_cast<size_t>(y) * mPicture->width + x) * 4;
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

void EditorState::PaintLine(int x0, int y0, int x1, int y1, unsigned int value)
{
    // Every tile the pointer passed over, however fast it moved between two reports.
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true)
    {
        SetPixel(x0, y0, value);
        if (x0 == x1 && y0 == y1)
            break;
        int e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
    }
}

void EditorState::PushUndo()
{
    mUndo.push_back(imageloader_Copy(mPicture));
    if (mUndo.size() > kUndoDepth)
    {
        imageloader_destroy(mUndo.front());
        mUndo.erase(mUndo.begin());
    }
}

bool EditorState::Resize(int width, int height)
{
    if (width < kMinSide || height < kMinSide || width > kEditorMaxWidth ||
        height > kEditorMaxHeight)
        return false;
    PushUndo();
    ImageData* resized = levelfiles_NewPicture(width, height);
    std::swap(resized, mPicture);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
        {
            bool inside = x < resized->width && y < resized->height;
            const unsigned char* p =
                resized->pixels + (static_cast<size_t>(y) * resized->width + x) * 4;
            SetPixel(x, y,
                     inside
                         ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned int>(p[3]) << 24)
                         : PixelWhite);
        }
    imageloader_destroy(resized);
    mChanged = true;
    Changed();
    return true;
}

void EditorState::PointerDown(Pointer* pointer)
{
    if (mPicture == nullptr)
        return;
    Vector p = pointer->position;
    bool right = PressIsRightButton();
    if (mAsking)
        return;
    for (int i = 0; i < kEditorKindCount; i++)
    {
        Vector at = PaletteCell(i);
        if (p.x >= at.x && p.x <= at.x + kCell && p.y >= at.y && p.y <= at.y + kCell)
        {
            mBrush = i;
            return;
        }
    }
    if (mPanelShown && p.x >= PanelLeft())
    {
        // Row k of the panel stands on the baseline 64 + 4 + (k + 1) line heights down.
        int row = static_cast<int>((p.y - 64 - 4) / kLineHeight);
        if (row >= 0 && row < static_cast<int>(mPanelRows.size()) &&
            mPanelRows[static_cast<size_t>(row)] >= 0)
        {
            int index = mPanelRows[static_cast<size_t>(row)];
            mMarked = mMarked == index ? -1 : index;
        }
        return;
    }
    int x, y;
    if (!TileAt(p, &x, &y))
        return;
    bool erase = right || (mSystem->mModifiers & 1u) != 0;
    mPaintValue = erase ? PixelWhite : kEditorKinds[mBrush].pixel;
    PushUndo();
    mIdle.reset();
    mPainting = true;
    mLastX = x;
    mLastY = y;
    SetPixel(x, y, mPaintValue);
    mChanged = true;
    mMessage = "";
    ShowInView();
}

void EditorState::PointerMoved(Pointer* pointer)
{
    int x, y;
    if (!mPainting || !TileAt(pointer->position, &x, &y))
        return;
    if (x == mLastX && y == mLastY)
        return;
    PaintLine(mLastX, mLastY, x, y, mPaintValue);
    mLastX = x;
    mLastY = y;
    ShowInView();
}

void EditorState::PointerUp(Pointer* pointer)
{
    // A press still listed belongs to a button pressed while another was held, which the
    // System delivers as no press of its own.
    sPressedButtons.clear();
    if (!mPainting)
        return;
    PointerMoved(pointer);
    mPainting = false;
    Changed();
}

bool EditorState::Save(std::string* reason)
{
    if (!pngwriter_Write(mPath, mPicture->width, mPicture->height, mPicture->pixels, reason))
        return false;
    mChanged = false;
    return true;
}

void EditorState::Leave()
{
    mAsking = false;
    if (mSystem->mNextState == nullptr)
        mSystem->ChangeState(mBack != nullptr ? mBack : mSystem->mIntroState);
}

void EditorState::KeyDown(unsigned int modifiers, int key)
{
    bool control = KeyHadControl(); // one entry for every key press, whatever it does
    if (mPicture == nullptr)
        return;
    if (mAsking)
    {
        std::string reason;
        if (key == Platform::KeyA + ('y' - 'a'))
        {
            if (Save(&reason))
                Leave();
            else
            {
                mAsking = false;
                mMessage = reason;
            }
        }
        else if (key == Platform::KeyA + ('n' - 'a'))
            Leave();
        else if (key == Platform::KeyEscape)
            mAsking = false;
        return;
    }
    bool shift = (modifiers & 1u) != 0;
    if (control && key == Platform::KeyA + ('s' - 'a'))
    {
        std::string reason;
        mMessage = Save(&reason) ? "Saved " + mPath : reason;
        if (!mMessage.empty() && mMessage.size() > 58)
            mMessage = "..." + mMessage.substr(mMessage.size() - 55);
        return;
    }
    if (control && key == Platform::KeyA + ('z' - 'a'))
    {
        if (mUndo.empty())
            return;
        imageloader_destroy(mPicture);
        mPicture = mUndo.back();
        mUndo.pop_back();
        mChanged = true;
        Changed();
        return;
    }
    if (key == Platform::KeyEscape)
    {
        if (mChanged)
            mAsking = true;
        else
            Leave();
        return;
    }
    if (key == Platform::KeyA + ('p' - 'a') && mSystem->mNextState == nullptr)
    {
        // The level as it stands; the editor keeps its own copy, so nothing is lost.
        GameState* game = static_cast<GameState*>(mSystem->mGameState);
        game->PlayPicture(levelfiles_BaseName(mPath), imageloader_Copy(mPicture), this, "");
        mSystem->ChangeState(game);
        return;
    }
    if (key == Platform::KeyTab)
    {
        mPanelShown = !mPanelShown;
        return;
    }
    if (key == Platform::KeyA + ('i' - 'a'))
    {
        mIdle.reset(levelfiles_StartIdleSquad(mPicture));
        return;
    }
    if (key >= Platform::Key0 && key <= Platform::Key9)
    {
        int index = key == Platform::Key0 ? 9 : key - Platform::Key0 - 1;
        if (index < kEditorKindCount)
            mBrush = index;
        return;
    }
    if (key == Platform::KeyMinus || key == Platform::KeyPlus)
    {
        mBrush =
            (mBrush + (key == Platform::KeyPlus ? 1 : kEditorKindCount - 1)) % kEditorKindCount;
        return;
    }
    if (shift && key == Platform::KeyRight)
        Resize(mPicture->width + 1, mPicture->height);
    else if (shift && key == Platform::KeyLeft)
        Resize(mPicture->width - 1, mPicture->height);
    else if (shift && key == Platform::KeyDown)
        Resize(mPicture->width, mPicture->height + 1);
    else if (shift && key == Platform::KeyUp)
        Resize(mPicture->width, mPicture->height - 1);
}

void EditorState::KeyUp(unsigned int, int) {}
