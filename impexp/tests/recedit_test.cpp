// The small record edits that the upgrade steps share: renames, one value of
// one control, the string tests and the setters of controls and reports.
#include <gtest/gtest.h>
#include <sstream>
#include "item.h"
#include "klvrecdump.h"
#include "klvrecedit.h"
#include "klvrecsetters.h"
#include "modules_fixture.h"

namespace {

using namespace impexptest;

// Runs the record edits on a small set of stored records and checks them by loading the records
// again or by comparing text dumps. SetUp saves a Person definition, a view, a report, a second
// report of another layout and an index, and keeps their numbers for the edit tests. Successful
// edits are checked value by value; refused ones must give one exact message and leave the dump as
// it was. The setter test works on the record held in memory, so its changes reach storage only
// through SaveRec. The string tests need no records.
class RecordEdits : public ModuleRunTest {
protected:
  void SetUp() override {
    ModuleRunTest::SetUp();
    // Switched off before the first view is saved, so that saving the view makes no definition of
    // its own beside Person.
    SetAutoLinkAndScaling("OFF");
    person = definePerson();
    // A view and a report of Person: an entry field, then a text field as the
    // report's title.
    SetNewView(g, "Person Window", I(300), I(200), I(static_cast<long>(person)), "", I(0));
    // The controls go into the record under construction, so this call has to stand between
    // SetNewView and SaveRec. The same order holds for the two reports.
    addControls(CONTROL_TYPE_ENTRY_FIELD);
    view = SaveRec(g, "");
    SetNewReport(g, "Person Listing", I(800), I(610), I(0), "", I(static_cast<long>(person)), I(0));
    addControls(CONTROL_TYPE_TEXT);
    report = SaveRec(g, "");
    // This report has an entry field where the other has its title text, so a rename that also
    // brings a title finds no text control in that place and is refused.
    SetNewReport(g, "Odd Report", I(800), I(610), I(0), "", I(0), I(0));
    addControls(CONTROL_TYPE_ENTRY_FIELD);
    oddReport = SaveRec(g, "");
    // The index is a record that is neither definition, view nor report, which the rename refusals
    // need.
    SetNewIndex(g, "PERSLAST", static_cast<int>(person), 0);
    AddIndexField(g, LAST_NAME);
    index = SaveRec(g, "");
    // SaveRec gives 0 when nothing was saved. The tests would then work on record 0, so setup
    // stops here.
    ASSERT_TRUE(view && report && oddReport && index);
    // Reading the messages also empties the list, so a test sees only those that its own calls
    // cause.
    EXPECT_EQ(messages(), std::vector<std::string>{});
  }
  // Gives the current view or report two controls: a section box of width 400 at position 1 and a
  // control of the wanted type at position 2. Only that type varies, and it decides whether the
  // layout passes as a titled report.
  void addControls(int second) {
    AddControlDef(g, I(CONTROL_TYPE_SECTIONBOX), "", I(0), I(0), I(400), I(300), I(0), "Report Body", I(0), I(0), I(0),
                  I(0), I(0), I(0), I(0), I(0), "", "", I(0));
    // The width 120 and the 7, which comes back as additionalInfo2, are the starting values that
    // the control change test replaces one at a time.
    AddControlDef(g, I(second), "", I(10), I(20), I(120), I(15), I(LAST_NAME), "Old Title", I(0), I(0), I(7), I(0),
                  I(0), I(0), I(0), I(0), "", "", I(0));
  }
  // The range runs from n to n, so the text covers one record. Comparing two such texts shows a
  // change in whatever the dump prints, not just in the fields a test thinks of.
  std::string dump(unsigned long n) {
    std::ostringstream out;
    DumpRecords(n, n, out);
    return out.str();
  }
  // Tries the record as a definition, then as a view. A record that could not be read or is of
  // another kind falls through both casts and gives "", which matches none of the names expected
  // here.
  std::string nameOf(unsigned long n) {
    std::unique_ptr<KLVItem> rec(read<KLVItem>(n));
    if (auto* d = dynamic_cast<AItemDefItem*>(rec.get())) return d->name.std();
    if (auto* v = dynamic_cast<AItemViewItem*>(rec.get())) return v->name.std();
    return "";
  }
  std::unique_ptr<AItemViewItem> stored(unsigned long n) { return read<AItemViewItem>(n); }

