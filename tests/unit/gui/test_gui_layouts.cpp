// Layout containers: child rectangles, hit tests on edges and overlaps, truncation of list
// cells, routing in local coordinates through nested layouts, draw orders and removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pointer.h"
#include "gui/layouts.h"
#include "gui/widget.h"

namespace
{
// A leaf that logs draws and pointer operations with the point it received, and remembers
// where its parent says it is at each draw.
class Probe : public Widget
{
public:
    // The log is borrowed and must outlive the probe. Probes that share one log record the order
    // of calls across widgets.
    Probe(const std::string& name, std::vector<std::string>* log) : mName(name), mLog(log) {}
    void Draw() override
    {
        // Asked anew at each draw, since the answer depends on the parents' current layout.
        drawnAt = GetRectangle();
        mLog->push_back(mName + ".Draw");
    }
    // The logged point is the one the parent passed on, already moved into this widget's own
    // coordinates, so the log shows the routing and the conversion together.
    void OnPointerDown(Vector p, Pointer*) override { Add("Down", p); }
    void OnPointerUp(Vector p, Pointer*) override { Add("Up", p); }
    void OnPointerEnter(Vector p, Pointer*) override { Add("Enter", p); }
    void OnPointerLeave(Vector p, Pointer*) override { Add("Leave", p); }
    void OnPointerMove(Vector p, Pointer*) override { Add("Move", p); }

    // Holds a default rectangle until the first Draw, so tests read it only after drawing.
    Rectangle drawnAt;

private:
    void Add(const char* op, Vector p)
    {
        char text[96];
        // The %g format drops trailing zeros, so whole coordinates appear as "c.Down(10,4)" and
        // can be compared as exact strings.
        snprintf(text, sizeof text, "%s.%s(%g,%g)", mName.c_str(), op, p.x, p.y);
        mLog->push_back(text);
    }
    std::string mName;
    std::vector<std::string>* mLog;
};

// Compares with a tolerance of a few units in the last place, because positions may come from
// divisions and fractions.
void ExpectRect(Rectangle r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.position.x, x);
    EXPECT_FLOAT_EQ(r.position.y, y);
    EXPECT_FLOAT_EQ(r.size.x, w);
    EXPECT_FLOAT_EQ(r.size.y, h);
}

// A true flag counts back from the last column or row: in a grid of four columns, At(true, 0,
// false, 0) is column 3 of row 0.
GridCoord At(bool xFromEnd, unsigned int x, bool yFromEnd, unsigned int y)
{
    return GridCoord{GridScalar{xFromEnd, x}, GridScalar{yFromEnd, y}};
}

// A root whose content is an absolute layout: the place where other layouts get a rectangle
// of a chosen size and position (the root itself answers with the screen's size). Tests
// declare it after the widgets it holds, because a layout detaches the children it still has
// when it goes, so they must outlive it.
struct Screen
{
    WidgetRoot root;
    AbsoluteLayout top;
    // The root is given the address of a member, so a Screen must stay where it was built. The
    // tests keep it as a local and never copy it.
    Screen() { root.setContent(&top); }
};
} // namespace

TEST(GuiLayouts, VerticalListPlacesCellsAndPicksByTruncatedRow)
{
    std::vector<std::string> log;
    Probe a("a", &log), b("b", &log), c("c", &log), d("d", &log), e("e", &log);
    VerticalWidgetList list, tall(400);
    Screen screen;
    screen.top.addChild(&list, Rectangle(Vector(100, 200), Vector(300, 500)));
    list.addChild(&a);
    list.addChild(&b);
    list.addChild(&c);
    EXPECT_FLOAT_EQ(list.itemSize, 48);

    // The third cell starts two cells of 48 below the list's top at 200, so at 296, and takes the
    // list's full width.
    ExpectRect(list.getChildRectangle(&c), 100, 296, 300, 48);
    // The point is local to the list: 100 / 48 is cut to row 2, and 100 - 96 leaves 4 inside the
    // cell.
    EXPECT_EQ(list.childAtPoint(Vector(10, 100)), &c);
    EXPECT_EQ(list.transform(&c, Vector(10, 100)), Vector(10, 4));

    Pointer pointer;
    list.OnPointerDown(Vector(10, 100), &pointer);
    // A screen point reaches the same cell through the root and the absolute layout.
    screen.root.OnPointerUp(Vector(110, 300), &pointer);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(log, (std::vector<std::string>{"c.Down(10,4)", "c.Up(10,4)"}));

    // Cells follow each other beyond the list's own height too.
    screen.top.addChild(&tall, Rectangle(Vector(0, 0), Vector(50, 500)));
    tall.addChild(&d);
    tall.addChild(&e);
    ExpectRect(tall.getChildRectangle(&e), 0, 400, 50, 400);
    // 799 / 400 is cut to row 1. The list is only 500 high, yet the hit test goes by the cells and
    // not by that height.
    EXPECT_EQ(tall.childAtPoint(Vector(1, 799)), &e);
}

