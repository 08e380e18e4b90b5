// The widget tree's shared parts: parent links, the root's content and its keyboard focus.
#include "gui/widget.h"

#include "core/platform.h"
#include "core/vkassert.h"

namespace util
{
void Callback<void()>::operator()() const
{
    VK_ASSERT(function != nullptr);
    function(data);
}

void Callback<void(int)>::operator()(int value) const
{
    VK_ASSERT(function != nullptr);
    function(data, value);
}
} // namespace util

Widget::Widget() : parent(nullptr), layoutData(nullptr) {}

// A widget deleted while still in a container leaves it first, so that the container never
// reads or writes through a deleted child later (its destructor, a draw, a key).
Widget::~Widget()
{
    if (parent != nullptr)
        parent->removeChild(this);
}

void Widget::OnKeyPress(unsigned int, int) {}

WidgetRoot* Widget::GetRoot() const
{
    for (Widget* w = parent; w != nullptr; w = w->parent)
    {
        if (WidgetRoot* root = dynamic_cast<WidgetRoot*>(w))
            return root;
    }
    return nullptr;
}

Rectangle Widget::GetRectangle()
{
    VK_ASSERT(parent != nullptr);
    return parent->getChildRectangle(this);
}

void WidgetContainer::OnKeyPress(unsigned int modifiers, int key)
{
    // A copy, so that a child reacting to the key cannot invalidate the walk.
    std::vector<Widget*> children = getChildren();
    for (Widget* child : children)
        child->OnKeyPress(modifiers, key);
}

WidgetRoot::WidgetRoot() : focus(nullptr) {}

WidgetRoot::~WidgetRoot()
{
    for (Widget* w : children)
        w->parent = nullptr;
    children.clear();
}

void WidgetRoot::setContent(Widget* w)
{
    // The old content leaves the tree, so that it can be placed elsewhere and the collector
    // does not detach it from a root that no longer lists it.
    for (Widget* old : children)
    {
        if (old != w)
        {
            old->parent = nullptr;
            old->layoutData = nullptr;
        }
    }
    children.clear();
    children.push_back(w);
    w->parent = this;
    w->layoutData = nullptr;
}

Widget* WidgetRoot::getContent()
{
    VK_ASSERT(!children.empty());
    return children[0];
}

Rectangle WidgetRoot::getChildRectangle(Widget*)
{
    return Rectangle(Vector(0, 0), Platform::GetSize());
}

void WidgetRoot::removeChild(Widget* widget)
{
    VK_ASSERT_MSG(!children.empty() && children[0] == widget, "children[0] == widget");
    widget->parent = nullptr;
    children.erase(children.begin());
}

// An empty root (content not set yet, or removed) draws and hears nothing.
void WidgetRoot::Draw()
{
    if (!children.empty())
        children[0]->Draw();
}

void WidgetRoot::OnPointerDown(Vector point, Pointer* pointer)
{
    if (!children.empty())
        children[0]->OnPointerDown(point, pointer);
}

void WidgetRoot::OnPointerUp(Vector point, Pointer* pointer)
{
    if (!children.empty())
        children[0]->OnPointerUp(point, pointer);
}

void WidgetRoot::OnPointerEnter(Vector point, Pointer* pointer)
{
    if (!children.empty())
        children[0]->OnPointerEnter(point, pointer);
}

void WidgetRoot::OnPointerLeave(Vector point, Pointer* pointer)
{
    if (!children.empty())
        children[0]->OnPointerLeave(point, pointer);
}

void WidgetRoot::OnPointerMove(Vector point, Pointer* pointer)
{
    if (!children.empty())
        children[0]->OnPointerMove(point, pointer);
}

void WidgetRoot::OnKeyPress(unsigned int modifiers, int key)
{
    if (Widget* target = dynamic_cast<Widget*>(focus))
        target->OnKeyPress(modifiers, key);
}

void WidgetRoot::SetFocus(Focusable* f)
{
    if (f == focus)
        return;
    if (focus != nullptr)
        focus->OnBlur();
    focus = f;
    if (f != nullptr)
        f->OnFocus();
}
