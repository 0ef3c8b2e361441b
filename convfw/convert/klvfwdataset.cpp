/*
 * Sets up and tears down one import run on the shared FwDataSet. Opening looks up the target item
 * types, copies the Fernwick files into a private directory, points the record classes at it, then
 * makes the record objects and loads the options. Closing releases these in reverse order,
 * restores the former directory and removes the copy. It works from whatever state opening
 * reached, and opening calls it itself when the copy or the options fail.
 */
#include "klvfwdataset.h"
#include <unistd.h>
#include <climits>
#include "action.h"
#include "code.h"
#include "contdb.h"
#include "fwlink.h"
#include "item.h"
#include "klvdate.h"
#include "klvfwcommon.h"
#include "klvfwfiles.h"
#include "klvfwoptions.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvtypes.h"

namespace {
// Every file the record classes and the options open: these, and only these,
// are copied.
const char* const openedFiles[] = {"contact.db", "contact.dbv", "contI.dbi", "contN.dbi", "contC.dbi",
                                   "contA.dbi",  "contS.dbi",   "contM.dbi", "code.db",   "code.dbi",
                                   "action.db",  "action.dbi",  "link.db",   "link.dbi",  "contacts.dbo",
                                   "fLabel.dbo"};

IWindow* MainWindow(KLVProgram* program) { return program ? program->getMainWindow() : nullptr; }

// The regular files of the set that the Fernwick directory holds, copied into
// the private directory under the names the record classes open. False when a
// copy fails.
bool CopyDataFiles(const std::string& from, const std::string& to, bool& hadOptions) {
  hadOptions = false;
  for (const char* name : openedFiles) {
    int fd = FwOpenRegular(from, {name});
    // A file that is absent or cannot be opened as a regular file is skipped and does not fail the
    // run; only a copy that breaks off does.
    if (fd < 0) continue;
    bool exists = false;
    bool ok = FwCopyToNewFile(fd, to + "/" + name, exists);
    close(fd);
    if (!ok) return false;
    if (std::string(name) == "contacts.dbo") hadOptions = true;
  }
  return true;
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}
}  // namespace

FwDataSet& FwData() {
  static FwDataSet data;
  return data;
}

const std::vector<const char*>& FwTargetTypeNames() {
  static const std::vector<const char*> names = {"Individual", "Business", "Code Type", "Action Type",
                                                 "File Type",  "Person",   "Action",    "File"};
  return names;
}

int OpenFwDataSet(KLVProgram* program, KLVString path) {
  FwDataSet& d = FwData();
  d.program = program;

  // The conversion needs every target type: without one nothing is imported.
  unsigned long* types[] = {&d.IndividualType,     &d.BusinessType, &d.CodeDefinitionType, &d.ActionDefinitionType,
                            &d.FileDefinitionType, &d.PersonType,   &d.ActionType,         &d.FileType};
  // The array and FwTargetTypeNames() run in parallel, so a name added or moved there needs the
  // same change here; index 2, for instance, puts the number of "Code Type" into
  // CodeDefinitionType.
  for (size_t i = 0; i < FwTargetTypeNames().size(); ++i) {
    *types[i] = KLVItemDef::getDefType(FwTargetTypeNames()[i]);
    if (*types[i] == 0) {
      KLVMsg::userMsg(KLVString("The item type '") + FwTargetTypeNames()[i] +
                          "' is missing from this database.  Nothing was imported from Fernwick.",
                      KLVStyle::failure, MainWindow(program));
      return RC_FAILED;
    }
  }

  d.fernwickDir = FwAbsolutePath(path.std());
  d.dataDir = CurrentDirectory();
  d.copyDir = FwMakePrivateDirectory();
  bool hadOptions = false;
  // The tests run left to right, so nothing is copied when copyDir is empty; the targets would
  // otherwise be paths such as /contact.db.
  if (d.dataDir.empty() || d.copyDir.empty() || !CopyDataFiles(d.fernwickDir, d.copyDir, hadOptions)) {
    KLVMsg::userMsg("Unable to copy the Fernwick data into a temporary folder.  Nothing was imported from Fernwick.",
                    KLVStyle::failure, MainWindow(program));
    CloseFwDataSet();
    return RC_FAILED;
  }

  // The record classes open their files in the copy.
  d.previousDir = FwDataDirectory();
  // The directory must be set and the class state reset before the objects are made: the first
  // ALink, for one, opens link.db only while its table is null, and a leftover table would keep it
  // on other files.
  SetFwDataDirectory(d.copyDir.c_str());
  ResetFwCodeClassState();
  ResetFwActionClassState();
  ResetFwLinkClassState();
  ResetFwContactClassState();
  d.codes = new ACode;
  d.actions = new AAction;
  d.links = new ALink;
  d.contacts = new AIndividualContact;

  d.options = std::make_unique<AContactOptions>("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
  // Without an options file the defaults serve: nothing to ask, nothing to make.
  int rc = hadOptions ? d.options->load() : d.options->useDefaults();
  if (rc > 0) {
    CloseFwDataSet();
    return rc;
  }
  // Fernwick's date format becomes the program's and stays after the import.
  const int format = d.options->dateFormat.value;
  // Only 1 and 2 are taken over; another stored value, such as 7, gives Formats(0).
  KLVDate::setDefaultFormat(format == 1 ? KLVDate::Formats(1) : format == 2 ? KLVDate::Formats(2) : KLVDate::Formats(0));
  return RC_OK;
}

int CloseFwDataSet() {
  FwDataSet& d = FwData();
  d.options.reset();
  // The object goes before its class state, because the release deletes the table that an object
  // such as ALink points to. The pointer test lets a partly opened set, or a second call, pass
  // through.
  if (d.contacts) {
    delete d.contacts;
    d.contacts = nullptr;
    ReleaseFwContactClassState();
  }
  if (d.links) {
    delete d.links;
    d.links = nullptr;
    ReleaseFwLinkClassState(0);
  }
  if (d.actions) {
    delete d.actions;
    d.actions = nullptr;
    ReleaseFwActionClassState(0);
  }
  if (d.codes) {
    delete d.codes;
    d.codes = nullptr;
    ReleaseFwCodeClassState(0);
  }
  if (!d.previousDir.empty()) SetFwDataDirectory(d.previousDir.c_str());
  d.previousDir.clear();
  FwRemoveTree(d.copyDir);
  d.copyDir.clear();
  for (auto* map : {&d.CodeMap, &d.ActionTypeMap, &d.FileTypeMap, &d.ContactMap}) map->clear();
  // SkippedContacts is left alone because the dialog reads it after the run has been closed.
  d.NumCodes = d.NumActions = d.NumFiles = d.NumContacts = 0;
  return RC_OK;
}
