// The mailing address of an address view, read from the window's controls: a
// push button that copies the address copies what the window shows, unsaved
// edits and all.
#include "iclipbrd.h"
#include "itemview_fixture.h"
#include "klvcontacttext.h"

namespace itemviewtest {

class AddressView : public ItemViewTest {};

TEST_F(AddressView, CopyAddressTakesWhatTheWindowShowsBeforeItIsSaved) {
  const int S = FIELD_TYPE_STRING;
  const unsigned long type = itemstest::DefineType(
      dir, "Mailing", {{S, "Street"}, {S, "City"}, {S, "State"}, {S, "Zip"}, {S, "Country"}});
  const int ids[] = {16, 17, 18, 19, 26};   // lines, city, state, zip, country
  std::vector<Control> controls;
  for (int i = 0; i < 5; ++i) {
    Control c{CONTROL_TYPE_ENTRY_FIELD, 10, 220 - 30 * i, 200, 20};
    c.special = ids[i];
    c.fieldNum = i + 1;
    c.fieldType = S;
    controls.push_back(c);
  }
  Control copy{CONTROL_TYPE_PUSHBUTTON, 250, 10, 120, 24, "Copy Address"};
  copy.functionOptions = KLVFunctionOptions(55, 0, 0, 0, 0, 0, 0, 0);
  controls.push_back(copy);
  KLVItem* rec = newItem(type);
  *static_cast<KLVString*>(rec->fieldData(1)) = "1 Old Road";
  AGeneralItemView* view = viewOf(open(rec, defineView(controls)));
  ASSERT_NE(view, nullptr);
  const char* typed[] = {"2 New Lane", "Springfield", "IL", "62701", "USA"};
  for (int i = 0; i < 5; ++i) {
    KLVControl* field = view->findSpecialControl(ids[i]);
    ASSERT_NE(field, nullptr) << ids[i];
    field->controlWindow()->setText(typed[i]);
  }
  IClipboard::setText("");
  ITesting::sendCommand(*view->viewWindow, view->descriptor(6)->control->controlWindow()->id());
  EXPECT_EQ(IClipboard::text().std(), "2 New Lane\nSpringfield, IL 62701\nUSA");
  EXPECT_EQ(static_cast<KLVString*>(rec->fieldData(1))->std(), "1 Old Road");   // nothing was saved
  EXPECT_TRUE(shownTexts().empty());
}

}  // namespace itemviewtest
