// IWindow: a window of the window system. Each framework window object owns
// (or wraps) one widget; windows are made and used on the main thread only,
// except postEvent, which any thread may call.
//
// Coordinates are the window system's: origin at the lower left, y upward, a
// child's position relative to its parent's lower left corner (a frame's to
// the desktop's). When the program resizes a window, its children keep their
// distance to its bottom edge. A dialog's client and a view port's scrolled
// window, resized by their frame (the user), keep their children at the top
// left: the children's coordinates stay those of the size the program gave.
#pragma once
#include <memory>
#include <vector>
#include "icolor.h"
#include "ievent.h"
#include "igeometry.h"
#include "istring.h"

class QWidget;
class IFont;
class IAcceleratorTable;
class IHandler;

// Window style bits, combined with |.
class IWindowStyle {
public:
  constexpr IWindowStyle() = default;
  constexpr explicit IWindowStyle(unsigned long bits) : bits_(bits) {}
  constexpr unsigned long asUnsignedLong() const { return bits_; }
  friend constexpr IWindowStyle operator|(IWindowStyle a, IWindowStyle b) { return IWindowStyle(a.bits_ | b.bits_); }
  friend constexpr IWindowStyle operator&(IWindowStyle a, IWindowStyle b) { return IWindowStyle(a.bits_ & b.bits_); }
  constexpr IWindowStyle operator~() const { return IWindowStyle(~bits_); }
  friend constexpr bool operator==(IWindowStyle a, IWindowStyle b) { return a.bits_ == b.bits_; }
  constexpr bool has(IWindowStyle s) const { return s.bits_ && (bits_ & s.bits_) == s.bits_; }
private:
  unsigned long bits_ = 0;
};

class IWindow {
public:
  using Style = IWindowStyle;
  static constexpr Style noStyle{0};
  static constexpr Style visible{0x80000000};
  static constexpr Style disabled{0x40000000};
  static constexpr Style clipChildren{0x20000000};
  static constexpr Style clipSiblings{0x10000000};
  static constexpr Style group{0x00010000};
  static constexpr Style tabStop{0x00020000};

  // Dialog codes: what kind of dialog item a window is (bits).
  enum DialogCode : unsigned long {
    dlgEntryField = 0x0001, dlgButton = 0x0002, dlgRadioButton = 0x0004, dlgStatic = 0x0008,
    dlgDefault = 0x0010, dlgPushButton = 0x0020, dlgCheckBox = 0x0040, dlgScrollBar = 0x0080,
    dlgMenu = 0x0100, dlgMultiLineEntry = 0x0400
  };
  // The dialog-item enumeration, from a window within its frame.
  enum DialogItem { nextTabItem, previousTabItem, nextGroupItem, previousGroupItem };
  // The window system's alarm sounds.
  enum Alarm { note = 0, warning = 1, error = 2 };

  IWindow();
  explicit IWindow(QWidget* widget);           // wrap an existing widget (not owned)
  // Wrap the child (at any depth) of parent that has this window id, such as a
  // control of a dialog template; IInvalidParameter when there is none.
  IWindow(unsigned long id, IWindow* parent);
  virtual ~IWindow();                          // destroys the platform window it owns
  IWindow(const IWindow&) = delete;
  IWindow& operator=(const IWindow&) = delete;

  QWidget* widget() const { return widget_; }
  // A number naming the platform window, valid across threads; 0 without one.
  unsigned long handle() const { return handle_; }
  bool isValid() const { return widget_ != nullptr; }
  unsigned long id() const;
  IWindow& setId(unsigned long id);

  // Family.
  IWindow* parent() const;
  IWindow* owner() const;
  IWindow& setOwner(IWindow* owner);
  std::vector<IWindow*> children() const;      // in their order; wrapped on demand
  IWindow* windowWithId(unsigned long id) const;   // a descendant with that id, or null
  IWindow* frameWindow() const;                // the top-level window that holds it
  bool isDescendantOf(const IWindow* ancestor) const;

