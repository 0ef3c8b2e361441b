// The backup dialog and the copy of the data files.
#include "klvbackup.h"
#include <filesystem>
#include <string>
#include "item.h"
#include "klvcmdline.h"
#include "klvfile.h"
#include "klvmainoptions.h"
#include "klvmainprogram.h"
#include "klvmaintpause.h"
#include "klvprog.h"
#include "klvvdb.h"

namespace {

enum : unsigned long {
  cmdBackupNow = 1,
  cmdDoNotBackup = 2,
  directoryFieldId = 14422,
  directoryLabelId = 14421,
  reminderTextId = 14423,
  instructionTextId = 14424,
};

const char* const kCopyFailed = "Unable copy files.  Backup has not been performed.";

// Whether the directory is the data directory (the current one) under any
// name: copying a file onto itself would empty it.
bool IsDataDirectory(const std::string& directory) {
  std::error_code ec;
  // equivalent compares what the two paths lead to, not their spelling, so "." and the full path
  // of the data directory both match. When a path cannot be examined, ec is set and the answer is
  // false.
  return std::filesystem::equivalent(directory, ".", ec) && !ec;
}

std::string Native(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Shared locks on the index files in table order (a save locks them all
// exclusively in that order). Gives back what it took when one is refused.
class IndexReadLocks {
public:
  explicit IndexReadLocks(KLVDb* db) : db_(db) {
    for (; taken_ < db->numIndexes; ++taken_) {
      KLVFile& file = db->indexTags[taken_].file;
      // A skipped file still counts in taken_; release() makes the same test and passes over it
      // again.
      if (!file.isOpen || !file.shared) continue;
      if (file.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::lockCommand, 1) != RC_OK) {
        // The refused index is not counted: when index 2 is refused, taken_ is 2 and release()
        // unlocks 1, then 0.
        release();
        return;
      }
    }
    held = true;
  }
  ~IndexReadLocks() { release(); }
  // A copy would release the same locks a second time.
  IndexReadLocks(const IndexReadLocks&) = delete;
  IndexReadLocks& operator=(const IndexReadLocks&) = delete;

  bool held = false;

private:
  void release() {
    // Counts taken_ down to 0, so the destructor finds nothing left to unlock after a refusal.
    while (taken_ > 0) {
      KLVFile& file = db_->indexTags[--taken_].file;
      if (file.isOpen && file.shared)
        file.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::unlockCommand, 1);
    }
    held = false;
  }
  KLVDb* db_;
  unsigned int taken_ = 0;
};

}  // namespace

// Stops at the first failed copy and leaves the files already copied where they are. The
// destructor of locks unlocks on every return after a successful locking.
int CopyDatabaseFiles(KLVDb* db, const std::string& directory) {
  if (!db || !db->file.isOpen) return 0;
  IndexReadLocks locks(db);
  if (!locks.held) return 0;
  if (!db->file.copyFile(directory.c_str(), 1)) return 0;
  // Only a KLVVDb has a body file to copy; a plain KLVDb goes straight on to its indexes.
  if (auto* vdb = dynamic_cast<KLVVDb*>(db); vdb && !vdb->bodyFile.copyFile(directory.c_str(), 1)) return 0;
  for (unsigned int i = 0; i < db->numIndexes; ++i)
    if (!db->indexTags[i].file.copyFile(directory.c_str(), 1)) return 0;
  return 1;
}

// The flag's value is copied into reminder, since OpenBackupDialog passes the address of its own
// parameter, which is gone while the modeless dialog is still open.
ABackupDialog::ABackupDialog(unsigned long id, IWindow* owner, int* reminderFlag)
    : KLVEntryWindow(id, owner, reminderFlag, KLVWIN_HELP_BUTTON, 0), reminder(reminderFlag ? *reminderFlag : 0) {
  setAutoDeleteObject(true);
  directory = new KLVEntryField(directoryFieldId, this, directoryLabelId, FIELD_TYPE_STRING, 0, 255);
  reminderText = new KLVLabelText(reminderTextId, this, 1);
  instructionText = new KLVLabelText(instructionTextId, this, 1);
  if (!reminder) reminderText->hide();
  if (auto* options = MainProgram ? static_cast<AMainOptions*>(MainProgram->getOptions()) : nullptr)
    directory->setValue(options->BackupDirectory);
  initialFocusWindow = directory;
}

int ABackupDialog::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case cmdBackupNow:
      for (KLVBrowseHandler* h = handlers; h; h = h->next)
        if (h->beforeSave(nullptr, 0) == RC_SAVE_REFUSED) return 1;
      // A nonzero result keeps the dialog open for another try; performBackup() has shown its
      // message by then.
      if (save(0)) return 1;
      for (KLVBrowseHandler* h = handlers; h; h = h->next) h->afterSave(nullptr, 0, 0);
      close();
      return 1;
    case cmdDoNotBackup:
      close();
      return 1;
    default:
      return KLVEntryWindow::command(event);
  }
}

int ABackupDialog::performBackup() {
  KLVString text;
  directory->getValue(text);
  std::string dir = text.std();
  // A bare drive letter means that drive's current directory.
  if (!dir.empty() && dir.back() == ':') dir += '.';
  if (!DoesDirectoryExist(dir.c_str()) && MakeDirectory(dir.c_str()) != 0) {
    KLVMsg::userMsg(IString("Unable to create backup directory '") + IString(dir) + "'.", KLVStyle::failure, this);
    return RC_BACKUP_FAILED;
  }
  if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += '\\';
  // Copies over the files themselves would destroy them.
  if (IsDataDirectory(Native(dir))) {
    KLVMsg::userMsg(kCopyFailed, KLVStyle::failure, this);
    return RC_BACKUP_FAILED;
  }

  // The pause ends with the inner block, so its hold on the wait pointer and the reminders is over
  // before a failure message waits for the user.
  int copied;
  {
    AMaintenancePause pause;
    KLVRecDef* def = KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0);
    KLVDb* db = def ? static_cast<KLVItemDef*>(def)->db : nullptr;
    // A failed copy of the settings file skips the database, and a null db makes CopyDatabaseFiles
    // return 0; both end in the failure message.
    copied = CopyOneFile("options.dbo", (dir + "options.dbo").c_str(), 0) && CopyDatabaseFiles(db, dir);
  }
  if (!copied) {
    KLVMsg::userMsg(kCopyFailed, KLVStyle::failure, this);
    return RC_BACKUP_FAILED;
  }
  // Reached only after a complete copy, so a failed backup leaves the count as it was.
  if (auto* options = MainProgram ? static_cast<AMainOptions*>(MainProgram->getOptions()) : nullptr)
    options->CountSinceLastBackup = 0;
  return 0;
}

int OpenBackupDialog(IWindow* owner, int reminder) {
  auto* dialog = new ABackupDialog(BACKUP_DIALOG_ID, owner, &reminder);
  dialog->show();
  dialog->activate();
  dialog->display();
  return 0;
}
