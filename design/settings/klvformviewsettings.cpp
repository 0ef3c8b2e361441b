/*
 * Provides the dialog for a view's name, search tool bar and units, and hooks the opening of
 * settings into the design window. The constructor copies the record into the controls, and the OK
 * command copies them back, so cancelling leaves the record as it was. Static initialization
 * installs OpenDesignControlSettings as the design window's callback, which passes the request to
 * OpenSettingsOfWindow together with a factory for this dialog.
 */
#include "klvviewsettings.h"

#include "controls.h"
#include "klvdesignbrowse.h"
#include "klvdesignresources.h"
#include "klvdesignsettings.h"
#include "viewitem.h"

namespace {
enum : unsigned long {
  nameLabelId = 5342, nameId = 5343, searchToolBarId = 5348, unitsGroupId = 5345, inchesId = 5346,
  centimetersId = 5347, helpPanel = 7020
};
}  // namespace

AViewWindowSettingsView::AViewWindowSettingsView(unsigned long dialogId, ADesignBrowse* owner, void* record,
                                                 AItemViewItem* viewRecord)
    : KLVEntryWindow(IResourceId(dialogId, DesignResources(owner ? owner->module : nullptr)), owner, record, 1, 0),
      owner(owner),
      nameField(new KLVEntryField(nameId, this, nameLabelId, FIELD_TYPE_STRING, 0, 0)),
      searchToolBar(new KLVCheckBox(searchToolBarId, this, 0, 0, 0)),
      viewRecord(viewRecord),
      units(new KLVRadioButtonGroup(inchesId, this, centimetersId, 0, 0, 0)) {
  // The box is ticked for the value 1 alone; without a record it starts unticked and the name
  // starts empty.
  searchToolBar->select(viewRecord && viewRecord->options.value == 1);
  nameField->setValue(viewRecord ? viewRecord->name : KLVString());
  // Whatever the rulers show now, the dialog starts on inches.
  units->setValue(1);
  initialFocusWindow = nameField;
}

AViewWindowSettingsView::~AViewWindowSettingsView() = default;

int AViewWindowSettingsView::command(ICommandEvent& event) {
  if (DesignDialogCommand(this, event.commandId(), helpPanel)) return 1;
  switch (event.commandId()) {
    case 1: {
      SendChosenUnits(owner, units, unitsButton);
      // Returning 1 here keeps the dialog open with the command handled, and the record has not
      // been touched yet.
      if (!ReadRequiredName(nameField, name, "You must enter a View Name.", this)) return 1;
      StoreDesignName(viewRecord, name);
      if (viewRecord) {
        searchToolBarState = searchToolBar->isSelected() ? 1 : 0;
        // The tool bar choice alone is a change too: Quit must ask for it.
        if (viewRecord->options.value != static_cast<int32_t>(searchToolBarState)) viewRecord->ramFlags |= RECFLAG_CHANGED;
        viewRecord->options.value = static_cast<int32_t>(searchToolBarState);
      }
      // This is sent after the record has its new values and before the dialog closes, so the
      // owner acts on the stored choice.
      if (owner) owner->sendEvent(IEvent::command, IEventData(DESIGN_CMD_CHOOSE_PALETTE));
      dismiss(1);
      return 1;
    }
    default:
      return KLVDialog::command(event);
  }
}

int OpenDesignControlSettings(ADesignBrowse* browse, ADesignView* view, KLVRec* rec, IWindow* window) {
  ADesignSettingsDialogs dialogs;
  // The lambda captures nothing, which is what lets it convert to the plain function pointer in
  // designSettings. beforeShow stays empty, and OpenSettingsOfWindow tests for that.
  dialogs.designSettings = [](ADesignBrowse* owner, AItemViewItem* record) -> KLVEntryWindow* {
    return new AViewWindowSettingsView(VIEW_SETTINGS_DIALOG_ID, owner, nullptr, record);
  };
  return OpenSettingsOfWindow(browse, view, rec, window, dialogs);
}

namespace {
// The design window asks for control settings through this.
const bool installed = [] {
  // The assignment runs as a side effect of initializing the constant, so the hook is in place
  // without a call from anywhere.
  ADesignBrowse::OpenControlSettingsFPtr = OpenDesignControlSettings;
  return true;
}();
}  // namespace
