// The upgrade to data version 110 on data aged from a new database: it gives
// the new database back, a second run changes nothing, the stored version
// chooses the earlier steps, and what the steps meet that they must not
// write over is left alone.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "folder.h"
#include "function.h"
#include "item.h"
#include "klvmodules.h"
#include "klvrecdump.h"
#include "klvrecedit.h"
#include "klvupgrade110.h"
#include "klvupgradekit.h"
#include "v110_fixture.h"

namespace {

using namespace impexptest;

std::string WholeDump() {
  std::ostringstream out;
  DumpRecords(1, 0, out);
  return out.str();
}

bool Contains(const std::vector<std::string>& shown, const std::string& part) {
  for (const std::string& m : shown)
    if (m.find(part) != std::string::npos) return true;
  return false;
}

TEST_F(V110Upgrade, AgedDataBecomesTheNewDatabaseAndASecondRunChangesNothing) {
  const auto fresh = snapshot();
  const unsigned long n = count();
  age();
  const auto aged = snapshot();
  ASSERT_NE(aged, fresh);

  EXPECT_EQ(upgrade("106"), RC_OK);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(count(), n);
  const auto upgraded = snapshot();
  for (const auto& [rec, text] : fresh) EXPECT_EQ(upgraded.at(rec), text) << "record #" << rec;

  // The records that the steps name, as the new database has them.
  std::unique_ptr<AReportViewItem> librarian(read<AReportViewItem>(num("Librarian Listing", REPORT_ITEM_TYPE)));
  ASSERT_TRUE(librarian);
  EXPECT_EQ(librarian->controls.numItems, 20);
  EXPECT_EQ(std::make_pair(librarian->width.value, librarian->height.value), std::make_pair(800, 632));
  std::unique_ptr<AReportViewItem> toDo(read<AReportViewItem>(num("To Do Listing", REPORT_ITEM_TYPE)));
  ASSERT_TRUE(toDo);
  EXPECT_EQ(toDo->controls.numItems, 38);
  std::unique_ptr<AItemDefItem> appointment(read<AItemDefItem>(num("Appointment", ITEMDEF_ITEM_TYPE)));
  ASSERT_TRUE(appointment);
  EXPECT_EQ(appointment->fieldDefs.numItems, 8);
  EXPECT_EQ(field(appointment.get(), 1)->fieldType.value, FIELD_TYPE_INT);
  std::unique_ptr<AReportViewItem> inventory(read<AReportViewItem>(num("Inventory Listing", REPORT_ITEM_TYPE)));
  ASSERT_TRUE(inventory);
  EXPECT_EQ(control(inventory.get(), 2)->defaultValue, "Inventory Listing Report");
  for (const char* old : {"Property Listing", "Action Items Listing", "Personal Planner Listing"})
    EXPECT_EQ(num(old, ITEMDEF_ITEM_TYPE), 0u) << old;

  const std::string once = WholeDump();
  EXPECT_EQ(upgrade("106"), RC_OK);
  EXPECT_EQ(count(), n);
  EXPECT_EQ(WholeDump(), once);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(V110Upgrade, TheStoredVersionChoosesTheEarlierSteps) {
  // The 1.06 step retires the lock file; a text without digits is version 0.
  const struct {
    const char* version;
    bool earlierSteps;
  } cases[] = {{"106", false}, {"110", false}, {"105", true}, {"none", true}};
  for (const auto& c : cases) {
    writeFile("lockfile.dbt", "");
    deleteIcon(newItemFolderNum, "Inventory Item");
    EXPECT_EQ(upgrade(c.version), RC_OK) << c.version;
    EXPECT_EQ(!std::filesystem::exists("lockfile.dbt"), c.earlierSteps) << c.version;
    // The 1.10 steps ran in every case.
    EXPECT_EQ(iconKeys(newItemFolderNum).count({"Inventory Item", "", 1, 0,
                                                {viewItemFunction, static_cast<int32_t>(num("Inventory Item", 1)), 0,
                                                 0, 0, 0, 0, 0}}),
              1u)
        << c.version;
    messages();
  }
}

TEST_F(V110Upgrade, DataOfALaterVersionIsRefusedUntouched) {
  const std::string before = WholeDump();
  EXPECT_NE(upgrade("111"), RC_OK);
  const std::vector<std::string> shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("later version"), std::string::npos) << shown[0];
  EXPECT_EQ(WholeDump(), before);
}

TEST_F(V110Upgrade, RecordsThatAreNotWhatTheStepExpectsAreLeftAlone) {
  age();
  // The record after the listing definition's view is a report of another
  // name, and no report carries the listing's name.
  const unsigned long listing = num("Action Items Listing", ITEMDEF_ITEM_TYPE);
  rename(listing + 2, "My Own Report");
  // An expense definition whose fourth field holds text.
  const unsigned long expense = num("Expense", ITEMDEF_ITEM_TYPE);
  {
    std::unique_ptr<AItemDefItem> def(read<AItemDefItem>(expense));
    field(def.get(), 4)->fieldType.value = FIELD_TYPE_STRING;
    ASSERT_EQ(def->save(), RC_OK);
  }
  // A design folder's record holding something else.
  {
    KLVItem* other = dir->def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
    other->recNum = designSystemItemsFolderNum;
    ASSERT_EQ(other->save(), RC_OK);
    delete other;
  }
  const std::string report = DumpOf(listing + 2), def = DumpOf(expense), folder = DumpOf(designSystemItemsFolderNum);

  EXPECT_EQ(upgrade("106"), RC_OK);
  const std::vector<std::string> shown = messages();
  EXPECT_TRUE(Contains(shown, "The report \"Action Items Listing\" was not found")) << ::testing::PrintToString(shown);
  EXPECT_TRUE(Contains(shown, "The fields of the \"Expense\" item type are not those"));
  EXPECT_TRUE(Contains(shown, "Record #43 is not a folder"));
  EXPECT_EQ(shown.size(), 3u) << ::testing::PrintToString(shown);
  EXPECT_EQ(DumpOf(listing + 2), report);
  EXPECT_EQ(DumpOf(expense), def);
  EXPECT_EQ(DumpOf(designSystemItemsFolderNum), folder);
  // The other folders are filled all the same.
  EXPECT_EQ(iconKeys(designSubItemsFolderNum).count({"Codes", "", 0, 0, {designViewFunction, 0, 0, 0,
                                                      static_cast<int32_t>(num("Code", VIEW_ITEM_TYPE)), 0, 0, 0}}),
            1u);
}

TEST_F(V110Upgrade, AMissingDesignFolderIsMadeWithItsIcons) {
  GetRecByNum(g, designSystemItemsFolderNum, 0, 0);
  ASSERT_EQ(MarkRecDeleted(g), RC_OK);
  ASSERT_NE(SaveRec(g, ""), 0u);
  ASSERT_FALSE(read<KLVItem>(designSystemItemsFolderNum));
  EXPECT_EQ(upgrade("106"), RC_OK);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(iconKeys(designSystemItemsFolderNum),
            (std::multiset<IconKey>{{"Find Free Text", "", 0, 0, {designViewFunction, 0, 0, 0, 28, 0, 0, 0}},
                                    {"Find RecNum", "", 0, 0, {designViewFunction, 0, 0, 0, 30, 0, 0, 0}},
                                    {"Show Links", "", 0, 0, {designViewFunction, 0, 0, 0, 18, 0, 0, 0}},
                                    {"Link Existing", "", 0, 0, {designViewFunction, 0, 0, 0, 20, 0, 0, 0}}}));
}

// Data from before the calendar and the Person type: the to-do and planner
// modules without their event details, no Paperwake.
class V110BareUpgrade : public V110Upgrade {
protected:
  void buildModules() override {
    BuildNotesModule(g, 0);
    rename(num("Note Event Details List", VIEW_ITEM_TYPE), "Spare View");
    int actionType = 0, fileType = 0;
    BuildContactsModule(g, &actionType, &fileType);
    BuildToDoModule(g, static_cast<int32_t>(NumRecs(g, "")) + 4, 0);
    BuildMeetingPlannerModule(g, 0, 0);
    BuildExpensesModule(g, 0);
  }
};

TEST_F(V110BareUpgrade, TheCalendarComesOnceAndTheListsNameTheViewsMade) {
  ASSERT_EQ(num("Event Details", ITEMDEF_ITEM_TYPE), 0u);
  ASSERT_EQ(num("Person", ITEMDEF_ITEM_TYPE), 0u);
  EXPECT_EQ(upgrade("106"), RC_OK);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  const auto eventDetails = static_cast<int32_t>(num("Event Details", ITEMDEF_ITEM_TYPE));
  EXPECT_NE(eventDetails, 0);
  EXPECT_NE(num("Day", ITEMDEF_ITEM_TYPE), 0u);
  EXPECT_NE(num("Note Event Details List", VIEW_ITEM_TYPE), 0u);

  // The "~Event Details" buttons open the lists of their own type.
  const struct {
    const char* def;
    const char* list;
    int controls;
    const char* iconFile;
  } cases[] = {{"Action", "Action Event Details List", 13, "todo.ico"},
               {"Appointment", "Appointment Event Details List", 12, "schedule.ico"}};
  for (const auto& c : cases) {
    const auto def = static_cast<int32_t>(num(c.def, ITEMDEF_ITEM_TYPE));
    const auto list = static_cast<int32_t>(num(c.list, VIEW_ITEM_TYPE));
    EXPECT_TRUE(IsViewOf(list, def)) << c.list;
    std::unique_ptr<AItemViewItem> view(read<AItemViewItem>(num(c.def, VIEW_ITEM_TYPE)));
    ASSERT_TRUE(view && view->controls.numItems == c.controls) << c.def;
    const KLVFunctionOptions& button = control(view.get(), c.controls)->functionOptions;
    EXPECT_EQ(button.viewNum.value, list) << c.def;
    EXPECT_EQ(button.additionalInfo.value, eventDetails) << c.def;
    std::unique_ptr<AItemViewItem> listView(read<AItemViewItem>(static_cast<unsigned long>(list)));
    EXPECT_EQ(control(listView.get(), 2)->additionalInfo1.value, eventDetails) << c.list;
    const IconKey icon{c.list, c.iconFile, 0, 0, {designViewFunction, 0, 0, 0, list, 0, 0, 0}};
    EXPECT_EQ(iconKeys(designSubItemsFolderNum).count(icon), 1u) << c.list;
  }
  // Without the Person type there is nothing to give an icon or a quick list.
  for (unsigned long folder : {newItemSubItemsFolderNum, designSubItemsFolderNum})
    for (const Icon& i : icons(folder)) EXPECT_NE(i.text, "Person");
  EXPECT_EQ(FindIndexItemGivenName("Person", 0), nullptr);
  // A design icon whose view or report is missing is left out rather than
  // opening record 0; only the two templates name none.
  for (unsigned long folder = designFolderNum; folder <= designPrintWindowsFolderNum; ++folder)
    for (const Icon& i : icons(folder))
      if (i.fn[0] == designViewFunction || i.fn[0] == designReportFunction) {
        EXPECT_TRUE(i.fn[3] != 0 || i.fn[4] != 0 || i.text == "New View" || i.text == "New Report") << i.text;
      }

  const std::string once = WholeDump();
  const unsigned long n = count();
  EXPECT_EQ(upgrade("106"), RC_OK);
  EXPECT_EQ(count(), n);
  EXPECT_EQ(WholeDump(), once);
}

}  // namespace
