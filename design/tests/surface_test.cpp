// The design surface under synthetic mouse and key events: placing, handles,
// resizing, dragging, nudging, Tab, deleting, double clicks.
#include "ibuttons.h"
#include "ioutline.h"
#include "ipointer.h"
#include "klvhandlers.h"
#include "surface_fixture.h"

namespace {
using ITesting::MouseStep;

// Drives the design surface with synthetic input and compares what results: window rectangles,
// selection entries, outlines, stored definitions and the record's changed flag. Mouse steps go to
// the design window at a point, while keys are handed straight to the surface handler. Most tests
// start from the same three controls, whose rectangles are set by hand so that the expected
// numbers can be worked out. Rectangles read left, bottom, right, top, with y growing upwards.
// Where a test checks the changed flag, it clears it first, so that only the gesture under test
// can set it.
class SurfaceTest : public DesignerWindowTest {
protected:
  IWindow* design() const { return view()->designWindow(); }
  ADesignSelectionEntry* entry(IWindow* w) const { return view()->findSelectionEntry(w); }
  IWindow* handle(IWindow* w, int k) const { return IWindow::windowWithHandle(entry(w)->handles[k].handle); }
  // A mouse step at a point of the design window, given to what lies there.
  void at(MouseStep step, const IPoint& p, unsigned long mods = 0) { ITesting::mouse(*design(), step, p, 1, mods); }
  // The centre of a handle, in design-window pixels.
  IPoint centre(IWindow* h) const { return IPoint(h->rect().left() + 3, h->rect().bottom() + 3); }
  bool key(IKeyboardEvent::VirtualKey k, unsigned long mods = 0) {
    IKeyboardEvent e(design(), false, mods, k, 0);
    // The result tells whether the surface took the key, which the tests check separately from
    // what the key changed.
    return static_cast<IKeyboardHandler*>(surface())->dispatchHandlerEvent(e);
  }
  // Two push buttons and a check box, placed by hand.
  void openThree() {
    openDesign({Control{11}, Control{11}, Control{8}});
    controlWindow(1)->moveSizeTo(IRectangle(50, 40, 150, 70));
    controlWindow(2)->moveSizeTo(IRectangle(200, 40, 260, 70));
    controlWindow(3)->moveSizeTo(IRectangle(50, 100, 150, 120));
  }
};

TEST_F(SurfaceTest, HandlesSurroundTheSelectedControl) {
  openThree();
  IWindow* w = controlWindow(1);
  surface()->selectOnlyControl(w);
  // Handles are 6 by 6 and lie just outside the control, from the top row to the bottom row, left
  // to right. For 50, 40, 150, 70 the left column is at 50 - 6 = 44, the right at 150 and the
  // middle at 100 - 3 = 97; the rows are at 70, 55 - 3 = 52 and 40 - 6 = 34.
  const IPoint expected[8] = {{44, 70}, {97, 70}, {150, 70}, {44, 52}, {150, 52}, {44, 34}, {97, 34}, {150, 34}};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(IPoint(entry(w)->handles[k].x, entry(w)->handles[k].y), expected[k]) << k;
    ASSERT_NE(handle(w, k), nullptr);
    EXPECT_EQ(handle(w, k)->id(), 17300u + k);
    EXPECT_EQ(handle(w, k)->rect(), IRectangle(expected[k], ISize(6, 6))) << k;
    EXPECT_TRUE(handle(w, k)->isVisible());
  }
  // Selecting another removes these.
  surface()->selectOnlyControl(controlWindow(2));
  EXPECT_FALSE(entry(w)->isSelected());
  EXPECT_TRUE(entry(controlWindow(2))->isSelected());
}

