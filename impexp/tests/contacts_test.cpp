// The contacts module: where its records and icons land, the numbers it hands
// on, the values other code reads, the texts its types show, and how it
// stops or skips when the database is not what it expects.
#include <gtest/gtest.h>
#include <map>
#include "contacts_fixture.h"
#include "klvsubrec.h"

namespace {

using namespace impexptest;

// Builds the module over the fixture's database and reads the stored records back to check their
// numbers, kinds, icons, field and view values and display texts. Expected numbers are written as
// n + k, where n is the record count just before the build, so a record saved in between shifts
// everything after it. References to "File" and "Action" point beyond the 71 records built here
// and resolve only once addLaterModules() has run. The last two tests upset the database first,
// with a taken record number or a lost folder, and check what is reported and what is left stored.
TEST_F(Contacts, TheModuleTakesItsPlacesAndHandsOnTheLaterTypes) {
  ASSERT_EQ(build(), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  // Both numbers lie past the last record the module stores, n + 71, so they are worked out in
  // advance and not read from stored records.
  EXPECT_EQ(actionType, n + 136);
  EXPECT_EQ(fileType, n + 124);
  ASSERT_EQ(count(), static_cast<unsigned long>(n + 71));
  std::map<unsigned long, int> kinds;
  for (int k = 1; k <= 71; ++k) ++kinds[at<KLVItem>(k)->recType()];
  // The five kinds add up to the 71 records: 18 + 26 + 2 + 19 + 6.
  EXPECT_EQ(kinds, (std::map<unsigned long, int>{{ITEMDEF_ITEM_TYPE, 18}, {VIEW_ITEM_TYPE, 26},
                                                 {FOLDER_ITEM_TYPE, 2}, {REPORT_ITEM_TYPE, 19},
                                                 {INDEX_ITEM_TYPE, 6}}));
  EXPECT_EQ(nameAt(1), "Code Type");
  EXPECT_EQ(nameAt(71), "Dennison Label 37-100");
  // The two data folders: no name, no icons.
  for (int k : {22, 43}) {
    auto folder = at<AFolder>(k);
    ASSERT_TRUE(folder) << k;
    EXPECT_EQ(folder->icons.numItems, 0);
  }
  // Every cross-reference holds once the later modules have made "File" and "Action".
  addLaterModules();
  EXPECT_EQ(CheckReferences(static_cast<unsigned long>(n + 1)), std::vector<std::string>{});
  // The numbers follow the records present, whatever their count.
  TearDown();
  // Running the fixture's steps by hand gives a second, fresh database within the same test.
  SetUp();
  for (int i = 0; i < 5; ++i) {
    SetNewDef(g, "Other", I(0), "", I(0), I(0));
    SaveRec(g, "");
  }
  // SetUp() took n before the five extra records were saved, so it has to be read again or every
  // offset would be five too low.
  n = static_cast<int32_t>(count());
  ASSERT_EQ(build(), 0);
  EXPECT_EQ(actionType, n + 136);
  EXPECT_EQ(fileType, n + 124);
  EXPECT_EQ(nameAt(16), "Individual");
}

TEST_F(Contacts, IconsFollowEachFoldersOwn) {
  ASSERT_EQ(build(), 0);
  // added() compares each folder with the list taken in SetUp(), so icons that were there before
  // the build are left out.
  auto icons = added();
  std::map<unsigned long, size_t> counts;
  for (auto& [folder, list] : icons) counts[folder] = list.size();
  EXPECT_EQ(counts, (std::map<unsigned long, size_t>{{33, 1}, {36, 2}, {38, 1}, {41, 2}, {42, 1}, {44, 4},
                                                    {45, 19}, {46, 8}, {47, 6}, {48, 2}, {50, 1}}));
  // Each icon takes the folder's next id.
  for (auto& [folder, list] : iconLists())
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].iconId, static_cast<int32_t>(i + 1)) << folder;

