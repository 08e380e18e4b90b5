// The Levels screen, reached from the title: the shipped levels with their unlock state, the
// custom levels of the per-user "levels" folder with the checker's verdict, what has been won,
// and the way into the editor.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/mathtypes.h"
#include "core/state.h"
#include "text/bmfont.h"

class EditorState;
struct ScreenStart;

class LevelsState : public State
{
public:
    // back: the title, where Escape and "Back" return.
    LevelsState(System* system, State* back);
    ~LevelsState() override;

    void Update(float seconds) override;
    void Draw() override;
    // Lists the levels afresh (the folder and the progress may have changed).
    void EnterState() override;
    void LeaveState() override {}
    // A press on a row plays it (unless it is locked or broken), on "Edit" opens the editor
    // on it, on "New level" opens the editor on a new file, on "Back" returns.
    void PointerDown(Pointer* pointer) override;
    void PointerUp(Pointer* pointer) override;
    void PointerMoved(Pointer* pointer) override;
    // Up and down move the selection, Return presses it, E edits it, Escape goes back.
    void KeyDown(unsigned int modifiers, int key) override;

    // Called by the title as it first becomes current: plays or edits what the command line
    // named, if anything. False when the file could not be opened (the reason is logged).
    bool OpenStart(const ScreenStart& start);

    // One row of the list.
    struct Row
    {
        std::string name; // what the row shows: "Level 1", or the file name
        std::string path; // a custom level's file, "" for a shipped one
        int shipped = 0;  // 1 or 2 for a shipped level
        bool won = false;
        bool locked = false;   // a shipped level whose level before has not been won
        std::string error;     // the first error line of the checker, or the read failure
        bool editable = false; // a custom level that decodes as a picture
        std::unique_ptr<DfCompiledText> label;
        std::unique_ptr<DfCompiledText> state;
        std::unique_ptr<DfCompiledText> edit; // editable levels only
    };
    // The rows in screen order, then the "New level" and "Back" items.
    std::vector<Row> mRows;
    int mSelected; // index into mRows, or mRows.size() for "New level", + 1 for "Back"

private:
    void Refresh();
    // Plays, or opens in the editor, row i (or the two items after the rows).
    void Press(int index);
    void Edit(int index);
    // Where the label of item i lies, in window pixels (centre line's left end and size).
    Vector ItemPos(int index) const;
    Vector EditPos(int index);
    int ItemCount() const { return static_cast<int>(mRows.size()) + 2; }
    int ItemAt(Vector point);
    DfCompiledText* Label(int index);
    // A name for a new level file in the folder: "level-N.png" that does not exist yet.
    std::string NewFileName() const;

    State* mBack; // not owned: the title
    std::unique_ptr<EditorState> mEditor;
    DfCompiledText mHeading;
    DfCompiledText mNewText;
    DfCompiledText mBackText;
    DfCompiledText mHintText;
    int mFirstShown; // the first row drawn, when the list is longer than the window
    int mHover;      // the item under the pointer, or -1
};
