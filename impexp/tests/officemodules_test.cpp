// The File Cabinet, Paperwake and Librarian modules: where their records and
// icons land, the values other code relies on, the checker over each, the
// File type number handed in, the windows made from their views (Active
// boxes, the file launcher, pictures) and the Librarian's printed listing.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <set>
#include "browse.h"
#include "controls.h"
#include "function.h"
#include "ipagerecord.h"
#include "iprinter.h"
#include "item.h"
#include "itemview_fixture.h"
#include "klvitemreport.h"
#include "klvitemsearch.h"
#include "klvmodules.h"
#include "klvreportoptions.h"
#include "klvwindowentries.h"
#include "modules_fixture.h"
#include "reports.h"

namespace {

using namespace impexptest;

// Builds the three modules into a data directory and checks what they stored, from record numbers
// and folder icons to the windows and reports made from them. A test notes the record count n
// before a build, so the k-th record of a module is n + k; the expected references are written as
// such offsets. Stored values are read with linking off, while data records, windows and reports
// are made after linking is turned on, so the build comes first and the switch second. The listing
// tests add a small set of magazines and issues and compare the texts that the report draws.
const unsigned long D = ITEMDEF_ITEM_TYPE, V = VIEW_ITEM_TYPE, R = REPORT_ITEM_TYPE, X = INDEX_ITEM_TYPE,
                    F = FOLDER_ITEM_TYPE;

// A field value for the script functions: RECNUM fields take "Int", dates "Date".
struct Value {
  unsigned long field;
  std::string text;
  // Handed to SetField unchanged; left empty for ordinary text, as in {2, "12"}.
  const char* kind = "";
};
using Values = std::vector<Value>;

// One expected record of a module. Its place in the list is its place among the new records, so
// reordering a list changes the numbers the test expects.
struct Placed {
  unsigned long type;
  const char* name;   // "" for the folder
};

// A report is also an AItemViewItem, so the second cast names it. A folder matches none of the
// three casts and gives "", which is what its Placed entry holds.
std::string NameOf(KLVItem* rec) {
  if (auto* d = dynamic_cast<AItemDefItem*>(rec)) return d->name.std();
  if (auto* v = dynamic_cast<AItemViewItem*>(rec)) return v->name.std();
  if (auto* x = dynamic_cast<AIndexItem*>(rec)) return x->name.std();
  return "";
}

// The folder of the running test program, with its closing slash: "/b/tests/run" gives
// "/b/tests/". readlink adds no terminating zero, so the string is built from the returned length.
// If the call fails, the path is empty, rfind gives npos, npos + 1 wraps to 0 and the result is
// "".
std::string ProgramFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
  return exe.substr(0, exe.rfind('/') + 1);
}

// Keeps the records and windows a test makes until the test is over. Windows hold plain pointers
// to their records, so a record must come from fresh() or stored(), or else outlive its window by
// the test's own care.
class OfficeModules : public ModuleRunTest {
protected:
  void SetUp() override {
    ModuleRunTest::SetUp();
    // Factors of 1 keep positions and sizes at the numbers in the module tables, which the spot
    // checks compare literally.
    KLVSystemInfo::setScaleFactors(1.0, 1.0);
    // Modules are built with linking off. A test that goes on to add data records or open windows
    // turns it on after the build.
    SetAutoLinkAndScaling("OFF");
  }
  void TearDown() override {
    // Windows go while the data directory and the records in owned still exist; the base class is
    // torn down after them.
    windows.clear();
    // The setting outlives a single test, so it is put back for whatever runs next.
    SetAutoLinkAndScaling("ON");
    ModuleRunTest::TearDown();
  }

  // The stored texts of a view's controls.
  std::vector<std::string> texts(unsigned long view) {
    auto v = read<AItemViewItem>(view);
    std::vector<std::string> out;
    // Controls are numbered from 1 but the result from 0, so texts(view)[2] is the text of control
    // 3.
    for (int i = 1; i <= v->controls.numItems; ++i) out.push_back(control(v.get(), i)->defaultValue.std());
    return out;
  }
  // Finds the first control whose stored text matches exactly, with its padding and any "~"
  // included. Without a match it records a failure and returns control 1, so that callers can go
  // on using the pointer; the view must therefore have at least one control.
  AControlDefSubItem* controlNamed(AItemViewItem* view, const std::string& text) {
    for (int i = 1; i <= view->controls.numItems; ++i)
      if (control(view, i)->defaultValue.std() == text) return control(view, i);
    ADD_FAILURE() << "no control " << text;
    return control(view, 1);
  }

  // A new record of type made through the script functions; fields by number.
  unsigned long addRecord(unsigned long type, const Values& fields) {
    // Record number 0 together with a type starts a new record. It becomes the current one of g,
    // which the SetField calls fill and SaveRec stores, so nothing else may use g in between.
    GetRecByNum(g, 0, type, 0);
    // A field that is refused is reported by its number and the rest are still set, so a single
    // run shows all the refused fields.
    for (const Value& v : fields) EXPECT_EQ(SetField(g, v.field, v.text.c_str(), v.kind, ""), RC_OK) << v.field;
    return SaveRec(g, "");
  }

  // A record window on rec through its definition's view viewNum, links on.
  KLVRecBrowse* open(KLVRec* rec, unsigned long viewNum) {
    KLVRecView* view = LoadItemView(viewNum, rec->recDef);
    // EXPECT and not ASSERT, because the fatal form cannot be used in a function that returns a
    // value.
    EXPECT_NE(view, nullptr);
    // The fixture owns the window. The pointer returned stays good when more windows are added,
    // since the vector moves the unique_ptrs and not the windows.
    windows.push_back(itemviewtest::OpenRecordWindow(rec, view, ISize(640, 420)));
    return windows.back().get();
  }
  // Null when the current view is of another class.
  static AGeneralItemView* viewOf(KLVRecBrowse* window) {
    return dynamic_cast<AGeneralItemView*>(window->currentView());
  }
  // A new, unsaved record of the type, for windows such as the contents and print windows that
  // need no stored data. The fixture owns it.
  KLVItem* fresh(unsigned long type) {
    KLVItem* rec = dir->def(type)->getItem(::newItem, nullptr, nullptr, 0, 0);
    owned.emplace_back(rec);
    return rec;
  }
  // Loads record n and keeps it for the whole test, so that a window opened on it never outlasts
  // it.
  KLVItem* stored(unsigned long n) {
    KLVItem* rec = load(n);
    owned.emplace_back(rec);
    return rec;
  }
  void picture(KLVRecBrowse* window, const char* name) {
    // Lets pending events run first, so that the picture is taken after the window has handled
    // them.
    ITesting::processEventsFor(20);
    EXPECT_TRUE(ITesting::writePicture(*window, itemviewtest::PicturePath(name)));
  }

