// Frame tool bars, rulers and view ports of the window layer.
#include <gtest/gtest.h>
#include <vector>
#include "icanvas.h"
#include "iframe.h"
#include "iruler.h"
#include "itoolbar.h"
#include "iviewport.h"
#include "testing.h"

namespace {
std::vector<unsigned long> Ids(const IToolBar& bar) {
  std::vector<unsigned long> ids;
  for (IWindow* w : bar.windows()) ids.push_back(w->id());
  return ids;
}

class Recorder : public IScrollHandler {
public:
  std::vector<IScrollEvent::Kind> kinds;
  std::vector<long> positions;

protected:
  bool record(IScrollEvent& e) {
    kinds.push_back(e.kind());
    positions.push_back(e.position());
    return false;
  }
  bool lineDown(IScrollEvent& e) override { return record(e); }
  bool lineRight(IScrollEvent& e) override { return record(e); }
  bool scrollBoxTrack(IScrollEvent& e) override { return record(e); }
  bool scrollBoxPosition(IScrollEvent& e) override { return record(e); }
  bool scrollEnd(IScrollEvent& e) override { return record(e); }
};
}  // namespace

TEST(ToolBar, ButtonsGoToTheFrontOrTheEndAndComeOff) {
  IFrameWindow frame(9000, nullptr, nullptr, IRectangle(100, 100, 500, 400));
  IToolBar bar(9001, &frame);
  IToolBar grouped(9002, &bar, true);
  std::vector<IToolBarButton*> buttons;
  for (unsigned long id : {11ul, 12ul, 13ul, 14ul}) buttons.push_back(new IToolBarButton(id, &bar, &bar));
  EXPECT_TRUE(bar.windows().empty());   // made, not put on the bar
  bar.addAsLast(buttons[1]).addAsLast(buttons[2], true).addAsFirst(buttons[0]);
  EXPECT_EQ(Ids(bar), (std::vector<unsigned long>{11, 12, 13}));
  EXPECT_TRUE(bar.startsGroup(buttons[2]));
  EXPECT_FALSE(bar.startsGroup(buttons[1]));
  EXPECT_TRUE(bar.remove(buttons[1]));
  EXPECT_FALSE(bar.remove(buttons[1]));
  EXPECT_FALSE(bar.contains(buttons[1]));
  EXPECT_EQ(Ids(bar), (std::vector<unsigned long>{11, 13}));
  // Putting a window on again moves it rather than doubling it.
  bar.addAsLast(buttons[0]);
  EXPECT_EQ(Ids(bar), (std::vector<unsigned long>{13, 11}));
  grouped.addAsLast(buttons[3]);
  EXPECT_EQ(Ids(grouped), (std::vector<unsigned long>{14}));
  frame.show();
  ITesting::processEventsFor(5);
  EXPECT_TRUE(buttons[3]->isVisible());
  EXPECT_FALSE(buttons[1]->isVisible());
  for (IToolBarButton* b : buttons) delete b;
}

TEST(Ruler, TicksLieAlongTheShaft) {
  IFrameWindow frame(9010, nullptr, nullptr, IRectangle(100, 100, 500, 400));
  IRuler across(9011, &frame, &frame, 10, 0, IRectangle(0, 0, 300, 30));
  IRuler down(9012, &frame, &frame, 10, 0, IRectangle(0, 30, 30, 300), IRuler::visible | IRuler::vertical);
  across.setTicks(IRuler::scale1, 20, 16);
  down.setTicks(IRuler::scale2, 12, 10);
  across.moveShaftTo(IPoint(5, 0));
  down.moveShaftTo(IPoint(0, 7));
  EXPECT_EQ(across.tickPosition(3), IPoint(53, 0));
  EXPECT_EQ(down.tickPosition(3), IPoint(0, 37));
  EXPECT_EQ(down.tickCount(IRuler::scale2), 12ul);
  across.setTickText(2, "1").setTickLength(2, 12);
  EXPECT_EQ(across.tickText(2).std(), "1");
  EXPECT_EQ(across.tickLength(2), 12ul);
  across.setTickLength(99, 5);   // beyond the scale: nothing
  EXPECT_EQ(across.tickLength(99), 0ul);
  // A new scale starts with empty ticks.
  across.setTicks(IRuler::scale1, 20, 16);
  EXPECT_EQ(across.tickText(2).std(), "");
  EXPECT_EQ(across.armSize(), ISize());
}

TEST(ViewPort, ScrollsALargerWindowAndTellsItsHandlers) {
  IFrameWindow frame(9020, nullptr, nullptr, IRectangle(100, 100, 400, 300));
  IViewPort port(9021, &frame, &frame);
  ICanvas canvas(9022, &port, &frame);
  port.setViewWindow(&canvas);
  frame.setClient(&port);
  frame.show();
  ITesting::processEventsFor(5);
  // Never smaller than the port.
  EXPECT_EQ(port.viewWindowSize(), port.size());
  EXPECT_EQ(port.viewWindowDrawRectangle(), IRectangle(IPoint(), port.size()));
  port.setViewWindowSize(ISize(1000, 800));
  ITesting::processEventsFor(5);
  EXPECT_EQ(port.viewWindowSize(), ISize(1000, 800));
  EXPECT_GT(port.horizontalScrollBarHeight(), 0);

  Recorder recorder;
  recorder.handleEventsFor(&port);
  port.scrollViewHorizontallyTo(40);
  port.scrollViewVerticallyTo(25);
  const IRectangle shown = port.viewWindowDrawRectangle();
  EXPECT_EQ(shown.left(), 40);
  EXPECT_EQ(shown.top(), 800 - 25);
  ASSERT_FALSE(recorder.kinds.empty());
  EXPECT_EQ(recorder.kinds.front(), IScrollEvent::scrollBoxTrack);
  EXPECT_EQ(recorder.positions.front(), 40);
  recorder.stopHandlingEventsFor(&port);
}
