// The Levels screen: the list built from the shipped levels, the custom folder and the
// progress, drawn as rows of text; pointer and keyboard choose, play and edit.
#include "game/screens/levelsstate.h"

#include <sys/stat.h>

#include "app/system.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "game/screens/editorstate.h"
#include "game/screens/gamestate.h"
#include "game/screens/levelfiles.h"
#include "game/world/level.h"

namespace
{
const char* const kFontFile = "stardos_stencil_bold_314.fnt";
const float kRowScale = 0.06f;
const float kStateScale = 0.045f;
const float kTop = 170.0f;
const float kRowHeight = 46.0f;
const float kLeft = 160.0f;
const float kStateLeft = 520.0f;
const float kEditLeft = 1120.0f;
const int kShownRows = 10;
const float kGrey = 0.45f;

// The point left is the lower left corner, as text is placed by its bottom edge and y grows
// downward. With left at (160, 170) and a size of 940 x 30, the box covers y from 140 to 170,
// edges included.
bool Inside(Vector point, Vector left, Vector size)
{
    return point.x >= left.x && point.x <= left.x + size.x && point.y >= left.y - size.y &&
           point.y <= left.y;
}

// The text goes through "%s" because file names and verdicts may contain a percent sign, which
// must not be read as a format.
std::unique_ptr<DfCompiledText> MakeText(const std::string& text, float scale)
{
    auto made = std::make_unique<DfCompiledText>(kFontFile);
    made->SetText("%s", text.c_str());
    made->SetScale(scale);
    return made;
}
} // namespace

// The one editor made here serves every use: Press, Edit and OpenStart each call its Open first
// and switch to it only when that succeeds.
LevelsState::LevelsState(System* system, State* back)
    : State(system), mSelected(0), mBack(back), mEditor(new EditorState(system)),
      mHeading(kFontFile), mNewText(kFontFile), mBackText(kFontFile), mHintText(kFontFile),
      mFirstShown(0), mHover(-1)
{
    mHeading.SetText("Levels");
    mHeading.SetScale(0.1f);
    mNewText.SetText("New level");
    mNewText.SetScale(kRowScale);
    mBackText.SetText("Back");
    mBackText.SetScale(kRowScale);
    mHintText.SetScale(0.04f);
    mHintText.SetColor(0.7f, 0.7f, 0.7f, 1);
}

LevelsState::~LevelsState() {}

// Rebuilds all rows from scratch: shipped levels first, then the folder's files in sorted order,
// then the texts for both. Each file is judged and decoded anew, so changes made in the editor or
// on disk show up when the screen is next entered.
void LevelsState::Refresh()
{
    mRows.clear();
    for (int level = 1; level <= kLastLevel; level++)
    {
        Row row;
        row.shipped = level;
        row.name = "Level " + std::to_string(level);
        row.won = levelfiles_IsWon(std::to_string(level));
        // Only the level directly before counts: level 3 needs the key "2", and level 1 is never
        // locked.
        row.locked = level > 1 && !levelfiles_IsWon(std::to_string(level - 1));
        mRows.push_back(std::move(row));
    }
    for (const std::string& name : levelfiles_List())
    {
        Row row;
        row.name = name;
        row.path = levelfiles_Folder() + "/" + name;
        row.won = levelfiles_IsWon(name);
        row.error = levelfiles_FirstError(levelfiles_Judge(nullptr, row.path));
        // The row has room for the file's name once: the verdict names it by its path.
        size_t at = row.error.find(row.path);
        if (at != std::string::npos)
            row.error.replace(at, row.path.size(), name);
        std::string reason;
        ImageData* picture = levelfiles_ReadPicture(row.path, &reason);
        // Editing depends only on the picture being readable, not on the verdict, so a level
        // refused for an error can still be opened and repaired. The picture served just for this
        // test and is released at once.
        row.editable = picture != nullptr;
        imageloader_destroy(picture);
        mRows.push_back(std::move(row));
    }
    for (Row& row : mRows)
    {
        bool grey = row.locked || !row.error.empty();
        row.label = MakeText(row.name, kRowScale);
        // An error outranks the lock, and the lock outranks the win: a file that was won earlier
        // but now has an error shows the error.
        std::string state = !row.error.empty() ? row.error
                            : row.locked       ? "locked: win the level before it"
                            : row.won          ? "won"
                                               : "not won yet";
        // Keeps the verdict within 70 characters: a longer one is cut to 67 and three dots.
        if (state.size() > 70)
            state = state.substr(0, 67) + "...";
        row.state = MakeText(state, kStateScale);
        if (grey)
        {
            row.label->SetColor(kGrey, kGrey, kGrey, 1);
            row.state->SetColor(kGrey, kGrey, kGrey, 1);
        }
        else if (row.won)
            row.state->SetColor(0.5f, 1, 0.5f, 1);
        else
            row.state->SetColor(0.8f, 0.8f, 0.8f, 1);
        if (row.editable)
            row.edit = MakeText("Edit", kRowScale);
    }
    // The selection is kept by index, not by name. It returns to the first row only when the list
    // has become too short for it.
    if (mSelected >= ItemCount())
        mSelected = 0;
}

