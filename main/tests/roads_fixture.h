// What the journeys through the running program share: finding a folder's
// icon by its text and opening it as the user does, with a double click.
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "folder.h"
#include "icontainer.h"
#include "ientryfd.h"
#include "calendar.h"
#include "iprinter.h"
#include "klvfindwindow.h"
#include "klvmainwindow.h"
#include "klvselectrows.h"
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

// Opens the contacts' table of contents (the main folder's "Fernwick" icon,
// double-clicked); hook acts inside its modal run. False when the icon is not
// shown.
inline bool OpenContacts(AMainWindow& main, ITesting::ModalHook hook) {
  AFolderIcon* fernwick = IconNamed(*main.container, "Fernwick");
  if (!fernwick) return false;
  ITesting::clearShownModals();
  ITesting::queueModalActions({std::move(hook)});
  return OpenIcon(*main.container, fernwick);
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
inline RunResult RunWithModules(DataDirectory& dir, std::vector<std::string> options,
                                const std::function<void(AMainWindow&)>& driver) {
  RunResult r = dir.run(std::move(options), driver);
  KLVCalendarEvent::findRecType(1);
  KLVCalendarDay::findRecType(1);
  KLVAction::findRecType(1);
  KLVAppointment::findRecType(1);
  return r;
}

inline RunResult RunWithModules(DataDirectory& dir, const std::function<void(AMainWindow&)>& driver) {
  return RunWithModules(dir, {"/NOMULTIUSER", "/NOLOGO"}, driver);
}

// Opens a folder icon of the main folder with a double click: its window, or
// null when none opened.
inline AFolderWindow* OpenMainFolderIcon(AMainWindow& main, const std::string& text) {
  AFolderIcon* icon = IconNamed(*main.container, text);
  if (!OpenIcon(*main.container, icon)) return nullptr;
  ITesting::waitUntil([&] { return icon->openWindow != nullptr; }, 5000);
  return icon->openWindow;
}

// Maintenance, then its Design Reports folder, opened with double clicks.
struct DesignReportsFolders {
  AFolderWindow* maintenance = nullptr;
  AFolderWindow* designReports = nullptr;
  void close() {
    if (designReports) ITesting::chooseSystemClose(*designReports);
    if (maintenance) ITesting::chooseSystemClose(*maintenance);
  }
};
inline DesignReportsFolders OpenDesignReports(AMainWindow& w) {
  DesignReportsFolders out;
  AFolderIcon* maintenance = FindFolderIconGivenItemNum(&w, maintenanceFolderNum);
  if (!maintenance || !OpenIcon(*w.container, maintenance)) return out;
  ITesting::waitUntil([&] { return maintenance->openWindow != nullptr; }, 5000);
  out.maintenance = maintenance->openWindow;
  AFolderIcon* reports = out.maintenance ? FindFolderIconGivenItemNum(out.maintenance, designReportsFolderNum) : nullptr;
  if (!reports || !OpenIcon(*out.maintenance->container, reports)) return out;
  ITesting::waitUntil([&] { return reports->openWindow != nullptr; }, 5000);
  out.designReports = reports->openWindow;
  return out;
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

// The texts of the rows of the window's list, once it has filled.
inline std::vector<std::string> ListRows(IWindow& window) {
  std::vector<std::string> rows;
  auto* list = dynamic_cast<IContainer*>(
      FindDescendant(window, [](IWindow* c) { return dynamic_cast<IContainer*>(c) != nullptr; }));
  if (!list) {
    ADD_FAILURE() << "no list";
    return rows;
  }
  ITesting::waitUntil([&] { return list->objectAt(0) != nullptr; }, 5000);
  ITesting::processEventsFor(200);
  for (unsigned long n = 0; ICnrObj* obj = list->objectAt(n); ++n)
    if (auto* row = dynamic_cast<KLVSelectListObject*>(obj)) rows.push_back(row->text.std());
  return rows;
}

// Find Free Text as the user asks for it: the text typed into the Find
// window (written as a picture when findPicture is not empty), its List button
// clicked; the list of results is given to act, then both windows close.
inline void WithFreeTextResults(AMainWindow& w, const std::string& wanted, const std::string& findPicture,
                                const std::function<void(IFrameWindow&)>& act) {
  AFolderWindow* folder = OpenMainFolderIcon(w, "Find Items");
  if (!folder) {
    ADD_FAILURE() << "no Find Items folder";
    return;
  }
  AFolderIcon* freeText = IconNamed(*folder->container, "Find Free Text");
  if (!freeText) {
    ADD_FAILURE() << "no Find Free Text icon";
    return;
  }
  bool listed = false;
  ITesting::clearShownModals();
  ITesting::queueModalActions(
      {[&](IFrameWindow& find) {
         auto* window = dynamic_cast<KLVFindWindow*>(&find);
         ASSERT_TRUE(window && window->buttonBar && window->buttonBar->list);
         auto* text = dynamic_cast<IEntryField*>(FindDescendant(find, [](IWindow* c) {
           auto* e = dynamic_cast<IEntryField*>(c);
           return e && e->text().isEmpty();
         }));
         ASSERT_NE(text, nullptr);
         text->setFocus();
         for (char c : wanted) ITesting::pressCharacter(*text, c);
         EXPECT_EQ(text->text().std(), wanted);
         if (!findPicture.empty()) {
           EXPECT_TRUE(ITesting::writePicture(find, (PictureDir() + findPicture).c_str()));
         }
         ClickMiddle(*window->buttonBar->list);
         EXPECT_TRUE(ITesting::waitUntil([&] { return listed; }, 5000));
         ITesting::sendCommand(find, 2);
       },
       [&](IFrameWindow& results) {
         listed = true;
         act(results);
         if (results.isModal()) ITesting::sendCommand(results, 2);
       }});
  EXPECT_TRUE(OpenIcon(*folder->container, freeText));
  ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 10000);
  EXPECT_TRUE(listed) << "no list of results";
  ITesting::chooseSystemClose(*folder);
}

// The rows of Find Free Text's list for the text; both windows are written as
// pictures.
inline std::vector<std::string> FreeTextList(AMainWindow& w, const std::string& wanted, const std::string& findPicture,
                                             const std::string& listPicture) {
  std::vector<std::string> rows;
  WithFreeTextResults(w, wanted, findPicture, [&](IFrameWindow& results) {
    rows = ListRows(results);
    EXPECT_TRUE(ITesting::writePicture(results, (PictureDir() + listPicture).c_str()));
  });
  return rows;
}

}  // namespace maintest
