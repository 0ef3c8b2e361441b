// IWindow: a window of the window system. Each framework window object owns
// (or wraps) one widget; windows are made and used on the main thread only.
#pragma once
#include "istring.h"

class QWidget;

class IWindow {
public:
  IWindow();
  explicit IWindow(QWidget* widget);   // wrap an existing widget (not owned)
  virtual ~IWindow();
  IWindow(const IWindow&) = delete;
  IWindow& operator=(const IWindow&) = delete;

  QWidget* widget() const { return widget_; }
  unsigned long id() const { return id_; }
  void setId(unsigned long id) { id_ = id; }

  // The desktop: owner of last resort; has no widget.
  static IWindow* desktopWindow();
  // The framework object of the active top-level window, a wrapper made for a
  // widget that has none, or null when no window is active.
  static IWindow* activeWindow();
  // The framework object that owns a widget, or null.
  static IWindow* windowWithHandle(QWidget* widget);

protected:
  void setWidget(QWidget* widget);   // register the widget this object stands for

private:
  QWidget* widget_ = nullptr;
  unsigned long id_ = 0;
};
