// The Software and Inventory modules: where their records and icons land, the
// values their windows and reports rely on, and what their views do with a
// record.
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include "browse.h"
#include "itemview_fixture.h"
#include "controls.h"
#include "item.h"
#include "klvbuildkit.h"
#include "klvmodules.h"
#include "klvrecview.h"
#include "modules_fixture.h"
#include "testing.h"
#include "viewitem.h"

namespace {

using namespace impexptest;

using itemviewtest::PicturePath;

// Builds the Software and Inventory modules into a test database and checks the result at three
// levels: record numbers, types and folder icons against a table of expectations, chosen values
// inside the stored records, and the behaviour of real windows opened on them. Expected record
// numbers are offsets from the record count taken just before a build, so that count has to be
// read first. The fixture keeps the opened windows and the unsaved records they show until the
// test ends.
class Catalog : public ModuleRunTest {
protected:
  void SetUp() override {
    ModuleRunTest::SetUp();
    SetAutoLinkAndScaling("OFF");
  }
  // Windows go first because they still show the records deleted next; the base class is torn down
  // last, after everything that uses its directory.
  void TearDown() override {
    windows.clear();
    for (KLVRec* rec : owned) delete rec;
    owned.clear();
    ModuleRunTest::TearDown();
  }
  // A folder matches none of the casts and gives an empty name, which is what the folder rows of
  // kModules expect. A report has to answer to one of them, as its row expects a name.
  std::string nameOf(unsigned long n) {
    std::unique_ptr<KLVItem> rec(read<KLVItem>(n));
    if (auto* d = dynamic_cast<AItemDefItem*>(rec.get())) return d->name.std();
    if (auto* v = dynamic_cast<AItemViewItem*>(rec.get())) return v->name.std();
    if (auto* x = dynamic_cast<AIndexItem*>(rec.get())) return x->name.std();
    return "";
  }
  // The folders that gained icons, in the order of the table, with the texts.
  static std::vector<std::pair<int, std::string>> tableIcons(const ModuleTable& table) {
    // The steps of a table are of several kinds; just those holding an IconSpec count here.
    std::vector<std::pair<int, std::string>> out;
    for (const Step& s : table.steps)
      if (auto* i = std::get_if<IconSpec>(&s.what)) out.push_back({i->folder, i->text});
    return out;
  }
  // The record is made in memory and not saved. The fixture owns it, so a caller must not delete
  // it.
  KLVItem* newRecord(unsigned long type) {
    KLVItem* rec = dir->def(type)->getItem(::newItem, nullptr, nullptr, 0, 0);
    owned.push_back(rec);
    return rec;
  }
  // A record window on rec through view viewNum.
  AGeneralItemView* open(KLVRec* rec, unsigned long viewNum) {
    // The view is loaded for the record's own definition, so viewNum has to be a view that fits
    // it. The result belongs to the window kept in windows, and is null if the current view is of
    // another class.
    KLVRecView* view = LoadItemView(viewNum, rec->recDef);
    EXPECT_NE(view, nullptr);
    windows.push_back(itemviewtest::OpenRecordWindow(rec, view));
    return dynamic_cast<AGeneralItemView*>(windows.back()->currentView());
  }
  std::vector<std::unique_ptr<KLVRecBrowse>> windows;
  // Raw pointers, deleted in TearDown after the windows are gone.
  std::vector<KLVRec*> owned;
};

const unsigned long D = ITEMDEF_ITEM_TYPE, V = VIEW_ITEM_TYPE, R = REPORT_ITEM_TYPE, X = INDEX_ITEM_TYPE,
                    F = FOLDER_ITEM_TYPE;

// One expected record. Its number is the count before the build plus offset, so offsets start at 1
// and follow the order in which the module writes.
struct Placed {
  int offset;
  unsigned long type;
  const char* name;
  int items;   // fields of a definition, controls of a view or report, keys of an index
};

// What a module should leave behind. The table function describes the same steps that build
// carries out, so the two can be checked against each other. folders and iconTexts run in
// parallel: in Inventory the third folder, 38, gains the icon "Category".
struct Module {
  const char* name;
  std::function<int(RexxGlobals*)> build;
  std::function<ModuleTable()> table;
  std::vector<Placed> records;
  std::vector<int> folders;   // that gain an icon, in order
  std::vector<std::string> iconTexts;   // of those icons
};

// The casts pick the list that matters for the kind of record. An unknown kind, or null, gives -1,
// which no row expects, so it can't pass for an empty list.
int ItemsOf(KLVItem* rec) {
  if (auto* d = dynamic_cast<AItemDefItem*>(rec)) return d->fieldDefs.numItems;
  if (auto* v = dynamic_cast<AItemViewItem*>(rec)) return v->controls.numItems;
  if (auto* x = dynamic_cast<AIndexItem*>(rec)) return x->fields.numItems;
  if (auto* f = dynamic_cast<AFolder*>(rec)) return f->icons.numItems;
  return -1;
}

// A count of 0 is a real expectation: the contents definitions have no fields, the new folders
// hold no icons, and the Inventory index "Category" has no keys.
const Module kModules[] = {
    {"Software",
     BuildSoftwareModule,
     SoftwareTable,
     {{1, D, "Software", 8},
      {2, V, "Software", 12},
      {3, D, "Disk Label", 3},
      {4, V, "Disk Label", 3},
      {5, D, "Software Table of Contents", 0},
      {6, V, "Software Table of Contents", 10},
      {7, F, "", 0},
      {8, X, "SoftPrd", 1},
      {9, D, "Software Listing", 1},
      {10, V, "Software Listing", 10},
      {11, R, "Software Listing", 14}},
     {33, 36, 41, 42, 44, 45, 46, 47, 48, 50},
     {"Software", "Software", "Software", "Software Table Of Contents", "Disk Label", "Software Listing Report",
      "Software Print Window", "Software Listing Report", "Software", "Software"}},
    {"Inventory",
     BuildInventoryModule,
     InventoryTable,
     {{1, D, "Category", 2},
      {2, V, "Category", 3},
      {3, X, "Category", 0},
      {4, D, "Inventory Item", 20},
      {5, V, "Inventory Item", 23},
      {6, D, "Inventory Table of Contents", 0},
      {7, V, "Inventory Table of Contents", 12},
      {8, F, "", 0},
      {9, X, "InvName", 1},
      {10, D, "Inventory Listing", 1},
      {11, V, "Inventory Listing", 28},
      {12, R, "Inventory Listing", 25}},
     {33, 36, 38, 41, 42, 44, 45, 46, 47, 48, 50},
     {"Inventory", "Inventory Item", "Category", "Inventory Item", "Inventory Table of Contents", "Category",
      "Inventory Listing Report", "Inventory Print Window", "Inventory Listing Report", "Inventory", "Inventory"}},
};

// Both modules go into the same database, one after the other. The record count and the icon
// counts are therefore taken anew in each round: Inventory starts 11 records after Software did.
TEST_F(Catalog, EachModuleMakesItsRecordsAndOneIconPerFolder) {
  for (const Module& m : kModules) {
    SCOPED_TRACE(m.name);
    std::map<unsigned long, size_t> before;
    for (unsigned long f = mainFolderNum; f <= jumpListFolderNum; ++f) before[f] = icons(f).size();
    const unsigned long n = count();
    EXPECT_EQ(m.build(g), RC_OK);
    EXPECT_EQ(messages(), std::vector<std::string>{});
    // Stops the test here on a wrong count, since the offsets below would then point at other
    // records.
    ASSERT_EQ(count(), n + m.records.size());
    EXPECT_EQ(RecordCount(m.table()), static_cast<int>(m.records.size()));
    for (const Placed& p : m.records) {
      std::unique_ptr<KLVItem> rec(read<KLVItem>(n + p.offset));
      ASSERT_TRUE(rec) << "N+" << p.offset;
      EXPECT_EQ(rec->recType(), p.type) << "N+" << p.offset;
      EXPECT_EQ(nameOf(n + p.offset), p.name) << "N+" << p.offset;
      EXPECT_EQ(ItemsOf(rec.get()), p.items) << "N+" << p.offset;
    }
    // Gives the complaints about record references from the module's first record on; an empty
    // list means none were found.
    EXPECT_EQ(CheckReferences(n + 1), std::vector<std::string>{});

    // One icon in each of the module's folders, in the table's order, none elsewhere.
    std::vector<int> gained;
    std::vector<std::string> texts;
    for (unsigned long f = mainFolderNum; f <= jumpListFolderNum; ++f) {
      const std::vector<Icon> now = icons(f);
      // A folder whose icon count changed is taken as one that gained, and its last icon as the
      // new one, as icons are added at the end. The check after it limits the gain to one.
      if (now.size() != before[f]) {
        gained.push_back(static_cast<int>(f));
        texts.push_back(now.back().text);
      }
      EXPECT_LE(now.size(), before[f] + 1) << f;
    }
    EXPECT_EQ(gained, m.folders);
    EXPECT_EQ(texts, m.iconTexts);
    // gained is in ascending order simply because the loop walks the folders by number. The order
    // of the table's own steps needs this separate comparison.
    std::vector<int> order;
    for (const auto& [folder, text] : tableIcons(m.table())) order.push_back(folder);
    EXPECT_EQ(order, m.folders);
  }
}

// The build runs under scale factors of 2 and 1.5, which are set back to 1 straight after so that
// they don't affect anything later. The widths and heights checked below, such as 600 by 355, are
// thus the ones stored by a build under scaling.
TEST_F(Catalog, SoftwareSpotValues) {
  KLVSystemInfo::setScaleFactors(2.0, 1.5);
  const unsigned long n = count();
  BuildSoftwareModule(g);
  KLVSystemInfo::setScaleFactors(1.0, 1.0);
  // Turns an offset into a record number of the type the stored fields have; N(3) is the "Disk
  // Label" definition. The cast also lets it stand in the int32_t lists below, where an unsigned
  // long would be a narrowing error.
  const auto N = [n](int k) { return static_cast<int32_t>(n + k); };

  auto def = read<AItemDefItem>(n + 1);
  EXPECT_EQ(def->dataStringFunctionId.value, 39);
  EXPECT_EQ(def->iconFileName, "software.ico");
  EXPECT_EQ(field(def.get(), 1)->specialFieldId.value, 1);
  for (int f : {3, 4, 5, 7}) EXPECT_EQ(field(def.get(), f)->options.value, FIELDINFO_OPTIONS_UINT8) << f;
  EXPECT_EQ(field(def.get(), 8)->fieldType.value, FIELD_TYPE_ARRAY);
  // An array field names the definition of its sub-records, here the module's own third record.
  EXPECT_EQ(field(def.get(), 8)->additionalInfo.value, N(3));

  auto view = read<AItemViewItem>(n + 2);
  EXPECT_EQ(std::make_pair(view->width.value, view->height.value), std::make_pair(600, 355));
  auto* media = control(view.get(), 8);
  // Items are numbered from 1, and the count is asserted first so that the two reads below stay
  // within the list.
  ASSERT_EQ(media->values.numItems, 6);
  EXPECT_EQ(static_cast<AValueSubItem*>(media->values.item(1))->value, "3.5\"");
  EXPECT_EQ(static_cast<AValueSubItem*>(media->values.item(2))->value, "5.25\"");
  auto* backup = control(view.get(), 11);
  // This box works on the record's flag byte instead of a field, with 128 as its bit. Options of 0
  // mean it isn't negated: checked is bit set. CheckBoxesWorkOnTheStoredFlagByte tries this out in
  // a window.
  EXPECT_EQ(backup->fieldNum.value, static_cast<int32_t>(RECFLAGS_FIELDNUM));
  EXPECT_EQ(backup->additionalInfo1.value, 128);
  EXPECT_EQ(backup->options.value, 0);
  EXPECT_EQ(control(view.get(), 12)->controlType.value, CONTROL_TYPE_SUBITEMLIST);
  EXPECT_EQ(control(view.get(), 12)->fieldNum.value, 8);

  auto index = read<AIndexItem>(n + 8);
  EXPECT_EQ(index->isQuickList.value, 0);
  EXPECT_EQ(static_cast<AIndexFieldSubItem*>(index->fields.item(1))->fieldNum.value, 1);

  auto report = read<AReportViewItem>(n + 11);
  EXPECT_EQ(std::make_pair(report->width.value, report->height.value), std::make_pair(800, 560));
  // The report prints records of the module's main definition. Its "SubList" control points at
  // field 8, the array of disk labels.
  EXPECT_EQ(report->recordType.value, N(1));
  auto* subList = control(report.get(), 11);
  EXPECT_EQ(subList->defaultValue, "SubList");
  EXPECT_EQ(subList->additionalInfo1.value, 8);
  EXPECT_EQ(control(report.get(), 5)->additionalString, "Version:");
  EXPECT_EQ(control(report.get(), 5)->options.value, 1);

  // The contents window lists Product and Version; the print window's boxes
  // stand for the note and the disk labels.
  auto contents = read<AItemViewItem>(n + 6);
  auto* list = control(contents.get(), 10);
  ASSERT_EQ(list->columns.numItems, 2);
  EXPECT_EQ(static_cast<AFieldColumnInfoSubItem*>(list->columns.item(2))->title, "Version");
  auto print = read<AItemViewItem>(n + 10);
  // A print box carries the number of the field it governs, 6 for the note and 8 for the labels.
  EXPECT_EQ(control(print.get(), 6)->functionOptions.additionalInfo.value, 6);
  EXPECT_EQ(control(print.get(), 7)->functionOptions.additionalInfo.value, 8);

  EXPECT_EQ(icons(designSearchWindowsFolderNum).back().text, "Software Table Of Contents");
  // Both folders get the same icon, which leads to the contents definition N(5).
  for (unsigned long f : {mainFolderNum, jumpListFolderNum}) {
    EXPECT_EQ(icons(f).back().iconNum, 3) << f;
    EXPECT_EQ(icons(f).back().iconFile, "") << f;
    EXPECT_EQ(icons(f).back().fn, (std::vector<int32_t>{9, N(5), 0, 0, 0, 0, 0, 0})) << f;
  }
  EXPECT_EQ(icons(designSubItemsFolderNum).back().fn, (std::vector<int32_t>{11, 0, 0, 0, N(4), 0, 0, 0}));
  // Three record numbers meet in this icon: the listing definition N(9), the report N(11) and the
  // definition N(1) whose records it prints. Each has to move with n, or the icon would open
  // another module's records.
  EXPECT_EQ(icons(reportsFolderNum).back().fn, (std::vector<int32_t>{15, N(9), 0, 0, 0, 0, N(11), N(1)}));
  // The icon leads to the folder the module itself added, N(7).
  EXPECT_EQ(icons(dataFolderNum).back().fn, (std::vector<int32_t>{1, 5, 0, N(7), 0, 0, 0, 0}));
}

// Built under scaling and then reset, as in SoftwareSpotValues, so the sizes below have the same
// meaning.
TEST_F(Catalog, InventorySpotValues) {
  KLVSystemInfo::setScaleFactors(2.0, 1.5);
  const unsigned long n = count();
  BuildInventoryModule(g);
  KLVSystemInfo::setScaleFactors(1.0, 1.0);
  const auto N = [n](int k) { return static_cast<int32_t>(n + k); };

  auto item = read<AItemDefItem>(n + 4);
  EXPECT_EQ(item->iconFileName, "property.ico");
  EXPECT_EQ(item->dataStringFunctionId.value, 33);
  // The category is kept as a record number; control 4 of the item view, checked below, refers to
  // the category definition N(1).
  EXPECT_EQ(field(item.get(), 3)->fieldType.value, FIELD_TYPE_RECNUM);
  EXPECT_EQ(field(item.get(), 4)->name, "Purchaser");
  for (int f : {8, 9}) EXPECT_EQ(field(item.get(), f)->fieldType.value, FIELD_TYPE_MONEY) << f;
  for (int f : {6, 14}) EXPECT_EQ(field(item.get(), f)->fieldType.value, FIELD_TYPE_DATE) << f;

  auto editView = read<AItemViewItem>(n + 2);
  auto active = control(editView.get(), 3);
  EXPECT_EQ(active->fieldNum.value, static_cast<int32_t>(RECFLAGS_FIELDNUM));
  // The box says "Active" while the flag says inactive, so it has to be negated: checked means the
  // bit is clear. Without the option a new record would show as inactive.
  EXPECT_EQ(active->options.value, static_cast<int32_t>(CONTROL_OPTIONS_NEGATE));
  EXPECT_EQ(active->additionalInfo1.value, RECFLAG_INACTIVE);

  // "Category" is a quick list without keys, "InvName" keys the name.
  auto quick = read<AIndexItem>(n + 3);
  EXPECT_EQ(quick->isQuickList.value, 1);
  EXPECT_EQ(quick->recType.value, N(1));
  auto byName = read<AIndexItem>(n + 9);
  EXPECT_EQ(byName->isQuickList.value, 0);
  EXPECT_EQ(static_cast<AIndexFieldSubItem*>(byName->fields.item(1))->fieldNum.value, 1);

  auto view = read<AItemViewItem>(n + 5);
  EXPECT_EQ(std::make_pair(view->width.value, view->height.value), std::make_pair(600, 350));
  EXPECT_EQ(control(view.get(), 4)->additionalInfo1.value, N(1));
  EXPECT_EQ(control(view.get(), 7)->additionalInfo2.value, 1);    // Date Bought: today
  EXPECT_EQ(control(view.get(), 15)->additionalInfo2.value, 0);   // Date Registered: not preset

  auto contents = read<AItemViewItem>(n + 7);
  EXPECT_EQ(std::make_pair(contents->width.value, contents->height.value), std::make_pair(620, 355));
  // All headings are gathered and compared as one list, so a missing, extra or misplaced column
  // fails as well.
  std::vector<std::string> headings;
  auto* list = control(contents.get(), 12);
  for (int k = 1; k <= list->columns.numItems; ++k)
    headings.push_back(static_cast<AFieldColumnInfoSubItem*>(list->columns.item(k))->title.std());
  EXPECT_EQ(headings, (std::vector<std::string>{"Name", "Category", "Date Bought"}));
  EXPECT_EQ(control(contents.get(), 5)->functionOptions.command.value, 1);   // the category equals
  EXPECT_EQ(control(contents.get(), 5)->functionOptions.additionalInfo.value, 3);

  // 18 print boxes: every field but the name and the category.
  auto print = read<AItemViewItem>(n + 11);
  // Collects the governed fields in control order. The expected list is 2 and then 4 to 20, which
  // makes 1 + 17 = 18 boxes, and a box out of order fails too.
  std::vector<int32_t> governed;
  for (int i = 1; i <= print->controls.numItems; ++i)
    if (control(print.get(), i)->controlType.value == CONTROL_TYPE_PRINT_CHECKBOX)
      governed.push_back(control(print.get(), i)->functionOptions.additionalInfo.value);
  std::vector<int32_t> expected{2};
  for (int32_t f = 4; f <= 20; ++f) expected.push_back(f);
  EXPECT_EQ(governed, expected);
  EXPECT_EQ(control(print.get(), 9)->defaultValue, "Bought By");

  auto report = read<AReportViewItem>(n + 12);
  EXPECT_EQ(std::make_pair(report->width.value, report->height.value), std::make_pair(800, 700));
  EXPECT_EQ(report->recordType.value, N(4));
  EXPECT_EQ(control(report.get(), 15)->defaultValue, "Serial Num");
  EXPECT_EQ(control(report.get(), 15)->additionalString, "Serial #:");
  EXPECT_EQ(control(report.get(), 16)->additionalString, "Manufacturer");

  EXPECT_EQ(icons(newItemSubItemsFolderNum).back().fn, (std::vector<int32_t>{1, N(1), 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(icons(newItemSubItemsFolderNum).back().bits, 1);
  EXPECT_EQ(icons(designSubItemsFolderNum).back().fn, (std::vector<int32_t>{11, 0, 0, 0, N(2), 0, 0, 0}));
  // The same pattern as the Software report icon with this module's offsets: listing definition,
  // report, and the item definition N(4), not the category N(1).
  EXPECT_EQ(icons(reportsFolderNum).back().fn, (std::vector<int32_t>{15, N(10), 0, 0, 0, 0, N(12), N(4)}));
  EXPECT_EQ(icons(mainFolderNum).back().iconNum, 10);
}

// The flag-byte check boxes as a user works them.
TEST_F(Catalog, CheckBoxesWorkOnTheStoredFlagByte) {
  // Two bases, as both modules are built: n counts for Software and i for Inventory, which lies
  // right behind it.
  const unsigned long n = count();
  BuildSoftwareModule(g);
  const unsigned long i = count();
  BuildInventoryModule(g);
  SetAutoLinkAndScaling("ON");

  // Each case starts from a flag byte and gives the whole byte expected after checking and after
  // clearing. A second bit is set in some rows to show that it survives: "Active" over 128 gives
  // 128 when checked and 128 with RECFLAG_INACTIVE when cleared.
  struct Case {
    const char* what;
    unsigned long type, view;
    int box;
    unsigned char before;   // the stored flag byte when shown
    bool shownChecked;
    unsigned char whenChecked, whenCleared;
  } cases[] = {
      {"Backup Made", n + 1, n + 2, 11, RECFLAG_INACTIVE, false, RECFLAG_INACTIVE | 128, RECFLAG_INACTIVE},
      {"Backup Made", n + 1, n + 2, 11, 128, true, 128, 0},
      {"Active", i + 1, i + 2, 3, 128, true, 128, 128 | RECFLAG_INACTIVE},
      {"Active", i + 1, i + 2, 3, RECFLAG_INACTIVE, false, 0, RECFLAG_INACTIVE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " over " + std::to_string(c.before));
    KLVItem* rec = newRecord(c.type);
    // Set before the window is opened, because the box takes its first state from the record then.
    rec->flags = c.before;
    AGeneralItemView* view = open(rec, c.view);
    ASSERT_NE(view, nullptr);
    // box is the control's position in the view, the same number the spot value tests use: 11 for
    // "Backup Made", 3 for "Active".
    auto* box = dynamic_cast<KLVCheckBox*>(view->descriptor(c.box)->control);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->isSelected(), c.shownChecked);
    box->select(true);
    // Selecting changes just the control; this call carries the state into the record. The second
    // round works on the byte the first one left, so clearing has to undo exactly the one bit.
    view->loadItemFromDisplay(windows.back().get(), rec);
    EXPECT_EQ(rec->flags, c.whenChecked);
    box->select(false);
    view->loadItemFromDisplay(windows.back().get(), rec);
    EXPECT_EQ(rec->flags, c.whenCleared);
  }

  // A new item in its window.
  KLVItem* item = newRecord(i + 4);
  // Opens the largest view of the two modules, 23 controls, on an unsaved item.
  ASSERT_NE(open(item, i + 5), nullptr);
  EXPECT_TRUE(ITesting::writePicture(*windows.back(), PicturePath("inventory-item.png").c_str()));

  KLVItem* software = newRecord(n + 1);
  open(software, n + 2);
  EXPECT_TRUE(ITesting::writePicture(*windows.back(), PicturePath("software.png").c_str()));
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// Pictures of the contents and print windows over a few records.
TEST_F(Catalog, ContentsAndPrintWindows) {
  const unsigned long n = count();
  BuildSoftwareModule(g);
  const unsigned long i = count();
  BuildInventoryModule(g);
  SetAutoLinkAndScaling("ON");
  // Stores each name in both modules, as field 1 is the name in either definition. The records
  // have to be there before the windows open.
  for (const char* product : {"Editor", "Atlas", "Compiler"}) {
    GetRecByNum(g, 0, static_cast<int>(n + 1), 0);
    SetField(g, 1, product, "", "");
    SaveRec(g, "");
    GetRecByNum(g, 0, static_cast<int>(i + 4), 0);
    SetField(g, 1, product, "", "");
    SaveRec(g, "");
  }
  // Pairs a definition with the view made for it, which follows it by one record number in each
  // row.
  const struct {
    unsigned long def, view;
    const char* picture;
  } windowsOf[] = {{n + 5, n + 6, "software-contents.png"},
                   {n + 9, n + 10, "software-print.png"},
                   {i + 6, i + 7, "inventory-contents.png"},
                   {i + 10, i + 11, "inventory-print.png"}};
  for (const auto& w : windowsOf) {
    SCOPED_TRACE(w.picture);
    // The window shows a new, unsaved record of the contents or listing definition, not one of the
    // products stored above. It stays open until TearDown, so back() is the one just opened.
    ASSERT_NE(open(newRecord(w.def), w.view), nullptr);
    EXPECT_TRUE(ITesting::writePicture(*windows.back(), PicturePath(w.picture).c_str()));
  }
}

}  // namespace
