// Search controls re-run their view's search: the advanced search goes, the
// "+" of its button goes, and a visible contents list refreshes.
#include <memory>
#include <vector>
#include "search_fixture.h"

using namespace searchtest;

namespace {

// What the view asked of its contents list, in order of the calls. It holds the controls'
// addresses only for comparison and owns none of them.
struct ListCalls {
  std::vector<KLVControl*> refreshed;
  std::vector<KLVControl*> loadingInfo;
};
// The replacement entries below capture nothing, so they reach the running test's record through
// this pointer. It is set only between SetUp and TearDown.
ListCalls* calls = nullptr;

class SearchControlsTest : public SearchTest {
protected:
  void SetUp() override {
    SearchTest::SetUp();
    saved = ContentsListEntries();
    calls = &seen;
    ContentsListEntries().refreshFromSearch = [](KLVControl* list, int) { calls->refreshed.push_back(list); };
    ContentsListEntries().setLoadingInfo = [](KLVControl*, KLVControl* info) { calls->loadingInfo.push_back(info); };
  }
  void TearDown() override {
    // The real entries go back before the pointer is cleared, so no replacement can run with a
    // null record.
    ContentsListEntries() = saved;
    calls = nullptr;
    SearchTest::TearDown();
  }

  // A view with the control, a contents list (3), a loading text (42) and an advanced-search button (43).
  AGeneralItemView* openWith(Control control) {
    Control list{CONTROL_TYPE_LISTBOX};
    list.y = 100;
    list.height = 80;
    list.special = 3;
    Control info = Special(CONTROL_TYPE_TEXT, 42, 200, "Loading...");
    Control button = Special(CONTROL_TYPE_PUSHBUTTON, 43, 230, "Advanced+");
    // The order here fixes the positions the tests use: 1 the control under test, 2 the list, 3
    // the loading text, 4 the button.
    AGeneralItemView* view = viewOf(open(newItem(book), defineView({control, list, info, button})));
    ASearchItem* stored = newSearch("Advanced");
    // The advanced search looks for "Du" in the title, a text no test types in full, so a
    // condition left over from it would show in Describe.
    addCondition(stored->allOf, book, 2, 6, "Du");
    view->advancedSearch = MakeSearchFromSearchItem(stored);
    return view;
  }
  // Positions count from 1, in the order given to defineView.
  static IWindow* windowOf(AGeneralItemView* view, int pos) { return view->descriptor(pos)->control->controlWindow(); }

