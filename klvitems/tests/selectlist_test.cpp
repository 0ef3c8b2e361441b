// Item select lists over a data directory: row texts and columns, folder trees
// with their "Uncategorized" group, link lists, drops, a cancelled business
// list and a background load that is asked again while it runs.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <algorithm>

#include "folder.h"
#include "iframe.h"
#include "itemview_fixture.h"
#include "klvfolderdrag.h"
#include "klvfoldername.h"
#include "klvitemsearch.h"
#include "select.h"

using namespace itemviewtest;

namespace {

// Fixture that owns one frame window and the lists placed in it. The tests get plain pointers to
// the lists, work on records in dir, and mostly compare what a list shows with a text made by
// tree().
class SelectLists : public ItemViewTest {
protected:
  // The base set-up runs first because the steps after it define types and save records through
  // dir. The folder type has to be registered before the loop can make folders, and the frame has
  // to exist before makeList() is called.
  void SetUp() override {
    ItemViewTest::SetUp();
    KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                              ConstructFolderItemDef(dir.module, FOLDER_ITEM_TYPE, dir.db, "folder.ico", "item.db"));
    // The built-in folders, empty, in place of the reserved records.
    for (unsigned long n = mainFolderNum; n <= jumpListFolderNum; ++n) {
      KLVItem* folder = dir.def(FOLDER_ITEM_TYPE)->getItem(::newItem, nullptr, nullptr, 0, 0);
      // Giving the new record a number before the save stores it under that fixed number, so that
      // file() and findRow() can later reach the built-in folders by their constants.
      folder->recNum = n;
      EXPECT_EQ(folder->save(), RC_OK);
      delete folder;
    }
    trio = itemstest::DefineType(dir, "Trio", {{FIELD_TYPE_STRING, "First"}, {FIELD_TYPE_STRING, "Second"},
                                               {FIELD_TYPE_STRING, "Third"}});
    frame = std::make_unique<IFrameWindow>(7, nullptr, nullptr, IRectangle(IPoint(50, 50), ISize(420, 340)),
                                           IFrameWindow::defaultStyle(), "Select List");
  }
  // Takes things down in the reverse order of their making: the lists were built with the frame as
  // their parent, so they go before it, and the base with its directory goes last.
  void TearDown() override {
    lists.clear();
    frame.reset();
    KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)->deleteAnySubRecDefs();
    ItemViewTest::TearDown();
  }

  // Builds a list of the given kind in the frame and keeps it in lists until TearDown, so callers
  // must not delete the pointer they get. Nothing is loaded here: a test that needs rows calls
  // loadItems() or backgroundLoadItems() itself, after setting a general value or a search where
  // the kind needs one.
  KLVItemSelectList* makeList(unsigned int kind, unsigned long type, KLVRecArray* columns = nullptr,
                              unsigned int options = 0) {
    auto list = std::make_unique<KLVItemSelectList>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0), 20, frame.get(),
                                                    IRectangle(IPoint(5, 5), ISize(400, 300)), options, type, kind,
                                                    columns, 0);
    list->standalone = 1;
    lists.push_back(std::move(list));
    frame->show();
    return lists.back().get();
  }

  // Stores one record of the three-string type and returns its number. The number is read before
  // the record object is deleted; later steps read the record again by that number.
  unsigned long saveTrio(const char* a, const char* b, const char* c) {
    KLVItem* rec = dir.def(trio)->getItem(::newItem, nullptr, nullptr, 0, 0);
    KLVString values[3] = {a, b, c};
    // Fields are numbered from 1 and the array from 0, so field 3 takes values[2].
    for (unsigned long f = 1; f <= 3; ++f) rec->setField(f, values[f - 1]);
    EXPECT_EQ(rec->save(), RC_OK);
    unsigned long n = rec->recNum;
    delete rec;
    return n;
  }

  // Stores a folder that no icon opens yet. It can turn up in a folder tree once file() has put an
  // icon for it into a folder that the tree reaches.
  unsigned long newFolder() {
    std::unique_ptr<KLVItem> f(dir.def(FOLDER_ITEM_TYPE)->getItem(::newItem, nullptr, nullptr, 0, 0));
    EXPECT_EQ(f->save(), RC_OK);
    return f->recNum;
  }

  // An icon in folder that opens item itemNum of the type (5: a folder).
  void file(unsigned long folderNum, const char* text, unsigned long type, unsigned long itemNum) {
    // The folder is read, changed and saved on each call, so repeated calls for one folder add up.
    // A failing ASSERT here leaves this helper only; the calling test runs on.
    std::unique_ptr<AFolder> f(dynamic_cast<AFolder*>(dir.general->getItem(folderNum, nullptr, 0, 0)));
    ASSERT_TRUE(f);
    AFolderSubItem* icon = f->addFolderIcon(::newItem, text, "", 0, 0);
    ASSERT_TRUE(icon);
    icon->setFunctionOptions(1, static_cast<int>(type), 0, static_cast<int>(itemNum), 0, 0, 0, 0);
    ASSERT_EQ(f->save(), RC_OK);
  }

  // The rows as "text(child, child)" joined by " | ".
  static std::string tree(IContainer* c, ICnrObj* parent = nullptr) {
    // Walks the rows depth first, calling itself for rows that have children. Top rows are parted
    // by a bar and children by a comma, so a row A with children B and C followed by a row D gives
    // "A(B, C) | D". An empty container gives an empty string.
    std::string out;
    for (unsigned long i = 0; i < c->childCount(parent); ++i) {
      ICnrObj* row = c->childAt(parent, i);
      // The test looks at the text so far and not at the index, so leading rows with an empty text
      // and no children leave no separator behind.
      if (!out.empty()) out += parent ? ", " : " | ";
      out += row->text().std();
      if (c->childCount(row)) out += "(" + tree(c, row) + ")";
    }
    return out;
  }

  // Encodes one dragged record the way a drop expects it: number, type and title, each followed by
  // the separator. The values are not checked, so a test can also describe a record that does not
  // exist.
  static std::string dragData(unsigned long recNum, unsigned long type, const char* title) {
    IDMItem item;
    item.type = kRecordDragType;
    item.name = IString(std::to_string(recNum) + kRecordDragSeparator + std::to_string(type) + kRecordDragSeparator +
                        title + kRecordDragSeparator);
    return IDragData::encode({item});
  }

  unsigned long trio = 0;
  std::unique_ptr<IFrameWindow> frame;
  std::vector<std::unique_ptr<KLVItemSelectList>> lists;
};

