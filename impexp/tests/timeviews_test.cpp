// The time-management modules' data views in record windows: what their lists
// offer, and pictures of them.
#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <memory>
#include "browse.h"
#include "itemview_fixture.h"
#include "item.h"
#include "klvmodules.h"
#include "timemodules_fixture.h"
#include "testing.h"
#include "picturepath.h"

namespace {

using namespace impexptest;

// The test names the picture alone; the folder comes from the shared helper.
std::string Picture(const char* name) {
  return TestPicturePath(name);
}

// Opens record windows on freshly built module databases, at a fixed scale so that window sizes
// and pictures do not depend on the screen. The fixture keeps the windows and their records until
// TearDown.
class TimeViews : public TimeModuleTest {
protected:
  void SetUp() override {
    // The scales are program-wide, so the old ones are kept here and put back in TearDown.
    hScale = KLVSystemInfo::horizontalScale();
    vScale = KLVSystemInfo::verticalScale();
    KLVSystemInfo::setScaleFactors(1.0, 1.0);
    TimeModuleTest::SetUp();
  }
  void TearDown() override {
    // The windows must close before the next line deletes the records they show.
    windows.clear();
    for (KLVItem* rec : owned) delete rec;
    KLVSystemInfo::setScaleFactors(hScale, vScale);
    TimeModuleTest::TearDown();
  }
  // A window on a new record of type in view viewNum.
  AGeneralItemView* open(unsigned long type, unsigned long viewNum) {
    // The new record is never saved. It is owned by the fixture, since the window gets a plain
    // pointer.
    KLVItem* rec = dir->def(type)->getItem(::newItem, nullptr, nullptr, 0, 0);
    owned.push_back(rec);
    KLVRecView* view = LoadItemView(viewNum, rec->recDef);
    // Only EXPECT can be used here: a failing ASSERT returns without a value, which this
    // function's return type does not allow.
    EXPECT_NE(view, nullptr);
    windows.push_back(itemviewtest::OpenRecordWindow(rec, view, ISize(640, 400)));
    return dynamic_cast<AGeneralItemView*>(windows.back()->currentView());
  }
  // The lines of the item list of control pos, once loaded.
  static std::vector<std::string> lines(AGeneralItemView* view, int pos) {
    auto* combo = dynamic_cast<KLVItemComboBox*>(view->descriptor(pos)->control);
    EXPECT_NE(combo, nullptr);
    if (!combo) return {};
    // Both conditions matter: the list must be filled and its loader finished before the entries
    // are counted. After ten seconds the wait fails.
    EXPECT_TRUE(ITesting::waitUntil([combo] { return combo->loadDone == 1 && !combo->loader.running; }, 10000));
    std::vector<std::string> out;
    for (unsigned long i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).std());
    return out;
  }
  void picture(const char* name) {
    // Lets pending events run, so that the picture shows a painted window.
    ITesting::processEventsFor(20);
    EXPECT_TRUE(ITesting::writePicture(*windows.back(), Picture(name)));
  }

  // These own their windows, while owned below holds plain pointers that TearDown deletes.
  std::vector<std::unique_ptr<KLVRecBrowse>> windows;
  std::vector<KLVItem*> owned;
  double hScale = 1.0, vScale = 1.0;
};

TEST_F(TimeViews, AppointmentListsThePersons) {
  // Records are addressed from n: here n + 1 is the definition and n + 3 its view.
  const unsigned long n = build([&] { return BuildMeetingPlannerModule(g, static_cast<int32_t>(person)); });
  named(person, "Ann Ames");
  AGeneralItemView* view = open(n + 1, n + 3);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(lines(view, 2), std::vector<std::string>{"Ann Ames"});
  picture("appointment-view.png");
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(TimeViews, PhoneMessageListsTakeTheirOwnTypes) {
  const unsigned long n = build([&] { return BuildPhoneMessagesModule(g, static_cast<int32_t>(person)); });
  named(person, "Ann Ames");
  // The three types get one record each with a different name, so a list bound to the wrong type
  // shows the wrong name.
  named(n + 3, "Acme Ltd");
  named(n + 5, "Ina Ives");
  AGeneralItemView* view = open(n + 1, n + 2);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(lines(view, 2), std::vector<std::string>{"Ann Ames"});    // To
  EXPECT_EQ(lines(view, 4), std::vector<std::string>{"Ina Ives"});    // From
  EXPECT_EQ(lines(view, 6), std::vector<std::string>{"Acme Ltd"});    // Company
  EXPECT_EQ(lines(view, 13), std::vector<std::string>{"Ann Ames"});   // Message Taker
  picture("phone-message-view.png");
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(TimeViews, TheHourListsComeFromTheQuickLists) {
  const unsigned long n = build([&] { return BuildHourTrackerModule(g, static_cast<int32_t>(person)); });
  named(n + 1, "Review");
  named(n + 1, "Design");
  named(n + 4, "Drafting");
  AGeneralItemView* view = open(n + 7, n + 8);
  ASSERT_NE(view, nullptr);
  // Filled at once, without a loader.
  for (int pos : {8, 12}) {
    // This must be checked before lines() is called, which waits for loading to end and would hide
    // a late start.
    auto* combo = dynamic_cast<KLVItemComboBox*>(view->descriptor(pos)->control);
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->loader.isStarted()) << pos;
  }
  // Review was saved first, yet Design leads: the list is in name order, not in record order.
  EXPECT_EQ(lines(view, 8), (std::vector<std::string>{"Design", "Review"}));
  EXPECT_EQ(lines(view, 12), std::vector<std::string>{"Drafting"});
  picture("hour-view.png");
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

}  // namespace