  ListCalls seen;
  KLVContentsListEntries saved;
};

TEST_F(SearchControlsTest, TypingInASearchFieldDropsTheAdvancedSearchAndRefreshesTheList) {
  // The last argument, option 1, makes the field search on each change; compare the test with
  // option zero below.
  AGeneralItemView* view = openWith(SearchField(10, book, 2, 0, 0, 0, 1));
  IWindow* field = windowOf(view, 1);
  field->setFocus();
  ITesting::pressCharacter(*field, 'S');
  EXPECT_EQ(view->advancedSearch, nullptr);
  EXPECT_EQ(windowOf(view, 4)->text().std(), "Advanced");
  ASSERT_EQ(seen.refreshed.size(), 1u);
  EXPECT_EQ(seen.refreshed[0], view->descriptor(2)->control);
  ASSERT_EQ(seen.loadingInfo.size(), 1u);
  EXPECT_EQ(seen.loadingInfo[0], view->descriptor(3)->control);

  // Later changes refresh again; the list and its loading text are found once.
  ITesting::pressCharacter(*field, 'm');
  EXPECT_EQ(seen.refreshed.size(), 2u);
  EXPECT_EQ(seen.loadingInfo.size(), 1u);
  EXPECT_EQ(windowOf(view, 4)->text().std(), "Advanced");
  std::unique_ptr<KLVItemSearch> search(MakeSearchFromFindView(view, 0));
  // The search holds the typed "Sm" alone, without the advanced search's "Du". The control's
  // command 0 comes out as command 6 in the condition.
  EXPECT_EQ(Describe(search->allConditions), std::to_string(book) + "/2/6/Sm/0");
}

// The counterpart of the test above: with option 0 a keystroke leaves list, advanced search and
// button as they were.
TEST_F(SearchControlsTest, ASearchFieldWithOptionZeroSearchesOnlyWithTheView) {
  AGeneralItemView* view = openWith(SearchField(10, book, 2, 0));
  IWindow* field = windowOf(view, 1);
  field->setFocus();
  ITesting::pressCharacter(*field, 'S');
  EXPECT_TRUE(seen.refreshed.empty());
  EXPECT_NE(view->advancedSearch, nullptr);
  EXPECT_EQ(windowOf(view, 4)->text().std(), "Advanced+");
}

// Only the refresh depends on the list being visible. The advanced search is dropped either way,
// since the typed text has replaced it.
TEST_F(SearchControlsTest, AHiddenListIsNotRefreshed) {
  AGeneralItemView* view = openWith(SearchField(10, book, 2, 0, 0, 0, 1));
  windowOf(view, 2)->hide();
  IWindow* field = windowOf(view, 1);
  field->setFocus();
  ITesting::pressCharacter(*field, 'S');
  EXPECT_TRUE(seen.refreshed.empty());
  EXPECT_EQ(view->advancedSearch, nullptr);
}

TEST_F(SearchControlsTest, ACheckBoxSearchesOnAClickForKindsOneAndThree) {
  for (int kind : {0, 1, 3}) {
    // Assigning a fresh value empties the record but keeps its address, so the calls pointer stays
    // valid from one kind to the next.
    seen = ListCalls();
    AGeneralItemView* view = openWith(SearchBox(10, book, 3, 4, 0, kind));
    IWindow* box = windowOf(view, 1);
    ITesting::click(*box, IPoint(5, box->size().height() / 2));
    EXPECT_TRUE(dynamic_cast<ICheckBox*>(box)->isSelected()) << kind;
    EXPECT_EQ(seen.refreshed.size(), kind == 0 ? 0u : 1u) << kind;
    // Kind 0 must keep the advanced search, kinds 1 and 3 must drop it; comparing the two truths
    // covers both with one line.
    EXPECT_EQ(view->advancedSearch == nullptr, kind != 0) << kind;
  }
}

// A checked box yields its mask, or 1 when the mask is 0, and an unchecked one 0. Option word 2
// swaps the two: with mask 4, checked gives 0 and unchecked gives 4.
TEST_F(SearchControlsTest, ACheckBoxValueFollowsItsMaskAndInversion) {
  struct Case {
    int mask, optionWord;
    bool checked;
    int32_t value;
  };
  const Case cases[] = {{0, 0, true, 1}, {0, 0, false, 0}, {4, 0, true, 4}, {4, 0, false, 0},
                        {0, 2, true, 0}, {0, 2, false, 1}, {4, 2, true, 0}, {4, 2, false, 4}};
  for (const Case& k : cases) {
    // The box is built directly on the desktop window, as its value needs no view. Each pass makes
    // a new one, so no state carries over between cases.
    KLVSearchCheckBox box(100, IWindow::desktopWindow(), nullptr, IRectangle(IPoint(0, 0), ISize(80, 20)),
                          ICheckBox::defaultStyle(), 0, k.mask, k.optionWord, 0);
    box.select(k.checked);
    EXPECT_EQ(box.searchValue(), k.value) << k.mask << " " << k.optionWord << " " << k.checked;
  }
}

TEST_F(SearchControlsTest, ASearchFieldWithoutAHeadingKeepsNone) {
  Control plain = SearchField(10, book, 2, 0);
  Control headed = SearchField(40, book, 2, 0);
  headed.x = 120;
  headed.text = "Title:";
  AGeneralItemView* view = viewOf(open(newItem(book), defineView({plain, headed})));
  auto* without = dynamic_cast<KLVSearchField*>(view->descriptor(1)->control);
  auto* with = dynamic_cast<KLVSearchField*>(view->descriptor(2)->control);
  ASSERT_NE(without, nullptr);
  ASSERT_NE(with, nullptr);
  // Setting a heading changes an existing one but creates none: a field defined without text still
  // has a null heading afterwards.
  without->setHeading("Later");
  EXPECT_EQ(without->heading, nullptr);
  ASSERT_NE(with->heading, nullptr);
  EXPECT_EQ(with->heading->text().std(), "Title:");
  with->setHeading("Name:");
  EXPECT_EQ(with->heading->text().std(), "Name:");
}

}  // namespace

