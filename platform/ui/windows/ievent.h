// Events of the window layer. Message numbers are the window system's; a
// handler sees an event before the window's own processing.
#pragma once
#include "igeometry.h"

class IWindow;

// One word of event data, read whole, as its two 16-bit halves, or as a pointer.
class IEventData {
public:
  constexpr IEventData(unsigned long value = 0) : v_(value) {}
  constexpr IEventData(unsigned int value) : v_(value) {}
  constexpr IEventData(long value) : v_(static_cast<unsigned long>(value)) {}
  constexpr IEventData(int value) : v_(static_cast<unsigned long>(static_cast<long>(value))) {}
  explicit IEventData(const void* p) : v_(reinterpret_cast<unsigned long>(p)) {}
  constexpr IEventData(unsigned short low, unsigned short high) : v_((unsigned long)high << 16 | low) {}
  constexpr unsigned long asUnsignedLong() const { return v_; }
  constexpr unsigned short number1() const { return v_ & 0xFFFF; }
  constexpr unsigned short number2() const { return (v_ >> 16) & 0xFFFF; }
  constexpr unsigned short lowNumber() const { return number1(); }
  constexpr unsigned short highNumber() const { return number2(); }
  void* asPointer() const { return reinterpret_cast<void*>(v_); }
private:
  unsigned long v_;
};
using IEventParameter1 = IEventData;
using IEventParameter2 = IEventData;

class IEvent {
public:
  // Message numbers.
  enum : unsigned long {
    destroy = 0x0002,
    size = 0x0007,
    command = 0x0020,
    systemCommand = 0x0021,
    paint = 0x0023,
    timer = 0x0024,
    close = 0x0029,
    character = 0x007A,
    adjustWindowPosition = 0x0056,
    menuInit = 0x0031,   // a submenu is about to be shown: parameter 1 its id
    user = 0x1000,
  };

  IEvent(IWindow* window, unsigned long eventId, IEventData p1 = 0, IEventData p2 = 0)
      : window_(window), control_(window), id_(eventId), p1_(p1), p2_(p2) {}
  virtual ~IEvent() = default;

  unsigned long eventId() const { return id_; }
  IEventData parameter1() const { return p1_; }
  IEventData parameter2() const { return p2_; }
  // The window whose handlers see the event, and the window it came from.
  IWindow* window() const { return window_; }
  IWindow* dispatchingWindow() const { return window_; }
  IWindow* controlWindow() const { return control_; }
  IEvent& setControlWindow(IWindow* w) { control_ = w; return *this; }
  IEvent& setWindow(IWindow* w) { window_ = w; return *this; }

  IEventData result() const { return result_; }
  IEvent& setResult(IEventData r) { result_ = r; return *this; }

private:
  IWindow* window_;
  IWindow* control_;
  unsigned long id_;
  IEventData p1_, p2_;
  IEventData result_;
};

// A command (or system command): parameter 1 holds the command id, parameter 2
// the source in its low half. escapeKeySource: the Quit a dialog's Esc sends,
// so that a window can tell cancelling from quitting.
class ICommandEvent : public IEvent {
public:
  enum Source { unknownSource = 0, pushButtonSource = 1, menuSource = 2, acceleratorSource = 3, otherSource = 4,
                escapeKeySource = 5 };
  // System command numbers.
  enum : unsigned long { sysSize = 0x8000, sysMove = 0x8001, sysMinimize = 0x8002, sysMaximize = 0x8003,
                         sysClose = 0x8004, sysRestore = 0x8008 };

  explicit ICommandEvent(const IEvent& e) : IEvent(e) {}
  unsigned long commandId() const { return parameter1().number1(); }
  Source source() const { return static_cast<Source>(parameter2().number1()); }
  bool isFromAccelerator() const { return source() == acceleratorSource; }
};

// Window position record handed (by address, in parameter 1) with the frame's
// position adjustment event.
struct IWindowPositionRecord {
  enum : unsigned long { sizeFlag = 0x0001, moveFlag = 0x0002, minimizeFlag = 0x0400,
                         maximizeFlag = 0x0800, restoreFlag = 0x1000 };
  unsigned long flags = 0;
  long cy = 0, cx = 0, y = 0, x = 0;
};

class IResizeEvent : public IEvent {
public:
  IResizeEvent(IWindow* w, ISize oldSize, ISize newSize) : IEvent(w, IEvent::size), old_(oldSize), new_(newSize) {}
  ISize oldSize() const { return old_; }
  ISize newSize() const { return new_; }
private:
  ISize old_, new_;
};

class IKeyboardEvent : public IEvent {
public:
  // The window system's virtual key numbers.
  enum VirtualKey {
    noKey = 0, backSpace = 5, tab = 6, backTab = 7, newLine = 8, shift = 9, ctrl = 10, alt = 11,
    altGraf = 12, pause = 13, capsLock = 14, esc = 15, space = 16, pageUp = 17, pageDown = 18,
    end = 19, home = 20, left = 21, up = 22, right = 23, down = 24, printScreen = 25, insert = 26,
    deleteKey = 27, scrollLock = 28, numLock = 29, enter = 30, sysRq = 31,
    f1 = 32, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12
  };
  enum : unsigned long { shiftFlag = 1, ctrlFlag = 2, altFlag = 4 };

  IKeyboardEvent(IWindow* w, bool release, unsigned long modifiers, VirtualKey vk, char ch, bool repeat = false)
      : IEvent(w, IEvent::character), release_(release), mods_(modifiers), vk_(vk), ch_(ch), repeat_(repeat) {}

  bool isUpTransition() const { return release_; }
  bool isRepeat() const { return repeat_; }
  bool isShiftDown() const { return mods_ & shiftFlag; }
  bool isCtrlDown() const { return mods_ & ctrlFlag; }
  bool isAltDown() const { return mods_ & altFlag; }
  bool isVirtual() const { return vk_ != noKey; }
  VirtualKey virtualKey() const { return vk_; }
  bool isCharacter() const { return ch_ != 0; }
  char character() const { return ch_; }
  // A key the platform's conventions class as a mnemonic: Alt with a character.
  bool isMnemonic() const { return isAltDown() && isCharacter() && !release_; }

private:
  bool release_;
  unsigned long mods_;
  VirtualKey vk_;
  char ch_;
  bool repeat_;
};
