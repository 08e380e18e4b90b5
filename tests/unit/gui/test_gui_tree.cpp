// The widget tree: parent links and GetRoot, the root's content and focus, key delivery only to
// the focus, the container's key fan-out, callbacks, and the root's broken-invariant report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform.h"
#include "core/pointer.h"
#include "gui/layouts.h"
#include "gui/widget.h"

namespace
{
// A leaf that writes every call it receives into a shared log as "name.Op(x,y)".
class Probe : public Widget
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

protected:
    // Positions are cut to whole numbers, so a y of 12.0 is logged as 12 and the expected text
    // stays exact.
    void Add(const char* op, Vector p)
    {
        mLog->push_back(mName + "." + op + "(" + std::to_string(static_cast<int>(p.x)) + "," +
                        std::to_string(static_cast<int>(p.y)) + ")");
    }
    std::string mName;
    std::vector<std::string>* mLog;
};

// A probe that can hold the focus, as the edit box and the slider do.
class FocusProbe : public Probe, public Focusable
{
public:
    using Probe::Probe;
    void OnFocus() override { mLog->push_back(mName + ".Focus"); }
    void OnBlur() override { mLog->push_back(mName + ".Blur"); }
};

// Focusable but not a widget: the root must not try to hand it keys.
class BareFocusable : public Focusable
{
public:
    // Counts the calls instead of logging them, as this class has no name or log.
    void OnFocus() override { focused++; }
    void OnBlur() override { blurred++; }
    int focused = 0;
    int blurred = 0;
};
} // namespace

// The chain is root, layout, list, leaf. The widgets are locals declared from the leaf upwards, so
// the root is destroyed first and each container lets go of children that are still alive.
TEST(GuiTree, GetRootFollowsParentsAndSkipsTheWidgetItself)
{
    std::vector<std::string> log;
    Probe leaf("leaf", &log);
    VerticalWidgetList list;
    AbsoluteLayout layout;
    WidgetRoot root;
    root.setContent(&layout);
    layout.addChild(&list, Rectangle(Vector(0, 0), Vector(100, 100)));
    list.addChild(&leaf);

    EXPECT_EQ(layout.GetRoot(), &root);
    EXPECT_EQ(leaf.GetRoot(), &root);
    // The search begins at the parent, so a root with no parent finds nothing, not even itself.
    EXPECT_EQ(root.GetRoot(), nullptr);

    Probe loose("loose", &log);
    EXPECT_EQ(loose.GetRoot(), nullptr);
    // Cutting one link is enough: the list is still under the root, but the leaf no longer has a
    // parent to climb from.
    list.removeChild(&leaf);
    EXPECT_EQ(leaf.GetRoot(), nullptr);
}

TEST(GuiTree, SetContentReplacesAndDetachesTheOldContent)
{
    std::vector<std::string> log;
    Probe first("first", &log), second("second", &log);
    WidgetRoot root;
    root.setContent(&first);
    EXPECT_EQ(first.parent, &root);
    EXPECT_EQ(first.layoutData, nullptr);
    EXPECT_EQ(root.getContent(), &first);

    // Replacing has to clear the old content's parent as well as swap the entry, or first would
    // still claim a root that no longer lists it.
    root.setContent(&second);
    ASSERT_EQ(root.getChildren().size(), 1u);
    EXPECT_EQ(root.getContent(), &second);
    EXPECT_EQ(first.parent, nullptr);
    EXPECT_EQ(first.layoutData, nullptr);

    // Setting the same content again keeps it attached.
    root.setContent(&second);
    // Had the old content been detached after the new one was attached, the parent would be null
    // here, because both are the same widget.
    EXPECT_EQ(second.parent, &root);

    root.removeChild(&second);
    EXPECT_EQ(second.parent, nullptr);
    EXPECT_TRUE(root.getChildren().empty());
}