void LevelsState::EnterState()
{
    Refresh();
    // The old hover index may now belong to another row; the next pointer move sets it again.
    mHover = -1;
}

void LevelsState::Update(float) {}

// Indices below the row count are rows; the next two are "New level" and "Back". Rows move with
// mFirstShown: when it is 2, row 5 lies at 170 + 46 * 3 = 308. The two buttons stay below the
// visible rows however far the list is scrolled: with 12 rows, 10 are shown and "New level" lies
// at 170 + 46 * 10.5 = 653, "Back" at 699.
Vector LevelsState::ItemPos(int index) const
{
    int rows = static_cast<int>(mRows.size());
    if (index >= rows)
    {
        int shown = std::min(rows, kShownRows);
        return Vector(kLeft, kTop + kRowHeight * (shown + 0.5f + (index - rows)));
    }
    return Vector(kLeft, kTop + kRowHeight * (index - mFirstShown));
}

Vector LevelsState::EditPos(int index)
{
    return Vector(kEditLeft, ItemPos(index).y);
}

DfCompiledText* LevelsState::Label(int index)
{
    int rows = static_cast<int>(mRows.size());
    if (index < rows)
        return mRows[static_cast<size_t>(index)].label.get();
    return index == rows ? &mNewText : &mBackText;
}

// Returns -1 when nothing is hit. Rows scrolled out of view are skipped, since ItemPos still gives
// them places above or below the visible ones, where they could catch clicks meant for a button.
int LevelsState::ItemAt(Vector point)
{
    for (int i = 0; i < ItemCount(); i++)
    {
        if (i < static_cast<int>(mRows.size()) &&
            (i < mFirstShown || i >= mFirstShown + kShownRows))
            continue;
        Vector size = Label(i)->GetSize();
        // A row reaches across its verdict too, so that a click anywhere on it counts.
        if (i < static_cast<int>(mRows.size()))
            size.x = kEditLeft - kLeft - 20;
        if (Inside(point, ItemPos(i), size))
            return i;
    }
    return -1;
}

void LevelsState::Draw()
{
    Vector s = Platform::GetSize();
    mHeading.DrawCentered(Vector(s.x / 2, 90));
    int rows = static_cast<int>(mRows.size());
    // Scrolls just far enough to show the selected row: with mFirstShown at 0, selecting row 12
    // gives 12 - 10 + 1 = 3, so rows 3 to 12 are drawn. Selecting a button leaves the list where
    // it is. ItemAt and PointerDown use the offset set here.
    if (mSelected < rows)
    {
        if (mSelected < mFirstShown)
            mFirstShown = mSelected;
        if (mSelected >= mFirstShown + kShownRows)
            mFirstShown = mSelected - kShownRows + 1;
    }
    for (int i = 0; i < ItemCount(); i++)
    {
        if (i < rows && (i < mFirstShown || i >= mFirstShown + kShownRows))
            continue;
        DfCompiledText* label = Label(i);
        bool grey = i < rows && (mRows[static_cast<size_t>(i)].locked ||
                                 !mRows[static_cast<size_t>(i)].error.empty());
        // The highlight lasts for this draw only. Putting the colour back keeps the grey that
        // Refresh gave to locked and faulty rows.
        Color keep = label->mColor;
        if (i == mSelected || i == mHover)
            label->SetColor(1, 0, 0, 1);
        else if (!grey)
            label->SetColor(1, 1, 1, 1);
        label->Draw(ItemPos(i));
        label->mColor = keep;
        if (i < rows)
        {
            Row& row = mRows[static_cast<size_t>(i)];
            row.state->Draw(Vector(kStateLeft, ItemPos(i).y));
            if (row.edit)
                row.edit->Draw(EditPos(i));
        }
    }
    mHintText.SetText("Up, Down: choose   Return: play   E: edit   Esc: back   Custom levels: %s",
                      levelfiles_Folder().c_str());
    mHintText.Draw(Vector(40, s.y - 30));
}

// Finds the lowest free number, so gaps are filled: with level-1.png and level-3.png present it
// gives level-2.png. It only composes the path and creates no file.
std::string LevelsState::NewFileName() const
{
    for (int n = 1;; n++)
    {
        std::string path = levelfiles_Folder() + "/level-" + std::to_string(n) + ".png";
        struct stat info;
        if (stat(path.c_str(), &info) != 0)
            return path;
    }
}

