// Layout containers: placement records, screen rectangles, hit tests and event routing.
#include "gui/layouts.h"

#include <algorithm>

#include "core/vkassert.h"

namespace
{
// The routing rule every layout shares: only the child under the point hears the event, with
// the point measured from that child's top-left corner.
template <class Layout>
void Route(Layout* layout, void (Widget::*operation)(Vector, Pointer*), Vector point,
           Pointer* pointer)
{
    // childAtPoint and transform are virtual where a layout needs its own version, so this one
    // body serves every layout. A point that hits no child drops the event.
    Widget* child = layout->childAtPoint(point);
    if (child == nullptr)
        return;
    // The local point is worked out before the call, and neither child nor layout is touched after
    // it, so a handler may detach its own widget.
    Vector local = layout->transform(child, point);
    (child->*operation)(local, pointer);
}

// Takes w out of a child list and clears its links; the caller frees the record first.
void Detach(std::vector<Widget*>& children, Widget* w)
{
    // remove shifts the remaining children forward without reordering them, which matters because
    // list order decides hits, drawing and list cells.
    children.erase(std::remove(children.begin(), children.end(), w), children.end());
    w->parent = nullptr;
    w->layoutData = nullptr;
}
} // namespace

// With a count of 4, {false, 1} gives 1, {true, 0} gives 4 - 0 - 1 = 3, and {true, 5} gives -2, a
// cell before the grid's start.
float GridScalar::Resolve(unsigned int count) const
{
    // In signed arithmetic, so that a value beyond the count gives a negative cell instead of
    // a wrapped-around huge one.
    long long n = count, v = value;
    return static_cast<float>(fromEnd ? n - v - 1 : v);
}

AbsoluteLayout::AbsoluteLayout() {}

AbsoluteLayout::~AbsoluteLayout()
{
    for (Widget* w : children)
    {
        delete static_cast<AbsoluteLayoutData*>(w->layoutData);
        // With parent cleared, a child deleted after this layout does not call removeChild on it
        // from its own destructor.
        w->parent = nullptr;
        w->layoutData = nullptr;
    }
}

void AbsoluteLayout::addChild(Widget* w, Rectangle r)
{
    // A widget has one parent link and one record slot. Adopting it twice would overwrite both,
    // leaking the first record and leaving the widget listed in its old container.
    VK_ASSERT(w->parent == nullptr);
    AbsoluteLayoutData* data = new AbsoluteLayoutData;
    data->rect = r;
    w->layoutData = data;
    w->parent = this;
    children.push_back(w);
}

AbsoluteLayoutData* AbsoluteLayout::RecordOf(Widget* w)
{
    // layoutData is untyped, so the cast holds only for a record this layout created; another
    // container's child would be read as the wrong type.
    VK_ASSERT(w->parent == this);
    return static_cast<AbsoluteLayoutData*>(w->layoutData);
}

// Drawing and hit tests read the record afresh, so the change needs no further update. On a
// RelativeLayout, p is in fractions.
void AbsoluteLayout::setChildPosition(Widget* w, Vector p)
{
    RecordOf(w)->rect.position = p;
}

void AbsoluteLayout::setChildSize(Widget* w, Vector s)
{
    RecordOf(w)->rect.size = s;
}

Rectangle AbsoluteLayout::getChildRectangle(Widget* child)
{
    return RecordOf(child)->rect;
}

// Also reached from the Widget destructor, when the derived part of the child is already gone, so
// only its base fields may be used here.
void AbsoluteLayout::removeChild(Widget* widget)
{
    delete RecordOf(widget);
    Detach(children, widget);
}

void AbsoluteLayout::Draw()
{
    // The reverse order mirrors the forward search in childAtPoint, so the child drawn on top is
    // the one that gets the pointer. Children must not be added or removed during the walk, which
    // uses live iterators.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->Draw();
}

// RelativeLayout inherits the five handlers unchanged; its own childAtPoint and transform supply
// the conversion from fractions.
void AbsoluteLayout::OnPointerDown(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerDown, point, pointer);
}

void AbsoluteLayout::OnPointerUp(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerUp, point, pointer);
}

void AbsoluteLayout::OnPointerEnter(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerEnter, point, pointer);
}

void AbsoluteLayout::OnPointerLeave(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerLeave, point, pointer);
}

void AbsoluteLayout::OnPointerMove(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerMove, point, pointer);
}

