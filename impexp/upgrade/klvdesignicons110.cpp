// The design folders and their icons. An icon the folder holds already is not
// added again, and an icon whose view or report is missing is left out: it
// would open the designer on record 0.
#include <memory>
#include "folder.h"
#include "function.h"
#include "item.h"
#include "klvmodulenums.h"
#include "klvprog.h"
#include "klvrecedit.h"
#include "klvrecfuncs.h"
#include "klvupgrade110.h"
#include "klvupgradekit.h"

namespace {
// One icon to place in a folder, in the form AddIconOnce takes it. The rows of toolIcons fill it
// directly; icons from the targets table never become a FolderIcon, because their function depends
// on a record number found at run time.
struct FolderIcon {
  const char* text;
  const char* iconFile;
  // Both are 0 in the toolIcons rows except two: "New View" passes 1 with DesignIconNum and no
  // icon file, "New Report" passes 1 with a file and icon number 0.
  int bits, iconNum;
  FnValues fn;
};

// The position of the number matters in these three helpers: a folder or report goes in the fourth
// value, a view in the fifth. OpenFolder also needs the folder type in the second value, which the
// two design functions leave 0.
FnValues OpenFolder(int32_t folder) { return {viewItemFunction, FOLDER_ITEM_TYPE, 0, folder, 0, 0, 0, 0}; }
// View 0 is used on purpose by the "New View" icon, which has no existing view to name. The other
// callers pass a fixed number from toolIcons or one that was found by name.
FnValues DesignView(int32_t view) { return {designViewFunction, 0, 0, 0, view, 0, 0, 0}; }
// "New Report" does not come through here: its row spells out the values, with newItem in the
// third place and report number 0.
FnValues DesignReport(int32_t report) { return {designReportFunction, 0, 0, report, 0, 0, 0, 0}; }

// The icons of the design tools themselves.
const struct {
  // Record number of the folder that receives the icon, also the index into the ready array. It is
  // not the folder that an OpenFolder icon leads to: "Search Dialogs" is placed in designFolderNum
  // and opens designSearchWindowsFolderNum.
  int folder;
  FolderIcon icon;
} toolIcons[] = {
    {designFolderNum, {"New View", "", 1, DesignIconNum, DesignView(0)}},
    {designFolderNum, {"Search Dialogs", "", 0, 0, OpenFolder(designSearchWindowsFolderNum)}},
    {designFolderNum, {"System Items", "", 0, 0, OpenFolder(designSystemItemsFolderNum)}},
    {designFolderNum, {"SubItems", "", 0, 0, OpenFolder(designSubItemsFolderNum)}},
    {designSystemItemsFolderNum, {"Find Free Text", "", 0, 0, DesignView(28)}},
    {designSystemItemsFolderNum, {"Find RecNum", "", 0, 0, DesignView(30)}},
    {designSystemItemsFolderNum, {"Show Links", "", 0, 0, DesignView(18)}},
    {designSystemItemsFolderNum, {"Link Existing", "", 0, 0, DesignView(20)}},
    {designReportsFolderNum, {"New Report", "report.ico", 1, 0, {designReportFunction, 0, newItem, 0, 0, 0, 0, 0}}},
    {designReportsFolderNum, {"Report Dialogs", "", 0, 0, OpenFolder(designPrintWindowsFolderNum)}},
};

// Icons opening the designer on a view or report found by its name; the icon
// text is the name unless given. The label reports of the contacts module are
// stored as "... Laser Label": that name is looked up first, then the other.
struct DesignTarget {
  // Record number of the receiving folder. It has to lie between designFolderNum and
  // designPrintWindowsFolderNum, or its ready entry stays false and the row is passed over.
  int folder;
  // Decides two things: which record type the name is looked up among, and whether the icon gets
  // DesignReport or DesignView. A value other than REPORT_ITEM_TYPE is treated as a view.
  unsigned long recType;
  const char* name;
  const char* text;
  const char* iconFile;
  // Null by default, so a row may end after its icon file; the lookup then goes straight to name.
  const char* storedName = nullptr;
};

// Names must match the stored records, while the text is free: the view "Code" gets an icon
// reading "Codes". A row for a module whose records are absent is harmless, since its lookup finds
// nothing and the row is skipped.
const DesignTarget targets[] = {
    {designFolderNum, VIEW_ITEM_TYPE, "Individual", nullptr, "individ.ico"},
    {designFolderNum, VIEW_ITEM_TYPE, "Business", nullptr, "business.ico"},
    {designSearchWindowsFolderNum, VIEW_ITEM_TYPE, "Contacts Contents", "Contacts Table Of Contents", "contacts.ico"},
    {designSubItemsFolderNum, VIEW_ITEM_TYPE, "Code Type", nullptr, ""},
    {designSubItemsFolderNum, VIEW_ITEM_TYPE, "Address", nullptr, ""},
    {designSubItemsFolderNum, VIEW_ITEM_TYPE, "Phone", nullptr, ""},
    {designSubItemsFolderNum, VIEW_ITEM_TYPE, "Code", "Codes", ""},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Individual Listing", "Individual Listing Report", "report.ico"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Business Listing", "Business Listing Report", "report.ico"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Standard Envelope", "Standard Envelope Report", "report.ico"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Shipping Label", "Shipping Label Report", "report.ico"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 4144 Address Label", "Avery 4144 Address Label Report", "report.ico"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 5160 Address Label", "Avery 5160 Address Label Report", "report.ico",
     "Avery 5160 Address Laser Label"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 5161 Address Label", "Avery 5161 Address Label Report", "report.ico",
     "Avery 5161 Address Laser Label"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 5162 Address Label", "Avery 5162 Address Label Report", "report.ico",
     "Avery 5162 Address Laser Label"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 5260 Address Label", "Avery 5260 Address Label Report", "report.ico",
     "Avery 5260 Address Laser Label"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 5261 Address Label", "Avery 5261 Address Label Report", "report.ico",
     "Avery 5261 Address Laser Label"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 5262 Address Label", "Avery 5262 Address Label Report", "report.ico",
     "Avery 5262 Address Laser Label"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 5920 Address Label", "Avery 5920 Address Label Report", "report.ico",
     "Avery 5920 Address Laser Label"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 5662 Clear Address Label", "Avery 5662 Clear Address Label Report", "report.ico",
     "Avery 5662 Clear Address Laser Label"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 5922 Address Label", "Avery 5922 Address Label Report", "report.ico",
     "Avery 5922 Address Laser Label"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 5932 Address Label", "Avery 5932 Address Label Report", "report.ico",
     "Avery 5932 Clear Address Laser Label"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 5960 Address Label", "Avery 5960 Address Label Report", "report.ico",
     "Avery 5960 Address Laser Label"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 5961 Address Label", "Avery 5961 Address Label Report", "report.ico",
     "Avery 5961 Address Laser Label"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Avery 5962 Address Label", "Avery 5962 Address Label Report", "report.ico",
     "Avery 5962 Address Laser Label"},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Dennison Label 37-100", "Dennison Label 37-100 Report", "report.ico"},
    {designPrintWindowsFolderNum, VIEW_ITEM_TYPE, "Individual Listing Print Window", nullptr, "individ.ico"},
    {designPrintWindowsFolderNum, VIEW_ITEM_TYPE, "Business Listing Print Window", nullptr, "business.ico"},
    {designPrintWindowsFolderNum, VIEW_ITEM_TYPE, "Envelope Print Window", nullptr, "individ.ico"},
    {designPrintWindowsFolderNum, VIEW_ITEM_TYPE, "Multiple Envelopes for Individuals Print Window", nullptr, "individ.ico"},
    {designPrintWindowsFolderNum, VIEW_ITEM_TYPE, "Label Print Window", nullptr, "individ.ico"},
    {designPrintWindowsFolderNum, VIEW_ITEM_TYPE, "Multiple Labels for Individuals Print Window", nullptr, "individ.ico"},
    {designPrintWindowsFolderNum, VIEW_ITEM_TYPE, "Multiple Envelopes for Businesses Print Window", nullptr, "business.ico"},
    {designPrintWindowsFolderNum, VIEW_ITEM_TYPE, "Multiple Labels for Businesses Print Window", nullptr, "business.ico"},
    {designFolderNum, VIEW_ITEM_TYPE, "File", nullptr, "document.ico"},
    {designSearchWindowsFolderNum, VIEW_ITEM_TYPE, "Paperwake Table Of Contents", nullptr, "document.ico"},
    {designSubItemsFolderNum, VIEW_ITEM_TYPE, "File Type", nullptr, ""},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "Paperwake Listing", "Paperwake Listing Report", "report.ico"},
    {designPrintWindowsFolderNum, VIEW_ITEM_TYPE, "Paperwake Print Window", nullptr, "document.ico"},
    {designFolderNum, VIEW_ITEM_TYPE, "Action", nullptr, "todo.ico"},
    {designSearchWindowsFolderNum, VIEW_ITEM_TYPE, "To Do Table of Contents", nullptr, "todo.ico"},
    {designSubItemsFolderNum, VIEW_ITEM_TYPE, "Action Type", nullptr, ""},
    {designReportsFolderNum, REPORT_ITEM_TYPE, "To Do Listing", "To Do Listing Report", "report.ico"},
    {designPrintWindowsFolderNum, VIEW_ITEM_TYPE, "To Do Print Window", nullptr, "todo.ico"},
};

