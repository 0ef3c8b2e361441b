// The lists of the designers' combo boxes: fixed tables of names and numbers,
// and the view records and field names read from the item database.
#include "klvbuiltinviews.h"
#include "controls.h"
#include "klvdatastring.h"
#include "viewitem.h"

namespace {

// Fills combo boxes with readable names, each carrying its number as the handle by which the
// choice is later recognised. Names come from fixed tables, the data string functions, the stored
// view records or a type's field list. Each loader empties the box first, so it can be called
// again without doubling entries. View names are added in ascending order, while the other lists
// keep the order of their source.
struct Entry {
  unsigned long number;
  const char* text;
};

// Row order is the order shown, not numeric order: 19 follows 11 to keep the push buttons
// together. Moving a row only changes its place in the list, but changing a number changes what a
// choice selects.
const Entry controlTypes[] = {
    {2, "Text Field"},
    {3, "Entry Field"},
    {4, "MultiLine Entry Field"},
    {8, "Check Box"},
    {9, "Radio Button"},
    {10, "Radio Button Group"},
    {11, "Push Button"},
    {19, "Graphic Push Button"},
    {6, "List Box"},
    {7, "ComboBox"},
    {13, "SubItem List"},
    {15, "Defineable ComboBox"},
    {12, "Group Box"},
    {20, "Bitmap"},
    {5, "Custom MLE"},
    {14, "Subitem Combobox"},
    {16, "Select List"},
    {17, "Display Field"},
    {26, "Section"},
    {21, "Search Field"},
    {22, "Search ComboBox"},
    {23, "Search Defineable ComboBox"},
    {24, "Search Check Box"},
    {25, "Print Check Box"},
};

// Related entries stand together regardless of number, such as 56 after 7 and 55 after 49. Numbers
// 44 to 47 have no row, so they cannot be chosen here.
const Entry specialControls[] = {
    {1, "Link List"},
    {2, "Contents"},
    {3, "Contents List"},
    {4, "Type List"},
    {5, "View List"},
    {6, "Start Time"},
    {7, "End Time"},
    {56, "Person"},
    {8, "Duration"},
    {9, "Record Number"},
    {10, "Output Device"},
    {11, "Any Text"},
    {12, "Phone Dial"},
    {13, "File Execute"},
    {14, "Search Condition"},
    {15, "Report List"},
    {16, "Address"},
    {17, "City"},
    {18, "State"},
    {19, "Zip"},
    {20, "Number Across"},
    {21, "Number Down"},
    {22, "Field Name"},
    {23, "Search Value"},
    {24, "Search Results"},
    {25, "Data String"},
    {26, "Country"},
    {27, "File Data"},
    {28, "Date"},
    {29, "Completed"},
    {30, "Frequency"},
    {31, "Add Contact Name"},
    {32, "Add Business Name"},
    {33, "Add Department"},
    {34, "Add Job Title"},
    {35, "Address Text"},
    {36, "Address Display"},
    {37, "Phone Display"},
    {38, "Name"},
    {39, "Current Date"},
    {40, "Current Time"},
    {41, "Current Page Number"},
    {42, "Loading Info"},
    {43, "Advanced Search"},
    {48, "Day Event List"},
    {49, "Calendar Date"},
    {55, "Calendar Person"},
    {50, "Start Date"},
    {51, "End Date"},
    {52, "Print Reminders"},
    {53, "Show On Calendar"},
    {54, "Show Reminders"},
};


const Entry specialFields[] = {
    {1, "Icon Text"},
    {100, "Business Name"},
    {101, "Title"},
    {102, "First Name"},
    {103, "Middle Name"},
    {104, "Last Name"},
    {105, "Suffix"},
    {106, "Job Title"},
    {107, "Item Type"},
    {108, "Any Text"},
    {109, "Search Results"},
    {110, "Linked Record Number"},
    {111, "Record Number"},
    {112, "Field Name"},
    {113, "Department"},
    {114, "Address Type"},
    {115, "Address"},
    {116, "City"},
    {117, "State"},
    {118, "Zip Code"},
    {119, "Start Time"},
    {120, "End Time"},
    {121, "Duration"},
    {122, "Search Value"},
    {123, "Country"},
    {124, "File Execute"},
    {125, "Type"},
    {126, "Completed"},
    {127, "Date"},
    {128, "Time"},
    {129, "Frequency"},
    {130, "Person"},
    {131, "Note"},
    {132, "Address Options"},
};

// Numbers 6 and 9 have no row and are not offered.
const Entry fieldTypes[] = {
    {1, "Int"},
    {2, "String"},
    {3, "Date"},
    {7, "Time"},
    {4, "Money"},
    {8, "Number"},
    {10, "Duration"},
    {11, "Rec Num"},
    {12, "SubRec Num"},
    {5, "Array"},
};

// N is deduced from the table, so added rows are picked up without a count to maintain; the
// argument must be a real array, not a pointer.
template <size_t N>
void Fill(KLVComboBox* combo, const Entry (&entries)[N], int withNone) {
  combo->removeAll();
  // Handle 0 is free for this entry because no row in the tables uses 0.
  if (withNone) combo->addAsLastWithHandle("<None>", 0);
  for (const Entry& e : entries) combo->addAsLastWithHandle(e.text, e.number);
}

}  // namespace