// A search field left empty orders what a list finds by its field (over
// merged indexes, the type left open); a print asks for the records only and
// gets the type's plain search, which the report orders itself. A field that
// holds a text gives the same search to both.
TEST_F(SearchControlsTest, AnEmptySearchFieldOrdersAListButNotAPrint) {
  AGeneralItemView* view = openWith(SearchField(10, book, 2, 0, 0, 0, 1));
  IWindow* field = windowOf(view, 1);
  field->setFocus();
  ITesting::pressCharacter(*field, 'S');   // the advanced search goes
  // Typing and then erasing leaves the field empty with the advanced search gone. A field never
  // touched would be just as empty, but the view would still hold its advanced search.
  ITesting::pressKey(*field, IKeyboardEvent::backSpace);
  ASSERT_EQ(view->advancedSearch, nullptr);
  ASSERT_EQ(field->text().std(), "");
  std::unique_ptr<KLVItemSearch> listed(MakeSearchFromFindView(view, 0));
  EXPECT_EQ(listed->anyConditions.numItems, 1);
  EXPECT_EQ(listed->recType, 0u);
  // The third argument, false, asks for the records without the list's ordering; left out, as
  // above, it gives the list's search.
  std::unique_ptr<KLVItemSearch> printed(MakeSearchFromFindView(view, 0, false));
  EXPECT_EQ(printed->anyConditions.numItems, 0);
  EXPECT_EQ(printed->allConditions.numItems, 0);
  EXPECT_EQ(printed->recType, static_cast<unsigned long>(book));
  EXPECT_EQ(printed->indexNum, 1);

  ITesting::pressCharacter(*field, 'D');
  std::unique_ptr<KLVItemSearch> listedText(MakeSearchFromFindView(view, 0));
  std::unique_ptr<KLVItemSearch> printedText(MakeSearchFromFindView(view, 0, false));
  EXPECT_EQ(Describe(listedText->allConditions), std::to_string(book) + "/2/6/D/0");
  EXPECT_EQ(Describe(printedText->allConditions), Describe(listedText->allConditions));
  EXPECT_EQ(printedText->anyConditions.numItems, 0);
  // With text in the field both searches must also walk the same index, not just share their
  // conditions.
  EXPECT_EQ(printedText->indexNum, listedText->indexNum);
}

// An empty search field over two types leaves a list's search without a type;
// a print of one type gets that type's plain search (no type known: the
// list's search, which keeps to the fields' types).
TEST_F(SearchControlsTest, AnEmptyFieldOverTwoTypesPrintsTheTypePrinted) {
  // One field searches book titles (field 2) and person names (field 1), again with option 1 so
  // that typing drops the advanced search.
  AGeneralItemView* view = openWith(SearchField(10, book, 2, 0, person, 1, 1));
  IWindow* field = windowOf(view, 1);
  field->setFocus();
  ITesting::pressCharacter(*field, 'S');
  ITesting::pressKey(*field, IKeyboardEvent::backSpace);
  ASSERT_EQ(view->advancedSearch, nullptr);
  std::unique_ptr<KLVItemSearch> listed(MakeSearchFromFindView(view, book));
  // Passing book does not narrow the list's search: the type stays open, with one ordering
  // condition for each of the two types.
  EXPECT_EQ(listed->recType, 0u);
  EXPECT_EQ(listed->anyConditions.numItems, 2);
  std::unique_ptr<KLVItemSearch> printed(MakeSearchFromFindView(view, book, false));
  EXPECT_EQ(printed->recType, static_cast<unsigned long>(book));
  EXPECT_EQ(printed->anyConditions.numItems, 0);
  EXPECT_EQ(printed->indexNum, 1);
  // With type 0 there is no single type to fall back on, so even a print keeps both conditions.
  std::unique_ptr<KLVItemSearch> untyped(MakeSearchFromFindView(view, 0, false));
  EXPECT_EQ(untyped->recType, 0u);
  EXPECT_EQ(untyped->anyConditions.numItems, 2);
}