// For a child stored at (100, 50), the point (130, 70) becomes (30, 20).
Vector AbsoluteLayout::transform(Widget* child, Vector point)
{
    return point - RecordOf(child)->rect.position;
}

Widget* AbsoluteLayout::childAtPoint(Vector point)
{
    for (Widget* w : children)
    {
        if (RecordOf(w)->rect.contains(point))
            return w;
    }
    return nullptr;
}

RelativeLayout::RelativeLayout() {}

// In an 800 by 600 layout, a record at (0.25, 0.5) sized (0.5, 0.25) gives a rectangle at (200,
// 300) sized (400, 150). The size is asked for on each call, so children follow a resize.
Rectangle RelativeLayout::getChildRectangle(Widget* child)
{
    Rectangle f = RecordOf(child)->rect;
    Vector size = GetRectangle().size;
    return Rectangle(f.position * size, f.size * size);
}

Vector RelativeLayout::transform(Widget* child, Vector point)
{
    Rectangle f = RecordOf(child)->rect;
    return point - f.position * GetRectangle().size;
}

Widget* RelativeLayout::childAtPoint(Vector point)
{
    Rectangle own = GetRectangle();
    // A layout with no area holds no point (and the division below would not be finite).
    if (!(own.size.x > 0 && own.size.y > 0))
        return nullptr;
    Vector v = point - own.position;
    // The point is turned into fractions once, so each record can be tested as stored instead of
    // being scaled to pixels.
    Vector fraction(v.x / own.size.x, v.y / own.size.y);
    for (Widget* w : children)
    {
        if (RecordOf(w)->rect.contains(fraction))
            return w;
    }
    return nullptr;
}

WidgetList::WidgetList() {}

WidgetList::~WidgetList()
{
    clearChildren();
}

void WidgetList::addChild(Widget* w)
{
    VK_ASSERT(w->parent == nullptr);
    WidgetListData* data = new WidgetListData;
    data->index = static_cast<unsigned int>(children.size());
    w->layoutData = data;
    children.push_back(w);
    w->parent = this;
}

void WidgetList::clearChildren()
{
    // The records are freed in place rather than through removeChild, which would erase from the
    // vector during this walk and renumber the rest each time.
    for (Widget* w : children)
    {
        delete static_cast<WidgetListData*>(w->layoutData);
        w->layoutData = nullptr;
        w->parent = nullptr;
    }
    children.clear();
}

unsigned int WidgetList::IndexOf(Widget* w)
{
    VK_ASSERT(w->parent == this);
    return static_cast<WidgetListData*>(w->layoutData)->index;
}

void WidgetList::removeChild(Widget* widget)
{
    // The index is read before the record is freed. Removing index 1 from 0, 1, 2, 3 turns 2 into
    // 1 and 3 into 2, matching the positions after Detach closes the gap.
    unsigned int index = IndexOf(widget);
    for (Widget* w : children)
    {
        WidgetListData* data = static_cast<WidgetListData*>(w->layoutData);
        if (data->index > index)
            data->index--;
    }
    delete static_cast<WidgetListData*>(widget->layoutData);
    Detach(children, widget);
}

void WidgetList::Draw()
{
    for (Widget* w : children)
        w->Draw();
}

void WidgetList::OnPointerDown(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerDown, point, pointer);
}

void WidgetList::OnPointerUp(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerUp, point, pointer);
}

void WidgetList::OnPointerEnter(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerEnter, point, pointer);
}

void WidgetList::OnPointerLeave(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerLeave, point, pointer);
}

void WidgetList::OnPointerMove(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerMove, point, pointer);
}

// Adding the list's corner gives a screen point, the space getChildRectangle answers in. For a
// list at x 100 with cells 50 wide, child 2 starts at 200, so local x 120 becomes 100 + 120 - 200
// = 20.
Vector WidgetList::transform(Widget* child, Vector point)
{
    return GetRectangle().position + point - getChildRectangle(child).position;
}

Widget* WidgetList::ChildAtCell(float quotient)
{
    // Truncation toward zero maps (-1, 0) to cell 0; the range test comes first so that the
    // conversion to an integer is always defined (a zero cell size gives an infinite quotient).
    if (!(quotient > -1.0f && quotient < static_cast<float>(children.size())))
        return nullptr;
    // The second bound check is needed because a very large count can round up when converted to
    // float. Using i as a list position relies on each record's index matching it.
    size_t i = static_cast<size_t>(static_cast<long long>(quotient));
    return i < children.size() ? children[i] : nullptr;
}