  // Declared before windows on purpose: members are destroyed in reverse order, so the windows go
  // before the records they point to.
  std::vector<std::unique_ptr<KLVItem>> owned;
  std::vector<std::unique_ptr<KLVRecBrowse>> windows;
};

// ---- Records, icons and the checker ----

struct Module {
  // Also the text expected on the module's icon in the main folder.
  const char* title;
  // n is the record count before the build. Paperwake needs it, because it must be told its File
  // type's number, n + 4, in advance; the other two ignore it.
  std::function<int(RexxGlobals*, unsigned long n)> build;
  // In order of record number: entry k, counted from 0, must become record n + k + 1.
  std::vector<Placed> records;
  std::vector<unsigned long> folders;   // that gain one icon each, in order
  // The build table itself, read to see the order of its icon steps, which the finished folders
  // cannot show.
  std::function<ModuleTable()> table;
  std::vector<std::string> iconTexts;   // of the icon each of those folders gains
};

const std::vector<unsigned long> kNine{33, 36, 41, 42, 45, 46, 47, 48, 50};
// The nine folders plus 38 and 44. The test takes a count of 11 as the sign that the module also
// has icons in the new-item and design subfolders.
const std::vector<unsigned long> kEleven{33, 36, 38, 41, 42, 44, 45, 46, 47, 48, 50};

// All three lists share a layout that the test counts on. The auxiliary type, its view and its
// quick list are records 1 to 3, and the main type is record 4. Counted from the end, with k
// records, the contents type is k - 6, the folder k - 4, the keyed index k - 3, the listing type k
// - 2 and the report k. Extra records, like the Librarian's two for articles, must go between
// these two groups.
std::vector<Module> Modules() {
  return {
      {"File Cabinet",
       [](RexxGlobals* g, unsigned long) { return BuildFileCabinetModule(g); },
       {{D, "Building"}, {V, "Building"}, {X, "Building"}, {D, "File Cabinet"}, {V, "File Cabinet"},
        {D, "File Cabinet Table of Contents"}, {V, "File Cabinet Table of Contents"}, {F, ""}, {X, "FileCab"},
        {D, "File Cabinet Listing"}, {V, "File Cabinet Listing"}, {R, "File Cabinet Listing"}},
       kNine,
       FileCabinetTable,
       {"File Cabinet", "File Cabinet", "File Cabinet", "File Cabinet Table Of Contents", "File Cabinet Listing Report",
        "File Cabinet Print Window", "File Cabinet Listing Report", "File Cabinets", "File Cabinet"}},
      {"Paperwake",
       [](RexxGlobals* g, unsigned long n) { return BuildPaperwakeModule(g, static_cast<int32_t>(n + 4)); },
       {{D, "File Type"}, {V, "File Type"}, {X, "FileType"}, {D, "File"}, {V, "File"},
        {D, "Paperwake Table of Contents"}, {V, "Paperwake Table of Contents"}, {F, ""}, {X, "DocNam"},
        {D, "Paperwake Listing"}, {V, "Paperwake Listing"}, {R, "Paperwake Listing"}},
       kEleven,
       PaperwakeTable,
       {"Paperwake", "File", "File Type", "File", "Paperwake Table Of Contents", "File Type", "Paperwake Listing Report",
        "Paperwake Print Window", "Paperwake Listing Report", "Files", "Paperwake"}},
      {"Librarian",
       [](RexxGlobals* g, unsigned long) { return BuildLibrarianModule(g); },
       {{D, "Magazine"}, {V, "Magazine"}, {X, "Magazine"}, {D, "Issue"}, {V, "Issue"}, {D, "Article"},
        {V, "Article"}, {D, "Librarian Table of Contents"}, {V, "Librarian Table of Contents"}, {F, ""},
        {X, "LibIssu"}, {D, "Librarian Listing"}, {V, "Librarian Listing"}, {R, "Librarian Listing"}},
       kEleven,
       LibrarianTable,
       {"Librarian", "Issue", "Magazine", "Issue", "Librarian Table Of Contents", "Magazine", "Librarian Listing Report",
        "Librarian Print Window", "Librarian Listing Report", "Magazines", "Librarian"}},
  };
}

