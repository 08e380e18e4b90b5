// The widget tree's shared parts: the widget and container bases, the root with its keyboard
// focus, the focus interface and the plain callbacks that controls call.
#pragma once

#include <vector>

#include "core/mathtypes.h"

class Pointer;
class WidgetContainer;
class WidgetRoot;

namespace util
{
template <typename Signature> struct Callback;

// A plain function and its user pointer, copied by value; owns nothing. Controls call it when
// they act (a button on its click). An empty callback must not be called.
template <> struct Callback<void()>
{
    Callback() : function(nullptr), data(nullptr) {}
    Callback(void (*function_)(void*), void* data_) : function(function_), data(data_) {}

    // Calls function(data); calling an empty callback is a broken invariant.
    void operator()() const;
    bool empty() const { return function == nullptr; }

    void (*function)(void*);
    void* data; // not owned
};

// The same with one int argument; the slider reports its value through it.
template <> struct Callback<void(int)>
{
    Callback() : function(nullptr), data(nullptr) {}
    Callback(void (*function_)(void*, int), void* data_) : function(function_), data(data_) {}

    // Calls function(data, value); calling an empty callback is a broken invariant.
    void operator()(int value) const;
    bool empty() const { return function == nullptr; }

    void (*function)(void*, int);
    void* data; // not owned
};
} // namespace util

// One node of the tree. Pointer points arrive measured from the widget's own top-left corner;
// the widget finds its screen rectangle by asking its parent each time it draws.
class Widget
{
public:
    Widget();
    // A widget still in a container detaches itself (removeChild on its parent) first.
    virtual ~Widget();

    // Draws at the rectangle the parent gives; called by the parent's Draw every frame.
    virtual void Draw() = 0;
    // The five pointer operations, routed down by the containers in local coordinates.
    virtual void OnPointerDown(Vector point, Pointer* pointer) = 0;
    virtual void OnPointerUp(Vector point, Pointer* pointer) = 0;
    virtual void OnPointerEnter(Vector point, Pointer* pointer) = 0;
    virtual void OnPointerLeave(Vector point, Pointer* pointer) = 0;
    virtual void OnPointerMove(Vector point, Pointer* pointer) = 0;
    // A key for this widget; modifiers bit 0 is shift. Does nothing unless overridden.
    virtual void OnKeyPress(unsigned int modifiers, int key);

    // The nearest WidgetRoot above this widget (the widget itself is not considered), or null.
    WidgetRoot* GetRoot() const;
    // This widget's screen rectangle, from the parent's getChildRectangle; the widget must be
    // in a container.
    Rectangle GetRectangle();

    WidgetContainer* parent; // not owned; null until a container adopts the widget
    void* layoutData;        // the parent's placement record for this widget, owned by the parent
};

// A widget with children. It offers no addChild: each concrete container has its own.
class WidgetContainer : public Widget
{
public:
    // The children in the container's own order; the container does not own them.
    virtual const std::vector<Widget*>& getChildren() = 0;
    // Where a child lies on the screen, in pixels.
    virtual Rectangle getChildRectangle(Widget* child) = 0;
    // Detaches a child: clears its parent and frees its placement record.
    virtual void removeChild(Widget* child) = 0;

    // Passes the key to every child, in list order.
    void OnKeyPress(unsigned int modifiers, int key) override;
};

// A control that can hold the keyboard focus. Not deleted through this interface.
class Focusable
{
public:
    // Told by the root when the control becomes the focus.
    virtual void OnFocus() = 0;
    // Told by the root when another control (or nothing) takes the focus.
    virtual void OnBlur() = 0;

protected:
    ~Focusable() {}
};

// The top of a tree: one content widget filling the screen, and the keyboard focus.
class WidgetRoot : public WidgetContainer
{
public:
    WidgetRoot();
    // Detaches the content, which is not owned.
    ~WidgetRoot() override;

    // Makes w the only content (parent set, no layout data); an earlier content widget is
    // detached (parent and layout data cleared).
    void setContent(Widget* w);
    // The content widget; there must be one.
    Widget* getContent();

    const std::vector<Widget*>& getChildren() override { return children; }
    // The whole screen, whatever the child.
    Rectangle getChildRectangle(Widget* child) override;
    // Detaches the content; any other widget is a broken invariant.
    void removeChild(Widget* widget) override;

    void Draw() override;
    // Pointer operations go to the content with the point unchanged: the content fills the
    // screen from (0, 0), so screen and local coordinates agree.
    void OnPointerDown(Vector point, Pointer* pointer) override;
    void OnPointerUp(Vector point, Pointer* pointer) override;
    void OnPointerEnter(Vector point, Pointer* pointer) override;
    void OnPointerLeave(Vector point, Pointer* pointer) override;
    void OnPointerMove(Vector point, Pointer* pointer) override;
    // Keys go only to the focused control (when it is a widget), never down the tree.
    void OnKeyPress(unsigned int modifiers, int key) override;

    // Moves the focus: blur the old holder, then focus f. Controls call it when pressed;
    // null clears the focus. Setting the current focus again does nothing.
    void SetFocus(Focusable* f);

    std::vector<Widget*> children; // of Widget*, at most the content, not owned
    Focusable* focus;              // not owned; null when nothing is focused
};
