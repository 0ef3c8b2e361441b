// The window layer on the offscreen platform: templates, coordinates, events,
// handlers, modal loops, menus, accelerators, timers and posting from threads.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include "iaccel.h"
#include "iapp.h"
#include "icanvas.h"
#include "icontrol.h"
#include "idlgtmpl.h"
#include "idll.h"
#include "iexcept.h"
#include "iflytext.h"
#include "iframe.h"
#include "ihandler.h"
#include "ilistctl.h"
#include "imenu.h"
#include "iprivate.h"
#include "ireslib.h"
#include "iresid.h"
#include "ithread.h"
#include "testing.h"
#include "picturepath.h"

namespace {
// Resource text that the tests load by number. Positions and sizes in a DIALOG are dialog units,
// counted from the lower left, so 701 at y 56 stands near the top of the 80 units. Dialog 710
// names an unknown control class on purpose: the library still has to load, and only asking for
// 710 may fail. Tests repeat ids, texts and coordinates from here, so change both together.
const char* script = R"(
STRING 501 "Shows the first thing"
DIALOG 700 "Find Record" 0 0 200 80
BEGIN
  CONTROL 701 STATIC "~Record number:" 8 56 70 10
  CONTROL 702 ENTRYFIELD "" 80 56 60 10 TABSTOP
  CONTROL 1 BUTTON "~Find" 8 8 40 14 TABSTOP DEFAULT
  CONTROL 2 BUTTON "~Cancel" 52 8 40 14 TABSTOP
END
DIALOG 710 "Broken" 0 0 100 50
BEGIN
  CONTROL 711 NOSUCHCLASS "" 1 1 10 10
END
MENU 720
BEGIN
  SUBMENU "~File" 721
  BEGIN
    ITEM "~Save\tCtrl+S" 722
    SEPARATOR
    ITEM "E~xit" 723 DISABLED
  END
  ITEM "~Help" 724
END
ACCELTABLE 730
BEGIN
  KEY "s" 1258 CHAR CONTROL
  KEY "S" 1258 CHAR CONTROL
  KEY F1 1302 VIRTUALKEY
  KEY HOME 1228 VIRTUALKEY CONTROL
END
BITMAP 740 2 2
BEGIN
  COLOR . NONE
  COLOR # FF0000
  ROW "#."
  ROW ".#"
END
)";

// The library is parsed on the first call and then kept until the program ends, so each test gets
// the same object and a reference or pointer to it, as the fly-over handler takes, stays good.
const IResourceLibrary& lib() {
  static std::unique_ptr<IResourceLibrary> l = IResourceLibrary::fromText(script);
  return *l;
}

// Records the commands a window gets; answers those in `handled`.
class CommandLog : public ICommandHandler {
public:
  // An id is logged before the answer is worked out, so an entry proves that the command arrived,
  // not that it was taken. `sources` runs parallel to `commands` only; system commands leave no
  // source.
  std::vector<unsigned long> commands, systemCommands, sources;
  // Serves ordinary and system commands alike. Left empty, the log only listens: both methods
  // answer 0 and the event goes on to the next handler or owner.
  std::vector<unsigned long> handled;
  int command(ICommandEvent& e) override {
    commands.push_back(e.commandId());
    sources.push_back(e.source());
    return std::find(handled.begin(), handled.end(), e.commandId()) != handled.end();
  }
  int systemCommand(ICommandEvent& e) override {
    systemCommands.push_back(e.commandId());
    return std::find(handled.begin(), handled.end(), e.commandId()) != handled.end();
  }
};

// Works out the pixels independently of the dialog loader. Position and size are each rounded to
// the nearest pixel, not the far edges: at 1.5 pixels a unit, x 7 and cx 7 give 10.5, so 11 and
// 11, and a right edge of 22, where rounding the edge at 14 units would give 21.
IRectangle expectedRect(long x, long y, long cx, long cy) {
  double ux = IPrivate::dialogUnitX(), uy = IPrivate::dialogUnitY();
  auto px = [](double v) { return static_cast<long>(v + 0.5); };
  long l = px(x * ux), b = px(y * uy);
  return IRectangle(IPoint(l, b), ISize(px(cx * ux), px(cy * uy)));
}
}  // namespace