void LevelsState::Press(int index)
{
    // While a change of state is pending, further presses are ignored, so a second click cannot
    // replace the first one's target. The index test takes in ItemAt's -1.
    if (mSystem->mNextState != nullptr || index < 0)
        return;
    int rows = static_cast<int>(mRows.size());
    if (index == rows)
    {
        // The folder may not exist before the first custom level, and NewFileName does not make
        // it.
        if (!levelfiles_MakeFolder())
        {
            Platform::LogError("Cannot make the folder %s", levelfiles_Folder().c_str());
            return;
        }
        std::string reason;
        if (mEditor->Open(NewFileName(), this, &reason))
            mSystem->ChangeState(mEditor.get());
        else
            Platform::LogError("%s", reason.c_str());
        return;
    }
    if (index > rows)
    {
        mSystem->ChangeState(mBack);
        return;
    }
    Row& row = mRows[static_cast<size_t>(index)];
    if (row.locked || !row.error.empty())
        return;
    // The cast is unchecked: mGameState has to hold a GameState.
    GameState* game = static_cast<GameState*>(mSystem->mGameState);
    // Shipped levels are numbered from 1, so zero marks a file from the folder.
    if (row.shipped != 0)
    {
        game->PlayShippedLevel(row.shipped, this);
        mSystem->ChangeState(game);
        return;
    }
    std::string reason;
    // Read again from disk, because Refresh kept no picture and the file may have changed or
    // vanished since. On failure this screen stays current.
    ImageData* picture = levelfiles_ReadPicture(row.path, &reason);
    if (picture == nullptr)
    {
        Platform::LogError("%s", reason.c_str());
        return;
    }
    // The final argument is the same key that Refresh looks up with levelfiles_IsWon.
    game->PlayPicture(row.name, picture, this, row.name);
    mSystem->ChangeState(game);
}

void LevelsState::Edit(int index)
{
    // The upper bound matters for the E key, which can arrive here with "New level" or "Back"
    // selected.
    if (mSystem->mNextState != nullptr || index < 0 || index >= static_cast<int>(mRows.size()))
        return;
    Row& row = mRows[static_cast<size_t>(index)];
    if (!row.editable)
        return;
    std::string reason;
    if (mEditor->Open(row.path, this, &reason))
        mSystem->ChangeState(mEditor.get());
    else
        Platform::LogError("%s", reason.c_str());
}

// Only visible rows are tested for their "Edit" text; any other point goes to Press through
// ItemAt. A click acts at once and leaves the keyboard's selection unchanged.
void LevelsState::PointerDown(Pointer* pointer)
{
    for (int i = mFirstShown; i < static_cast<int>(mRows.size()) && i < mFirstShown + kShownRows;
         i++)
        if (mRows[static_cast<size_t>(i)].edit &&
            Inside(pointer->position, EditPos(i), mRows[static_cast<size_t>(i)].edit->GetSize()))
        {
            Edit(i);
            return;
        }
    Press(ItemAt(pointer->position));
}

void LevelsState::PointerUp(Pointer*) {}

void LevelsState::PointerMoved(Pointer* pointer)
{
    // Hovering only changes the colour; Return and E still act on mSelected, so two items can be
    // red at once.
    mHover = ItemAt(pointer->position);
}

void LevelsState::KeyDown(unsigned int, int key)
{
    if (key == Platform::KeyEscape)
    {
        if (mSystem->mNextState == nullptr)
            mSystem->ChangeState(mBack);
    }
    else if (key == Platform::KeyUp)
        mSelected = (mSelected + ItemCount() - 1) % ItemCount();
    else if (key == Platform::KeyDown)
        mSelected = (mSelected + 1) % ItemCount();
    else if (key == Platform::KeyReturn)
        Press(mSelected);
    else if (key == Platform::KeyA + ('e' - 'a'))
        Edit(mSelected);
}

// A file to play takes precedence over one to edit. False means the file could not be opened and
// no change of state was requested; an empty request returns true and changes nothing.
bool LevelsState::OpenStart(const ScreenStart& start)
{
    GameState* game = static_cast<GameState*>(mSystem->mGameState);
    std::string reason;
    if (!start.playFile.empty())
    {
        ImageData* picture = levelfiles_ReadPicture(start.playFile, &reason);
        if (picture == nullptr)
        {
            Platform::LogError("%s", reason.c_str());
            return false;
        }
        // Unlike Press, this passes no state to return to and no progress key.
        game->PlayPicture(levelfiles_BaseName(start.playFile), picture, nullptr, "");
        mSystem->ChangeState(game);
        return true;
    }
    if (!start.editFile.empty())
    {
        // The editor gets mBack here, where Edit passes this screen.
        if (!mEditor->Open(start.editFile, mBack, &reason))
        {
            Platform::LogError("%s", reason.c_str());
            return false;
        }
        mSystem->ChangeState(mEditor.get());
    }
    return true;
}
