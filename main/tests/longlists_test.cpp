// Long lists on the running program: the contacts' table of contents with
// 2,000 Individuals, loaded in blocks as it is scrolled. Its scroll bar
// describes the whole list where the count is known from the index's range:
// the thumb dragged to the bottom shows the last rows in one move, to the top
// the first ones, to the middle the rows there; Ctrl+End shows the last rows.
// Where the count is not known the bar describes the rows held, and the thumb
// let go at its bottom still shows the list's last rows.
#include <cstdio>
#include <memory>
#include <string>
#include "folder_journey.h"
#include "klvsearchcontrols.h"
#include "roads_fixture.h"
#include "savednotes.h"
#include "scrollbarshown.h"
#include "select.h"

using namespace maintest;

namespace {

constexpr int kContacts = 2000;
constexpr unsigned long kFirstNameField = 3, kLastNameField = 5;

std::string LastName(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "Contact%04d", n);
  return text;
}

// Individuals Contact0001 (Pat1) to Contact<count>, saved in that order.
void SaveContacts(int count) {
  KLVItemDef* people = DefNamed("Individual");
  ASSERT_NE(people, nullptr);
  for (int i = 1; i <= count; ++i) {
    std::unique_ptr<KLVItem> person(people->getItem(newItem, nullptr, nullptr, 0, 0));
    KLVString last(LastName(i)), first("Pat" + std::to_string(i));
    person->setField(kLastNameField, last);
    person->setField(kFirstNameField, first);
    ASSERT_EQ(person->save(), RC_OK);
  }
}

KLVItemSelectList* ListOf(IWindow& window) {
  return dynamic_cast<KLVItemSelectList*>(
      FindDescendant(window, [](IWindow* c) { return dynamic_cast<KLVItemSelectList*>(c) != nullptr; }));
}

// Waits until the list's loader has ended and its rows are drawn.
void Settle(KLVItemSelectList& list) {
  ITesting::processEventsFor(50);
  ITesting::waitUntil([&] { return !list.isLoading(); }, 20000);
  ITesting::processEventsFor(100);
}

// The contact's last name in a row's text ("Pat1 Contact0001"), else the text.
std::string LastNameOf(ICnrObj* obj) {
  auto* row = dynamic_cast<KLVSelectListObject*>(obj);
  const std::string text = row ? row->text.std() : std::string();
  const size_t at = text.find("Contact");
  return at == std::string::npos ? text : text.substr(at, 11);
}

// The rows' last names as the list shows them, top to bottom: the row at each
// height of its first column.
std::vector<std::string> RowsShown(KLVItemSelectList& list) {
  std::vector<std::string> rows;
  const ISize size = list.size();
  ICnrObj* last = nullptr;
  for (long y = size.height() - 2; y > 0; y -= 2) {
    ICnrObj* obj = list.objectUnder(IPoint(20, y));
    if (!obj || obj == last) continue;
    last = obj;
    rows.push_back(LastNameOf(obj));
  }
  return rows;
}

// Drags the list's scroll bar thumb to a share of its run (1: the bottom, 0:
// the top) and lets it go, as the user does; the list then settles.
bool DragThumb(KLVItemSelectList& list, double share) {
  if (!ITesting::dragVerticalThumb(list, share)) return false;
  Settle(list);
  return true;
}

// Opens the contacts' table of contents from the main folder's "Fernwick"
// icon; act gets its window and list once the first block is shown.
void WithContents(AMainWindow& w, const std::function<void(IFrameWindow&, KLVItemSelectList&)>& act) {
  AFolderIcon* fernwick = IconNamed(*w.container, "Fernwick");
  ASSERT_NE(fernwick, nullptr);
  bool ran = false;
  ITesting::clearShownModals();
  ITesting::queueModalActions({[&](IFrameWindow& toc) {
    ran = true;
    KLVItemSelectList* list = ListOf(toc);
    ASSERT_NE(list, nullptr);
    ITesting::waitUntil([&] { return list->objectCount() > 0; }, 20000);
    Settle(*list);
    act(toc, *list);
    toc.dismiss(2);
  }});
  ASSERT_TRUE(OpenIcon(*w.container, fernwick));
  EXPECT_TRUE(ITesting::waitUntil(
      [] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 60000));
  EXPECT_TRUE(ran);
}

}  // namespace

