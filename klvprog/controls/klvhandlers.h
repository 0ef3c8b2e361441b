// Small handlers that add behaviour to windows: the program's custom message,
// minimise/maximise/restore, a timer, mnemonics and cursor keys, Tab, resize,
// the destroy notification, and the listener of entry-field changes. Each sees its windows' events before their own
// processing; an answer of 1 ends the event.
#pragma once
#include "ihandler.h"
#include "iwindow.h"

// The custom message 4097: parameter 1 a command number, parameter 2 its data.
class KLVCustomMsgHandler : public IHandler {
public:
  enum : unsigned long { customMessage = 0x1001 };
  bool dispatchHandlerEvent(IEvent& event) override;
  virtual int customCommand(unsigned long parameter1, unsigned long parameter2) = 0;
};

class KLVMinMaxHandler : public IHandler {
public:
  virtual KLVMinMaxHandler& startHandling(IWindow* window);
  virtual int minimize(IEvent& event);
  virtual int maximize(IEvent& event);
  virtual int restore(IEvent& event);
  bool dispatchHandlerEvent(IEvent& event) override;
};

// Timer 1 of a window.
class KLVTimerHandler : public IHandler {
public:
  IWindow* timedWindow = nullptr;
  IHandler& startHandling(IWindow* window, unsigned long milliseconds);
  IHandler& stopHandling(IWindow* window);
  virtual int timerExpired(IEvent& event);
  bool dispatchHandlerEvent(IEvent& event) override;
};

// Mnemonics of a window's controls, of its button bar and of one other window;
// Tab, Back-tab and the arrow keys move the focus, and the default push button
// follows the focus. Its owner attaches it.
class KLVMnemonicKeyHandler : public IKeyboardHandler {
public:
  IWindow* buttonBar = nullptr;
  IWindow* otherWindow = nullptr;
  int cursorMovement = 0;

  KLVMnemonicKeyHandler& startHandling(IWindow* window, IWindow* buttonBar, IWindow* other, int cursorMovement);
  // 1 when the key moved the focus.
  int handleCursorMovement(IWindow* keyWindow, IKeyboardEvent& event);
  // States: 0 reached by a mnemonic, 1 reached by a cursor move, 2 being left.
  void buttonSetup(IWindow* window, IWindow* target, int state);

protected:
  bool key(IKeyboardEvent& event) override;
};

// Tab and Back-tab go to the first window, or to the second when the first
// has the focus.
class KLVTabKeyHandler : public IKeyboardHandler {
public:
  IWindow* firstWindow = nullptr;
  IWindow* secondWindow = nullptr;
  KLVTabKeyHandler& startHandling(IWindow* window, IWindow* first, IWindow* second);
protected:
  bool virtualKeyPress(IKeyboardEvent& event) override;
};

// Keeps the window's client one pixel inside the window.
class AResizeHandler : public IResizeHandler {
protected:
  bool windowResize(IResizeEvent& event) override;
};

// Calls destroy() when the platform destroys the window; the event goes on.
class KLVDestroyHandler : public IHandler {
public:
  int stopped = 0;
  IWindow* handledWindow = nullptr;
  IHandler& handleEventsFor(IWindow* window) override;
  bool dispatchHandlerEvent(IEvent& event) override;
  virtual void destroy();
};

class KLVEntryField;

// Told by a notifying entry field that it lost the focus with a valid value;
// the field asks the frame it sits in. Non-zero: the change was taken.
class KLVFieldChangeListener {
public:
  virtual int fieldChanged(KLVEntryField* field) = 0;

protected:
  ~KLVFieldChangeListener() = default;
};
