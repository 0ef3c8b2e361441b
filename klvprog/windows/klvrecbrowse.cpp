// The record browse window: one record at a time through its views, saved,
// deleted and undeleted, copied, navigated and searched by number.
#include <cstdio>
#include <memory>
#include "iguicolor.h"
#include "imsgbox.h"
#include "iviewport.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvsubrec.h"
#include "klvwinsvc.h"
#include "recedit.h"

namespace {
// Drives one current record, curRec, through display, save, delete, copy and navigation, while
// KLVRecPresenter moves values between the record and the controls. RecBrowse and SubRecBrowse
// show the first record, run the modal loop and delete the window; in between, command() hands
// each command to its method. Every move to another record first passes autoSave and stays put on
// a non-zero answer; the record then obtained becomes curRec before it is displayed. Deleting and
// undeleting also go through save(), which asks the handlers of the browse window and then those
// of the view window.
enum : unsigned long {
  msgReadOnly = 1131,
  msgDeleteQuestion = 1118,
  msgUndeleteQuestion = 1123,
  msgCopyFailed = 1137,
};
enum : int {
  navFirst = 67, navNext = 68, navPrevious = 69, navLast = 70, navNew = 71, navByNumber = 72,
};
enum : unsigned int {
  navUse = 0x80000,
  navAcceptDeleted = 0x40000,
  navAskDeleted = 0x100000,
};
enum : unsigned long {
  searchWindowId = 1400, searchLabelId = 1401, searchFieldId = 1402, searchFocusCommand = 1901,
  browseAccelerators = 1200,
};

// The window that had the focus when Ctrl+S moved it to the Save button.
unsigned long ctrlSFocusWindow = 0;

bool isReadOnly(const KLVRec* rec) { return rec && (rec->ramFlags & RECFLAG_READONLY); }

// A record array counts its sub-records in one byte: a new one beyond 255 is
// refused, and the user is told why the save did not take.
constexpr int maxSubRecords = 255;
// Explains a save that has already failed and refuses nothing itself. For a record that is not a
// sub-record the cast gives null and the answer is false.
bool isRefusedByFullArray(KLVRec* rec, int wasNew) {
  auto* sub = dynamic_cast<KLVSubRec*>(rec);
  return wasNew && sub && sub->ownerArray && sub->ownerArray->numItems >= maxSubRecords;
}

// Whether the record shown as not deleted is stored deleted: another window
// deleted it since this one read it.
bool isDeletedElsewhere(KLVRec* rec) {
  // New records, sub-records and records already marked deleted here have nothing to compare, so
  // they are answered without a read.
  if (!rec || rec->recNum == 0 || !rec->isItem() || rec->isSubRec() || (rec->flags & RECFLAG_DELETED)) return false;
  // Reads a second copy by number and frees it on return. Deleted records must be accepted here,
  // or the very case looked for would not be found.
  const std::unique_ptr<KLVRec> stored(rec->newRec(navByNumber, rec->recNum, nullptr, navAcceptDeleted, nullptr, 0));
  return stored && stored->recNum == rec->recNum && (stored->flags & RECFLAG_DELETED);
}
}  // namespace

// Deleted takes precedence over read-only: a record 7 that is both shows "DELETED<#7>".
KLVString KLVRecInfoText(const KLVRec* rec) {
  char text[64];
  if (!rec || rec->recNum == 0) return KLVString("New Record");
  if (rec->flags & RECFLAG_DELETED) std::snprintf(text, sizeof text, "DELETED<#%lu>", rec->recNum);
  else if (rec->ramFlags & RECFLAG_READONLY) std::snprintf(text, sizeof text, "READONLY<#%lu>", rec->recNum);
  else std::snprintf(text, sizeof text, "Record #%lu", rec->recNum);
  return KLVString(text);
}