TEST(LongLists, TheScrollBarDescribesTheWholeListAndItsEndsAreOneMoveAway) {
  ModuleData dir;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    SaveContacts(kContacts);
    WithContents(w, [&](IFrameWindow& toc, KLVItemSelectList& list) {
      // Blocks: a run of the rows is held, the bar spans all of them.
      EXPECT_LT(list.objectCount(), static_cast<unsigned long>(kContacts));
      ITesting::ScrollBarShown bar;
      ASSERT_TRUE(ITesting::verticalScrollBar(list, bar));
      EXPECT_EQ(bar.maximum + bar.pageStep, kContacts) << "the scroll bar does not span the whole list";
      EXPECT_EQ(bar.value, 0);
      std::vector<std::string> rows = RowsShown(list);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.front(), LastName(1));
      const long page = static_cast<long>(rows.size());

      // The thumb to the bottom: the last rows, in one move.
      ASSERT_TRUE(DragThumb(list, 1));
      rows = RowsShown(list);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.back(), LastName(kContacts)) << "one drag did not reach the end";
      EXPECT_EQ(rows.front(), LastName(kContacts - page + 1));
      ASSERT_TRUE(ITesting::verticalScrollBar(list, bar));
      EXPECT_EQ(bar.value, bar.maximum);
      EXPECT_EQ(bar.maximum + bar.pageStep, kContacts);
      EXPECT_TRUE(ITesting::writePicture(toc, (PictureDir() + "longlists-thumb-at-bottom.png").c_str()));

      // To the top: the first rows.
      ASSERT_TRUE(DragThumb(list, 0));
      rows = RowsShown(list);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.front(), LastName(1));
      ASSERT_TRUE(ITesting::verticalScrollBar(list, bar));
      EXPECT_EQ(bar.value, 0);

      // To the middle: the rows there, the first shown where the thumb stands.
      ASSERT_TRUE(DragThumb(list, 0.5));
      ASSERT_TRUE(ITesting::verticalScrollBar(list, bar));
      EXPECT_NEAR(bar.value, (kContacts - bar.pageStep) / 2, kContacts / 50);
      rows = RowsShown(list);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.front(), LastName(static_cast<int>(bar.value) + 1));
      EXPECT_TRUE(ITesting::writePicture(toc, (PictureDir() + "longlists-thumb-in-middle.png").c_str()));

      // Ctrl+End: the last rows, the last one current.
      list.setFocus();
      ITesting::pressKey(list, IKeyboardEvent::end, IKeyboardEvent::ctrlFlag);
      Settle(list);
      rows = RowsShown(list);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.back(), LastName(kContacts));
      EXPECT_EQ(LastNameOf(list.cursoredObject()), LastName(kContacts));
      ASSERT_TRUE(ITesting::verticalScrollBar(list, bar));
      EXPECT_EQ(bar.value, bar.maximum);
      EXPECT_TRUE(ITesting::writePicture(toc, (PictureDir() + "longlists-ctrl-end.png").c_str()));

      // Again once the rows have moved on from the end, which the list holds:
      // the last rows shown again.
      ITesting::pressKey(list, IKeyboardEvent::pageUp);
      ITesting::pressKey(list, IKeyboardEvent::pageUp);
      ITesting::processEventsFor(50);
      ASSERT_NE(RowsShown(list).back(), LastName(kContacts));
      ITesting::pressKey(list, IKeyboardEvent::end, IKeyboardEvent::ctrlFlag);
      Settle(list);
      rows = RowsShown(list);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.back(), LastName(kContacts));
      EXPECT_EQ(LastNameOf(list.cursoredObject()), LastName(kContacts));

      // Ctrl+Home: the first rows again, also when the list holds them.
      for (int times = 0; times < 2; ++times) {
        ITesting::pressKey(list, IKeyboardEvent::home, IKeyboardEvent::ctrlFlag);
        Settle(list);
        rows = RowsShown(list);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), LastName(1)) << times;
        ITesting::pressKey(list, IKeyboardEvent::pageDown);
        ITesting::pressKey(list, IKeyboardEvent::pageDown);
        ITesting::processEventsFor(50);
      }
    });
  });
  EXPECT_TRUE(run.started);
}

// A first name typed: the list is every contact still (all are Pat...), found
// by reading the records, so no count is known. The bar then describes the
// rows held, and its thumb let go at the bottom shows the last contact.
TEST(LongLists, WithoutACountTheThumbAtTheBottomStillShowsTheLastRows) {
  ModuleData dir;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    SaveContacts(kContacts);
    WithContents(w, [&](IFrameWindow& toc, KLVItemSelectList& list) {
      auto* first = dynamic_cast<KLVSearchField*>(FindDescendant(toc, [](IWindow* c) {
        auto* f = dynamic_cast<KLVSearchField*>(c);
        return f && f->searchField == kFirstNameField;
      }));
      ASSERT_NE(first, nullptr);
      first->setFocus();
      for (char c : std::string("Pat")) ITesting::pressCharacter(*first, c);
      ITesting::waitUntil([&] { return list.objectCount() > 0; }, 20000);
      Settle(list);
      ASSERT_LT(list.objectCount(), static_cast<unsigned long>(kContacts));
      ITesting::ScrollBarShown bar;
      ASSERT_TRUE(ITesting::verticalScrollBar(list, bar));
      EXPECT_EQ(bar.maximum + bar.pageStep, static_cast<long>(list.objectCount())) << "a count was known";
      ASSERT_TRUE(DragThumb(list, 1));
      const std::vector<std::string> rows = RowsShown(list);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.back(), LastName(kContacts)) << "the thumb let go at the bottom did not reach the end";
      EXPECT_TRUE(ITesting::writePicture(toc, (PictureDir() + "longlists-typed-thumb-at-bottom.png").c_str()));
    });
  });
  EXPECT_TRUE(run.started);
}