TEST(GuiLayouts, RemovingTheFirstListChildMovesTheOthersUp)
{
    std::vector<std::string> log;
    Probe a("a", &log), b("b", &log), c("c", &log);
    VerticalWidgetList list;
    Screen screen;
    screen.top.addChild(&list, Rectangle(Vector(100, 200), Vector(300, 500)));
    list.addChild(&a);
    list.addChild(&b);
    list.addChild(&c);

    // Removal must also renumber the records of the children behind the gap, because a cell's
    // place is computed from its index.
    list.removeChild(&a);
    EXPECT_EQ(a.parent, nullptr);
    EXPECT_EQ(a.layoutData, nullptr);
    ASSERT_EQ(list.getChildren(), (std::vector<Widget*>{&b, &c}));
    // The record is a WidgetListData only while the widget belongs to a list, which makes the cast
    // valid here.
    EXPECT_EQ(static_cast<WidgetListData*>(b.layoutData)->index, 0u);
    EXPECT_EQ(static_cast<WidgetListData*>(c.layoutData)->index, 1u);
    ExpectRect(list.getChildRectangle(&b), 100, 200, 300, 48);
    ExpectRect(list.getChildRectangle(&c), 100, 248, 300, 48);

    // A new child takes the next free cell.
    list.addChild(&a);
    // The index is the number of children before the addition, so the returning widget goes last
    // and does not regain its old cell.
    EXPECT_EQ(static_cast<WidgetListData*>(a.layoutData)->index, 2u);

    list.clearChildren();
    EXPECT_TRUE(list.getChildren().empty());
    for (Probe* p : {&a, &b, &c})
    {
        EXPECT_EQ(p->parent, nullptr);
        EXPECT_EQ(p->layoutData, nullptr);
    }
}

