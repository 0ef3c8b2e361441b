// What the journeys through the running program share: finding a folder's
// icon by its text and opening it as the user does, with a double click.
#pragma once
#include <string>
#include "folder.h"
#include "icontainer.h"
#include "iprinter.h"
#include "program_fixture.h"
#include "testing.h"

namespace maintest {

inline AFolderIcon* IconNamed(IContainer& container, const std::string& text) {
  for (unsigned long n = 0; ICnrObj* obj = container.objectAt(n); ++n) {
    auto* icon = dynamic_cast<AFolderIcon*>(obj);
    if (icon && icon->iconText.std() == text) return icon;
  }
  return nullptr;
}

// The middle of the place where the container shows the object; false when
// it shows it nowhere.
inline bool PointOf(IContainer& container, ICnrObj* obj, IPoint& at) {
  const ISize size = container.size();
  long left = -1, right = -1, bottom = -1, top = -1;
  for (long y = 1; y < size.height(); y += 2)
    for (long x = 1; x < size.width(); x += 2)
      if (container.objectUnder(IPoint(x, y)) == obj) {
        if (left < 0 || x < left) left = x;
        if (x > right) right = x;
        if (bottom < 0) bottom = y;
        top = y;
      }
  if (left < 0) return false;
  at = IPoint((left + right) / 2, (bottom + top) / 2);
  return true;
}

// Double-clicks the icon as the window system delivers it: a press, a release,
// the second press and its release. False when the icon is not shown.
inline bool OpenIcon(IContainer& container, ICnrObj* obj) {
  IPoint at;
  if (!obj || !PointOf(container, obj, at)) return false;
  ITesting::mouse(container, ITesting::MouseStep::press, at);
  ITesting::mouse(container, ITesting::MouseStep::release, at);
  ITesting::mouse(container, ITesting::MouseStep::doubleClick, at);
  ITesting::mouse(container, ITesting::MouseStep::release, at);
  return true;
}

}  // namespace maintest

namespace maintest {

// A click of mouse button 1 in the middle of a window.
inline void ClickMiddle(IWindow& window) {
  const ISize size = window.size();
  ITesting::mouseClick(window, IPoint(size.width() / 2, size.height() / 2));
}

// The descendant of a window that the test picks, depth first.
template <class Pick>
IWindow* FindDescendant(IWindow& window, const Pick& pick) {
  for (IWindow* child : window.children()) {
    if (pick(child)) return child;
    if (IWindow* found = FindDescendant(*child, pick)) return found;
  }
  return nullptr;
}

// Only the PDF queue, as the default; the system's queues come back after.
class PdfQueueOnly {
public:
  PdfQueueOnly() {
    for (const IPrintQueue& q : IPrintQueues::queues())
      if (q.isPdf) queues_.push_back(q);
    IPrintQueues::setTestQueues(&queues_, IPrintQueues::pdfQueueName);
  }
  ~PdfQueueOnly() { IPrintQueues::setTestQueues(nullptr); }

private:
  std::vector<IPrintQueue> queues_;
};

}  // namespace maintest
