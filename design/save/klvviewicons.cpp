#include "klvviewicons.h"

#include "folder.h"
#include "viewitem.h"

namespace {
int AddIcon(unsigned long folderNum, const KLVString& text, const KLVString& iconFile, int32_t bits,
            const KLVFunctionOptions& options) {
  return AddIconToFolderRecord(folderNum, text, iconFile, bits, options);
}

int TypeOf(AItemDefItem* definition) { return static_cast<int>(definition->recNum); }
}  // namespace

// A template: opening it makes a new item of the type, whose own icon it shows.
int AddToNewItemFolder(AItemDefItem* definition) {
  if (!definition) return 0;
  return AddIcon(NEW_ITEM_FOLDER_NUM, definition->name, "", FOLDER_ICON_TEMPLATE,
                 KLVFunctionOptions(viewItemFunction, TypeOf(definition), 0, 0, 0, 0, 0, 0));
}

// A folder of the type's own, new and empty, for the user to fill.
int AddToDataFolder(AItemDefItem* definition) {
  if (!definition) return 0;
  const unsigned long folder = CreateEmptyFolder();
  if (folder == 0) return RC_FAILED;
  return AddIcon(DATA_FOLDER_NUM, definition->name, definition->iconFileName, 0,
                 KLVFunctionOptions(viewItemFunction, FOLDER_ITEM_TYPE, 0, static_cast<int>(folder), 0, 0, 0, 0));
}

int AddToDesignFolder(AItemViewItem* view) {
  if (!view) return 0;
  return AddIcon(DESIGN_FOLDER_NUM, view->name, view->iconFileName, 0,
                 KLVFunctionOptions(designViewFunction, 3, 0, 0, static_cast<int>(view->recNum), 0, 0, 0));
}

int AddToDesignReportFolder(AItemViewItem* report) {
  if (!report) return 0;
  return AddIcon(DESIGN_REPORTS_FOLDER_NUM, report->name, "", 0,
                 KLVFunctionOptions(designReportFunction, 0, 0, static_cast<int>(report->recNum), 0, 0, 0, 0));
}

int AddToReportFolder(AItemViewItem* report) {
  if (!report) return 0;
  // The icon prints the records of the report's own type, not every record.
  auto* printed = dynamic_cast<AReportViewItem*>(report);
  const int type = printed ? static_cast<int>(printed->recordType.value) : 0;
  return AddIcon(REPORTS_FOLDER_NUM, report->name, "", 0,
                 KLVFunctionOptions(printReportFunction, type, 0, static_cast<int>(report->recNum), 0, 0, 0, 0));
}
