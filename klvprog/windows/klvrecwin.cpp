// Records in record windows: a record with a definition is shown, read back
// and compared through the window's current view; a record without one walks
// its own control table. autoSave decides what happens to a changed record
// that the window is about to leave.
#include "imsgbox.h"
#include "klvctlvalue.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "recedit.h"

namespace {
enum : unsigned long { msgSaveChanged = 1132 };

constexpr IMessageBox::Style saveQuestion =
    IMessageBox::yesNoCancelButton | IMessageBox::warningIcon | IMessageBox::moveable;

// The controls a record without a definition listed in its table.
template <class Fn>
void forEachControl(KLVRec* rec, Fn fn) {
  if (!rec->controlTable) return;
  for (int i = 0; i < rec->controlTable->numEntries; ++i) {
    KLVRecControlEntry& e = rec->controlTable->entries[i];
    auto* control = static_cast<KLVControl*>(e.control);
    int type = 0;
    void* value = control ? KLVControlValue::fieldValue(rec, e.fieldNum, type) : nullptr;
    if (value && fn(control, e.controlType, value, type)) return;
  }
}
}  // namespace

int KLVRec::endBrowsing() { return 0; }
int KLVRec::startBrowsing(KLVRecBrowse*) { return 0; }

int KLVRec::displayRec(KLVRecBrowse* window) {
  if (!window) return 0;
  if (recDef) return window->showItem(this, nullptr);
  forEachControl(this, [](KLVControl* c, int controlType, void* value, int type) {
    KLVControlValue::show(c, controlType, value, type, KLVControlValue::recordRules);
    return false;
  });
  window->setInfoText(KLVRecInfoText(this).c_str());
  if (window->initialFocusWindow) window->initialFocusWindow->setFocus();
  return 0;
}

int KLVRec::loadRecFromDisplay(KLVRecBrowse* window) {
  if (!window) return 0;
  if (recDef) {
    KLVRecView* view = window->currentView();
    return view ? view->loadItemFromDisplay(window, this) : 0;
  }
  forEachControl(this, [](KLVControl* c, int controlType, void* value, int type) {
    KLVControlValue::read(c, controlType, value, type, KLVControlValue::recordRules);
    return false;
  });
  return 0;
}

int KLVRec::hasRecChanged(KLVRecBrowse* window) {
  if (recDef) {
    KLVRecView* view = window ? window->currentView() : nullptr;
    return view ? view->hasItemChanged(window, this) : (ramFlags & RECFLAG_CHANGED) != 0;
  }
  if (ramFlags & RECFLAG_CHANGED) return 1;
  if (!window) return 0;
  int changed = 0;
  forEachControl(this, [&changed](KLVControl* c, int controlType, void* value, int type) {
    changed = KLVControlValue::differs(c, controlType, value, type, KLVControlValue::recordRules);
    return changed != 0;
  });
  return changed;
}

int KLVRec::autoSave(KLVRecBrowse* window, int command, autoSaveOptions option, int reportSave) {
  bool silent = false;
  if (option == AUTOSAVE_NEW_ONLY) {
    if (recNum != 0) return 0;
    silent = true;
  } else if (option == AUTOSAVE_NEW_SILENT) {
    silent = recNum == 0;
  }
  if (!silent) {
    bool changed = (ramFlags & RECFLAG_CHANGED) || (window && hasRecChanged(window) == 1);
    if (!changed) return 0;
    KLVProgram* program = KLVGetProgram();
    bool automatic = program && program->getAutoSave() && command != KLVCMD_ABORT;
    if (!automatic) {
      IWindow* owner = window ? static_cast<IWindow*>(window) : (program ? program->getMainWindow() : nullptr);
      int answer = KLVMsg::userMsg(msgSaveChanged, saveQuestion, owner);
      if (answer == IMessageBox::cancel) return RC_SAVE_REFUSED;
      if (answer == IMessageBox::no) return 0;
    }
  }
  int rc;
  if (window) {
    rc = window->save(KLVSAVE_NO_FRESH_RECORD);
    if (window->curRec) window->setInfoText(KLVRecInfoText(window->curRec).c_str());
  } else {
    rc = save();
  }
  // A save that did not happen keeps the caller on the record, so nothing is lost.
  if (rc != 0 && rc != -11002) return RC_SAVE_REFUSED;
  return reportSave ? RC_SAVED_ON_LEAVE : 0;
}
