// The records every item database needs, built in code into an empty database:
// the definition and view records of the built-in types (1 to 32), the
// built-in folders with their icons (33 to 50) and six reserved records. Every
// record takes the next number, so the order below gives the numbers that the
// records name in each other.
#include <vector>
#include "folder.h"
#include "klvdatafiles.h"
#include "klvmainprogram.h"
#include "klvprog.h"
#include "viewitem.h"

namespace {

KLVInt I(int32_t v) { return KLVInt(v, 32, 1, 0); }

struct FieldSpec {
  int32_t type;
  int32_t specialId;
  const char* name;
};

// One control of a view. field is the position, counted from 1, of its field in the pair's list,
// or 0 for none: in Link Existing the entry with 3 belongs to Search Text. Where fieldType and
// fieldId are set, they repeat that field's type and specialId, as INT and 107 do in Find Free
// Text.
struct ControlSpec {
  int32_t type, x, y, w, h, field;
  const char* text;
  int32_t options, optionsFlag, controlId, fieldType, fieldId;
  int32_t function, functionItemType;   // push buttons: their function options (0: none)
};

// A definition and its view, which take two numbers in a row: pair n gives definition 2n-1 and
// view 2n. Link Existing is the tenth pair, so it gets 19 and 20, and the button "Link Existing
// Record" names it by the 19.
struct PairSpec {
  const char* name;
  const char* iconFile;
  std::vector<FieldSpec> fields;
  int32_t width, height;
  std::vector<ControlSpec> controls;
};

constexpr int32_t INT = FIELD_TYPE_INT, STRING = FIELD_TYPE_STRING, RECNUM = FIELD_TYPE_RECNUM;
constexpr int32_t TEXT = 2, ENTRY = 3, COMBO = 7, BUTTON = 11, SELECT_LIST = 16, SEARCH_DEF_COMBO = 23;

// Built at the first call and shared afterwards. Inserting or moving a pair shifts the numbers
// behind it, including those written as literals here and in Folders.
const std::vector<PairSpec>& Pairs() {
  static const std::vector<PairSpec> pairs = {
      {"ItemDef", "", {}, 0, 0, {}},
      {"ItemView", "", {}, 0, 0, {}},
      {"Folder", "folder.ico", {}, 0, 0, {}},
      {"Reserved", "", {}, 0, 0, {}},
      {"Report", "", {}, 0, 0, {}},
      {"Search", "", {}, 0, 0, {}},
      {"Index", "", {}, 0, 0, {}},
      {"Link", "", {}, 0, 0, {}},
      {"Show Links", "", {{INT, 0, ""}}, 526, 355,
       {{BUTTON, 36, 304, 146, 28, 0, "Link ~New Record", 0, 0, 0, 0, 0, 22, 0},
        {TEXT, 200, 331, 130, 16, 0, "Type for new record", 0, 0, 0, 0, 0, 0, 0},
        {SEARCH_DEF_COMBO, 196, 246, 192, 84, 0, "", 4, 1, 4, 0, 0, 0, 0},
        {BUTTON, 37, 268, 146, 28, 0, "Link ~Existing Record", 0, 0, 0, 0, 0, 9, 19},
        {BUTTON, 196, 268, 146, 28, 0, "Show Link ~Details", 0, 0, 0, 0, 0, 30, 0},
        {TEXT, 31, 246, 220, 15, 0, "Existing Links for this record:", 0, 0, 0, 0, 0, 0, 0},
        {SELECT_LIST, 30, 30, 466, 208, 0, "", 1, 0, 1, 0, 0, 0, 0}}},
      {"Link Existing", "", {{INT, 107, "Item Type"}, {INT, 112, "Field Name"}, {STRING, 122, "Search Text"}}, 555,
       355,
       {{TEXT, 88, 323, 40, 15, 0, "Type:", 0, 0, 0, 0, 0, 0, 0},
        {COMBO, 125, 243, 200, 100, 1, "", 5, 0, 4, 0, 0, 0, 0},
        {TEXT, 48, 293, 80, 15, 0, "Field Name:", 0, 0, 0, 0, 0, 0, 0},
        {COMBO, 125, 234, 200, 79, 2, "", 6, 0, 22, 0, 0, 0, 0},
        {ENTRY, 127, 264, 195, 15, 3, "Value:", 0, 0, 23, 0, 0, 0, 0},
        {BUTTON, 348, 302, 91, 26, 0, "~Refresh List", 0, 0, 0, 0, 0, 19, 0},
        {BUTTON, 348, 261, 170, 26, 0, "~Link Selected Record", 0, 0, 0, 0, 0, 29, 0},
        {SELECT_LIST, 75, 30, 450, 196, 0, "", 0, 0, 24, 0, 0, 0, 0}}},
      {"User", "", {}, 0, 0, {}},
      {"Module", "", {}, 0, 0, {}},
      {"Search Results List", "finditem.ico", {}, 500, 300,
       {{TEXT, 50, 270, 100, 15, 0, "Search Results:", 0, 0, 0, 0, 0, 0, 0},
        {SELECT_LIST, 50, 10, 400, 250, 0, "", 7, 0, 0, 0, 0, 0, 0}}},
      {"Find Free Text", "finditem.ico", {{INT, 107, "Item Type"}, {STRING, 108, "Search Text"}}, 400, 180,
       {{TEXT, 10, 124, 40, 15, 0, "Type:", 0, 0, 0, 0, 0, 0, 0},
        {COMBO, 58, 40, 100, 100, 1, "", 0, 0, 4, INT, 107, 0, 0},
        {ENTRY, 58, 90, 200, 15, 2, "Text:", 0, 0, 11, STRING, 108, 0, 0}}},
      {"Find RecNum", "finditem.ico", {{RECNUM, 111, "Record Number"}}, 400, 300,
       {{ENTRY, 55, 245, 100, 15, 1, "Rec#:", 0, 0, 9, RECNUM, 111, 0, 0}}},
      {"Show Related Views", "", {}, 560, 280,
       {{TEXT, 30, 235, 96, 15, 0, "Related Views:", 0, 0, 0, 0, 0, 0, 0},
        {SELECT_LIST, 30, 50, 500, 180, 0, "", 1, 0, 5, 0, 0, 0, 0},
        {BUTTON, 435, 230, 80, 20, 0, "~Add New", 0, 0, 0, 0, 0, 11, 0}}},
  };
  return pairs;
}

// itemType is the record number of a definition, itemNum that of a folder and viewNum that of a
// view, each 0 where unused. Find Free Text, the fourteenth pair, therefore appears as itemType 27
// in folder 39 and as viewNum 28 in folder 43.
struct IconSpec {
  const char* text;
  int32_t function, itemType, command, itemNum, viewNum;
  int32_t bits, iconNum;
  const char* iconFile;
};

// Folders 33 to 50 in order, each with its icons.
const std::vector<std::vector<IconSpec>>& Folders() {
  // An empty list still makes a folder and so holds its number. The sixth list is folder 38, which
  // the SubItems icon of folder 36 opens; dropping it would send that icon and later ones to the
  // wrong folders.
  static const std::vector<std::vector<IconSpec>> folders = {
      {{"Maintenance", 1, 5, 0, 34, 0, 0, 0, ""},
       {"Templates", 1, 5, 0, 36, 0, 0, 0, ""},
       {"Find Items", 1, 5, 0, 39, 0, 0, 0, ""},
       {"Reports", 1, 5, 0, 47, 0, 0, 0, ""},
       {"Data Folders", 1, 5, 0, 48, 0, 0, 0, ""}},
      {{"Options", 4, 0, 14115, 0, 0, 0, 19, ""},
       {"Backup Data", 4, 0, 14116, 0, 0, 0, 15, ""},
       {"Browse All Items", 2, 0, 6, 0, 0, 0, 16, ""},
       {"Import/Export Data", 4, 0, 14119, 0, 0, 0, 18, ""},
       {"Startup Folder", 1, 5, 0, 49, 0, 0, 0, ""},
       {"Jump List Folder", 1, 5, 0, 50, 0, 0, 0, ""},
       {"Advanced Maintenance", 1, 5, 0, 35, 0, 0, 0, ""}},
      {{"Run Diagnostics", 4, 0, 14117, 0, 0, 0, 0, ""},
       {"Browse Item Definitions (Maintenance Mode)", 2, 1, 7, 0, 0, 0, 0, ""},
       {"Browse Views (Maintenance Mode)", 2, 3, 7, 0, 0, 0, 17, ""}},
      {{"Folder", 1, 5, 0, 0, 0, 1, 0, ""},
       {"System Items", 1, 5, 0, 37, 0, 0, 0, ""},
       {"SubItems", 1, 5, 0, 38, 0, 0, 0, ""}},
      {{"ItemDef", 1, 1, 0, 0, 0, 1, 0, ""},
       {"ItemView", 1, 3, 0, 0, 0, 1, 0, ""},
       {"Module", 1, 23, 0, 0, 0, 1, 0, ""},
       {"Index", 1, 13, 0, 0, 0, 1, 0, ""}},
      {},
      {{"Advanced Search", 7, 11, 0, 0, 0, 0, 0, "findItem.ico"},
       {"Find Free Text", 7, 27, 0, 0, 0, 0, 0, ""},
       {"Find RecNum", 7, 29, 0, 0, 0, 0, 0, ""},
       {"Results of Last Search", 1, 5, 0, 40, 0, 0, 0, ""}},
      {},
      {{"New View", 11, 0, 0, 0, 0, 1, 17, ""},
       {"Search Dialogs", 1, 5, 0, 42, 0, 0, 0, ""},
       {"System Items", 1, 5, 0, 43, 0, 0, 0, ""},
       {"SubItems", 1, 5, 0, 44, 0, 0, 0, ""}},
      {},
      {{"Find Free Text", 11, 0, 0, 0, 28, 0, 0, ""},
       {"Find RecNum", 11, 0, 0, 0, 30, 0, 0, ""},
       {"Show Links", 11, 0, 0, 0, 18, 0, 0, ""},
       {"Link Existing", 11, 0, 0, 0, 20, 0, 0, ""}},
      {},
      {{"New Report", 14, 0, 5, 0, 0, 1, 0, "report.ico"},
       {"Report Dialogs", 1, 5, 0, 46, 0, 0, 0, ""}},
      {}, {}, {}, {}, {},
  };
  return folders;
}

// Gives null when getItem yields no record or one of another class, so callers test the result.
// The record is theirs until they pass it to Finish.
template <class T>
T* NewRecord(KLVItemDef* def) {
  return dynamic_cast<T*>(def->getItem(newItem, nullptr, nullptr, 1, 0));
}

// Takes over the record: the caller's pointer must not be used afterwards. The order of these
// calls is the order in which the records are numbered.
void Finish(KLVItem* rec) {
  rec->save();
  delete rec;
}

void BuildPair(const PairSpec& pair) {
  auto* def = NewRecord<AItemDefItem>(MasterItemDef);
  if (!def) return;
  // The view follows its definition: its number is the definition's plus one.
  const int32_t defNum = static_cast<int32_t>(ItemDb->numRecs() + 1);
  // The definition names its view before the view exists, and the view names the definition back
  // through defNum. The first pair in the empty database gets 1 and 2; with 16 records stored,
  // Show Links gets 17 and 18. The definition must be saved before the view for this to hold.
  def->setDefInfo(pair.name, defNum + 1, pair.iconFile, 0, 0);
  for (const FieldSpec& f : pair.fields) def->setFieldDef(newItem, f.type, 0, 0, f.specialId, f.name);
  Finish(def);

  auto* view = NewRecord<AItemViewItem>(ItemViewItemDef);
  if (!view) return;
  view->setViewInfo(pair.name, pair.width, pair.height, defNum, "", 0);
  for (const ControlSpec& c : pair.controls) {
    // The constants between the table values fill parameters that ControlSpec does not describe.
    // They must keep their places: neighbouring arguments have the same type, so the compiler
    // would not notice a swap.
    AControlDefSubItem* control =
        view->setSubItem(newItem, I(c.type), "", I(c.x), I(c.y), I(c.w), I(c.h), I(c.field), c.text, I(c.options),
                         I(c.optionsFlag), I(0), I(c.controlId), I(c.fieldType), I(0), I(0), I(c.fieldId), "", "", I(0));
    if (control && c.function) control->setFunctionOptions(c.function, c.functionItemType, 0, 0, 0, 0, 0, 0);
  }
  Finish(view);
}

void BuildFolder(const std::vector<IconSpec>& icons) {
  auto* folder = NewRecord<AFolder>(FolderItemDef);
  if (!folder) return;
  for (const IconSpec& i : icons) {
    if (AFolderSubItem* icon = folder->addFolderIcon(newItem, i.text, i.iconFile, i.bits, i.iconNum))
      icon->setFunctionOptions(i.function, i.itemType, i.command, i.itemNum, i.viewNum, 0, 0, 0);
  }
  Finish(folder);
}

}  // namespace

