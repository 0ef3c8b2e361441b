// Windows made larger and smaller by the user's window manager: a record
// window keeps its view at the top left and scrolls to every control when it
// is smaller than its view; the main list of a table of contents and of a list
// of results follows the window's size; a right click on a row of a table of
// contents selects that row alone and its pop-up menu acts on it.
#include <algorithm>
#include <string>
#include <vector>
#include "folder_journey.h"
#include "iviewport.h"
#include "klvfoldername.h"
#include "controls.h"
#include "roads_fixture.h"
#include "select.h"

using namespace maintest;

namespace {

bool FirstModalEnded() {
  auto modals = ITesting::shownModals();
  return !modals.empty() && modals[0].ended;
}

AFolderWindow* NewItemFolder(AMainWindow& w) {
  ITesting::sendCommand(w, 5110);
  AFolderIcon* icon = FindFolderIconGivenItemNum(&w, newItemFolderNum);
  return icon ? icon->openWindow : nullptr;
}

// Where the window's top left corner lies in the port: from the port's left
// edge, and down from its top edge.
IPoint TopLeftIn(IWindow& window, IWindow& port) {
  const IPoint p = IWindow::mapPoint(IPoint(0, window.size().height()), &window, &port);
  return IPoint(p.x(), port.size().height() - p.y());
}

// The visible controls of the record window's view.
std::vector<IWindow*> ViewControls(KLVRecBrowse& browse) {
  std::vector<IWindow*> out;
  KLVRecView* view = browse.currentView();
  for (int i = 1; view && i <= view->numControls(); ++i) {
    KLVControlInfo* d = view->descriptor(i);
    IWindow* w = d && d->control ? d->control->controlWindow() : nullptr;
    if (w && w->isVisible()) out.push_back(w);
  }
  return out;
}

std::vector<IPoint> Places(const std::vector<IWindow*>& controls, IWindow& port) {
  std::vector<IPoint> out;
  for (IWindow* c : controls) out.push_back(TopLeftIn(*c, port));
  return out;
}

// The part of the port that shows the scrolled window (the port less its
// scroll bars).
ISize Shown(IViewPort& port) {
  IWindow* bar = port.verticalScrollBar();
  const long barWidth = bar && bar->isVisible() ? bar->size().width() : 0;
  return ISize(port.size().width() - barWidth, port.size().height() - port.horizontalScrollBarHeight());
}

bool Scrolls(IViewPort& port) {
  IWindow* bar = port.verticalScrollBar();
  return (bar && bar->isVisible()) || port.horizontalScrollBarHeight() > 0;
}

// Each control can be scrolled into the shown part of the port, whole or, for
// one larger than that part, from its top left corner.
void ExpectEveryControlReachable(IViewPort& port, const std::vector<IWindow*>& controls) {
  for (IWindow* c : controls) {
    port.scrollViewHorizontallyTo(0);
    port.scrollViewVerticallyTo(0);
    ITesting::processEventsFor(5);
    const IPoint inScrolled = TopLeftIn(*c, port);
    port.scrollViewHorizontallyTo(inScrolled.x());
    port.scrollViewVerticallyTo(inScrolled.y());
    ITesting::processEventsFor(5);
    const IPoint at = TopLeftIn(*c, port);
    const ISize shown = Shown(port), size = c->size();
    SCOPED_TRACE(c->text().std() + " at " + std::to_string(inScrolled.x()) + "," + std::to_string(inScrolled.y()));
    EXPECT_GE(at.x(), 0);
    EXPECT_GE(at.y(), 0);
    EXPECT_LE(at.x() + std::min(size.width(), shown.width()), shown.width());
    EXPECT_LE(at.y() + std::min(size.height(), shown.height()), shown.height());
  }
  port.scrollViewHorizontallyTo(0);
  port.scrollViewVerticallyTo(0);
  ITesting::processEventsFor(5);
}

// A click on the vertical scroll bar below its slider, as the user pages
// down: true when the shown part moved down.
bool PageDownByClick(IViewPort& port) {
  IWindow* bar = port.verticalScrollBar();
  if (!bar || !bar->isVisible()) return false;
  const long before = port.viewWindowDrawRectangle().top();
  const ISize size = bar->size();
  ITesting::deliverMouse(*bar, ITesting::MouseStep::press, IPoint(size.width() / 2, size.height() / 4));
  ITesting::deliverMouse(*bar, ITesting::MouseStep::release, IPoint(size.width() / 2, size.height() / 4));
  ITesting::processEventsFor(20);
  return port.viewWindowDrawRectangle().top() < before;
}

KLVItemSelectList* MainList(IFrameWindow& window) {
  KLVItemSelectList* list = nullptr;
  ITesting::waitUntil(
      [&] {
        list = dynamic_cast<KLVItemSelectList*>(
            FindDescendant(window, [](IWindow* c) { return dynamic_cast<KLVItemSelectList*>(c) != nullptr; }));
        return list != nullptr;
      },
      5000);
  return list;
}

// The list's distance to the right and to the bottom edge of the port.
ISize FarMargins(IWindow& list, IViewPort& port) {
  const IPoint at = TopLeftIn(list, port);
  return ISize(port.size().width() - (at.x() + list.size().width()),
               port.size().height() - (at.y() + list.size().height()));
}

void Resize(IFrameWindow& frame, const ISize& size) {
  ITesting::resizeAsUser(frame, size);
  ITesting::waitUntil([&] { return frame.size() == size; }, 2000);
  ITesting::processEventsFor(50);
  EXPECT_EQ(frame.size(), size) << "the window manager's size did not take";
}

// A window with a main list as it opened: the list's place, size and margins
// in the port, and the places of the other controls.
struct ListWindow {
  ListWindow(IFrameWindow& window, unsigned long rows) : frame(window), browse(dynamic_cast<KLVRecBrowse*>(&window)) {
    if (!browse || !browse->clientViewPort) return;
    port = browse->clientViewPort;
    list = MainList(window);
    if (!list) return;
    ITesting::waitUntil([&] { return list->objectAt(rows - 1) != nullptr; }, 5000);
    ITesting::processEventsFor(100);
    for (IWindow* c : ViewControls(*browse))
      if (c != list) others.push_back(c);
    places = Places(others, *port);
    listPlace = TopLeftIn(*list, *port);
    listSize = list->size();
    margins = FarMargins(*list, *port);
    opened = window.size();
  }
  bool ready() const { return port && list && list->objectAt(0) && !others.empty(); }

