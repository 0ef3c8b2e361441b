// "Report View Settings": the report's name, the record type it prints and the
// index that orders them, and the units of the rulers and the status line.
#pragma once
#include "klvframe.h"

class AItemViewItem;
class KLVComboBox;
class KLVEntryField;
class KLVRadioButtonGroup;

enum : unsigned long { REPORT_VIEW_SETTINGS_DIALOG_ID = 5463 };

class ARepViewWindowSettingsView : public KLVEntryWindow {
public:
  // owner: the report designer window, told of the units chosen.
  ARepViewWindowSettingsView(unsigned long dialogId, IWindow* owner, void* record, AItemViewItem* report);
  ~ARepViewWindowSettingsView() override;

  IWindow* owner;
  KLVEntryField* nameField;
  KLVString name;
  KLVComboBox* recordTypes;
  KLVComboBox* indexes;
  AItemViewItem* report;
  IWindow* unitsGroup;
  KLVRadioButtonGroup* units;
  int32_t unitsButton = 0;

protected:
  int command(ICommandEvent& event) override;
};

class ADesignBrowse;
class ADesignView;
class KLVRec;

// The settings of the window's control (a window of the design surface), with
// the view following its "Type:" list, or of the report for the view frame or
// no window. 0.
int OpenReportControlSettings(ADesignBrowse* browse, ADesignView* view, KLVRec* report, IWindow* window);
