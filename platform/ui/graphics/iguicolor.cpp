/*
 * Turns a system colour into red, green and blue values taken from the Qt palette. The lookup runs
 * once, during construction, so a later change of palette does not cause another.
 */
#include "iguicolor.h"

#include <QApplication>
#include <QPalette>

namespace {
// Several values share a palette role: dialogBgnd and menuBgnd both read Window, and windowText,
// windowStaticText and menuText all read WindowText.
IColor lookUp(IGUIColor::SystemColor which) {
  // Without an application object, a default-constructed palette stands in.
  QPalette p = QApplication::instance() ? QApplication::palette() : QPalette();
  QPalette::ColorRole role = QPalette::Window;
  switch (which) {
    case IGUIColor::dialogBgnd: role = QPalette::Window; break;
    case IGUIColor::windowBgnd: role = QPalette::Base; break;
    case IGUIColor::windowText: role = QPalette::WindowText; break;
    case IGUIColor::windowStaticText: role = QPalette::WindowText; break;
    case IGUIColor::buttonMiddle: role = QPalette::Button; break;
    case IGUIColor::buttonLight: role = QPalette::Light; break;
    case IGUIColor::buttonDark: role = QPalette::Dark; break;
    case IGUIColor::highlightBgnd: role = QPalette::Highlight; break;
    case IGUIColor::highlightText: role = QPalette::HighlightedText; break;
    case IGUIColor::menuBgnd: role = QPalette::Window; break;
    case IGUIColor::menuText: role = QPalette::WindowText; break;
    case IGUIColor::entryFieldBgnd: role = QPalette::Base; break;
  }
  QColor c = p.color(role);
  return IColor(c.red(), c.green(), c.blue());
}
}  // namespace

IGUIColor::IGUIColor(SystemColor which) : IColor(lookUp(which)), which_(which) {}
