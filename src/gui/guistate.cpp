// The widget host: input forwarding, the task sweep, the message queue and the widget collector.
#include "gui/guistate.h"

#include <unordered_set>

#include "core/platform.h"
#include "core/pointer.h"
#include "core/vkassert.h"
#include "gui/widget.h"

void MessageReceiver::PushMessage(Message* message)
{
    messages.push_back(message);
}

std::vector<Message*> MessageReceiver::PopMessages()
{
    std::vector<Message*> waiting;
    waiting.swap(messages);
    return waiting;
}

void MessageReceiver::DeleteMessages(std::vector<Message*>& list)
{
    for (Message* message : list)
        delete message;
}

WidgetCollector::~WidgetCollector()
{
    deleteAll();
}

void WidgetCollector::deleteAll()
{
    // A focused control that is about to go must not stay the root's focus: a root that
    // outlives this call would otherwise hand the next key to a deleted widget. The tree is
    // still whole here, so each control can still find its root.
    for (Widget* w : widgets)
    {
        Focusable* f = dynamic_cast<Focusable*>(w);
        WidgetRoot* r = w != nullptr ? w->GetRoot() : nullptr;
        if (f != nullptr && r != nullptr && r->focus == f)
            r->SetFocus(nullptr);
    }

    // Each widget is detached from its children and its parent before it is deleted, so no
    // widget is left pointing at a deleted one whatever the order of the list. A widget
    // listed twice is deleted once.
    std::unordered_set<Widget*> deleted;
    for (Widget* w : widgets)
    {
        if (w == nullptr || !deleted.insert(w).second)
            continue;
        if (WidgetContainer* container = dynamic_cast<WidgetContainer*>(w))
        {
            std::vector<Widget*> children = container->getChildren();
            for (Widget* child : children)
                container->removeChild(child);
        }
        if (w->parent != nullptr)
            w->parent->removeChild(w);
        delete w;
    }
    widgets.clear();
}

GuiState::GuiState(System* system) : State(system), root(nullptr) {}

GuiState::~GuiState() {}

void GuiState::Update(float)
{
    // Swap-remove: a finished task is replaced by the last one, and the same slot is examined
    // again, so one pass removes every finished task.
    size_t i = 0;
    while (i < tasks.size())
    {
        if (tasks[i]->IsFinished())
        {
            delete tasks[i];
            tasks[i] = tasks.back();
            tasks.pop_back();
        }
        else
        {
            i++;
        }
    }
}

void GuiState::Draw()
{
    VK_ASSERT(root != nullptr);
    root->Draw();
}

void GuiState::LeaveState()
{
    for (IAsyncTask* task : tasks)
        task->Cancel();
}

void GuiState::PointerDown(Pointer* pointer)
{
    VK_ASSERT(root != nullptr);
    root->OnPointerDown(pointer->position, pointer);
}

void GuiState::PointerUp(Pointer* pointer)
{
    VK_ASSERT(root != nullptr);
    root->OnPointerUp(pointer->position, pointer);
}

void GuiState::PointerMoved(Pointer* pointer)
{
    VK_ASSERT(root != nullptr);
    root->OnPointerMove(pointer->position, pointer);
}

void GuiState::KeyDown(unsigned int modifiers, int key)
{
    if (key == Platform::KeyEscape)
    {
        OnBack();
        return;
    }
    VK_ASSERT(root != nullptr);
    root->OnKeyPress(modifiers, key);
}

void GuiState::KeyUp(unsigned int, int) {}

void GuiState::OnBack() {}
