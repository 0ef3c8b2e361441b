// Mouse events and handlers. A mouse handler sees the events of the window it
// is attached to before that window (and anything inside it) does: a press
// on a part of a control that the layer does not know as a window of its own
// (the entry field of a combination box, the text area of a multi-line edit)
// is the control's event. Without a handler on the window itself, the nearest
// window up the parent chain that has a mouse handler sees it; a window that
// holds the pointer capture sees every mouse event.
//
// Positions are in the receiving window's lower-left coordinates; the desktop
// position in the desktop's.
#pragma once
#include "ievent.h"
#include "ihandler.h"
#include "igeometry.h"

class IMouseEvent : public IEvent {
public:
  enum : unsigned long {
    mouseMove = 0x0070,
    buttonEvent = 0x0071,      // presses, releases, clicks, double clicks (IMouseClickEvent)
    pointerChange = 0x0038,    // after a move nobody took: which pointer to show (IMousePointerEvent)
  };
  enum : unsigned long { shiftFlag = 1, ctrlFlag = 2, altFlag = 4 };

  IMouseEvent(IWindow* window, unsigned long eventId, const IPoint& position, const IPoint& desktopPosition,
              unsigned long windowUnderPointer, unsigned long modifiers)
      : IEvent(window, eventId), pos_(position), desktop_(desktopPosition), under_(windowUnderPointer),
        mods_(modifiers) {}

  IPoint mousePosition() const { return pos_; }
  IPoint desktopPosition() const { return desktop_; }
  // The handle of the program's window under the pointer; 0 when it is none of them.
  unsigned long windowUnderPointer() const { return under_; }
  bool isShiftKeyDown() const { return mods_ & shiftFlag; }
  bool isCtrlKeyDown() const { return mods_ & ctrlFlag; }
  bool isAltKeyDown() const { return mods_ & altFlag; }

private:
  IPoint pos_, desktop_;
  unsigned long under_;
  unsigned long mods_;
};

// A press, release, click (after a release without movement) or double click
// of a mouse button: 1 left, 2 right, 3 middle.
class IMouseClickEvent : public IMouseEvent {
public:
  enum MouseButton { button1 = 1, button2 = 2, button3 = 3 };
  enum MouseAction { click, doubleClick, down, up };
  IMouseClickEvent(MouseButton button, MouseAction action, const IPoint& position)
      : IMouseEvent(nullptr, buttonEvent, position, position, 0, 0), button_(button), action_(action) {}
  IMouseClickEvent(IWindow* window, MouseButton button, MouseAction action, const IPoint& position,
                   const IPoint& desktopPosition, unsigned long windowUnderPointer, unsigned long modifiers)
      : IMouseEvent(window, buttonEvent, position, desktopPosition, windowUnderPointer, modifiers),
        button_(button), action_(action) {}
  MouseButton mouseButton() const { return button_; }
  MouseAction mouseAction() const { return action_; }

private:
  MouseButton button_;
  MouseAction action_;
};

// Asks which pointer (IPointer numbers) shows over the window; a handler that
// sets one answers true.
class IMousePointerEvent : public IMouseEvent {
public:
  using IMouseEvent::IMouseEvent;
  IMousePointerEvent& setMousePointer(unsigned long pointer) { pointer_ = pointer; return *this; }
  unsigned long mousePointer() const { return pointer_; }
private:
  unsigned long pointer_ = 0;
};

class IMouseHandler : public IHandler {
public:
  IMouseHandler& handleEventsFor(IWindow* window) override;
  bool dispatchHandlerEvent(IEvent& event) override;

protected:
  virtual bool mouseClicked(IMouseClickEvent& event);
  virtual bool mouseMoved(IMouseEvent& event);
  virtual bool mousePointerChange(IMousePointerEvent& event);
};

// The pointer capture: while a window holds it, every mouse event of the
// program goes to that window's handlers.
namespace IMouseCapture {
void capture(IWindow* window);
void release(IWindow* window);          // only when that window holds it
unsigned long holder();                 // the handle of the window that holds it, or 0
}  // namespace IMouseCapture
