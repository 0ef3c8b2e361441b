// Geometry of the design surface: the view frame and margins, the status
// line in inches and centimetres, the tick grid and the rulers.
#include "design_fixture.h"
#include "iruler.h"

namespace designtest {

// Checks how the design surface turns pixels into a frame, status texts and ruler ticks. Each test
// opens a view through the fixture, which sets the scale to 1.0 and scaling off, so the pixel
// numbers hold as written. The frame stands 30 pixels inside the design window, and that margin
// comes back in the status and scrolling sums. The ruler tests first set the tick grid for a unit
// mode and a screen size, then update the rulers in the same mode, and only then read ticks, shaft
// and range.
TEST_F(DesignTest, NewViewFillsTheDesignWindowLessItsMargins) {
  open(0);
  ADesignView* v = view();
  const ISize design = v->designWindow()->size();
  EXPECT_EQ(v->viewFrameRect.width(), design.width() - 60);
  EXPECT_EQ(v->viewFrameRect.height(), design.height() - 60);
  EXPECT_EQ(v->viewFrameRect.left(), 30);
  // Coordinates grow upwards: with the top 30 below the window's height and the frame 60 shorter
  // than the window, the lower margin is 30 too.
  EXPECT_EQ(v->viewFrameRect.top(), design.height() - 30);
  EXPECT_EQ(record()->width.value, v->viewFrameRect.width());
  EXPECT_EQ(record()->height.value, v->viewFrameRect.height());
  EXPECT_EQ(record()->recNum, 0ul);
  // A new view carries a new item definition of its own.
  ASSERT_NE(record()->defItem, nullptr);
  EXPECT_EQ(record()->defItem->recNum, 0ul);
}

TEST_F(DesignTest, LargeViewMakesTheDesignWindowScroll) {
  open(defineView({}, 2000, 1500));
  const ISize client = window->clientViewPort->size();
  const ISize design = view()->designWindow()->size();
  // The margins are added on both sides: 2000 + 60 and 1500 + 60.
  EXPECT_EQ(design, ISize(2060, 1560));
  EXPECT_GT(design.width(), client.width());
  EXPECT_EQ(window->clientViewPort->viewWindowSize(), design);
  // A view smaller than the client area does not shrink the design window below it.
  open(defineView({}, 100, 80));
  EXPECT_EQ(view()->designWindow()->size(), window->clientViewPort->size());
}

TEST_F(DesignTest, StatusLineShowsTheSelectionRelativeToTheFrame) {
  open(defineView({{CONTROL_TYPE_TEXT, 0, 0, 100, 20, "Corner"}}));
  ADesignView* v = view();
  window->updateSelectionStatus();
  // Nothing selected: the view frame, its left edge at the 30 pixel margin.
  EXPECT_EQ(window->statusUpperText().std().substr(0, 6), "(0.48,");

  window->surfaceHandler->selectControlWindows(v, v->mainWindowOf(1));
  window->updateSelectionStatus();
  // The 30 pixel margin shown as 0.48 inch means 62.5 pixels to the inch, so 100 x 20 pixels give
  // 1.60 x 0.32. The control at 0,0 reads as 0.00 because the margin is taken off once a control
  // is selected.
  EXPECT_EQ(window->statusUpperText().std(), "(0.00,0.00):(1.60,0.32)");
  EXPECT_EQ(window->statusLowerText().std(), "WxH: 1.60x0.32  inch");

  window->customCommand(DESIGN_MSG_UNIT_MODE, DESIGN_UNITS_LOMETRIC);
  // The same size times 2.54: 1.60 gives 4.06 and 0.32 gives 0.81.
  EXPECT_EQ(window->statusLowerText().std(), "WxH: 4.06x0.81  cm");
  EXPECT_EQ(v->unitMode, DESIGN_UNITS_LOMETRIC);
}

TEST_F(DesignTest, TickGridOfAScreen) {
  open(defineView({}));
  struct Case {
    int mode;
    int countX, pixelsX, countY, pixelsY;
  };
  // The grid reaches beyond the screen in both directions: 42 ticks of 32 pixels make 1344 for a
  // width of 1024, and 72 ticks of 12 make 864 for a height of 768.
  const Case cases[] = {{DESIGN_UNITS_LOENGLISH, 42, 32, 34, 32}, {DESIGN_UNITS_LOMETRIC, 93, 12, 72, 12}};
  for (const Case& c : cases) {
    view()->setupTickGridForScreen(c.mode, ISize(1024, 768));
    EXPECT_EQ(view()->tickCountX, c.countX) << c.mode;
    EXPECT_EQ(view()->tickPixelsX, c.pixelsX) << c.mode;
    EXPECT_EQ(view()->tickCountY, c.countY) << c.mode;
    EXPECT_EQ(view()->tickPixelsY, c.pixelsY) << c.mode;
  }
}

TEST_F(DesignTest, RulersNumberEveryWholeUnit) {
  open(defineView({}, 300, 200));
  ADesignView* v = view();
  struct Case {
    int mode;
    unsigned long shortTick;
  };
  for (const Case& c : {Case{DESIGN_UNITS_LOENGLISH, 10}, Case{DESIGN_UNITS_LOMETRIC, 8}}) {
    v->setupTickGridForScreen(c.mode, ISize(1024, 768));
    v->updateHorizontalRuler(window->horizontalRuler, c.mode);
    v->updateVerticalRuler(window->verticalRuler, c.mode);
    for (IRuler* ruler : {window->horizontalRuler, window->verticalRuler}) {
      ADesignView::TickRange range =
          ruler == window->horizontalRuler ? v->getHorizontalTickRange(ruler) : v->getVerticalTickRange(ruler);
      EXPECT_LE(range.first, 0);
      for (unsigned long i = 0; i < 6; ++i) {
        // k counts half units from the zero tick. Even ticks are long and carry k / 2, so k = 4
        // reads "2"; odd ones are short and blank. A negative odd k leaves the remainder -1, which
        // still counts as odd here.
        const long k = static_cast<long>(i) + range.first - range.zero;
        EXPECT_EQ(ruler->tickLength(i), k % 2 == 0 ? 12ul : c.shortTick) << c.mode << " tick " << i;
        EXPECT_EQ(ruler->tickText(i).std(), k % 2 == 0 ? std::to_string(k / 2) : "") << c.mode << " tick " << i;
      }
    }
  }
  // In inches the horizontal ruler treats all its ticks, in centimetres only
  // those of its range.
  auto treated = [](IRuler* ruler) {
    int n = 0;
    for (unsigned long i = 0; i < ruler->tickCount(IRuler::scale1); ++i) n += ruler->tickLength(i) != 0;
    return n;
  };
  v->setupTickGridForScreen(DESIGN_UNITS_LOENGLISH, ISize(1024, 768));
  v->updateHorizontalRuler(window->horizontalRuler, DESIGN_UNITS_LOENGLISH);
  EXPECT_EQ(treated(window->horizontalRuler), 42);
  v->setupTickGridForScreen(DESIGN_UNITS_LOMETRIC, ISize(1024, 768));
  v->updateHorizontalRuler(window->horizontalRuler, DESIGN_UNITS_LOMETRIC);
  const ADesignView::TickRange range = v->getHorizontalTickRange(window->horizontalRuler);
  // The range's last tick is exclusive, so the difference is the number of ticks given a length.
  EXPECT_EQ(treated(window->horizontalRuler), range.last - range.first);
  EXPECT_LT(range.last - range.first, 93);
}

TEST_F(DesignTest, HorizontalRulerFollowsScrolling) {
  open(defineView({}, 3000, 200));
  ADesignView* v = view();
  IRuler* ruler = window->horizontalRuler;
  v->setupTickGridForScreen(DESIGN_UNITS_LOENGLISH, ISize(1024, 768));
  const long spacing = v->tickPixelsX;
  v->updateHorizontalRuler(ruler, DESIGN_UNITS_LOENGLISH);
  const long start = ruler->shaftPosition().x();
  const std::string firstNumber = ruler->tickText(0).std();

  // Less than one tick: the shaft moves by as much.
  window->clientViewPort->scrollViewHorizontallyTo(10);
  ITesting::processEventsFor(5);
  v->updateHorizontalRuler(ruler, DESIGN_UNITS_LOENGLISH);
  EXPECT_EQ(ruler->shaftPosition().x(), start - 10);
  // A few whole ticks more: the shaft stands where it did, the numbers change.
  window->clientViewPort->scrollViewHorizontallyTo(10 + 4 * spacing);
  ITesting::processEventsFor(5);
  v->updateHorizontalRuler(ruler, DESIGN_UNITS_LOENGLISH);
  // Only whole ticks may separate the two shaft positions, so the remainder by the spacing must be
  // 0.
  EXPECT_EQ((start - 10 - 4 * spacing - ruler->shaftPosition().x()) % spacing, 0);
  EXPECT_NE(ruler->tickText(0).std(), firstNumber);
  // With a spacing of 32 this is (128 + 10 - 30) / 32 = 3, the fraction dropped; the 30 is the
  // margin left of the frame.
  EXPECT_EQ(v->getHorizontalTickRange(ruler).first, (4 * spacing + 10 - 30) / spacing);
}

}  // namespace designtest
