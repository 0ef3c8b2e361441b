// The upgrades of data before versions 1.05 and 1.06 over a new database aged
// into the old form: what comes back, what is rebuilt and how, what a second
// run leaves, and the messages of the missing pieces.
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include "klvrebuild.h"
#include "klvupgrade105.h"
#include "klvupgrade106.h"
#include "upgrade_fixture.h"

namespace {

using namespace impexptest;

// The text starts at the quote that closes the type's name, so an expected notice is "The '", the
// name and this tail. The upgrade gives the names in lower case, as in 'action', though the stored
// type is "Action".
const char* const TypeMessageTail = "' type was not found.  Maybe it was renamed or deleted.  The Action or ToDo "
                                    "reports will not be upgraded.";

// AgedData ages a new database in SetUp, so each test starts before any upgrade. The fresh and
// aged dumps are snapshots: later changes show only in a new call of records().
class Upgrade : public AgedData {
protected:
  // The views whose new-item buttons gain the bit that keeps their window open.
  std::set<unsigned long> contentsViewsToConvert() {
    // Has to run before the upgrade, because it looks for buttons that still lack the bit. It
    // walks the numbers up to freshCount and reads the stored records, not the dumps. The set
    // holds a view once even when several of its buttons match.
    std::set<unsigned long> out;
    for (unsigned long n = 1; n <= freshCount; ++n) {
      std::unique_ptr<KLVItem> rec(read<KLVItem>(n));
      auto* v = dynamic_cast<AItemViewItem*>(rec.get());
      // Reports can be read as AItemViewItem too, so the cast alone does not single out views; the
      // record type decides. The name may hold "contents" anywhere and in either case.
      if (!v || rec->recType() != VIEW_ITEM_TYPE || !StringContainsNoCase(v->name, "contents")) continue;
      for (int k = 1; k <= v->controls.numItems; ++k) {
        const KLVFunctionOptions& o = control(v, k)->functionOptions;
        // Bit 4 is tested on its own, whatever other bits are set: an option of 3 lacks it and
        // puts the view in the set, an option of 7 has it and does not.
        if (control(v, k)->controlType.value == CONTROL_TYPE_GRAPHIC_PUSHBUTTON &&
            o.functionId.value == viewItemFunction && o.command.value == newItem && !(o.functionOption.value & 4))
          out.insert(n);
      }
    }
    return out;
  }
  // Whether the aged layout's extra control is gone.
  bool rebuilt(unsigned long n) {
    // age() adds "Old Control" behind the other controls, and control numbers start at 1, so
    // looking at number numItems is enough. The answer means something only for the records of
    // Listings(); another view never had that control and would count as rebuilt. An unreadable
    // record or one without controls gives false.
    std::unique_ptr<AItemViewItem> v(read<AItemViewItem>(n));
    return v && v->controls.numItems && control(v.get(), v->controls.numItems)->defaultValue.std() != "Old Control";
  }
  void rename(const char* name, int type, const char* to) {
    // A failed ASSERT leaves only this helper, and the calling test goes on. Callers empty the
    // notices with messages() afterwards, so that later checks see only those of the upgrade.
    ASSERT_EQ(UpdateItemName(g, static_cast<int>(find(name, type)), to, ""), RC_OK) << name;
  }
};

TEST_F(Upgrade, AgedDataComesBackWithItsListingsRebuiltAndASecondRunChangesNothing) {
  // The set is filled before the upgrade, while the buttons still lack their bit. It holds the
  // records that may differ from the new database, not ones that must.
  std::set<unsigned long> expected = contentsViewsToConvert();
  for (const auto& [name, type] : Listings()) expected.insert(find(name, type));
  expected.insert(designPrintWindowsFolderNum);   // the planner icon keeps its old name
  expected.insert(averyNum);                       // deleted; upv103.cmd adds it anew
  // Deleting the label report does not lower the record count or free its number, so the report
  // made anew gets the number after the last one. The fresh dump has no such number, and
  // differing() reports it for that reason.
  expected.insert(freshCount + 1);

  // Version 103 is below 105, so this one call goes through both the 1.05 and the 1.06 step.
  EXPECT_EQ(UpgradeDataBefore106(g, "", nullptr, nullptr, 103), RC_OK);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  const auto now = records();
  // Every other record is as the new database had it.
  for (unsigned long n : differing(fresh, now)) EXPECT_TRUE(expected.count(n)) << n;
  // Only the missing label report was added, and as the module makes it.
  EXPECT_EQ(count(), freshCount + 1);
  EXPECT_EQ(find("Avery 4144 Address Label", REPORT_ITEM_TYPE), freshCount + 1);
  // The dumps carry no record numbers, so a report stored under a new number can equal its old
  // text. The fresh dump is used because averyNum itself is deleted in the aged data.
  EXPECT_EQ(now.at(freshCount + 1), fresh.at(averyNum));

  const std::vector<Icon> planner = icons(designPrintWindowsFolderNum);
  // The upgrade sets the icon's file and leaves its text, so the icon is still found under the old
  // name that age() gave it.
  auto icon = std::find_if(planner.begin(), planner.end(),
                           [](const Icon& i) { return i.text == "Personal Planner Print Window"; });
  ASSERT_NE(icon, planner.end());
  EXPECT_EQ(icon->iconFile, "schedule.ico");
  EXPECT_FALSE(KLVFileName("lockfile.dbt").doesFileExist());
  EXPECT_EQ(dir->program.getUseLockFile(), 0);

  // A second run changes nothing.
  ASSERT_EQ(UpgradeDataBefore106(g, "", nullptr, nullptr, 103), RC_OK);
  // Comparing whole maps also catches an added record: a label report appended twice would bring
  // in a number that the first result lacks.
  EXPECT_EQ(records(), now);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(Upgrade, RebuiltListingsHoldTheirLayoutsUnderTheirNumbers) {
  // These numbers are taken before the upgrade. The rebuilt listings must keep their own, and
  // their controls must refer to the types by the numbers of this database.
  const unsigned long individual = find("Individual", 1), business = find("Business", 1),
                      action = find("Action", 1);
  std::vector<unsigned long> numbers;
  // The index follows Listings(): 0 and 1 are the individual view and report, 2 and 3 the business
  // ones, 4 is Contacts Contents, 5 and 6 are the To Do view and report. The cases and at() below
  // depend on this order.
  for (const auto& [name, type] : Listings()) numbers.push_back(find(name, type));
  ASSERT_EQ(UpgradeDataBefore106(g, "", nullptr, nullptr, 104), RC_OK);

  // Short names for stored controlType values, so that the vectors list each layout in the order
  // of its controls. They are literals, so a renumbered control type would show up here as a
  // mismatch with the stored data.
  const int GB = 12, BM = 20, SF = 21, PB = 11, PC = 25, TX = 2, CB = 7, SB = 26, DF = 17, GP = 19, SL = 16,
            DC = 23, SC = 24;
  const std::vector<int32_t> listingView105 = {GB, BM, SF, SF, SF, PB, GB, PC, PC, PC, PC, PC,
                                               PC, PC, PC, PC, PC, PC, PC, TX, CB, PB};
  std::vector<int32_t> businessView105 = {GB, BM, SF, SF, PB, GB, PC, PC, PC, PC, PC, PC, PC, PC, TX, CB, PB};
  std::vector<int32_t> report105 = {SB, TX, SB, DF, DF, DF, DF, DF, DF};
  // Both listing reports end in these 15 controls. With the 9 before them the individual report
  // has 24, and with 6 the business report has 21.
  std::vector<int32_t> tail105 = {SB, DF, SB, DF, SB, DF, SB, DF, DF, DF, DF, SB, DF, SB, DF};
  std::vector<int32_t> businessReport105 = {SB, TX, SB, DF, DF, DF};
  report105.insert(report105.end(), tail105.begin(), tail105.end());
  businessReport105.insert(businessReport105.end(), tail105.begin(), tail105.end());
  const std::vector<int32_t> contents = {GB, BM, SF, SF, SF, SF, PB, GP, GP, GP, GP, GP, GP, GP, TX, SL};
  // 13 controls here, ten from the loop and three at the end make 26. The loop's first control is
  // number 14, the one checked further down.
  std::vector<int32_t> actionView = {GB, BM, TX, DC, SC, SF, SF, TX, DC, PB, GB, PC, GB};
  for (int k = 0; k < 10; ++k) actionView.push_back(PC);
  for (int t : {TX, CB, PB}) actionView.push_back(t);
  // 11 controls, 12 fields, one SB, 11 fields and the last four make 39. The SB entries at
  // positions 11 and 24 are the ones whose record types are checked below.
  std::vector<int32_t> actionReport = {SB, TX, SB, DF, DF, DF, DF, DF, DF, DF, SB};
  for (int k = 0; k < 12; ++k) actionReport.push_back(DF);
  actionReport.push_back(SB);
  for (int k = 0; k < 11; ++k) actionReport.push_back(DF);
  for (int t : {SB, DF, SB, DF}) actionReport.push_back(t);

  struct Case {
    // A view's expected definition is the record number just before its own, which is where its
    // item definition lies; a report has 0 there.
    Layout want;
    int fonts;   // controls with a font of their own
  } cases[] = {
      {{"Individual Listing", 620, 355, static_cast<int32_t>(numbers[0] - 1), listingView105}, 0},
      {{"Individual Listing", 800, 610, 0, report105}, 2},
      {{"Business Listing", 620, 355, static_cast<int32_t>(numbers[2] - 1), businessView105}, 0},
      {{"Business Listing", 800, 610, 0, businessReport105}, 2},
      {{"Contacts Contents", 620, 355, static_cast<int32_t>(numbers[4] - 1), contents}, 0},
      {{"To Do Listing", 620, 350, static_cast<int32_t>(numbers[5] - 1), actionView}, 0},
      {{"To Do Listing", 800, 940, 0, actionReport}, 1},
  };
  for (size_t k = 0; k < numbers.size(); ++k) {
    const Layout got = layout(numbers[k]);
    const Layout& want = cases[k].want;
    EXPECT_EQ(got.name, want.name) << k;
    EXPECT_EQ(std::vector<int32_t>({got.width, got.height, got.definition}),
              std::vector<int32_t>({want.width, want.height, want.definition}))
        << want.name;
    EXPECT_EQ(got.types, want.types) << want.name;
    std::unique_ptr<AItemViewItem> v(read<AItemViewItem>(numbers[k]));
    int fonts = 0;
    // Counts the controls whose font name is not empty; each such control adds one to the sum.
    for (int c = 1; c <= v->controls.numItems; ++c) fonts += !control(v.get(), c)->fontName.isEmpty();
    EXPECT_EQ(fonts, cases[k].fonts) << want.name;
  }

  // Values that name the database's own types, and the 1.05 widths.
  auto at = [&](size_t record, int c) {
    auto v = read<AItemViewItem>(numbers[record]);
    // The control belongs to the view read here, which is destroyed when the lambda returns, so
    // the caller gets a copy of its own. The record index counts from 0, the control number from
    // 1.
    auto* copy = static_cast<AControlDefSubItem*>(control(v.get(), c)->copyRec(0));
    return std::unique_ptr<AControlDefSubItem>(copy);
  };
  // Number 19 is the last of the twelve PC controls in the individual view, which run from 8 to
  // 19; in the business view the last of the eight is number 14.
  EXPECT_EQ(at(0, 19)->width.value, 92);
  EXPECT_EQ(at(0, 19)->functionOptions.itemType.value, static_cast<int32_t>(action));
  EXPECT_EQ(at(0, 18)->functionOptions.additionalInfo.value, 0);
  EXPECT_EQ(at(0, 8)->functionOptions.itemType.value, static_cast<int32_t>(individual));
  EXPECT_EQ(at(2, 14)->width.value, 92);
  EXPECT_EQ(at(2, 3)->functionOptions.itemType.value, static_cast<int32_t>(business));
  EXPECT_EQ(at(4, 16)->additionalInfo1.value, static_cast<int32_t>(individual));
  EXPECT_EQ(at(4, 16)->columns.numItems, 3);
  EXPECT_EQ(at(4, 8)->functionOptions.functionOption.value, 3);
  EXPECT_EQ(at(4, 14)->additionalInfo1.value, 5103);
  // This control names two types at once, the individual one in itemType and the business one in
  // itemNum, so both fields must hold numbers looked up in this database.
  EXPECT_EQ(at(5, 14)->functionOptions.itemType.value, static_cast<int32_t>(individual));
  EXPECT_EQ(at(5, 14)->functionOptions.itemNum.value, static_cast<int32_t>(business));
  EXPECT_EQ(at(5, 14)->functionOptions.additionalInfo.value, -50);
  EXPECT_EQ(at(6, 2)->defaultValue.std(), "To Do Listing Report");
  EXPECT_EQ(at(6, 11)->recordType.value, static_cast<int32_t>(individual));
  EXPECT_EQ(at(6, 24)->recordType.value, static_cast<int32_t>(business));
  std::unique_ptr<AReportViewItem> report(read<AReportViewItem>(numbers[6]));
  EXPECT_EQ(report->recordType.value, static_cast<int32_t>(action));
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(Upgrade, OnlyDataBelow105TakesThe105Step) {
  const unsigned long report = find("Individual Listing", REPORT_ITEM_TYPE);
  const unsigned long view = find("Individual Listing", VIEW_ITEM_TYPE);
  // The passes share one database. Version 104 comes first, while the listings still have their
  // aged layouts, and the dump is taken anew each time so that it shows only what that pass
  // changed.
  for (int version : {104, 105, 106}) {
    SCOPED_TRACE(version);
    const auto before = records();
    ASSERT_EQ(UpgradeDataBefore106(g, "", nullptr, nullptr, version), RC_OK);
    const auto now = records();
    const bool ran = version < 105;
    EXPECT_EQ(now.at(report) != before.at(report), ran);
    EXPECT_EQ(now.at(view) != before.at(view), ran);
    // The 1.06 step always ran: the lock file is gone.
    EXPECT_FALSE(KLVFileName("lockfile.dbt").doesFileExist());
  }
}

TEST_F(Upgrade, MissingTypesAreNamedInOrderAndStopTheListing) {
  // The view's number is kept from before the upgrade, so the record can be compared by number
  // whatever the look-up of its types gives.
  const unsigned long view = find("To Do Listing", VIEW_ITEM_TYPE);
  rename("Action", 1, "Task");
  rename("Person", 1, "Someone");
  messages();
  // The expected icons are the present ones with a single file replaced; rfind with position 0
  // matches only at the start of the text. The order of the icons must stay too.
  std::vector<std::string> planner = iconFiles(designPrintWindowsFolderNum);
  for (std::string& i : planner)
    if (i.rfind("Personal Planner Print Window=", 0) == 0) i = "Personal Planner Print Window=schedule.ico";
  const auto before = records();
  // Version 105 leaves out the 1.05 step, so its notices cannot mix with these. Both missing types
  // are reported before the upgrade gives up, and this is a failure, unlike a missing listing,
  // which still gives RC_OK.
  EXPECT_EQ(UpgradeDataBefore106(g, "", nullptr, nullptr, 105), RC_FAILED);
  EXPECT_EQ(messages(), (std::vector<std::string>{std::string("The 'action") + TypeMessageTail,
                                                  std::string("The 'person") + TypeMessageTail}));
  EXPECT_EQ(records().at(view), before.at(view));
  // What came before the look-up stays done.
  EXPECT_FALSE(KLVFileName("lockfile.dbt").doesFileExist());
  EXPECT_EQ(iconFiles(designPrintWindowsFolderNum), planner);
}

TEST_F(Upgrade, TheActionListingIsFoundByEitherName) {
  const unsigned long view = find("To Do Listing", VIEW_ITEM_TYPE), report = find("To Do Listing", REPORT_ITEM_TYPE);
  // View and report are looked up separately, each under either name and without regard to case. A
  // found record keeps the name it was found by in the rebuild's spelling: "ACTION ITEMS LISTING"
  // becomes "Action Items Listing". A report with neither name is left alone, and a new one is
  // appended.
  struct Case {
    const char* viewName;     // the stored names
    const char* reportName;
    std::string wantView, wantReport;   // the names afterwards
    bool appended;            // a new "To Do Listing" report
  } cases[] = {
      {"To Do Listing", "ACTION ITEMS LISTING", "To Do Listing", "Action Items Listing", false},
      {"Action Items Listing", "To Do Listing", "Action Items Listing", "To Do Listing", false},
      {"Action Items Listing", "Old Listing", "Action Items Listing", "Old Listing", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewName + std::string(" / ") + c.reportName);
    // The cases run on the same two records, so each rename starts from the name that the case
    // before it left, read by record number.
    rename(layout(view).name.c_str(), VIEW_ITEM_TYPE, c.viewName);
    rename(layout(report).name.c_str(), REPORT_ITEM_TYPE, c.reportName);
    messages();
    // Taken after the renames, so that a report the upgrade does not touch compares equal under
    // its new name.
    const auto before = records();
    const unsigned long n = count();
    ASSERT_EQ(UpgradeDataBefore106(g, "", nullptr, nullptr, 105), RC_OK);
    EXPECT_EQ(messages(), std::vector<std::string>{});
    EXPECT_EQ(layout(view).name, c.wantView);
    EXPECT_EQ(layout(view).types.size(), 26u);
    EXPECT_EQ(layout(report).name, c.wantReport);
    EXPECT_EQ(count(), n + (c.appended ? 1 : 0));
    if (c.appended) {
      EXPECT_EQ(records().at(report), before.at(report));
      EXPECT_EQ(layout(n + 1).name, "To Do Listing");
      EXPECT_EQ(layout(n + 1).types.size(), 39u);
      // The appended report is deleted again, so the last part of the test starts without a "To Do
      // Listing" report.
      GetRecByNum(g, n + 1, 0, 0);
      MarkRecDeleted(g);
      SaveRec(g, "");
    } else {
      EXPECT_EQ(layout(report).types.size(), 39u);
    }
  }
  // The view now has neither of the two names, and the report is still "Old Listing". That gives a
  // notice and leaves both records alone, but the upgrade counts as done.
  rename("Action Items Listing", VIEW_ITEM_TYPE, "Planner Window");
  messages();
  const auto before = records();
  EXPECT_EQ(UpgradeDataBefore106(g, "", nullptr, nullptr, 105), RC_OK);
  EXPECT_EQ(messages(), std::vector<std::string>{"The Action or To Do report was not found.  Maybe it was renamed "
                                                 "or deleted.  The report will not be upgraded."});
  EXPECT_EQ(records().at(view), before.at(view));
  EXPECT_EQ(records().at(report), before.at(report));
}

TEST_F(Upgrade, RebuildsWithoutTheirRecordOrTypesAreSkippedWithOneNotice) {
  const unsigned long individualView = find("Individual Listing", VIEW_ITEM_TYPE);
  // One view loses its name and one type loses its own. The first stops a single rebuild; the
  // second stops every rebuild that needs the Business type, with a notice for each, and the
  // individual report is still rebuilt.
  rename("Individual Listing", VIEW_ITEM_TYPE, "People Listing");
  rename("Business", 1, "Company");
  messages();
  const unsigned long n = count();
  EXPECT_EQ(UpgradeDataBefore105(g, "", nullptr, nullptr), RC_OK);
  const char* const tail = "' type was not found.  Maybe it was renamed or deleted.  The ";
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "The view 'Individual Listing' was not found.  Maybe it was renamed or deleted.  It will not be "
                "upgraded.",
                std::string("The 'Business") + tail + "view 'Business Listing' will not be upgraded.",
                std::string("The 'Business") + tail + "report 'Business Listing' will not be upgraded.",
                std::string("The 'Business") + tail + "view 'Contacts Contents' will not be upgraded."}));
  // Checked by number, since the view can no longer be found under its old name.
  EXPECT_FALSE(rebuilt(individualView));
  for (const char* name : {"Business Listing", "Contacts Contents"}) EXPECT_FALSE(rebuilt(find(name, VIEW_ITEM_TYPE)));
  EXPECT_FALSE(rebuilt(find("Business Listing", REPORT_ITEM_TYPE)));
  EXPECT_TRUE(rebuilt(find("Individual Listing", REPORT_ITEM_TYPE)));
  // Nothing was appended but the missing label report.
  EXPECT_EQ(count(), n + 1);
}