KLVRecBrowse::KLVRecBrowse(unsigned long id, KLVRec* rec, IWindow* owner, unsigned int flags, unsigned int menuId,
                           KLVSearch* search, KLVRecView* parentView)
    : KLVDialog(id, owner, flags, menuId), curRec(rec), browseFlags(flags), search(search), parentView(parentView) {
  setUp(rec, search, nullptr);
}

KLVRecBrowse::KLVRecBrowse(const IResourceId& id, IWindow* parent, IWindow* owner, const IRectangle rect,
                           const IFrameWindow::Style& style, const char* title, KLVRec* rec, unsigned int flags,
                           unsigned int menuId, KLVRecView* view, KLVSearch* search, KLVRecView* parentView)
    : KLVDialog(id, parent, owner, rect, style, title, flags, menuId), curRec(rec), browseFlags(flags),
      search(search), parentView(parentView) {
  setUp(rec, search, view);
}

void KLVRecBrowse::setUp(KLVRec*, KLVSearch*, KLVRecView* view) {
  // The title is remembered before a view changes it, because setViewTitle puts it in front of
  // each view's part.
  objectTitle_ = KLVString(title());
  AcceleratorTableControl(0, 46, this, static_cast<unsigned short>(id()));
  if (!(browseFlags & KLVBROWSE_NO_ACCELERATORS)) AcceleratorTableControl(0, 47, this, browseAccelerators);
  hasButtonBar = (browseFlags & KLVBROWSE_BUTTON_BAR) != 0;
  hasInfoArea = (browseFlags & KLVBROWSE_INFO_AREA) != 0;
  hasClientCanvas = (browseFlags & KLVBROWSE_CLIENT_CANVAS) != 0;
  hasNavigation = (browseFlags & KLVBROWSE_NO_NAVIGATION) == 0;
  saveCloses = (browseFlags & KLVBROWSE_CLOSE_ON_SAVE) != 0;
  if (hasClientCanvas) {
    // Window objects made here go with their windows.
    // The canvas scrolls when the view it shows is larger than the window.
    clientViewPort = new IViewPort(IFrameWindow::clientId, this, this);
    clientViewPort->setAutoDeleteObject(true);
    clientCanvas = new ICanvas(clientCanvasId, clientViewPort, this);
    clientCanvas->setAutoDeleteObject(true);
    clientCanvas->setBackgroundColor(IGUIColor(IGUIColor::dialogBgnd));
    clientViewPort->setViewWindow(clientCanvas);
    setClient(clientViewPort);
    // The view is only put in the list here; its window is made when showItem first needs it.
    if (view) viewList.addItem(view);
  }
  if (hasInfoArea) {
    infoArea = new IStaticText(0, this, this);
    infoArea->setAutoDeleteObject(true);
    addExtension(infoArea, IFrameWindow::belowClient, IFrameWindow::thinLine);
  }
  if (hasButtonBar) {
    buttonBar = new KLVBrowseButtonBar(buttonBarId, this, browseFlags);
    addExtension(buttonBar, IFrameWindow::belowClient, IFrameWindow::thinLine);
    pmassert(buttonBar->quit != nullptr);
    if (buttonBar->info && buttonBar->quit) {
      // The info button is sized for a long sample text plus 8, so that its width need not follow
      // the text, and it is at least as high as the quit button.
      ISize text = buttonBar->info->textExtent("READONLY<#999999>");
      buttonBar->info->setMinimumSize(ISize(text.width() + 8, buttonBar->quit->minimumSize().height()));
    }
    mnemonicHandler.startHandling(this, buttonBar, nullptr, 1);
    mnemonicHandler.handleEventsFor(this);
  } else if (IWindow* w = windowWithId(infoTextId)) {
    // A control with this id that is not yet a static text object gets one made for it, which goes
    // with the window.
    if (!(statusText = dynamic_cast<IStaticText*>(w))) {
      statusText = new IStaticText(infoTextId, this);
      statusText->setAutoDeleteObject(true);
    }
    statusText->show();
  }
  // The presenter of a record without a definition makes its controls now.
  if (curRec) KLVRecPresenter::of(curRec).initControls(curRec, this);
  // Browsing starts after initControls, since a presenter may have made the controls only there.
  if (curRec) KLVRecPresenter::of(curRec).startBrowsing(curRec, this);
}