// A gate that the second match of a search waits at until the test opens it;
// it outlives the search, which the list deletes when it replaces it.
struct Gate {
  // Blocks the calling thread until release(). The wait gives the mutex up while it sleeps, which
  // lets isWaiting() and release() get in. Since open stays true, a release that comes first is
  // not lost and later calls pass straight through.
  void pass() {
    std::unique_lock<std::mutex> hold(mutex);
    waiting = true;
    opened.wait(hold, [&] { return open; });
  }
  void release() {
    std::lock_guard<std::mutex> hold(mutex);
    open = true;
    opened.notify_all();
  }
  bool isWaiting() {
    std::lock_guard<std::mutex> hold(mutex);
    return waiting;
  }
  // Counted in compareToRec() without the mutex while the test may read it from another thread,
  // hence atomic.
  std::atomic<int> matches{0};
  std::mutex mutex;
  std::condition_variable opened;
  // Both flags are read and written under the mutex; waiting is never reset, so it means that the
  // gate has been reached at least once.
  bool open = false, waiting = false;
};

// A search that accepts the same records as its base class but counts the matches and stops at the
// gate on the second one. This holds a background load at a known point in the middle of its walk.
class GatedSearch : public KLVItemSearch {
public:
  GatedSearch(Gate& gate, unsigned long type) : KLVItemSearch(0, type, "", nullptr, 0), gate(gate) {}
  int compareToRec(KLVRec* rec, void* entry) override {
    int rc = KLVItemSearch::compareToRec(rec, entry);
    // A result of 0 is a match. The count goes up for matches alone, and the comparison with
    // exactly 2 means that the third and later matches do not stop.
    if (rc == 0 && ++gate.matches == 2) gate.pass();
    return rc;
  }
  Gate& gate;
};

}  // namespace

