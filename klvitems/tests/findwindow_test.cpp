// The find window, driven offscreen: its two modes, finding a first or last
// match, stepping the window it was opened from, filling the folder of search
// results, and giving a stored search to the calling view.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "folder.h"
#include "klvfindwindow.h"
#include "select.h"
#include "search_fixture.h"

using namespace searchtest;

namespace {

// Fixture for tests that run the find window modally. A test queues its actions before the call
// that opens the window: the first action receives the find window itself, and later ones receive
// the windows that its commands open, in that order.
class FindWindowTest : public SearchTest {
protected:
  // The base set-up comes first because the folder definition is built from the module and
  // database of dir. The list of shown modals is emptied last, so a test can count windows from
  // zero.
  void SetUp() override {
    SearchTest::SetUp();
    KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                              ConstructFolderItemDef(dir.module, FOLDER_ITEM_TYPE, dir.db, "folder.ico", "item.db"));
    ITesting::clearShownModals();
  }
  // The hook is removed before the base tears down. Queued actions capture locals of the test body
  // by reference, and those locals no longer exist at this point.
  void TearDown() override {
    ITesting::setModalHook(nullptr);
    SearchTest::TearDown();
    KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)->deleteAnySubRecDefs();
  }

  // A saved record of the type with the text in the field; its number.
  unsigned long saveRecord(unsigned long type, unsigned long field, const char* value) {
    // The record object is freed on return and just its number is handed back, so a test has to
    // find the record through the database, as a user's search would.
    std::unique_ptr<KLVItem> rec(dir.def(type)->getItem(::newItem, nullptr, nullptr, 0, 0));
    KLVString text(value);
    rec->setField(field, text);
    EXPECT_EQ(rec->save(), RC_OK);
    return rec->recNum;
  }
  unsigned long saveBook(const char* title) { return saveRecord(book, 2, title); }
  static std::string title(KLVRec* rec) { return rec ? rec->getField(2, 0, 0).std() : std::string("<none>"); }

  // The find window on a new book shown in a view of the controls.
  int find(const std::vector<Control>& controls, std::vector<ITesting::ModalHook> actions, int advanced = 0,
           KLVRec* rec = nullptr, KLVRecView* parentView = nullptr, unsigned int options = 0, int templateMode = 0) {
    // Without a record the search runs on a new book. This has to come before the view is loaded,
    // because the view takes the definition of rec. An empty control list leaves the view null,
    // and FindItem is then called without one.
    if (!rec) rec = newItem(book);
    KLVRecView* view = controls.empty() ? nullptr : LoadItemView(defineView(controls), rec->recDef);
    // The actions must be queued before FindItem, which runs the window modally and returns only
    // once one of them has closed it. Its return value is the window's result: the tests below see
    // 0 after a successful Save (command 1) and -10006 after command 2.
    ITesting::queueModalActions(std::move(actions));
    return FindItem(dir.module, rec, nullptr, view, options, templateMode, parentView, 1, advanced);
  }
  // The cast is to a reference, so a frame of another class throws std::bad_cast here instead of
  // giving a null pointer.
  static KLVFindWindow& findWindow(IFrameWindow& frame) { return dynamic_cast<KLVFindWindow&>(frame); }
  // Positions count from 1 in the order the controls were given to defineView. The text goes into
  // the control's window alone; the record is not touched here, so the command sent next has to
  // pick the text up.
  static void typeInto(IFrameWindow& frame, int pos, const char* text) {
    findWindow(frame).currentView()->descriptor(pos)->control->controlWindow()->setText(text);
  }
};

// Runs the window with a book, with a stored search, and with a stored search in advanced mode.
// The flags, title and id are copied out while the window is open, since the frame is not
// available after find returns.
TEST_F(FindWindowTest, TheTwoModesOpenWithTheirTitlesIdsAndBits) {
  struct Case {
    bool storedSearch;
    int advanced;
    const char* title;
    unsigned int bits;
  };
  // The middle case separates two influences: KLVBROWSE_NO_ADVANCED comes with a stored search as
  // the record, even when advanced is 0, while title, id and the base set of options follow the
  // advanced argument.
  const Case cases[] = {
      {false, 0, "Find Items", FIND_WINDOW_OPTIONS},
      {true, 0, "Find Items", unsigned(FIND_WINDOW_OPTIONS) | KLVBROWSE_NO_ADVANCED},
      {true, 1, "Set Advanced Search", unsigned(ADVANCED_SEARCH_OPTIONS) | KLVBROWSE_NO_ADVANCED},
  };
  for (const Case& k : cases) {
    KLVRec* rec = k.storedSearch ? static_cast<KLVRec*>(newSearch("S")) : newItem(book);
    if (k.storedSearch) owned.push_back(rec);
    unsigned int bits = 0;
    std::string title;
    unsigned long id = 0;
    int rc = find({}, {[&](IFrameWindow& frame) {
                    bits = findWindow(frame).browseFlags;
                    title = frame.title().std();
                    id = frame.id();
                    ITesting::sendCommand(frame, 2);
                  }},
                  k.advanced, rec);
    EXPECT_EQ(rc, -10006) << k.title;
    EXPECT_EQ(bits, k.bits) << k.title;
    // rfind with start 0 can match only at the very beginning, so this tests a prefix and lets the
    // window title continue after the expected words.
    EXPECT_EQ(title.rfind(k.title, 0), 0u) << title;
    EXPECT_EQ(id, k.advanced ? ADVANCED_SEARCH_WINDOW_ID : FIND_WINDOW_ID);
  }
}