// The record itself is not deleted here: RecBrowse returns or deletes it after the window is gone.
KLVRecBrowse::~KLVRecBrowse() {
  if (curRec) KLVRecPresenter::of(curRec).endBrowsing(curRec);
  viewList.removeAllViews();
}

// With the title "Customers" and the part "Address" the window reads "Customers - Address";
// without a title of its own it shows the part alone.
void KLVRecBrowse::setViewTitle(const KLVString& viewPart) {
  if (objectTitle_.isEmpty()) setTitle(viewPart);
  else setTitle(objectTitle_ + " - " + viewPart);
}

// The button bar takes precedence over the status text. With neither, the text is dropped and the
// answer is still 0.
int KLVRecBrowse::setInfoText(const char* text) {
  if (buttonBar) {
    if (buttonBar->info) buttonBar->info->setText(IString(text));
  } else if (statusText) {
    statusText->setText(IString(text));
  }
  return 0;
}

void KLVRecBrowse::focusInitial() {
  if (initialFocusWindow) initialFocusWindow->setFocus();
}

// Before a save the first refusal ends the walk, and any other answer counts as consent. After a
// save every handler is told, and their wishes add up in keepRecord and result. A null dialog has
// no handlers and gives 0.
int KLVRecBrowse::askHandlers(KLVDialog* dialog, bool before, KLVRec* rec, int wasNew, bool& keepRecord,
                              int& result) {
  for (KLVBrowseHandler* h = dialog ? dialog->handlers : nullptr; h; h = h->next) {
    if (before) {
      if (h->beforeSave(rec, 0) == RC_SAVE_REFUSED) return RC_SAVE_REFUSED;
    } else {
      int answer = h->afterSave(rec, 0, wasNew);
      if (answer == -11002) result = -11002;
      if (answer == -11007) keepRecord = true;
    }
  }
  return 0;
}

int KLVRecBrowse::save(unsigned int how) {
  if (!curRec) return RC_SAVE_REFUSED;
  if (isReadOnly(curRec)) {
    KLVMsg::userMsg(msgReadOnly, KLVStyle::notice, this);
    return RC_SAVE_REFUSED;
  }
  // The shown values go into the record first, because the handlers and the record's own save look
  // at the record and not at the controls.
  KLVRecPresenter::of(curRec).loadRecFromDisplay(curRec, this);
  // Taken before the save, because a record that has been stored no longer has the number 0.
  int wasNew = curRec->recNum == 0;
  // Saving the copy shown would bring the record back unasked: the window
  // shows it deleted instead, and Delete undeletes it when the user wants it.
  if (!(how & KLVSAVE_UNDELETE) && isDeletedElsewhere(curRec)) {
    curRec->flags |= RECFLAG_DELETED;
    curRec->ramFlags |= RECFLAG_CHANGED;
    setInfoText(KLVRecInfoText(curRec).c_str());
    KLVMsg::userMsg("This record has been deleted in another window.  It is not saved.", KLVStyle::notice, this);
    return RC_SAVE_REFUSED;
  }
  KLVDialog* viewDialog = hasClientCanvas && currentView() ? currentView()->viewWindow : nullptr;
  bool keepRecord = false;
  int result = 0;
  // The shown values are in the record now: one that is not saved stays marked
  // changed, so that leaving it asks again and nothing is lost.
  int rc = askHandlers(this, true, curRec, wasNew, keepRecord, result);
  if (rc == 0) rc = askHandlers(viewDialog, true, curRec, wasNew, keepRecord, result);
  // The record is stored only when both chains agree; a refusal takes the same path as a failed
  // store.
  if (rc == 0) rc = curRec->save();
  if (rc != 0) {
    if (isRefusedByFullArray(curRec, wasNew))
      KLVMsg::userMsg("This list holds 255 entries, the most it can hold.  The new entry was not added.",
                      KLVStyle::failure, this);
    curRec->ramFlags |= RECFLAG_CHANGED;
    return rc;
  }
  askHandlers(this, false, curRec, wasNew, keepRecord, result);
  askHandlers(viewDialog, false, curRec, wasNew, keepRecord, result);
  // After a new record is stored an empty one follows for the next entry, unless the caller, a
  // handler or closing on save rules it out. From here on curRec may be another object.
  if (wasNew && !(how & KLVSAVE_NO_FRESH_RECORD) && !keepRecord && !saveCloses) {
    if (KLVRec* fresh = curRec->newRec(navNew, 0, curRec, navUse, search, 0)) {
      curRec = fresh;
      KLVRecPresenter::of(curRec).displayRec(curRec, this);
    }
  }
  // Either 0 or -11002, the handlers' request to close the window.
  return result;
}