// The row text joins the column values with ", ". Empty values at either end take their separators
// with them, while one in the middle keeps its place: "Ann", "" and "Cy" give "Ann, , Cy", but "",
// "Bo" and "Cy" give "Bo, Cy". The separate column texts keep the empty values.
TEST_F(SelectLists, RowTextsJoinColumnValuesWithoutTrailingSeparators) {
  unsigned long view = defineView({{.type = CONTROL_TYPE_ITEM_SELECTLIST}});
  std::unique_ptr<KLVItem> viewRec(dir.def(VIEW_ITEM_TYPE)->getItem(view, nullptr, 0, 0));
  auto* control = static_cast<AControlDefSubItem*>(static_cast<AItemViewItem*>(viewRec.get())->controls.item(1));
  for (int f = 1; f <= 3; ++f) {
    auto* column = static_cast<AFieldColumnInfoSubItem*>(control->columns.getItem(::newItem, nullptr));
    // Column f shows field f and has the number as its title, so a heading tells which column it
    // came from.
    column->fieldNum.value = f;
    column->title = KLVString(std::to_string(f));
    column->save();
  }
  KLVItemSelectList* list = makeList(0, trio, &control->columns);
  struct Case {
    const char* a;
    const char* b;
    const char* c;
    const char* text;
  } cases[] = {
      {"Ann", "Bo", "Cy", "Ann, Bo, Cy"}, {"Ann", "", "Cy", "Ann, , Cy"}, {"Ann", "Bo", "", "Ann, Bo"},
      {"Ann", "", "", "Ann"},             {"", "Bo", "Cy", "Bo, Cy"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<KLVItem> rec(dir.general->getItem(saveTrio(c.a, c.b, c.c), nullptr, 0, 0));
    KLVSelectListObject row(rec.get(), list);
    EXPECT_EQ(row.text.std(), c.text);
    EXPECT_EQ(row.columnText(1).std(), c.a);
    EXPECT_EQ(row.columnText(2).std(), c.b);
    EXPECT_EQ(row.columnText(3).std(), c.c);
    EXPECT_EQ(row.itemType, static_cast<int>(trio));
  }
  EXPECT_EQ(list->columnCount(), 3u);
  // Headings are counted from 0, unlike columnText() above, which counts from 1: heading 1 belongs
  // to the second column, titled "2".
  EXPECT_EQ(list->columnHeading(1).std(), "2");
}

// Covers both ends of a column definition. Of eight columns the first six are kept, and a
// definition without columns gets one for each field of the type, titled with the field's name.
TEST_F(SelectLists, AtMostSixColumnsAndEmptyDefinitionsAreFilledInMemoryOnly) {
  unsigned long view = defineView({{.type = CONTROL_TYPE_ITEM_SELECTLIST}, {.type = CONTROL_TYPE_ITEM_SELECTLIST}});
  std::unique_ptr<KLVItem> viewRec(dir.def(VIEW_ITEM_TYPE)->getItem(view, nullptr, 0, 0));
  auto& controls = static_cast<AItemViewItem*>(viewRec.get())->controls;
  auto* eight = static_cast<AControlDefSubItem*>(controls.item(1));
  for (int f = 1; f <= 8; ++f) {
    auto* column = static_cast<AFieldColumnInfoSubItem*>(eight->columns.getItem(::newItem, nullptr));
    column->title = KLVString("C" + std::to_string(f));
    // The eight columns show the same field, so the test also tells that repeated fields are not
    // merged; the limit alone brings the count down to six.
    column->fieldNum.value = 1;
    column->save();
  }
  KLVItemSelectList* wide = makeList(0, trio, &eight->columns);
  EXPECT_EQ(wide->columnCount(), 6u);
  EXPECT_EQ(wide->columnHeading(5).std(), "C6");

  auto* empty = static_cast<AControlDefSubItem*>(controls.item(2));
  KLVItemSelectList* filled = makeList(0, trio, &empty->columns);
  ASSERT_EQ(filled->columnCount(), 3u);
  EXPECT_EQ(filled->columnHeading(0).std(), "First");
  EXPECT_EQ(filled->columnHeading(2).std(), "Third");
  // The list fills the very array it was given, so the view record in memory now holds three
  // columns that its stored form lacks.
  EXPECT_EQ(empty->columns.numItems, 3);
  // Reads the view once more as a separate object, because viewRec already carries the filled-in
  // columns and could not show what is stored.
  std::unique_ptr<KLVItem> stored(dir.def(VIEW_ITEM_TYPE)->getItem(view, nullptr, 0, 0));
  auto* storedControl = static_cast<AControlDefSubItem*>(static_cast<AItemViewItem*>(stored.get())->controls.item(2));
  EXPECT_EQ(storedControl->columns.numItems, 0);   // the view definition was not saved

  // A contents list of the view's search keeps the single text column.
  KLVRecArray none(nullptr, 0);
  KLVItemSelectList* contents = makeList(SELECT_KIND_CONTENTS_LIST, trio, &none);
  EXPECT_EQ(contents->columnCount(), 1u);
  EXPECT_EQ(contents->columnHeading(0).std(), "");
}

// The list has no type of its own here: the window shows the definition record of Trio, and that
// record decides which views are listed. Two views belong to Trio and one to another type, which
// must stay out.
TEST_F(SelectLists, AViewListShowsTheViewsOfTheTypeWhoseDefinitionItsWindowShows) {
  const unsigned long other = itemstest::DefineType(dir, "Other", {{FIELD_TYPE_STRING, "Name"}});
  auto viewOfType = [&](unsigned long type, const char* name) {
    const unsigned long n = DefineView(dir, {}, 200, 100, 0, name);
    std::unique_ptr<AItemViewItem> v(dynamic_cast<AItemViewItem*>(dir.general->getItem(n, nullptr, 0, 0)));
    EXPECT_TRUE(v);
    // A lambda that returns a value cannot use ASSERT, so the failure is recorded by EXPECT and
    // the number is returned early to avoid using a null pointer.
    if (!v) return n;
    v->recDefNum.value = static_cast<int32_t>(type);
    // The qualified call runs the save of KLVItem itself and passes by any override in
    // AItemViewItem.
    EXPECT_EQ(v->KLVItem::save(), RC_OK);
    return n;
  };
  const unsigned long first = viewOfType(trio, "Trio Card"), elsewhere = viewOfType(other, "Other Card");
  const unsigned long second = viewOfType(trio, "Trio Sheet");
  Control views{CONTROL_TYPE_ITEM_SELECTLIST};
  views.width = 300;
  views.height = 200;
  views.special = SELECT_KIND_VIEWS;
  const unsigned long listView = defineView({views});
  // A type number is also the record number of its definition, so the definition of Trio can be
  // read and shown like an ordinary item.
  KLVItem* definition = dir.def(ITEMDEF_ITEM_TYPE)->getItem(trio, nullptr, 0, 0);
  ASSERT_NE(definition, nullptr);
  owned.push_back(definition);
  KLVRecBrowse* window = open(definition, listView);
  auto* list = dynamic_cast<KLVItemSelectList*>(viewOf(window)->findSpecialControl(SELECT_KIND_VIEWS));
  ASSERT_NE(list, nullptr);
  list->loadItems(LOAD_FIRST, 0, 0);
  std::vector<unsigned long> rows;
  for (unsigned long i = 0; i < list->objectCount(); ++i)
    rows.push_back(static_cast<KLVCnrObj*>(list->objectAt(i))->recNum);
  // The order of the rows is not part of this test. Sorting makes the comparison independent of
  // it, relying on first having the lower number because it was defined earlier.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<unsigned long>{first, second}));
  EXPECT_EQ(list->findRow(elsewhere), nullptr);
}

// The tree starts from the main folder's icons and follows those that open folders. Projects leads
// to Deep and Deep to Data; the icon back to Projects is dropped, which ends the cycle. The search
// results folder is neither shown nor entered, so Hidden is missing, and the icon for a Trio is no
// folder. The main folder itself comes last, as a top row.
TEST_F(SelectLists, FolderTreeOfFoldersSkipsSearchResultsAndNeverEntersAFolderTwice) {
  unsigned long projects = newFolder(), deep = newFolder(), hidden = newFolder();
  file(mainFolderNum, "Projects", FOLDER_ITEM_TYPE, projects);
  file(projects, "Deep", FOLDER_ITEM_TYPE, deep);
  file(deep, "Back Up", FOLDER_ITEM_TYPE, projects);   // a cycle
  file(deep, "Data", FOLDER_ITEM_TYPE, dataFolderNum);
  file(mainFolderNum, "Results", FOLDER_ITEM_TYPE, searchResultsFolderNum);
  file(searchResultsFolderNum, "Hidden", FOLDER_ITEM_TYPE, hidden);
  file(mainFolderNum, "A Trio", trio, saveTrio("x", "y", "z"));

  KLVItemSelectList* list = makeList(SELECT_KIND_CONTENTS, FOLDER_ITEM_TYPE);
  EXPECT_EQ(list->loadItems(LOAD_FIRST, 0, 0), 0);
  EXPECT_EQ(tree(list), "Projects(Deep(Data)) | Main Folder");
  ICnrObj* data = list->findRow(dataFolderNum);
  ASSERT_TRUE(data);
  // The load leaves the cursor on the data folder, although its row lies two levels below the top.
  EXPECT_EQ(list->cursoredObject(), data);
  EXPECT_EQ(list->findRow(hidden), nullptr);
  // Projects and then Deep are opened so that the picture shows the tree down to Data.
  list->expand(list->objectAt(0));
  list->expand(list->childAt(list->objectAt(0), 0));
  EXPECT_TRUE(ITesting::writePicture(*frame, PicturePath("selectlist-foldertree.png").c_str()));
}

// With a type other than folders, the tree shows records of that type inside the folders that lead
// to them. Other holds just a view and so gets no row, which leaves Outer, Top and the group of
// unfiled records. Deep and Top were saved before the loose records but do not appear in that
// group, since they are filed.
TEST_F(SelectLists, FolderTreeOfOneTypeListsFiledRecordsAndAtMostFiftyOneUncategorized) {
  unsigned long outer = newFolder(), inner = newFolder(), other = newFolder();
  unsigned long deepTrio = saveTrio("Deep", "", "");
  unsigned long topTrio = saveTrio("Top", "", "");
  file(mainFolderNum, "Outer", FOLDER_ITEM_TYPE, outer);
  file(outer, "Inner", FOLDER_ITEM_TYPE, inner);
  file(inner, "Deep", trio, deepTrio);
  file(mainFolderNum, "Other", FOLDER_ITEM_TYPE, other);
  file(other, "A view", VIEW_ITEM_TYPE, 1);   // not of the list's type
  file(mainFolderNum, "Top", trio, topTrio);
  for (int i = 0; i < 60; ++i) saveTrio(("Loose " + std::to_string(i)).c_str(), "", "");

  KLVItemSelectList* list = makeList(SELECT_KIND_CONTENTS, trio);
  EXPECT_EQ(list->loadItems(LOAD_FIRST, 0, 0), 0);
  ASSERT_EQ(list->objectCount(), 3u);
  EXPECT_EQ(tree(list, list->objectAt(0)), "Inner(Deep)");
  EXPECT_EQ(list->objectAt(0)->text().std(), "Outer");
  EXPECT_EQ(list->objectAt(1)->text().std(), "Top");
  ICnrObj* loose = list->objectAt(2);
  EXPECT_EQ(loose->text().std(), "Uncategorized");
  // The group heading stands for no record, so its number is 0.
  EXPECT_EQ(static_cast<KLVCnrObj*>(loose)->recNum, 0u);
  // Sixty records are unfiled, but the group ends after 51 rows: "Loose 0" to "Loose 50", with
  // indexes 0 to 50.
  ASSERT_EQ(list->childCount(loose), 51u);
  EXPECT_EQ(list->childAt(loose, 0)->text().std(), "Loose 0");
  EXPECT_EQ(list->childAt(loose, 50)->text().std(), "Loose 50");
}

// Loads the links of one record, first grouped under type headings and then for a single type, and
// afterwards deletes them one by one by command, by key and by pop-up until the list is empty. The
// steps build on each other, so their order matters.
TEST_F(SelectLists, LinkListGroupsByTypeReportsEachMissingLinkAndDeletesLinks) {
  unsigned long person = itemstest::DefineType(dir, "Person", {{FIELD_TYPE_STRING, "Name"}});
  auto savePerson = [&](const char* name) {
    std::unique_ptr<KLVItem> p(dir.def(person)->getItem(::newItem, nullptr, nullptr, 0, 0));
    KLVString n(name);
    p->setField(1, n);
    EXPECT_EQ(p->save(), RC_OK);
    return p->recNum;
  };
  unsigned long ann = savePerson("Ann"), bob = savePerson("Bob"), firm = saveTrio("Firm", "Ltd", "");
  unsigned long gone = saveTrio("Gone", "", "");
  {
    std::unique_ptr<KLVItem> g(dir.general->getItem(gone, nullptr, 0, 0));
    g->deleteAndSave();
  }
  KLVItem* owner = newItem(trio);
  // The deleted record is linked like the others: addLink() returns RC_OK for it, and the gap is
  // reported when a list loads. Ann and Bob are kept apart in the link order to show that grouping
  // brings them together.
  for (unsigned long n : {ann, gone, firm, bob}) ASSERT_EQ(owner->addLink(n, 0, "", 0), RC_OK);

  KLVItemSelectList* list = makeList(SELECT_KIND_LINKS, 0);
  list->setGeneralValue(owner, 0);
  list->loadItems(LOAD_FIRST, 0, 0);
  // "Firm, Ltd" is one row, not two: the text of a Trio record joins its values with the same ", "
  // that tree() puts between children.
  EXPECT_EQ(tree(list), "Person(Ann, Bob) | Trio(Firm, Ltd)");
  const std::string missing = "Data is inconsistent.  A link points to record #" + std::to_string(gone) +
                              " but that record can not be found (it may be deleted).  The record will not be shown "
                              "in this list.  To fix, undelete the linked record.";
  EXPECT_EQ(shownTexts(), std::vector<std::string>{missing});
  list->expand(list->objectAt(0));
  list->expand(list->objectAt(1));
  EXPECT_TRUE(ITesting::writePicture(*frame, PicturePath("selectlist-links.png").c_str()));
  // Clears the messages of the first load, so that the next check counts those of the second load
  // alone.
  ITesting::clearShownMessages();
  list->loadItems(LOAD_FIRST, 0, 0);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{missing});   // again on every load

  // With a type only its records, at the top level.
  KLVItemSelectList* people = makeList(SELECT_KIND_LINKS, person);
  people->setGeneralValue(owner, 0);
  people->loadItems(LOAD_FIRST, 0, 0);
  EXPECT_EQ(tree(people), "Ann | Bob");

  // A heading selected: nothing goes. The only link of its type takes its heading along.
  list->setCursor(list->objectAt(1));
  list->setSelected(list->objectAt(1));
  // The command counts as handled on a heading too, although it deletes nothing; the tree after it
  // is unchanged.
  EXPECT_TRUE(ITesting::sendCommand(*list, SELECT_CMD_DELETE_LINK));
  EXPECT_EQ(tree(list), "Person(Ann, Bob) | Trio(Firm, Ltd)");
  ICnrObj* firmRow = list->findRow(firm);
  list->setCursor(firmRow);
  list->setSelected(firmRow);
  ITesting::sendCommand(*list, SELECT_CMD_DELETE_LINK);
  EXPECT_EQ(tree(list), "Person(Ann, Bob)");
  // The link has left the owner's own list in memory, not just the rows on the screen. The link to
  // Ann shows that nothing else went with it.
  EXPECT_EQ(owner->linkList.findLink(firm), nullptr);
  EXPECT_NE(owner->linkList.findLink(ann), nullptr);
  // The Delete key, as the window system delivers it, deletes the selected link too.
  ICnrObj* bobRow = list->findRow(bob);
  // The key is sent as keyboard input and not as a command, so the list gets the focus, and the
  // row both cursor and selection, before it is typed.
  list->setFocus();
  list->setCursor(bobRow);
  list->setSelected(bobRow);
  ITesting::typeKey(list, IKeyboardEvent::deleteKey);
  EXPECT_EQ(tree(list), "Person(Ann)");
  EXPECT_EQ(owner->linkList.findLink(bob), nullptr);
  // The Menu key opens the pop-up over the current link with Delete Link
  // selected: Enter deletes the link.
  ICnrObj* annRow = list->findRow(ann);
  list->setCursor(annRow);
  list->setSelected(annRow);
  ITesting::pressMenuKey(list);
  // Lets the pop-up open before Enter is typed; the second run of events lets the chosen command
  // take effect before the rows are checked.
  ITesting::processEventsFor(50);
  ITesting::typeKey(nullptr, IKeyboardEvent::newLine);
  ITesting::processEventsFor(50);
  // Ann was the last link, so the Person heading goes with her and no row is left.
  EXPECT_EQ(tree(list), "");
  EXPECT_EQ(owner->linkList.findLink(ann), nullptr) << "Enter on the links' pop-up did not delete the link";
}

