// Mouse handlers, the pointer capture, window pointers, tracking outlines and
// the standard font dialog on the offscreen platform.
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "ibuttons.h"
#include "icanvas.h"
#include "icontrol.h"
#include "idll.h"
#include "ifontdialog.h"
#include "iframe.h"
#include "ilistctl.h"
#include "imouse.h"
#include "ioutline.h"
#include "ipointer.h"
#include "testing.h"
#include "picturepath.h"

namespace {
using ITesting::MouseStep;

// Feeds mouse steps into a small window tree and compares the events that recording handlers
// collect. A step enters at one window and goes to that window's handler, to the nearest one
// further out, or to the capture holder while there is one; the handler's answer decides whether
// the control still reacts. The fixture lays a label, a check box and a combination box on a
// canvas, so expected positions follow from their corners. Outlines, the font dialog and point
// mapping are tested without recorders.
struct Seen {
  std::string what;       // "down 1", "up 1", "click 1", "double 1", "move", "pointer"
  IWindow* window;
  IPoint pos;
  unsigned long under;
  bool shift, ctrl;
};

// Records every event and answers with a fixed decision.
class Recorder : public IMouseHandler {
public:
  // In order of arrival. The tests compare whole sequences, so a surplus event fails them as
  // surely as a lost one.
  std::vector<Seen> seen;
  // The answer to button events: true keeps the control from acting on them, false lets it act as
  // usual.
  bool handleClicks = true;
  unsigned long pointer = 0;   // 0: leaves the pointer change alone

protected:
  bool mouseClicked(IMouseClickEvent& e) override {
    // Indexed by mouseAction(), so the order of the names must follow the values of that
    // enumeration.
    static const char* names[] = {"click", "double", "down", "up"};
    add(std::string(names[e.mouseAction()]) + " " + std::to_string(e.mouseButton()), e);
    return handleClicks;
  }
  bool mouseMoved(IMouseEvent& e) override {
    add("move", e);
    return false;
  }
  // The event is recorded even when it is declined. With a pointer set, it is put into the event
  // and true reports the change as answered.
  bool mousePointerChange(IMousePointerEvent& e) override {
    add("pointer", e);
    if (!pointer) return false;
    e.setMousePointer(pointer);
    return true;
  }

private:
  void add(const std::string& what, IMouseEvent& e) {
    // The values are copied because the event is only lent for the call. The position is relative
    // to e.window(), the window whose handler runs, which need not be the one under the pointer.
    seen.push_back({what, e.window(), e.mousePosition(), e.windowUnderPointer(), e.isShiftKeyDown(), e.isCtrlKeyDown()});
  }
};

std::vector<std::string> names(const Recorder& r) {
  std::vector<std::string> out;
  for (const Seen& s : r.seen) out.push_back(s.what);
  return out;
}

class MouseTest : public ::testing::Test {
protected:
  void SetUp() override {
    frame = std::make_unique<IFrameWindow>(100, nullptr, nullptr, IRectangle(100, 100, 500, 400));
    surface = new ICanvas(101, frame.get(), frame.get(), IRectangle(0, 0, 380, 260));
    frame->setClient(surface);
    label = new IStaticText(102, surface, surface, IRectangle(10, 200, 110, 220));
    label->setText("Heading");
    check = new ICheckBox(103, surface, surface, IRectangle(10, 150, 110, 170));
    check->setText("Live");
    combo = new IComboBox(104, surface, surface, IRectangle(150, 100, 300, 220));
    combo->addAsLast("one");
    frame->show();
  }
  void TearDown() override {
    // The capture is shared by all tests, so a holder left by a test that stopped early would draw
    // the next one's events. Only the holder can release it, hence the lookup, and that must come
    // before the controls are deleted.
    IMouseCapture::release(IWindow::windowWithHandle(IMouseCapture::holder()));
    // The child objects are the test's: they go before the frame their windows lie in.
    delete combo;
    delete check;
    delete label;
    delete surface;
    frame.reset();
  }
  std::unique_ptr<IFrameWindow> frame;
  ICanvas* surface = nullptr;
  IStaticText* label = nullptr;
  ICheckBox* check = nullptr;
  IComboBox* combo = nullptr;
};

TEST_F(MouseTest, AWindowWithoutHandlerPassesItsEventsToTheNearestWindowWithOne) {
  Recorder r;
  r.handleEventsFor(surface);
  ITesting::mouse(*label, MouseStep::press, IPoint(5, 4), 1, IMouseEvent::ctrlFlag);
  ITesting::mouse(*label, MouseStep::release, IPoint(5, 4), 1, IMouseEvent::ctrlFlag);
  // The release gives two events, "up 1" first and then "click 1", because it came at the point of
  // the press.
  ASSERT_EQ(names(r), (std::vector<std::string>{"down 1", "up 1", "click 1"}));
  for (const Seen& s : r.seen) {
    EXPECT_EQ(s.window, surface);
    // The label's (5, 4) is the surface's (15, 204); the label lies under the pointer.
    EXPECT_EQ(s.pos, IPoint(15, 204));
    EXPECT_EQ(s.under, label->handle());
    EXPECT_TRUE(s.ctrl);
    EXPECT_FALSE(s.shift);
  }
}

TEST_F(MouseTest, HandledPressesKeepLiveControlsStill) {
  Recorder onCheck, onCombo;
  onCheck.handleEventsFor(check);
  onCombo.handleEventsFor(combo);
  // The recorder answers true by default, so the press is used up before the check box can toggle.
  ITesting::mouseClick(*check, IPoint(10, 10));
  EXPECT_FALSE(check->isSelected());
  // The entry field inside the combination box is the combination box's.
  IWindow entry(IComboBox::editId, combo);
  // The click enters at the field, which has no handler, and climbs to the combination box. The 2
  // ending each recorded name is the button number.
  ITesting::mouseClick(entry, IPoint(3, 3), 2);
  ASSERT_EQ(names(onCombo), (std::vector<std::string>{"down 2", "up 2", "click 2"}));
  EXPECT_EQ(onCombo.seen[0].window, combo);

  // Left alone, the same click toggles the check box.
  onCheck.handleClicks = false;
  ITesting::mouseClick(*check, IPoint(10, 10));
  EXPECT_TRUE(check->isSelected());
}

TEST_F(MouseTest, ADoubleClickIsNotFollowedByAClickAndAMovedPressGivesNone) {
  Recorder r;
  r.handleEventsFor(surface);
  // The double click takes the place of a second press, so the release after it gives "up 1" and
  // no click.
  ITesting::mouse(*surface, MouseStep::doubleClick, IPoint(50, 50));
  ITesting::mouse(*surface, MouseStep::release, IPoint(50, 50));
  ITesting::mouse(*surface, MouseStep::press, IPoint(50, 50));
  // The pointer goes 40 across and 10 down with the button held, which is too far for the release
  // to count as a click.
  ITesting::mouse(*surface, MouseStep::move, IPoint(90, 60));
  ITesting::mouse(*surface, MouseStep::release, IPoint(90, 60));
  EXPECT_EQ(names(r), (std::vector<std::string>{"double 1", "up 1", "down 1", "move", "pointer", "up 1"}));
}

TEST_F(MouseTest, TheCaptureHolderSeesEveryEventInItsOwnCoordinates) {
  Recorder onLabel, onSurface;
  onLabel.handleEventsFor(label);
  onSurface.handleEventsFor(surface);
  IMouseCapture::capture(label);
  EXPECT_EQ(IMouseCapture::holder(), label->handle());
  ITesting::mouse(*surface, MouseStep::move, IPoint(60, 100));
  // The label takes this click as holder, so the check box stays unselected although the pointer
  // is over it.
  ITesting::mouseClick(*check, IPoint(1, 1));
  EXPECT_TRUE(onSurface.seen.empty());
  ASSERT_EQ(names(onLabel), (std::vector<std::string>{"move", "pointer", "down 1", "up 1", "click 1"}));
  EXPECT_EQ(onLabel.seen[0].pos, IPoint(50, -100));   // the surface's (60, 100) from the label's corner (10, 200)
  // Index 2 is the press on the check box: capture changes who receives the event, not which
  // window is reported under the pointer.
  EXPECT_EQ(onLabel.seen[2].under, check->handle());
  EXPECT_FALSE(check->isSelected());

  IMouseCapture::release(check);   // not the holder: nothing changes
  EXPECT_EQ(IMouseCapture::holder(), label->handle());
  IMouseCapture::release(label);
  EXPECT_EQ(IMouseCapture::holder(), 0u);
  // The same move as under capture now reaches the surface's own handler, which shows that the
  // release restored the normal path.
  ITesting::mouse(*surface, MouseStep::move, IPoint(60, 100));
  EXPECT_EQ(names(onSurface), (std::vector<std::string>{"move", "pointer"}));
}

TEST_F(MouseTest, APointerChangeAnsweredSetsTheWindowsPointer) {
  Recorder r;
  r.handleEventsFor(label);
  // The recorder's pointer is still 0, so it declines the change and the arrow stays.
  ITesting::mouse(*label, MouseStep::move, IPoint(3, 3));
  EXPECT_EQ(IPointer::shownFor(label), IPointer::arrow);
  const unsigned long pointers[] = {IPointer::sizeNWSE, IPointer::sizeNESW, IPointer::sizeWE, IPointer::sizeNS,
                                    IPointer::move};
  for (unsigned long p : pointers) {
    r.pointer = p;
    // The position is the same each round; a move asks for the pointer again even if the mouse has
    // not travelled.
    ITesting::mouse(*label, MouseStep::move, IPoint(3, 3));
    EXPECT_EQ(IPointer::shownFor(label), p);
  }
  // Sets the pointer directly, with no event and no handler involved.
  IPointer::setFor(label, IPointer::arrow);
  EXPECT_EQ(IPointer::shownFor(label), IPointer::arrow);
}

TEST_F(MouseTest, OutlinesAreDrawnByExclusiveOr) {
  IOutlineSpace space(surface);
  const IRectangle a(10, 20, 110, 60), b(30, 40, 80, 90);
  space.drawRectangle(a);
  ASSERT_EQ(IOutlineSpace::shownOn(surface).size(), 1u);
  // Moving: the old one drawn again goes, the new one shows.
  space.drawRectangle(a).drawRectangle(b);
  auto shown = IOutlineSpace::shownOn(surface);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], b);
  // This is the third drawing of a, an odd count, so it shows again beside b.
  space.drawRectangle(a);
  EXPECT_EQ(IOutlineSpace::shownOn(surface).size(), 2u);
  // Written at this point because both outlines are showing.
  EXPECT_TRUE(ITesting::writePicture(*frame, IString(TestPicturePath("platform-outlines.png"))));
  // Now a has been drawn four times and b twice; both counts are even, so nothing remains.
  space.drawRectangle(a).drawRectangle(b);
  EXPECT_TRUE(IOutlineSpace::shownOn(surface).empty());
  // The outline layer is no window of the layer's own.
  EXPECT_EQ(surface->children().size(), 3u);
}

