// The options a report reads of the print window it was started from: the
// label start and dates of its entry fields, the person chosen in its item
// combination box and its print check boxes, read from the window's controls
// before printing starts.
#include "itemview_fixture.h"
#include "klvitemcombo.h"
#include "report_fixture.h"

namespace reportstest {

using itemviewtest::Control;

// Adds nothing of its own: the database, the view building and the open window come from
// ItemViewTest.
class ViewOptionsTest : public itemviewtest::ItemViewTest {};

TEST_F(ViewOptionsTest, AReportReadsTheControlsOfThePrintWindow) {
  const int32_t clients = 4321;   // the record type the report prints
  const unsigned long printType = itemstest::DefineType(
      dir, "Print Clients", {{FIELD_TYPE_INT, "Across"}, {FIELD_TYPE_DATE, "From"}, {FIELD_TYPE_INT, "City"}});
  Control across{CONTROL_TYPE_ENTRY_FIELD, 10, 100, 60, 20};
  // The special number is the id under which the report later asks for the value, here
  // integerValue(20).
  across.special = 20;
  across.fieldNum = 1;
  across.fieldType = FIELD_TYPE_INT;
  Control from{CONTROL_TYPE_ENTRY_FIELD, 10, 70, 90, 20};
  from.special = 50;
  from.fieldNum = 2;
  from.fieldType = FIELD_TYPE_DATE;
  // The person box of a calendar report's print window (special id 56).
  const unsigned long personType = itemstest::DefineType(dir, "Staff", {{FIELD_TYPE_STRING, "Name"}});
  unsigned long staff[2] = {};
  for (int n = 0; n < 2; ++n) {
    // The scope is needed: the fixture has a newItem() of its own, used below, which would hide
    // the global constant.
    KLVItem* rec = dir.def(personType)->getItem(::newItem, nullptr, nullptr, 0, 0);
    *static_cast<KLVString*>(rec->fieldData(1)) = n == 0 ? "Ann" : "Ben";
    ASSERT_EQ(rec->save(), RC_OK);
    staff[n] = rec->recNum;
    delete rec;
  }
  Control person{CONTROL_TYPE_DEFINEABLE_COMBOBOX, 120, 100, 120, 60};
  person.special = 56;
  // Tells the box which record type to list, so that it offers Ann and Ben.
  person.info1 = static_cast<int>(personType);
  Control city{CONTROL_TYPE_PRINT_CHECKBOX, 10, 40, 100, 20, "City"};
  city.fieldNum = 3;
  city.fieldType = FIELD_TYPE_INT;
  // The second value is the report's record type and the seventh the field. The report looks for
  // this pair when it asks whether a field is switched off.
  city.functionOptions = KLVFunctionOptions(1, clients, 0, 0, 0, 0, F_CITY, 0);
  KLVRecBrowse* window = open(newItem(printType), defineView({across, from, person, city}));
  AGeneralItemView* view = viewOf(window);
  ASSERT_NE(view, nullptr);

  auto* acrossField = dynamic_cast<KLVEntryField*>(view->findSpecialControl(20));
  auto* fromField = dynamic_cast<KLVEntryField*>(view->findSpecialControl(50));
  ASSERT_NE(acrossField, nullptr);
  ASSERT_NE(fromField, nullptr);
  acrossField->setValue(2L);
  KLVDate day(KLVDate::emptyCode);
  day.initToSystemDate();
  fromField->setValue(day);
  auto* people = dynamic_cast<KLVItemComboBox*>(view->findSpecialControl(56));
  ASSERT_NE(people, nullptr);
  // The box fills in the background. Choosing before loadDone is set could miss Ben; if the wait
  // runs out, the check of chosen below reports it.
  ITesting::waitUntil([people] { return people->loadDone.load() != 0; }, 5000);
  bool chosen = false;
  for (unsigned long i = 0; i < people->count(); ++i)
    if (people->itemHandle(i) == staff[1]) people->select(i), chosen = true;
  ASSERT_TRUE(chosen);
  // The check box has no special number to find it by, so the descriptors are tried from 1 on
  // until one holds such a control.
  KLVPrintCheckBox* box = nullptr;
  for (int i = 1; i <= view->numControls() && !box; ++i)
    box = dynamic_cast<KLVPrintCheckBox*>(view->descriptor(i)->control);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text().std(), "City");
  box->deselect();

  ReportBuilder b(dir, static_cast<unsigned long>(clients));
  AItemReport report(b.read());
  // Called after the controls were set, as the report takes its options from what they show.
  report.setOptionsView(view);
  AReportOptions* options = report.options();
  ASSERT_NE(options, nullptr);
  long value = 0;
  ASSERT_TRUE(options->integerValue(20, value));
  EXPECT_EQ(value, 2);
  KLVDate read(KLVDate::emptyCode);
  ASSERT_TRUE(options->dateValue(50, read));
  EXPECT_EQ(read.code, day.code);
  // The person box answers with the record number of the chosen entry, not with its position in
  // the list.
  ASSERT_TRUE(options->integerValue(56, value));
  EXPECT_EQ(value, static_cast<long>(staff[1]));
  // No control has the special number 21, so the answer is false rather than a value of 0.
  EXPECT_FALSE(options->integerValue(21, value));
  ASSERT_EQ(options->printCheckBoxes().size(), 1u);
  // The cleared box stands for F_CITY of this type only, so F_NAME stays switched on.
  EXPECT_EQ(report.isSwitchedOffByPrintCheckBox(static_cast<unsigned long>(clients), F_CITY, 0), 1);
  EXPECT_EQ(report.isSwitchedOffByPrintCheckBox(static_cast<unsigned long>(clients), F_NAME, 0), 0);

  // What the window shows when printing starts counts.
  box->select();
  report.setOptionsView(view);
  EXPECT_EQ(report.isSwitchedOffByPrintCheckBox(static_cast<unsigned long>(clients), F_CITY, 0), 0);
  // A null view takes the options away again, and options() then gives null.
  report.setOptionsView(nullptr);
  EXPECT_EQ(report.options(), nullptr);
}

}  // namespace reportstest