  // Geometry.
  IPoint position() const;
  ISize size() const;
  IRectangle rect() const;
  virtual IWindow& moveTo(const IPoint& bottomLeft);
  virtual IWindow& sizeTo(const ISize& size);      // keeps the lower left corner
  virtual IWindow& moveSizeTo(const IRectangle& rect);
  ISize minimumSize() const;
  IWindow& setMinimumSize(const ISize& size);

  // State.
  virtual IWindow& show(bool on = true);
  IWindow& hide() { return show(false); }
  // Above its sibling windows.
  IWindow& positionOnTop();
  bool isVisible() const;
  IWindow& enable(bool on = true);
  IWindow& disable() { return enable(false); }
  bool isEnabled() const;
  IWindow& setFocus();
  bool hasFocus() const;
  IWindow& disableUpdate();
  IWindow& enableUpdate();
  IWindow& refresh();
  unsigned long style() const;
  bool hasStyle(Style s) const { return Style(style()).has(s); }
  unsigned long dialogCode() const;
  // The window's class: its dialog-template class (STATIC, BUTTON, ...), or
  // NOTEBOOK, CANVAS, FRAME for those windows of the layer; empty otherwise.
  IString className() const;
  // The mnemonic character (after '~' in the text), lower case, or 0.
  char mnemonic() const;
  // The next item of the dialog enumeration among the windows of a dialog (by
  // default the top-level window that holds this one), or null.
  IWindow* nextDialogItem(DialogItem kind, const IWindow* dialog = nullptr) const;

  // Text, colours, fonts.
  virtual IString text() const;
  virtual IWindow& setText(const IString& text);
  IColor backgroundColor() const;
  IWindow& setBackgroundColor(const IColor& color);
  IColor foregroundColor() const;
  IWindow& setForegroundColor(const IColor& color);
  // The window's font (its children that keep the default take it too).
  IWindow& setFont(const IFont& font);
  // The size of a text drawn in the window's font.
  ISize textExtent(const IString& text) const;

  // Events. postEvent may be called from any thread; the event is queued and
  // handled on the main thread (dropped when the window is gone by then).
  void postEvent(unsigned long eventId, IEventData p1 = 0, IEventData p2 = 0) const;
  static void postEvent(unsigned long handle, unsigned long eventId, IEventData p1, IEventData p2);
  // Dispatch now (from another thread: on the main thread, waiting for it).
  IEventData sendEvent(unsigned long eventId, IEventData p1 = 0, IEventData p2 = 0);
  // Timer events (id in parameter 1) every period milliseconds.
  bool startTimer(unsigned long timerId, unsigned long milliseconds);
  bool stopTimer(unsigned long timerId);

  // Delete this object when its platform window is destroyed.
  IWindow& setAutoDeleteObject(bool on = true);
  bool autoDeleteObject() const;

  // The accelerator table (owned copy), or null.
  IWindow& setAcceleratorTable(const IAcceleratorTable* table);
  const IAcceleratorTable* acceleratorTable() const;

  // Handlers attached to this window, most recent last.
  std::vector<IHandler*> handlers() const;

  static IWindow* desktopWindow();             // owner of last resort; has no widget
  // The desktop's children that are this program's windows, in the
  // platform's order.
  static std::vector<IWindow*> topLevelWindows();
  // The framework object of the active top-level window, a wrapper made for a
  // widget that has none, or null when no window is active.
  static IWindow* activeWindow();
  // The framework object that owns a widget (or the window of a handle), or null.
  static IWindow* windowWithHandle(QWidget* widget);
  static IWindow* windowWithHandle(unsigned long handle);
  static IWindow* focusWindow();               // the window with the keyboard focus, or null
  static unsigned long focusWindowHandle();
  // A point of one window in another's lower-left coordinates (null: the desktop).
  static IPoint mapPoint(const IPoint& point, const IWindow* from, const IWindow* to);
  static ISize screenSize();                   // pixels
  static ISize pixelsPerMeter();               // horizontal, vertical
  static void alarm(Alarm kind = warning);

protected:
  // Register the widget this object stands for; owned widgets are destroyed
  // with the object.
  void setWidget(QWidget* widget, bool owned = true);

private:
  friend struct IWindowRecordAccess;
  QWidget* widget_ = nullptr;
  unsigned long handle_ = 0;
  bool ownsWidget_ = false;
};