int KLVRecBrowse::saveCommand() {
  if (browseFlags & KLVBROWSE_CLOSE_AT_ONCE) {
    dismiss(2);
    return 1;
  }
  // In this mode the values are only put into the record in memory and marked changed; save() is
  // not called, so no handler is asked. The window closes even when a read-only record kept its
  // old values.
  if (browseFlags & KLVBROWSE_SAVE_TAKES_VALUES) {
    if (curRec && KLVRecPresenter::of(curRec).hasRecChanged(curRec, this)) {
      if (isReadOnly(curRec)) {
        KLVMsg::userMsg(msgReadOnly, KLVStyle::notice, this);
      } else {
        KLVRecPresenter::of(curRec).loadRecFromDisplay(curRec, this);
        curRec->ramFlags |= RECFLAG_CHANGED;
      }
    }
    if (curRec) KLVRecPresenter::of(curRec).endBrowsing(curRec);
    if (curRec) KLVRecPresenter::of(curRec).finishControls(curRec);
    dismiss(2);
    return 1;
  }
  int rc = save(0);
  // A refusal leaves the window open for correction. After another failure the record is still
  // marked changed, so closing goes through autoSave with it.
  if (rc == RC_SAVE_REFUSED) return 1;
  if (saveCloses || rc == -11002) closeCommand(KLVCMD_SAVE);
  return 1;
}

// The answer 1 says that the command was handled, not that the window closed: when autoSave gives
// non-zero the window stays.
int KLVRecBrowse::closeCommand(int command) {
  if (browseFlags & KLVBROWSE_CLOSE_AT_ONCE) {
    dismiss(2);
    return 1;
  }
  if (isReadOnly(curRec)) {
    // A read-only record is never saved: closing a changed one says so once
    // and closes, so that the window can always be left.
    const bool changed =
        (curRec->ramFlags & RECFLAG_CHANGED) || KLVRecPresenter::of(curRec).hasRecChanged(curRec, this) == 1;
    if (changed && command != KLVCMD_ABORT) KLVMsg::userMsg(msgReadOnly, KLVStyle::notice, this);
  } else if (curRec &&
             KLVRecPresenter::of(curRec).autoSave(curRec, this, command, KLVRecPresenter::AUTOSAVE_ASK, 0) != 0) {
    return 1;
  }
  // The presenter finishes with the record and its controls while the window still exists, so this
  // comes before dismiss.
  if (curRec) KLVRecPresenter::of(curRec).endBrowsing(curRec);
  if (curRec) KLVRecPresenter::of(curRec).finishControls(curRec);
  dismiss(2);
  return 1;
}