  for (unsigned long folder : {mainFolderNum, jumpListFolderNum}) {
    const Icon& fernwick = icons[folder].at(0);
    EXPECT_EQ(fernwick.text, "Fernwick");
    EXPECT_EQ(fernwick.iconFile, "contacts.ico");
    // The second value is a record number, n + 53, so the expected list has to be built from n.
    EXPECT_EQ(fernwick.fn, (std::vector<int32_t>{9, n + 53, 0, 0, 0, 0, 0, 0}));
  }
  // The report designer's icons: 5920 before 5662, and 5932 without "Clear".
  std::map<std::string, std::pair<size_t, int32_t>> reports;
  // Keeps each icon's position in the folder together with the record it opens, because the two
  // orders differ: 5920 comes before 5662 but opens the later record.
  for (size_t i = 0; i < icons[45].size(); ++i) reports[icons[45][i].text] = {i, icons[45][i].fn[3]};
  // Without this guard operator[] would add an empty entry for a missing name, and the comparisons
  // would run on zeros.
  ASSERT_TRUE(reports.count("Avery 5920 Address Label Report") && reports.count("Avery 5662 Clear Address Label Report"));
  EXPECT_LT(reports["Avery 5920 Address Label Report"].first, reports["Avery 5662 Clear Address Label Report"].first);
  EXPECT_EQ(reports["Avery 5920 Address Label Report"].second, n + 65);
  EXPECT_EQ(reports["Avery 5662 Clear Address Label Report"].second, n + 64);
  EXPECT_EQ(reports["Avery 5932 Address Label Report"].second, n + 67);
  EXPECT_EQ(nameAt(67), "Avery 5932 Clear Address Laser Label");
  // The new-item icons are templates; the data folder's open the two folders.
  for (const Icon& i : icons[36]) EXPECT_EQ(i.bits, 1);
  EXPECT_EQ(icons[48].at(0).fn, (std::vector<int32_t>{1, 5, 0, n + 22, 0, 0, 0, 0}));
  EXPECT_EQ(icons[48].at(1).fn, (std::vector<int32_t>{1, 5, 0, n + 43, 0, 0, 0, 0}));
  // This icon ties three records together: n + 48 for the labels, the report n + 56, and the
  // business type n + 37 it prints.
  EXPECT_EQ(icons[47].at(5).fn, (std::vector<int32_t>{15, n + 48, 0, 0, 0, 0, n + 56, n + 37}));
}