HorizontalWidgetList::HorizontalWidgetList(float itemWidth) : itemSize(itemWidth) {}

Rectangle HorizontalWidgetList::getChildRectangle(Widget* child)
{
    Rectangle own = GetRectangle();
    float offset = static_cast<float>(IndexOf(child)) * itemSize;
    return Rectangle(own.position + Vector(offset, 0), Vector(itemSize, own.size.y));
}

// Only x selects the cell; y is not examined.
Widget* HorizontalWidgetList::childAtPoint(Vector point)
{
    return ChildAtCell(point.x / itemSize);
}

VerticalWidgetList::VerticalWidgetList() : itemSize(48) {}

VerticalWidgetList::VerticalWidgetList(float itemHeight) : itemSize(itemHeight) {}

Rectangle VerticalWidgetList::getChildRectangle(Widget* child)
{
    Rectangle own = GetRectangle();
    float offset = static_cast<float>(IndexOf(child)) * itemSize;
    return Rectangle(own.position + Vector(0, offset), Vector(own.size.x, itemSize));
}

// With 48 pixel cells, y 100 gives about 2.08 and so the third child, whose cell runs from 96 to
// 144.
Widget* VerticalWidgetList::childAtPoint(Vector point)
{
    return ChildAtCell(point.y / itemSize);
}

GridLayout::GridLayout(unsigned int columns_, unsigned int rows_, Vector spacing_)
    : columns(columns_), rows(rows_), spacing(spacing_)
{
    // Both counts are divisors in getChildRectangle.
    VK_ASSERT(columns > 0 && rows > 0);
}

GridLayout::~GridLayout()
{
    for (Widget* w : children)
    {
        delete static_cast<GridLayoutData*>(w->layoutData);
        w->parent = nullptr;
        w->layoutData = nullptr;
    }
}

void GridLayout::addChild(Widget* w, GridLayoutData d)
{
    VK_ASSERT(w->parent == nullptr);
    w->layoutData = new GridLayoutData(d);
    children.push_back(w);
    w->parent = this;
}

void GridLayout::addChild(Widget* w, GridCoord from, GridCoord to)
{
    addChild(w, GridLayoutData(from, to));
}

// With a 400 by 300 grid of 4 columns and 3 rows and spacing (5, 5), a child from column 1 to the
// last column in row 0 starts at (105, 5) and ends at (395, 95), so its size is (290, 90).
Rectangle GridLayout::getChildRectangle(Widget* child)
{
    VK_ASSERT(child->parent == this);
    const GridLayoutData* d = static_cast<GridLayoutData*>(child->layoutData);
    Rectangle own = GetRectangle();
    float cw = own.size.x / static_cast<float>(columns);
    float ch = own.size.y / static_cast<float>(rows);
    Vector start = Vector(d->from.x.Resolve(columns) * cw, d->from.y.Resolve(rows) * ch) + spacing;
    // The last cell is included, so its far edge is the start of the cell after it, hence the + 1.
    Vector end =
        Vector((d->to.x.Resolve(columns) + 1) * cw, (d->to.y.Resolve(rows) + 1) * ch) - spacing;
    return Rectangle(own.position + start, end - start);
}

void GridLayout::removeChild(Widget* widget)
{
    VK_ASSERT(widget->parent == this);
    delete static_cast<GridLayoutData*>(widget->layoutData);
    Detach(children, widget);
}

void GridLayout::Draw()
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->Draw();
}

void GridLayout::OnPointerDown(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerDown, point, pointer);
}

void GridLayout::OnPointerUp(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerUp, point, pointer);
}

void GridLayout::OnPointerEnter(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerEnter, point, pointer);
}

void GridLayout::OnPointerLeave(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerLeave, point, pointer);
}

void GridLayout::OnPointerMove(Vector point, Pointer* pointer)
{
    Route(this, &Widget::OnPointerMove, point, pointer);
}

Vector GridLayout::transform(Widget* child, Vector point)
{
    return GetRectangle().position + point - getChildRectangle(child).position;
}

Widget* GridLayout::childAtPoint(Vector point)
{
    // getChildRectangle answers in screen pixels, so the point is moved there first. The inset
    // strips between children belong to no child: with spacing 5, neighbours are 10 pixels apart
    // and a press between them is dropped.
    Vector screen = GetRectangle().position + point;
    for (Widget* w : children)
    {
        if (getChildRectangle(w).contains(screen))
            return w;
    }
    return nullptr;
}
