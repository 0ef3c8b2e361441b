// The upgrade to data version 110. Every step checks what it finds before it
// writes, and adds nothing that an earlier run added: an upgrade that was cut
// short runs again from the start (the stored version becomes 110 only after
// it), and a second run changes nothing.
#include "klvupgrade110.h"

#include <memory>
#include "controls.h"
#include "folder.h"
#include "function.h"
#include "item.h"
#include "klvcontacts.h"
#include "klvdeffuncs.h"
#include "klvmodule.h"
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvprog.h"
#include "klvrecedit.h"
#include "klvrecfuncs.h"
#include "klvupgrade106.h"
#include "klvupgradekit.h"
#include "viewitem.h"

namespace {
// Linking and scaling stay off while records are rewritten, and return to
// what they were however the run ends.
class StoredValuesOnly {
public:
  // The initializers read both settings before the body switches them off; reading them later
  // would save the switched-off state.
  StoredValuesOnly() : link(AItemViewItem::disableAutoLink), scaling(KLVSystemInfo::isScalingEnabled()) {
    SetAutoLinkAndScaling("OFF");
  }
  ~StoredValuesOnly() {
    AItemViewItem::disableAutoLink = link;
    KLVSystemInfo::enableScaling(scaling);
  }
  // A copy would restore the settings a second time, possibly in the middle of a run.
  StoredValuesOnly(const StoredValuesOnly&) = delete;
  StoredValuesOnly& operator=(const StoredValuesOnly&) = delete;

private:
  // The two have opposite senses: link holds a disabling flag, where 1 means no linking, and
  // scaling an enabling one.
  int link, scaling;
};

// Acts only where the type already bears the "Inventory Item" name, as it runs before
// RenamePropertyToInventory. The icon check by name keeps a second run from adding another.
void AddInventoryTemplate(RexxGlobals* g) {
  const int32_t inventory = FindNum(g, "Inventory Item", ITEMDEF_ITEM_TYPE, 3);
  if (!inventory) return;
  auto* folders = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0));
  std::unique_ptr<KLVItem> rec(folders ? folders->getItem(newItemFolderNum, nullptr, 0, 1) : nullptr);
  auto* folder = dynamic_cast<AFolder*>(rec.get());
  if (!folder || rec->recType() != FOLDER_ITEM_TYPE || folder->findFolderSubItemGivenName("Inventory Item")) return;
  AFolderSubItem* icon = folder->addFolderIcon(newItem, "Inventory Item", "", FOLDER_ICON_TEMPLATE, 0);
  if (!icon) return;
  // The options are set before the folder is saved, so that the stored icon leads to the inventory
  // type.
  icon->setFunctionOptions(viewItemFunction, inventory, 0, 0, 0, 0, 0, 0);
  folder->save();
}

// The width is an absolute value, so a repeated run writes the same number again. A view that is
// not found is passed over silently.
void SetWidth(RexxGlobals* g, const char* view, int control, int width) {
  if (int32_t n = FindNum(g, view, VIEW_ITEM_TYPE, 0))
    UpdateControlDef(g, n, control, Int32(width), CONTROL_TYPE_PRINT_CHECKBOX, 2);
}

// The report is written over its own number. The check for 0 matters, because SaveSpec would
// append a new record for it.
void RebuildLibrarianListing(RexxGlobals* g) {
  if (int32_t report = FindNum(g, "Librarian Listing", REPORT_ITEM_TYPE, 0))
    SaveSpec(g, Step{LibrarianListingReport()}, report);
}

// Each icon depends on its own number, so one can be added without the other. The type goes in the
// second option, the view in the fifth, following the order of FnValues.
void AddPersonIcons(RexxGlobals* g, int32_t personType, int32_t personView) {
  if (personType)
    AddIconOnce(g, newItemSubItemsFolderNum, "Person", "", FOLDER_ICON_TEMPLATE, 0,
                {viewItemFunction, personType, 0, 0, 0, 0, 0, 0});
  if (personView)
    AddIconOnce(g, designSubItemsFolderNum, "Person", "", 0, 0, {designViewFunction, 0, 0, 0, personView, 0, 0, 0});
}