// Cutting toward zero makes the first cell reach left of the list: -47.9 / 48 becomes 0 and picks
// a, while -50 / 48 becomes -1 and picks nothing. On the right, 96 / 48 is 2, one past the last
// index.
TEST(GuiLayouts, HorizontalListTruncatesTowardZero)
{
    std::vector<std::string> log;
    Probe a("a", &log), b("b", &log), f("f", &log);
    HorizontalWidgetList list(48), flat(0);
    Screen screen;
    screen.top.addChild(&list, Rectangle(Vector(20, 30), Vector(400, 60)));
    list.addChild(&a);
    list.addChild(&b);

    ExpectRect(list.getChildRectangle(&b), 68, 30, 48, 60);
    struct Case
    {
        float x;
        Widget* expected;
    } cases[] = {
        {-10, &a}, {-47.9f, &a}, {-50, nullptr}, {0, &a},          {47.9f, &a},
        {48, &b},  {95.9f, &b},  {96, nullptr},  {1e30f, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.childAtPoint(Vector(c.x, 5)), c.expected) << "x = " << c.x;
    EXPECT_EQ(list.transform(&b, Vector(50, 7)), Vector(2, 7));

    // A list with cells of no size holds nothing (and must not divide its way into trouble).
    screen.top.addChild(&flat, Rectangle(Vector(0, 0), Vector(10, 10)));
    flat.addChild(&f);
    EXPECT_EQ(flat.childAtPoint(Vector(5, 5)), nullptr);
}

TEST(GuiLayouts, GridSpansCellsInsetBySpacing)
{
    std::vector<std::string> log;
    Probe wide("wide", &log), corner("corner", &log), last("last", &log);
    GridLayout grid(4, 3, Vector(5, 5));
    Screen screen;
    screen.top.addChild(&grid, Rectangle(Vector(0, 0), Vector(400, 300)));
    // The second coordinate names the last cell covered, itself included. Cells are 100 by 100, so
    // columns 1 to 3 span 100 to 400, and the spacing of 5 on each side leaves 105 to 395.
    grid.addChild(&wide, At(false, 1, false, 0), At(true, 0, false, 0));
    // Passes a ready record instead of two coordinates. Equal start and end cells cover a single
    // cell.
    grid.addChild(&corner, GridLayoutData(At(false, 0, false, 1), At(false, 0, false, 1)));
    // Counted from the end in both directions, this is column 3 of row 2, whose corner at (300,
    // 200) is then inset by 5.
    grid.addChild(&last, At(true, 0, true, 0), At(true, 0, true, 0));

    ExpectRect(grid.getChildRectangle(&wide), 105, 5, 290, 90);
    ExpectRect(grid.getChildRectangle(&corner), 5, 105, 90, 90);
    ExpectRect(grid.getChildRectangle(&last), 305, 205, 90, 90);

    EXPECT_EQ(grid.childAtPoint(Vector(200, 50)), &wide);
    EXPECT_EQ(grid.childAtPoint(Vector(102, 50)), nullptr); // in the spacing
    EXPECT_EQ(grid.childAtPoint(Vector(105, 50)), nullptr); // on the edge
    EXPECT_EQ(grid.childAtPoint(Vector(50, 150)), &corner);

    Pointer pointer;
    // The child's corner at (105, 5) is subtracted from the point, so the inset counts in the
    // child's local coordinates too.
    grid.OnPointerMove(Vector(110, 10), &pointer);
    EXPECT_EQ(log, (std::vector<std::string>{"wide.Move(5,5)"}));
}

// Child rectangles are on the screen while hit tests take points local to the grid. A grid away
// from the origin shows a mix-up of the two, which one at (0, 0) would hide.
TEST(GuiLayouts, GridOffsetByItsOwnPositionTakesLocalPoints)
{
    std::vector<std::string> log;
    Probe cell("cell", &log);
    GridLayout grid(2, 2, Vector(0, 0));
    Screen screen;
    screen.top.addChild(&grid, Rectangle(Vector(100, 50), Vector(200, 100)));
    grid.addChild(&cell, At(false, 1, false, 1), At(false, 1, false, 1));
    ExpectRect(grid.getChildRectangle(&cell), 200, 100, 100, 50);
    // Local (150, 75) is screen (250, 125), inside the cell at its local (50, 25).
    EXPECT_EQ(grid.childAtPoint(Vector(150, 75)), &cell);
    EXPECT_EQ(grid.transform(&cell, Vector(150, 75)), Vector(50, 25));
    // The same spot given in screen coordinates misses, because locally the cell spans only 100 to
    // 200 by 50 to 100.
    EXPECT_EQ(grid.childAtPoint(Vector(250, 125)), nullptr);
}

// Drawing runs from the last child to the first, so the first added is painted on top. The hit
// test prefers that same child, which keeps the visible widget and the one that gets the pointer
// equal.
TEST(GuiLayouts, OverlappingAbsoluteChildrenFirstAddedWinsAndDrawsLast)
{
    std::vector<std::string> log;
    Probe first("first", &log), second("second", &log);
    AbsoluteLayout layout;
    layout.addChild(&first, Rectangle(Vector(0, 0), Vector(100, 100)));
    layout.addChild(&second, Rectangle(Vector(50, 50), Vector(100, 100)));

    // This point lies in both rectangles, which overlap from 50 to 100 on each axis.
    EXPECT_EQ(layout.childAtPoint(Vector(75, 75)), &first);
    EXPECT_EQ(layout.childAtPoint(Vector(120, 120)), &second);
    EXPECT_EQ(layout.transform(&second, Vector(120, 130)), Vector(70, 80));
    layout.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"second.Draw", "first.Draw"}));
}