// The template's 200 x 80 units measure the client, not the frame around it, and the controls are
// found through the frame although they stand on the client.
TEST(DialogTemplate, ControlsStandWhereTheTemplatePutsThem) {
  IFrameWindow dlg(IResourceId(700, lib()));
  EXPECT_TRUE(dlg.isDialog());
  EXPECT_EQ(dlg.title(), IString("Find Record"));
  IWindow* client = dlg.client();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->id(), IFrameWindow::clientId);
  EXPECT_EQ(client->size(), IFrameWindow::dialogUnitsToPixels(ISize(200, 80)));
  // The same numbers as in dialog 700 of the script, in the same order: x, y, width, height.
  struct { unsigned long id; long x, y, cx, cy; } cases[] = {
      {701, 8, 56, 70, 10}, {702, 80, 56, 60, 10}, {1, 8, 8, 40, 14}, {2, 52, 8, 40, 14}};
  for (auto& c : cases) {
    IWindow* w = dlg.windowWithId(c.id);
    ASSERT_NE(w, nullptr) << c.id;
    EXPECT_EQ(w->rect(), expectedRect(c.x, c.y, c.cx, c.cy)) << c.id;
  }
  EXPECT_EQ(dlg.windowWithId(701)->text(), IString("~Record number:"));
  // The mnemonic is the letter behind the tilde, given in lower case: "~Record number:" yields
  // 'r'.
  EXPECT_EQ(dlg.windowWithId(701)->mnemonic(), 'r');
  // Button 1 is the one marked DEFAULT in the script. Before the focus has moved anywhere, the
  // current default and the original one are the same button.
  ASSERT_NE(dlg.originalDefaultButton(), nullptr);
  EXPECT_EQ(dlg.originalDefaultButton()->id(), 1u);
  EXPECT_EQ(dlg.defaultPushButton(), dlg.originalDefaultButton());
  dlg.show();
  EXPECT_TRUE(ITesting::writePicture(dlg, TestPicturePath("find-record.png")));
}

// Made larger or smaller as the window manager does it, a dialog keeps its
// controls where the template puts them, seen from its top left, with the
// template's coordinates.
TEST(DialogTemplate, ControlsStayAtTheTopLeftWhenTheDialogIsResized) {
  IFrameWindow dlg(IResourceId(700, lib()));
  dlg.show();
  ITesting::processEventsFor(5);
  IWindow* client = dlg.client();
  ASSERT_NE(client, nullptr);
  const ISize opened = dlg.size();
  // The layer counts y upwards, so a control's top edge is at its own height. Mapped to the client
  // and taken from the client's height, it becomes the distance from the top. At two pixels a
  // unit, 701 has its top at 112 + 20 = 132 of 160, which is 28 pixels down.
  auto fromTop = [&](unsigned long id) {
    IWindow* w = dlg.windowWithId(id);
    const IPoint p = IWindow::mapPoint(IPoint(0, w->size().height()), w, client);
    return IPoint(p.x(), client->size().height() - p.y());
  };
  std::vector<IPoint> places;
  std::vector<IRectangle> rects;
  for (unsigned long id : {701ul, 702ul, 1ul, 2ul}) {
    places.push_back(fromTop(id));
    rects.push_back(dlg.windowWithId(id)->rect());
  }
  // Larger, then much lower, then back to the start, so that an error adding up from one resize to
  // the next would show. At a height of 60 the two buttons, whose tops lie 116 pixels down at two
  // pixels a unit, fall below the lower edge and must still report the template's rectangle.
  for (const ISize& size : {ISize(opened.width() + 120, opened.height() + 90), ISize(opened.width() - 40, 60), opened}) {
    ITesting::resizeAsUser(dlg, size);
    ITesting::processEventsFor(5);
    // Checked first, since a resize that had no effect would let the comparisons below pass
    // without testing anything.
    EXPECT_EQ(dlg.size(), size);
    size_t n = 0;
    for (unsigned long id : {701ul, 702ul, 1ul, 2ul}) {
      EXPECT_EQ(fromTop(id), places[n]) << id << " at " << size.width() << "x" << size.height();
      EXPECT_EQ(dlg.windowWithId(id)->rect(), rects[n]) << id;
      ++n;
    }
  }
}

