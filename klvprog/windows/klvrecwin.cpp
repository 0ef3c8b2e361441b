// The generic record presenter: a record with a definition is shown, read back
// and compared through the window's current view; a record without one walks
// its own control table. autoSave decides what happens to a changed record
// that the window is about to leave.
#include "imsgbox.h"
#include "klvctlvalue.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvrecpresenter.h"
#include "recedit.h"

namespace {
// Serves records by one of two routes, chosen anew in each call by whether recDef is set. The
// table route passes through forEachControl under recordRules, whereas the views use viewRules.
// autoSave builds on hasRecChanged and then hands the saving to the window, or to the record
// itself when there is no window.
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
    // Entries without a control or a field value are passed over. A true result from fn ends the
    // walk, which hasRecChanged uses to stop at the first difference.
    if (value && fn(control, e.controlType, value, type)) return;
  }
}
}  // namespace

int KLVRecPresenter::initControls(KLVRec*, KLVRecBrowse*) { return 0; }
int KLVRecPresenter::finishControls(KLVRec*) { return 0; }
int KLVRecPresenter::startBrowsing(KLVRec*, KLVRecBrowse*) { return 0; }
int KLVRecPresenter::endBrowsing(KLVRec*) { return 0; }

int KLVRecPresenter::displayRec(KLVRec* rec, KLVRecBrowse* window) {
  if (!window) return 0;
  if (rec->recDef) return window->showItem(rec, nullptr);
  forEachControl(rec, [](KLVControl* c, int controlType, void* value, int type) {
    KLVControlValue::show(c, controlType, value, type, KLVControlValue::recordRules);
    return false;
  });
  window->setInfoText(KLVRecInfoText(rec).c_str());
  if (window->initialFocusWindow) window->initialFocusWindow->setFocus();
  return 0;
}

int KLVRecPresenter::loadRecFromDisplay(KLVRec* rec, KLVRecBrowse* window) {
  if (!window) return 0;
  if (rec->recDef) {
    KLVRecView* view = window->currentView();
    return view ? view->loadItemFromDisplay(window, rec) : 0;
  }
  forEachControl(rec, [](KLVControl* c, int controlType, void* value, int type) {
    KLVControlValue::read(c, controlType, value, type, KLVControlValue::recordRules);
    return false;
  });
  return 0;
}

int KLVRecPresenter::hasRecChanged(KLVRec* rec, KLVRecBrowse* window) {
  if (rec->recDef) {
    KLVRecView* view = window ? window->currentView() : nullptr;
    // Without a view there is nothing to compare with, so the record's own changed flag decides.
    return view ? view->hasItemChanged(window, rec) : (rec->ramFlags & RECFLAG_CHANGED) != 0;
  }
  if (rec->ramFlags & RECFLAG_CHANGED) return 1;
  if (!window) return 0;
  int changed = 0;
  forEachControl(rec, [&changed](KLVControl* c, int controlType, void* value, int type) {
    changed = KLVControlValue::differs(c, controlType, value, type, KLVControlValue::recordRules);
    return changed != 0;
  });
  return changed;
}

int KLVRecPresenter::autoSave(KLVRec* rec, KLVRecBrowse* window, int command, autoSaveOptions option,
                              int reportSave) {
  bool silent = false;
  if (option == AUTOSAVE_NEW_ONLY) {
    // A stored record, say number 12, is left at once without a save, even if it was changed.
    if (rec->recNum != 0) return 0;
    silent = true;
  } else if (option == AUTOSAVE_NEW_SILENT) {
    silent = rec->recNum == 0;
  }
  // A silent save skips the change test as well as the question, so a new record is saved even
  // when nothing was entered.
  if (!silent) {
    bool changed = (rec->ramFlags & RECFLAG_CHANGED) || (window && hasRecChanged(rec, window) == 1);
    if (!changed) return 0;
    KLVProgram* program = KLVGetProgram();
    // An abort command still brings up the question when the program saves automatically.
    bool automatic = program && program->getAutoSave() && command != KLVCMD_ABORT;
    if (!automatic) {
      IWindow* owner = window ? static_cast<IWindow*>(window) : (program ? program->getMainWindow() : nullptr);
      int answer = KLVMsg::userMsg(msgSaveChanged, saveQuestion, owner);
      if (answer == IMessageBox::cancel) return RC_SAVE_REFUSED;
      // Going on without saving gives 0 even with reportSave set, so the caller can tell it from a
      // save.
      if (answer == IMessageBox::no) return 0;
    }
  }
  int rc;
  if (window) {
    rc = window->save(KLVSAVE_NO_FRESH_RECORD);
    // The text is taken from the window's current record after the save, not from rec, and only if
    // the window has one.
    if (window->curRec) window->setInfoText(KLVRecInfoText(window->curRec).c_str());
  } else {
    rc = rec->save();
  }
  // A save that did not happen keeps the caller on the record, so nothing is lost.
  if (rc != 0 && rc != -11002) return RC_SAVE_REFUSED;
  // Reached with a result of 0 or -11002; both let the window go on.
  return reportSave ? RC_SAVED_ON_LEAVE : 0;
}
