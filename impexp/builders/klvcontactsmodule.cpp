// The contacts module: individuals and businesses with their addresses,
// phones and codes, the table of contents, print windows and reports.
#include "klvcontacts.h"
#include "klvmodules.h"
#include "klvrecfuncs.h"

using namespace contacts;

ModuleTable ContactsTable() {
  ModuleTable table{"Contacts", {}, {}};
  auto add = [&](std::vector<Step> steps) {
    for (Step& s : steps) table.steps.push_back(std::move(s));
  };
  add(CodeTypeSteps());
  add(AddressAndPhoneSteps());
  add(CodeSteps());
  add(IndividualSteps());
  add(IndividualPrintSteps());
  table.steps.push_back(IndividualListingReport());
  add(BusinessSteps());
  add(BusinessPrintSteps());
  table.steps.push_back(BusinessListingReport());
  add(ContentsSteps());
  add(AddressReportSteps());
  add(ContactIcons());
  return table;
}

int BuildContactsModule(RexxGlobals* g, int* actionType, int* fileType) {
  const ModuleTable table = ContactsTable();
  const auto n = static_cast<int32_t>(NumRecs(g, ""));
  // The modules that follow in the module order make their records after
  // these: "File" is the document-tracking module's fourth record, "Action"
  // the to-do module's fourth.
  const int32_t next = n + RecordCount(table) + librarianRecords + softwareRecords + inventoryRecords +
                       fileCabinetRecords;
  *fileType = next + fileInPaperwake;
  *actionType = next + paperwakeRecords + actionInToDo;
  return BuildModule(g, table, {*actionType, *fileType});
}