// InitializeData calls this when there are no views or when the shipped database was copied in.
// With the shipped database no record is built here and only the modules step runs, with 8 instead
// of 0 as its second number. Otherwise the database must be empty, so that the 32 + 18 + 6 records
// take the numbers 1 to 56.
int CreateRequiredRecords(KLVProgram* base) {
  auto* program = static_cast<AMainProgram*>(base);
  auto* reserved = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(RESERVED_ITEM_TYPE, 0));
  int mode = 0;
  if (program->shippedDatabase) {
    mode = 8;
  } else {
    // Both settings are static and outlast this call, so they are put back after the last record.
    // A return added in between would leave automatic linking and scaling off.
    AItemViewItem::disableAutoLink = 1;
    KLVSystemInfo::enableScaling(0);
    for (const PairSpec& pair : Pairs()) BuildPair(pair);
    for (const auto& icons : Folders()) BuildFolder(icons);
    // These take the numbers 51 to 56. Without the Reserved definition none is made.
    for (int n = 0; n < 6; ++n)
      if (KLVItem* rec = reserved ? reserved->getItem(newItem, nullptr, nullptr, 1, 0) : nullptr) Finish(rec);
    KLVSystemInfo::enableScaling(1);
    AItemViewItem::disableAutoLink = 0;
  }
  // With the switch the modules script does not run, and the database keeps just the records built
  // above or copied in.
  if (!HasSwitch("/REQUIRED_ONLY")) AddModules(0, 0, mode);
  return 0;
}