// Repeats the steps of Fill because these entries are of another type, with name and id in place
// of text and number.
void LoadDataStringList(KLVComboBox* combo, int withNone) {
  combo->removeAll();
  if (withNone) combo->addAsLastWithHandle("<None>", 0);
  for (const KLVDataStringEntry& e : DataStringFunctions()) combo->addAsLastWithHandle(e.name, e.id);
}
void LoadFieldTypeList(KLVComboBox* combo) { Fill(combo, fieldTypes, 0); }
void LoadSpecialFieldIdList(KLVComboBox* combo, int withNone) { Fill(combo, specialFields, withNone); }
void LoadControlTypeList(KLVComboBox* combo) { Fill(combo, controlTypes, 0); }
void LoadSpecialControlIdList(KLVComboBox* combo, int withNone) { Fill(combo, specialControls, withNone); }

// Both special entries use handle 0, so at most one is added; with both flags set, "<Not Set>"
// wins.
void LoadViewList(KLVComboBox* combo, int withNew, int withNotSet) {
  combo->removeAll();
  if (withNotSet) combo->addAscendingWithHandle("<Not Set>", 0);
  else if (withNew) combo->addAscendingWithHandle("<New View>", 0);
  // Reading a view record here must not link it with its definition.
  const int32_t wasDisabled = AItemViewItem::disableAutoLink;
  // The switch is static and so shared by all view records. It stays on for the whole walk, since
  // each step may read another record, and afterwards gets its earlier value back rather than 0,
  // so a caller that had already set it keeps its setting. Any return added in between must
  // restore it too.
  AItemViewItem::disableAutoLink = 1;
  if (auto* views = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(VIEW_ITEM_TYPE, 0))) {
    // The next record is asked for from the current one, so the body must leave rec usable.
    for (KLVItem* rec = views->getItem(firstItem, nullptr, nullptr, 1, 0); rec;
         rec = static_cast<KLVItem*>(rec->getItem(nextItem, 0))) {
      if (auto* view = dynamic_cast<AItemViewItem*>(rec)) combo->addAscendingWithHandle(view->name.c_str(), rec->recNum);
    }
  }
  AItemViewItem::disableAutoLink = wasDisabled;
}

// The handle is the field's position in the definition, counted from 1. Fields marked for deletion
// are left out without renumbering the rest: with field 2 of 3 marked, the handles are 1 and 3.
void LoadFieldNameList(KLVComboBox* combo, unsigned long type) {
  combo->removeAll();
  // Done before the early returns, so type 0 or a type without a definition leaves an empty box
  // with its value reset.
  combo->setValue(0);
  if (type == 0) return;
  KLVRecDef* def = KLVRecDef::getItemDef(type, 0);
  if (!def) return;
  for (int n = 1; n <= def->fieldList.numItems; ++n) {
    if (def->fieldList.field(n)->markedForDeletion) continue;
    KLVString name;
    def->getFieldName(static_cast<unsigned int>(n), name, 0, 1);
    combo->addAsLastWithHandle(name.c_str(), static_cast<unsigned long>(n));
  }
}
