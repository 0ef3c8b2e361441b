/*
 * Steps a record browse window through the records of a search when the dialog's movement commands
 * arrive. Each of them, like OK, first calls the derived dialog's ok(), so a move searches with
 * the values just entered. The record found then becomes the current one of both the dialog and
 * the browse window.
 */
#include "klvdbsearchdlg.h"

#include "klvvdb.h"
#include "recedit.h"

namespace {
enum : unsigned long { cmdOk = 1, cmdCancel = 2, cmdCancelToo = 1226, cmdHelp = 1202, cmdHelpToo = 1225 };
}

KLVDbSearchDlg::KLVDbSearchDlg(IWindow* owner, const IResourceId& dialog, KLVDbRec* rec, KLVDbSearch* search)
    : KLVDialog(dialog, owner, KLVWIN_HELP_BUTTON, 0), record(rec), browse(dynamic_cast<KLVRecBrowse*>(owner)),
      search(search), searchSupplied(search ? 1 : 0) {}

KLVDbSearchDlg::~KLVDbSearchDlg() {
  // searchSupplied is fixed in the constructor, so a search assigned later to a dialog built
  // without one is deleted here.
  if (!searchSupplied) delete search;
}

int KLVDbSearchDlg::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case cmdOk:
      ok();
      dismiss(cmdOk);
      return 1;
    case cmdCancel:
    case cmdCancelToo:
      // The table's default order goes back to the record the dialog ends on.
      if (record && record->db && record->db->defaultSearch && record->db->defaultSearch->usesIndex())
        record->db->defaultSearch->setCurIndexEntryFromRec(record, 0);
      dismiss(cmdCancel);
      return 1;
    case cmdHelp:
    case cmdHelpToo: {
      // As the dialogs' general help (command 1302).
      ICommandEvent help(IEvent(this, IEvent::command, IEventData(1302ul)));
      return KLVDialog::command(help);
    }
    case KLVCMD_FIRST:
    case KLVCMD_NEXT:
    case KLVCMD_PREVIOUS:
    case KLVCMD_LAST:
      return move(event.commandId());
    default:
      return KLVDialog::command(event);
  }
}

int KLVDbSearchDlg::move(unsigned long command) {
  ok();
  if (!record) return 1;
  int nav = command == KLVCMD_FIRST ? DBCMD_FIRST : command == KLVCMD_NEXT ? DBCMD_NEXT
          : command == KLVCMD_PREVIOUS ? DBCMD_PREV : DBCMD_LAST;
  // A search pinned to a record number is asked for its first record, whichever button was
  // pressed.
  if (search && search->pinnedRecNum) nav = DBCMD_FIRST;
  // Next and previous count from the index position, so it is first set to the record shown.
  if ((nav == DBCMD_NEXT || nav == DBCMD_PREV) && search && search->usesIndex())
    search->setCurIndexEntryFromRec(record, 1);
  const int leave = static_cast<int>(command);
  // A nonzero result keeps the dialog on the present record; nothing has been searched for yet.
  if (KLVRecPresenter::of(record).autoSave(record, browse, leave, KLVRecPresenter::AUTOSAVE_ASK, 0) != 0) return 1;
  KLVRec* found = record->newRec(nav, 0, record, DBFLAG_USE, search, 0);
  if (!found) {
    IWindow::alarm(IWindow::warning);
    return 1;
  }
  record = static_cast<KLVDbRec*>(found);
  if (browse) {
    browse->curRec = found;
    KLVRecPresenter::of(found).displayRec(found, browse);
  }
  if (initialFocusWindow) initialFocusWindow->setFocus();
  return 1;
}