  unsigned long view = 0, report = 0, oddReport = 0, index = 0;
};

TEST_F(RecordEdits, RenamesDefinitionsViewsAndReports) {
  EXPECT_EQ(UpdateItemName(g, static_cast<int>(person), "Contact", ""), RC_OK);
  EXPECT_EQ(nameOf(person), "Contact");
  // The loaded definition answers to the new name at once.
  EXPECT_EQ(FindRecNum(g, "contact", 1, 3), person);
  EXPECT_EQ(UpdateItemName(g, static_cast<int>(view), "Contact Window", ""), RC_OK);
  EXPECT_EQ(nameOf(view), "Contact Window");

  // Without a title a report's controls stay as they are.
  std::unique_ptr<AItemViewItem> before(stored(report));
  EXPECT_EQ(UpdateItemName(g, static_cast<int>(report), "Contact Listing", ""), RC_OK);
  std::unique_ptr<AItemViewItem> after(stored(report));
  EXPECT_EQ(after->name.std(), "Contact Listing");
  EXPECT_EQ(control(after.get(), 2)->defaultValue.std(), "Old Title");
  EXPECT_EQ(after->controls.numItems, before->controls.numItems);

  // The name is already "Contact Listing", and a rename to the same name still succeeds. The title
  // goes to control 2 alone, while the section box keeps its "Report Body".
  EXPECT_EQ(UpdateItemName(g, static_cast<int>(report), "Contact Listing", "Contact Listing Report"), RC_OK);
  after = stored(report);
  EXPECT_EQ(control(after.get(), 2)->defaultValue.std(), "Contact Listing Report");
  EXPECT_EQ(control(after.get(), 1)->defaultValue.std(), "Report Body");
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(RecordEdits, RenameRefusalsSaveNothing) {
  const std::string prefix = "Error in UpdateItemName when attempting to change the name ";
  const int folder = static_cast<int>(mainFolderNum);
  struct Case {
    int recNum;
    const char* title;
    std::string message;
  } cases[] = {
      {0, "", prefix + "to 'New'.  The record number is not set.  This change will not be made."},
      {folder, "", prefix + "of Record# " + std::to_string(folder) +
                       " to 'New'.  The record type is not a Definition, View or Report.  This change will not be made."},
      {static_cast<int>(index), "", prefix + "of Record# " + std::to_string(index) +
                                        " to 'New'.  The record type is not a Definition, View or Report.  This "
                                        "change will not be made."},
      {static_cast<int>(oddReport), "Title", prefix + "of Record# " + std::to_string(oddReport) +
                                                 " to 'New'.  The report does not have the expected format.  This "
                                                 "change will not be made."},
  };
  for (const Case& c : cases) {
    // Record number 0 has nothing to dump, so the view stands in and must come through unchanged.
    const unsigned long n = c.recNum ? static_cast<unsigned long>(c.recNum) : view;
    const std::string was = dump(n);
    EXPECT_EQ(UpdateItemName(g, c.recNum, "New", c.title), RC_FAILED) << c.recNum;
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    // For the odd report this also shows that the name is not saved when only the title has no
    // place to go.
    EXPECT_EQ(dump(n), was) << c.recNum;
  }
}

TEST_F(RecordEdits, ChangesOneValueOfOneControl) {
  struct Case {
    int what;
    int32_t width, value11;
  } cases[] = {{2, 92, 7}, {1, 92, 5}, {3, 92, 5}};
  for (const Case& c : cases) {
    // The cases run in order on the same stored view, each starting from the result of the one
    // before. Selector 2 sets the width to 92 and keeps the 7; selector 1 then puts 5 in
    // additionalInfo2 and keeps the 92; selector 3 returns RC_OK and leaves 92 and 5.
    EXPECT_EQ(UpdateControlDef(g, static_cast<int>(view), 2, I(c.what == 2 ? 92 : 5), CONTROL_TYPE_ENTRY_FIELD, c.what),
              RC_OK);
    std::unique_ptr<AItemViewItem> v(stored(view));
    ASSERT_EQ(v->controls.numItems, 2);
    EXPECT_EQ(control(v.get(), 2)->width.value, c.width) << c.what;
    EXPECT_EQ(control(v.get(), 2)->additionalInfo2.value, c.value11) << c.what;
    EXPECT_EQ(control(v.get(), 1)->width.value, 400);
  }
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(RecordEdits, ControlChangeRefusals) {
  const std::string prefix = "Error in UpdateControlDef when attempting to update control# ";
  const std::string r = std::to_string(view);
  struct Case {
    int recNum, position, type;
    std::string message;
  } cases[] = {
      {0, 2, CONTROL_TYPE_ENTRY_FIELD, prefix + "2. The record number is not set. The change will not be made."},
      {static_cast<int>(person), 1, CONTROL_TYPE_ENTRY_FIELD,
       prefix + "1.  Record# " + std::to_string(person) + " is not a View Item or Report Item.  The change will not be made."},
      {static_cast<int>(view), 3, CONTROL_TYPE_ENTRY_FIELD,
       prefix + "3 of record# " + r + ".  The view or report does not have the expected format."},
      {static_cast<int>(view), 0, CONTROL_TYPE_ENTRY_FIELD,
       prefix + "0 of record# " + r + ".  The view or report does not have the expected format."},
      {static_cast<int>(view), 2, CONTROL_TYPE_TEXT,
       prefix + "2 of record# " + r + ".  The view or report does not have the expected format."},
  };
  for (const Case& c : cases) {
    const std::string was = dump(view);
    // Positions count from 1, so with two controls both 0 and 3 are refused. Position 2 is refused
    // too when the type passed is not the type of the control stored there.
    EXPECT_EQ(UpdateControlDef(g, c.recNum, c.position, I(92), c.type, 2), RC_FAILED) << c.position;
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(dump(view), was);
  }
}

TEST(StringTests, ContainsAndStartsWithIgnoringCase) {
  struct Case {
    const char* text;
    const char* part;
    int contains, startsWith;
  } cases[] = {
      {"Contacts Contents", "contents", 1, 0},
      {"My contents", "CONTENTS", 1, 0},
      {"Content", "Contents", 0, 0},   // the whole part must fit
      {"ICONS\\Folder.ico", "icons\\", 1, 1},
      {"myicons\\x.ico", "icons\\", 1, 0},
      {"icons/x.ico", "icons\\", 0, 0},
      {"icons\\", "icons\\", 1, 1},
      {"abc", "", 1, 1},
      {"", "", 0, 1},
      {"", "a", 0, 0},
  };
  for (const Case& c : cases) {
    // Case is ignored, but a slash does not match a backslash. An empty part counts as contained
    // in "abc" but not in "", though "" does start with it.
    EXPECT_EQ(StringContainsNoCase(c.text, c.part), c.contains) << c.text << " / " << c.part;
    EXPECT_EQ(StringStartsWithNoCase(c.text, c.part), c.startsWith) << c.text << " / " << c.part;
  }
}

TEST_F(RecordEdits, SettersOfAHeldControlAndReport) {
  GetRecByNum(g, view, 0, 0);
  auto* v = dynamic_cast<AItemViewItem*>(globals->curRec);
  ASSERT_TRUE(v);
  AControlDefSubItem* c = control(v, 2);
  // A value is planted first to show that a 0 as the fourth argument leaves it at 38, while the 41
  // of the second call replaces it.
  c->specialControlId.value = 38;
  EXPECT_EQ(SetPrintCheckBoxOptionsOfControl(c, person, 8, 0, 4), RC_OK);
  EXPECT_EQ(c->specialControlId.value, 38);
  EXPECT_EQ(SetPrintCheckBoxOptionsOfControl(c, person, 8, 41, 4), RC_OK);
  EXPECT_EQ(SetFontInfoOfControl(c, "Times New Roman Bold", I(10)), RC_OK);
  // The column list takes 255 entries, the count being one byte.
  for (int k = 1; k <= 255; ++k) ASSERT_TRUE(c->addColumnInfo(I(k), I(0), "T", "x", I(0))) << k;
  // The 256th entry is refused with a null pointer and the count stays at 255.
  EXPECT_EQ(c->addColumnInfo(I(1), I(0), "T", "", I(0)), nullptr);
  EXPECT_EQ(c->columns.numItems, 255);
  // Up to here only the copy in memory has changed; this writes it, so that the checks below read
  // stored values.
  SaveRec(g, "");

  std::unique_ptr<AItemViewItem> after(stored(view));
  AControlDefSubItem* s = control(after.get(), 2);
  const KLVFunctionOptions& o = s->functionOptions;
  // Person, 4 and 8 from the last option call arrive as itemType, itemNum and additionalInfo, and
  // the other five options stay 0.
  EXPECT_EQ(std::vector<int32_t>({o.functionId.value, o.itemType.value, o.command.value, o.itemNum.value,
                                  o.viewNum.value, o.functionOption.value, o.additionalInfo.value,
                                  o.additionalInfo2.value}),
            std::vector<int32_t>({0, static_cast<int32_t>(person), 0, 4, 0, 0, 8, 0}));
  EXPECT_EQ(s->specialControlId.value, 41);
  EXPECT_EQ(s->fontName.std(), "Times New Roman Bold");
  EXPECT_EQ(s->pointSize.value, 10);
  ASSERT_EQ(s->columns.numItems, 255);
  auto* last = static_cast<AFieldColumnInfoSubItem*>(s->columns.item(255));
  EXPECT_EQ(last->fieldNum.value, 255);
  EXPECT_EQ(last->title.std(), "T");

  // The report header: the icon text stays in memory.
  GetRecByNum(g, report, 0, 0);
  auto* r = dynamic_cast<AReportViewItem*>(globals->curRec);
  ASSERT_TRUE(r);
  EXPECT_EQ(SetReportItemInfo(r, "Renamed", I(640), I(480), I(3), "icon.ico", I(static_cast<long>(person)),
                              I(static_cast<long>(index))),
            RC_OK);
  SaveRec(g, "");
  std::unique_ptr<AReportViewItem> rs(read<AReportViewItem>(report));
  EXPECT_EQ(rs->name.std(), "Renamed");
  EXPECT_EQ(std::vector<int32_t>({rs->width.value, rs->height.value, rs->recDefNum.value, rs->recordType.value,
                                  rs->indexRecNum.value}),
            std::vector<int32_t>({640, 480, 3, static_cast<int32_t>(person), static_cast<int32_t>(index)}));
  EXPECT_EQ(rs->iconFileName.std(), "");
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

}  // namespace