// A point must lie strictly inside. The box spans 10 to 40 by 20 to 60, and its four sides and two
// of its corners are tried.
TEST(GuiLayouts, PointsOnEdgesSelectNoChild)
{
    std::vector<std::string> log;
    Probe box("box", &log);
    AbsoluteLayout layout;
    layout.addChild(&box, Rectangle(Vector(10, 20), Vector(30, 40)));
    const Vector edges[] = {Vector(10, 30), Vector(40, 30), Vector(20, 20),
                            Vector(20, 60), Vector(10, 20), Vector(40, 60)};
    for (Vector p : edges)
        EXPECT_EQ(layout.childAtPoint(p), nullptr) << p.x << "," << p.y;
    EXPECT_EQ(layout.childAtPoint(Vector(10.01f, 20.01f)), &box);

    Pointer pointer;
    // With no child under the point the operation is dropped without a call to the probe.
    layout.OnPointerDown(Vector(10, 30), &pointer);
    layout.OnPointerDown(Vector(500, 500), &pointer); // covered by no child
    EXPECT_TRUE(log.empty());
}

// Each setter changes its half of the record and keeps the other: the size stays (30, 40) after
// the move, and the position stays (100, 200) after the resize.
TEST(GuiLayouts, AbsoluteChildRecordsCanBeMovedAndResized)
{
    std::vector<std::string> log;
    Probe box("box", &log);
    AbsoluteLayout layout;
    layout.addChild(&box, Rectangle(Vector(10, 20), Vector(30, 40)));
    layout.setChildPosition(&box, Vector(100, 200));
    ExpectRect(layout.getChildRectangle(&box), 100, 200, 30, 40);
    layout.setChildSize(&box, Vector(5, 6));
    ExpectRect(layout.getChildRectangle(&box), 100, 200, 5, 6);

    layout.removeChild(&box);
    EXPECT_EQ(box.parent, nullptr);
    EXPECT_EQ(box.layoutData, nullptr);
    EXPECT_TRUE(layout.getChildren().empty());
}

TEST(GuiLayouts, RelativeLayoutScalesFractionsByItsSize)
{
    std::vector<std::string> log;
    Probe left("left", &log), right("right", &log);
    // Declared before the layout and root that hold it, so it is destroyed after them.
    RelativeLayout rel;
    // The root answers with the screen size, which is (0, 0) without a video mode; give the
    // relative layout a known size through an absolute layout at the origin instead.
    AbsoluteLayout top;
    WidgetRoot root;
    root.setContent(&top);
    top.addChild(&rel, Rectangle(Vector(0, 0), Vector(800, 400)));
    rel.addChild(&left, Rectangle(Vector(0, 0), Vector(0.5f, 1)));
    rel.addChild(&right, Rectangle(Vector(0.5f, 0.25f), Vector(0.25f, 0.5f)));

    // Fractions of 800 by 400: 0.5 and 0.25 give the corner (400, 100), and 0.25 and 0.5 give the
    // size (200, 200).
    ExpectRect(rel.getChildRectangle(&right), 400, 100, 200, 200);
    EXPECT_EQ(rel.childAtPoint(Vector(100, 100)), &left);
    EXPECT_EQ(rel.childAtPoint(Vector(500, 200)), &right);
    EXPECT_EQ(rel.childAtPoint(Vector(700, 50)), nullptr);
    // Children that share an edge leave a line between them that belongs to neither, since x = 400
    // is strictly inside neither of them.
    EXPECT_EQ(rel.childAtPoint(Vector(400, 200)), nullptr); // on both edges
    EXPECT_EQ(rel.transform(&right, Vector(500, 200)), Vector(100, 100));

    Pointer pointer;
    root.OnPointerDown(Vector(450, 150), &pointer);
    // Like the absolute layout, this one draws the last added child first.
    rel.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"right.Down(50,50)", "right.Draw", "left.Draw"}));

    // Without an area the layout holds no point.
    top.setChildSize(&rel, Vector(0, 0));
    // The layout now has no width or height to take fractions of, so even a point between 0 and 1
    // must find no child.
    EXPECT_EQ(rel.childAtPoint(Vector(0.5f, 0.5f)), nullptr);
}