TEST_F(Contacts, ValuesOtherCodeReadsAreStoredAsGivenAtAnyScale) {
  // Building under factors other than 1 shows whether a stored number was scaled on the way: a
  // width of 434 would come back as 868 or 651.
  KLVSystemInfo::setScaleFactors(2.0, 1.5);
  ASSERT_EQ(build(), 0);
  // The factors are static, so they are put back before anything is read and do not carry over
  // into later tests.
  KLVSystemInfo::setScaleFactors(1.0, 1.0);

  auto individual = at<AItemDefItem>(16);
  ASSERT_EQ(individual->fieldDefs.numItems, 15);
  EXPECT_EQ(individual->defaultView.value, n + 21);
  // The same function id, 20, fills the "Name" column of the contents list checked further down.
  EXPECT_EQ(individual->dataStringFunctionId.value, 20);
  // An array field keeps the number of its sub-record type in additionalInfo: addresses are n + 4,
  // phones n + 10 and codes n + 14.
  const struct { int field; int32_t info; int options; } arrays[] = {{12, n + 4, 1}, {13, n + 10, 1}, {14, n + 14, 0}};
  for (const auto& a : arrays) {
    AFieldDefSubItem* f = field(individual.get(), a.field);
    EXPECT_EQ(f->fieldType.value, FIELD_TYPE_ARRAY) << a.field;
    EXPECT_EQ(f->additionalInfo.value, a.info) << a.field;
    EXPECT_EQ(f->options.value, a.options) << a.field;
  }
  auto business = at<AItemDefItem>(37);
  EXPECT_EQ(business->fieldDefs.numItems, 7);
  EXPECT_EQ(business->dataStringFunctionId.value, 34);
  EXPECT_EQ(business->defaultView.value, n + 42);

  // The "Active" box is the negated inactive flag of the record.
  auto codeType = at<AItemViewItem>(2);
  AControlDefSubItem* active = control(codeType.get(), 3);
  EXPECT_EQ(active->fieldNum.value, 2147483647);
  EXPECT_EQ(active->options.value, 2);
  EXPECT_EQ(active->additionalInfo1.value, 4);

  // The keys are field numbers of the indexed type, in order: IndLast uses field 5, the last name,
  // and IndBName field 8, the business name. CodeType is the one quick list and has no key fields.
  const struct { int k; const char* name; int quick; std::vector<int> keys; } indexes[] = {
      {3, "CodeType", 1, {}}, {23, "IndLast", 0, {5}}, {24, "IndId", 0, {1}},
      {25, "IndBName", 0, {8}}, {44, "BusId", 0, {1}}, {45, "BusName", 0, {2}}};
  for (const auto& x : indexes) {
    auto index = at<AIndexItem>(x.k);
    ASSERT_TRUE(index) << x.name;
    EXPECT_EQ(index->name, x.name);
    EXPECT_EQ(index->isQuickList.value, x.quick) << x.name;
    std::vector<int> keys;
    for (int i = 1; i <= index->fields.numItems; ++i)
      keys.push_back(static_cast<AIndexFieldSubItem*>(index->fields.item(i))->fieldNum.value);
    EXPECT_EQ(keys, x.keys) << x.name;
  }
  // These four names differ only in "For" or "for", "Envelopes" or "Labels", and singular or
  // plural, so each is compared exactly.
  EXPECT_EQ(nameAt(46), "Print Multiple Envelopes For Businesses");
  EXPECT_EQ(nameAt(47), "Print Multiple Envelopes for Businesses");
  EXPECT_EQ(nameAt(48), "Print Multiple Labels for Business");
  EXPECT_EQ(nameAt(49), "Print Multiple Labels for Businesses");

  // Positions and sizes in the view's own units, not the screen's.
  auto contents = at<AItemViewItem>(54);
  EXPECT_EQ(std::vector<int>({contents->width.value, contents->height.value}), std::vector<int>({620, 355}));
  AControlDefSubItem* list = control(contents.get(), 16);
  EXPECT_EQ(std::vector<int>({list->xPos.value, list->yPos.value, list->width.value, list->height.value}),
            std::vector<int>({170, 10, 434, 262}));
  std::vector<std::pair<std::string, int>> columns;
  // Items are numbered from 1, so the loop has to include numItems.
  for (int i = 1; i <= list->columns.numItems; ++i) {
    auto* c = static_cast<AFieldColumnInfoSubItem*>(list->columns.item(i));
    columns.push_back({c->title.std(), c->dataStringFunctionId.value});
  }
  EXPECT_EQ(columns, (std::vector<std::pair<std::string, int>>{{"Name", 20}, {"Business", 56}, {"Phone", 57}}));
  auto avery = at<AReportViewItem>(58);
  AControlDefSubItem* body = control(avery.get(), 1);
  // The last two values are the labels across and down, 3 and 10, which make the 30-label sheet of
  // this report.
  EXPECT_EQ(std::vector<int>({body->xPos.value, body->yPos.value, body->width.value, body->height.value,
                              body->additionalInfo1.value, body->additionalInfo2.value}),
            std::vector<int>({18, 64, 258, 94, 3, 10}));
  // The label report's own record type is the address, not the individual who owns it.
  EXPECT_EQ(avery->recordType.value, n + 4);
  // The listing's action band lists the linked actions.
  auto listing = at<AReportViewItem>(36);
  // No "Action" exists yet in this test; the view stores only the number it will have.
  EXPECT_EQ(control(listing.get(), 16)->recordType.value, n + 136);
}

TEST_F(Contacts, ANewAddressNamesTheContactAndTheBusiness) {
  ASSERT_EQ(build(), 0);
  std::unique_ptr<KLVItem> person(dir->def(static_cast<unsigned long>(n + 16))->getItem(newItem, nullptr, nullptr, 0, 0));
  ASSERT_TRUE(person);
  KLVRecArray* addresses = person->findRecArray(static_cast<unsigned long>(n + 4));
  ASSERT_TRUE(addresses);
  // Declared after person, so it is destroyed first, while the contact whose array it came from
  // still exists.
  std::unique_ptr<KLVRec> address(addresses->getItem(newItem, static_cast<KLVSearch*>(nullptr)));
  ASSERT_TRUE(address);
  // Nothing has been set on this address, so both texts are the values a new one starts with.
  EXPECT_EQ(address->getField(1, 0, 0), "0");
  EXPECT_EQ(address->getField(2, 0, 0), "6");
}