// Each calendar builder appends its records without looking for earlier
// ones: it runs only while what it makes is missing.
void AddCalendarModules(RexxGlobals* g, int32_t personType) {
  // A run that stopped after BuildEventDetails finds "Event Details" the next time and carries on
  // with "Day".
  if (!FindNum(g, "Event Details", ITEMDEF_ITEM_TYPE, 3)) BuildEventDetails(g, personType);
  if (!FindNum(g, "Day", ITEMDEF_ITEM_TYPE, 3)) BuildCalendarModule(g, personType);
  if (!FindNum(g, "Note Event Details List", VIEW_ITEM_TYPE, 3)) BuildNotesModule(g, 1);
}

void RebuildLinkLists(RexxGlobals* g) {
  const int32_t individual = FindNum(g, "Individual", ITEMDEF_ITEM_TYPE, 3);
  const int32_t business = FindNum(g, "Business", ITEMDEF_ITEM_TYPE, 3);
  const int32_t action = FindNum(g, "Action", ITEMDEF_ITEM_TYPE, 3);
  const int32_t file = FindNum(g, "File", ITEMDEF_ITEM_TYPE, 3);
  const struct {
    const char* name;
    int32_t def, listed;
    const char* heading;
    const char* add;
  } lists[] = {
      {"Individual's Actions List", individual, action, "Existing Actions:", "~Add An Action"},
      {"Individual's Files List", individual, file, "Existing Files:", "~Add A File"},
      {"Business Actions List", business, action, "Existing Actions:", "~Add An Action"},
      {"Business Files List", business, file, "Existing Files:", "~Add A File"},
  };
  int32_t views[4] = {};
  // All four views are looked up before the first one is saved, so each search sees the names as
  // they stood before this step.
  for (int i = 0; i < 4; ++i) views[i] = FindNum(g, lists[i].name, VIEW_ITEM_TYPE, 3);
  for (int i = 0; i < 4; ++i) {
    const auto& l = lists[i];
    // A list needs its owner type, its listed type and its view. Without "File", for example, the
    // two files lists stay as they are while both actions lists are rebuilt.
    if (l.def && l.listed && views[i])
      SaveSpec(g, Step{contacts::LinkListView(l.name, l.def, l.heading, contacts::LINK_LIST_OPTIONS, l.listed, l.add)},
               views[i]);
  }
}

void RebuildExpense(RexxGlobals* g) {
  const int32_t expense = FindNum(g, "Expense", ITEMDEF_ITEM_TYPE, 3);
  if (!expense) return;
  const ModuleTable expenses = ExpensesTable();
  // TableRecord gives null for a name the table lacks, so this name must stay in ExpensesTable.
  // Asking for ITEMDEF_ITEM_TYPE ensures that the step holds a DefSpec, which std::get requires.
  DefSpec def = std::get<DefSpec>(TableRecord(expenses, "Expense", ITEMDEF_ITEM_TYPE)->what);
  // The default view is taken to be the record right after the definition: for a definition at 400
  // it is 401. It is set as a plain number because SaveSpec plays the record outside its table.
  def.defaultView = expense + 1;
  if (FieldsKeepItems(expense, def)) SaveSpec(g, Step{def}, expense);
}

// The control numbers refer to positions in the stored views, so they must match the layouts. A
// view with two such fields has two rows and is looked up for each.
void SetInitialValues(RexxGlobals* g) {
  const struct {
    const char* view;
    int control;
  } fields[] = {{"File", 5},          {"Issue", 3},          {"Inventory Item", 7}, {"Phone Message", 10},
                {"Phone Message", 11}, {"Hour", 3},           {"Hour", 4},           {"Expense", 3}};
  for (const auto& f : fields)
    if (int32_t view = FindNum(g, f.view, VIEW_ITEM_TYPE, 3))
      UpdateControlDef(g, view, f.control, Int32(INIT_CONTROL_TO_SYSTEM_VALUE), CONTROL_TYPE_ENTRY_FIELD, 1);
}

