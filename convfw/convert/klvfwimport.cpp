#include "klvfwimport.h"
#include <unistd.h>
#include "controls.h"
#include "iexcept.h"
#include "klvbulkwrites.h"
#include "ihelp.h"
#include "ireslib.h"
#include "klvcmdline.h"
#include "klvfieldinfo.h"
#include "klvfile.h"
#include "klvfwconvert.h"
#include "klvfwdataset.h"
#include "klvfwfiles.h"
#include "klvmodule.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvstatuswindow.h"
#include "klvtypes.h"
#include "klvwaitpointer.h"

namespace {
enum : unsigned long { cmdOk = 1, cmdCancel = 2, cmdHelp = 1202 };

// The library is the user resource library while its entry runs, however it ends.
class UserResources {
public:
  explicit UserResources(const KLVString& name) : previous_(IResourceLibrary::user().name()) {
    IResourceLibrary::setUserResourceLibrary(name);
  }
  ~UserResources() { IResourceLibrary::setUserResourceLibrary(previous_); }
  UserResources(const UserResources&) = delete;
  UserResources& operator=(const UserResources&) = delete;

private:
  IString previous_;
};

// The data set closes (and its private copy goes) however the conversion ends.
class DataSetCloser {
public:
  DataSetCloser() = default;
  ~DataSetCloser() { CloseFwDataSet(); }
  DataSetCloser(const DataSetCloser&) = delete;
  DataSetCloser& operator=(const DataSetCloser&) = delete;
};
}  // namespace

int ConvertData(KLVModule* module) {
  FwDataSet& d = FwData();
  d.module = module;
  d.program = module ? module->program : nullptr;
  try {
    UserResources resources(module && !module->libraryName.isEmpty() ? module->libraryName : KLVString("KLVOOV01"));
    try {
      IWindow* owner = d.program ? d.program->getMainWindow() : nullptr;
      DoEntryWindow(0, new AFwConvertDialog(FW_IMPORT_DIALOG, owner));
    } catch (const IException&) {
      // The dialog and the import end without a word.
    }
  } catch (const IException&) {
  }
  return RC_OK;
}

int ConvertFwData(KLVModule* module, KLVString path) {
  // The items are saved in batches; the last one is safe before "Done".
  KLVBulkWrites bulk;
  DataSetCloser closer;
  FwData().SkippedContacts = 0;
  int rc = OpenFwDataSet(module ? module->program : FwData().program, path);
  if (rc > 0) return rc;
  // Codes, action types and file types first: the contacts refer to them.
  ConvertFwCodes();
  ConvertFwActionTypes();
  ConvertFwFileTypes();
  rc = ConvertFwContacts(path);
  const int flushed = bulk.flush();
  return rc == RC_OK ? flushed : rc;
}

AFwConvertDialog::AFwConvertDialog(unsigned long id, IWindow* owner)
    : KLVEntryWindow(id, owner, nullptr, 0, 0),
      entryField(new KLVEntryField(FW_IMPORT_PATH, this, FW_IMPORT_PATH_LABEL, FIELD_TYPE_STRING, 0, 255)) {
  initialFocusWindow = entryField;
}

int AFwConvertDialog::refuse(const char* message) {
  KLVMsg::userMsg(message, KLVStyle::failure, this);
  entryField->setFocus();
  return 1;
}

int AFwConvertDialog::command(ICommandEvent& event) {
  FwDataSet& d = FwData();
  switch (event.commandId()) {
    case cmdOk: {
      int rc = RC_OK;
      {
        KLVWaitPointer wait(d.program);
        entryField->getValue(path);
        if (path.isEmpty()) return refuse("You must enter a valid directory path.");
        if (!DoesDirectoryExist(path.c_str()))
          return refuse("This directory does not exist.  Enter a valid directory path.");
        // One separator between the directory and the file, whether the path ends in one or not.
        int contacts = FwOpenRegular(FwAbsolutePath(path.std()), {"contact.db"});
        if (contacts < 0) return refuse("No Fernwick data was found in this directory.  Enter a valid directory path.");
        ::close(contacts);
        {
          KLVStatusWindow status(this, "Please wait while importing Fernwick data....");
          rc = ConvertFwData(d.module, path);
        }
        if (rc == RC_OK) {
          // A second import of the same data says what it did not bring again.
          KLVString done("Done importing from Fernwick.");
          if (const unsigned long skipped = d.SkippedContacts)
            done += KLVString("  ") + IString(skipped) +
                    (skipped == 1 ? " contact was already here from an earlier import and was skipped."
                                  : " contacts were already here from an earlier import and were skipped.");
          KLVMsg::userMsg(done, KLVStyle::notice, this);
        }
      }
      dismiss(cmdOk);
      return 1;
    }
    case cmdCancel:
      dismiss(cmdCancel);
      return 1;
    case cmdHelp: {
      if (IHelpWindow* help = d.program ? d.program->getHelpWindow() : nullptr) help->showHelp(IHelpWindow::general);
      return 1;
    }
    default:
      return KLVEntryWindow::command(event);
  }
}
