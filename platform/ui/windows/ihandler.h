// Handlers: objects attached to windows that see the windows' events before
// the windows' own processing. The handler attached last sees an event first;
// an answer of true ends the processing of the event.
#pragma once
#include <vector>
#include "ievent.h"

class IWindow;

class IHandler {
public:
  IHandler();
  virtual ~IHandler();   // detaches from every window
  IHandler(const IHandler&) = delete;
  IHandler& operator=(const IHandler&) = delete;

  virtual IHandler& handleEventsFor(IWindow* window);
  virtual IHandler& stopHandlingEventsFor(IWindow* window);
  IHandler& enable(bool on = true) { enabled_ = on; return *this; }
  IHandler& disable() { return enable(false); }
  bool isEnabled() const { return enabled_; }
  bool isHandling(const IWindow* window) const;

  // The layer's dispatcher calls this; handler classes override it.
  virtual bool dispatchHandlerEvent(IEvent& event) = 0;

private:
  friend struct IWindowRecordAccess;
  std::vector<unsigned long> handles_;   // windows it is attached to
  bool enabled_ = true;
};

class ICommandHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent& event) override;
protected:
  // Non-zero: the command was handled.
  virtual int command(ICommandEvent& event);
  virtual int systemCommand(ICommandEvent& event);
};

class IKeyboardHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent& event) override;
protected:
  // Presses and releases; by default a press goes on to virtualKeyPress or
  // characterKeyPress.
  virtual bool key(IKeyboardEvent& event);
  virtual bool virtualKeyPress(IKeyboardEvent& event);
  virtual bool characterKeyPress(IKeyboardEvent& event);
};

class IResizeHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent& event) override;
protected:
  virtual bool windowResize(IResizeEvent& event);
};

// Sees a submenu of the window's menu bar just before it is shown, so that its
// items can be built afresh.
class IMenuHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent& event) override;
protected:
  // True ends the processing (the menu is shown as it stands either way).
  virtual bool menuShowing(unsigned long submenuId);
};