TEST(DialogTemplate, ResourcesThatCannotBeLoadedRaiseThePlatformException) {
  EXPECT_THROW(IFrameWindow(IResourceId(799, lib())), IAccessError);   // no such dialog
  EXPECT_THROW(IFrameWindow(IResourceId(710, lib())), IAccessError);   // unknown control class
  // A menu bar needs a frame to go on, so a good one is made here and the missing resource is the
  // only reason left for the exception.
  auto frame = std::make_unique<IFrameWindow>(1, nullptr, nullptr, IRectangle(0, 0, 200, 100));
  EXPECT_THROW(IMenuBar(IResourceId(799, lib()), frame.get()), IAccessError);
  EXPECT_THROW(IAcceleratorTable(IResourceId(799, lib())), IAccessError);
  EXPECT_THROW(IBitmapHandle::fromResource(IResourceId(799, lib())), IAccessError);
  // The header promises two rows and one follows. Loading the library stands outside the
  // EXPECT_THROW, so the text itself must be accepted and the short picture be noticed only when
  // the bitmap is made.
  auto bad = IResourceLibrary::fromText("BITMAP 1 2 2\nBEGIN\n COLOR # 000000\n ROW \"##\"\nEND\n");
  EXPECT_THROW(IBitmapHandle::fromResource(IResourceId(1, *bad)), IAccessError);   // a row short
}

// The four numbers of an IRectangle are left, bottom, right and top. Qt counts from the top, so a
// window whose upper edge is at 250 has its Qt top at the screen height less 250: 350 on a screen
// 600 high.
TEST(Geometry, LowerLeftOriginAndChildrenKeepTheirDistanceToTheBottom) {
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(100, 50, 400, 250));
  EXPECT_EQ(frame.rect(), IRectangle(100, 50, 400, 250));
  EXPECT_EQ(frame.widget()->geometry().top(), IWindow::screenSize().height() - 250);
  ICanvas canvas(10, &frame, &frame, IRectangle(0, 0, 300, 200));
  frame.setClient(&canvas);
  IPushButton button(11, &canvas, &frame, IRectangle(20, 10, 100, 40));
  EXPECT_EQ(button.rect(), IRectangle(20, 10, 100, 40));
  // The canvas gets 60 pixels higher. To keep the same rectangle, the button's widget has to move
  // 60 pixels down in Qt's coordinates.
  canvas.sizeTo(ISize(300, 260));
  EXPECT_EQ(button.rect(), IRectangle(20, 10, 100, 40));
  frame.show();
  frame.sizeTo(ISize(320, 300));
  ITesting::processEventsFor(20);
  EXPECT_EQ(frame.rect().bottomLeft(), IPoint(100, 50));   // sizing keeps the lower left corner
  // As the frame's client, the canvas is resized along with it, once the resize events have run;
  // the button on it keeps its distance to the bottom again.
  EXPECT_EQ(canvas.size(), ISize(320, 300));
  EXPECT_EQ(button.rect(), IRectangle(20, 10, 100, 40));
}

TEST(Geometry, AComboBoxRectangleHoldsItsListAndShowsTheFieldAtItsTop) {
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(100, 50, 400, 250));
  ICanvas canvas(10, &frame, &frame, IRectangle(0, 0, 300, 200));
  frame.setClient(&canvas);
  IComboBox combo(12, &canvas, &frame, IRectangle(20, 40, 160, 110), IComboBox::defaultStyle());
  // The program's rectangle, list and all, comes back as it was given ...
  EXPECT_EQ(combo.rect(), IRectangle(20, 40, 160, 110));
  // Left 20 to right 160 and bottom 40 to top 110 make 140 x 70, the list's room included.
  EXPECT_EQ(combo.size(), ISize(140, 70));
  // ... while the field alone stands at its top, covering nothing below.
  const QRect field = combo.widget()->geometry();
  EXPECT_LT(field.height(), 70);
  // The canvas is 200 high and the rectangle's top is at 110, so the field starts 90 pixels down
  // in Qt's coordinates.
  EXPECT_EQ(field.top(), canvas.size().height() - 110);
  combo.moveTo(IPoint(30, 20));
  EXPECT_EQ(combo.rect(), IRectangle(30, 20, 170, 90));
  canvas.sizeTo(ISize(300, 260));
  EXPECT_EQ(combo.rect(), IRectangle(30, 20, 170, 90));
  // A rectangle lower than the field is the field.
  combo.sizeTo(ISize(140, 8));
  // The lower left corner stays at (30, 20) and the top comes down to 20 + 8 = 28.
  EXPECT_EQ(combo.rect(), IRectangle(30, 20, 170, 28));
  EXPECT_EQ(combo.widget()->geometry().height(), 8);
}