int KLVRecBrowse::deleteRec() {
  if (!curRec) return RC_SAVE_REFUSED;
  if (isReadOnly(curRec)) {
    KLVMsg::userMsg(msgReadOnly, KLVStyle::notice, this);
    return RC_SAVE_REFUSED;
  }
  unsigned char before = curRec->flags;
  bool deleted = (before & RECFLAG_DELETED) != 0;
  if (KLVMsg::userMsg(deleted ? msgUndeleteQuestion : msgDeleteQuestion, KLVStyle::question, this) != IMessageBox::yes)
    return RC_SAVE_REFUSED;
  // Kept because save() can put a fresh record into curRec, and the old flag must not be written
  // into that one. When it is put back, the other flag bits stay as they are.
  KLVRec* rec = curRec;
  // Undeleting clears the flag here while the stored copy is still deleted. save() would take that
  // for a deletion in another window and refuse, so it is told with KLVSAVE_UNDELETE.
  if (deleted) rec->flags &= static_cast<unsigned char>(~RECFLAG_DELETED);
  else rec->flags |= RECFLAG_DELETED;
  // A save that fails in any way leaves the record as it was.
  if (save(deleted ? static_cast<unsigned int>(KLVSAVE_UNDELETE) : 0u) != 0 && curRec == rec)
    rec->flags = static_cast<unsigned char>((rec->flags & ~RECFLAG_DELETED) | (before & RECFLAG_DELETED));
  // The text is made from the record shown now, which may be the fresh one.
  KLVRec* shown = curRec;
  if (shown && shown->recNum != 0) {
    char text[64];
    std::snprintf(text, sizeof text, (shown->flags & RECFLAG_DELETED) ? "DELETED<#%lu>" : "Record #%lu", shown->recNum);
    setInfoText(text);
  } else {
    setInfoText("New Record");
  }
  return 0;
}

int KLVRecBrowse::changeCurRec(int command, KLVSearch* given) {
  if (!curRec) return 1;
  if (KLVRecPresenter::of(curRec).autoSave(curRec, this, command, KLVRecPresenter::AUTOSAVE_ASK, 0) != 0) return 1;
  KLVSearch* s = given ? given : search;
  int nav = navFirst;
  switch (command) {
    case KLVCMD_FIRST: nav = navFirst; break;
    case KLVCMD_LAST: nav = navLast; break;
    // A new record has no place in the order, so both next and previous lead from it to the last
    // record.
    case KLVCMD_NEXT: nav = curRec->recNum == 0 ? navLast : navNext; break;
    case KLVCMD_PREVIOUS: nav = curRec->recNum == 0 ? navLast : navPrevious; break;
    default: return 1;
  }
  return moveTo(nav, s);
}

// When there is no record in that direction curRec stays, the alarm sounds and the focus returns
// to the first field. The command counts as handled either way.
int KLVRecBrowse::moveTo(int nav, KLVSearch* s) {
  if (KLVRec* found = curRec->newRec(nav, 0, curRec, navUse, s, 0)) {
    curRec = found;
    KLVRecPresenter::of(curRec).displayRec(curRec, this);
  } else {
    IWindow::alarm(IWindow::warning);
    focusInitial();
  }
  return 1;
}

int KLVRecBrowse::appendToggle() {
  if (!curRec) return 1;
  if (KLVRecPresenter::of(curRec).autoSave(curRec, this, KLVCMD_APPEND, KLVRecPresenter::AUTOSAVE_ASK, 0) != 0)
    return 1;
  // From a stored record the command opens a new one; from a new record it goes back to the last
  // one stored.
  return moveTo(curRec->recNum != 0 ? navNew : navLast, search);
}

int KLVRecBrowse::copyRec() {
  if (!curRec) return 0;
  if (int rc = KLVRecPresenter::of(curRec).autoSave(curRec, this, KLVCMD_COPY, KLVRecPresenter::AUTOSAVE_ASK, 0))
    return rc;
  if (KLVRec* copy = curRec->copyRec(1)) {
    // The old record is deleted only once the copy exists, so a failed copy leaves the window with
    // the record it had.
    delete curRec;
    curRec = copy;
    KLVRecPresenter::of(curRec).displayRec(curRec, this);
  } else {
    KLVMsg::userMsg(msgCopyFailed, KLVStyle::notice, this);
    focusInitial();
  }
  return 0;
}

