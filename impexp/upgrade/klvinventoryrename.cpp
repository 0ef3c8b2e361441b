// The "Property" module under its "Inventory" names: records and icons renamed
// in place, so that every number and icon function stays as it is.
#include "folder.h"
#include "item.h"
#include "klvupgrade110.h"
#include "klvupgradekit.h"

int RenamePropertyToInventory(RexxGlobals* g) {
  RenameContents(g, "Property", "Inventory");
  RenameListing(g, FindNum(g, "Property Listing", ITEMDEF_ITEM_TYPE, 3), "Property", "Inventory", true);
  RenameIcons(g, {{mainFolderNum, "Property", "Inventory"},
               {designSearchWindowsFolderNum, "Property Table of Contents", "Inventory Table of Contents"},
               {designReportsFolderNum, "Property Listing Report", "Inventory Listing Report"},
               {designPrintWindowsFolderNum, "Property Print Window", "Inventory Print Window"},
               {reportsFolderNum, "Property Listing Report", "Inventory Listing Report"},
               {dataFolderNum, "Property", "Inventory"},
               {jumpListFolderNum, "Property", "Inventory"}});
  return 0;
}
