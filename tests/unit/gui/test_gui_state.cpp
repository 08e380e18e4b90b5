// The widget host: input forwarding to the root, Escape to OnBack, the task sweep and the
// cancel on leaving, the message queue, and the collector deleting a tree in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "core/platform.h"
#include "core/pointer.h"
#include "gui/guistate.h"
#include "gui/layouts.h"
#include "gui/widget.h"

namespace
{
// A leaf that logs what reaches it.
class Probe : public Widget, public Focusable
{
public:
    Probe(const std::string& name, std::vector<std::string>* log) : mName(name), mLog(log) {}
    void Draw() override { mLog->push_back(mName + ".Draw"); }
    void OnPointerDown(Vector p, Pointer*) override { Add("Down", p); }
    void OnPointerUp(Vector p, Pointer*) override { Add("Up", p); }
    void OnPointerEnter(Vector p, Pointer*) override { Add("Enter", p); }
    void OnPointerLeave(Vector p, Pointer*) override { Add("Leave", p); }
    void OnPointerMove(Vector p, Pointer*) override { Add("Move", p); }
    void OnKeyPress(unsigned int modifiers, int key) override
    {
        mLog->push_back(mName + ".Key(" + std::to_string(modifiers) + "," + std::to_string(key) +
                        ")");
    }
    void OnFocus() override { mLog->push_back(mName + ".Focus"); }
    void OnBlur() override { mLog->push_back(mName + ".Blur"); }

private:
    // The casts drop the fraction, so an x of 30.0 is logged as 30 and the expected strings need
    // no floating-point digits.
    void Add(const char* op, Vector p)
    {
        mLog->push_back(mName + "." + op + "(" + std::to_string(static_cast<int>(p.x)) + "," +
                        std::to_string(static_cast<int>(p.y)) + ")");
    }
    std::string mName;
    std::vector<std::string>* mLog;
};

// A concrete screen, as a game would write one: a root over a list of two probes.
class TestScreen : public GuiState
{
public:
    // The collector owns all four widgets; a, b and root are plain pointers into it. A focused
    // probe still logs a blur while it is being deleted, so a test has to declare its log before
    // the screen for the log to outlive it.
    explicit TestScreen(std::vector<std::string>* log)
        : GuiState(nullptr), a(new Probe("a", log)), b(new Probe("b", log))
    {
        WidgetRoot* r = new WidgetRoot;
        // Rows are 50 high, so a takes y from 0 up to 50 and b takes the next 50.
        VerticalWidgetList* list = new VerticalWidgetList(50);
        collector.widgets = {r, list, a, b};
        r->setContent(list);
        list->addChild(a);
        list->addChild(b);
        root = r;
    }
    void EnterState() override {}
    void OnBack() override { backs++; }

    Probe* a; // owned by the collector
    Probe* b; // owned by the collector
    int backs = 0;
};

// A task whose state the test sets; it reports cancel and deletion to a shared log.
class FakeTask : public IAsyncTask
{
public:
    FakeTask(const std::string& name, bool finished, std::vector<std::string>* log)
        : mName(name), finished(finished), mLog(log)
    {
    }
    ~FakeTask() override { mLog->push_back(mName + ".deleted"); }
    // Cancelling leaves finished alone, so the test decides when a cancelled task reports its end.
    void Cancel() override { mLog->push_back(mName + ".Cancel"); }
    bool IsFinished() override { return finished; }

    std::string mName;
    bool finished;
    std::vector<std::string>* mLog;
};

class CountedMessage : public Message
{
public:
    explicit CountedMessage(int* deletions) : mDeletions(deletions) {}
    ~CountedMessage() override { ++*mDeletions; }
    int* mDeletions;
};
} // namespace

// The y coordinate picks the row, and the probe gets y relative to that row: 60 - 50 = 10 in b, 20
// stays 20 in a, and 70 - 50 = 20 in b. The position is read from the pointer at each call, so it
// is set before each one.
TEST(GuiState, ForwardsPointersAtTheirPositionToTheRoot)
{
    std::vector<std::string> log;
    TestScreen screen(&log);
    Pointer pointer;
    pointer.position = Vector(30, 60);
    screen.PointerDown(&pointer);
    pointer.position = Vector(31, 20);
    screen.PointerMoved(&pointer);
    pointer.position = Vector(32, 70);
    screen.PointerUp(&pointer);
    screen.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"b.Down(30,10)", "a.Move(31,20)", "b.Up(32,20)",
                                             "a.Draw", "b.Draw"}));
}

