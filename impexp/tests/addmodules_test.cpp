// The module addition: every module in its order on a new database, nothing
// twice on a second run, linking and scaling back on however it ends, and a
// system folder that is no folder left alone.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>
#include "iexcept.h"
#include "item.h"
#include "klvbuildkit.h"
#include "klvbuiltinjobs.h"
#include "klvmodules.h"
#include "klvrecdump.h"
#include "klvrecedit.h"
#include "modules_fixture.h"
#include "picturepath.h"

namespace impexptest {
bool operator==(const Icon& a, const Icon& b) {
  return a.text == b.text && a.iconFile == b.iconFile && a.bits == b.bits && a.iconNum == b.iconNum &&
         a.iconId == b.iconId && a.fn == b.fn;
}
}  // namespace impexptest

namespace {

using namespace impexptest;

// The tables of the modules in the order of the addition.
std::vector<ModuleTable> InOrder() {
  return {PersonTable(),        EventDetailsTable(),   NotesTable(),         ContactsTable(),
          LibrarianTable(),     SoftwareTable(),       InventoryTable(),     FileCabinetTable(),
          PaperwakeTable(),     ToDoTable(true),       MeetingPlannerTable(), PhoneMessagesTable(),
          HourTrackerTable(),   ExpensesTable(),       RecipesTable(),       CalendarTable()};
}

class ModuleAddition : public ModuleRunTest {
protected:
  void SetUp() override {
    ModuleRunTest::SetUp();
    globals->UpdateRexxRecSlots(nullptr, "Cur");
  }
  std::map<unsigned long, std::vector<Icon>> allIcons() {
    std::map<unsigned long, std::vector<Icon>> out;
    for (unsigned long f = mainFolderNum; f <= jumpListFolderNum; ++f) out[f] = icons(f);
    return out;
  }
  static void expectLinkingAndScalingOn() {
    EXPECT_EQ(AItemViewItem::disableAutoLink, 0);
    EXPECT_EQ(KLVSystemInfo::isScalingEnabled(), 1);
  }
  // Record folder holds something other than a folder.
  void spoilFolder(unsigned long folder) {
    KLVItem* other = dir->def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
    other->recNum = folder;
    ASSERT_EQ(other->save(), RC_OK);
    delete other;
  }
};


TEST_F(ModuleAddition, EveryModuleInItsOrder) {
  const unsigned long n = count();
  EXPECT_EQ(AddBuiltInModules(g, 0, 0), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  expectLinkingAndScalingOn();

  // Each module starts where the one before it ends.
  unsigned long at = n;
  for (const ModuleTable& table : InOrder()) {
    const auto& first = std::get<DefSpec>(table.steps.front().what);
    std::unique_ptr<AItemDefItem> def(read<AItemDefItem>(at + 1));
    ASSERT_TRUE(def) << table.name;
    EXPECT_EQ(def->name, first.name) << table.name;
    at += static_cast<unsigned long>(RecordCount(table));
  }
  EXPECT_EQ(count(), at);
  EXPECT_EQ(CheckReferences(n + 1), std::vector<std::string>{});

  // The Person type reaches the modules that list persons.
  const auto person = static_cast<int32_t>(n + 1);
  EXPECT_EQ(read<AItemDefItem>(n + 1)->name, "Person");
  EXPECT_EQ(control(read<AItemViewItem>(n + 5).get(), 4)->additionalInfo1.value, person);   // Event Details
  const unsigned long expense = FindRecNum(g, "Expense", ITEMDEF_ITEM_TYPE, 3);
  EXPECT_EQ(control(read<AItemViewItem>(expense + 1).get(), 2)->additionalInfo1.value, person);
  EXPECT_EQ(icons(maintenanceFolderNum).size(), 2u);

  // The dump, kept for review.
  std::ofstream out(TestPicturePath("new-database.txt"));
  EXPECT_EQ(DumpRecords(n + 1, 0, out), RC_OK);

  // A copied shipped database gets nothing.
  SetAutoLinkAndScaling("OFF");
  EXPECT_EQ(AddBuiltInModules(g, 0, 8), 0);
  EXPECT_EQ(count(), at);
  expectLinkingAndScalingOn();
}

TEST_F(ModuleAddition, ASecondRunAddsNothing) {
  EXPECT_EQ(AddBuiltInModules(g, 0, 0), 0);
  const unsigned long n = count();
  const auto before = allIcons();
  messages();
  EXPECT_EQ(AddBuiltInModules(g, 0, 0), 0);
  EXPECT_EQ(count(), n);
  EXPECT_EQ(allIcons(), before);
  // Each module but Person, found by name, says it was left out.
  const std::vector<std::string> said = messages();
  EXPECT_EQ(said.size(), InOrder().size() - 1);
  for (const std::string& m : said) EXPECT_NE(m.find(" module was not added: "), std::string::npos) << m;
  expectLinkingAndScalingOn();
}

TEST_F(ModuleAddition, AFolderThatIsNoFolderGetsNoIcon) {
  spoilFolder(designSubItemsFolderNum);
  const unsigned long n = count();
  EXPECT_EQ(AddBuiltInModules(g, 0, 0), 0);
  size_t refused = 0, elsewhere = 0;
  for (const ModuleTable& table : InOrder())
    for (const Step& s : table.steps)
      if (auto* icon = std::get_if<IconSpec>(&s.what))
        (icon->folder == designSubItemsFolderNum ? refused : elsewhere) += 1;
  ASSERT_GT(refused, 0u);
  EXPECT_EQ(messages(), std::vector<std::string>(
                            refused, "Error in AddFolderIcon.  The current record type is not a Folder."));
  // Never saved over; every record and the other icons made.
  std::unique_ptr<KLVItem> kept(read<KLVItem>(designSubItemsFolderNum));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->recType(), static_cast<unsigned long>(RESERVED_ITEM_TYPE));
  size_t made = 0;
  for (const auto& [folder, list] : allIcons()) made += list.size();
  EXPECT_EQ(made, elsewhere + 4);   // with the four design icons
  unsigned long records = n;
  for (const ModuleTable& table : InOrder()) records += static_cast<unsigned long>(RecordCount(table));
  EXPECT_EQ(count(), records);
}

TEST_F(ModuleAddition, LinkingAndScalingComeBackOnWhenAnExceptionEndsTheRun) {
  spoilFolder(jumpListFolderNum);
  ITesting::setMessageResponder([](const ITesting::ShownMessage& m) -> IMessageBox::Response {
    if (m.text.std().find("not a Folder") != std::string::npos) throw IAccessError("the folder is held");
    return ITesting::answerDefault(m);
  });
  EXPECT_THROW(AddBuiltInModules(g, 0, 0), IException);
  expectLinkingAndScalingOn();
  ITesting::setMessageResponder(ITesting::answerDefault);
}

}  // namespace