TEST_F(Upgrade, AMissingListingReportIsStoredAsANewOneWithoutANotice) {
  // The rebuilt reports as they are stored in place.
  ASSERT_EQ(UpgradeDataBefore105(g, "", nullptr, nullptr), RC_OK);
  messages();
  // The first run has already added the label report, so each later run can raise the count only
  // by the listing report it stores.
  const auto inPlace = records();
  struct Case {
    const char* report;
    const char* renamedTo;
  } cases[] = {{"Individual Listing", "Old Individual Listing"}, {"Business Listing", "Old Business Listing"}};
  for (const Case& c : cases) {
    const unsigned long old = find(c.report, REPORT_ITEM_TYPE);
    ASSERT_NE(old, 0u) << c.report;
    rename(c.report, REPORT_ITEM_TYPE, c.renamedTo);
    // The name is part of the dump, so this snapshot must come after the rename to compare equal
    // once the upgrade has run.
    const auto renamed = records().at(old);
    const unsigned long n = count();
    // A missing report differs from a missing view: the view is skipped with a notice, while the
    // report is built anew and stored.
    EXPECT_EQ(UpgradeDataBefore105(g, "", nullptr, nullptr), RC_OK);
    EXPECT_EQ(messages(), std::vector<std::string>{}) << c.report;
    // Stored behind the last record, as the rebuild stores it in place; the
    // renamed report is left as it was.
    EXPECT_EQ(count(), n + 1) << c.report;
    EXPECT_EQ(find(c.report, REPORT_ITEM_TYPE), n + 1) << c.report;
    // The record in place was dumped under its original name and without its number, so the
    // appended one must match it line for line.
    EXPECT_EQ(records().at(n + 1), inPlace.at(old)) << c.report;
    EXPECT_EQ(records().at(old), renamed) << c.report;
  }
}