TEST(Commands, ButtonsPostToTheirOwnerAndUnhandledCommandsClimbToTheFrame) {
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(0, 0, 300, 200));
  ICanvas canvas(10, &frame, &frame, IRectangle(0, 0, 300, 200));
  frame.setClient(&canvas);
  // The second window given is the parent, the third the owner. The owner is the canvas, so the
  // command reaches the canvas first and the frame only if the canvas does not take it.
  IPushButton button(42, &canvas, &canvas, IRectangle(10, 10, 80, 40));
  CommandLog atFrame, atCanvas;
  atFrame.handleEventsFor(&frame);
  atCanvas.handleEventsFor(&canvas);
  button.click();
  EXPECT_TRUE(atCanvas.commands.empty());   // posted, not sent
  ITesting::processEventsFor(10);
  EXPECT_EQ(atCanvas.commands, std::vector<unsigned long>{42});
  EXPECT_EQ(atFrame.commands, std::vector<unsigned long>{42});   // the canvas left it alone
  EXPECT_EQ(atFrame.sources, std::vector<unsigned long>{ICommandEvent::pushButtonSource});
  atCanvas.handled = {42};
  // Sent, not posted: the handlers have run by the time the call returns, so no events need
  // processing here. The canvas now answers 42, and the frame's count stays at the one from the
  // click.
  ITesting::sendCommand(canvas, 42);
  EXPECT_EQ(atFrame.commands.size(), 1u);
}

TEST(Commands, TheHandlerAttachedLastSeesTheEventFirst) {
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(0, 0, 300, 200));
  CommandLog first, second;
  first.handleEventsFor(&frame);
  second.handleEventsFor(&frame);
  second.handled = {7};
  EXPECT_TRUE(ITesting::sendCommand(frame, 7));
  EXPECT_EQ(second.commands, std::vector<unsigned long>{7});
  EXPECT_TRUE(first.commands.empty());
  second.stopHandlingEventsFor(&frame);
  // With `second` gone, `first` sees the command but has nothing in `handled`, so the send reports
  // that nobody took it.
  EXPECT_FALSE(ITesting::sendCommand(frame, 7));
  EXPECT_EQ(first.commands, std::vector<unsigned long>{7});
}

TEST(ModalLoop, DismissEndsTheLoopWithItsResultAndTheHookDrivesTheWindow) {
  // The record of shown modals is shared by the whole program; without clearing it, dialogs of
  // earlier tests would spoil the count of one below.
  ITesting::clearShownModals();
  IFrameWindow dlg(IResourceId(700, lib()));
  CommandLog log;
  log.handleEventsFor(&dlg);
  // Queued before showModally(), which does not return until the dialog is dismissed; the action
  // runs inside that loop.
  ITesting::queueModalActions({[](IFrameWindow& w) {
    EXPECT_TRUE(w.isModal());
    EXPECT_TRUE(w.isVisible());
    w.windowWithId(702)->setText("12");
    ITesting::sendCommand(w, 555);
    w.dismiss(4);
  }});
  EXPECT_EQ(dlg.showModally(), 4u);
  EXPECT_FALSE(dlg.isModal());
  EXPECT_FALSE(dlg.isVisible());
  // dismiss() ends the loop and hides the dialog but leaves its windows alive, so what was entered
  // can still be read.
  EXPECT_EQ(dlg.windowWithId(702)->text(), IString("12"));
  EXPECT_EQ(log.commands, std::vector<unsigned long>{555});
  auto shown = ITesting::shownModals();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, 700u);
  EXPECT_EQ(shown[0].result, 4u);
}