int KLVRecBrowse::showItem(KLVRec* rec, KLVRecView* view) {
  if (!rec) return RC_NOTHING_TO_DO;
  IWindow* painted = clientCanvas ? static_cast<IWindow*>(clientCanvas) : static_cast<IWindow*>(this);
  // Painting stays off while views are exchanged. Each way out after this point must turn it on
  // again, or the window would stay unpainted.
  painted->disableUpdate();
  KLVRecView* previous = viewList.current();
  // The view is chosen in a fixed order: the one given, the current one if it has the record's
  // definition, another in the list with that definition, and last a new one made from the
  // definition. Views are thus reused from record to record.
  KLVRecView* use = view;
  if (use) {
    viewList.setItem(use, 1, 0);
  } else if (previous && rec->recDef && previous->recDef == rec->recDef) {
    use = previous;
  } else {
    // Positions in the view list start at 1. A hit also becomes the list's current position.
    for (int i = 1; i <= viewList.numItems && !use; ++i) {
      KLVRecView* v = viewList.view(i);
      if (v && rec->recDef && v->recDef == rec->recDef) {
        use = v;
        viewList.curPos = i;
      }
    }
    if (!use && rec->recDef) {
      KLVRecDef* def = rec->recDef;
      use = def->viewFactory ? def->viewFactory(def->viewModule, def->viewId, def, def->viewFlag)
                             : KLVRecView::getItemView(def->defaultView, def);
      if (use) viewList.setItem(use, 1, 0);
    }
  }
  if (!use) {
    // No view for the record: nothing is shown.
    painted->enableUpdate();
    return RC_NOTHING_TO_DO;
  }
  // A view still in use by another browse window is finished there before this window takes it
  // over.
  if (use->browse && use->browse != this) use->finishViewing();
  if (!use->viewWindow) use->createViewWindow(this);
  // The previous view is finished only when the view really changes, so moving between records of
  // one definition keeps the same window on show.
  if (use != previous) {
    if (previous && previous->browse == this) previous->finishViewing();
    if (use->viewWindow) use->viewWindow->show();
  }
  // The observer is told before the record is shown, while painting is off, and again once it is
  // back on.
  if (use->observer) use->observer->beforeShow();
  int rc = use->showItem(this, rec, 0);
  painted->enableUpdate();
  if (use->observer) use->observer->afterShow(1);
  return rc;
}

namespace {
// The record-number search window: each number typed shows that record in the
// browse window, and the window stays open for the next one.
class KLVRecNumSearch : public KLVDialog {
public:
  explicit KLVRecNumSearch(KLVRecBrowse* browse)
      : KLVDialog(searchWindowId, browse, KLVWIN_HELP_BUTTON, 0), browse_(browse) {
    field_ = new KLVEntryField(searchFieldId, this, searchLabelId, FIELD_TYPE_STRING, 0, 0);
    initialFocusWindow = field_;
  }

protected:
  int command(ICommandEvent& event) override {
    switch (event.commandId()) {
      // Command 1 searches and leaves the window open; command 2 ends the modal loop.
      case 1: find(); return 1;
      case 2: dismiss(2); return 1;
      case searchFocusCommand: field_->setFocus(); return 1;
      default: return KLVDialog::command(event);
    }
  }

private:
  void find() {
    KLVRec* current = browse_->curRec;
    if (!current) return;
    unsigned long number = IString::stripped(field_->text()).asUnsigned();
    // Leaving a changed record asks first, as every move does.
    KLVRecPresenter& presenter = KLVRecPresenter::of(current);
    // A non-zero answer keeps the present record, and nothing is searched.
    if (presenter.autoSave(current, browse_, KLVCMD_SEARCH_RECORD, KLVRecPresenter::AUTOSAVE_ASK, 0) != 0) return;
    KLVRec* found = current->newRec(navByNumber, number, current, navUse | navAcceptDeleted | navAskDeleted,
                                    browse_->search, 0);
    // Not finding the number only sounds the alarm: the browse window keeps its record and the
    // typed text stays.
    if (!found) {
      IWindow::alarm(IWindow::warning);
      return;
    }
    browse_->curRec = found;
    KLVRecPresenter::of(found).displayRec(found, browse_);
    // The focus is asked for with a posted command, so that the field gets it back after the
    // display of the record has had its turn.
    postEvent(IEvent::command, IEventData(searchFocusCommand));
  }