TEST(GuiState, EscapeGoesToOnBackAndOtherKeysToTheFocus)
{
    std::vector<std::string> log;
    TestScreen screen(&log);
    // The cast down is valid because the TestScreen constructor stored a WidgetRoot in root.
    // Focusing b logs "b.Focus", which the clear below removes so that the log holds key traffic
    // alone.
    static_cast<WidgetRoot*>(screen.root)->SetFocus(screen.b);
    log.clear();

    screen.KeyDown(0, Platform::KeyEscape);
    // A held modifier makes no difference: Escape goes to OnBack again, which brings backs to 2.
    screen.KeyDown(1, Platform::KeyEscape);
    EXPECT_EQ(screen.backs, 2);
    EXPECT_TRUE(log.empty()); // Escape never reaches a widget

    screen.KeyDown(1, Platform::KeyA);
    // The release adds no entry, so one press and one release give a single Key line.
    screen.KeyUp(1, Platform::KeyA);
    EXPECT_EQ(log, (std::vector<std::string>{"b.Key(1,17)"}));
}

TEST(GuiState, TaskSweepDeletesFinishedTasksInOnePass)
{
    std::vector<std::string> log;
    TestScreen screen(&log);
    FakeTask* a = new FakeTask("A", true, &log);
    FakeTask* b = new FakeTask("B", false, &log);
    FakeTask* c = new FakeTask("C", true, &log);
    // From here the screen has charge of the tasks: the test never deletes them and relies on the
    // sweep in Update to do so.
    screen.tasks = {a, b, c};
    log.clear();

    screen.Update(0.016f);
    EXPECT_EQ(screen.tasks, (std::vector<IAsyncTask*>{b}));
    // Sorting keeps the check independent of the order in which the sweep deletes A and C.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"A.deleted", "C.deleted"}));

    // The swap-remove puts the last task in the finished one's slot and looks at it again.
    FakeTask* d = new FakeTask("D", true, &log);
    FakeTask* e = new FakeTask("E", false, &log);
    FakeTask* f = new FakeTask("F", true, &log);
    // Traced: b stays, d is deleted and f moves into slot 1, f is looked at there and deleted too,
    // and e moves into slot 1. A sweep that stepped on after the swap would miss f and leave three
    // tasks.
    screen.tasks = {b, d, e, f};
    screen.Update(0);
    EXPECT_EQ(screen.tasks, (std::vector<IAsyncTask*>{b, e}));

    b->finished = true;
    e->finished = true;
    screen.Update(0);
    EXPECT_TRUE(screen.tasks.empty());
}

// Leaving asks the tasks to stop but must not delete them, since a cancelled task may still be
// running. Update therefore has to keep being called after LeaveState until each task reports that
// it is finished.
TEST(GuiState, LeavingCancelsEveryTaskAndKeepsThemUntilFinished)
{
    std::vector<std::string> log;
    TestScreen screen(&log);
    FakeTask* a = new FakeTask("A", false, &log);
    FakeTask* b = new FakeTask("B", false, &log);
    screen.tasks = {a, b};
    log.clear();

    screen.LeaveState();
    EXPECT_EQ(log, (std::vector<std::string>{"A.Cancel", "B.Cancel"}));
    EXPECT_EQ(screen.tasks.size(), 2u);

    a->finished = true;
    screen.Update(0);
    EXPECT_EQ(screen.tasks, (std::vector<IAsyncTask*>{b}));
    b->finished = true;
    screen.Update(0);
    EXPECT_TRUE(screen.tasks.empty());
}

TEST(GuiState, MessageQueuePopsOldestFirstAndDeletesOnRequest)
{
    MessageReceiver receiver;
    EXPECT_TRUE(receiver.PopMessages().empty());

    int deletions = 0;
    Message* first = new CountedMessage(&deletions);
    Message* second = new CountedMessage(&deletions);
    receiver.PushMessage(first);
    receiver.PushMessage(second);
    // Popping hands the messages to the caller and empties the queue, which is why a second pop
    // finds nothing.
    std::vector<Message*> popped = receiver.PopMessages();
    EXPECT_EQ(popped, (std::vector<Message*>{first, second}));
    EXPECT_TRUE(receiver.messages.empty());
    EXPECT_TRUE(receiver.PopMessages().empty());

    // The messages are gone after this call but popped still holds both addresses, so nothing may
    // be read through them; the check below looks at the size alone.
    receiver.DeleteMessages(popped);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(popped.size(), 2u); // the list is the caller's to discard
}

namespace
{
// Notes its own deletion and checks that nothing still links it into the tree: no parent,
// and (for a container) no children left.
std::map<std::string, int>* gDeletions = nullptr;

// Wraps a widget class so that its deletion can be observed. This destructor body runs before that
// of Base, so the links it checks must have been cut by the collector beforehand and not by the
// widget's own cleanup.
template <class Base> class Counted : public Base
{
public:
    template <class... Args>
    explicit Counted(const std::string& name, Args... args) : Base(args...), mName(name)
    {
    }
    ~Counted() override
    {
        (*gDeletions)[mName]++;
        EXPECT_EQ(this->parent, nullptr) << mName;
        // For a Leaf this branch is discarded at compile time, so the container check is built
        // just for bases that have children.
        if constexpr (std::is_base_of<WidgetContainer, Base>::value)
        {
            EXPECT_TRUE(this->getChildren().empty()) << mName;
        }
    }
    std::string mName;
};

class Leaf : public Widget
{
public:
    void Draw() override {}
    void OnPointerDown(Vector, Pointer*) override {}
    void OnPointerUp(Vector, Pointer*) override {}
    void OnPointerEnter(Vector, Pointer*) override {}
    void OnPointerLeave(Vector, Pointer*) override {}
    void OnPointerMove(Vector, Pointer*) override {}
};
} // namespace

