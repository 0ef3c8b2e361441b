// Stored searches: their stored form, the one-line description of a condition,
// and the item searches built from a stored search or from a view's search controls.
#include <functional>
#include <memory>
#include "search_fixture.h"

using namespace searchtest;
using itemstest::Hex;

// Checks the packed bytes first and then a round trip through the store, so a change to the layout
// shows up even when pack and load still agree with each other.
TEST_F(SearchTest, AStoredSearchKeepsItsNameAndBothConditionListsInItsBody) {
  std::unique_ptr<ASearchItem> mine(newSearch("Mine"));
  addCondition(mine->allOf, 12, 2, 6, "Sm");
  KLVPackBuffer body(0, 1024);
  mine->pack(body, 1);
  // After the name with its closing zero, 01 matches the one condition in allOf. 0F is 15, the
  // bytes that follow for it: three four-byte numbers, low byte first (12, 2, 6), and "Sm" with
  // its zero, 3 * 4 + 3. The last 00 matches the empty oneOf.
  EXPECT_EQ(Hex(body.buffer, body.curOffset),
            "00" "4D696E6500" "01" "0F000000" "0C000000" "02000000" "06000000" "536D00" "00");

  ASSERT_EQ(mine->save(), RC_OK);
  // Loaded into a second object by the number read after the save, so the checks below see what
  // was stored and not what mine still holds in memory.
  std::unique_ptr<KLVItem> back(dir.def(SEARCH_ITEM_TYPE)->getItem(mine->recNum, nullptr, 0, 0));
  auto* read = dynamic_cast<ASearchItem*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->name.std(), "Mine");
  ASSERT_EQ(read->allOf.numItems, 1);
  EXPECT_EQ(read->oneOf.numItems, 0);
  // Sub-items count from 1, so item(1) is the only condition here.
  auto* c = static_cast<ASearchConditionSubItem*>(read->allOf.item(1));
  EXPECT_EQ(c->itemType.value, 12);
  EXPECT_EQ(c->value.std(), "Sm");
  // A new condition starts as "equal to".
  EXPECT_EQ(static_cast<ASearchConditionSubItem*>(read->oneOf.addItem(nullptr))->searchCommand.value, SEARCH_EQUAL);
}

TEST_F(SearchTest, AConditionDescribesItselfInOneLine) {
  // Type 0 is described by the name of the general item type, read from its definition so that the
  // test does not depend on the wording.
  const std::string general = KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0)->typeName.std();
  struct Case {
    unsigned long type;
    int field, command;
    const char* value;
    std::string text;
  };
  // Numbers without a match still give a line: field 12 of Book shows as its number, command 42 as
  // <unknown>, and type 4242 as <Error>. With an empty value the line ends after the type, so the
  // two rows for 4242 differ only in the value.
  const Case cases[] = {
      {book, 2, 6, "Sm", "Any Book with Title starts with Sm"},
      {book, 0, 7, "x", "Any Book with <Any Field> contains x"},
      {book, static_cast<int>(RECNUM_FIELDNUM), 4, "9", "Any Book with <Record Number> greater than or equal to 9"},
      {book, 12, 1, "v", "Any Book with <Field #12> equal to v"},
      {book, 2, 42, "v", "Any Book with Title <unknown> v"},
      {0, 1, 1, "", "Any " + general},
      {4242, 1, 1, "v", "Any <Error> with <Field #1> equal to v"},
      {4242, 1, 1, "", "Any <Error>"},
  };
  std::unique_ptr<ASearchItem> search(newSearch("Described"));
  // The conditions pile up in one allOf list, but each is asked for its own text, so earlier rows
  // do not affect later ones.
  for (const Case& k : cases) {
    KLVRec* c = addCondition(search->allOf, k.type, k.field, k.command, k.value);
    EXPECT_EQ(c->dataString(nullptr, 0).std(), k.text);
  }
}

TEST_F(SearchTest, AStoredSearchOnOneTypeWalksThatTypeElseAllRecords) {
  struct Case {
    const char* name;
    std::vector<unsigned long> allTypes, oneTypes;
    unsigned long recType;
  };
  // Link conditions do not count towards the type but stay in the lists: the first row expects
  // book as recType and still two entries in allConditions. Type 0 in either list, or two
  // different types, gives 0, as does a search with nothing but links.
  const Case cases[] = {
      {"one type, links aside", {book, LINK_ITEM_TYPE}, {book}, book},
      {"a condition on any type", {book}, {0}, 0},
      {"two types", {book}, {person}, 0},
      {"only links", {LINK_ITEM_TYPE}, {}, 0},
  };
  for (const Case& k : cases) {
    ASearchItem* item = newSearch(k.name);
    for (unsigned long t : k.allTypes) addCondition(item->allOf, t, 2, 6, "Sm");
    for (unsigned long t : k.oneTypes) addCondition(item->oneOf, t, 2, 1, "Dune");
    std::unique_ptr<KLVItemSearch> search(MakeSearchFromSearchItem(item));   // owns the item
    EXPECT_EQ(search->advancedSearchItem, item) << k.name;
    EXPECT_EQ(search->recType, k.recType) << k.name;
    EXPECT_EQ(search->allConditions.numItems, static_cast<int>(k.allTypes.size())) << k.name;
    EXPECT_EQ(search->anyConditions.numItems, static_cast<int>(k.oneTypes.size())) << k.name;
  }
}