  // Resized by (dw, dh): the list by as much, everything else where it stood.
  void expectListFollows(long dw, long dh) {
    Resize(frame, ISize(opened.width() + dw, opened.height() + dh));
    EXPECT_EQ(list->size(), ISize(listSize.width() + dw, listSize.height() + dh));
    EXPECT_EQ(FarMargins(*list, *port), margins);
    EXPECT_EQ(TopLeftIn(*list, *port), listPlace);
    EXPECT_EQ(Places(others, *port), places);
    EXPECT_FALSE(Scrolls(*port));
  }

  IFrameWindow& frame;
  KLVRecBrowse* browse;
  IViewPort* port = nullptr;
  KLVItemSelectList* list = nullptr;
  std::vector<IWindow*> others;
  std::vector<IPoint> places;
  IPoint listPlace;
  ISize listSize, margins, opened;
};

}  // namespace

// A Note's window made larger keeps its controls where they were from the top
// left, with no scroll bars; made smaller than its view it cuts nothing off at
// the top or left, shows scroll bars, pages with a click on them, and scrolls
// to every control.
TEST(WindowSizes, ARecordWindowKeepsItsViewAtTheTopLeftAndScrollsWhenSmaller) {
  ModuleData dir;
  bool seen = false;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* templates = NewItemFolder(w);
    ASSERT_NE(templates, nullptr);
    AFolderIcon* note = IconNamed(*templates, "Note");
    ASSERT_NE(note, nullptr);
    ITesting::clearShownModals();
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      seen = true;
      auto* browse = dynamic_cast<KLVRecBrowse*>(&f);
      ASSERT_TRUE(browse && browse->clientViewPort);
      IViewPort& port = *browse->clientViewPort;
      ITesting::processEventsFor(50);
      const std::vector<IWindow*> controls = ViewControls(*browse);
      ASSERT_GT(controls.size(), 1u);
      const std::vector<IPoint> places = Places(controls, port);
      const ISize opened = f.size();

      Resize(f, ISize(opened.width() + 240, opened.height() + 160));
      EXPECT_EQ(Places(controls, port), places) << "the view left the top left of the larger window";
      EXPECT_FALSE(Scrolls(port)) << "scroll bars on a window larger than its view";
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "windowsizes-note-larger.png").c_str()));

      // As narrow as its button bar lets it be, and lower than its view.
      const ISize view = browse->currentView()->viewWindow->size();
      Resize(f, ISize(std::max(260L, f.minimumSize().width()), 180));
      EXPECT_TRUE(port.verticalScrollBar()->isVisible()) << "no scroll bar on a window lower than its view";
      EXPECT_EQ(port.horizontalScrollBarHeight() > 0, Shown(port).width() < view.width());
      EXPECT_EQ(Places(controls, port), places) << "the smaller window cut its view off at the top or left";
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "windowsizes-note-smaller.png").c_str()));
      EXPECT_TRUE(PageDownByClick(port)) << "a click on the scroll bar did not scroll";
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "windowsizes-note-scrolled.png").c_str()));
      ExpectEveryControlReachable(port, controls);

      Resize(f, opened);
      EXPECT_EQ(Places(controls, port), places);
      EXPECT_FALSE(Scrolls(port));
      f.dismiss(2);
    }});
    templates->container->setSelected(note);
    ITesting::sendCommand(*templates, 5302);
    ASSERT_TRUE(ITesting::waitUntil(FirstModalEnded, 10000));
  });
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(seen);
}