// The modules are built one after another in the same directory, so the second and third also meet
// the records and icons of those before them.
TEST_F(OfficeModules, EachModulePlacesItsRecordsAndAppendsItsIcons) {
  // A folder with icons already: the module's come after them, numbered on.
  GetRecByNum(g, designSubItemsFolderNum, 0, 0);
  AddFolderIcon(g, "Older", "", 0, 0);
  SetFolderFunctionOptions(g, showReportsFolderFunction, 0, 0, 0, 0, 0, 0, 0);
  SaveRec(g, "");
  for (const Module& m : Modules()) {
    SCOPED_TRACE(m.title);
    std::map<unsigned long, std::vector<Icon>> before;
    // Takes in all the built-in folders and not just the expected ones, so that an icon landing in
    // a wrong folder shows up in gained.
    for (unsigned long f = mainFolderNum; f <= jumpListFolderNum; ++f) before[f] = icons(f);
    const unsigned long n = count();
    EXPECT_EQ(m.build(g, n), RC_OK);
    // Fatal, because all the checks below find records by their distance from n.
    ASSERT_EQ(count(), n + m.records.size());
    for (size_t k = 0; k < m.records.size(); ++k) {
      std::unique_ptr<KLVItem> rec(read<KLVItem>(n + k + 1));
      EXPECT_TRUE(rec && rec->recType() == m.records[k].type && NameOf(rec.get()) == m.records[k].name)
          << "N+" << k + 1;
    }
    // Starts at n + 1, so each round checks the records of its own module.
    EXPECT_EQ(CheckReferences(n + 1), std::vector<std::string>{});
    EXPECT_EQ(messages(), std::vector<std::string>{});

    std::vector<unsigned long> gained;
    std::vector<std::string> texts;
    for (unsigned long f = mainFolderNum; f <= jumpListFolderNum; ++f) {
      const std::vector<Icon> now = icons(f);
      ASSERT_GE(now.size(), before[f].size());
      if (now.size() == before[f].size()) continue;
      // A module may add one icon at most to a folder; two in the same folder would fail here.
      ASSERT_EQ(now.size(), before[f].size() + 1) << f;
      gained.push_back(f);
      texts.push_back(now.back().text);
      // The older icons must keep their texts and their order, with the new one at the end.
      for (size_t i = 0; i < before[f].size(); ++i) EXPECT_EQ(now[i].text, before[f][i].text);
      // Icon ids run on from the last icon: after id 3 comes 4, and in an empty folder the first
      // is 1.
      const int32_t lastId = before[f].empty() ? 0 : before[f].back().iconId;
      EXPECT_EQ(now.back().iconId, lastId + 1) << f;
    }
    EXPECT_EQ(gained, m.folders);
    EXPECT_EQ(texts, m.iconTexts);
    // The icons are added folder by folder in ascending order.
    std::vector<unsigned long> order;
    // gained is ascending whatever the build did, because the loop above walks the folders
    // upwards. The real order of adding is therefore taken from the table's steps.
    for (const Step& s : m.table().steps)
      if (auto* icon = std::get_if<IconSpec>(&s.what)) order.push_back(static_cast<unsigned long>(icon->folder));
    EXPECT_EQ(order, m.folders);
    // The main folder's icon opens the contents window; the reports icon the print window.
    const Icon main = icons(mainFolderNum).back();
    EXPECT_EQ(main.text, m.title);
    // The jump list's icon must do exactly what the main folder's icon does.
    EXPECT_EQ(icons(jumpListFolderNum).back().fn, main.fn);
    const int32_t k = static_cast<int32_t>(m.records.size());
    const int32_t mainType = static_cast<int32_t>(n + 4);
    // With n = 100 and 12 records this is 106, the table of contents type.
    EXPECT_EQ(main.fn, (std::vector<int32_t>{9, static_cast<int32_t>(n) + k - 6, 0, 0, 0, 0, 0, 0}));
    // With n = 100 and 12 records: 110 is the listing type, 112 the report and 104 the main type.
    EXPECT_EQ(icons(reportsFolderNum).back().fn,
              (std::vector<int32_t>{15, static_cast<int32_t>(n) + k - 2, 0, 0, 0, 0, static_cast<int32_t>(n) + k,
                                    mainType}));
    // Names the module's own folder, the fourth record before the last: 108 for n = 100 and 12
    // records.
    EXPECT_EQ(icons(dataFolderNum).back().fn, (std::vector<int32_t>{1, 5, 0, static_cast<int32_t>(n) + k - 4, 0, 0, 0, 0}));
    if (m.folders.size() == 11) {
      // Refers to the auxiliary type, the module's first record.
      EXPECT_EQ(icons(newItemSubItemsFolderNum).back().fn,
                (std::vector<int32_t>{1, static_cast<int32_t>(n + 1), 0, 0, 0, 0, 0, 0}));
      EXPECT_EQ(icons(newItemSubItemsFolderNum).back().bits, 1);
      // Refers to the auxiliary type's view, the module's second record. This folder also held an
      // icon before the first build.
      EXPECT_EQ(icons(designSubItemsFolderNum).back().fn,
                (std::vector<int32_t>{11, 0, 0, 0, static_cast<int32_t>(n + 2), 0, 0, 0}));
    }
    // The auxiliary type's quick list, and the keyed index the search field compares.
    auto quick = read<AIndexItem>(n + 3);
    EXPECT_EQ(quick->isQuickList.value, 1);
    // A quick list has no key fields of its own, unlike the keyed index below, which has one.
    EXPECT_EQ(quick->fields.numItems, 0);
    auto keyed = read<AIndexItem>(n + k - 3);
    EXPECT_EQ(keyed->isQuickList.value, 0);
    EXPECT_EQ(keyed->recType.value, mainType);
    ASSERT_EQ(keyed->fields.numItems, 1);
    // The key is field 3 of the main type in all three modules.
    EXPECT_EQ(static_cast<AIndexFieldSubItem*>(keyed->fields.item(1))->fieldNum.value, 3);
  }
  // Still in front after three modules have each had their turn.
  EXPECT_EQ(icons(designSubItemsFolderNum).front().text, "Older");
}