// A design folder to fill: the folder record, or a new one where no record
// stands. A record of another kind, or one that cannot be read, is kept as it
// is and the folder gets no icons.
bool DesignFolderReady(unsigned long n) {
  // Without a folder definition there is nothing to create a folder from or to check slots
  // against, so the folder counts as not ready, and no notice is given.
  auto* folders = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0));
  if (!folders) return false;
  std::unique_ptr<KLVItem> rec = ReadStored(n);
  // Both the stored type and the class of the object are checked, so a record that merely claims
  // the folder type does not pass.
  if (rec && rec->recType() == FOLDER_ITEM_TYPE && dynamic_cast<AFolder*>(rec.get())) return true;
  // A null rec alone does not prove the number is free, as an unreadable record gives null too. A
  // new folder is made only past the last record or in a deleted slot; otherwise saving would
  // overwrite data that may still be recovered. The range test comes first, so the slot test is
  // asked just for numbers within the database.
  if (!rec && (n > folders->numRecs() || IsSlotDeleted(folders, n))) {
    std::unique_ptr<KLVItem> folder(folders->getItem(newItem, nullptr, nullptr, 0, 0));
    if (!folder) return false;
    // Set before the save, because the icon tables and OpenFolder refer to the folder by this
    // fixed number; under another number they would lead elsewhere.
    folder->recNum = n;
    return folder->save() == RC_OK;
  }
  // Reached when the record is of another kind, or when it cannot be read though its slot is in
  // use. The upgrade goes on with the other folders.
  UpgradeNotice(KLVString("Record #") + IString(n) +
                " is not a folder or can not be read.  The design icons of that folder will not be added.");
  return false;
}
}  // namespace