TEST(ModalLoop, SystemCloseGoesToTheHandlersAndOtherwiseClosesWithCancel) {
  auto dlg = std::make_unique<IFrameWindow>(IResourceId(700, lib()));
  CommandLog log;
  log.handleEventsFor(dlg.get());
  log.handled = {ICommandEvent::sysClose};
  ITesting::queueModalActions({[&](IFrameWindow& w) {
    ITesting::chooseSystemClose(w);
    EXPECT_TRUE(w.isModal());   // the handler took it
    // The action holds the log by reference. With `handled` emptied, the second close is logged
    // but not taken, and the frame then closes itself with result 2.
    log.handled.clear();
    ITesting::chooseSystemClose(w);
  }});
  EXPECT_EQ(dlg->showModally(), 2u);
  EXPECT_EQ(log.systemCommands, (std::vector<unsigned long>{ICommandEvent::sysClose, ICommandEvent::sysClose}));
  // The closed frame's platform window goes once the loop that closed it runs again.
  ITesting::processEventsFor(10);
  // The IFrameWindow object lives on in `dlg`, yet it no longer has a window. That is the
  // difference from dismiss(), after which the dialog can still be used.
  EXPECT_FALSE(dlg->isValid());
}

TEST(ModalLoop, EnterPressesTheDefaultButtonAndEscapeCancelsADialog) {
  IFrameWindow dlg(IResourceId(700, lib()));
  CommandLog log;
  log.handleEventsFor(&dlg);
  ITesting::queueModalActions({[&](IFrameWindow& w) {
    // The focus is put in the entry field so that Enter has to find the default button by itself
    // instead of pressing a focused one.
    w.windowWithId(702)->setFocus();
    ITesting::pressKey(w, IKeyboardEvent::newLine);
    ITesting::processEventsFor(10);
    EXPECT_EQ(log.commands, std::vector<unsigned long>{1});
    ITesting::pressKey(w, IKeyboardEvent::esc);
  }});
  // Set after the action is queued but before the loop starts, so it holds by the time Enter is
  // pressed.
  log.handled = {1};
  // Command 2 is not handled, so the frame is dismissed by the test once it arrives.
  ITesting::setModalHook(nullptr);
  struct DismissOn2 : ICommandHandler {
    int command(ICommandEvent& e) override {
      if (e.commandId() != 2) return 0;
      static_cast<IFrameWindow*>(e.window())->dismiss(2);
      return 1;
    }
  } dismisser;
  // Attached after the log, so it is asked first. It takes command 2 and ends the loop; command 1
  // it leaves alone, and that one reaches the log.
  dismisser.handleEventsFor(&dlg);
  EXPECT_EQ(dlg.showModally(), 2u);
}

TEST(Accelerators, EntriesMatchKeysAsTheTableSays) {
  IAcceleratorTable t(IResourceId(730, lib()));
  ASSERT_EQ(t.count(), 4u);
  using K = IKeyboardEvent;
  // A command of -1 means that no entry matches. Shift does not count for character entries:
  // Ctrl+Shift with 'S' matches although the entry names only CONTROL.
  struct { K::VirtualKey vk; char ch; unsigned long mods; long command; } cases[] = {
      {K::noKey, 's', K::ctrlFlag, 1258},
      {K::noKey, 'S', K::ctrlFlag | K::shiftFlag, 1258},
      {K::noKey, 's', 0, -1},                      // Ctrl is part of the entry
      {K::noKey, 's', K::ctrlFlag | K::altFlag, -1},
      {K::f1, 0, 0, 1302},
      {K::f1, 0, K::shiftFlag, -1},                // virtual keys need the exact shift state
      {K::home, 0, K::ctrlFlag, 1228},
      {K::home, 0, 0, -1},
  };
  for (auto& c : cases) {
    K key(nullptr, false, c.mods, c.vk, c.ch);
    const IAcceleratorTable::Entry* e = t.match(key);
    EXPECT_EQ(e ? long(e->command) : -1, c.command) << int(c.vk) << " " << c.ch << " " << c.mods;
  }
  // The same character and flags as the first case, but as a key going up: only the press may
  // match, or one stroke would give two commands.
  K release(nullptr, true, K::ctrlFlag, K::noKey, 's');
  EXPECT_EQ(t.match(release), nullptr);
}

TEST(Accelerators, AKeyOfTheFramesTableBecomesACommandBeforeTheFocusWindowSeesIt) {
  IFrameWindow dlg(IResourceId(700, lib()));
  IAcceleratorTable t(IResourceId(730, lib()));
  dlg.setAcceleratorTable(&t);
  CommandLog log;
  log.handled = {1258};
  log.handleEventsFor(&dlg);
  dlg.show();
  dlg.windowWithId(702)->setFocus();
  dlg.windowWithId(702)->setText("abc");
  ITesting::pressCharacter(dlg, 's', IKeyboardEvent::ctrlFlag);
  EXPECT_EQ(log.commands, std::vector<unsigned long>{1258});
  EXPECT_EQ(log.sources, std::vector<unsigned long>{ICommandEvent::acceleratorSource});
  // The table took the key, so the field never got it and its text is untouched.
  EXPECT_EQ(dlg.windowWithId(702)->text(), IString("abc"));
}

