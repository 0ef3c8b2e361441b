/*
 * Keeps a process-wide map from widgets to the framework objects that stand for them, guarded by
 * one mutex. Setting a widget enters the object, and destroying the object takes it out.
 */
#include "iwindow.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <map>
#include <mutex>

namespace {
std::mutex registryMutex;
std::map<QWidget*, IWindow*>& registry() {
  static std::map<QWidget*, IWindow*> r;
  return r;
}
}

IWindow::IWindow() = default;

IWindow::IWindow(QWidget* widget) { setWidget(widget); }

IWindow::~IWindow() {
  std::lock_guard<std::mutex> g(registryMutex);
  auto it = registry().find(widget_);
  // An entry that another object has since taken over for the same widget stays.
  if (it != registry().end() && it->second == this) registry().erase(it);
}

void IWindow::setWidget(QWidget* widget) {
  std::lock_guard<std::mutex> g(registryMutex);
  if (widget_) registry().erase(widget_);
  widget_ = widget;
  if (widget_) registry()[widget_] = this;
}

IWindow* IWindow::desktopWindow() {
  static IWindow desktop;
  return &desktop;
}

IWindow* IWindow::windowWithHandle(QWidget* widget) {
  std::lock_guard<std::mutex> g(registryMutex);
  auto it = registry().find(widget);
  return it == registry().end() ? nullptr : it->second;
}

IWindow* IWindow::activeWindow() {
  if (!QApplication::instance()) return nullptr;
  QWidget* active = QApplication::activeWindow();
  if (!active) return nullptr;
  // The wrapper made below enters itself in the map, so the next call finds it here.
  if (IWindow* w = windowWithHandle(active)) return w;
  // A window with no framework object: wrap it. Wrappers are kept for the run.
  return new IWindow(active);
}