TEST_F(SurfaceTest, ResizingFollowsThePressedHandleAndNeverTurnsInsideOut) {
  struct Case {
    int handle;
    IPoint to;               // where the pointer goes from the handle's centre
    IRectangle expected;
  };
  // The edges move by the pointer's way from the handle's centre, and only those the handle
  // belongs to. Handle 7 has its centre at 153, 37, so going to 203, 17 adds 50 to the right edge
  // and takes 20 from the bottom. Handle 1 starts at 100, 73: going to 0, 90 raises the top by 17
  // and ignores x. A move that would make an edge cross the opposite one leaves the whole
  // rectangle as it was.
  const Case cases[] = {
      {7, {203, 17}, {50, 20, 200, 70}},
      {7, {20, 37}, {50, 40, 150, 70}},   // past the left edge: the right edge stays right of it
      {0, {37, 83}, {40, 40, 150, 80}},
      {1, {0, 90}, {50, 40, 150, 87}},
      {3, {60, 10}, {63, 40, 150, 70}},
      {6, {97, 60}, {50, 63, 150, 70}},
      {6, {97, 80}, {50, 40, 150, 70}},   // past the top: the bottom stays below it
  };
  for (const Case& c : cases) {
    // Each case opens a new design, so no case starts from the rectangle the one before it left.
    openThree();
    IWindow* w = controlWindow(1);
    surface()->selectOnlyControl(w);
    IWindow* h = handle(w, c.handle);
    at(MouseStep::press, centre(h));
    at(MouseStep::move, c.to);
    // Outline and pointer shape are looked at between move and release, because the outline is
    // gone after the release.
    if (c.handle == 7 && c.to.x() == 203) {
      EXPECT_EQ(IOutlineSpace::shownOn(design()).size(), 1u);
      EXPECT_EQ(IPointer::shownFor(h), IPointer::sizeNWSE);
    }
    // Control 3 is not selected, so if it moves on the release, that is due to the new layout and
    // not to the resize. The distance it moves is added to the expected rectangle.
    const IPoint otherBefore = controlWindow(3)->rect().bottomLeft();
    at(MouseStep::release, c.to);
    // A view frame that grows lays the surface out again: everything moves with it.
    const IPoint shift = controlWindow(3)->rect().bottomLeft() - otherBefore;
    const IRectangle expected(c.expected.left() + shift.x(), c.expected.bottom() + shift.y(),
                              c.expected.right() + shift.x(), c.expected.top() + shift.y());
    EXPECT_EQ(w->rect(), expected) << c.handle << " to " << c.to.x() << "," << c.to.y();
    EXPECT_TRUE(IOutlineSpace::shownOn(design()).empty());
    EXPECT_TRUE(entry(w)->isSelected());
  }
}

TEST_F(SurfaceTest, AResizeIsStoredAndMarksTheView) {
  openThree();
  IWindow* w = controlWindow(1);
  surface()->selectOnlyControl(w);
  viewRecord()->ramFlags &= ~RECFLAG_CHANGED;
  IWindow* h = handle(w, 7);
  at(MouseStep::press, centre(h));
  // Released where it was pressed, the handle has moved by nothing, so neither the rectangle nor
  // the changed flag may be touched.
  at(MouseStep::release, centre(h));
  EXPECT_EQ(w->rect(), IRectangle(50, 40, 150, 70));
  EXPECT_FALSE(viewRecord()->ramFlags & RECFLAG_CHANGED);
  at(MouseStep::press, centre(h));
  // The handle's centre is at 153, 37, so this is 20 pixels to the right and the width goes from
  // 100 to 120, in the window and in the definition alike.
  at(MouseStep::move, IPoint(173, 37));
  at(MouseStep::release, IPoint(173, 37));
  EXPECT_EQ(w->rect().width(), 120);
  EXPECT_EQ(definition(1)->width.value, 120);
  EXPECT_TRUE(viewRecord()->ramFlags & RECFLAG_CHANGED);
}

