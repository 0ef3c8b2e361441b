// Lifetimes on the running program with the built-in modules: a row opened
// from a day's list whose record changes, is taken off the calendar or goes
// while its window runs; folder windows opened from folder windows that close
// (or lose their icon) first; Ctrl+Q on a folder window. Run under the
// sanitizers, these roads read no freed memory.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "browse.h"
#include "calendar.h"
#include "calendar_journey.h"
#include "folder.h"
#include "folder_journey.h"
#include "ibuttons.h"
#include "icontainer.h"
#include "iguard.h"
#include "item.h"
#include "klvdatestep.h"
#include "klvspecialfields.h"
#include "recedit.h"
#include "klvviewcontrols.h"
#include "roads_fixture.h"
#include "select.h"

using namespace maintest;

namespace {

IWindow* MonthWindow() {
  for (IWindow* window : IWindow::topLevelWindows())
    if (window->isValid() && window->isVisible() && window->text().std().rfind("Show Calendar", 0) == 0) return window;
  return nullptr;
}

// The rows under the day list's first heading ("Events").
ICnrObj* EventRow(IContainer& list) {
  ICnrObj* heading = list.childCount(nullptr) ? list.childAt(nullptr, 0) : nullptr;
  return heading && list.childCount(heading) ? list.childAt(heading, 0) : nullptr;
}

IContainer* DayList(IFrameWindow& f) {
  auto* browse = dynamic_cast<KLVRecBrowse*>(&f);
  auto* view = dynamic_cast<AGeneralItemView*>(browse ? browse->currentView() : nullptr);
  return dynamic_cast<IContainer*>(view ? view->findSpecialControl(dayEventListControlId) : nullptr);
}

KLVAdvancedCheckBox* ShowOnCalendarBox(IFrameWindow& f) {
  return dynamic_cast<KLVAdvancedCheckBox*>(FindDescendant(f, [](IWindow* c) {
    auto* box = dynamic_cast<KLVAdvancedCheckBox*>(c);
    return box && box->kind == KLVAdvancedCheckBox::showOnCalendarKind;
  }));
}

// An Action on the calendar as its window leaves it when saved with Show on
// Calendar ticked: an event for the date, linked both ways. The event's number.
unsigned long SaveActionOnCalendar(unsigned short date) {
  KLVItemDef* actions = Def(KLVAction::findRecType(0));
  KLVItemDef* events = Def(KLVCalendarEvent::findRecType(0));
  if (!actions || !events) return 0;
  std::unique_ptr<KLVItem> action(actions->getItem(newItem, nullptr, nullptr, 0, 0));
  if (action->save() != RC_OK) return 0;
  std::unique_ptr<KLVItem> event(events->getItem(newItem, nullptr, nullptr, 0, 0));
  *static_cast<KLVDate*>(event->fieldData(EVENT_DATE_FIELD)) = KLVDate(date);
  *static_cast<KLVDate*>(event->fieldData(EVENT_STARTING_DATE_FIELD)) = KLVDate(date);
  static_cast<KLVInt*>(event->fieldData(EVENT_FREQUENCY_FIELD))->value = FREQUENCY_NEVER;
  static_cast<KLVInt*>(event->fieldData(EVENT_WARNING_FREQUENCY_FIELD))->value = WARNING_NEVER;
  event->addLink(action->recNum, 1, "", 0);
  return event->save() == RC_OK ? event->recNum : 0;
}

}  // namespace