// The Notes table of contents: its list follows the window's size, larger and
// smaller, while the other controls stay where they were from the top left;
// too small for its buttons the window scrolls to every control. A right
// click on the second row selects that row alone, and the pop-up menu's Edit
// Text edits that row's text.
TEST(WindowSizes, TheContentsListFollowsTheWindowAndARightClickTakesTheRowClicked) {
  ModuleData dir;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* templates = NewItemFolder(w);
    ASSERT_NE(templates, nullptr);
    for (const char* summary : {"Alpha note", "Beta note", "Gamma note"}) {
      ITesting::clearShownModals();
      CreateNoteFromTemplate(*templates, IconNamed(*templates, "Note"), summary);
      ASSERT_TRUE(ITesting::waitUntil(FirstModalEnded, 10000));
    }
    ITesting::chooseSystemClose(*templates);
    AFolderIcon* notes = IconNamed(*w.container, "Notes");
    ASSERT_NE(notes, nullptr);
    bool contentsSeen = false, editSeen = false;
    std::string clickedText, editedText;
    ITesting::clearShownModals();
    ITesting::queueModalActions(
        {[&](IFrameWindow& contents) {
           contentsSeen = true;
           ListWindow shown(contents, 3);
           ASSERT_TRUE(shown.ready());
           IViewPort& port = *shown.port;
           KLVItemSelectList* list = shown.list;
           struct SizeCase {
             const char* what;
             long dw, dh;
           };
           for (const SizeCase& c : {SizeCase{"wider and higher", 220, 140}, SizeCase{"wider only", 160, 0},
                                     SizeCase{"higher only", 0, 200}}) {
             SCOPED_TRACE(c.what);
             shown.expectListFollows(c.dw, c.dh);
           }
           shown.expectListFollows(220, 140);
           EXPECT_TRUE(ITesting::writePicture(contents, (PictureDir() + "windowsizes-contents-larger.png").c_str()));

           // Smaller than its buttons and search fields need: the list gives up
           // only the room they leave it, then the window scrolls.
           Resize(contents, ISize(shown.opened.width() - 150, shown.opened.height() - 120));
           EXPECT_TRUE(Scrolls(port));
           EXPECT_LE(list->size().width(), shown.listSize.width());
           EXPECT_LE(list->size().height(), shown.listSize.height());
           EXPECT_GT(list->size().width(), shown.listSize.width() - 150);
           EXPECT_GT(list->size().height(), shown.listSize.height() - 120);
           EXPECT_EQ(Places(shown.others, port), shown.places);
           EXPECT_TRUE(ITesting::writePicture(contents, (PictureDir() + "windowsizes-contents-smaller.png").c_str()));
           EXPECT_TRUE(PageDownByClick(port));
           std::vector<IWindow*> all = shown.others;
           all.push_back(list);
           ExpectEveryControlReachable(port, all);

           Resize(contents, shown.opened);
           EXPECT_EQ(list->size(), shown.listSize);
           EXPECT_FALSE(Scrolls(port));

           // The right click, on the second row, as the window system delivers it.
           ICnrObj* second = list->objectAt(1);
           auto* row = dynamic_cast<KLVSelectListObject*>(second);
           ASSERT_NE(row, nullptr);
           clickedText = row->text.std();
           IPoint at;
           ASSERT_TRUE(PointOf(*list, second, at));
           ITesting::deliverMouse(*list, ITesting::MouseStep::press, at, 2);
           ITesting::deliverMouse(*list, ITesting::MouseStep::release, at, 2);
           ITesting::processEventsFor(50);
           for (unsigned long n = 0; ICnrObj* obj = list->objectAt(n); ++n)
             EXPECT_EQ(list->isSelected(obj), obj == second) << "row " << n;
           EXPECT_EQ(list->cursoredObject(), second);
           EXPECT_TRUE(ITesting::writePicture(contents, (PictureDir() + "windowsizes-contents-right-click.png").c_str()));
           // Edit Text, the menu's only entry, chosen with the keys.
           ITesting::typeKey(nullptr, IKeyboardEvent::down);
           ITesting::typeKey(nullptr, IKeyboardEvent::newLine);
           EXPECT_TRUE(ITesting::waitUntil([&] { return editSeen; }, 3000)) << "Edit Text opened nothing";
           contents.dismiss(2);
         },
         [&](IFrameWindow& edit) {
           editSeen = true;
           auto* dialog = dynamic_cast<KLVFolderNameDialog*>(&edit);
           ASSERT_NE(dialog, nullptr) << edit.title().std();
           editedText = dialog->entryField->text().std();
           ITesting::sendCommand(edit, 2);
         }});
    ASSERT_TRUE(OpenIcon(*w.container, notes));
    EXPECT_TRUE(ITesting::waitUntil(FirstModalEnded, 20000));
    EXPECT_TRUE(contentsSeen);
    EXPECT_TRUE(editSeen);
    EXPECT_FALSE(clickedText.empty());
    EXPECT_EQ(editedText, clickedText) << "Edit Text took another row than the one clicked";
  });
  EXPECT_TRUE(run.started);
}

