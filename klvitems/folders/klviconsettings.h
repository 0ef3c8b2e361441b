// The settings dialog of a folder icon: its text, icon file, template and
// read-only flags, and its function with the panel of that function's options.
// The options are edited as a copy: Cancel leaves the icon as it was.
#pragma once
#include "folder.h"
#include "klvframe.h"

class KLVEntryField;
class KLVCheckBox;
class KLVFunctionComboBox;

class AFolderIconSettingsWindow : public KLVEntryWindow {
public:
  AFolderIconSettingsWindow(AFolderIcon* icon, IWindow* parent);
  ~AFolderIconSettingsWindow() override;
  // Save: the edited values into the icon, whose image is loaded again. 0.
  int save(unsigned int how) override;

  KLVEntryField* title;
  KLVEntryField* iconFile;
  KLVFunctionComboBox* function;
  KLVCheckBox* templateBox;
  KLVCheckBox* readOnlyBox;
  KLVFunctionOptions edited;
};
