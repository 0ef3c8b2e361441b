// The settings of the view itself ("View Settings": its name, the search tool
// bar, the units of the rulers) and the opening of a control's settings view
// from the design surface, after which the live control is made again.
#pragma once
#include "klvframe.h"

class ADesignBrowse;
class ADesignView;
class AItemViewItem;
class KLVCheckBox;
class KLVEntryField;
class KLVRadioButtonGroup;
class KLVRec;

enum : unsigned long { VIEW_SETTINGS_DIALOG_ID = 5341 };

class AViewWindowSettingsView : public KLVEntryWindow {
public:
  AViewWindowSettingsView(unsigned long dialogId, ADesignBrowse* owner, void* record, AItemViewItem* viewRecord);
  ~AViewWindowSettingsView() override;

  ADesignBrowse* owner;
  KLVEntryField* nameField;
  KLVCheckBox* searchToolBar;
  KLVString name;
  uint32_t searchToolBarState = 0;
  AItemViewItem* viewRecord;
  KLVRadioButtonGroup* units;
  int32_t unitsButton = 0;

protected:
  int command(ICommandEvent& event) override;
};

// The settings of the window's control (a window of the design surface), or
// of the view for the view frame or no window. 0.
int OpenDesignControlSettings(ADesignBrowse* browse, ADesignView* view, KLVRec* viewRecord, IWindow* window);