// The list of Find Free Text's results follows its window, larger and
// smaller: at 420 pixels wide the whole list shows, narrower, with no scroll
// bar, and its label stays where it was.
TEST(WindowSizes, TheListOfResultsFollowsItsWindow) {
  ModuleData dir;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* templates = NewItemFolder(w);
    ASSERT_NE(templates, nullptr);
    for (const char* summary : {"Sized note one", "Sized note two"}) {
      ITesting::clearShownModals();
      CreateNoteFromTemplate(*templates, IconNamed(*templates, "Note"), summary);
      ASSERT_TRUE(ITesting::waitUntil(FirstModalEnded, 10000));
    }
    ITesting::chooseSystemClose(*templates);
    WithFreeTextResults(w, "Sized", "", [&](IFrameWindow& results) {
      ListWindow at(results, 2);
      ASSERT_TRUE(at.ready());
      struct SizeCase {
        const char* what;
        long width, height;
      };
      for (const SizeCase& c : {SizeCase{"larger", at.opened.width() + 200, at.opened.height() + 120},
                                SizeCase{"420 wide", 420, at.opened.height()},
                                SizeCase{"narrower and lower", at.opened.width() - 150, at.opened.height() - 100}}) {
        SCOPED_TRACE(c.what);
        at.expectListFollows(c.width - at.opened.width(), c.height - at.opened.height());
        EXPECT_TRUE(ITesting::writePicture(
            results, (PictureDir() + "windowsizes-results-" + std::to_string(c.width) + ".png").c_str()));
      }
      at.expectListFollows(0, 0);
    });
  });
  EXPECT_TRUE(run.started);
}
