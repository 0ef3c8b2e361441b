// The "Folder Name" dialog of select lists: edits a row's text; for a folder
// row the icon that opens the folder is renamed with it.
#pragma once
#include "klvframe.h"
#include "klvstring.h"

class KLVEntryField;
class KLVItemSelectList;
class KLVSelectListObject;

enum : unsigned long {
  FOLDER_NAME_DIALOG = 5400,
  FOLDER_NAME_LABEL = 5401,
  FOLDER_NAME_FIELD = 5402,
  FOLDER_NAME_HELP = 1202,
};

class KLVFolderNameDialog : public KLVEntryWindow {
public:
  KLVFolderNameDialog(unsigned long windowId, IWindow* owner, KLVSelectListObject* row, KLVItemSelectList* list);
  int save(unsigned int) override { return 0; }

  KLVEntryField* entryField;
  KLVString text;
  KLVSelectListObject* row;
  KLVItemSelectList* list;

protected:
  int command(ICommandEvent& event) override;
};