// Runs a series of drops on one link list. Refused drops must leave both the rows and the owner's
// links alone, and accepted ones add a link each.
TEST_F(SelectLists, DropsOfRecordsThatAreNotThereOrNotOursDoNothing) {
  unsigned long one = saveTrio("One", "", ""), two = saveTrio("Two", "", "");
  unsigned long gone = saveTrio("Gone", "", "");
  {
    std::unique_ptr<KLVItem> g(dir.general->getItem(gone, nullptr, 0, 0));
    g->deleteAndSave();
  }
  KLVItem* owner = newItem(trio);
  ASSERT_EQ(owner->save(), RC_OK);
  KLVItemSelectList* list = makeList(SELECT_KIND_LINKS, 0);
  list->setGeneralValue(owner, 0);
  list->loadItems(LOAD_FIRST, 0, 0);

  std::string foreign = dragData(one, trio, "One");
  // Changes one character whatever it was: an 'a' becomes 'b' and anything else becomes 'a', so
  // the data can never stay the same by chance.
  foreign[3] = foreign[3] == 'a' ? 'b' : 'a';   // another process's token
  IDMItem icon;
  icon.type = kFolderIconDragType;
  icon.name = IString(std::to_string(one));
  struct Case {
    const char* what;
    std::string data;
    bool dropped;
  } cases[] = {
      {"another process", foreign, false},
      {"record 0", dragData(0, trio, "None"), false},
      {"a missing record", dragData(gone, trio, "Gone"), false},
      {"not a record", IDragData::encode({icon}), false},
      {"a record", dragData(one, trio, "One"), true},
      {"the same again", dragData(one, trio, "One"), true},
      {"by its number only", IDragData::encode({[&] {
         IDMItem bare;
         bare.type = kRecordDragType;
         bare.name = IString(std::to_string(two));
         return bare;
       }()}),
       true},
  };
  // The cases share one list and add up. The three accepted drops give three links, One twice
  // because a repeated link is allowed, and Two from a bare number without type or title.
  for (const Case& c : cases)
    EXPECT_EQ(ITesting::dropOn(*list, c.data, IPoint(20, 20), dmCopy), c.dropped) << c.what;
  EXPECT_EQ(tree(list), "Trio(One, One, Two)");
  EXPECT_EQ(owner->linkList.numItems, 3);

  // The record's own link list refuses it with the link list's message.
  ITesting::clearShownMessages();
  unsigned long self = owner->recNum;
  // The record is dropped on its own link list. One message is shown and the number of links stays
  // at three.
  ITesting::dropOn(*list, dragData(self, trio, "Self"), IPoint(20, 20), dmCopy);
  EXPECT_EQ(owner->linkList.numItems, 3);
  EXPECT_EQ(ITesting::shownMessages().size(), 1u);
  EXPECT_EQ(list->findRow(self), nullptr);
}