TEST_F(Upgrade, ARebuiltViewShowsAnItemDefinition) {
  const unsigned long view = find("Individual Listing", VIEW_ITEM_TYPE);
  const auto individual = static_cast<int32_t>(find("Individual", 1));
  // The record before the view is no item definition any more.
  KLVItem* other = dir->def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
  // Setting the number makes the save replace the record before the view instead of appending a
  // new one.
  other->recNum = view - 1;
  ASSERT_EQ(other->save(), RC_OK);
  delete other;

  // The view's own definition is that record too: the rebuild is skipped.
  EXPECT_EQ(RebuiltViewDefinition(view), 0);
  EXPECT_EQ(UpgradeDataBefore105(g, "", nullptr, nullptr), RC_OK);
  EXPECT_EQ(messages(), std::vector<std::string>{"The view 'Individual Listing' does not show an item definition.  "
                                                 "It will not be upgraded."});
  EXPECT_FALSE(rebuilt(view));

  // One that shows a definition keeps showing it.
  GetRecByNum(g, view, 0, 0);
  // GetRecByNum makes the view the current record in globals, the change goes into that object,
  // and SaveRec stores it. All three calls have to work on the same current record.
  dynamic_cast<AItemViewItem*>(globals->curRec)->recDefNum.value = individual;
  SaveRec(g, "");
  EXPECT_EQ(UpgradeDataBefore105(g, "", nullptr, nullptr), RC_OK);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(layout(view).definition, individual);
  EXPECT_EQ(layout(view).types.size(), 22u);
}

