// The diagnostics dialog, its progress window and the work on the indexes.
#include "imsgbox.h"
#include "klvdiagnostics.h"
#include <mutex>
#include <string>
#include <vector>
#include "item.h"
#include "klvbackground.h"
#include "klvdbstrings.h"
#include "klvindexctl.h"
#include "klvmainoptions.h"
#include "klvmainprogram.h"
#include "klvmaintpause.h"
#include "klvprog.h"
#include "klvvdb.h"

namespace {

enum : unsigned long {
  cmdOk = 1,
  cmdCancel = 2,
  level1Id = 14394,
  level2Id = 14395,
  verifyBoxId = 14397,
  progressTextId = 1233,
};

constexpr int supportTechnician = 4;

// The process-wide section of the running and aborted flags.
std::mutex& flagsSection() {
  // Built on first use. The work thread and the progress window must take this same mutex, or a
  // Cancel could fall between the end of the work and the clearing of running.
  static std::mutex m;
  return m;
}

// Walks one index from its first entry; false when a step fails or the walk
// runs longer than the file has room for entries (a leaf chain in a circle).
bool IndexReadsThrough(KLVDb* db, INDEX_TAG& tag) {
  unsigned long end = 0;
  {
    // The position lock covers only the seek to the end and is given back before the walk starts.
    IResourceLock guard(tag.file.positionLock);
    if (tag.file.setFilePos(KLVFILE_END, &end) != RC_OK) return false;
  }
  if (end < INDEX_HEADER_SIZE) return false;
  // An upper bound on the entries, not their number, as the header is counted in: with end 1000
  // and entryLen 20 it is 51, and a walk still going after 52 steps is given up as a circle.
  const unsigned long most = tag.entryLen ? end / tag.entryLen + 1 : 0;
  INDEX_ENTRY_E entry{}, next{};
  int rc = IndexEntryControl(1, DBCMD_FIRST, db, &tag, nullptr, nullptr, &entry, nullptr);
  for (unsigned long n = 0; rc == RC_OK || rc == RC_FOUND; ++n) {
    if (n > most) return false;
    // entry is the place to go on from and next receives what follows it, so next has to be copied
    // back before the following step.
    rc = IndexEntryControl(1, DBCMD_NEXT, db, &tag, nullptr, &entry, &next, nullptr);
    entry = next;
  }
  // Running out of entries is the one good ending. An empty index gets here without a step, when
  // DBCMD_FIRST itself returns RC_NOT_FOUND.
  return rc == RC_NOT_FOUND;
}

}  // namespace

int FlagUnreadableIndexes(KLVDb* db) {
  int found = 0;
  for (unsigned int i = 0; i < db->numIndexes; ++i) {
    INDEX_TAG& tag = db->indexTags[i];
    if ((tag.flags & INDEX_FLAG_QUICKLIST) || !tag.file.isOpen) continue;
    if (IndexReadsThrough(db, tag)) continue;
    // Only marks the index; the rebuilding is left to the caller, which passes the table to
    // RebuildFlaggedIndexes.
    tag.flags |= INDEX_FLAG_REBUILD;
    ++found;
  }
  return found;
}

ADiagnosticsDialog::ADiagnosticsDialog(unsigned long id, IWindow* owner, void* data)
    : KLVEntryWindow(id, owner, data, KLVWIN_HELP_BUTTON, 0) {
  levelGroup = new KLVRadioButtonGroup(level1Id, this, level2Id, 0, 0, 0);
  levelGroup->setValue(1);
  verifyBox = new KLVCheckBox(verifyBoxId, this, 0, 0, 0);
  auto* options = MainProgram ? static_cast<AMainOptions*>(MainProgram->getOptions()) : nullptr;
  // Without options the box is hidden as well, as the level cannot be known.
  if (!options || options->ExperienceLevel.value != supportTechnician) verifyBox->hide();
  initialFocusWindow = levelGroup;
}

