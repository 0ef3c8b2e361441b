#include "klvviewicons.h"

#include "folder.h"
#include "viewitem.h"

namespace {
int AddIcon(unsigned long folderNum, const KLVString& text, const KLVString& iconFile,
            const KLVFunctionOptions& options) {
  AFolderIcon icon(text, iconFile, 0, 0, 0);
  icon.functionOptions = options;
  // The folder's window, when open, makes an icon object of its own.
  return AddToFolder(nullptr, folderNum, &icon, 0, 1, 1);
}

int TypeOf(AItemDefItem* definition) { return static_cast<int>(definition->recNum); }
}  // namespace

int AddToNewItemFolder(AItemDefItem* definition) {
  if (!definition) return 0;
  return AddIcon(NEW_ITEM_FOLDER_NUM, definition->name, definition->iconFileName,
                 KLVFunctionOptions(viewItemFunction, TypeOf(definition), newItem, 0, 0, 0, 0, 0));
}

int AddToDataFolder(AItemDefItem* definition) {
  if (!definition) return 0;
  return AddIcon(DATA_FOLDER_NUM, definition->name, definition->iconFileName,
                 KLVFunctionOptions(browseItemsFunction, TypeOf(definition), firstOrNewItem, 0, 0, 0, 0, 0));
}

int AddToDesignFolder(AItemViewItem* view) {
  if (!view) return 0;
  return AddIcon(DESIGN_FOLDER_NUM, view->name, view->iconFileName,
                 KLVFunctionOptions(designViewFunction, 0, 0, 0, static_cast<int>(view->recNum), 0, 0, 0));
}

int AddToDesignReportFolder(AItemViewItem* report) {
  if (!report) return 0;
  return AddIcon(DESIGN_REPORTS_FOLDER_NUM, report->name, "",
                 KLVFunctionOptions(designReportFunction, 0, 0, static_cast<int>(report->recNum), 0, 0, 0, 0));
}

int AddToReportFolder(AItemViewItem* report) {
  if (!report) return 0;
  return AddIcon(REPORTS_FOLDER_NUM, report->name, "",
                 KLVFunctionOptions(printReportFunction, 0, 0, static_cast<int>(report->recNum), 0, 0, 0, 0));
}
