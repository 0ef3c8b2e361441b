// The module addition: the built-in modules of a new item database, in the
// order whose record numbers the modules' cross-references rely on.
#include <memory>
#include "klvbuiltinjobs.h"
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvprog.h"
#include "klvrecedit.h"
#include "klvrecfuncs.h"

ModuleTable PersonTable() {
  const Ref def = Rec(1), view = Rec(2);
  return {"Person",
          {},
          {{DefSpec{"Person", view, "", 0, {{FIELD_TYPE_STRING, "Person"}}}},
           {ViewSpec{"Person", 400, 100, def,
                     {ControlSpec(CONTROL_TYPE_ENTRY_FIELD, 1, 100, 39, 122, 15, "Person:")
                          .withFieldType(FIELD_TYPE_STRING)}}},
           {IndexSpec{"Person", def, 1, {}}},
           {IconSpec{newItemSubItemsFolderNum, "Person", "", 1, 0, {viewItemFunction, def, 0, 0, 0, 0, 0, 0}}},
           {IconSpec{designSubItemsFolderNum, "Person", "", 0, 0, {designViewFunction, 0, 0, 0, view, 0, 0, 0}}}}};
}

namespace {
// Linking and scaling are off while the modules are built and on again
// however the run ends.
struct LinkingAndScalingOff {
  LinkingAndScalingOff() { SetAutoLinkAndScaling("OFF"); }
  ~LinkingAndScalingOff() { SetAutoLinkAndScaling("ON"); }
  LinkingAndScalingOff(const LinkingAndScalingOff&) = delete;
  LinkingAndScalingOff& operator=(const LinkingAndScalingOff&) = delete;
};

bool FolderHasIcon(unsigned long folderNum, const char* text) {
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0));
  std::unique_ptr<KLVItem> rec(def ? def->getItem(folderNum, nullptr, 0, 0) : nullptr);
  auto* folder = dynamic_cast<AFolder*>(rec.get());
  return folder && rec->recType() == FOLDER_ITEM_TYPE && folder->findFolderSubItemGivenName(text);
}
}  // namespace

// Each builder reports its own failures and the next one runs; 0. A database
// that holds the modules gets none of them twice: the design icons and the
// Person type are looked for, and each module is skipped by its builder when
// its index is there.
int AddBuiltInModules(RexxGlobals* g, int firstNumber, int secondNumber) {
  const LinkingAndScalingOff off;
  // A copied shipped database holds the modules already.
  if (firstNumber != 0 || secondNumber != 0) return 0;

  if (!FolderHasIcon(maintenanceFolderNum, "Design Views") &&
      !FolderHasIcon(advancedMaintFolderNum, "Browse Views (Design Mode)"))
    AddDesignIconsToMaintenance();
  auto personType = static_cast<int32_t>(FindRecNum(g, "Person", ITEMDEF_ITEM_TYPE, 3));
  if (!personType) {
    const auto before = static_cast<int32_t>(NumRecs(g, ""));
    BuildModule(g, PersonTable());
    if (static_cast<int32_t>(NumRecs(g, "")) > before) personType = before + 1;
  }
  // Forecast by the contacts builder, checked by the builders that make them.
  int actionType = 0, fileType = 0;

  // The order is fixed: the forecast numbers count the records of the
  // builders between the contacts builder and the ones that make them.
  BuildEventDetails(g, personType);
  BuildNotesModule(g, 0);
  BuildContactsModule(g, &actionType, &fileType);
  BuildLibrarianModule(g);
  BuildSoftwareModule(g);
  BuildInventoryModule(g);
  BuildFileCabinetModule(g);
  BuildPaperwakeModule(g, fileType);
  BuildToDoModule(g, actionType, personType);
  BuildMeetingPlannerModule(g, personType, 0);
  BuildPhoneMessagesModule(g, personType);
  BuildHourTrackerModule(g, personType);
  BuildExpensesModule(g, personType);
  BuildRecipesModule(g);
  BuildCalendarModule(g, personType);
  return 0;
}
