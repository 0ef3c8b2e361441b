// The module addition: the built-in modules of a new item database, in the
// order whose record numbers the modules' cross-references rely on.
#include "klvbuiltinjobs.h"
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvprog.h"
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

int AddBuiltInModules(int firstNumber, int secondNumber) {
  SetAutoLinkAndScaling("OFF");
  // A copied shipped database holds the modules already.
  if (firstNumber == 0 && secondNumber == 0) {
    AddDesignIconsToMaintenance();
    const auto personType = static_cast<int32_t>(NumRecs("")) + 1;
    BuildModule(PersonTable());
    BuildEventDetails(personType);
    BuildNotesModule(0);
    // Contacts, the catalog and office modules and the time-management
    // modules come here, in that order, as their builders arrive.
    BuildExpensesModule(personType);
    BuildRecipesModule();
  }
  SetAutoLinkAndScaling("ON");
  return 0;
}
