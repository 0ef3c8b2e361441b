/*
 * Lets the user edit a report's name, record type, index and ruler units, and opens the settings
 * of a control or of the whole report from the design window. The dialog loads its controls from
 * the record when it is built and writes the record only on command 1, once a name has been read.
 * OpenReportControlSettings hands OpenSettingsOfWindow two callbacks, one that builds this dialog
 * and one that hooks the type list of a control's view. A static initializer stores that function
 * in ADesignBrowse's function pointer, which is how the design window reaches it.
 */
#include "klvrepviewsettings.h"

#include <memory>
#include "controls.h"
#include "function.h"
#include "klvcontroltypeselect.h"
#include "klvdesignbrowse.h"
#include "klvdesignsettings.h"
#include "klvdesignresources.h"
#include "viewitem.h"

namespace {
enum : unsigned long {
  nameLabelId = 5342, nameId = 5343, typeLabelId = 5468, typeId = 5469, indexLabelId = 5470, indexId = 5471,
  unitsGroupId = 5464, inchesId = 5465, centimetersId = 5466, helpPanel = 8040
};

// The designer's module finds the dialog in the library it was loaded from.
KLVModule* ModuleOf(IWindow* owner) {
  // A null owner, or one of another class, gives a null module rather than an error.
  auto* browse = dynamic_cast<ADesignBrowse*>(owner);
  return browse ? browse->module : nullptr;
}
}  // namespace

ARepViewWindowSettingsView::ARepViewWindowSettingsView(unsigned long dialogId, IWindow* owner, void* record,
                                                       AItemViewItem* report)
    : KLVEntryWindow(IResourceId(dialogId, DesignResources(ModuleOf(owner))), owner, record, 1, 0),
      owner(owner),
      nameField(new KLVEntryField(nameId, this, nameLabelId, FIELD_TYPE_STRING, 0, 0)),
      recordTypes(new KLVComboBox(typeId, this, typeLabelId, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0, 0)),
      indexes(new KLVComboBox(indexId, this, indexLabelId, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0, 0)),
      report(report),
      unitsGroup(windowWithId(unitsGroupId)),
      units(new KLVRadioButtonGroup(inchesId, this, centimetersId, 0, 0, 0)) {
  nameField->setValue(report ? report->name : KLVString());
  // 0 is an entry of both lists ("<Any Type>", "<No Index>"), not an empty choice.
  recordTypes->emptyAllowed = 0;
  indexes->emptyAllowed = 0;
  // Whatever the rulers show now, the dialog starts on inches.
  units->setValue(1);
  KLVFunctionOptions::loadTypeList(recordTypes, 1, "<Any Type>");
  KLVFunctionOptions::loadIndexList(indexes, 1);
  // For a null report, or an item that is no report, neither list gets a value from a record.
  if (auto* r = dynamic_cast<AReportViewItem*>(report)) {
    recordTypes->setValue(r->recordType);
    indexes->setValue(r->indexRecNum);
  }
  initialFocusWindow = nameField;
}

ARepViewWindowSettingsView::~ARepViewWindowSettingsView() = default;

int ARepViewWindowSettingsView::command(ICommandEvent& event) {
  if (DesignDialogCommand(this, event.commandId(), helpPanel)) return 1;
  switch (event.commandId()) {
    case 1: {
      SendChosenUnits(owner, units, unitsButton);
      // A refused name returns 1, so the command counts as handled, the dialog stays open and the
      // record is untouched. The units were sent before this check.
      if (!ReadRequiredName(nameField, name, "You must enter any View Name.", this)) return 1;
      if (auto* r = dynamic_cast<AReportViewItem*>(report)) {
        KLVInt type(0, 32, 1, 0), index(0, 32, 1, 0);
        recordTypes->getValue(type);
        indexes->getValue(index);
        // A new type or index alone is a change too: Quit must ask for it.
        if (type.value != r->recordType.value || index.value != r->indexRecNum.value) r->ramFlags |= RECFLAG_CHANGED;
        // Stored only after the comparison above, which would otherwise find both sides equal.
        r->recordType.value = type.value;
        r->indexRecNum.value = index.value;
      }
      StoreDesignName(report, name);
      dismiss(1);
      return 1;
    }
    default:
      return 0;
  }
}

int OpenReportControlSettings(ADesignBrowse* browse, ADesignView* view, KLVRec* report, IWindow* window) {
  // Declared outside the callback so that the handler outlives beforeShow and lasts until this
  // function returns.
  std::unique_ptr<AControlTypeSelectHandler> typeSwitch;
  ADesignSettingsDialogs dialogs;
  dialogs.designSettings = [](ADesignBrowse* owner, AItemViewItem* record) -> KLVEntryWindow* {
    return new ARepViewWindowSettingsView(REPORT_VIEW_SETTINGS_DIALOG_ID, owner, nullptr, record);
  };
  dialogs.beforeShow = [&](AControlSettingsView* settings) {
    typeSwitch = std::make_unique<AControlTypeSelectHandler>(settings);
  };
  return OpenSettingsOfWindow(browse, view, report, window, dialogs);
}

namespace {
// The report designer's window asks for control settings through this.
const bool installed = [] {
  // Runs with the static initialization of this unit; the bool exists only to carry the
  // assignment.
  ADesignBrowse::OpenControlSettingsFPtr = OpenReportControlSettings;
  return true;
}();
}  // namespace