TEST_F(OfficeModules, FileCabinetSpotValues) {
  const unsigned long n = count();
  ASSERT_EQ(BuildFileCabinetModule(g), RC_OK);
  auto contents = read<AItemViewItem>(n + 7);
  auto print = read<AItemViewItem>(n + 11);
  auto report = read<AReportViewItem>(n + 12);
  EXPECT_EQ(contents->height.value, 355);
  EXPECT_EQ(print->height.value, 355);
  EXPECT_EQ(contents->controls.numItems, 15);
  EXPECT_EQ(print->controls.numItems, 14);
  EXPECT_EQ(report->controls.numItems, 12);
  EXPECT_EQ(report->recordType.value, static_cast<int32_t>(n + 4));
  const std::vector<std::string> view = texts(n + 5);
  // The padding is part of the stored text, so the comparison is exact to the space.
  EXPECT_EQ(view[2], "and     Room:");
  EXPECT_EQ(view[4], "  or       Box:");
  // The search part: the contents window searches as the user types, the
  // print window only when it prints, both over the same conditions.
  for (const char* name : {"Subject:", "Room:", "Cabinet:", "Box:"}) {
    AControlDefSubItem* a = controlNamed(contents.get(), name);
    AControlDefSubItem* b = controlNamed(print.get(), name);
    EXPECT_EQ(a->options.value, 1) << name;
    EXPECT_EQ(b->options.value, 0) << name;
    // The same search controls sit 10 units apart in the two windows. Moving one in a single table
    // breaks this.
    EXPECT_EQ(a->yPos.value - b->yPos.value, 10) << name;
    EXPECT_EQ(a->functionOptions.additionalInfo.value, b->functionOptions.additionalInfo.value) << name;
    // The condition belongs to the main type, although the control stands in a window of another
    // type.
    EXPECT_EQ(a->functionOptions.itemType.value, static_cast<int32_t>(n + 4)) << name;
  }
  EXPECT_EQ(controlNamed(contents.get(), "Subject:")->functionOptions.additionalInfo.value, 6);
  AControlDefSubItem* list = control(contents.get(), 15);
  EXPECT_EQ(std::vector<int>({list->xPos.value, list->yPos.value, list->width.value, list->height.value}),
            std::vector<int>({170, 19, 434, 213}));
  // The list spans 19 + 213 = 232, so this control starts 6 units past its end.
  EXPECT_EQ(control(contents.get(), 14)->yPos.value, 238);
  AControlDefSubItem* note = controlNamed(print.get(), "Note");
  EXPECT_EQ(note->functionOptions.additionalInfo.value, 7);
  // The report's first body line is the subject, in bold.
  EXPECT_EQ(control(report.get(), 4)->fieldNum.value, 6);
  EXPECT_EQ(control(report.get(), 4)->fontName, "Times New Roman Bold");
  EXPECT_EQ(control(report.get(), 3)->height.value, 200);
}