// The keys a text field edits with stay the field's; the frame's other keys,
// and all of them where no text field has the focus, are commands.
TEST(Accelerators, ATextFieldKeepsItsEditingKeys) {
  using A = IAcceleratorTable;
  using K = IKeyboardEvent;
  const unsigned short ctrlChar = A::character | A::control, ctrlKey = A::virtualKey | A::control;
  // 'c' and 'y' share command 1309, yet the field keeps only Ctrl+C: what decides is the key, not
  // the command behind it.
  IAcceleratorTable t({{ctrlChar, 'x', 1210}, {ctrlChar, 'v', 5553}, {ctrlChar, 'a', 1227}, {ctrlChar, 'c', 1309},
                       {ctrlChar, 'z', 1400}, {ctrlChar, 's', 1258}, {ctrlChar, 'y', 1309}, {ctrlChar, 'q', 2},
                       {ctrlKey, K::home, 1228}, {ctrlKey, K::end, 1231}, {ctrlKey, K::pageDown, 1229}});
  IFrameWindow dlg(IResourceId(700, lib()));
  dlg.setAcceleratorTable(&t);
  CommandLog log;
  // Holds each command of the table, so the log takes them all and none goes further, 2 included.
  log.handled = {1210, 5553, 1227, 1309, 1400, 1258, 2, 1228, 1231, 1229};
  log.handleEventsFor(&dlg);
  dlg.show();
  struct Case {
    char ch;
    K::VirtualKey vk;
    bool inField;   // a command also while the entry field has the focus
  } cases[] = {{'x', K::noKey, false}, {'v', K::noKey, false}, {'a', K::noKey, false}, {'c', K::noKey, false},
               {'z', K::noKey, false}, {0, K::home, false},    {0, K::end, false},     {'s', K::noKey, true},
               {'y', K::noKey, true},  {'q', K::noKey, true},  {0, K::pageDown, true}};
  // First with the entry field focused, where 4 of the 11 keys become commands, then with the
  // Cancel button focused, where all 11 do.
  for (unsigned long focus : {702ul, 2ul}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("focus ") + std::to_string(focus) + " key " + (c.ch ? std::string(1, c.ch) : std::to_string(c.vk)));
      // Set again for each key, because an editing key may have changed the text in the round
      // before.
      dlg.windowWithId(702)->setText("abc");
      dlg.windowWithId(focus)->setFocus();
      log.commands.clear();
      if (c.ch) ITesting::pressCharacter(dlg, c.ch, K::ctrlFlag);
      else ITesting::pressKey(dlg, c.vk, K::ctrlFlag);
      EXPECT_EQ(log.commands.size(), focus == 2 || c.inField ? 1u : 0u);
    }
  }
  // What the field did with them: Ctrl+A and Ctrl+X cut its whole text.
  dlg.windowWithId(702)->setFocus();
  // Starts from the "abc" that the last round of the loop left in the field. The cut puts it on
  // the clipboard, and the paste below brings it back from there.
  ITesting::pressCharacter(dlg, 'a', K::ctrlFlag);
  ITesting::pressCharacter(dlg, 'x', K::ctrlFlag);
  EXPECT_EQ(dlg.windowWithId(702)->text(), IString(""));
  ITesting::pressCharacter(dlg, 'v', K::ctrlFlag);
  EXPECT_EQ(dlg.windowWithId(702)->text(), IString("abc"));
}