// The items library refuses a second index of a name: one that stands is
// left as it is.
void AddQuickLists(RexxGlobals* g, int32_t personType) {
  const struct {
    const char* def;
    const char* index;
  } lists[] = {{"Person", "Person"},     {"Code Type", "CodeType"}, {"File Type", "FileType"},
               {"Action Type", "Action"}, {"Magazine", "Magazine"}, {"Category", "Category"},
               {"Building", "Building"}, {"Hour Title", "HrTitle"}, {"Service", "Service"}};
  for (const auto& l : lists) {
    // This compares pointers, not text: it picks out the first row, whose type number the caller
    // has already found.
    const int32_t type = l.def == lists[0].def ? personType : FindNum(g, l.def, ITEMDEF_ITEM_TYPE, 3);
    if (!type) continue;
    // The lookup's result is owned here just long enough to test it. Index names can differ from
    // type names, as "CodeType" does for "Code Type".
    if (std::unique_ptr<AIndexItem> taken{FindIndexItemGivenName(l.index, 0)}) continue;
    SetNewIndex(g, l.index, type, 1);
    SaveRec(g, "");
  }
}
}  // namespace

// Version 111 is refused before anything is written. Versions 106 to 110 go straight to the steps
// below, 105 first passes through UpgradeDataBefore106, and 103 also through the 1.05 upgrade that
// it calls.
int UpgradeDataToV110(RexxGlobals* g, KLVString firstArg, KLVStatusWindow* status, int version) {
  if (version > kCurrentDataVersion) {
    UpgradeNotice(KLVString("The data was written by a later version of the program (data version ") +
                  IString(version) + ").  This version can not convert it.  The data has not been changed.");
    return RC_FAILED;
  }
  // Created after the version check and alive until the return, so it covers the older upgrades as
  // well as the steps here.
  const StoredValuesOnly storedValues;
  // The result is not examined: when the older upgrade gives up on the action listing, the
  // remaining steps still run.
  if (version < 106)
    UpgradeDataBefore106(g, firstArg, status, g && g->module ? g->module->ownerWindow : nullptr, version);
  AddInventoryTemplate(g);
  SetWidth(g, "Individual Listing", 19, 97);
  SetWidth(g, "Business Listing", 14, 97);
  RebuildLibrarianListing(g);

  AddV110DesignIconsAndLabels(g);
  // A missing Person gives 0, which is handed on unchanged; AddPersonIcons and AddQuickLists skip
  // their Person entries for it.
  const int32_t personType = FindNum(g, "Person", ITEMDEF_ITEM_TYPE, 3);
  const int32_t personView = FindNum(g, "Person", VIEW_ITEM_TYPE, 3);
  AddPersonIcons(g, personType, personView);
  AddCalendarModules(g, personType);
  RebuildLinkLists(g);
  RebuildExpense(g);
  RenamePropertyToInventory(g);
  RenameActionItemsToToDo(g, personType, 1);
  RenamePersonalPlannerToMeetingPlanner(g, personType, 1);
  // This lookup has to follow RenameActionItemsToToDo, which gives the listing its "To Do" name;
  // earlier, data still using the old name would be missed.
  if (int32_t listing = FindNum(g, "To Do Listing", VIEW_ITEM_TYPE, 0)) {
    UpdateControlDef(g, listing, 17, Int32(95), CONTROL_TYPE_PRINT_CHECKBOX, 2);
    UpdateControlDef(g, listing, 18, Int32(95), CONTROL_TYPE_PRINT_CHECKBOX, 2);
    UpdateControlDef(g, listing, 19, Int32(120), CONTROL_TYPE_PRINT_CHECKBOX, 2);
  }
  SetInitialValues(g);
  AddQuickLists(g, personType);
  return 0;
}