// Calendar, Enter on today, a double click on the event's row: the Action it
// schedules opens; it is changed and saved (or taken off the calendar, Yes to
// the question), then closed. The day's list shows the change, and the save
// removes the link without reading the deleted event.
TEST(Lifetimes, AnEventRowOpenedFromADaysListIsChangedSavedAndClosed) {
  for (bool offCalendar : {false, true}) {
    SCOPED_TRACE(offCalendar ? "Show on Calendar unticked" : "summary changed");
    ModuleData dir;
    unsigned long eventNum = 0;
    RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
      FixedClock clock(2026, 3, 10, 10, 0);
      eventNum = SaveActionOnCalendar(KLVDate::codeOf(10, 3, 2026));
      ASSERT_NE(eventNum, 0u);
      OpenCalendarIcon(w);
      IWindow* month = MonthWindow();
      ASSERT_NE(month, nullptr);

      bool opened = false, boxFound = false;
      bool looked = false, rowAfter = false;
      std::string rowText;
      ITesting::clearShownModals();
      ITesting::queueModalActions(
          {[&](IFrameWindow& day) {
             EndModalOnExit end{day};
             IContainer* list = DayList(day);
             ASSERT_NE(list, nullptr);
             ASSERT_TRUE(ITesting::waitUntil([&] { return EventRow(*list) != nullptr; }, 30000));
             list->expand(list->childAt(nullptr, 0));
             ITesting::processEventsFor(50);
             EXPECT_TRUE(OpenIcon(*list, EventRow(*list)));   // the user's double click
             ITesting::waitUntil([&] { return opened; }, 5000);
             ITesting::processEventsFor(100);
             if (auto* row = dynamic_cast<KLVSelectListObject*>(EventRow(*list))) {
               rowAfter = true;
               rowText = row->text.std();
             }
             looked = true;
             EXPECT_TRUE(ITesting::writePicture(
                 day, (PictureDir() + (offCalendar ? "lifetimes-day-off-calendar.png" : "lifetimes-day-edited.png")).c_str()));
             day.dismiss(2);
           },
           [&](IFrameWindow& action) {
             opened = true;
             if (offCalendar) {
               KLVAdvancedCheckBox* box = ShowOnCalendarBox(action);
               boxFound = box && ITesting::waitUntil([&] { return box->isSelected(); }, 2000);
               if (box) {
                 ClickMiddle(*box);
                 EXPECT_FALSE(box->isSelected());
               }
               ITesting::queueResponses({IMessageBox::yes});
             } else {
               EXPECT_TRUE(TypeInto(action, ACTION_SUMMARY_FIELD, "Call back"));
             }
             ITesting::sendCommand(action, KLVCMD_SAVE);
             if (action.isModal()) action.dismiss(2);
           }});
      ITesting::pressKey(*month, IKeyboardEvent::enter);
      ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 10000);
      EXPECT_TRUE(opened);
      ASSERT_TRUE(looked);
      if (offCalendar) {
        EXPECT_TRUE(boxFound);
        EXPECT_FALSE(rowAfter);   // the event went, and its row with it
        std::unique_ptr<KLVItem> gone(Def(GENERAL_ITEM_TYPE)->getItem(eventNum, nullptr, 0, 0));
        EXPECT_TRUE(!gone || (gone->flags & RECFLAG_DELETED));
      } else {
        EXPECT_TRUE(rowAfter);
        EXPECT_NE(rowText.find("Call back"), std::string::npos) << rowText;
      }
    });
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(Shown(r, "can not be loaded"));
    EXPECT_EQ(Shown(r, "This record has event details associated with it."), offCalendar);
  }
}

namespace {

struct DesignViews {
  AFolderWindow* maintenance = nullptr;
  AFolderWindow* design = nullptr;
};

// Maintenance from the main folder, then Design Views from it.
DesignViews OpenDesignViews(AMainWindow& w) {
  DesignViews d;
  d.maintenance = OpenFolder(w, maintenanceFolderNum);
  AFolderIcon* icon = d.maintenance ? FindFolderIconGivenItemNum(d.maintenance, designFolderNum) : nullptr;
  if (!icon) return d;
  OpenIcon(*d.maintenance, icon);
  d.design = icon->openWindow;
  return d;
}

bool Open(const IGuard<AFolderWindow>& window) { return window && window->isValid() && window->isVisible(); }

}  // namespace

