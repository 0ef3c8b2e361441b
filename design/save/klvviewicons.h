// Folder icons for a saved view and its item type, and for a saved report.
#pragma once

class AItemViewItem;
class AItemDefItem;

enum : unsigned long {
  DESIGN_FOLDER_NUM = 41,      // views to design
  DATA_FOLDER_NUM = 48,        // items to browse
  NEW_ITEM_FOLDER_NUM = 36,    // templates of new items
  DESIGN_REPORTS_FOLDER_NUM = 45,
  REPORTS_FOLDER_NUM = 47,
};

// Each adds one icon to its folder and saves it (an open window of the folder
// shows it): 0, or the folder's result.
int AddToNewItemFolder(AItemDefItem* definition);
int AddToDataFolder(AItemDefItem* definition);
int AddToDesignFolder(AItemViewItem* view);
int AddToDesignReportFolder(AItemViewItem* report);
int AddToReportFolder(AItemViewItem* report);