TEST_F(SurfaceTest, TheViewFrameNeverShrinksInsideItsControlsAndSeveralControlsDoNotResize) {
  openThree();
  IWindow* frame = view()->viewFrame;
  surface()->selectOnlyControl(frame);
  const IRectangle before = frame->rect();
  IWindow* right = handle(frame, 4);
  at(MouseStep::press, centre(right));
  // Handle 4 is the middle one on the right side. Control 2 reaches to x = 260, so a right edge
  // near 100 would cut through it, and the resize is refused as a whole.
  at(MouseStep::move, IPoint(100, centre(right).y()));
  at(MouseStep::release, IPoint(100, centre(right).y()));
  EXPECT_EQ(frame->rect(), before) << "the controls reach beyond x = 100";

  // A second control toggled in: handles show but do not resize.
  surface()->selectOnlyControl(controlWindow(1));
  // The point lies inside control 2, which spans 200 to 260 and 40 to 70. With the control key
  // held, the press adds it to the selection instead of replacing control 1.
  at(MouseStep::press, IPoint(210, 50), IMouseEvent::ctrlFlag);
  at(MouseStep::release, IPoint(210, 50), IMouseEvent::ctrlFlag);
  EXPECT_TRUE(entry(controlWindow(1))->isSelected());
  EXPECT_TRUE(entry(controlWindow(2))->isSelected());
  IWindow* h = handle(controlWindow(1), 7);
  at(MouseStep::press, centre(h));
  at(MouseStep::move, IPoint(250, 10));
  at(MouseStep::release, IPoint(250, 10));
  EXPECT_EQ(controlWindow(1)->rect(), IRectangle(50, 40, 150, 70));
  EXPECT_TRUE(ITesting::writePicture(*window, PicturePath("surface-selection.png")));
}

TEST_F(SurfaceTest, ArrowsNudgeTheSelectionAndStoreIt) {
  openThree();
  // With nothing to move, the surface does not take the key. With the view frame selected, as
  // below, it takes the key but moves nothing.
  EXPECT_FALSE(key(IKeyboardEvent::left)) << "nothing selected";
  surface()->selectOnlyControl(view()->viewFrame);
  const IRectangle frameBefore = view()->viewFrame->rect();
  EXPECT_TRUE(key(IKeyboardEvent::left));
  EXPECT_EQ(view()->viewFrame->rect(), frameBefore);

  IWindow* w = controlWindow(1);
  surface()->selectOnlyControl(w);
  viewRecord()->ramFlags &= ~RECFLAG_CHANGED;
  struct Case {
    IKeyboardEvent::VirtualKey key;
    long dx, dy;
  };
  // The offsets are totals from the starting rectangle, not single steps: left gives -1, 0, then
  // up gives -1, 1. Each arrow moves by one pixel, and the five together end one pixel below the
  // start.
  const Case cases[] = {{IKeyboardEvent::left, -1, 0}, {IKeyboardEvent::up, -1, 1}, {IKeyboardEvent::right, 0, 1},
                        {IKeyboardEvent::down, 0, 0}, {IKeyboardEvent::down, 0, -1}};
  for (const Case& c : cases) {
    EXPECT_TRUE(key(c.key));
    EXPECT_EQ(w->rect(), IRectangle(50 + c.dx, 40 + c.dy, 150 + c.dx, 70 + c.dy));
  }
  // Stored as the window stands, in design-window pixels.
  EXPECT_EQ(definition(1)->xPos.value, 50);
  EXPECT_EQ(definition(1)->yPos.value, 39);
  EXPECT_TRUE(viewRecord()->ramFlags & RECFLAG_CHANGED);
  // The handles follow the nudge: the top edge is now at 69, so the top left handle stands at 44,
  // 69.
  EXPECT_EQ(IPoint(entry(w)->handles[0].x, entry(w)->handles[0].y), IPoint(44, 69));
}

TEST_F(SurfaceTest, TabRunsThroughTheControlsThenTheViewFrame) {
  openThree();
  IWindow* frame = view()->viewFrame;
  // Nothing is selected at first, so the first Tab takes the view frame. After the last control
  // the run wraps round to the frame, from where the back tab leads to control 3 again.
  std::vector<IWindow*> order = {frame, controlWindow(1), controlWindow(2), controlWindow(3), frame};
  for (IWindow* expected : order) {
    EXPECT_TRUE(key(IKeyboardEvent::tab));
    EXPECT_EQ(view()->getSoleSelectedEntry(view()->selectionList)->mainWindow, expected);
  }
  EXPECT_TRUE(key(IKeyboardEvent::backTab));
  EXPECT_EQ(view()->getSoleSelectedEntry(view()->selectionList)->mainWindow, controlWindow(3));
  // Several selected: Tab goes to the view frame.
  surface()->toggleControlSelection(controlWindow(1));
  EXPECT_TRUE(key(IKeyboardEvent::tab));
  EXPECT_EQ(view()->getSoleSelectedEntry(view()->selectionList)->mainWindow, frame);
}

