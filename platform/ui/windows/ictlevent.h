// Control events and their handlers: a window gains or loses the input focus,
// the text of an entry field is edited by the user, an item of a list is
// chosen with Enter or a double click, or the selection of a list changes.
// Handlers attached to a control see its events in the usual order; an
// answer of true ends the event.
#pragma once
#include "ihandler.h"
#include "iwindow.h"

class IControlEvent : public IEvent {
public:
  enum : unsigned long { focusIn = 0x0F01, focusOut = 0x0F02, edited = 0x0F03, entered = 0x0F04, selectionChanged = 0x0F05 };
  IControlEvent(IWindow* window, unsigned long eventId, IWindow* control) : IEvent(window, eventId) {
    setControlWindow(control);
  }
};

// The base of the three: attaching one makes the control report its events.
class IControlEventHandler : public IHandler {
public:
  IHandler& handleEventsFor(IWindow* window) override;
};

class IFocusHandler : public IControlEventHandler {
public:
  bool dispatchHandlerEvent(IEvent& event) override;
protected:
  virtual bool gotFocus(IControlEvent& event);
  virtual bool lostFocus(IControlEvent& event);
};

// Edits of an entry field's text by the user (never by the program).
class IEditHandler : public IControlEventHandler {
public:
  bool dispatchHandlerEvent(IEvent& event) override;
protected:
  virtual bool edit(IControlEvent& event);
};

// Enter or a double click on an item of a combination box or list box, and
// changes of its selection; the user's clicks of a check box are selections too.
class ISelectHandler : public IControlEventHandler {
public:
  bool dispatchHandlerEvent(IEvent& event) override;
protected:
  virtual bool enter(IControlEvent& event);
  virtual bool selected(IControlEvent& event);
};