// The replaced widget must be free to take a new parent at once. It then reaches the same root by
// a longer path, through the list.
TEST(GuiTree, OldContentCanJoinALayoutAfterSetContent)
{
    std::vector<std::string> log;
    Probe first("first", &log), second("second", &log);
    VerticalWidgetList list;
    WidgetRoot root;
    root.setContent(&first);
    root.setContent(&list);
    list.addChild(&first); // asserted "no parent" while the old content kept the root
    list.addChild(&second);
    EXPECT_EQ(first.parent, &list);
    ASSERT_EQ(list.getChildren().size(), 2u);
    EXPECT_EQ(first.GetRoot(), &root);
    root.OnPointerDown(Vector(5, 10), nullptr);
    // The list uses its default row height here, which is 48: y = 60 falls in the second row, and
    // 60 - 48 = 12 is what the probe sees. The null pointer is harmless because the probes ignore
    // that argument.
    root.OnPointerDown(Vector(5, 60), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first.Down(5,10)", "second.Down(5,12)"}));
}

namespace
{
// One layout of each family with one child added, so the same checks run over all of them.
struct AnyLayout
{
    const char* name;
    // Each layout's addChild takes different placement arguments, so a plain function per layout
    // hides that difference. The caller owns the returned layout and has to delete it; the child
    // stays the caller's too.
    WidgetContainer* (*make)(Widget* child);
};

WidgetContainer* MakeAbsolute(Widget* child)
{
    AbsoluteLayout* l = new AbsoluteLayout;
    l->addChild(child, Rectangle(Vector(0, 0), Vector(10, 10)));
    return l;
}
WidgetContainer* MakeRelative(Widget* child)
{
    RelativeLayout* l = new RelativeLayout;
    l->addChild(child, Rectangle(Vector(0, 0), Vector(0.5f, 0.5f)));
    return l;
}
WidgetContainer* MakeList(Widget* child)
{
    VerticalWidgetList* l = new VerticalWidgetList;
    l->addChild(child);
    return l;
}
WidgetContainer* MakeGrid(Widget* child)
{
    GridLayout* l = new GridLayout(2, 2, Vector(0, 0));
    l->addChild(child, GridCoord{{false, 0}, {false, 0}}, GridCoord{{false, 0}, {false, 0}});
    return l;
}
} // namespace

// Here the child goes first and the layout second, the reverse of the usual order for a tree. It
// is run for each layout family because they place and store their children differently.
TEST(GuiTree, AChildDeletedBeforeItsLayoutLeavesIt)
{
    const AnyLayout layouts[] = {{"absolute", MakeAbsolute},
                                 {"relative", MakeRelative},
                                 {"list", MakeList},
                                 {"grid", MakeGrid}};
    for (const AnyLayout& kind : layouts)
    {
        std::vector<std::string> log;
        Probe* child = new Probe("c", &log);
        Probe* other = new Probe("o", &log);
        WidgetContainer* layout = kind.make(child);
        // The child has to take itself out of its parent while it is being destroyed; nobody calls
        // removeChild for it.
        delete child;
        // The layout no longer lists the deleted child, so its draw and its destructor (which
        // detaches what is left) touch only live widgets.
        EXPECT_TRUE(layout->getChildren().empty()) << kind.name;
        // A stale entry would show up here as a "c.Draw" line or as a call through a deleted
        // widget.
        layout->Draw();
        EXPECT_TRUE(log.empty()) << kind.name;
        delete layout;
        delete other;
    }
}

// Covers both orders of destruction. In the first block the root dies while its content lives on,
// so the content's parent must be cleared or it would point at a dead root. In the second the
// content dies first and must leave the root empty.
TEST(GuiTree, ContentOutlivingItsRootIsDetached)
{
    std::vector<std::string> log;
    Probe content("c", &log);
    {
        WidgetRoot root;
        root.setContent(&content);
    }
    EXPECT_EQ(content.parent, nullptr);
    {
        WidgetRoot* root = new WidgetRoot;
        Probe* inner = new Probe("i", &log);
        root->setContent(inner);
        delete inner; // leaves the root
        EXPECT_TRUE(root->getChildren().empty());
        delete root;
    }
}

TEST(GuiTree, RootPassesDrawAndScreenPointsToItsContent)
{
    std::vector<std::string> log;
    Probe content("c", &log);
    WidgetRoot root;
    root.setContent(&content);
    Pointer pointer;
    root.Draw();
    // The root passes points on unchanged, since its content starts at the screen's origin; a list
    // would subtract the row's offset.
    root.OnPointerDown(Vector(7, 9), &pointer);
    root.OnPointerUp(Vector(1, 2), &pointer);
    root.OnPointerEnter(Vector(3, 4), &pointer);
    root.OnPointerLeave(Vector(5, 6), &pointer);
    root.OnPointerMove(Vector(8, 0), &pointer);
    EXPECT_EQ(log, (std::vector<std::string>{"c.Draw", "c.Down(7,9)", "c.Up(1,2)", "c.Enter(3,4)",
                                             "c.Leave(5,6)", "c.Move(8,0)"}));
}

TEST(GuiTree, RootRectangleIsTheWholeScreen)
{
    std::vector<std::string> log;
    Probe content("c", &log);
    WidgetRoot root;
    root.setContent(&content);
    // The content does not store a rectangle of its own here: setContent is given none, so the
    // area comes from the root.
    Rectangle r = content.GetRectangle();
    EXPECT_EQ(r.position, Vector(0, 0));
    EXPECT_EQ(r.size, Platform::GetSize());
}

// Focusing the same widget twice must not notify it again, and on a change the old holder is told
// before the new one. The probes are not attached to the root, so SetFocus does not require its
// target to be in the tree.
TEST(GuiTree, SetFocusTellsOnceAndBlursBeforeFocusing)
{
    std::vector<std::string> log;
    WidgetRoot root;
    FocusProbe a("a", &log), b("b", &log);

    root.SetFocus(&a);
    root.SetFocus(&a);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Focus"}));

    root.SetFocus(&b);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Focus", "a.Blur", "b.Focus"}));
    // FocusProbe has two bases, and the root keeps the address of the Focusable one.
    EXPECT_EQ(root.focus, static_cast<Focusable*>(&b));

    root.SetFocus(nullptr);
    EXPECT_EQ(log.back(), "b.Blur");
    EXPECT_EQ(root.focus, nullptr);
    root.SetFocus(nullptr);
    // The four entries are a.Focus, a.Blur, b.Focus and b.Blur; clearing a focus that is already
    // empty adds none.
    EXPECT_EQ(log.size(), 4u);
}

TEST(GuiTree, KeysReachOnlyTheFocusedWidget)
{
    std::vector<std::string> log;
    FocusProbe a("a", &log), b("b", &log);
    VerticalWidgetList list;
    WidgetRoot root;
    root.setContent(&list);
    list.addChild(&a);
    list.addChild(&b);

    root.OnKeyPress(0, 17); // nothing focused: dropped
    EXPECT_TRUE(log.empty());

    // Taking the focus logs "b.Focus", so the log is cleared before the key is sent.
    root.SetFocus(&b);
    log.clear();
    // The key goes straight to the focused widget. Had it gone down through the list, a would have
    // logged it too.
    root.OnKeyPress(1, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"b.Key(1,20)"}));
}