TEST_F(SurfaceTest, DeleteRemovesTheSelectedControlsButNeverTheViewFrame) {
  openThree();
  surface()->selectOnlyControl(view()->viewFrame);
  // The key counts as handled although nothing is deleted, so the returned value alone does not
  // tell whether a control went.
  EXPECT_TRUE(key(IKeyboardEvent::deleteKey));
  EXPECT_EQ(viewRecord()->controls.numItems, 3);
  viewRecord()->ramFlags &= ~RECFLAG_CHANGED;
  IWindow* kept = controlWindow(2);
  surface()->selectOnlyControl(controlWindow(1));
  surface()->toggleControlSelection(controlWindow(3));
  EXPECT_TRUE(key(IKeyboardEvent::deleteKey));
  // Deleting does not close up the numbers: control 2 is still found as number 2, in the same
  // window. The selection list does shrink, to the view frame and the control kept, which is then
  // its second item.
  EXPECT_EQ(view()->mainWindowOf(1), nullptr);
  EXPECT_EQ(view()->mainWindowOf(3), nullptr);
  EXPECT_EQ(view()->mainWindowOf(2), kept);
  EXPECT_EQ(view()->selectionList.numItems(), 2);
  EXPECT_EQ(view()->selectionList.item(2)->window, kept);
  EXPECT_TRUE(viewRecord()->ramFlags & RECFLAG_CHANGED);
}

TEST_F(SurfaceTest, DraggingMovesTheSelectionAndStoresIt) {
  openThree();
  surface()->selectOnlyControl(controlWindow(1));
  surface()->toggleControlSelection(controlWindow(3));
  viewRecord()->ramFlags &= ~RECFLAG_CHANGED;
  // The press falls on control 1, which is already selected, so the selection of two stays and
  // both are dragged.
  at(MouseStep::press, IPoint(60, 50));
  at(MouseStep::move, IPoint(75, 45));
  at(MouseStep::move, IPoint(90, 40));
  // One outline surrounds the whole selection. Controls 1 and 3 together span 50, 40, 150, 120,
  // and the pointer has gone 30 right and 10 down from 60, 50, which gives 80, 30, 180, 110. The
  // windows themselves are checked after the release.
  EXPECT_EQ(IOutlineSpace::shownOn(design()), (std::vector<IRectangle>{IRectangle(80, 30, 180, 110)}));
  EXPECT_TRUE(ITesting::writePicture(*window, PicturePath("surface-drag.png")));
  at(MouseStep::release, IPoint(90, 40));
  EXPECT_EQ(controlWindow(1)->rect(), IRectangle(80, 30, 180, 60));
  EXPECT_EQ(controlWindow(3)->rect(), IRectangle(80, 90, 180, 110));
  EXPECT_EQ(definition(1)->xPos.value, 80);
  EXPECT_EQ(definition(3)->yPos.value, 90);
  EXPECT_TRUE(viewRecord()->ramFlags & RECFLAG_CHANGED);
  // Released where pressed: nothing moves.
  at(MouseStep::press, IPoint(90, 40));
  at(MouseStep::release, IPoint(90, 40));
  EXPECT_EQ(controlWindow(1)->rect(), IRectangle(80, 30, 180, 60));
}