// A folder window opened from another: the parent closed first, then the
// child with Ctrl+Q; the parent's icon of an open child deleted (Delete Icon);
// both left open when the program ends.
TEST(Lifetimes, AFolderWindowOutlivesTheWindowAndIconItWasOpenedFrom) {
  enum Road { parentClosedFirst, iconDeleted, leftOpen };
  for (Road road : {parentClosedFirst, iconDeleted, leftOpen}) {
    SCOPED_TRACE(road);
    ModuleData dir;
    RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
      DesignViews d = OpenDesignViews(w);
      ASSERT_NE(d.maintenance, nullptr);
      ASSERT_NE(d.design, nullptr);
      IGuard<AFolderWindow> maintenance(d.maintenance), design(d.design);
      EXPECT_NE(design->folderIcon.get(), nullptr);
      if (road == parentClosedFirst) {
        ITesting::chooseSystemClose(*maintenance);
        ITesting::processEventsFor(100);
        EXPECT_FALSE(Open(maintenance));
        ASSERT_TRUE(Open(design));
        EXPECT_EQ(design->folderIcon.get(), nullptr);
        EXPECT_TRUE(ITesting::writePicture(*design, (PictureDir() + "lifetimes-design-views.png").c_str()));
        ITesting::pressCharacter(*design, 'q', IKeyboardEvent::ctrlFlag);
        ITesting::processEventsFor(100);
        EXPECT_FALSE(Open(design));
      } else if (road == iconDeleted) {
        AFolderIcon* icon = FindFolderIconGivenItemNum(maintenance, designFolderNum);
        ASSERT_NE(icon, nullptr);
        maintenance->container->setSelected(icon);
        ITesting::clearShownMessages();
        ITesting::queueResponses({IMessageBox::yes});
        ITesting::sendCommand(*maintenance, 5305);
        EXPECT_EQ(FindFolderIconGivenItemNum(maintenance, designFolderNum), nullptr);
        ASSERT_TRUE(Open(design));
        EXPECT_EQ(design->folderIcon.get(), nullptr);
        ITesting::pressCharacter(*design, 'Q', IKeyboardEvent::ctrlFlag);
        ITesting::processEventsFor(100);
        EXPECT_FALSE(Open(design));
        ITesting::pressCharacter(*maintenance, 'q', IKeyboardEvent::ctrlFlag);
        ITesting::processEventsFor(100);
        EXPECT_FALSE(Open(maintenance));
      }
    });
    EXPECT_TRUE(r.started);
    EXPECT_EQ(Shown(r, "Are you sure you want to delete this icon?"), road == iconDeleted);
  }
}

namespace {

// The rows of a list (top level) by their texts.
std::vector<std::string> RowTexts(IContainer& list) {
  std::vector<std::string> texts;
  for (unsigned long n = 0; ICnrObj* obj = list.objectAt(n); ++n)
    if (auto* row = dynamic_cast<KLVSelectListObject*>(obj)) texts.push_back(row->text.std());
  return texts;
}

KLVSelectListObject* RowNamed(IContainer& list, const std::string& text) {
  for (unsigned long n = 0; ICnrObj* obj = list.objectAt(n); ++n)
    if (auto* row = dynamic_cast<KLVSelectListObject*>(obj); row && row->text.std() == text) return row;
  return nullptr;
}

}  // namespace

// The Notes icon of the main folder, a double click on a note in its list,
// Delete in the note's window: the window and the note go, and so does the
// note's row.
TEST(Lifetimes, ANoteOpenedFromTheNotesListIsDeleted) {
  ModuleData dir;
  unsigned long noteNum = 0;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    for (const char* summary : {"Shopping", "Telephone"}) {
      std::unique_ptr<KLVItem> note(Def(kNoteType)->getItem(newItem, nullptr, nullptr, 0, 0));
      KLVString text(summary);
      note->setFieldFromString(kNoteSummaryField, text);
      ASSERT_EQ(note->save(), RC_OK);
      if (!noteNum) noteNum = note->recNum;
    }
    AFolderIcon* notes = IconNamed(*w.container, "Notes");
    ASSERT_NE(notes, nullptr);
    std::vector<std::string> before, after;
    bool deleted = false;
    ITesting::clearShownModals();
    ITesting::queueModalActions(
        {[&](IFrameWindow& contents) {
           EndModalOnExit end{contents};
           auto* list = dynamic_cast<IContainer*>(
               FindDescendant(contents, [](IWindow* c) { return dynamic_cast<KLVItemSelectList*>(c) != nullptr; }));
           ASSERT_NE(list, nullptr);
           // Rows arrive as the list loads: wait for both.
           ASSERT_TRUE(ITesting::waitUntil(
               [&] { return RowNamed(*list, "Shopping") != nullptr && RowNamed(*list, "Telephone") != nullptr; }, 30000));
           before = RowTexts(*list);
           EXPECT_TRUE(OpenIcon(*list, RowNamed(*list, "Shopping")));
           ITesting::waitUntil([&] { return deleted; }, 5000);
           ITesting::processEventsFor(100);
           after = RowTexts(*list);
           EXPECT_TRUE(ITesting::writePicture(contents, (PictureDir() + "lifetimes-notes-list.png").c_str()));
           contents.dismiss(2);
         },
         [&](IFrameWindow& note) {
           ITesting::queueResponses({IMessageBox::yes, IMessageBox::yes});
           ITesting::sendCommand(note, KLVCMD_DELETE);
           deleted = true;
           if (note.isValid() && note.isModal()) note.dismiss(2);
         }});
    w.container->setSelected(notes);
    ITesting::sendCommand(w, 5551);
    ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 10000);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(before, (std::vector<std::string>{"Shopping", "Telephone"}));
    EXPECT_EQ(after, (std::vector<std::string>{"Telephone"}));
    std::unique_ptr<KLVItem> gone(Def(GENERAL_ITEM_TYPE)->getItem(noteNum, nullptr, 0, 0));
    EXPECT_TRUE(!gone || (gone->flags & RECFLAG_DELETED));
  });
  EXPECT_TRUE(r.started);
}

