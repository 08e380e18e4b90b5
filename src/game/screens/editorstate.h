// The level editor: the level drawn with the game's own tiles and view, a palette of every kind
// of the level legend, painting and erasing with the pointer, the checker's lines beside the
// map after each stroke, undo, saving as a PNG, and playing the level as it stands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/mathtypes.h"
#include "core/state.h"
#include "game/screens/levelfiles.h"
#include "text/bmfont.h"

// The largest level the window shows whole, and the size of a new one.
const int kEditorMaxWidth = 39;
const int kEditorMaxHeight = 22;
const int kEditorNewWidth = 20;
const int kEditorNewHeight = 12;

// One kind of the level legend as the palette offers it.
struct EditorKind
{
    const char* name;
    unsigned int pixel; // the legend's value, little-endian R, G, B, A
};
// The palette, in the order of its keys 1 to 9 and 0.
extern const EditorKind kEditorKinds[];
extern const int kEditorKindCount;

// The smallest playable level, kEditorNewWidth x kEditorNewHeight: a walled room of floor with
// one unit and one secret, and above it open ground with one entry door and a door into the
// room. The caller owns it.
ImageData* editor_NewLevel();

// What Open starts from: a new level when nothing is at path, else the file if it is an 8-bit
// RGBA PNG within the window's size; null with the reason otherwise. The caller owns it; main
// asks before any window opens.
ImageData* editor_ReadLevel(const std::string& path, std::string* reason);

// The words of text in rows of at most columns characters (a longer word is cut).
std::vector<std::string> editor_Wrap(const std::string& text, size_t columns);

class EditorState : public State
{
public:
    EditorState(System* system);
    ~EditorState() override;

    // Opens the file at path for editing, or a new level when it does not exist; back is where
    // leaving returns. False with the reason when the file cannot be read or is too large.
    bool Open(const std::string& path, State* back, std::string* reason);

    // Gives the idle squad's runs their slice of the frame.
    void Update(float seconds) override;
    void Draw() override;
    // Shows the level as it stands (after play, the level screen's world holds another state).
    void EnterState() override;
    // Stops watching the mouse buttons.
    void LeaveState() override;
    // Left press on the map paints the brush, a drag paints a line; the right button (or a
    // press with Shift held) erases to floor. A press on the palette picks the brush, on a
    // line of the panel marks its tile.
    void PointerDown(Pointer* pointer) override;
    void PointerUp(Pointer* pointer) override;
    void PointerMoved(Pointer* pointer) override;
    // Ctrl+S saves, Ctrl+Z undoes, I runs the idle squad, P plays, Escape leaves (asking
    // first when changed: Y saves and leaves, N leaves, Escape stays), 1-9 and 0 pick the
    // brush, Tab shows or hides the panel, Shift+arrows resize.
    void KeyDown(unsigned int modifiers, int key) override;
    void KeyUp(unsigned int modifiers, int key) override;

    // Writes the level to its file; false with the reason, the level staying as it is.
    bool Save(std::string* reason);
    // Sets tile (x, y) to a legend value; outside the level nothing happens.
    void SetPixel(int x, int y, unsigned int value);
    unsigned int GetPixel(int x, int y) const;
    // Makes the level width x height (kept within 3 x 3 and the window's size); new tiles are
    // floor. False when the size is outside those bounds.
    bool Resize(int width, int height);
    // Takes a copy of the level for Ctrl+Z.
    void PushUndo();
    // The checker's lines and the view again, after a change.
    void Changed();

    ImageData* mPicture; // owned: the level being edited
    std::string mPath;   // where it is saved
    bool mChanged;       // unsaved changes
    int mBrush;          // index into kEditorKinds
    std::vector<LevelLine> mVerdict;
    int mMarked;          // the panel line whose tile is marked, or -1
    bool mAsking;         // Escape was pressed with unsaved changes
    std::string mMessage; // the status line: saved, or why saving failed
    // The idle squad's runs on the level as it was when I was pressed, a slice every frame;
    // dropped by any change. Owned.
    std::unique_ptr<IdleSquadJob> mIdle;
    bool mPanelShown = true; // Tab puts the panel away, for the tiles it covers

private:
    // The tile under a window point, false when the point is off the map.
    bool TileAt(Vector point, int* x, int* y) const;
    void PaintLine(int x0, int y0, int x1, int y1, unsigned int value);
    void Leave();
    void ShowInView();
    Vector PaletteCell(int index) const;
    float PanelLeft() const;

    State* mBack;                  // not owned
    std::vector<ImageData*> mUndo; // of ImageData*, owned: earlier states, the latest last
    bool mPainting;
    unsigned int mPaintValue;
    int mLastX, mLastY;
    // For each row of the panel as last drawn, the verdict line it shows, or -1.
    std::vector<int> mPanelRows;
    DfCompiledText mText; // every text of the screen, laid out as it is drawn
};