TEST_F(OfficeModules, AFileCabinetRecordIsShownByLabelAndPlace) {
  const unsigned long n = count();
  ASSERT_EQ(BuildFileCabinetModule(g), RC_OK);
  // With linking on, field 1 is shown by the name of the building it refers to; the expected texts
  // hold "North Wing" and not a number.
  SetAutoLinkAndScaling("ON");
  const unsigned long wing = addRecord(n + 1, {{1, "North Wing"}});
  struct Case {
    Values fields;
    // The data string joins fields 5, 1, 2, 3 and 4, and leaves out empty ones together with their
    // commas: fields 2 and 3 alone give "7, C". Field 6 does not appear in it. An empty title
    // means that the title is not checked.
    std::string dataString, title;
  } cases[] = {
      {{{1, std::to_string(wing), "Int"}, {2, "12"}, {4, "B3"}, {5, "Taxes"}, {6, "Returns"}},
       "Taxes, North Wing, 12, B3", "Taxes"},
      {{{2, "7"}, {3, "C"}}, "7, C", ""},
  };
  std::unique_ptr<KLVItem> building(load(wing));
  EXPECT_EQ(building->dataString(nullptr, 0), "North Wing");
  EXPECT_EQ(building->titleString(0), "North Wing");
  for (const Case& c : cases) {
    // Loaded again after saving, so the texts come from what was stored.
    std::unique_ptr<KLVItem> rec(load(addRecord(n + 4, c.fields)));
    EXPECT_EQ(rec->dataString(nullptr, 0).std(), c.dataString);
    if (!c.title.empty()) {
      EXPECT_EQ(rec->titleString(0).std(), c.title);
    }
  }
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(OfficeModules, PaperwakeSpotValues) {
  const unsigned long n = count();
  ASSERT_EQ(BuildPaperwakeModule(g, static_cast<int32_t>(n + 4)), RC_OK);
  auto print = read<AItemViewItem>(n + 11);
  EXPECT_EQ(controlNamed(print.get(), "Ad~vanced Search")->options.value, 3);
  // Each box carries the type and the number of the field whose printing it governs, which is how
  // a report can match a box to a field.
  for (const auto& [box, field] : std::vector<std::pair<const char*, int>>{{"Date", 4}, {"Author", 5}, {"Note", 6}}) {
    AControlDefSubItem* c = controlNamed(print.get(), box);
    EXPECT_EQ(c->controlType.value, CONTROL_TYPE_PRINT_CHECKBOX) << box;
    EXPECT_EQ(c->functionOptions.itemType.value, static_cast<int32_t>(n + 4)) << box;
    EXPECT_EQ(c->functionOptions.additionalInfo.value, field) << box;
  }
  auto view = read<AItemViewItem>(n + 5);
  EXPECT_EQ(controlNamed(view.get(), "~Launch File")->functionOptions.functionId.value, 18);
  EXPECT_EQ(control(view.get(), 2)->specialControlId.value, 13);
  EXPECT_EQ(control(view.get(), 3)->specialControlId.value, 27);
  auto fileType = read<AItemDefItem>(n + 1);
  EXPECT_EQ(field(fileType.get(), 2)->specialFieldId.value, 124);
  // The other modules' print windows keep options 1 there.
  const unsigned long l = count();
  ASSERT_EQ(BuildLibrarianModule(g), RC_OK);
  auto other = read<AItemViewItem>(l + 13);
  EXPECT_EQ(controlNamed(other.get(), "Ad~vanced Search")->options.value, 1);
}

// The number handed in is one too high. The build reports it and returns RC_FAILED, yet it still
// stores the whole module, with references to the number the File type really got.
TEST_F(OfficeModules, AWrongFileTypeIsReportedAndTheModuleKeepsItsOwnNumber) {
  const unsigned long n = count();
  const auto passed = static_cast<int32_t>(n + 5);
  EXPECT_EQ(BuildPaperwakeModule(g, passed), RC_FAILED);
  // With n = 100 the message says #104 and then #105: first the number the type has, then the one
  // handed in.
  EXPECT_EQ(messages(), std::vector<std::string>{"FileType should be defined as #" + std::to_string(n + 4) +
                                                 " but is defined as #" + std::to_string(n + 5)});
  // All twelve records are there, so the failure did not cut the build short.
  ASSERT_EQ(count(), n + 12);
  const auto own = static_cast<int32_t>(n + 4);
  EXPECT_EQ(read<AItemViewItem>(n + 5)->recDefNum.value, own);
  EXPECT_EQ(read<AIndexItem>(n + 9)->recType.value, own);
  EXPECT_EQ(read<AReportViewItem>(n + 12)->recordType.value, own);
  // The last function option is the main type, as in the icon check for all modules.
  EXPECT_EQ(icons(reportsFolderNum).back().fn[7], own);
  EXPECT_EQ(icons(newItemFolderNum).back().fn[1], own);
  EXPECT_EQ(CheckReferences(n + 1), std::vector<std::string>{});
}

TEST_F(OfficeModules, LibrarianSpotValues) {
  const unsigned long n = count();
  ASSERT_EQ(BuildLibrarianModule(g), RC_OK);
  auto report = read<AReportViewItem>(n + 14);
  // Stored without a record type or index, unlike the File Cabinet report, which names its main
  // type.
  EXPECT_EQ(report->recordType.value, 0);
  EXPECT_EQ(report->indexRecNum.value, 0);
  EXPECT_EQ(report->height.value, 632);
  auto issue = read<AItemDefItem>(n + 4);
  EXPECT_EQ(field(issue.get(), 7)->fieldType.value, FIELD_TYPE_ARRAY);
  // The array's entries are of the Article type, the module's sixth record.
  EXPECT_EQ(field(issue.get(), 7)->additionalInfo.value, static_cast<int32_t>(n + 6));
  // What the data upgrade writes is what the module stores.
  const ViewSpec upgrade = LibrarianListingReport();
  // Fatal, because the loop below uses the report's control numbers to index the upgrade's list.
  ASSERT_EQ(report->controls.numItems, static_cast<int>(upgrade.controls.size()));
  EXPECT_EQ(upgrade.height, 632);
  for (int i = 1; i <= report->controls.numItems; ++i) {
    // Stored controls count from 1 and the specification's from 0.
    const ControlSpec& c = upgrade.controls[i - 1];
    AControlDefSubItem* s = control(report.get(), i);
    EXPECT_EQ(std::vector<int>({s->controlType.value, s->xPos.value, s->yPos.value, s->width.value, s->height.value,
                                s->fieldNum.value, s->options.value, s->additionalInfo1.value}),
              std::vector<int>({c.type, c.x, c.y, c.w, c.h, c.field, c.opt, c.add1.value}))
        << i;
    EXPECT_EQ(s->defaultValue, c.text);
    EXPECT_EQ(s->additionalString, c.text2);
  }
  // Loaded with links on, the issue's date control takes the field's own type and id.
  SetAutoLinkAndScaling("ON");
  // Loaded through the view definition and not with read(), which turns linking off while it
  // loads.
  std::unique_ptr<AItemViewItem> linked(
      static_cast<AItemViewItem*>(dir->def(VIEW_ITEM_TYPE)->getItem(n + 5, nullptr, 0, 0)));
  AControlDefSubItem* date = controlNamed(linked.get(), "Date:");
  EXPECT_EQ(date->fieldType.value, FIELD_TYPE_DATE);
  EXPECT_EQ(date->fieldSpecialId.value, 0);
  AControlDefSubItem* articles = controlNamed(linked.get(), "Articles");
  EXPECT_EQ(articles->fieldAdditionalInfo.value, static_cast<int32_t>(n + 6));
  // An issue's window shows its date as a date.
  const std::string today = KLVDate("+0d").asString().std();
  KLVRecBrowse* window = open(stored(addRecord(n + 4, {{2, today, "Date"}})), n + 5);
  auto* shown = dynamic_cast<KLVEntryField*>(viewOf(window)->descriptor(3)->control);
  ASSERT_NE(shown, nullptr);
  KLVString text;
  shown->getValue(text);
  // Compares date codes and not texts, so the format in which the field shows the date does not
  // matter.
  EXPECT_EQ(KLVDate(text.c_str()).code, KLVDate("+0d").code) << text.std();
}

// ---- Windows made from the views ----

TEST_F(OfficeModules, ClearingActiveMarksTheRecordInactive) {
  const unsigned long f = count();
  ASSERT_EQ(BuildFileCabinetModule(g), RC_OK);
  const unsigned long p = count();
  ASSERT_EQ(BuildPaperwakeModule(g, static_cast<int32_t>(p + 4)), RC_OK);
  SetAutoLinkAndScaling("ON");
  // In both modules the auxiliary type is the first record and its view the second, with the
  // Active box as control 3, so one loop serves both.
  for (unsigned long base : {f, p}) {
    SCOPED_TRACE(base == f ? "Building" : "File Type");
    const unsigned long recNum = addRecord(base + 1, {{1, "First"}});
    KLVItem* rec = stored(recNum);
    KLVRecBrowse* window = open(rec, base + 2);
    auto* box = dynamic_cast<ICheckBox*>(viewOf(window)->descriptor(3)->control);
    ASSERT_NE(box, nullptr);
    // A new record starts out active.
    EXPECT_TRUE(box->isSelected());
    // Cleared first and then set again, so the flag is seen to change both ways.
    for (bool active : {false, true}) {
      box->select(active);
      ASSERT_EQ(window->save(0), 0);
      // Read back from storage, because the window's own record would show the flag even if the
      // save had lost it.
      std::unique_ptr<KLVItem> again(load(recNum));
      EXPECT_EQ((again->flags & RECFLAG_INACTIVE) != 0, !active);
    }
  }
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(OfficeModules, LaunchFileStartsTheTypesProgramWithTheFileAlone) {
  const unsigned long n = count();
  ASSERT_EQ(BuildPaperwakeModule(g, static_cast<int32_t>(n + 4)), RC_OK);
  SetAutoLinkAndScaling("ON");
  // The dispatcher finds the window's controls through its entry; put back
  // however the test ends.
  struct Restore {
    // Copied when the object is made, before the entry is replaced. The destructor also runs when
    // a failed ASSERT leaves the test early, so later tests get the old entries back.
    KLVItemWindowEntries saved = ItemWindowEntries();
    ~Restore() {
      ItemWindowEntries() = saved;
      unsetenv("KLV_ARGS_FILE");
    }
  } restore;
  // Looks the control up in the view itself, and gives null for a view of another class.
  ItemWindowEntries().findSpecialControl = [](KLVRecView* view, int id) -> KLVControl* {
    auto* general = dynamic_cast<AGeneralItemView*>(view);
    return general ? general->findSpecialControl(id) : nullptr;
  };
  const std::string out = dir->path + "/args.txt";
  setenv("KLV_ARGS_FILE", out.c_str(), 1);
  // The file type's program is a helper next to the test program. It leaves the arguments it got
  // in the file named by KLV_ARGS_FILE, one to a line.
  const unsigned long viewer = addRecord(n + 1, {{1, "Text"}, {2, ProgramFolder() + "klvprintargs"}});
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    // A relative path is completed with the current folder and FILES, an absolute one stays as it
    // is. The first name holds spaces and a semicolon, so splitting it or passing it through a
    // shell would give other lines than the single one expected.
    std::string path, launched;
  } cases[] = {{"letter; rm -rf x.txt", here + "/FILES/letter; rm -rf x.txt"}, {"/tmp/notes.txt", "/tmp/notes.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const unsigned long file = addRecord(n + 4, {{1, std::to_string(viewer), "Int"}, {2, c.path}});
    KLVRecBrowse* window = open(stored(file), n + 5);
    AGeneralItemView* view = viewOf(window);
    auto* combo = dynamic_cast<KLVItemComboBox*>(view->findSpecialControl(fileExecuteControlId));
    ASSERT_NE(combo, nullptr);
    // The combo box fills in the background. Until it is done, the file's type, and with it the
    // program to start, may not be selected.
    ASSERT_TRUE(ITesting::waitUntil([combo] { return combo->loadDone == 1 && !combo->loader.running; }, 10000));
    // Shows the record again now that the list is filled, so that the combo box can select the
    // record's file type.
    window->showItem(window->curRec, nullptr);
    auto* button = dynamic_cast<KLVUserPushButton*>(view->descriptor(6)->control);
    ASSERT_NE(button, nullptr);
    // The answer must be waiting before the button is pressed, because the launcher asks its
    // question while handling the command.
    ITesting::queueResponses({IMessageBox::yes});
    ITesting::sendCommand(*view->viewWindow, button->id());
    // The program runs on its own, so the test waits for its output file, for up to 20 seconds.
    ASSERT_TRUE(ITesting::waitUntil([&] { return std::filesystem::exists(out); }, 20000));
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    in.close();
    // Removed so that the next round waits for its own file and does not read this one.
    std::filesystem::remove(out);
    EXPECT_EQ(lines, std::vector<std::string>{c.launched});
    ASSERT_EQ(messages().size(), 1u);   // the launcher's question
  }
  EXPECT_FALSE(std::filesystem::exists(dir->path + "/x"));
}

TEST_F(OfficeModules, PicturesOfTheWindows) {
  const unsigned long f = count();
  ASSERT_EQ(BuildFileCabinetModule(g), RC_OK);
  const unsigned long p = count();
  ASSERT_EQ(BuildPaperwakeModule(g, static_cast<int32_t>(p + 4)), RC_OK);
  const unsigned long l = count();
  ASSERT_EQ(BuildLibrarianModule(g), RC_OK);
  SetAutoLinkAndScaling("ON");
  const unsigned long wing = addRecord(f + 1, {{1, "North Wing"}});
  const unsigned long taxes =
      addRecord(f + 4, {{1, std::to_string(wing), "Int"}, {2, "12"}, {4, "B3"}, {5, "Taxes"}, {6, "Returns 2026"}});
  picture(open(stored(taxes), f + 5), "filecabinet-view.png");
  // The contents window opens on a new, unsaved record of the contents type.
  picture(open(fresh(f + 6), f + 7), "filecabinet-contents.png");
  const unsigned long pdf = addRecord(p + 1, {{1, "PDF"}, {2, "/usr/bin/evince"}});
  picture(open(stored(addRecord(p + 4, {{1, std::to_string(pdf), "Int"}, {2, "report.pdf"}, {3, "Quarterly report"},
                                         {5, "Ann"}})),
               p + 5),
          "paperwake-file.png");

  const unsigned long magazine = addRecord(l + 1, {{1, "Byte"}});
  // Filled by hand and not with addRecord, because the articles must be added between starting the
  // issue and saving it.
  GetRecByNum(g, 0, l + 4, 0);
  SetField(g, 1, std::to_string(magazine).c_str(), "Int", "");
  SetField(g, 3, "May", "", "");
  SetField(g, 4, "12", "", "");
  for (const char* title : {"Threads", "Queues", "Locks"}) {
    // Starts a new entry in the array field 7. The calls marked "SubRec" work on that entry, while
    // those without it work on the issue.
    GetSubRec(g, 7, 0, "");
    SetField(g, 1, title, "", "SubRec");
    SetField(g, 4, "Kim", "", "SubRec");
    // Puts the finished article into the issue that is still being made; the SaveRec after the
    // loop then stores both.
    SaveRecToOutputDb(g, 0, "SubRec");
  }
  const unsigned long issue = SaveRec(g, "");
  KLVRecBrowse* window = open(stored(issue), l + 5);
  auto* magazines = dynamic_cast<KLVItemComboBox*>(viewOf(window)->descriptor(2)->control);
  ASSERT_NE(magazines, nullptr);
  // The picture is meant to show the magazine's name, so it waits until the combo box has its
  // entries and then shows the record again.
  ASSERT_TRUE(ITesting::waitUntil([magazines] { return magazines->loadDone == 1 && !magazines->loader.running; }, 10000));
  window->showItem(window->curRec, nullptr);
  auto* list = dynamic_cast<KLVSubItemList*>(viewOf(window)->descriptor(9)->control);
  ASSERT_NE(list, nullptr);
  // The list shows the three articles saved with the issue, so the picture is not of an empty one.
  EXPECT_EQ(list->count(), 3u);
  picture(window, "librarian-issue.png");
  picture(open(fresh(l + 12), l + 13), "librarian-print-window.png");
}

// ---- The listing reports ----

// The print window's boxes as stored, checked where named.
class PrintBoxes : public KLVRecView, public AReportOptions {
public:
  PrintBoxes(AItemViewItem* window, const std::set<std::string>& checked) : KLVRecView(1, nullptr, nullptr) {
    // Copies just the print check boxes; all other controls are passed over.
    for (int i = 1; i <= window->controls.numItems; ++i) {
      auto* c = static_cast<AControlDefSubItem*>(window->controls.item(i));
      if (c->controlType.value != CONTROL_TYPE_PRINT_CHECKBOX) continue;
      const KLVFunctionOptions& o = c->functionOptions;
      // A box counts as checked when its stored text is in the set. A misspelt name in the set
      // matches nothing and raises no error, so the box simply stays cleared.
      boxes.push_back({static_cast<unsigned long>(o.itemType.value), static_cast<unsigned long>(o.itemNum.value),
                       o.additionalInfo.value, c->specialControlId.value, checked.count(c->defaultValue.std()) > 0});
    }
  }
  // There is no window behind this view. It offers no integers or dates either, so the check boxes
  // are all that it supplies.
  int initControls(KLVViewWindow*) override { return 0; }
  bool integerValue(int, long&) override { return false; }
  bool dateValue(int, KLVDate&) override { return false; }
  std::vector<PrintCheckBox> printCheckBoxes() override { return boxes; }
  std::vector<PrintCheckBox> boxes;
};

// Each test starts with the Librarian module built and four issues stored, and prints them through
// the same path as the print window's choices.
class ListingReports : public OfficeModules {
protected:
  // Prints report over every record of type through the print window's boxes;
  // the texts drawn. With a name the PDF is kept among the pictures.
  std::vector<std::string> print(unsigned long report, unsigned long type, unsigned long printWindow,
                                 const std::set<std::string>& checked, const char* pdfName = nullptr) {
    auto window = read<AItemViewItem>(printWindow);
    PrintBoxes options(window.get(), checked);
    AItemReport r(ReadReportRecord(report));
    KLVItemSearch search(0, type, "", nullptr, 0);
    // The report holds plain pointers to the search and the options, so both are locals that live
    // until printing is over.
    r.search = &search;
    r.optionsView = &options;
    KLVPrinter pdf(IPrintQueues::pdfQueueName, "Letter", 0);
    pdf.outputFileName = pdfName ? itemviewtest::PicturePath(pdfName)
                                 : (std::filesystem::path(dir->path) / "listing.pdf").string();
    // Recording is on for this one print, and the entries are read after it stops, so the result
    // holds this report's texts in the order drawn.
    IPageRecorder::start();
    EXPECT_EQ(r.print(&pdf, "Item Report"), 0);
    IPageRecorder::stop();
    std::vector<std::string> out;
    for (const auto& e : IPageRecorder::entries()) out.push_back(e.text.std());
    return out;
  }
  // Matches whole texts: "Threads" does not count "On Threads" or "About Threads".
  static long countOf(const std::vector<std::string>& texts, const std::string& text) {
    return std::count(texts.begin(), texts.end(), text);
  }
  static long countStarting(const std::vector<std::string>& texts, const std::string& start) {
    // rfind with position 0 looks at the very start of the text alone, which makes it a prefix
    // test.
    return std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; });
  }

  // Magazines "Byte" and "Wired"; issues of Byte, Byte, Wired, Byte; the
  // first holds two articles, the last one.
  void SetUp() override {
    OfficeModules::SetUp();
    // Taken before the build, as the base of all the record numbers below.
    n = count();
    ASSERT_EQ(BuildLibrarianModule(g), RC_OK);
    SetAutoLinkAndScaling("ON");
    const unsigned long byte = addRecord(n + 1, {{1, "Byte"}}), wired = addRecord(n + 1, {{1, "Wired"}});
    struct Issue {
      unsigned long magazine;
      const char* name;
      // Byte comes back after Wired, so a test can tell one line per magazine from one line per
      // run.
      std::vector<const char*> articles;
    } issues[] = {{byte, "May", {"Threads", "Queues"}}, {byte, "June", {}}, {wired, "Spring", {}},
                  {byte, "July", {"Locks"}}};
    for (const Issue& i : issues) {
      GetRecByNum(g, 0, n + 4, 0);
      SetField(g, 1, std::to_string(i.magazine).c_str(), "Int", "");
      SetField(g, 3, i.name, "", "");
      SetField(g, 4, "12", "", "");
      // Issue notes begin with "Notes of" and article notes with "About", so the two can be
      // counted apart although both print after "Notes:".
      SetField(g, 6, (std::string("Notes of ") + i.name).c_str(), "", "");
      for (const char* title : i.articles) {
        GetSubRec(g, 7, 0, "");
        SetField(g, 1, title, "", "SubRec");
        SetField(g, 2, (std::string("On ") + title).c_str(), "", "SubRec");
        SetField(g, 3, "7", "", "SubRec");
        SetField(g, 7, (std::string("About ") + title).c_str(), "", "SubRec");
        SaveRecToOutputDb(g, 0, "SubRec");
      }
      // Last, because the articles must already be in the issue when it is stored.
      SaveRec(g, "");
    }
    EXPECT_EQ(messages(), std::vector<std::string>{});
  }
  std::vector<std::string> printIssues(const std::set<std::string>& checked, const char* pdfName = nullptr) {
    // The Librarian's report, its Issue type and its print window, by their places in the module.
    return print(n + 14, n + 4, n + 13, checked, pdfName);
  }
  unsigned long n = 0;
};

