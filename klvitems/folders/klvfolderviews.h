// The record views of a folder ("View Folder") and of one of its icons ("Icon
// Definition").
#pragma once
#include "controls.h"
#include "recedit.h"

class KLVSubItemList;

class AFolderRecView : public KLVRecView {
public:
  AFolderRecView(KLVModule* module, KLVRecDef* def) : KLVRecView(5290, module, def) {}
  int initControls(KLVViewWindow* window) override;
  int finishControls() override { return 0; }

  KLVSubItemList* iconsList = nullptr;   // goes with the view window
};

// The icon's function options are shown and read back by the view itself.
class AFolderIconRecView : public KLVRecView {
public:
  AFolderIconRecView(KLVModule* module, KLVRecDef* def) : KLVRecView(5271, module, def) {}
  int initControls(KLVViewWindow* window) override;
  int finishControls() override { return 0; }
  int showItem(KLVRecBrowse* browse, KLVRec* rec, int fieldsOnly) override;
  int loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) override;
  int hasItemChanged(KLVRecBrowse* browse, KLVRec* rec) override;

  // Function, item type, command, item number, view number, function option,
  // additional values 1 and 2; they go with the view window.
  KLVEntryField* optionFields[8] = {};
};

KLVRecView* MakeFolderView(KLVModule* viewModule, int viewId, KLVRecDef* def, int viewFlag);
// Gives the definition the record view of that id.
void SetFolderRecordView(KLVRecDef* def, KLVModule* module, int viewId);