TEST(Menus, TheMenuBarComesFromItsResourceAndPostsCommandsToTheFrame) {
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(0, 0, 300, 200));
  EXPECT_FALSE(frame.hasMenuBar());
  auto bar = std::make_unique<IMenuBar>(IResourceId(720, lib()), &frame);
  EXPECT_TRUE(frame.hasMenuBar());
  EXPECT_GT(frame.size().height(), 200);   // the client keeps its height
  // Without an argument itemIds() gives the top level only; with a submenu's id it gives that
  // submenu's items, a separator counting as 0.
  EXPECT_EQ(bar->itemIds(), (std::vector<unsigned long>{721, 724}));
  EXPECT_EQ(bar->itemIds(721), (std::vector<unsigned long>{722, 0, 723}));
  EXPECT_EQ(bar->itemText(722), IString("~Save\tCtrl+S"));
  EXPECT_FALSE(bar->isItemEnabled(723));
  CommandLog log;
  log.handleEventsFor(&frame);
  bar->selectItem(722);
  bar->selectItem(723);   // disabled: nothing
  ITesting::processEventsFor(10);
  EXPECT_EQ(log.commands, std::vector<unsigned long>{722});
  EXPECT_EQ(log.sources, std::vector<unsigned long>{ICommandEvent::menuSource});
  // The item the pointer rests on is told, also one added later.
  std::vector<unsigned long> highlighted;
  bar->onItemHighlighted([&](unsigned long id) { highlighted.push_back(id); });
  // Added after the callback was set, to show that the callback covers later items too. The
  // disabled 723 is reported as well: it can be highlighted, though not chosen.
  bar->addItem(725, "Added", 721);
  for (unsigned long id : {722ul, 723ul, 725ul}) bar->highlightItem(id);
  EXPECT_EQ(highlighted, (std::vector<unsigned long>{722, 723, 725}));
  bar->onItemHighlighted(nullptr);
  bar->highlightItem(722);
  EXPECT_EQ(highlighted.size(), 3u);
  // Destroying the bar takes it off the frame, so the bar has to go before the frame does.
  bar.reset();
  EXPECT_FALSE(frame.hasMenuBar());
}

TEST(Events, PostsFromAnotherThreadAreHandledOnTheMainThreadInOrder) {
  struct Log : IHandler {
    std::vector<unsigned long> params;
    std::vector<bool> onMain;
    bool dispatchHandlerEvent(IEvent& e) override {
      // The frame gets other events too; those are passed on so that only the test's own posts are
      // counted.
      if (e.eventId() != IEvent::user + 1) return false;
      params.push_back(e.parameter1().asUnsignedLong());
      onMain.push_back(IThread::isMainThread());
      return true;
    }
  } log;
  auto frame = std::make_unique<IFrameWindow>(1, nullptr, nullptr, IRectangle(0, 0, 100, 100));
  log.handleEventsFor(frame.get());
  // The handle is read on the main thread and copied into the lambda, so the other thread works
  // with a number and never touches the window object.
  unsigned long h = frame->handle();
  std::thread t([h] {
    for (unsigned long i = 1; i <= 50; ++i) IWindow::postEvent(h, IEvent::user + 1, i, 0);
  });
  // Joined before any event is processed: all 50 posts are waiting by then, and the log is read
  // only after the thread has ended.
  t.join();
  ITesting::waitUntil([&] { return log.params.size() == 50; }, 2000);
  ASSERT_EQ(log.params.size(), 50u);
  for (unsigned long i = 0; i < 50; ++i) EXPECT_EQ(log.params[i], i + 1);
  EXPECT_EQ(std::count(log.onMain.begin(), log.onMain.end(), true), 50);
  // Posted to a window that is gone by the time the post arrives: dropped.
  frame->postEvent(IEvent::user + 1, 99, 0);
  // The post of 99 is still queued here, as no events have run since, and the window it was meant
  // for goes first.
  frame.reset();
  ITesting::processEventsFor(10);
  EXPECT_EQ(log.params.size(), 50u);
}

TEST(Events, TimersTickUntilStoppedAndTheDestroyNotificationComesOnce) {
  struct Watch : IHandler {
    int ticks = 0, destroys = 0;
    bool dispatchHandlerEvent(IEvent& e) override {
      if (e.eventId() == IEvent::timer && e.parameter1().asUnsignedLong() == 1) ++ticks;
      if (e.eventId() == IEvent::destroy) {
        ++destroys;
        EXPECT_NE(e.window(), nullptr);
      }
      return false;
    }
  } watch;
  auto frame = std::make_unique<IFrameWindow>(1, nullptr, nullptr, IRectangle(0, 0, 100, 100));
  watch.handleEventsFor(frame.get());
  ASSERT_TRUE(frame->startTimer(1, 20));
  // Waits for the count rather than for a fixed time, so a slow machine only takes longer, up to
  // two seconds.
  ITesting::waitUntil([&] { return watch.ticks >= 3; }, 2000);
  EXPECT_GE(watch.ticks, 3);
  frame->stopTimer(1);
  int seen = watch.ticks;
  // Time for about four more ticks at 20 ms each, had the timer not stopped.
  ITesting::processEventsFor(80);
  EXPECT_EQ(watch.ticks, seen);
  frame->close();
  ITesting::processEventsFor(10);
  EXPECT_EQ(watch.destroys, 1);
  // close() has already told the handler while the object still existed; deleting the object
  // afterwards must not tell it a second time.
  frame.reset();
  EXPECT_EQ(watch.destroys, 1);
}

