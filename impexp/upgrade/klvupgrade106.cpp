// The upgrade of data written before version 1.06.
#include "klvupgrade106.h"

#include <memory>
#include "folder.h"
#include "impexp.h"
#include "item.h"
#include "klvfile.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvrebuild.h"
#include "klvrecedit.h"
#include "klvupgrade105.h"

namespace {
// The name is relative, so the existence check and the erase both look in the current directory.
const char* const lockFileName = "lockfile.dbt";

void Notice(const KLVString& text) { KLVMsg::userMsg(text, KLVStyle::notice, nullptr); }

// The first of the names found as a record of the type: its number, with name
// set to the one it was found by (the last name when none was found).
unsigned long FindFirstOf(RexxGlobals* g, unsigned long type, std::initializer_list<const char*> names,
                          const char*& name) {
  // name is set before each lookup, so after a full miss it still holds the last candidate while
  // the result is 0. The order is also the preference: with both listings stored, "Action Items
  // Listing" wins.
  for (const char* n : names) {
    name = n;
    if (unsigned long found = FindRecNum(g, n, static_cast<int>(type), 3)) return found;
  }
  return 0;
}
}  // namespace

// The flag goes off before the file is touched and stays off even when the erase fails. program
// may be null, or the same object as KLVGetProgram(), which then just gets its flag cleared twice.
bool RetireLockFile(KLVProgram* program, int (*erase)(const char* path)) {
  // Record and file locks of this run go without the lock file from here on.
  for (KLVProgram* p : {program, KLVGetProgram()})
    if (p) p->setUseLockFile(0);
  KLVFileName name(lockFileName);
  if (!name.doesFileExist()) return true;
  // The shared handle is closed first, since a file that is still open can refuse deletion.
  KLVFile::sharedLockFile()->close();
  if (erase(lockFileName) == RC_OK) return true;
  Notice(KLVString("Unable to delete '") + lockFileName +
         "'.  If there are no Windows users of this program the program will operate more slowly than necessary.  "
         "You may want to manually delete this file.");
  return false;
}

bool SetPlannerPrintWindowIcon() {
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0));
  std::unique_ptr<KLVItem> rec(def ? def->getItem(designPrintWindowsFolderNum, nullptr, 0, 1) : nullptr);
  auto* folder = dynamic_cast<AFolder*>(rec.get());
  // A missing, retyped or deleted record ends the step without a message, and the caller goes on
  // regardless.
  if (!folder || rec->recType() != FOLDER_ITEM_TYPE || (rec->flags & RECFLAG_DELETED)) return false;
  // Both names are tried because the planner may or may not have been renamed yet; the newer one
  // has precedence.
  AFolderSubItem* icon = folder->findFolderSubItemGivenName("Meeting Planner Print Window");
  if (!icon) icon = folder->findFolderSubItemGivenName("Personal Planner Print Window");
  if (!icon) return false;
  icon->iconFile = "schedule.ico";
  icon->save();
  folder->save();
  return true;
}

int UpgradeDataBefore106(RexxGlobals* g, KLVString firstArg, KLVStatusWindow* status, IWindow* owner, int version) {
  if (version < 105) UpgradeDataBefore105(g, firstArg, status, owner);
  RetireLockFile(g ? g->program : nullptr);
  SetPlannerPrintWindowIcon();

  // These texts appear only in the messages; the search uses RebuildTypeNames. Both arrays are
  // indexed by the same constants, so their order must agree.
  static const char* const shownNames[] = {"indidividual", "business", "action", "Action Type", "person"};
  std::vector<int32_t> found;
  bool missing = false;
  for (int at = IndividualAt; at <= PersonAt; ++at) {
    // A miss is stored as 0 too, which keeps each number at its type's position, and the loop
    // continues so that each missing type gets its own message.
    found.push_back(static_cast<int32_t>(FindRecNum(g, RebuildTypeNames[at], ITEMDEF_ITEM_TYPE, 3)));
    if (found.back() != 0) continue;
    Notice(KLVString("The '") + shownNames[at] +
           "' type was not found.  Maybe it was renamed or deleted.  The Action or ToDo reports will not be "
           "upgraded.");
    missing = true;
  }
  // The steps above have already been carried out by now; just the two listing rebuilds are
  // skipped.
  if (missing) return RC_FAILED;

  const char* viewName = nullptr;
  const unsigned long v = FindFirstOf(g, VIEW_ITEM_TYPE, {"Action Items Listing", "To Do Listing"}, viewName);
  if (v == 0) {
    Notice("The Action or To Do report was not found.  Maybe it was renamed or deleted.  The report will not be "
           "upgraded.");
    return RC_OK;
  }
  // The record keeps the name it was found by and its number, so references by number still reach
  // it.
  RebuildRecord(g, ActionListingView106(viewName), v, found);
  // With neither report a new "To Do Listing" is stored.
  const char* reportName = nullptr;
  const unsigned long r = FindFirstOf(g, REPORT_ITEM_TYPE, {"Action Items Listing", "To Do Listing"}, reportName);
  RebuildRecord(g, ActionListingReport106(reportName), r, found);
  return RC_OK;
}