TEST(GuiCollector, DeletesATreeExactlyOnceInEveryOrder)
{
    // The indices start sorted because next_permutation stops at the last order in sequence; from
    // any other start it would skip some.
    std::vector<int> order = {0, 1, 2, 3, 4, 5};
    int permutations = 0;
    do
    {
        std::map<std::string, int> deletions;
        // Each round counts into a fresh map, which has to be in place before the first widget is
        // deleted.
        gDeletions = &deletions;
        auto* root = new Counted<WidgetRoot>("root");
        auto* grid = new Counted<GridLayout>("grid", 2u, 1u, Vector(0, 0));
        auto* list = new Counted<VerticalWidgetList>("list");
        auto* a = new Counted<Leaf>("a");
        auto* b = new Counted<Leaf>("b");
        auto* c = new Counted<Leaf>("c");
        root->setContent(grid);
        grid->addChild(list, GridCoord{{false, 0}, {false, 0}}, GridCoord{{false, 0}, {false, 0}});
        grid->addChild(c, GridCoord{{false, 1}, {false, 0}}, GridCoord{{false, 1}, {false, 0}});
        list->addChild(a);
        list->addChild(b);
        // Each index in order selects from this list: {5, 4, 3, 2, 1, 0} collects c, b, a, list,
        // grid, root, which is children first, while the starting order collects parents first.
        const std::vector<Widget*> all = {root, grid, list, a, b, c};

        WidgetCollector collector;
        for (int i : order)
            collector.widgets.push_back(all[i]);
        collector.deleteAll();
        EXPECT_TRUE(collector.widgets.empty());
        // Comparing whole maps catches both mistakes: a widget that was missed has no entry, and
        // one deleted twice would count 2.
        EXPECT_EQ(deletions,
                  (std::map<std::string, int>{
                      {"a", 1}, {"b", 1}, {"c", 1}, {"grid", 1}, {"list", 1}, {"root", 1}}));
        permutations++;
    } while (std::next_permutation(order.begin(), order.end()) && !HasFailure());
    // Six widgets have 6! = 720 orders. The loop ends early on a failure, so this count also shows
    // that none was left out.
    EXPECT_EQ(permutations, 720);
    // The map it pointed to went out of scope with the last round.
    gDeletions = nullptr;
}

TEST(GuiCollector, ClearsTheFocusOfAControlItDeletesAndSkipsRepeats)
{
    std::vector<std::string> log;
    WidgetRoot root; // outlives the collected widgets
    VerticalWidgetList* list = new VerticalWidgetList;
    Probe* probe = new Probe("p", &log);
    root.setContent(list);
    list->addChild(probe);
    root.SetFocus(probe);

    WidgetCollector collector;
    // The probe is listed twice and a null is mixed in. The second entry must not be deleted
    // again, and the single "p.Blur" below shows that the focus was dropped while the probe could
    // still be told.
    collector.widgets = {probe, list, probe, nullptr};
    collector.deleteAll();
    EXPECT_EQ(root.focus, nullptr);
    EXPECT_TRUE(root.getChildren().empty());
    EXPECT_EQ(log, (std::vector<std::string>{"p.Focus", "p.Blur"}));
    root.OnKeyPress(0, 17); // nothing left to deliver to
}

TEST(GuiCollector, DestructorDeletesWhatIsLeft)
{
    std::map<std::string, int> deletions;
    gDeletions = &deletions;
    {
        WidgetCollector collector;
        auto* list = new Counted<VerticalWidgetList>("list");
        auto* a = new Counted<Leaf>("a");
        list->addChild(a);
        // The child comes before its list, so it has to be unlinked from a parent that is still
        // alive. The enclosing block ends the collector's life before the counts are read.
        collector.widgets = {a, list};
    }
    EXPECT_EQ(deletions, (std::map<std::string, int>{{"a", 1}, {"list", 1}}));
    gDeletions = nullptr;
}

// EXPECT_DEATH runs its statement in a child process, so the failed assertion leaves this screen
// usable for the calls that follow. Escape is handled before the root is needed, and Update with
// no tasks does not touch it.
TEST(GuiStateDeathTest, NullRootMustNotReceiveInput)
{
    class Empty : public GuiState
    {
    public:
        Empty() : GuiState(nullptr) {}
        void EnterState() override {}
    } screen;
    Pointer pointer;
    EXPECT_EQ(screen.root, nullptr);
    EXPECT_DEATH(screen.Draw(), "root != nullptr");
    EXPECT_DEATH(screen.PointerDown(&pointer), "root != nullptr");
    EXPECT_DEATH(screen.KeyDown(0, Platform::KeyA), "root != nullptr");
    screen.KeyDown(0, Platform::KeyEscape); // OnBack needs no root
    screen.Update(0);
}