// The focus is held as a Focusable, which need not be a widget, so the root has to check before it
// delivers a key. Focus and blur still arrive, once each.
TEST(GuiTree, FocusThatIsNotAWidgetGetsNoKeys)
{
    WidgetRoot root;
    BareFocusable bare;
    root.SetFocus(&bare);
    EXPECT_EQ(bare.focused, 1);
    root.OnKeyPress(0, 17); // must simply be dropped
    root.SetFocus(nullptr);
    EXPECT_EQ(bare.blurred, 1);
}

// A container called directly knows nothing of the focus and hands the key to each child in the
// order they were added. This is the opposite of the root, which picks one receiver.
TEST(GuiTree, ContainerPassesKeysToEveryChildInOrder)
{
    std::vector<std::string> log;
    Probe a("a", &log), b("b", &log), c("c", &log);
    VerticalWidgetList list;
    list.addChild(&a);
    list.addChild(&b);
    list.addChild(&c);
    list.OnKeyPress(0, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Key(0,5)", "b.Key(0,5)", "c.Key(0,5)"}));
}

// With no content, each of these calls has to return without looking for a first child.
TEST(GuiTree, EmptyRootDrawsAndRoutesNothing)
{
    WidgetRoot root;
    Pointer pointer;
    root.Draw();
    root.OnPointerDown(Vector(1, 1), &pointer);
    root.OnKeyPress(0, 17);
    EXPECT_TRUE(root.getChildren().empty());
}

// The pattern is a regular expression, so the brackets are escaped, and the ".*" after src/gui
// accepts whichever file there holds the check. Each statement dies in a child process, so the
// content remains attached in this one.
TEST(GuiTreeDeathTest, RootRemovingAWidgetThatIsNotItsContentIsReported)
{
    std::vector<std::string> log;
    Probe content("c", &log), stranger("s", &log);
    WidgetRoot root;
    root.setContent(&content);
    EXPECT_DEATH(root.removeChild(&stranger),
                 "Assertion 'children\\[0\\] == widget' failed at src/gui.* in removeChild");
    WidgetRoot empty;
    // An empty root has no content to compare with, yet the same report is expected.
    EXPECT_DEATH(empty.removeChild(&stranger), "children\\[0\\] == widget");
}

namespace
{
// The callback hands its data back as an untyped pointer, so this cast must match the type whose
// address was given when the callback was made.
void Count(void* data)
{
    ++*static_cast<int*>(data);
}
void Add(void* data, int value)
{
    *static_cast<int*>(data) += value;
}
} // namespace

TEST(GuiCallback, CallsTheFunctionWithItsDataAndCopiesByValue)
{
    int calls = 0;
    util::Callback<void()> cb(&Count, &calls);
    // The copy takes the same function and the same data pointer, not a copy of the counter, so
    // both calls raise calls and the total is 2.
    util::Callback<void()> copy = cb;
    cb();
    copy();
    EXPECT_EQ(calls, 2);

    int sum = 0;
    util::Callback<void(int)> withValue(&Add, &sum);
    // The bound data comes first and the call's own value second: 0 + 5 - 2 = 3.
    withValue(5);
    withValue(-2);
    EXPECT_EQ(sum, 3);
}

// A default-made callback has no function. Calling it must stop at the assertion, with or without
// an argument, so callers test empty() first when a callback is optional.
TEST(GuiCallbackDeathTest, CallingAnEmptyCallbackIsReported)
{
    util::Callback<void()> none;
    util::Callback<void(int)> noneWithValue;
    EXPECT_TRUE(none.empty());
    EXPECT_DEATH(none(), "function != nullptr");
    EXPECT_DEATH(noneWithValue(1), "function != nullptr");
}