TEST_F(ListingReports, IssuesPrintUnderOneMagazineLinePerRun) {
  // An empty set clears all the boxes.
  const std::vector<std::string> texts = printIssues({});
  // Byte, Wired, Byte: the second Byte issue shares the first one's line.
  std::vector<std::string> magazines;
  for (const std::string& t : texts)
    if (t == "Byte" || t == "Wired") magazines.push_back(t);
  // Four issues give three lines. A magazine is printed again when it returns after another one,
  // but not for an issue that directly follows one of the same magazine.
  EXPECT_EQ(magazines, (std::vector<std::string>{"Byte", "Wired", "Byte"}));
  EXPECT_EQ(countOf(texts, "Librarian Listing Report"), 1);
  EXPECT_EQ(countStarting(texts, "Issue:"), 4);
  EXPECT_EQ(countStarting(texts, "Vol:"), 4);
  // Every box cleared: no notes and no articles.
  EXPECT_EQ(countStarting(texts, "Notes:"), 0);
  for (const char* article : {"Threads", "Queues", "Locks"}) EXPECT_EQ(countOf(texts, article), 0) << article;
}

TEST_F(ListingReports, TheArticlesBoxGovernsTheWholeList) {
  struct Case {
    const char* name;
    std::set<std::string> checked;
    // Expected numbers of drawn texts. There are three articles in all, so a part that prints for
    // each of them gives 3.
    long titles, subTitles, pages, notes;
  } cases[] = {
      {"Articles alone", {"Articles"}, 3, 0, 0, 0},
      {"article boxes without Articles",
       {"Article SubTitle", "Article Page#", "Article Author", "Article Subject", "Article Keywords", "Article Notes"},
       0, 0, 0, 0},
      {"Articles without their notes", {"Articles", "Article SubTitle", "Article Page#"}, 3, 3, 3, 0},
      {"Articles with their notes", {"Articles", "Article Notes"}, 3, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> texts = printIssues(c.checked);
    long titles = 0;
    for (const char* article : {"Threads", "Queues", "Locks"}) titles += countOf(texts, article);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(countStarting(texts, "SubTitle:"), c.subTitles);
    EXPECT_EQ(countStarting(texts, "Page:"), c.pages);
    EXPECT_EQ(countStarting(texts, "Notes: About"), c.notes);
    // The issue lines do not depend on any of these boxes.
    EXPECT_EQ(countStarting(texts, "Issue:"), 4);
  }
  // The issue notes have a box of their own.
  EXPECT_EQ(countStarting(printIssues({"Issue Notes"}), "Notes: Notes of"), 4);
}

TEST_F(ListingReports, PdfsOfTheListings) {
  printIssues({"Articles", "Issue Notes", "Article SubTitle", "Article Page#", "Article Author"},
              "librarian-listing.pdf");
  const unsigned long f = count();
  SetAutoLinkAndScaling("OFF");   // as the module addition builds
  ASSERT_EQ(BuildFileCabinetModule(g), RC_OK);
  SetAutoLinkAndScaling("ON");
  const unsigned long wing = addRecord(f + 1, {{1, "North Wing"}});
  // This record has a note in field 7, and the next has none; it also lacks a building and a box.
  addRecord(f + 4, {{1, std::to_string(wing), "Int"}, {2, "12"}, {4, "B3"}, {5, "Taxes"}, {6, "Returns"},
                    {7, "Seven years of returns, oldest at the back."}});
  addRecord(f + 4, {{2, "3"}, {3, "Grey"}, {5, "Contracts"}, {6, "Leases"}});
  const std::vector<std::string> texts = print(f + 12, f + 4, f + 11, {"Note"}, "filecabinet-listing.pdf");
  // An exact match, so the word "returns" inside the note does not add to the count.
  EXPECT_EQ(countOf(texts, "Returns"), 1);
  // The Note box is checked for both records, but an empty note prints no label.
  EXPECT_EQ(countStarting(texts, "Note:"), 1);
  EXPECT_EQ(countStarting(texts, "Box:"), 1);   // the second has none
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(ListingReports, A256thArticleIsRefusedAndTheIssueKeepsItsArticles) {
  GetRecByNum(g, 0, n + 4, 0);
  SetField(g, 3, "Full", "", "");
  // Fills the list to its limit through the script functions; each save must give a number other
  // than 0.
  for (int i = 1; i <= 255; ++i) {
    GetSubRec(g, 7, 0, "");
    SetField(g, 1, ("Article " + std::to_string(i)).c_str(), "", "SubRec");
    ASSERT_NE(SaveRecToOutputDb(g, 0, "SubRec"), 0u) << i;
  }
  const unsigned long full = SaveRec(g, "");
  // The article window's save of one more.
  KLVItem* issue = stored(full);
  auto* articles = static_cast<KLVRecArray*>(issue->fieldData(7));
  ASSERT_EQ(articles->numItems, 255);
  // A new entry made from the array but not yet part of it; the window's save is what would add
  // it.
  std::unique_ptr<KLVRec> extra(articles->getItem(::newItem, nullptr));
  ASSERT_NE(extra, nullptr);
  KLVRecBrowse* window = open(extra.get(), n + 7);
  // A result other than 0 means that the save was refused; the message then tells the user why.
  EXPECT_NE(window->save(0), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "This list holds 255 entries, the most it can hold.  The new entry was not added."});
  EXPECT_EQ(articles->numItems, 255);
  // The window shows extra, which this test owns and which is gone before TearDown clears the
  // windows, so the window must go first.
  windows.pop_back();
  // The refusal must leave the issue in a state that can still be stored.
  ASSERT_EQ(issue->save(), RC_OK);
  std::unique_ptr<KLVItem> again(load(full));
  auto* kept = static_cast<KLVRecArray*>(again->fieldData(7));
  ASSERT_EQ(kept->numItems, 255);
  // Entries count from 1, so this is the last one, unchanged by the refused entry.
  EXPECT_EQ(kept->item(255)->getField(1, 1, 0), "Article 255");
}

}  // namespace