// First and Last each open a browse window of their own, while Next needs a calling view to step.
// This window has none, so Next is answered with a message even though First and Last have just
// succeeded.
TEST_F(FindWindowTest, FirstAndLastOpenBrowseItemsOnAMatchAndStepsNeedATarget) {
  saveBook("Dune");
  const unsigned long emma = saveBook("Emma");
  const unsigned long emily = saveBook("Emily");
  std::vector<std::pair<unsigned long, unsigned int>> browsed;
  // Serves both browse windows. It notes the record number, or 0 when the window has no record,
  // together with the flags, and then dismisses the window so that the command that opened it can
  // return to the find window.
  auto browse = [&](IFrameWindow& frame) {
    auto& window = dynamic_cast<KLVRecBrowse&>(frame);
    browsed.emplace_back(window.curRec ? window.curRec->recNum : 0, window.browseFlags);
    frame.dismiss(2);
  };
  std::string picture = itemviewtest::PicturePath("find-window.png");
  int rc = find({SearchField(10, book, 2, 0)},
                {[&](IFrameWindow& frame) {
                   typeInto(frame, 1, "Em");
                   EXPECT_TRUE(ITesting::writePicture(frame, IString(picture)));
                   ITesting::sendCommand(frame, KLVCMD_FIRST);
                   ITesting::sendCommand(frame, KLVCMD_LAST);
                   // Messages are cleared after First and Last and directly before Next, so the
                   // single text checked below can come only from Next or from closing the window.
                   ITesting::clearShownMessages();
                   ITesting::sendCommand(frame, KLVCMD_NEXT);
                   ITesting::sendCommand(frame, 2);
                 },
                 browse, browse});
  EXPECT_EQ(rc, -10006);
  ASSERT_EQ(browsed.size(), 2u);
  // "Em" matches Emma and Emily but not Dune. Emily would come first alphabetically, so finding
  // Emma first shows that the matches are taken in the order of saving and not by title.
  EXPECT_EQ(browsed[0].first, emma);
  EXPECT_EQ(browsed[1].first, emily);
  EXPECT_EQ(browsed[0].second, BROWSE_ITEMS_OPTIONS);
  std::vector<std::string> texts = shownTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "You must select First or Last before perfoming Prev or Next.");
}

// Runs two searches in one window. The second has to replace the rows of the first: after "Em" the
// list holds Emma and Emily, after "Du" it holds Dune alone, with nothing left over.
TEST_F(FindWindowTest, FindAllInListLoadsTheWindowsResultsListWithEachNewSearch) {
  const unsigned long dune = saveBook("Dune");
  const unsigned long emma = saveBook("Emma");
  const unsigned long emily = saveBook("Emily");
  Control results{CONTROL_TYPE_ITEM_SELECTLIST};
  results.y = 40;
  results.width = 300;
  results.height = 150;
  results.info1 = static_cast<int>(book);
  std::vector<std::vector<unsigned long>> listed;
  // Reads the record numbers now in the results list, which is the second control of the view. If
  // that control is not an item list the result is empty, so the comparison in the test fails
  // instead of a null pointer being used.
  auto rows = [](IFrameWindow& frame) {
    auto* list = dynamic_cast<KLVItemSelectList*>(findWindow(frame).currentView()->descriptor(2)->control);
    std::vector<unsigned long> numbers;
    if (!list) return numbers;
    // The list may still be loading when the command returns, so its rows are read only after
    // isLoading has turned false. Reading earlier could give a partial list.
    EXPECT_TRUE(ITesting::waitUntil([list] { return !list->isLoading(); }, 10000));
    // Objects in the list count from 0, unlike the view's descriptors, which count from 1.
    for (unsigned long i = 0; i < list->objectCount(); ++i)
      numbers.push_back(static_cast<KLVCnrObj*>(list->objectAt(i))->recNum);
    return numbers;
  };
  find({SearchField(10, book, 2, 0), results}, {[&](IFrameWindow& frame) {
         typeInto(frame, 1, "Em");
         ITesting::sendCommand(frame, KLVCMD_LIST);
         listed.push_back(rows(frame));
         typeInto(frame, 1, "Du");
         ITesting::sendCommand(frame, KLVCMD_LIST);
         listed.push_back(rows(frame));
         ITesting::sendCommand(frame, 2);
       }});
  ASSERT_EQ(listed.size(), 2u);
  // The order of the rows is not under test. Sorting puts the numbers in ascending order, which is
  // how the expected pair stands, since Emma was saved before Emily. The second list has one row
  // and needs no sorting.
  std::sort(listed[0].begin(), listed[0].end());
  EXPECT_EQ(listed[0], (std::vector<unsigned long>{emma, emily}));
  EXPECT_EQ(listed[1], (std::vector<unsigned long>{dune}));
  // Only the find window itself ran modally: no results window of its own.
  EXPECT_EQ(ITesting::shownModals().size(), 1u);
}