// The steps that need no modules: a data directory with the built-in folders.
class UpgradeSteps : public ModuleRunTest {
protected:
  void SetUp() override {
    ModuleRunTest::SetUp();
    SetAutoLinkAndScaling("OFF");
  }
  void TearDown() override {
    // Asking for the shared lock file can create it, so its existence is checked first. The object
    // outlives the data directory and must not stay open.
    if (KLVFileName("lockfile.dbt").doesFileExist()) KLVFile::sharedLockFile()->close();
    ModuleRunTest::TearDown();
  }
  std::vector<std::string> plannerIcons() {
    std::vector<std::string> out;
    for (const Icon& i : icons(designPrintWindowsFolderNum)) out.push_back(i.text + "=" + i.iconFile);
    return out;
  }
};

TEST_F(UpgradeSteps, ThePlannerIconOfEitherNameGetsItsFile) {
  // "Meeting Planner Print Window" wins over the "Personal" name even when it stands second, as in
  // the second case. Case is ignored, and of two icons that match equally the first is taken, as
  // in the third.
  struct Case {
    std::vector<const char*> texts;   // the icons of the print-window folder, each with "old.ico"
    int changed;                      // the one that gets "schedule.ico", from 0; -1 none
  } cases[] = {
      {{"Other Print Window", "Personal Planner Print Window"}, 1},
      {{"Personal Planner Print Window", "MEETING PLANNER PRINT WINDOW"}, 1},
      {{"meeting planner print window", "Meeting Planner Print Window"}, 0},
      {{"Planner Print Window"}, -1},
  };
  for (const Case& c : cases) {
    // A new folder is stored over the print-window folder under its number, so each case starts
    // with its own icons and none of the case before.
    GetRecByNum(g, 0, FOLDER_ITEM_TYPE, 0);
    globals->curRec->recNum = designPrintWindowsFolderNum;
    std::vector<std::string> want;
    for (const char* t : c.texts) {
      AddFolderIcon(g, t, "old.ico", 0, 0);
      want.push_back(std::string(t) + "=old.ico");
    }
    SaveRec(g, "");
    // Only the file changes; the icon keeps the spelling of its text.
    if (c.changed >= 0) want[c.changed] = std::string(c.texts[c.changed]) + "=schedule.ico";
    // Dumped as a whole, so that without a matching icon the complete record, not just its icons,
    // is shown to be unchanged.
    std::ostringstream before;
    DumpRecords(designPrintWindowsFolderNum, designPrintWindowsFolderNum, before);
    EXPECT_EQ(SetPlannerPrintWindowIcon(), c.changed >= 0) << c.texts[0];
    EXPECT_EQ(plannerIcons(), want);
    if (c.changed < 0) {
      std::ostringstream after;
      DumpRecords(designPrintWindowsFolderNum, designPrintWindowsFolderNum, after);
      EXPECT_EQ(after.str(), before.str());
    }
  }
  // A print-window folder that is no folder is passed over.
  KLVItem* other = dir->def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
  other->recNum = designPrintWindowsFolderNum;
  ASSERT_EQ(other->save(), RC_OK);
  delete other;
  EXPECT_FALSE(SetPlannerPrintWindowIcon());
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(UpgradeSteps, TheLockFileGoesOrTheUserIsTold) {
  KLVFile::sharedLockFile();
  dir->program.setUseLockFile(1);
  ASSERT_TRUE(KLVFileName("lockfile.dbt").doesFileExist());
  // The function passed in stands for the deletion and reports failure without touching the file,
  // so the file is still there for the next call, which uses the default deletion.
  EXPECT_FALSE(RetireLockFile(&dir->program, [](const char*) { return static_cast<int>(RC_FAILED); }));
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "Unable to delete 'lockfile.dbt'.  If there are no Windows users of this program the "
                            "program will operate more slowly than necessary.  You may want to manually delete this "
                            "file."});
  // The flag is cleared even though the file could not be deleted, so the use of the lock file
  // ends either way.
  EXPECT_EQ(dir->program.getUseLockFile(), 0);
  EXPECT_TRUE(RetireLockFile(&dir->program));
  EXPECT_FALSE(KLVFileName("lockfile.dbt").doesFileExist());
  // Without the file only the flag is cleared, silently.
  dir->program.setUseLockFile(1);
  EXPECT_TRUE(RetireLockFile(&dir->program));
  EXPECT_EQ(dir->program.getUseLockFile(), 0);
  EXPECT_FALSE(KLVFileName("lockfile.dbt").doesFileExist());
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(Upgrade, TheShippedScriptAddsTheMissingAddressReports) {
  const char* gone[] = {"Standard Envelope", "Shipping Label", "Dennison Label 37-100"};
  std::vector<unsigned long> old;
  for (const char* name : gone) {
    // The numbers are kept before the deletion, to find the fresh dumps of these reports
    // afterwards.
    old.push_back(find(name, REPORT_ITEM_TYPE));
    GetRecByNum(g, old.back(), 0, 0);
    MarkRecDeleted(g);
    SaveRec(g, "");
  }
  // Counted after the deletions, which leave the number of records as it was; the new reports
  // therefore follow from n + 1.
  const unsigned long n = count();
  EXPECT_EQ(RunUpgradeScript103(g, "", nullptr, nullptr), RC_OK);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  // The three deleted ones and the label report the aged data lacks, in the
  // script's order, each as the module builds it.
  ASSERT_EQ(count(), n + 4);
  const auto now = records();
  EXPECT_EQ(now.at(n + 1), fresh.at(old[0]));
  EXPECT_EQ(now.at(n + 2), fresh.at(old[1]));
  // The label report comes third, between "Shipping Label" and "Dennison Label 37-100", so the
  // last of the three deleted reports lands at n + 4.
  EXPECT_EQ(now.at(n + 3), fresh.at(averyNum));
  EXPECT_EQ(now.at(n + 4), fresh.at(old[2]));
  // A second run finds them all.
  EXPECT_EQ(RunUpgradeScript103(g, "", nullptr, nullptr), RC_OK);
  EXPECT_EQ(count(), n + 4);
}