// Each case: a view of controls, what the user entered, and the search the view gives.
TEST_F(SearchTest, AViewsControlsMakeItsSearch) {
  using Setup = std::function<void(AGeneralItemView*)>;
  // Gives a setup to be run later, once the row's view exists; pos and t are captured by value
  // because the call that made it has returned by then. Positions count from 1 in the order of the
  // row's controls.
  auto text = [](int pos, const char* t) {
    return [=](AGeneralItemView* v) { v->descriptor(pos)->control->controlWindow()->setText(t); };
  };
  // The positions must name check boxes, since the cast gives null for other controls.
  auto check = [](std::vector<int> positions) {
    return [=](AGeneralItemView* v) {
      for (int pos : positions) dynamic_cast<ICheckBox*>(v->descriptor(pos)->control->controlWindow())->select();
    };
  };
  // The strings all and any list conditions as type/field/command/value and a last number, joined
  // by "; ". That last number is 1 in the rows for check boxes and 0 for text and combo entries.
  struct Case {
    const char* name;
    const char* viewName;
    std::vector<Control> controls;
    Setup setup;
    unsigned long recType;
    std::string all, any;
    // Rows that leave out the last two members expect no pinned record and no free text.
    unsigned long pinned = 0;
    std::string anyText = {};
  };
  const std::string b = std::to_string(book), p = std::to_string(person);
  // In the check box row four boxes give three conditions. Box 1, checked, gives its mask 4; box
  // 2, kind 3 and unchecked, gives none; box 3, inverted and unchecked, gives 4; box 4, inverted
  // and checked, gives 0. A plain unchecked box gives 0, as the row over two types shows.
  const Case cases[] = {
      {"text in a search field, command 0 as starts with", "View", {SearchField(10, book, 2, 0)}, text(1, "Sm"), book,
       b + "/2/6/Sm/0", ""},
      {"one empty search field: the one-of search of its type", "View", {SearchField(10, book, 2, 0)}, nullptr, 0, "",
       b + "/2/6//0"},
      {"one empty search field in the to-do contents", "To Do Table of Contents", {SearchField(10, book, 2, 0)},
       nullptr, book, "", ""},
      {"an empty field beside a given criterion", "View",
       {SearchField(10, book, 2, 0), SearchField(40, book, 1, 1)}, text(2, "7"), book, b + "/1/1/7/0", ""},
      {"a field over two types: two one-of conditions, no type", "View",
       {SearchField(10, book, 2, 6, person, 1), SearchBox(40, book, 3, 0, 0, 0)}, text(1, "Al"), 0,
       b + "/3/1/0/1", b + "/2/6/Al/0; " + p + "/1/6/Al/0"},
      {"check boxes: mask, kind 3 unchecked, inverted", "View",
       {SearchBox(10, book, 3, 4, 0, 0), SearchBox(40, book, 3, 4, 0, 3), SearchBox(70, book, 3, 4, 2, 0),
        SearchBox(100, book, 3, 4, 2, 0)},
       check({1, 4}), book, b + "/3/1/4/1; " + b + "/3/1/4/1; " + b + "/3/1/0/1", ""},
      {"record number and free text, the type from the type list", "View",
       {Special(CONTROL_TYPE_ENTRY_FIELD, 9, 10), Special(CONTROL_TYPE_ENTRY_FIELD, 11, 40)},
       [&](AGeneralItemView* v) {
         // Each call to text only builds a setup, so it is applied to the view at once.
         text(1, "17")(v);
         text(2, "fox")(v);
       },
       0, "", "", 17, "fox"},
      {"a record number past 32 bits pins nothing", "View", {Special(CONTROL_TYPE_ENTRY_FIELD, 9, 10)},
       text(1, "4294967296"), 0, "", ""},
      {"a search combo box with a chosen entry", "View", {SearchCombo(10, book, 3, 0), SearchCombo(40, person, 1, 0)},
       [](AGeneralItemView* v) {
         // The condition takes the handle 2 as its value, not the text "Two". The second combo box
         // is left without a choice and adds no condition.
         auto* combo = dynamic_cast<KLVSearchComboBox*>(v->descriptor(1)->control);
         combo->addAsLastWithHandle("Two", 2);
         combo->select(0);
       },
       person, b + "/3/1/2/0", ""},
  };
  for (const Case& k : cases) {
    // Set before the view is defined and opened: the two rows with one empty search field differ
    // in this name alone, yet expect different searches.
    viewName = k.viewName;
    KLVItem* rec = newItem(book);
    KLVRecBrowse* window = open(rec, defineView(k.controls));
    AGeneralItemView* view = viewOf(window);
    ASSERT_NE(view, nullptr) << k.name;
    // A row with nullptr leaves the function empty, and calling an empty std::function throws.
    if (k.setup) k.setup(view);
    std::unique_ptr<KLVItemSearch> search(MakeSearchFromFindView(view, 0));
    ASSERT_NE(search, nullptr) << k.name;
    EXPECT_EQ(search->recType, k.recType) << k.name;
    EXPECT_EQ(Describe(search->allConditions), k.all) << k.name;
    EXPECT_EQ(Describe(search->anyConditions), k.any) << k.name;
    EXPECT_EQ(search->pinnedRecNum, k.pinned) << k.name;
    EXPECT_EQ(search->anyText.std(), k.anyText) << k.name;
  }
}

