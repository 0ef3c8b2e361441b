// A container's vertical scroll bar under the user's drags: let go at its very
// bottom or top it reports that end; a container whose objects are a run of a
// longer list shows a bar of the whole list, scrolls the run while the rows
// asked for are held and asks for the rows that are not.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "icontainer.h"
#include "iframe.h"
#include "scrollbarshown.h"
#include "testing.h"

namespace {

struct Row : ICnrObj {
  explicit Row(int n) { iconText = ("Row " + std::to_string(n)).c_str(); }
};

const char* PlaceName(IContainer::DeltaPlace p) {
  switch (p) {
    case IContainer::nearBottom: return "nearBottom";
    case IContainer::nearTop: return "nearTop";
    case IContainer::atTop: return "atTop";
    case IContainer::atBottom: return "atBottom";
  }
  return "?";
}

// A rows view of rows 0 to count - 1 in a shown frame, its reports kept.
struct Rows {
  explicit Rows(int count) {
    frame.show();
    container = new IContainer(0x4701, &frame, &frame, IRectangle(0, 0, 300, 200),
                               IWindow::visible | IWindow::tabStop, true);
    for (int n = 0; n < count; ++n) container->addObject(new Row(n));
    container->setQueryDelta(20);
    container->deltaReached = [this](IContainer::DeltaPlace p) { places.push_back(PlaceName(p)); };
    container->positionReached = [this](unsigned long row) { positions.push_back(row); };
    ITesting::processEventsFor(50);
  }
  ~Rows() { delete container; }
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  // The thumb dragged to a share of its run and let go there.
  void drag(double share) {
    ASSERT_TRUE(ITesting::dragVerticalThumb(*container, share));
    ITesting::processEventsFor(20);
  }
  // The text of the row shown at the top.
  std::string topRow() {
    for (long y = container->size().height() - 1; y > 0; --y)
      if (ICnrObj* obj = container->objectUnder(IPoint(20, y))) return obj->text().std();
    return "";
  }
  ITesting::ScrollBarShown bar() {
    ITesting::ScrollBarShown shown;
    EXPECT_TRUE(ITesting::verticalScrollBar(*container, shown));
    return shown;
  }

  IFrameWindow frame{0x4700, nullptr, nullptr, IRectangle(0, 0, 300, 200)};
  IContainer* container;
  std::vector<std::string> places;
  std::vector<unsigned long> positions;
};

}  // namespace

// The objects' own bar: a drag within it reports nothing until it is let go;
// let go at the bottom it reports the very bottom, at the top the very top.
TEST(ContainerScrollBar, TheThumbLetGoAtAnEndReportsThatEnd) {
  Rows rows(100);
  const ITesting::ScrollBarShown before = rows.bar();
  EXPECT_EQ(before.maximum + before.pageStep, 100);
  rows.drag(1);
  EXPECT_EQ(rows.places, std::vector<std::string>{"atBottom"});
  EXPECT_EQ(rows.bar().value, rows.bar().maximum);
  rows.places.clear();
  rows.drag(0);
  EXPECT_EQ(rows.places, std::vector<std::string>{"atTop"});
  // Let go in the middle, within the rows held: nothing to load.
  rows.places.clear();
  rows.drag(0.5);
  EXPECT_TRUE(rows.places.empty()) << rows.places.front();
  EXPECT_TRUE(rows.positions.empty());
}

// Rows 0 to 99 held as rows 400 to 499 of 2,000: the bar spans the 2,000 and
// stands at 400; a drag within the run scrolls it, a drag beyond asks for the
// row, the ends report the ends.
TEST(ContainerScrollBar, AWholeListsBarAsksForTheRowsNotHeld) {
  Rows rows(100);
  rows.container->setWholeList(2000, 400);
  ITesting::processEventsFor(20);
  EXPECT_EQ(rows.container->wholeListCount(), 2000u);
  ITesting::ScrollBarShown bar = rows.bar();
  EXPECT_EQ(bar.maximum + bar.pageStep, 2000);
  EXPECT_EQ(bar.value, 400);

  // To about row 1000: not held, asked for.
  rows.drag(0.5);
  ASSERT_EQ(rows.positions.size(), 1u);
  EXPECT_NEAR(static_cast<double>(rows.positions[0]), (2000 - bar.pageStep) / 2.0, 40);
  EXPECT_TRUE(rows.places.empty());

  // Within the run: scrolled there, nothing asked.
  rows.positions.clear();
  rows.container->scrollToPosition(430);
  EXPECT_EQ(rows.bar().value, 430);
  EXPECT_EQ(rows.topRow(), "Row 30");

  // The ends.
  rows.drag(1);
  EXPECT_EQ(rows.places, std::vector<std::string>{"atBottom"});
  rows.places.clear();
  rows.drag(0);
  EXPECT_EQ(rows.places, std::vector<std::string>{"atTop"});
  EXPECT_TRUE(rows.positions.empty());

  // A count no larger than the rows held: the objects' own bar again.
  rows.container->setWholeList(100, 0);
  ITesting::processEventsFor(20);
  EXPECT_EQ(rows.container->wholeListCount(), 0u);
  bar = rows.bar();
  EXPECT_EQ(bar.maximum + bar.pageStep, 100);
}
