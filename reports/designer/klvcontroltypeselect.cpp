#include "klvcontroltypeselect.h"

#include "controls.h"
#include "klvsettingsviews.h"

namespace {
constexpr unsigned long typeComboId = 5201;
// Posted to "Type:" itself: the old view's window, the list among it, goes
// only once the list has finished telling of the selection.
constexpr unsigned long replaceViewEvent = IEvent::user + 0x201;

AControlSettingsView* MakeViewForDialog(unsigned long dialog, KLVModule* module, KLVRecDef* def) {
  switch (dialog) {
    case SUBITEMLIST_SETTINGS_ID: return new ASubItemListSettingsView(module, dialog, def);
    case PUSHBUTTON_SETTINGS_ID: return new APushButtonSettingsView(module, dialog, def);
    case COMBOBOX_SETTINGS_ID: return new AComboBoxSettingsView(module, dialog, def);
    default: return new ADefaultSettingsView(module, DEFAULT_SETTINGS_ID, def);
  }
}
}  // namespace

AControlTypeSelectHandler::AControlTypeSelectHandler(AControlSettingsView* view) : view(nullptr) { serve(view); }

unsigned long AControlTypeSelectHandler::dialogForType(unsigned long type) {
  switch (type) {
    case CONTROL_TYPE_SUBITEMLIST: return SUBITEMLIST_SETTINGS_ID;
    case CONTROL_TYPE_PUSHBUTTON: return PUSHBUTTON_SETTINGS_ID;
    case CONTROL_TYPE_COMBOBOX: return COMBOBOX_SETTINGS_ID;
    default: return DEFAULT_SETTINGS_ID;
  }
}

void AControlTypeSelectHandler::serve(AControlSettingsView* next) {
  view = next;
  if (!view) return;
  view->typeSelectHandler = this;
  view->observer = this;
}

KLVComboBox* AControlTypeSelectHandler::typeCombo() const {
  if (!view || !view->viewWindow) return nullptr;
  return dynamic_cast<KLVComboBox*>(view->viewWindow->windowWithId(typeComboId));
}

unsigned long AControlTypeSelectHandler::chosenDialog() {
  KLVComboBox* combo = typeCombo();
  if (!combo) return 0;
  unsigned long type = 0;
  combo->getValue(type);
  return dialogForType(type);
}

// What the view shows is the record's type, not a choice: the handler
// listens only between shows.
int AControlTypeSelectHandler::beforeShow() {
  disable();
  return 0;
}

int AControlTypeSelectHandler::afterShow(int) {
  if (KLVComboBox* combo = typeCombo(); combo && !isHandling(combo)) handleEventsFor(combo);
  enable();
  return 0;
}

bool AControlTypeSelectHandler::selected(IControlEvent& event) {
  KLVComboBox* combo = typeCombo();
  if (!combo || event.controlWindow() != combo) return false;
  if (chosenDialog() == view->windowId) return true;
  if (!pending) {
    pending = true;
    combo->postEvent(replaceViewEvent);
  }
  return true;
}

bool AControlTypeSelectHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != replaceViewEvent) return ISelectHandler::dispatchHandlerEvent(event);
  pending = false;
  replaceView();
  return true;
}

void AControlTypeSelectHandler::replaceView() {
  AControlSettingsView* old = view;
  KLVRecBrowse* browse = old ? old->browse : nullptr;
  KLVRec* rec = browse ? browse->curRec : nullptr;
  // The type chosen last counts: several choices may have come before this.
  const unsigned long dialog = chosenDialog();
  if (!rec || !dialog || dialog == old->windowId) return;
  AControlSettingsView* next = MakeViewForDialog(dialog, old->module, rec->recDef);
  serve(next);
  old->loadItemFromDisplay(browse, rec);
  // The window takes the new view; the old one stays in its list until it closes.
  browse->showItem(rec, next);
}
