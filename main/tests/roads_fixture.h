// What the journeys through the running program share: finding a folder's
// icon by its text and opening it as the user does, with a double click.
#pragma once
#include <string>
#include "folder.h"
#include "icontainer.h"
#include "calendar.h"
#include "iprinter.h"
#include "klvmainwindow.h"
#include "klvviewcontrols.h"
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

// Runs the program with the built-in modules on the data directory. The
// calendar's item types, which the process keeps, are forgotten afterwards:
// the next data directory of this process may hold other ones.
inline RunResult RunWithModules(DataDirectory& dir, const std::function<void(AMainWindow&)>& driver) {
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, driver);
  KLVCalendarEvent::findRecType(1);
  KLVCalendarDay::findRecType(1);
  KLVAction::findRecType(1);
  KLVAppointment::findRecType(1);
  return r;
}

// Opens a folder icon of the main folder with a double click: its window, or
// null when none opened.
inline AFolderWindow* OpenMainFolderIcon(AMainWindow& main, const std::string& text) {
  AFolderIcon* icon = IconNamed(*main.container, text);
  if (!OpenIcon(*main.container, icon)) return nullptr;
  ITesting::waitUntil([&] { return icon->openWindow != nullptr; }, 5000);
  return icon->openWindow;
}

// A push button (with text or a picture) of an item view that runs the function.
inline bool RunsFunction(IWindow* w, int functionId) {
  if (auto* b = dynamic_cast<KLVUserPushButton*>(w)) return b->handler.functionOptions.functionId.value == functionId;
  if (auto* b = dynamic_cast<KLVUserGraphicPushButton*>(w))
    return b->handler.functionOptions.functionId.value == functionId;
  return false;
}

inline IWindow* ButtonRunning(IWindow& window, int functionId) {
  return FindDescendant(window, [functionId](IWindow* w) { return RunsFunction(w, functionId); });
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