  KLVRecBrowse* browse_;
  KLVEntryField* field_;
};
}  // namespace

void KLVRecBrowse::searchForRecord() {
  auto* window = new KLVRecNumSearch(this);
  if (window->initialFocusWindow) window->initialFocusWindow->setFocus();
  window->showModally();
  // The modal loop has ended by now, so nothing uses the window any more.
  delete window;
}

int KLVRecBrowse::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case KLVCMD_SAVE: return saveCommand();
    case KLVCMD_QUIT:
      // Esc cancels: a changed record is never stored without the question,
      // whatever Auto Save says (Quit and Ctrl+Q follow it).
      if (event.source() == ICommandEvent::escapeKeySource) return closeCommand(KLVCMD_ABORT);
      return closeCommand(KLVCMD_QUIT);
    case KLVCMD_ABORT: return closeCommand(KLVCMD_ABORT);
    case KLVCMD_DELETE: deleteRec(); return 1;
    case KLVCMD_SEARCH_RECORD:
    case KLVCMD_INFO_TEXT: searchForRecord(); return 1;
    case KLVCMD_APPEND: return appendToggle();
    case KLVCMD_FIRST:
    case KLVCMD_NEXT:
    case KLVCMD_PREVIOUS:
    case KLVCMD_LAST: return changeCurRec(static_cast<int>(event.commandId()), nullptr);
    case KLVCMD_CTRL_S:
      if (buttonBar && buttonBar->save) {
        // The field being edited finishes its input before the save.
        ctrlSFocusWindow = IWindow::focusWindowHandle();
        // Moving the focus to the Save button makes the edited field lose it. The save waits for a
        // posted command, so that the field's handling of that loss comes first.
        buttonBar->save->setFocus();
        postEvent(IEvent::command, IEventData(KLVCMD_CTRL_S_DONE));
      }
      return 1;
    case KLVCMD_CTRL_S_DONE:
      // If the focus has left the Save button in the meantime, for instance because a field took
      // it back, nothing is saved.
      if (buttonBar && buttonBar->save && buttonBar->save->hasFocus()) {
        // The window is looked up again by its handle, since it may have gone since the key was
        // pressed. The focus goes back before the save, which may itself move it.
        IWindow* back = ctrlSFocusWindow ? IWindow::windowWithHandle(ctrlSFocusWindow) : nullptr;
        if (back && back->isVisible()) back->setFocus();
        saveCommand();
      }
      return 1;
    case KLVCMD_COPY: copyRec(); return 1;
    default: return KLVDialog::command(event);
  }
}

KLVRec* RecBrowse(unsigned int options, KLVRecBrowse* browse) {
  if (!browse) return nullptr;
  if (browse->browseFlags & KLVBROWSE_CLIENT_CANVAS) browse->showItem(browse->curRec, nullptr);
  browse->showModally();
  // Read before the window is deleted. After navigation or a copy this can be another record than
  // the one the window was opened with.
  KLVRec* rec = browse->curRec;
  delete browse;
  // With bit 0 of options set the record passes to the caller, who must delete it; otherwise it is
  // deleted here and the answer is null.
  if (options & 1) return rec;
  delete rec;
  return nullptr;
}

// Unlike RecBrowse, this neither returns nor deletes the record, and it always answers 0.
int SubRecBrowse(unsigned int, KLVRecBrowse* browse) {
  if (!browse) return 0;
  if (browse->browseFlags & KLVBROWSE_CLIENT_CANVAS) browse->showItem(browse->curRec, nullptr);
  browse->showModally();
  delete browse;
  return 0;
}
