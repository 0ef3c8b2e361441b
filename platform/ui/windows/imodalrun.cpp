// Modal runs that disable their owner only: windows the modal window opens,
// and windows it does not own, keep taking input.
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <vector>
#include "iprivate.h"

namespace {

struct Block {
  unsigned long number;
  QPointer<QWidget> modal;
  QPointer<QWidget> owner;   // a top-level window
};

std::vector<Block>& blocks() {
  static std::vector<Block> b;
  return b;
}

constexpr const char* kToolkitBlocked = "iToolkitBlocked";

bool isUserInput(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

bool isBlocked(QWidget* w) {
  QWidget* top = w->window();
  if (top->property(kToolkitBlocked).toBool()) return true;
  for (const Block& b : blocks()) {
    if (!b.owner || b.owner != top) continue;
    if (b.modal && (b.modal == w || b.modal->isAncestorOf(w))) continue;
    return true;
  }
  return false;
}

// The window that keeps a blocked window from taking input: the newest modal
// window its owner runs (or, for the toolkit's own modal boxes, the active
// modal widget), followed up to the one that is not blocked itself.
QWidget* blockerOf(QWidget* top) {
  for (int depth = 0; top && depth < 32; ++depth) {
    QWidget* next = nullptr;
    for (auto it = blocks().rbegin(); it != blocks().rend(); ++it)
      if (it->owner == top && it->modal) {
        next = it->modal->window();
        break;
      }
    if (!next && top->property(kToolkitBlocked).toBool()) next = QApplication::activeModalWidget();
    if (!next || next == top) return top;
    top = next;
  }
  return top;
}

// A click on a blocked window brings the window that blocks it to the front,
// so that the program answers (as desktops do) instead of looking hung.
bool bringBlockerForward(QWidget* w) {
  QWidget* blocker = blockerOf(w->window());
  if (!blocker || blocker == w->window()) return false;
  if (blocker->isMinimized()) blocker->showNormal();
  blocker->raise();
  blocker->activateWindow();
  return true;
}

}  // namespace

namespace IPrivate {

unsigned long ownerBlocked(QWidget* modal, QWidget* owner) {
  static unsigned long last = 0;
  if (!owner || !modal) return 0;
  blocks().push_back({++last, modal, owner->window()});
  return last;
}

void ownerUnblocked(unsigned long block) {
  std::vector<Block>& b = blocks();
  for (auto it = b.begin(); it != b.end(); ++it)
    if (it->number == block) {
      b.erase(it);
      return;
    }
}

bool inputBlocked(QObject* receiver, QEvent* e) {
  if (!receiver->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(receiver);
  switch (e->type()) {
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
      if (w->isWindow()) w->setProperty(kToolkitBlocked, e->type() == QEvent::WindowBlocked);
      return false;
    case QEvent::Close:
      // A blocked window is not closed from its title bar either.
      if (e->spontaneous() && isBlocked(w)) {
        e->ignore();
        return true;
      }
      return false;
    default:
      if (!isUserInput(e->type()) || !isBlocked(w)) return false;
      if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) bringBlockerForward(w);
      return true;
  }
}

bool forwardToBlocker(QWidget* w) { return w && isBlocked(w) && bringBlockerForward(w); }

}  // namespace IPrivate