TEST_F(SurfaceTest, ClicksSelectAndLiveControlsStayStill) {
  openThree();
  at(MouseStep::press, IPoint(60, 105));
  at(MouseStep::release, IPoint(60, 105));
  auto* check = dynamic_cast<ISettingButton*>(controlWindow(3));
  ASSERT_NE(check, nullptr);
  // The click lands on a real check box, yet the surface uses it to select the control, and the
  // check box must not switch.
  EXPECT_FALSE(check->isSelected());
  EXPECT_EQ(view()->getSoleSelectedEntry(view()->selectionList)->mainWindow, controlWindow(3));
  // Outside the view frame: nothing stays selected.
  const IRectangle f = view()->viewFrame->rect();
  // (left of it, where the window shows the design whatever its font's height)
  at(MouseStep::press, IPoint(f.left() - 10, f.bottom() + 10));
  at(MouseStep::release, IPoint(f.left() - 10, f.bottom() + 10));
  EXPECT_TRUE(view()->isSelectionEmpty(0));
  // Inside it where no control lies: the view frame alone.
  at(MouseStep::press, IPoint(300, 200));
  // Checked before the release, since the press alone makes the selection.
  EXPECT_EQ(view()->getSoleSelectedEntry(view()->selectionList)->mainWindow, view()->viewFrame);
  at(MouseStep::release, IPoint(300, 200));
}

IWindow* settingsAskedFor = nullptr;
// Takes the place of the settings dialog and notes the window it was asked for. The hook is a
// plain function pointer that carries no state, hence the variable outside the function.
int RecordSettingsRequest(ADesignBrowse*, ADesignView*, KLVRec*, IWindow* w) {
  settingsAskedFor = w;
  return 0;
}

TEST_F(SurfaceTest, ADoubleClickOnAComboBoxsInnerPartOpensTheComboBox) {
  Control combo{7};
  openDesign({combo});
  IWindow* main = controlWindow(1);
  main->moveSizeTo(IRectangle(50, 40, 200, 70));
  auto saved = ADesignBrowse::OpenControlSettingsFPtr;
  ADesignBrowse::OpenControlSettingsFPtr = RecordSettingsRequest;
  // Cleared so that a value left from an earlier call cannot pass for this one's result.
  settingsAskedFor = nullptr;
  at(MouseStep::doubleClick, IPoint(60, 55));
  at(MouseStep::release, IPoint(60, 55));
  // The pointer is shared by all design windows, so it is put back before anything is checked.
  ADesignBrowse::OpenControlSettingsFPtr = saved;
  EXPECT_EQ(settingsAskedFor, main);
}

TEST_F(SurfaceTest, TheGroupBoxToolPlacesItsBoxCentredOnTheRelease) {
  openThree();
  const int before = viewRecord()->controls.numItems;
  ITesting::sendCommand(*window, 17113);
  // Choosing the tool captures the mouse at once, before any press, and the capture lasts until
  // the release that places the box.
  EXPECT_EQ(IMouseCapture::holder(), design()->handle());
  at(MouseStep::move, IPoint(220, 150));
  // The box is 200 by 80 around the pointer: from 220, 150 it reaches 100 to either side and 40 up
  // and down.
  EXPECT_EQ(IOutlineSpace::shownOn(design()), (std::vector<IRectangle>{IRectangle(120, 110, 320, 190)}));
  at(MouseStep::press, IPoint(230, 160));
  EXPECT_EQ(viewRecord()->controls.numItems, before) << "a press places nothing";
  at(MouseStep::release, IPoint(230, 160));
  EXPECT_EQ(IMouseCapture::holder(), 0u);
  EXPECT_EQ(surface()->newControlRect, IRectangle(130, 120, 330, 200));
  ASSERT_EQ(viewRecord()->controls.numItems, before + 1);
  EXPECT_EQ(definition(before + 1)->controlType.value, 12);
  EXPECT_TRUE(IOutlineSpace::shownOn(design()).empty());

  // Beyond the shown area the box stays inside it.
  ITesting::sendCommand(*window, 17113);
  // Read before the release, so the box is compared with the area as it stood when the box was
  // placed. The point is too far left and too high, so the box keeps its size and rests against
  // the left and top edges.
  const IRectangle area = view()->getDesignAreaRect();
  at(MouseStep::release, IPoint(-500, 5000));
  const IRectangle placed = surface()->newControlRect;
  EXPECT_EQ(placed.width(), 200);
  EXPECT_EQ(placed.height(), 80);
  EXPECT_EQ(placed.left(), area.left());
  EXPECT_EQ(placed.top(), area.top());
}

}  // namespace
