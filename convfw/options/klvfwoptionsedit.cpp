// Editing the Fernwick options: the whole-file lock on contacts.dbo while an
// editor has it, and the lists an editor offers.
#include "controls.h"
#include "imsgbox.h"
#include "klvfwoptions.h"
#include "klvprog.h"
#include "klvprogram.h"

namespace {
IWindow* mainWindow() {
  KLVProgram* program = KLVGetProgram();
  return program ? program->getMainWindow() : nullptr;
}

// Box position i holds the name of entry i, so a selected position can serve as the array index. A
// null box is ignored.
template <class Entry>
void FillNames(KLVComboBox* box, Entry* entries, int count) {
  if (!box) return;
  box->removeAll();
  for (int i = 0; i < count; ++i) box->addAsLast(IString(entries[i].name.c_str()));
  if (count > 0) box->select(0);
}
}  // namespace

AContactOptions::~AContactOptions() { endEdit(); }

int AContactOptions::beginEdit() {
  // openedForEdit is set just for a file opened here, so that endEdit does not close one that was
  // open before.
  if (!file.isOpen) {
    if (IsError(file.open(KLVString(fileName), KLVFile::openSharedReadWrite))) {
      KLVMsg::userMsg(static_cast<unsigned long>(FW_MSG_OPTIONS_OPEN), KLVStyle::failure, mainWindow());
      return RC_OPEN_FAILED2;
    }
    openedForEdit = true;
  }
  // Any nonzero result counts as in use, and Yes repeats the request until the lock is granted or
  // the user answers otherwise.
  while (file.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0) != 0) {
    const int answer = KLVMsg::userMsg(static_cast<unsigned long>(FW_MSG_OPTIONS_IN_USE),
                                       IMessageBox::yesNoCancelButton | IMessageBox::warningIcon |
                                           IMessageBox::moveable,
                                       mainWindow());
    if (answer == IMessageBox::yes) continue;
    if (answer == IMessageBox::no) {
      // No lock is held and load is not called, so the options keep their current values.
      readOnly = 1;
      return RC_OK;
    }
    return RC_LOCK_REFUSED;
  }
  editing = 1;
  // Loading waits for the exclusive lock, so the file cannot change between reading and editing.
  load();
  return RC_OK;
}

// The flags are cleared here, so a second call, such as the destructor's, does nothing.
void AContactOptions::endEdit() {
  if (editing) {
    file.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 0);
    editing = 0;
  }
  if (openedForEdit && file.isOpen) file.close();
  openedForEdit = false;
}

void AContactOptions::fillFileTypeComboBox(KLVComboBox* box) { FillNames(box, fileTypes, FW_FILE_TYPES); }

void AContactOptions::fillLabelFormatComboBox(KLVComboBox* box) { FillNames(box, labelFormats, FW_LABEL_FORMATS); }