// Makes the design folders ready, then adds the fixed tool icons, then those found by name.
// Skipped folders and missing records do not count as errors: the result is 0 in every case.
int AddV110DesignIconsAndLabels(RexxGlobals* g) {
  // Indexed by folder record number, so designPrintWindowsFolderNum must not be greater than
  // jumpListFolderNum. Entries the next loop does not reach stay false.
  bool ready[jumpListFolderNum + 1] = {};
  for (unsigned long n = designFolderNum; n <= designPrintWindowsFolderNum; ++n) ready[n] = DesignFolderReady(n);
  // Only the receiving folder is checked. An icon that opens another design folder is added even
  // if that one was not ready.
  for (const auto& t : toolIcons)
    if (ready[t.folder])
      AddIconOnce(g, static_cast<unsigned long>(t.folder), t.icon.text, t.icon.iconFile, t.icon.bits, t.icon.iconNum,
                  t.icon.fn);
  for (const DesignTarget& t : targets) {
    if (!ready[t.folder]) continue;
    // With a stored name, as in "Avery 5160 Address Laser Label", that record wins; if it is
    // missing, the next line tries "Avery 5160 Address Label". The icon text is "Avery 5160
    // Address Label Report" in both cases.
    int32_t found =
        t.storedName ? static_cast<int32_t>(FindRecNum(g, t.storedName, static_cast<int>(t.recType), 3)) : 0;
    // Also the first lookup for rows without a stored name, for which found starts at 0.
    if (!found) found = static_cast<int32_t>(FindRecNum(g, t.name, static_cast<int>(t.recType), 3));
    if (!found) continue;
    AddIconOnce(g, static_cast<unsigned long>(t.folder), t.text ? t.text : t.name, t.iconFile, 0, 0,
                t.recType == REPORT_ITEM_TYPE ? DesignReport(found) : DesignView(found));
  }
  return 0;
}