TEST_F(Contacts, IndividualsAndBusinessesShowTheirNames) {
  ASSERT_EQ(build(), 0);
  struct Case {
    const char* title;
    const char* first;
    const char* last;
    const char* suffix;
    const char* shown;
  };
  // The comma belongs between a name and a suffix: "Lee" and "Jr." give "Lee, Jr.", but a suffix
  // alone shows as "Jr." with no comma before it.
  const Case cases[] = {{"Dr.", "Ann", "Lee", "Jr.", "Dr. Ann Lee, Jr."},
                        {"", "", "Lee", "", "Lee"},
                        {"", "", "", "Jr.", "Jr."}};
  for (const Case& c : cases) {
    std::unique_ptr<KLVItem> rec(dir->def(static_cast<unsigned long>(n + 16))->getItem(newItem, nullptr, nullptr, 0, 0));
    KLVString title(c.title), first(c.first), last(c.last), suffix(c.suffix), business("Acme");
    rec->setFieldFromString(2, title);
    rec->setFieldFromString(3, first);
    rec->setFieldFromString(5, last);
    rec->setFieldFromString(6, suffix);
    // The business is filled in for every case and must not show up, not even when only a suffix
    // is given.
    rec->setFieldFromString(8, business);
    EXPECT_EQ(rec->dataString(nullptr, 0), c.shown);
  }
  std::unique_ptr<KLVItem> rec(dir->def(static_cast<unsigned long>(n + 37))->getItem(newItem, nullptr, nullptr, 0, 0));
  KLVString id("A-1"), name("Acme Ltd"), description("Tools");
  rec->setFieldFromString(1, id);
  rec->setFieldFromString(2, name);
  rec->setFieldFromString(3, description);
  // Only field 2 is shown; the id and the description are set to prove that they stay out.
  EXPECT_EQ(rec->dataString(nullptr, 0), "Acme Ltd");
}

TEST_F(Contacts, ARecordOffItsNumberStopsTheModuleAfterTheNumbersAreGiven) {
  // Another writer takes n+1 between the count and the first save.
  const ModuleTable table = ContactsTable();
  // Planning and playing are called separately because build() leaves no gap between them. The
  // plan expects n + 1 first, and the record saved next takes that number.
  ModuleRun run = PlanModule(g, table, {n + 136, n + 124});
  SetNewDef(g, "Other", I(0), "", I(0), I(0));
  SaveRec(g, "");
  EXPECT_EQ(PlayModule(table, run), RC_FAILED);
  EXPECT_EQ(messages(), std::vector<std::string>{"The Contacts module was not completed: its item definition \"Code "
                                                 "Type\" was stored as record #" + std::to_string(n + 2) +
                                                 " instead of record #" + std::to_string(n + 1) + "."});
  // The other record and the misplaced definition both stay stored, and the module adds nothing
  // after them.
  EXPECT_EQ(count(), static_cast<unsigned long>(n + 2));
  EXPECT_EQ(added().size(), 0u);
}

TEST_F(Contacts, AFolderThatIsMissingOrNoFolderGetsNoneOfItsIcons) {
  for (bool deleted : {true, false}) {
    SCOPED_TRACE(deleted ? "slot deleted" : "another record");
    TearDown();
    SetUp();
    std::unique_ptr<KLVItem> reports(read<KLVItem>(designReportsFolderNum));
    if (deleted) {
      reports->markDeleted();
      ASSERT_EQ(reports->save(), RC_OK);
    } else {
      KLVItem* other = dir->def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
      // Giving the new record the folder's number makes the save replace the folder instead of
      // adding a record at the end.
      other->recNum = designReportsFolderNum;
      ASSERT_EQ(other->save(), RC_OK);
      delete other;
    }
    // Drops whatever the preparation reported, so that the comparison below covers the build
    // alone.
    messages();
    ASSERT_EQ(build(), 0);
    // One message for each of the 19 icons meant for this folder, while the build still returns 0
    // and stores all 71 records.
    EXPECT_EQ(messages(), std::vector<std::string>(19, "Error in AddFolderIcon.  The current record type is not a "
                                                       "Folder."));
    EXPECT_EQ(count(), static_cast<unsigned long>(n + 71));
    auto icons = added();
    // The earlier list was taken while the folder was intact, and added() names a folder only if
    // its list has grown since.
    EXPECT_EQ(icons.count(designReportsFolderNum), 0u);
    // A normal build adds icons to eleven folders, so losing this one leaves ten.
    EXPECT_EQ(icons.size(), 10u);
    // The record in the folder's place is not written over.
    std::unique_ptr<KLVItem> kept(read<KLVItem>(designReportsFolderNum));
    // A deleted slot may read back as nothing at all, but it must not have become a folder again;
    // the other record must keep its type.
    EXPECT_TRUE(deleted ? !kept || !dynamic_cast<AFolder*>(kept.get())
                        : kept && kept->recType() == static_cast<unsigned long>(RESERVED_ITEM_TYPE));
  }
}

}  // namespace
