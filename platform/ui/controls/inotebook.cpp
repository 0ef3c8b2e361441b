/*
 * Shows windows as the pages of a QTabWidget and sets the size and colors of its tabs. Pages are
 * numbered from 1 here and from 0 in Qt, so the methods that take or give a page number shift it
 * by one, and 0 means no page. They use the widget without a check, so it must still exist.
 */
#include "inotebook.h"

#include <QTabBar>
#include <QTabWidget>
#include "iprivate.h"

namespace {
QTabWidget* tabs(const INotebook* notebook) { return static_cast<QTabWidget*>(notebook->widget()); }
QColor qtColor(const IColor& c) { return QColor(c.redMix(), c.greenMix(), c.blueMix()); }
}  // namespace

INotebook::INotebook(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  auto* w = new QTabWidget(IPrivate::containerOf(parent));
  w->setDocumentMode(false);
  createControl(w, id, parent, owner, rect, style);
}

unsigned long INotebook::addLastPage(IWindow* page, const IString& tabText) {
  if (!page || !page->widget()) return 0;
  QWidget* w = page->widget();
  // Set before addTab, because the tab widget then gives the page a size of its own. The larger of
  // each side counts: a size of 300 by 200 with a hint of 320 by 150 gives 320 by 200.
  w->setMinimumSize(w->size().expandedTo(w->minimumSizeHint()));
  const int at = tabs(this)->addTab(w, IPrivate::toQtText(tabText));
  w->setVisible(true);
  return static_cast<unsigned long>(at + 1);
}

unsigned long INotebook::numberOfPages() const { return static_cast<unsigned long>(tabs(this)->count()); }

// With no pages Qt's current index is -1, which gives 0.
unsigned long INotebook::topPage() const { return static_cast<unsigned long>(tabs(this)->currentIndex() + 1); }

INotebook& INotebook::turnToPage(unsigned long number) {
  if (number >= 1 && number <= numberOfPages()) tabs(this)->setCurrentIndex(static_cast<int>(number - 1));
  return *this;
}

IString INotebook::tabText(unsigned long number) const {
  if (number < 1 || number > numberOfPages()) return IString();
  return IPrivate::fromQtText(tabs(this)->tabText(static_cast<int>(number - 1)));
}

INotebook& INotebook::setMajorTabSize(const ISize& size) {
  // Replaces the whole style sheet of the tab bar, so rules set there before are lost.
  tabs(this)->tabBar()->setStyleSheet(QString("QTabBar::tab { min-width: %1px; min-height: %2px; }")
                                          .arg(size.width())
                                          .arg(size.height()));
  return *this;
}

INotebook& INotebook::setPageBackgroundColor(const IColor& color) {
  QWidget* w = tabs(this);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, qtColor(color));
  w->setPalette(p);
  w->setAutoFillBackground(true);
  return *this;
}

INotebook& INotebook::setMajorTabBackgroundColor(const IColor& color) {
  QTabBar* bar = tabs(this)->tabBar();
  QPalette p = bar->palette();
  p.setColor(QPalette::Button, qtColor(color));
  bar->setPalette(p);
  return *this;
}
