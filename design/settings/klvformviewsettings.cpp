#include "klvviewsettings.h"

#include "controls.h"
#include "ihelp.h"
#include "klvhandlers.h"
#include "klvdesignbrowse.h"
#include "klvdesignview.h"
#include "klvitemwindows.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvdesignresources.h"
#include "klvsettingsviews.h"
#include "klvfieldinfo.h"
#include "viewitem.h"

namespace {
enum : unsigned long {
  nameLabelId = 5342, nameId = 5343, searchToolBarId = 5348, unitsGroupId = 5345, inchesId = 5346,
  centimetersId = 5347, helpPanel = 7020
};
constexpr int loMetric = 12, loEnglish = 20;
}  // namespace

AViewWindowSettingsView::AViewWindowSettingsView(unsigned long dialogId, ADesignBrowse* owner, void* record,
                                                 AItemViewItem* viewRecord)
    : KLVEntryWindow(IResourceId(dialogId, DesignResources(owner ? owner->module : nullptr)), owner, record, 1, 0),
      owner(owner),
      nameField(new KLVEntryField(nameId, this, nameLabelId, FIELD_TYPE_STRING, 0, 0)),
      searchToolBar(new KLVCheckBox(searchToolBarId, this, 0, 0, 0)),
      viewRecord(viewRecord),
      units(new KLVRadioButtonGroup(inchesId, this, centimetersId, 0, 0, 0)) {
  searchToolBar->select(viewRecord && viewRecord->options.value == 1);
  nameField->setValue(viewRecord ? viewRecord->name : KLVString());
  // Whatever the rulers show now, the dialog starts on inches.
  units->setValue(1);
  initialFocusWindow = nameField;
}

AViewWindowSettingsView::~AViewWindowSettingsView() = default;

int AViewWindowSettingsView::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case 1: {
      unitsButton = units->getValue();
      const int unitMode = unitsButton == 2 ? loMetric : loEnglish;
      if (owner) owner->sendEvent(KLVCustomMsgHandler::customMessage, IEventData(DESIGN_MSG_UNIT_MODE), IEventData(unitMode));
      nameField->getValue(name);
      if (name.isEmpty()) {
        KLVMsg::userMsg(IString("You must enter a View Name."), IMessageBox::okButton | IMessageBox::informationIcon,
                        this);
        nameField->setFocus();
        return 1;
      }
      if (viewRecord) {
        if (!(name == viewRecord->name)) {
          viewRecord->name = name;
          viewRecord->ramFlags |= RECFLAG_CHANGED;
        }
        searchToolBarState = searchToolBar->isSelected() ? 1 : 0;
        // The tool bar choice alone is a change too: Quit must ask for it.
        if (viewRecord->options.value != static_cast<int32_t>(searchToolBarState)) viewRecord->ramFlags |= RECFLAG_CHANGED;
        viewRecord->options.value = static_cast<int32_t>(searchToolBarState);
      }
      if (owner) owner->sendEvent(IEvent::command, IEventData(DESIGN_CMD_CHOOSE_PALETTE));
      dismiss(1);
      return 1;
    }
    case 2:
      dismiss(2);
      return 1;
    case 1202:
    case 1404:
      if (KLVProgram* program = KLVGetProgram())
        if (IHelpWindow* help = program->getHelpWindow()) help->showPanel(helpPanel);
      return 1;
    default:
      return KLVDialog::command(event);
  }
}

int OpenDesignControlSettings(ADesignBrowse* browse, ADesignView* view, KLVRec* rec, IWindow* window) {
  auto* viewRecord = dynamic_cast<AItemViewItem*>(rec);
  if (!browse || !view || !viewRecord) return 0;
  ADesignSelectionEntry* first = view->selectionList.first();
  if (!window || (first && first->window == window)) {
    DoEntryWindow(0, new AViewWindowSettingsView(VIEW_SETTINGS_DIALOG_ID, browse, nullptr, viewRecord));
    view->setSubTitleForItem(browse, viewRecord);
    return 0;
  }
  if (viewRecord->controls.numItems == 0) return 0;
  unsigned long number = 0;
  for (int i = 1; i <= view->numControls() && !number; ++i) {
    KLVControlInfo* d = view->descriptor(i);
    if (d && d->control && d->control->controlWindow() == window) number = static_cast<unsigned long>(i);
  }
  if (!number) return 0;
  auto* def = dynamic_cast<AControlDefSubItem*>(viewRecord->controls.getItem(number, static_cast<KLVSearch*>(nullptr)));
  if (!def) return 0;
  KLVRec* shown = def;
  ViewItem(browse->module, shown, nullptr, MakeControlSettingsView(browse->module, def->controlType.value, def->recDef),
           0, view, 1, 1);
  if (shown && shown->recNum != 0) view->updateControl(view->viewWindow, shown->recNum);
  return 0;
}

namespace {
// The design window asks for control settings through this.
const bool installed = [] {
  ADesignBrowse::OpenControlSettingsFPtr = OpenDesignControlSettings;
  return true;
}();
}  // namespace