TEST_F(UpgradeSteps, AMissingRexxLibraryOrEntrySkipsTheScriptWithOneNotice) {
  const unsigned long n = count();
  const std::string script = UpgradeScript103().std();
  // The two calls fail at different points: the first library cannot be loaded at all, the second
  // loads but lacks the entry. Both return false with one notice that names the library and the
  // script, and no record is added.
  EXPECT_FALSE(RunScriptThrough(&dir->program, "KLVNOSUCH", UpgradeScript103(), nullptr, nullptr));
  EXPECT_EQ(messages(), std::vector<std::string>{"The library KLVNOSUCH could not be loaded, so the command file '" +
                                                 script + "' was not run."});
  EXPECT_FALSE(RunScriptThrough(&dir->program, "KLVOOX01", UpgradeScript103(), nullptr, nullptr));
  EXPECT_EQ(messages(), std::vector<std::string>{"The library KLVOOX01 does not offer CallRexxFile, so the command "
                                                 "file '" + script + "' was not run."});
  EXPECT_EQ(count(), n);
  // The script is the program's own, beside its libraries, and read-only.
  EXPECT_EQ(script.front(), '/');
  struct stat st {};
  ASSERT_EQ(stat(script.c_str(), &st), 0);
  // The mask 0222 covers the write bits of owner, group and others, so not one of them may be set.
  EXPECT_EQ(st.st_mode & 0222, 0u);
}

}  // namespace
