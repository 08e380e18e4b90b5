// The widget host: a State that hands the frame's input to a widget tree and draws it, with a
// message queue, a collector that owns the screen's widgets and a list of background tasks.
#pragma once

#include <vector>

#include "core/state.h"

class Widget;

// Any message a screen queues for itself; deleted through the virtual destructor.
class Message
{
public:
    virtual ~Message() {}
};

// A plain queue of messages; a mix-in of GuiState.
class MessageReceiver
{
public:
    // Appends; the queue owns the message until it is popped.
    void PushMessage(Message* message);
    // The waiting messages, oldest first; the queue is left empty and the caller owns them.
    std::vector<Message*> PopMessages();
    // Deletes every message of the list; the list itself is left as it was, for the caller
    // to discard.
    void DeleteMessages(std::vector<Message*>& list);

    std::vector<Message*> messages; // of Message*, owned while queued
};

// Owns every widget of one screen and deletes them together. The screen appends each widget
// it creates to widgets.
class WidgetCollector
{
public:
    ~WidgetCollector();
    // Detaches every widget from its parent and its children, then deletes each one once, so
    // the widgets may be listed in any order. Empties the list.
    void deleteAll();

    std::vector<Widget*> widgets; // of Widget*, owned
};

// Work that runs beside a screen; the screen polls it every update and deletes it once done.
class IAsyncTask
{
public:
    // Asks the task to stop; called for every task when the screen is left.
    virtual void Cancel() = 0;
    virtual bool IsFinished() = 0;
    virtual ~IAsyncTask() {}
};

// Base of menu-style screens. A concrete screen builds its widgets (recording them in
// collector), puts them under a WidgetRoot, sets root, and only then becomes current.
class GuiState : public State, public MessageReceiver
{
public:
    explicit GuiState(System* system);
    // Deletes the collected widgets; tasks and messages still listed are not deleted.
    ~GuiState() override;

    // Deletes and removes the tasks that report finished; the step is not used.
    void Update(float seconds) override;
    void Draw() override;
    // Cancels every task, in list order; they stay listed until they report finished.
    void LeaveState() override;
    void PointerDown(Pointer* pointer) override;
    void PointerUp(Pointer* pointer) override;
    void PointerMoved(Pointer* pointer) override;
    // Escape goes to OnBack; every other key to the tree's root.
    void KeyDown(unsigned int modifiers, int key) override;
    void KeyUp(unsigned int modifiers, int key) override;
    // Escape on this screen; does nothing unless a screen overrides it (to go back, say).
    virtual void OnBack();

    Widget* root; // not owned (the collector owns it); null until the screen sets it
    WidgetCollector collector;
    std::vector<IAsyncTask*> tasks; // of IAsyncTask*, owned while they run
};