TEST_F(SearchTest, AViewWithAnAdvancedSearchIgnoresItsControls) {
  KLVRecBrowse* window = open(newItem(book), defineView({SearchField(10, book, 2, 0)}));
  AGeneralItemView* view = viewOf(window);
  // Alone, this text would give a starts-with condition on book, as in the first row of the test
  // above, so the empty allConditions below shows that the control was passed over.
  view->descriptor(1)->control->controlWindow()->setText("Sm");
  ASearchItem* stored = newSearch("Advanced");
  addCondition(stored->oneOf, person, 1, 1, "Al");
  view->advancedSearch = MakeSearchFromSearchItem(stored);

  // This search is deleted when the test ends while the view still has its own, and a search owns
  // its stored item, so only one of the two may hold stored.
  std::unique_ptr<KLVItemSearch> search(MakeSearchFromFindView(view, 0));
  EXPECT_EQ(Describe(search->allConditions), "");
  EXPECT_EQ(Describe(search->anyConditions), std::to_string(person) + "/1/1/Al/0");
  // The type comes from the stored condition on person, not from the control's book.
  EXPECT_EQ(search->recType, person);
  // The view's advanced search keeps its stored search.
  EXPECT_EQ(search->advancedSearchItem, nullptr);
  EXPECT_EQ(static_cast<KLVItemSearch*>(view->advancedSearch)->advancedSearchItem, stored);
}

namespace {
// The window belongs to the vector and the caller gets a plain pointer. A later call may make the
// vector grow, but that moves only the owning pointers, so windows returned earlier stay where
// they are.
KLVRecBrowse* Show(std::vector<std::unique_ptr<KLVRecBrowse>>& windows, KLVRec* rec) {
  windows.push_back(std::make_unique<KLVRecBrowse>(
      IResourceId(5000), nullptr, nullptr, IRectangle(IPoint(100, 100), ISize(600, 400)), IFrameWindow::defaultStyle(),
      "Search", rec, KLVBROWSE_CLIENT_CANVAS | KLVBROWSE_BUTTON_BAR | KLVBROWSE_FIT_FIRST_VIEW | KLVWIN_NO_COLORS, 0,
      nullptr, nullptr, nullptr));
  KLVRecBrowse* window = windows.back().get();
  window->showItem(rec, nullptr);
  window->show();
  ITesting::processEventsFor(10);
  return window;
}

std::string SelectedText(KLVComboBox* combo) {
  unsigned long i = combo->selection();
  return i == IBaseListControl::notFound ? std::string("<none>") : combo->itemText(i).std();
}
}  // namespace

TEST_F(SearchTest, TheSearchViewListsBothConditionListsAndTheConditionViewItsChoices) {
  ASearchItem* stored = newSearch("Pictured");
  // No search takes over the item in this test, so it is handed to the fixture's list instead.
  owned.push_back(stored);
  addCondition(stored->allOf, book, 2, 6, "Sm");
  addCondition(stored->oneOf, person, 1, 1, "Al");
  addCondition(stored->oneOf, book, 3, 4, "100");
  KLVRecBrowse* window = Show(windows, stored);
  auto* view = dynamic_cast<ASearchItemView*>(window->currentView());
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->allOfList->count(), 1u);
  EXPECT_EQ(view->allOfList->itemText(0).std(), "Any Book with Title starts with Sm");
  ASSERT_EQ(view->oneOfList->count(), 2u);
  EXPECT_EQ(view->oneOfList->itemText(0).std(), "Any Person with Name equal to Al");
  EXPECT_TRUE(ITesting::writePicture(*window, IString(itemviewtest::PicturePath("search-item-view.png"))));

  // Conditions count from 1 and list rows from 0: item(2) is the condition on Pages, the second
  // row of oneOfList.
  KLVRecBrowse* conditionWindow = Show(windows, stored->oneOf.item(2));
  auto* condition = dynamic_cast<ASearchConditionView*>(conditionWindow->currentView());
  ASSERT_NE(condition, nullptr);
  EXPECT_EQ(SelectedText(condition->typeCombo), "Book");
  EXPECT_EQ(SelectedText(condition->fieldCombo), "Pages");
  EXPECT_EQ(SelectedText(condition->commandCombo), "greater than or equal to");
  // A number field offers the five comparisons of numbers.
  EXPECT_EQ(condition->commandCombo->count(), 5u);
  EXPECT_TRUE(ITesting::writePicture(*conditionWindow, IString(itemviewtest::PicturePath("search-condition-view.png"))));
}