namespace {

ICheckBox* CheckBoxNamed(IWindow& window, const std::string& text) {
  return dynamic_cast<ICheckBox*>(FindDescendant(window, [&](IWindow* c) {
    return dynamic_cast<ICheckBox*>(c) && c->text().std().find(text) != std::string::npos;
  }));
}

}  // namespace

// The To Do icon, Incomplete Only ticked, a double click on an action, its
// Completed box ticked and the action saved: it leaves the list, and the
// windows close cleanly.
TEST(Lifetimes, AToDoMarkedDoneLeavesAListOfIncompleteOnes) {
  ModuleData dir;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    KLVItemDef* actions = Def(KLVAction::findRecType(0));
    ASSERT_NE(actions, nullptr);
    for (const char* summary : {"Call the bank", "Water the plants"}) {
      std::unique_ptr<KLVItem> action(actions->getItem(newItem, nullptr, nullptr, 0, 0));
      KLVString text(summary);
      action->setFieldFromString(ACTION_SUMMARY_FIELD, text);
      ASSERT_EQ(action->save(), RC_OK);
    }
    AFolderIcon* todo = IconNamed(*w.container, "To Do");
    ASSERT_NE(todo, nullptr);
    auto summaries = [](IContainer& list) {
      std::vector<std::string> found;
      for (const std::string& t : RowTexts(list))
        for (const char* s : {"Call the bank", "Water the plants"})
          if (t.find(s) != std::string::npos) found.push_back(s);
      std::sort(found.begin(), found.end());
      return found;
    };
    std::vector<std::string> before, after;
    bool done = false;
    ITesting::clearShownModals();
    ITesting::queueModalActions(
        {[&](IFrameWindow& contents) {
           EndModalOnExit end{contents};
           auto* list = dynamic_cast<IContainer*>(
               FindDescendant(contents, [](IWindow* c) { return dynamic_cast<KLVItemSelectList*>(c) != nullptr; }));
           ICheckBox* incomplete = CheckBoxNamed(contents, "Incomplete Only");
           ASSERT_NE(list, nullptr);
           ASSERT_NE(incomplete, nullptr);
           ClickMiddle(*incomplete);
           ASSERT_TRUE(ITesting::waitUntil([&] { return summaries(*list).size() == 2; }, 30000));
           before = summaries(*list);
           ICnrObj* row = nullptr;
           for (unsigned long n = 0; ICnrObj* obj = list->objectAt(n); ++n)
             if (auto* r = dynamic_cast<KLVSelectListObject*>(obj); r && r->text.std().find("Call the bank") != std::string::npos)
               row = r;
           EXPECT_TRUE(OpenIcon(*list, row));
           ITesting::waitUntil([&] { return done; }, 5000);
           ITesting::waitUntil([&] { return summaries(*list).size() == 1; }, 2000);
           after = summaries(*list);
           EXPECT_TRUE(ITesting::writePicture(contents, (PictureDir() + "lifetimes-todo-list.png").c_str()));
           contents.dismiss(2);
         },
         [&](IFrameWindow& action) {
           ICheckBox* completed = CheckBoxNamed(action, "Completed");
           ASSERT_NE(completed, nullptr);
           ClickMiddle(*completed);
           EXPECT_TRUE(completed->isSelected());
           ITesting::sendCommand(action, KLVCMD_SAVE);
           done = true;
           if (action.isValid() && action.isModal()) action.dismiss(2);
         }});
    w.container->setSelected(todo);
    ITesting::sendCommand(w, 5551);
    ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 10000);
    EXPECT_TRUE(done);
    EXPECT_EQ(before, (std::vector<std::string>{"Call the bank", "Water the plants"}));
    EXPECT_EQ(after, (std::vector<std::string>{"Water the plants"}));
  });
  EXPECT_TRUE(r.started);
}