// A record dropped on a folder row brings up the name dialog, and the new folder appears below
// that row under the name typed. The test then checks that the change is stored and not just
// shown.
TEST_F(SelectLists, DropOnAFolderTreeMakesANewFolderAndAsksForItsName) {
  unsigned long projects = newFolder();
  file(mainFolderNum, "Projects", FOLDER_ITEM_TYPE, projects);
  unsigned long one = saveTrio("One", "", "");
  KLVItemSelectList* list = makeList(SELECT_KIND_CONTENTS, FOLDER_ITEM_TYPE);
  list->loadItems(LOAD_FIRST, 0, 0);
  ASSERT_EQ(tree(list), "Projects | Main Folder");

  std::string typed = "Letters";
  ITesting::clearShownModals();
  // Queued before the drop because the dialog opens and closes inside dropOn(). The action runs in
  // its place of a user: it checks the suggested name, types another and sends the dialog's
  // command.
  ITesting::queueModalActions({[&](IFrameWindow& window) {
    auto* dialog = dynamic_cast<KLVFolderNameDialog*>(&window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text.std(), "New Folder");
    dialog->entryField->setValue(KLVString(typed));
    ITesting::sendCommand(window, 1);
  }});
  // The top row, "Projects".
  const unsigned long height = list->size().height();
  // Heights count from the bottom edge, so height - 12 lies just below the top; in a list 300 high
  // that is 288.
  EXPECT_TRUE(ITesting::dropOn(*list, dragData(one, trio, "One"), IPoint(20, height - 12), dmCopy));
  ASSERT_EQ(ITesting::shownModals().size(), 1u);
  EXPECT_EQ(ITesting::shownModals()[0].id, FOLDER_NAME_DIALOG);
  EXPECT_EQ(tree(list), "Projects(Letters) | Main Folder");

  auto* row = static_cast<KLVSelectListObject*>(list->childAt(list->objectAt(0), 0));
  std::unique_ptr<AFolder> parent(dynamic_cast<AFolder*>(dir.general->getItem(projects, nullptr, 0, 0)));
  // Looks for the icon in a freshly read parent folder, so it proves that the new folder was filed
  // there and saved under the typed name.
  AFolderSubItem* icon = parent->findIconOpeningFolder(row->recNum);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->text.std(), typed);
  std::unique_ptr<AFolder> made(dynamic_cast<AFolder*>(dir.general->getItem(row->recNum, nullptr, 0, 0)));
  EXPECT_TRUE(made);
}

