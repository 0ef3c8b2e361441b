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

// A frame whose client is a view port that scrolls a canvas.
struct PortFrame {
  explicit PortFrame(unsigned long id)
      : frame(id, nullptr, nullptr, IRectangle(100, 100, 400, 300)), port(id + 1, &frame, &frame),
        canvas(id + 2, &port, &frame) {
    port.setViewWindow(&canvas);
    frame.setClient(&port);
  }
  IFrameWindow frame;
  IViewPort port;
  ICanvas canvas;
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
  PortFrame f(9020);
  IViewPort& port = f.port;
  f.frame.show();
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

namespace {
// What a resize handler of the port reads of it as it hears the new size.
class PortReader : public IResizeHandler {
public:
  explicit PortReader(IViewPort& p) : port(p) {}
  IViewPort& port;
  std::vector<ISize> sizes;
  std::vector<IRectangle> shown;
  std::vector<long> barHeights;

protected:
  bool windowResize(IResizeEvent&) override {
    sizes.push_back(port.size());
    shown.push_back(port.viewWindowDrawRectangle());
    barHeights.push_back(port.horizontalScrollBarHeight());
    return false;
  }
};
}  // namespace

// A handler of the port that hears it take another size reads the port as it
// is then: its scroll bars and the part of the scrolled window it shows are
// those of the new size, not of the old one.
TEST(ViewPort, AResizeHandlerReadsThePortLaidOutAtItsNewSize) {
  PortFrame f(9040);
  IViewPort& port = f.port;
  f.frame.show();
  ITesting::processEventsFor(5);
  PortReader reader(port);
  reader.handleEventsFor(&port);
  const struct {
    const char* what;
    ISize scrolled, frame;
  } cases[] = {
      {"larger than the port each way", ISize(1000, 800), ISize(420, 330)},
      {"as large as the port", ISize(150, 120), ISize(360, 280)},
      {"wider than the port only", ISize(900, 10), ISize(300, 200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    port.setViewWindowSize(c.scrolled);
    reader.sizes.clear();
    ITesting::resizeAsUser(f.frame, c.frame);
    ITesting::waitUntil([&] { return !reader.sizes.empty() && reader.sizes.back() == port.size(); }, 2000);
    ITesting::processEventsFor(5);
    ASSERT_FALSE(reader.sizes.empty());
    EXPECT_EQ(reader.sizes.back(), port.size());
    EXPECT_EQ(reader.shown.back(), port.viewWindowDrawRectangle());
    EXPECT_EQ(reader.barHeights.back(), port.horizontalScrollBarHeight());
  }
  reader.stopHandlingEventsFor(&port);
}

namespace {
struct GrowCase {
  const char* what;
  ISize port;                // the frame's size, given as the window manager gives it
  ISize list;                // the growing window's size then
  long sideLeft;             // the left edge of the window beyond the list's right edge
  bool scrollsAcross, scrollsDown;
};
}  // namespace

// The scrolled window holds a view at its top left; the view's list takes the
// port's room beyond the view, and gives up what the label above it leaves it
// when the port is narrower; a window beyond the list's right edge keeps its
// distance to it, the label its place and its coordinates; then the port
// scrolls, each way as far as the list cannot give.
TEST(ViewPort, TheGrowingWindowTakesThePortsRoomAndGivesUpWhatTheOthersLeave) {
  PortFrame f(9030);
  IFrameWindow& frame = f.frame;
  IViewPort& port = f.port;
  ICanvas view(9033, &f.canvas, &frame, IRectangle(0, 0, 300, 200));
  ICanvas list(9034, &view, &frame, IRectangle(IPoint(10, 10), ISize(200, 150)));
  ICanvas label(9035, &view, &frame, IRectangle(IPoint(10, 170), ISize(100, 20)));
  ICanvas side(9036, &view, &frame, IRectangle(IPoint(220, 10), ISize(60, 20)));
  port.setGrowingWindow(&list);
  frame.show();
  ITesting::resizeAsUser(frame, ISize(300, 200));
  ITesting::processEventsFor(5);
  const IRectangle labelAt = label.rect();
  const GrowCase cases[] = {
      {"as large as the view", ISize(300, 200), ISize(200, 150), 220, false, false},
      {"larger", ISize(400, 260), ISize(300, 210), 320, false, false},
      {"narrower", ISize(250, 200), ISize(150, 150), 170, false, false},
      // The scroll bar across takes room the list can give only 10 pixels of.
      {"narrower than the label leaves", ISize(80, 200), ISize(10, 140), 30, true, true},
  };
  for (const GrowCase& c : cases) {
    SCOPED_TRACE(c.what);
    ITesting::resizeAsUser(frame, c.port);
    // The port fits its view once the frame's and its own resize events are
    // through, which takes longer on a busy machine.
    ITesting::waitUntil([&] { return list.size() == c.list && side.position().x() == c.sideLeft; }, 2000);
    EXPECT_EQ(list.size(), c.list);
    EXPECT_EQ(side.position().x(), c.sideLeft);
    EXPECT_EQ(label.rect(), labelAt);
    // The view stays at the top left of the port.
    EXPECT_EQ(IWindow::mapPoint(IPoint(0, view.size().height()), &view, &port), IPoint(0, port.size().height()));
    EXPECT_EQ(port.horizontalScrollBarHeight() > 0, c.scrollsAcross);
    EXPECT_EQ(port.verticalScrollBar()->isVisible(), c.scrollsDown);
  }
  // No window grows any more: the list takes its own size again, the window
  // beyond it its place, though the port has more room.
  ITesting::resizeAsUser(frame, ISize(400, 260));
  ITesting::waitUntil([&] { return list.size() == ISize(300, 210); }, 2000);
  port.setGrowingWindow(nullptr);
  ITesting::processEventsFor(5);
  EXPECT_EQ(list.size(), ISize(200, 150));
  EXPECT_EQ(side.position().x(), 220);
  EXPECT_EQ(label.rect(), labelAt);
}