int ADiagnosticsDialog::runDiagnostics() {
  level = levelGroup->getValue();
  if (level == 2 &&
      KLVMsg::userMsg("Running diagnostics at this level will take a considerable amount of time and can not be "
                      "interupted once started.  Is it ok to proceed?",
                      IMessageBox::okCancelButton | IMessageBox::queryIcon | IMessageBox::moveable,
                      this) != IMessageBox::ok)
    return RC_SAVE_REFUSED;
  {
    AMaintenancePause pause;
    // The dialog stays open after a failed or aborted run, so what the last run left in these
    // fields is cleared before the next one.
    result = 0;
    aborted = 0;
    // Set before the window appears, so that a Cancel pressed before the thread gets going counts
    // as an abort and does not close the window.
    running = 1;
    verify = verifyBox->isSelected() ? 1 : 0;
    IWindow* owner = MainProgram && MainProgram->getMainWindow() ? MainProgram->getMainWindow() : this;
    // The constructor stores the window in progress, so it must be made before the thread starts:
    // work() posts to it at the end.
    auto* window = new ADiagnosticsProgress(owner, DIAGNOSTICS_PROGRESS_ID, this);
    KLVBackgroundThread thread;
    thread.start([this] { work(); });
    window->showModally();
    // The window closes only once the work has ended; the thread object goes after it.
    thread.waitFor(0);
    delete window;
    progress = nullptr;
  }
  if (result != 0) return result;
  KLVMsg::userMsg("Diagnostics has completed.", KLVStyle::notice, this);
  return 0;
}

void ADiagnosticsDialog::work() {
  running = 1;
  result = workSteps();
  {
    // running is cleared before the event is posted. In the other order the window could take the
    // posted Cancel for the user's, answer with "Aborting..." and stay open.
    std::lock_guard<std::mutex> lock(flagsSection());
    running = 0;
  }
  if (progress) progress->postEvent(IEvent::command, IEventData(cmdCancel), IEventData(0));
}

int ADiagnosticsDialog::workSteps() {
  if (aborted) return RC_DIAGNOSTICS_ABORTED;
  KLVItemDef* def =
      KLVRecDef::isItemDefSet(FOLDER_ITEM_TYPE) ? static_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)) : nullptr;
  KLVDb* db = def ? def->db : nullptr;
  // Without a folder definition or its database there is nothing to check, and the run ends as
  // completed.
  if (!db) return RC_OK;
  KLVRec* proto = def->prototypeRec;
  if (level == 2) {
    // A failed rebuild has told the user why; diagnostics do not report success then.
    int rc = IndexControl(0, INDEXCMD_REBUILDALL, db, proto, 0);
    if (aborted) return RC_DIAGNOSTICS_ABORTED;
    if (rc != RC_OK) return rc;
  } else {
    // Writers are kept out while the indexes are read through and repaired.
    if (LockAllIndexes(0, db, 1) != RC_OK) return RC_LOCK_REFUSED;
    // The names are gathered while the rebuild flags are still set, before RebuildFlaggedIndexes
    // works on them.
    std::vector<std::string> damaged;
    if (FlagUnreadableIndexes(db))
      for (unsigned int i = 0; i < db->numIndexes; ++i)
        if (db->indexTags[i].flags & INDEX_FLAG_REBUILD)
          damaged.push_back(IndexDisplayName(db->indexTags[i]));
    int rc = damaged.empty() ? RC_OK : RebuildFlaggedIndexes(db, proto);
    // Unlocks before rc is looked at, so that a failed rebuild gives the locks back too, and
    // before the messages, so that no writer waits for the user to answer them.
    UnlockAllIndexes(0, db);
    if (rc != RC_OK) return rc;
    for (const std::string& name : damaged) ShowDbFailure(DBSTR_INDEX_REBUILT, {name});
  }
  if (aborted) return RC_DIAGNOSTICS_ABORTED;
  if (verify) {
    // The user stopping at a reported problem ends the run as an abort.
    int rc = IndexControl(0, INDEXCMD_VERIFY, db, proto, 0);
    if (aborted || rc != RC_OK) return RC_DIAGNOSTICS_ABORTED;
  }
  return RC_OK;
}

ADiagnosticsProgress::ADiagnosticsProgress(IWindow* owner, unsigned long id, ADiagnosticsDialog* dialog)
    : KLVEntryWindow(id, owner, dialog, KLVWIN_HELP_BUTTON, 0), dialog(dialog) {
  text = new KLVLabelText(progressTextId, this, 1);
  dialog->progress = this;
}

// Cancel comes from the user or, at the end, from work(). While running is set it only asks for an
// abort and the window stays; once running is 0 it closes the window, which lets showModally()
// return.
int ADiagnosticsProgress::command(ICommandEvent& event) {
  if (event.commandId() != cmdCancel) return KLVDialog::command(event);
  bool running;
  {
    std::lock_guard<std::mutex> lock(flagsSection());
    running = dialog->running != 0;
    if (running) dialog->aborted = 1;
  }
  if (running) text->setText("Aborting...");
  else dismiss(cmdCancel);
  return 1;
}

int RunDiagnosticsDialog(IWindow* owner) {
  DoEntryWindow(0, new ADiagnosticsDialog(DIAGNOSTICS_DIALOG_ID, owner, nullptr));
  return 0;
}