TEST(FontDialog, OkGivesTheChoiceAndCancelKeepsThePreset) {
  IString presetSeen;
  unsigned long sizeSeen = 0;
  // The responder plays the user: it receives the preset, may change face and size, and returns
  // true for OK or false for Cancel.
  ITesting::setFontDialogResponder([&](IString& face, unsigned long& size) {
    presetSeen = face;
    sizeSeen = size;
    face = "Courier";
    size = 12;
    return true;
  });
  IString face = "Helv";
  unsigned long size = 8;
  EXPECT_TRUE(IFontDialog::choose(nullptr, face, size));
  EXPECT_EQ(presetSeen, IString("Helv"));
  EXPECT_EQ(sizeSeen, 8u);
  EXPECT_EQ(face, IString("Courier"));
  EXPECT_EQ(size, 12u);

  // Both values are changed before the refusal, so choose must drop them: Courier and 12 from the
  // first call have to survive.
  ITesting::setFontDialogResponder([](IString& f, unsigned long& s) {
    f = "Tms Rmn";
    s = 24;
    return false;
  });
  EXPECT_FALSE(IFontDialog::choose(nullptr, face, size));
  EXPECT_EQ(face, IString("Courier"));
  EXPECT_EQ(size, 12u);
  // The responder is set for the whole process; removing it keeps this one from answering dialogs
  // of later tests.
  ITesting::setFontDialogResponder(nullptr);
}

}  // namespace

namespace {
TEST_F(MouseTest, PointsMapBetweenWindowsAndTheDesktop) {
  EXPECT_EQ(IWindow::mapPoint(IPoint(5, 4), label, surface), IPoint(15, 204));
  EXPECT_EQ(IWindow::mapPoint(IPoint(15, 204), surface, label), IPoint(5, 4));
  const IPoint onDesktop = IWindow::mapPoint(IPoint(5, 4), label, nullptr);
  // A null window means the desktop. Going through it cancels the frame's own place: the label's
  // (5, 4) is (15, 204) on the surface, and less the check box's corner (10, 150) that gives (5,
  // 54).
  EXPECT_EQ(IWindow::mapPoint(onDesktop, nullptr, check), IPoint(5, 54));
}
}  // namespace