// The view here has a search field but no results list, so the command has nowhere in the window
// to put its matches. The one modal counted at the end is the find window.
TEST_F(FindWindowTest, FindAllInListWithoutAResultsListOrItsFormOpensNothing) {
  saveBook("Emma");
  find({SearchField(10, book, 2, 0)}, {[&](IFrameWindow& frame) {
         typeInto(frame, 1, "Em");
         ITesting::sendCommand(frame, KLVCMD_LIST);
         ITesting::sendCommand(frame, 2);
       }});
  // The data directory holds no "Search Results List" form.
  EXPECT_EQ(ITesting::shownModals().size(), 1u);
}

TEST_F(FindWindowTest, AFilledRecordNumberMakesEveryCommandFindThatRecord) {
  saveBook("Dune");
  const unsigned long second = saveBook("Emma");
  unsigned long shown = 0;
  // The only control is the special entry 9, which takes a record number. Next is chosen on
  // purpose: with no calling view it would otherwise just ask for First or Last, but with a number
  // filled in it opens that record in a browse window, which the second action receives.
  find({Special(CONTROL_TYPE_ENTRY_FIELD, 9, 10)},
       {[&](IFrameWindow& frame) {
          typeInto(frame, 1, std::to_string(second).c_str());
          ITesting::sendCommand(frame, KLVCMD_NEXT);
          ITesting::sendCommand(frame, 2);
        },
        [&](IFrameWindow& frame) {
          shown = dynamic_cast<KLVRecBrowse&>(frame).curRec->recNum;
          frame.dismiss(2);
        }});
  EXPECT_EQ(shown, second);
}

// Steps a window that is already open. From the first Dune, Next goes to the first Emma, the
// second Next passes over the Dune in between to the second Emma, and Previous comes back to the
// first.
TEST_F(FindWindowTest, ATemplateStepsTheWindowItWasOpenedFrom) {
  const unsigned long dune = saveBook("Dune");
  const unsigned long emma1 = saveBook("Emma");
  saveBook("Dune");
  const unsigned long emma2 = saveBook("Emma");
  Control titleEntry{CONTROL_TYPE_ENTRY_FIELD};
  titleEntry.fieldNum = 2;
  const unsigned long formView = defineView({titleEntry});
  KLVRecBrowse* parent = open(dir.def(book)->getItem(dune, nullptr, 0, 0), formView);
  std::vector<unsigned long> steps;
  // The actions are queued directly because find would define a view of its own, whereas here the
  // template and the parent window share formView.
  ITesting::queueModalActions({[&](IFrameWindow& frame) {
    typeInto(frame, 1, "Emma");
    for (unsigned long command : {KLVCMD_NEXT, KLVCMD_NEXT, KLVCMD_PREVIOUS}) {
      ITesting::sendCommand(frame, command);
      // The number is noted after each command, since the parent's curRec changes with every step
      // and only the last one could be seen afterwards.
      steps.push_back(parent->curRec->recNum);
    }
    ITesting::sendCommand(frame, 2);
  }});
  KLVItem* templ = newItem(book);
  // The parent's view is passed as the calling view, which gives Next and Previous something to
  // step. The record holds the values to match and is not itself shown in the parent.
  FindItem(dir.module, templ, nullptr, LoadItemView(formView, templ->recDef), 1, 1, viewOf(parent), 1, 0);
  EXPECT_EQ(steps, (std::vector<unsigned long>{emma1, emma2, emma1}));
  // The pointer has to be taken before windows.clear() destroys the parent window. The record is
  // deleted after that, so the window never refers to a freed record.
  KLVRec* last = parent->curRec;
  windows.clear();
  delete last;
}