// The window is opened on a record directly, so the list finds no business to work for. It shows
// one message and the window is not shown, yet the window object and its list can still be
// examined.
TEST_F(SelectLists, BusinessListWithoutAnOpenerCancelsItsWindow) {
  unsigned long view = defineView({{.type = CONTROL_TYPE_ITEM_SELECTLIST, .info1 = static_cast<int>(trio),
                                    .special = SELECT_KIND_BUSINESS}});
  KLVItem* rec = newItem(trio);
  KLVRecBrowse* window = open(rec, view);
  EXPECT_EQ(window->showFlag, 0);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"No corresponding business was found for this select list."});
  auto* list = dynamic_cast<KLVItemSelectList*>(
      viewOf(window)->findFirstControlGivenType(CONTROL_TYPE_ITEM_SELECTLIST, 0));
  ASSERT_TRUE(list);
  // A direct load is refused as well, with this code and without rows.
  EXPECT_EQ(list->loadItems(LOAD_FIRST, 0, 1), 10015);
  EXPECT_EQ(list->objectCount(), 0u);
}

// The first load is held at the gate in the middle of its walk, a second is asked for, and then
// the gate opens. The first must stop where it is, and its rows must not be mixed with those of
// the second.
TEST_F(SelectLists, ALoadAskedForWhileOneRunsStopsItAndKeepsOnlyTheNewContent) {
  std::vector<unsigned long> trios;
  // Ten records leave plenty for the first walk to match after the second one, so a walk that
  // failed to stop would raise the count.
  for (int i = 0; i < 10; ++i) trios.push_back(saveTrio(("T" + std::to_string(i)).c_str(), "", ""));
  KLVItemSelectList* list = makeList(SELECT_KIND_CONTENTS, trio);
  Gate gate;
  list->setSearch(new GatedSearch(gate, trio));
  list->backgroundLoadItems(LOAD_FIRST, 0, 0, nullptr);
  ASSERT_TRUE(ITesting::waitUntil([&] { return gate.isWaiting(); }, 20000));
  // Only the pinned record this time.
  list->backgroundLoadItems(LOAD_FIRST, 0, 1, new KLVItemSearch(0, 0, "", nullptr, trios[7]));
  // The first load is still held at the gate, so the second request can only be noted for later.
  EXPECT_TRUE(list->restartRequested());
  // Taken while the walk is held, so the number cannot move between this line and the release.
  const int matchesBefore = gate.matches;
  gate.release();
  ASSERT_TRUE(ITesting::waitUntil([&] { return !list->isLoading(); }, 20000));
  EXPECT_EQ(tree(list), "Uncategorized(T7)");
  EXPECT_EQ(gate.matches, matchesBefore);   // the first walk went no further
}
