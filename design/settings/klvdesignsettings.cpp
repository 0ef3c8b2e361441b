/*
 * Leads from a window on the design surface to the settings for whatever that window shows, and
 * supplies steps that a design's own dialog needs. OpenSettingsOfWindow turns the window into a
 * control number, the number into a definition in the record, and the definition's type into a
 * settings view. The other functions serve a dialog's command handler: cancel and help are settled
 * first, then on OK the units are sent, the name is demanded and a changed name is stored.
 */
#include "klvdesignsettings.h"

#include "controls.h"
#include "ihelp.h"
#include "imsgbox.h"
#include "klvdesignbrowse.h"
#include "klvdesignbuild.h"
#include "klvdesignview.h"
#include "klvframe.h"
#include "klvhandlers.h"
#include "klvitemwindows.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvsettingsviews.h"
#include "viewitem.h"

int OpenSettingsOfWindow(ADesignBrowse* browse, ADesignView* view, KLVRec* rec, IWindow* window,
                         const ADesignSettingsDialogs& dialogs) {
  auto* record = dynamic_cast<AItemViewItem*>(rec);
  if (!browse || !view || !record) return 0;
  ADesignSelectionEntry* first = view->selectionList.first();
  // The first entry of the selection list stands for the view frame, so a match there means the
  // design itself and not one of its controls.
  if (!window || (first && first->window == window)) {
    if (dialogs.designSettings) DoEntryWindow(0, dialogs.designSettings(browse, record));
    view->setSubTitleForItem(browse, record);
    return 0;
  }
  if (record->controls.numItems == 0) return 0;
  unsigned long number = 0;
  // Control numbers start at 1, which leaves 0 free to mean not found and lets the condition end
  // the loop at the first match.
  for (int i = 1; i <= view->numControls() && !number; ++i) {
    KLVControlInfo* d = view->descriptor(i);
    if (d && d->control && d->control->controlWindow() == window) number = static_cast<unsigned long>(i);
  }
  if (!number) return 0;
  auto* def = dynamic_cast<AControlDefSubItem*>(record->controls.getItem(number, static_cast<KLVSearch*>(nullptr)));
  if (!def) return 0;
  AControlSettingsView* settings = MakeControlSettingsView(browse->module, def->controlType.value, def->recDef);
  if (dialogs.beforeShow) dialogs.beforeShow(settings);
  KLVRec* shown = def;
  ViewItem(browse->module, shown, nullptr, settings, 0, view, 1, 1);
  if (shown && shown->recNum != 0) view->updateControl(view->viewWindow, shown->recNum);
  return 0;
}

void SendChosenUnits(IWindow* owner, KLVRadioButtonGroup* units, int32_t& unitsButton) {
  constexpr int loMetric = 12, loEnglish = 20;
  unitsButton = units->getValue();
  const int unitMode = unitsButton == 2 ? loMetric : loEnglish;
  if (owner) owner->sendEvent(KLVCustomMsgHandler::customMessage, IEventData(DesignBuild.unitModeMessage),
                                 IEventData(unitMode));
}

// The name is overwritten even when the field is empty, so after false the caller holds an empty
// name and must not store it.
bool ReadRequiredName(KLVEntryField* field, KLVString& name, const char* emptyMessage, IWindow* dialog) {
  field->getValue(name);
  if (!name.isEmpty()) return true;
  KLVMsg::userMsg(IString(emptyMessage), IMessageBox::okButton | IMessageBox::informationIcon, dialog);
  field->setFocus();
  return false;
}

void StoreDesignName(AItemViewItem* record, const KLVString& name) {
  // An equal name leaves the flag alone, so pressing OK without an edit does not mark the record
  // changed here.
  if (!record || name == record->name) return;
  record->name = name;
  record->ramFlags |= RECFLAG_CHANGED;
}

bool DesignDialogCommand(KLVEntryWindow* dialog, unsigned long command, unsigned long helpPanel) {
  switch (command) {
    case 2:
      dialog->dismiss(2);
      return true;
    case 1202:
    case 1404:
      // Help counts as handled even without a program or help window, so the caller does not pass
      // the command on.
      if (KLVProgram* program = KLVGetProgram())
        if (IHelpWindow* help = program->getHelpWindow()) help->showPanel(helpPanel);
      return true;
    default:
      return false;
  }
}