// Saves one stored search twice into the same calling view, first with a condition and then with
// none. Both times Save closes the window with 0, but the second one leaves the view's
// advancedSearch null.
TEST_F(FindWindowTest, SaveGivesTheStoredSearchToTheCallingViewOrTakesItAway) {
  KLVRecBrowse* caller = open(newItem(book), defineView({SearchField(10, book, 2, 0)}));
  AGeneralItemView* view = viewOf(caller);
  ASearchItem* stored = newSearch("Advanced");
  addCondition(stored->allOf, book, 2, 6, "Du");
  auto save = [](IFrameWindow& frame) { ITesting::sendCommand(frame, 1); };
  EXPECT_EQ(find({}, {save}, 1, stored, view), 0);
  auto* advanced = dynamic_cast<KLVItemSearch*>(view->advancedSearch);
  ASSERT_NE(advanced, nullptr);
  // The view's search points at the very record that was passed in, not at a copy, so stored must
  // stay alive while the view holds that search.
  EXPECT_EQ(advanced->advancedSearchItem, stored);
  EXPECT_EQ(Describe(advanced->allConditions), std::to_string(book) + "/2/6/Du/0");

  // The same search edited to have no condition: the view keeps none.
  stored->allOf.destroyAll();
  // advanced is not used from here on, because this Save takes away the search it points to.
  EXPECT_EQ(find({}, {save}, 1, stored, view), 0);
  EXPECT_EQ(view->advancedSearch, nullptr);
  // Handed over for clean-up only now that the view no longer holds a search referring to it.
  owned.push_back(stored);
}

// Save needs a calling view to receive the search. Without one the window stays up, so the action
// has to send command 2 as well, or the modal run would not end; -10006 is the result of that
// second command. The search stays with the test, which frees it through its unique_ptr.
TEST_F(FindWindowTest, SaveWithoutACallingViewLeavesTheWindowOpen) {
  std::unique_ptr<ASearchItem> stored(newSearch("Alone"));
  addCondition(stored->allOf, book, 2, 6, "Du");
  bool stillOpen = false;
  int rc = find({}, {[&](IFrameWindow& frame) {
                  ITesting::sendCommand(frame, 1);
                  stillOpen = frame.isVisible();
                  ITesting::sendCommand(frame, 2);
                }},
                1, stored.get());
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(rc, -10006);
}

TEST_F(FindWindowTest, SetAdvancedSearchMarksTheButtonAndReloadsTheList) {
  // ContentsListEntries() gives access to shared hooks. They are copied here and put back at the
  // end, so that later tests do not call this test's lambda.
  KLVContentsListEntries saved = ContentsListEntries();
  // Static so that the lambda can reach it without a capture. A static keeps its contents between
  // runs of the test in one process, hence the clear that follows.
  static std::vector<std::pair<KLVControl*, int>> refreshed;
  refreshed.clear();
  ContentsListEntries().refreshFromSearch = [](KLVControl* list, int force) { refreshed.emplace_back(list, force); };
  Control list{CONTROL_TYPE_LISTBOX};
  list.y = 100;
  // This special number marks the list box as the contents list, the control that is expected to
  // be reloaded when the search changes. It is the second control of the view, after the button.
  list.special = contentsListControlId;
  AGeneralItemView* view = viewOf(open(newItem(book), defineView({Special(CONTROL_TYPE_PUSHBUTTON, 43, 10, "Advanced"),
                                                                   list})));
  KLVControl* button = view->descriptor(1)->control;
  std::string title;
  ITesting::queueModalActions({[&](IFrameWindow& frame) {
    title = frame.title().std();
    std::string picture = itemviewtest::PicturePath("advanced-search-window.png");
    EXPECT_TRUE(ITesting::writePicture(frame, IString(picture)));
    // No search was passed in, so the window must have supplied a stored search of its own as its
    // current record. The condition is added to it directly instead of through the controls.
    auto* stored = dynamic_cast<ASearchItem*>(findWindow(frame).curRec);
    ASSERT_NE(stored, nullptr);
    addCondition(stored->allOf, book, 2, 6, "Du");
    ITesting::sendCommand(frame, 1);
  }});
  SetAdvancedSearch(view, button);
  EXPECT_EQ(title.rfind("Set Advanced Search", 0), 0u) << title;
  ASSERT_NE(view->advancedSearch, nullptr);
  // The plus sign is the mark on the button that a search is set. It is added to the button's own
  // text and is gone again after the second round.
  EXPECT_EQ(button->controlWindow()->text().std(), "Advanced+");
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(refreshed[0], std::make_pair(view->descriptor(2)->control, 1));

  // Clear Search and Save again: the view holds no advanced search, the mark goes.
  ITesting::queueModalActions({[&](IFrameWindow& frame) {
    ITesting::sendCommand(frame, KLVCMD_CLEAR_SEARCH);
    EXPECT_EQ(dynamic_cast<ASearchItem*>(findWindow(frame).curRec)->allOf.numItems, 0);
    ITesting::sendCommand(frame, 1);
  }});
  // The second round empties the conditions and saves, which removes the search from the view.
  // Removing it reloads the list too, so the count of refreshes goes from 1 to 2.
  SetAdvancedSearch(view, button);
  EXPECT_EQ(view->advancedSearch, nullptr);
  EXPECT_EQ(button->controlWindow()->text().std(), "Advanced");
  EXPECT_EQ(refreshed.size(), 2u);
  ContentsListEntries() = saved;
}

