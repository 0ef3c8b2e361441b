// What a user sees of the upgraded forms: the 1.10 Action and Appointment
// windows, a rebuilt link list, and the rebuilt listing reports printed over a
// few records.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include "browse.h"
#include "item.h"
#include "itemview_fixture.h"
#include "report_fixture.h"
#include "testing.h"
#include "v110_fixture.h"

namespace {

using namespace impexptest;

// Each test starts from data that was aged and then upgraded from version 106, so whatever it
// opens or prints has been through the upgrade. The tests open windows on new records and count
// the controls of the stored views, or add a few records, print a listing and look for their texts
// among those drawn. Windows and their records are kept in the fixture until TearDown.
class UpgradedForms : public V110Upgrade {
protected:
  void SetUp() override {
    // The scale is kept and set to 1.0 before anything is built, so that pictures come out at the
    // same size whatever the display; TearDown puts it back.
    hScale = KLVSystemInfo::horizontalScale();
    vScale = KLVSystemInfo::verticalScale();
    KLVSystemInfo::setScaleFactors(1.0, 1.0);
    V110Upgrade::SetUp();
    age();
    ASSERT_EQ(upgrade("106"), RC_OK);
    messages();
  }
  void TearDown() override {
    // The windows show the records in owned, so they must go before the records are deleted.
    windows.clear();
    for (KLVItem* rec : owned) delete rec;
    V110Upgrade::TearDown();
    KLVSystemInfo::setScaleFactors(hScale, vScale);
  }
  // A window on a new record of the type, in the view named so, written to
  // a picture; the number of its controls.
  int picture(const char* type, const char* viewName, const char* file) {
    KLVItem* rec = dir->def(num(type, ITEMDEF_ITEM_TYPE))->getItem(::newItem, nullptr, nullptr, 0, 0);
    // Handed to the fixture before the view is looked up, so the early return below does not leak
    // the record.
    owned.push_back(rec);
    KLVRecView* view = LoadItemView(num(viewName, VIEW_ITEM_TYPE), rec->recDef);
    EXPECT_NE(view, nullptr) << viewName;
    if (!view) return 0;
    windows.push_back(itemviewtest::OpenRecordWindow(rec, view, ISize(640, 400)));
    ITesting::processEventsFor(20);
    EXPECT_TRUE(ITesting::writePicture(*windows.back(), (reportstest::PictureDir() / file).string()));
    // The count comes from the view record read again, not from the open window; 0 when it cannot
    // be read, which no caller expects.
    std::unique_ptr<AItemViewItem> stored(read<AItemViewItem>(num(viewName, VIEW_ITEM_TYPE)));
    return stored ? stored->controls.numItems : 0;
  }
  // Each pair is a field number and its text; fields not named are not set.
  unsigned long add(const char* type, std::vector<std::pair<unsigned long, const char*>> fields) {
    GetRecByNum(g, 0, static_cast<int>(num(type, ITEMDEF_ITEM_TYPE)), 0);
    for (const auto& [f, text] : fields) SetField(g, f, text, "", "");
    return SaveRec(g, "");
  }
  reportstest::PrintResult print(const char* report, const char* type, const char* pdf) {
    AItemReport printed(ReadReportRecord(num(report, REPORT_ITEM_TYPE)));
    KLVItemSearch search(0, num(type, ITEMDEF_ITEM_TYPE), "", nullptr, 0);
    // printed holds only the addresses of search and options, so both must live until PrintToPdf
    // returns.
    printed.search = &search;
    reportstest::FakeOptions options;
    printed.optionsView = &options;
    return reportstest::PrintToPdf(printed, pdf);
  }
  static bool drawn(const reportstest::PrintResult& r, const std::string& text) {
    // The text must lie within one drawn piece: words split over two pieces are not found.
    const auto texts = reportstest::Texts(r);
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(text) != std::string::npos; });
  }

  std::vector<std::unique_ptr<KLVRecBrowse>> windows;
  std::vector<KLVItem*> owned;
  double hScale = 1.0, vScale = 1.0;
};

TEST_F(UpgradedForms, TheWindowsOfTheNewVersion) {
  // The last control, 13 here and 12 for the appointment, is the button that opens the event
  // details list.
  EXPECT_EQ(picture("Action", "Action", "upgraded-action.png"), 13);
  EXPECT_EQ(picture("Appointment", "Appointment", "upgraded-appointment.png"), 12);
  EXPECT_EQ(picture("Business", "Business Actions List", "upgraded-business-actions-list.png"), 3);
}

TEST_F(UpgradedForms, TheRebuiltListingsPrint) {
  add("Issue", {{2, "03/01/1996"}, {3, "Spring"}, {4, "12"}, {5, "3"}});
  // Leaves out the fields that the first record fills, so the listing also has to print a record
  // with gaps.
  add("Issue", {{3, "Summer"}, {6, "Special issue"}});
  const auto librarian = print("Librarian Listing", "Issue", "upgraded-librarian-listing.pdf");
  ASSERT_EQ(librarian.rc, 0);
  EXPECT_TRUE(drawn(librarian, "Librarian Listing Report"));
  EXPECT_TRUE(drawn(librarian, "Spring"));
  EXPECT_TRUE(drawn(librarian, "Special issue"));
  reportstest::PdfPicture(librarian.pdf, "upgraded-librarian-listing");

  add("Action", {{3, "04/02/1996"}, {7, "Call the printer"}, {8, "About the proofs"}});
  add("Action", {{7, "Order paper"}});
  const auto toDo = print("To Do Listing", "Action", "upgraded-todo-listing.pdf");
  ASSERT_EQ(toDo.rc, 0);
  EXPECT_TRUE(drawn(toDo, "To Do Listing Report"));
  EXPECT_TRUE(drawn(toDo, "Call the printer"));
  EXPECT_TRUE(drawn(toDo, "Order paper"));
  reportstest::PdfPicture(toDo.pdf, "upgraded-todo-listing");
}

}  // namespace
