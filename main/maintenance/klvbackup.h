// The backup of the data directory: the settings file and the item database's
// record, body and index files, copied into a backup directory the user
// confirms in a modeless dialog.
#pragma once
#include "controls.h"
#include "klvframe.h"

class KLVDb;

enum : unsigned long { BACKUP_DIALOG_ID = 14420 };
enum : int { RC_BACKUP_FAILED = 10012 };

class ABackupDialog : public KLVEntryWindow {
public:
  // *reminder 1: opened because a backup is due (the reminder line shows).
  ABackupDialog(unsigned long id, IWindow* owner, int* reminder);
  // The backup into the directory of the entry field: 0, or 10012 after its message.
  int performBackup();
  int save(unsigned int) override { return performBackup(); }

  KLVEntryField* directory;
  KLVLabelText* reminderText;
  KLVLabelText* instructionText;
  int reminder;

protected:
  int command(ICommandEvent& event) override;
};

// Opens the backup dialog (reminder 0 or 1) without waiting for it. 0.
int OpenBackupDialog(IWindow* owner, int reminder);

// Copies the database's record, body and index files, in that order, into the
// directory (ending with a separator) while a shared lock on every index file
// keeps saves out, so that the copies belong together. 1 when all were copied.
int CopyDatabaseFiles(KLVDb* db, const std::string& directory);