// Adds the folder that receives the results of Find All in Folder, and searches persons instead of
// books, because the text of an icon comes from the record's first field.
class ResultsFolderTest : public FindWindowTest {
protected:
  void SetUp() override {
    FindWindowTest::SetUp();
    // Record 40 becomes the folder of search results, as a new data directory has it.
    std::unique_ptr<KLVItem> folder(dir.def(FOLDER_ITEM_TYPE)->getItem(::newItem, nullptr, nullptr, 0, 0));
    // The number is set before saving so that the folder is stored under the fixed number by which
    // it is later looked up, and not under a newly assigned one.
    folder->recNum = searchResultsFolderNum;
    ASSERT_EQ(folder->save(), RC_OK);
  }
  // Reads the folder afresh from the database, so the checks see what the command really saved.
  // The result is null if the record read is not a folder.
  std::unique_ptr<AFolder> results() {
    return std::unique_ptr<AFolder>(
        dynamic_cast<AFolder*>(dir.def(FOLDER_ITEM_TYPE)->getItem(searchResultsFolderNum, nullptr, 0, 0)));
  }
  // Persons, whose first field (their name) gives their icons' text.
  unsigned long savePerson(const char* name) { return saveRecord(person, 1, name); }
  void findAllInFolder(const char* text) {
    find({SearchField(10, person, 1, 0)}, {[&](IFrameWindow& frame) {
           typeInto(frame, 1, text);
           ITesting::sendCommand(frame, KLVCMD_FOLDER);
           ITesting::sendCommand(frame, 2);
         }});
  }
};

TEST_F(ResultsFolderTest, FindAllInFolderReplacesTheIconsOfTheResultsFolder) {
  const unsigned long dune = savePerson("Dune");
  savePerson("Emma");
  const unsigned long dubliners = savePerson("Dubliners");
  // This search fills the folder with an icon for Emma. The next one has to clear it, so exactly
  // two icons, Dune and Dubliners, may remain.
  findAllInFolder("E");
  findAllInFolder("Du");
  std::unique_ptr<AFolder> folder = results();
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(folder->icons.numItems, 2);
  const unsigned long expected[] = {dune, dubliners};
  // icons.item counts from 1 while the array counts from 0, hence the n - 1. Each icon must carry
  // the function, type and number needed to open the person it stands for.
  for (int n = 1; n <= 2; ++n) {
    auto* icon = static_cast<AFolderSubItem*>(folder->icons.item(n));
    EXPECT_EQ(icon->text.std(), n == 1 ? "Dune" : "Dubliners");
    const KLVFunctionOptions& fo = icon->functionOptions;
    EXPECT_EQ(fo.functionId.value, viewItemFunction);
    EXPECT_EQ(fo.itemType.value, static_cast<int32_t>(person));
    EXPECT_EQ(fo.itemNum.value, static_cast<int32_t>(expected[n - 1]));
  }
  EXPECT_TRUE(shownTexts().empty());
}

TEST_F(ResultsFolderTest, FindAllInFolderFilesTheFirst255AndSaysHowManyAreLeftOut) {
  // 260 matches against a limit of 255 icons leave 5 over, the number the message has to name.
  for (int n = 0; n < 260; ++n) savePerson("Many");
  findAllInFolder("Many");
  std::unique_ptr<AFolder> folder = results();
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->icons.numItems, MAX_FOLDER_ICONS);
  std::vector<std::string> texts = shownTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("5 further matches"), std::string::npos) << texts[0];
}

}  // namespace