TEST(Events, AnObjectMarkedForAutoDeleteGoesWithItsWindow) {
  // Static because a local class cannot use the automatic variables of the function around it.
  static int deleted = 0;
  struct Counted : ICanvas {
    using ICanvas::ICanvas;
    ~Counted() override { ++deleted; }
  };
  auto frame = std::make_unique<IFrameWindow>(1, nullptr, nullptr, IRectangle(0, 0, 100, 100));
  (new Counted(5, frame.get(), frame.get(), IRectangle(0, 0, 10, 10)))->setAutoDeleteObject();
  EXPECT_EQ(deleted, 0);
  // Nothing in the test deletes the canvas itself; the frame's end takes the child window with it,
  // and the mark makes the object follow.
  frame.reset();
  EXPECT_EQ(deleted, 1);
}

TEST(FlyOverHelp, TheTextShowsAfterTheRestDelay) {
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(0, 0, 300, 200));
  ISetCanvas bar(1500, &frame, &frame);
  frame.addExtension(&bar, IFrameWindow::aboveClient, IFrameWindow::none);
  // The button's id, 501, is also the number of the STRING in the script: that is how the help
  // finds its text.
  IGraphicPushButton button(501, &bar, &bar, IResourceId(740, lib()));
  IFlyText fly(1600, &frame);
  IFlyOverHelpHandler help(&fly, 100, 100);
  help.setResourceLibrary(&lib());
  help.handleEventsFor(&bar);
  frame.show();
  ITesting::hover(button);
  // 40 ms is well short of the delay of 100 given to the handler, so the text must not show yet.
  ITesting::processEventsFor(40);
  EXPECT_FALSE(fly.isVisible());
  EXPECT_TRUE(ITesting::waitUntil([&] { return fly.isVisible(); }, 1000));
  EXPECT_EQ(fly.text(), IString("Shows the first thing"));
  // No events are processed between this and the check: the text has to vanish at once.
  ITesting::leave(bar);
  EXPECT_FALSE(fly.isVisible());
}

TEST(Bitmaps, RowsOfPaletteCharactersMakeThePicture) {
  IBitmapHandle b = IBitmapHandle::fromResource(IResourceId(740, lib()));
  ASSERT_TRUE(b.isValid());
  EXPECT_EQ(b.size(), ISize(2, 2));
  // The first row is the top one; pixel() counts from the lower left.
  EXPECT_EQ(b.pixel(0, 1) & 0xFFFFFFu, 0xFF0000u);
  // The top byte is the opacity: 0xFF for a coloured pixel, 0 for one whose palette character is
  // NONE. The colour is in the lower three bytes.
  EXPECT_EQ(b.pixel(0, 1) >> 24, 0xFFu);
  EXPECT_EQ(b.pixel(1, 1) >> 24, 0u);
  EXPECT_EQ(b.pixel(1, 0) & 0xFFFFFFu, 0xFF0000u);
}

TEST(Styles, AControlHasEachStyleBitItWasMadeWith) {
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(0, 0, 300, 200));
  ICanvas canvas(10, &frame, &frame, IRectangle(0, 0, 300, 200));
  IPushButton grouped(42, &canvas, &canvas, IRectangle(10, 10, 80, 40),
                      IWindow::visible | IWindow::tabStop | IWindow::group);
  EXPECT_TRUE(grouped.isTabStop());
  EXPECT_TRUE(grouped.isGroup());
  // A style given replaces the default altogether, so bits left out are really absent.
  IPushButton plain(43, &canvas, &canvas, IRectangle(10, 50, 80, 40), IWindow::visible);
  EXPECT_FALSE(plain.isTabStop());
  EXPECT_FALSE(plain.isGroup());
}
