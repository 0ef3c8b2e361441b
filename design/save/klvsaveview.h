// Saving views: the Save View dialog through which a new view is named and
// filed with its folder icons.
#pragma once
#include "klvdesignresources.h"
#include "klvframe.h"

class AItemViewItem;
class KLVEntryField;
class KLVCheckBox;
class KLVModule;
class IResourceLibrary;

enum : unsigned long { SAVE_VIEW_DIALOG_ID = 400 };

class ASaveViewDialog : public KLVEntryWindow {
public:
  ASaveViewDialog(unsigned long dialogId, IWindow* owner, AItemViewItem* view, KLVModule* module);

  AItemViewItem* view;   // not owned
  KLVEntryField* nameField;
  KLVEntryField* iconFileField;
  KLVCheckBox* templateFolderBox;
  KLVCheckBox* designFolderBox;
  KLVCheckBox* dataFolderBox;
  KLVCheckBox* tableOfContentsBox;
};
