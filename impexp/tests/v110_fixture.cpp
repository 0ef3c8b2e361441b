// The aging of a new database into data of version 1.06.
#include "v110_fixture.h"

#include <sstream>
#include "item.h"
#include "klvbuiltinjobs.h"
#include "klvdeffuncs.h"
#include "klvmodules.h"
#include "klvrecdump.h"
#include "klvrecedit.h"
#include "klvupgrade110.h"
#include "klvupgradekit.h"

namespace impexptest {

std::string DumpOf(unsigned long n) {
  std::ostringstream out;
  DumpRecords(n, n, out);
  std::string text = out.str(), own = "#" + std::to_string(n), plain;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    plain += (line.rfind(own, 0) == 0 ? "#" + line.substr(own.size()) : line) + "\n";
  return plain;
}

void V110Upgrade::SetUp() {
  ModuleRunTest::SetUp();
  globals->UpdateRexxRecSlots(nullptr, "Cur");
  SetAutoLinkAndScaling("OFF");
  // The design tools' icons that a new database's required folders hold.
  const struct {
    unsigned long folder;
    const char* text;
    const char* iconFile;
    int bits, iconNum;
    std::vector<int> fn;
  } required[] = {
      {designFolderNum, "New View", "", 1, 17, {11, 0, 0, 0, 0, 0, 0, 0}},
      {designFolderNum, "Search Dialogs", "", 0, 0, {1, 5, 0, 42, 0, 0, 0, 0}},
      {designFolderNum, "System Items", "", 0, 0, {1, 5, 0, 43, 0, 0, 0, 0}},
      {designFolderNum, "SubItems", "", 0, 0, {1, 5, 0, 44, 0, 0, 0, 0}},
      {designSystemItemsFolderNum, "Find Free Text", "", 0, 0, {11, 0, 0, 0, 28, 0, 0, 0}},
      {designSystemItemsFolderNum, "Find RecNum", "", 0, 0, {11, 0, 0, 0, 30, 0, 0, 0}},
      {designSystemItemsFolderNum, "Show Links", "", 0, 0, {11, 0, 0, 0, 18, 0, 0, 0}},
      {designSystemItemsFolderNum, "Link Existing", "", 0, 0, {11, 0, 0, 0, 20, 0, 0, 0}},
      {designReportsFolderNum, "New Report", "report.ico", 1, 0, {14, 0, 5, 0, 0, 0, 0, 0}},
      {designReportsFolderNum, "Report Dialogs", "", 0, 0, {1, 5, 0, 46, 0, 0, 0, 0}},
  };
  for (const auto& r : required) {
    GetRecByNum(g, r.folder, 0, 0);
    ASSERT_EQ(AddFolderIcon(g, r.text, r.iconFile, r.bits, r.iconNum), RC_OK);
    const std::vector<int>& f = r.fn;
    SetFolderFunctionOptions(g, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    ASSERT_NE(SaveRec(g, ""), 0u);
  }
  buildModules();
  SetAutoLinkAndScaling("OFF");
  messages();
}

void V110Upgrade::buildModules() { ASSERT_EQ(AddBuiltInModules(g, 0, 0), 0); }

std::multiset<IconKey> V110Upgrade::iconKeys(unsigned long folder) {
  std::multiset<IconKey> out;
  for (const Icon& i : icons(folder)) {
    out.insert({i.text, i.iconFile, i.bits, i.iconNum, i.fn});
  }
  return out;
}

std::map<unsigned long, std::string> V110Upgrade::snapshot() {
  std::map<unsigned long, std::string> out;
  for (unsigned long n = 1; n <= count(); ++n) {
    if (n >= mainFolderNum && n <= jumpListFolderNum) {
      std::ostringstream icons;
      for (const IconKey& k : iconKeys(n)) {
        icons << std::get<0>(k) << " | " << std::get<1>(k) << " | " << std::get<2>(k) << " " << std::get<3>(k);
        for (int32_t v : std::get<4>(k)) icons << " " << v;
        icons << "\n";
      }
      out[n] = icons.str();
    } else {
      out[n] = DumpOf(n);
    }
  }
  return out;
}

void V110Upgrade::rename(unsigned long n, const char* name, const char* title) {
  std::unique_ptr<KLVItem> rec(read<KLVItem>(n));
  ASSERT_TRUE(rec) << n;
  if (auto* def = dynamic_cast<AItemDefItem*>(rec.get())) def->name = name;
  if (auto* view = dynamic_cast<AItemViewItem*>(rec.get())) {
    view->name = name;
    if (title && view->controls.numItems >= 2) control(view, 2)->defaultValue = title;
  }
  ASSERT_EQ(rec->save(), RC_OK) << n;
}

void V110Upgrade::renameIcon(unsigned long folder, const char* from, const char* to) {
  ASSERT_EQ(ChangeFolderIconName(g, from, to, folder), 1) << folder << " " << from;
}

void V110Upgrade::deleteIcon(unsigned long folder, const char* text) {
  GetRecByNum(g, folder, 0, 0);
  ASSERT_EQ(DeleteIconFromFolder(g, text), 1) << folder << " " << text;
  ASSERT_NE(SaveRec(g, ""), 0u);
}

void V110Upgrade::setControl(const char* viewName, int n, int width, int add2) {
  const unsigned long v = num(viewName, VIEW_ITEM_TYPE);
  std::unique_ptr<AItemViewItem> view(read<AItemViewItem>(v));
  ASSERT_TRUE(view && control(view.get(), n)) << viewName << " " << n;
  if (width >= 0) control(view.get(), n)->width.value = width;
  if (add2 >= 0) control(view.get(), n)->additionalInfo2.value = add2;
  ASSERT_EQ(view->save(), RC_OK);
}

void V110Upgrade::spoil(unsigned long n) {
  std::unique_ptr<AItemViewItem> view(read<AItemViewItem>(n));
  ASSERT_TRUE(view) << n;
  const bool report = view->recType() == REPORT_ITEM_TYPE;
  if (report)
    SetNewReport(g, view->name, I(300), I(200), I(0), "", I(0), I(0));
  else
    SetNewView(g, view->name, I(300), I(200), view->recDefNum, "", I(0));
  AddControlDef(g, I(CONTROL_TYPE_TEXT), "", I(10), I(10), I(100), I(15), I(0), "Mine", I(0), I(0), I(0), I(0), I(0),
                I(0), I(0), I(0), "", "", I(0));
  ASSERT_EQ(SaveRec(g, IString(n)), n);
}

void V110Upgrade::keepControls(unsigned long n, int kept) {
  std::unique_ptr<AItemViewItem> view(read<AItemViewItem>(n));
  ASSERT_TRUE(view && view->controls.numItems > kept) << n;
  for (int i = kept + 1; i <= view->controls.numItems; ++i) view->controls.item(i)->markDeleted();
  view->controls.purgeDeleted();
  ASSERT_EQ(view->save(), RC_OK);
}

void V110Upgrade::oldNames(const char* now, const char* before,
                           std::vector<std::pair<unsigned long, std::string>> iconTexts) {
  const std::string contents = std::string(now) + " Table of Contents", listing = std::string(now) + " Listing";
  const std::string oldContents = std::string(before) + " Table of Contents", oldListing = std::string(before) + " Listing";
  const unsigned long t = num(contents.c_str(), ITEMDEF_ITEM_TYPE), l = num(listing.c_str(), ITEMDEF_ITEM_TYPE);
  ASSERT_TRUE(t && l) << now;
  rename(t, oldContents.c_str());
  rename(t + 1, oldContents.c_str());
  rename(l, oldListing.c_str());
  rename(l + 1, oldListing.c_str());
  rename(l + 2, oldListing.c_str(), (oldListing + " Report").c_str());
  const std::string nowText(now);
  for (const auto& [folder, text] : iconTexts)
    renameIcon(folder, text.c_str(), (before + text.substr(nowText.size())).c_str());
}

void V110Upgrade::age() {
  spoil(num("Librarian Listing", REPORT_ITEM_TYPE));
  setControl("Individual Listing", 19, 110, -1);
  setControl("Business Listing", 14, 110, -1);
  setControl("To Do Listing", 17, 110, -1);
  setControl("To Do Listing", 18, 110, -1);
  for (auto [view, n] : std::vector<std::pair<const char*, int>>{{"File", 5}, {"Issue", 3}, {"Inventory Item", 7},
                                                                 {"Phone Message", 10}, {"Phone Message", 11},
                                                                 {"Hour", 3}, {"Hour", 4}, {"Expense", 3}})
    setControl(view, n, -1, 0);
  deleteIcon(newItemFolderNum, "Inventory Item");
  deleteIcon(designFolderNum, "Individual");
  deleteIcon(designFolderNum, "Action");
  deleteIcon(designSubItemsFolderNum, "Codes");
  deleteIcon(designReportsFolderNum, "Individual Listing Report");
  // Data of that version had no design icons of the envelope and label reports.
  for (const Icon& i : icons(designReportsFolderNum))
    if (i.text == "Standard Envelope Report" || i.text.find("Label") != std::string::npos)
      deleteIcon(designReportsFolderNum, i.text.c_str());
  deleteIcon(newItemSubItemsFolderNum, "Person");
  deleteIcon(designSubItemsFolderNum, "Person");
  spoil(num("Business Actions List", VIEW_ITEM_TYPE));
  {
    // The expense definition before its last field and its default view.
    const unsigned long expense = num("Expense", ITEMDEF_ITEM_TYPE);
    const ModuleTable table = ExpensesTable();
    DefSpec older = std::get<DefSpec>(TableRecord(table, "Expense", ITEMDEF_ITEM_TYPE)->what);
    older.fields.pop_back();
    older.defaultView = 0;
    ASSERT_EQ(SaveSpec(g, Step{older}, static_cast<int32_t>(expense)), expense);
  }
  oldNames("Inventory", "Property",
           {{mainFolderNum, "Inventory"},
            {designSearchWindowsFolderNum, "Inventory Table of Contents"},
            {designReportsFolderNum, "Inventory Listing Report"},
            {designPrintWindowsFolderNum, "Inventory Print Window"},
            {reportsFolderNum, "Inventory Listing Report"},
            {dataFolderNum, "Inventory"},
            {jumpListFolderNum, "Inventory"}});

  keepControls(num("Action", VIEW_ITEM_TYPE), 11);
  spoil(num("Action Event Details List", VIEW_ITEM_TYPE));
  deleteIcon(designSubItemsFolderNum, "Action Event Details List");
  spoil(num("To Do Listing", REPORT_ITEM_TYPE));
  oldNames("To Do", "Action Items",
           {{mainFolderNum, "To Do"},
            {designSearchWindowsFolderNum, "To Do Table of Contents"},
            {designReportsFolderNum, "To Do Listing Report"},
            {designPrintWindowsFolderNum, "To Do Print Window"},
            {reportsFolderNum, "To Do Listing Report"},
            {jumpListFolderNum, "To Do"}});

  keepControls(num("Appointment", VIEW_ITEM_TYPE), 10);
  spoil(num("Appointment Event Details List", VIEW_ITEM_TYPE));
  deleteIcon(designSubItemsFolderNum, "Appointment Event Details List");
  oldNames("Meeting Planner", "Personal Planner",
           {{mainFolderNum, "Meeting Planner"},
            {designSearchWindowsFolderNum, "Meeting Planner Table of Contents"},
            {designReportsFolderNum, "Meeting Planner Listing Report"},
            {designPrintWindowsFolderNum, "Meeting Planner Print Window"},
            {reportsFolderNum, "Meeting Planner Listing Report"},
            {jumpListFolderNum, "Meeting Planner"}});
  ASSERT_EQ(messages(), std::vector<std::string>{});
}

int V110Upgrade::upgrade(const char* version) {
  KLVString text(version);
  KLVString* args[] = {&text};
  return ProcessKLVRexxFile(dir->module, nullptr, nullptr, "UPV110.KLV", "", 1, args, nullptr);
}

}  // namespace impexptest
