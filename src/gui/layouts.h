// Layout containers: absolute and relative placement, rows and columns of equal cells, and
// grids with spans. Each keeps a placement record per child and routes pointer events to the
// child under the point, in that child's own coordinates.
#pragma once

#include <vector>

#include "core/mathtypes.h"
#include "gui/widget.h"

// Placement record of AbsoluteLayout (pixels) and RelativeLayout (fractions of its size).
struct AbsoluteLayoutData
{
    Rectangle rect;
};

// Placement record of the widget lists: the child's place, always equal to its list position.
struct WidgetListData
{
    unsigned int index;
};

// One grid coordinate along one axis, counted from the start or from the end.
struct GridScalar
{
    bool fromEnd;
    unsigned int value;

    // The column or row this names among count ones: {true, 0} is the last.
    float Resolve(unsigned int count) const;
};

struct GridCoord
{
    GridScalar x;
    GridScalar y;
};

// Placement record of GridLayout: the first and last cell covered, both included.
struct GridLayoutData
{
    GridLayoutData() {}
    GridLayoutData(GridCoord from_, GridCoord to_) : from(from_), to(to_) {}

    GridCoord from;
    GridCoord to;
};

// Children at fixed rectangles given in screen pixels. The rectangles are used as stored,
// not offset by the layout's own position, so the layout belongs at the screen origin (as the
// root's content). The first child added is on top: it is hit first and drawn last.
class AbsoluteLayout : public WidgetContainer
{
public:
    AbsoluteLayout();
    // Frees the records of children still attached and detaches them; deletes no child.
    ~AbsoluteLayout() override;

    // Adopts w at rectangle r (fractions for RelativeLayout); w must have no parent.
    void addChild(Widget* w, Rectangle r);
    // Overwrite the position or the size in w's record.
    void setChildPosition(Widget* w, Vector p);
    void setChildSize(Widget* w, Vector s);

    const std::vector<Widget*>& getChildren() override { return children; }
    Rectangle getChildRectangle(Widget* child) override;
    void removeChild(Widget* widget) override;

    // From the last child added to the first, so the first ends on top.
    void Draw() override;
    void OnPointerDown(Vector point, Pointer* pointer) override;
    void OnPointerUp(Vector point, Pointer* pointer) override;
    void OnPointerEnter(Vector point, Pointer* pointer) override;
    void OnPointerLeave(Vector point, Pointer* pointer) override;
    void OnPointerMove(Vector point, Pointer* pointer) override;

    // A point in this layout's coordinates, measured from the child's top-left corner.
    virtual Vector transform(Widget* child, Vector point);
    // The first child in insertion order whose rectangle holds the point (edges excluded).
    virtual Widget* childAtPoint(Vector point);

    std::vector<Widget*> children; // of Widget*, in insertion order, not owned

protected:
    // The placement record of w, which must be a child of this layout.
    AbsoluteLayoutData* RecordOf(Widget* w);
};

// Children at rectangles given in fractions of the layout's size. Like the absolute layout,
// the result is not offset by the layout's position: it belongs at the screen origin.
class RelativeLayout : public AbsoluteLayout
{
public:
    RelativeLayout();

    Rectangle getChildRectangle(Widget* child) override;
    Vector transform(Widget* child, Vector point) override;
    Widget* childAtPoint(Vector point) override;
};

// A row or column of equal cells, in list order; the place of each child is its index.
class WidgetList : public WidgetContainer
{
public:
    WidgetList();
    // Frees the records of children still attached and detaches them; deletes no child.
    ~WidgetList() override;

    // Appends w in the next cell; w must have no parent.
    void addChild(Widget* w);
    // Detaches every child and frees every record.
    void clearChildren();

    const std::vector<Widget*>& getChildren() override { return children; }
    // Later children move up one cell, so indices stay equal to list positions.
    void removeChild(Widget* widget) override;

    // From first to last.
    void Draw() override;
    void OnPointerDown(Vector point, Pointer* pointer) override;
    void OnPointerUp(Vector point, Pointer* pointer) override;
    void OnPointerEnter(Vector point, Pointer* pointer) override;
    void OnPointerLeave(Vector point, Pointer* pointer) override;
    void OnPointerMove(Vector point, Pointer* pointer) override;

    // The child whose cell holds the point (in this list's coordinates), or null.
    virtual Widget* childAtPoint(Vector point) = 0;
    // A point in this list's coordinates, measured from the child's top-left corner.
    Vector transform(Widget* child, Vector point);

    std::vector<Widget*> children; // of Widget*, in list order, not owned

protected:
    // The child at cell i (the quotient of a coordinate by the cell size, truncated toward
    // zero), or null when there is none.
    Widget* ChildAtCell(float quotient);
    // The cell of w, which must be a child of this list.
    unsigned int IndexOf(Widget* w);
};

// Cells of itemSize pixels side by side, each as tall as the list.
class HorizontalWidgetList : public WidgetList
{
public:
    explicit HorizontalWidgetList(float itemWidth);

    Rectangle getChildRectangle(Widget* child) override;
    Widget* childAtPoint(Vector point) override;

    float itemSize; // cell width in pixels
};

// Cells of itemSize pixels one below the other, each as wide as the list.
class VerticalWidgetList : public WidgetList
{
public:
    VerticalWidgetList();
    explicit VerticalWidgetList(float itemHeight);

    Rectangle getChildRectangle(Widget* child) override;
    Widget* childAtPoint(Vector point) override;

    float itemSize; // cell height in pixels, 48 by default
};

// A grid of equal cells; each child spans a block of cells, inset by the spacing on every side.
class GridLayout : public WidgetContainer
{
public:
    // columns and rows must be at least 1.
    GridLayout(unsigned int columns, unsigned int rows, Vector spacing);
    // Frees the records of children still attached and detaches them; deletes no child.
    ~GridLayout() override;

    // Adopts w over the cells of d (a copy is kept); w must have no parent.
    void addChild(Widget* w, GridLayoutData d);
    void addChild(Widget* w, GridCoord from, GridCoord to);

    const std::vector<Widget*>& getChildren() override { return children; }
    Rectangle getChildRectangle(Widget* child) override;
    void removeChild(Widget* widget) override;

    // From the last child added to the first, so the first ends on top.
    void Draw() override;
    void OnPointerDown(Vector point, Pointer* pointer) override;
    void OnPointerUp(Vector point, Pointer* pointer) override;
    void OnPointerEnter(Vector point, Pointer* pointer) override;
    void OnPointerLeave(Vector point, Pointer* pointer) override;
    void OnPointerMove(Vector point, Pointer* pointer) override;

    // A point in this grid's coordinates, measured from the child's top-left corner.
    virtual Vector transform(Widget* child, Vector point);
    // The first child in insertion order whose rectangle holds the point (edges excluded).
    virtual Widget* childAtPoint(Vector point);

    std::vector<Widget*> children; // of Widget*, in insertion order, not owned
    unsigned int columns;
    unsigned int rows;
    Vector spacing; // inset of each child on every side, in pixels
};