TEST(GuiLayouts, NestedTwoDeepGetsOwnLocalPointAndScreenRectangle)
{
    std::vector<std::string> log;
    Probe a("a", &log), b("b", &log);
    HorizontalWidgetList row(60);
    GridLayout grid(2, 1, Vector(10, 10));
    Screen screen;
    screen.top.addChild(&grid, Rectangle(Vector(100, 50), Vector(400, 120)));
    grid.addChild(&row, At(false, 1, false, 0), At(false, 1, false, 0));
    row.addChild(&a);
    row.addChild(&b);

    // Grid cell 1 is at x 300..500; inset by 10 it is (310, 60) size (180, 100).
    // Row cell 1 is then at (370, 60) size (60, 100).
    screen.root.Draw();
    // Each level adds its offset: 100 for the grid, 200 for its column, 10 for the spacing and 60
    // for the row's first cell make 370.
    ExpectRect(b.drawnAt, 370, 60, 60, 100);
    ExpectRect(a.drawnAt, 310, 60, 60, 100);

    Pointer pointer;
    // The same offsets are taken off on the way down, one per layout: 375 - 370 is 5 and 90 - 60
    // is 30.
    screen.root.OnPointerDown(Vector(375, 90), &pointer);
    // One pixel left of the row at 310, so the grid finds no child and nothing is logged.
    screen.root.OnPointerUp(Vector(309, 90), &pointer); // in the grid's spacing
    // Two draws and one press. The assertion ends the test on another count, before the access to
    // log[2] could run past the end.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2], "b.Down(5,30)");
}

// Lists draw in the order of addition, the reverse of the absolute and relative layouts; their
// cells do not overlap.
TEST(GuiLayouts, ListsDrawFirstToLastAndRouteAllFivePointerOperations)
{
    std::vector<std::string> log;
    Probe a("a", &log), b("b", &log);
    VerticalWidgetList list(10);
    Screen screen;
    screen.top.addChild(&list, Rectangle(Vector(0, 0), Vector(100, 100)));
    list.addChild(&a);
    list.addChild(&b);
    list.Draw();
    Pointer pointer;
    list.OnPointerDown(Vector(1, 11), &pointer);
    list.OnPointerUp(Vector(2, 12), &pointer);
    list.OnPointerEnter(Vector(3, 3), &pointer);
    // Enter and leave are routed by the point alone, like the others: b gets a leave without ever
    // having had an enter.
    list.OnPointerLeave(Vector(4, 14), &pointer);
    list.OnPointerMove(Vector(5, 5), &pointer);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Draw", "b.Draw", "b.Down(1,1)", "b.Up(2,2)",
                                             "a.Enter(3,3)", "b.Leave(4,4)", "a.Move(5,5)"}));
}

TEST(GuiLayouts, GridScalarResolvesFromEitherEnd)
{
    // From the end the result is count - 1 - value, so with four cells 0 gives 3 and 3 gives 0.
    // The inner parentheses protect the comma in the braces from the macro.
    EXPECT_FLOAT_EQ((GridScalar{false, 2}).Resolve(4), 2);
    EXPECT_FLOAT_EQ((GridScalar{true, 0}).Resolve(4), 3);
    EXPECT_FLOAT_EQ((GridScalar{true, 3}).Resolve(4), 0);
}

TEST(GuiLayouts, DestroyingALayoutDetachesItsRemainingChildren)
{
    std::vector<std::string> log;
    Probe a("a", &log), b("b", &log), c("c", &log);
    {
        // The inner block destroys the layouts while the probes still live, so their fields can be
        // checked afterwards. The probes are locals, so a layout may detach its children but must
        // not delete them.
        AbsoluteLayout abs;
        VerticalWidgetList list;
        GridLayout grid(1, 1, Vector(0, 0));
        abs.addChild(&a, Rectangle());
        list.addChild(&b);
        grid.addChild(&c, At(false, 0, false, 0), At(false, 0, false, 0));
    }
    for (Probe* p : {&a, &b, &c})
    {
        EXPECT_EQ(p->parent, nullptr);
        EXPECT_EQ(p->layoutData, nullptr);
    }
}

// Each death statement runs in a child process, so a failed call changes nothing here: the widget
// still belongs to the first layout.
TEST(GuiLayoutsDeathTest, AddingAWidgetThatHasAParentIsReported)
{
    std::vector<std::string> log;
    Probe a("a", &log);
    AbsoluteLayout first;
    VerticalWidgetList second;
    first.addChild(&a, Rectangle());
    EXPECT_DEATH(second.addChild(&a), "w->parent == nullptr");
    // The widget has a parent, but not this one, so removal through the wrong layout is stopped as
    // well.
    EXPECT_DEATH(second.removeChild(&a), "w->parent == this");
    first.removeChild(&a);
    // A grid needs at least one column and one row, because its size is divided among them to get
    // the cells.
    EXPECT_DEATH(GridLayout(0, 2, Vector(0, 0)), "columns > 0 && rows > 0");
}
