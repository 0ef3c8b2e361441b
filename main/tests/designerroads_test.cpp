// The designers on the running program with the built-in modules, opened from
// their folder icons with double clicks: the form designer's vertical ruler
// counts from the view's lower edge as soon as it opens, a maximised designer
// keeps the view or the report's page at its upper left, and a display field
// shows the name of the field it prints.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "iruler.h"
#include "controls.h"
#include "recedit.h"
#include "viewitem.h"
#include "roads_fixture.h"

using namespace maintest;

namespace {

constexpr unsigned long kViewFrameId = 5249, kVerticalRulerId = 5251;

// Opens the folder icons of the numbers one after another from the main
// window: the last window opened, or null.
AFolderWindow* OpenFolderPath(AMainWindow& w, std::initializer_list<unsigned long> numbers) {
  AFolderWindow* window = nullptr;
  for (unsigned long n : numbers) {
    AFolderIcon* icon = window ? FindFolderIconGivenItemNum(window, n) : FindFolderIconGivenItemNum(&w, n);
    IContainer* container = window ? window->container : w.container;
    if (!icon || !OpenIcon(*container, icon)) return nullptr;
    ITesting::waitUntil([&] { return icon->openWindow != nullptr; }, 5000);
    window = icon->openWindow;
    if (!window) return nullptr;
  }
  return window;
}

// Opens the designer of the icon with a double click; act gets its window,
// which is closed afterwards (whatever it asks on closing is cancelled).
void InDesigner(AFolderWindow& folder, const std::string& icon, const std::function<void(KLVRecBrowse&)>& act) {
  folder.sizeTo(ISize(1200, 900));   // every icon in sight
  ITesting::processEventsFor(50);
  AFolderIcon* found = IconNamed(*folder.container, icon);
  ASSERT_NE(found, nullptr) << icon;
  ITesting::setModalHook([](IFrameWindow& f) { f.dismiss(2); });
  ITesting::clearShownModals();
  bool acted = false;
  ITesting::queueModalActions({[&](IFrameWindow& frame) {
    acted = true;
    ITesting::processEventsFor(200);
    if (auto* browse = dynamic_cast<KLVRecBrowse*>(&frame)) act(*browse);
    else ADD_FAILURE() << "no designer";
    frame.dismiss(2);
  }});
  EXPECT_TRUE(OpenIcon(*folder.container, found));
  ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 20000);
  ITesting::setModalHook(nullptr);
  EXPECT_TRUE(acted);
}

// The program on a new data directory with the built-in modules, the Daily
// Activity Report open in the report designer (see InDesigner).
void InDailyActivityReportDesigner(const std::function<void(KLVRecBrowse&)>& act) {
  DataDirectory dir;
  std::filesystem::copy(ProgramFolder() + "system", "system");
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    DesignReportsFolders folders = OpenDesignReports(w);
    ASSERT_NE(folders.designReports, nullptr);
    InDesigner(*folders.designReports, "Daily Activity Report", act);
    folders.close();
  });
  EXPECT_TRUE(r.started);
}

struct Surface {
  IWindow* design = nullptr;   // the design window, which scrolls in the client
  IWindow* frame = nullptr;    // the box of the view's extent
  IRuler* ruler = nullptr;     // the vertical one
  IWindow* client = nullptr;   // the view port the design window is seen through
};

Surface SurfaceOf(KLVRecBrowse& browse) {
  Surface s;
  KLVRecView* view = browse.currentView();
  s.design = view ? view->viewWindow : nullptr;
  s.frame = s.design ? s.design->windowWithId(kViewFrameId) : nullptr;
  s.ruler = dynamic_cast<IRuler*>(browse.windowWithId(kVerticalRulerId));
  s.client = s.design ? s.design->parent() : nullptr;
  return s;
}

// The view frame's lower edge as a height in the ruler.
long FrameBottomInRuler(const Surface& s) {
  return IWindow::mapPoint(s.frame->rect().bottomLeft(), s.design, s.ruler).y();
}

// Every number the ruler shows stands that many inches above the frame's lower
// edge (a tick every half inch, every second one numbered), give or take a
// quarter of a tick.
void ExpectRulerCountsFromTheFrame(const Surface& s, const std::string& when) {
  ASSERT_TRUE(s.frame && s.ruler) << when;
  const long spacing = static_cast<long>(s.ruler->tickSpacing(IRuler::scale2));
  const long bottom = FrameBottomInRuler(s);
  int numbers = 0;
  for (unsigned long i = 0; i < s.ruler->tickCount(IRuler::scale2); ++i) {
    const std::string text = s.ruler->tickText(i).std();
    const long at = s.ruler->tickPosition(i).y();
    if (text.empty() || at < 0 || at > s.ruler->size().height()) continue;
    ++numbers;
    const long inches = std::strtol(text.c_str(), nullptr, 10);
    EXPECT_LE(std::labs(at - (bottom + inches * 2 * spacing)), spacing / 4)
        << when << ": " << text << " at " << at << ", the frame's lower edge at " << bottom;
  }
  EXPECT_GE(numbers, 2) << when;
}

// The frame's upper left corner stands a margin from the client's, not lower.
void ExpectFrameAtTheUpperLeft(const Surface& s, const std::string& when) {
  ASSERT_TRUE(s.frame && s.client) << when;
  const IPoint upperLeft = IWindow::mapPoint(IPoint(s.frame->rect().left(), s.frame->rect().top()), s.design, s.client);
  const ISize room = s.client->size();
  EXPECT_LE(upperLeft.x(), 60) << when;
  EXPECT_GE(upperLeft.y(), room.height() - 60) << when << ": the frame's top at " << upperLeft.y() << " of "
                                               << room.height();
}

// The sizes of the windows on the surface but the frame: the controls as they
// stand, and as they are stored back.
std::vector<std::pair<IWindow*, ISize>> ControlSizes(const Surface& s) {
  std::vector<std::pair<IWindow*, ISize>> sizes;
  for (IWindow* c : s.design->children())
    if (c != s.frame && c->isVisible()) sizes.emplace_back(c, c->size());
  return sizes;
}

void ExpectControlSizesKept(const std::vector<std::pair<IWindow*, ISize>>& before,
                            const std::string& when) {
  for (const auto& [control, size] : before)
    EXPECT_EQ(control->size(), size) << when << ": " << control->text().std();
}

}  // namespace

TEST(DesignerRoads, TheFormDesignersRulerCountsFromTheViewsLowerEdgeAsItOpensAndMaximised) {
  DataDirectory dir;
  std::filesystem::copy(ProgramFolder() + "system", "system");
  RunResult r = RunWithModules(dir, [](AMainWindow& w) {
    AFolderWindow* system = OpenFolderPath(w, {maintenanceFolderNum, designFolderNum, designSystemItemsFolderNum});
    ASSERT_NE(system, nullptr);
    InDesigner(*system, "Day", [](KLVRecBrowse& browse) {
      const Surface s = SurfaceOf(browse);
      ASSERT_TRUE(s.design && s.frame && s.ruler && s.client);
      EXPECT_TRUE(ITesting::writePicture(browse, (PictureDir() + "designer-form-opened.png").c_str()));
      ExpectRulerCountsFromTheFrame(s, "as it opened");
      ExpectFrameAtTheUpperLeft(s, "as it opened");
      // The view's list, which follows the window in use, keeps its size here.
      const auto sizes = ControlSizes(s);
      EXPECT_GE(sizes.size(), 5u);

      browse.maximize();
      ITesting::processEventsFor(300);
      EXPECT_TRUE(ITesting::writePicture(browse, (PictureDir() + "designer-form-maximised.png").c_str()));
      ExpectRulerCountsFromTheFrame(s, "maximised");
      ExpectFrameAtTheUpperLeft(s, "maximised");
      ExpectControlSizesKept(sizes, "maximised");
    });
    ITesting::chooseSystemClose(*system);
  });
  EXPECT_TRUE(r.started);
}

TEST(DesignerRoads, AMaximisedReportDesignerShowsThePageAtTheUpperLeft) {
  InDailyActivityReportDesigner([](KLVRecBrowse& browse) {
    const Surface s = SurfaceOf(browse);
    ASSERT_TRUE(s.design && s.frame && s.ruler && s.client);
    browse.maximize();
    ITesting::processEventsFor(300);
    EXPECT_TRUE(ITesting::writePicture(browse, (PictureDir() + "designer-report-maximised.png").c_str()));
    ExpectFrameAtTheUpperLeft(s, "maximised");
    ExpectRulerCountsFromTheFrame(s, "maximised");
  });
}

namespace {
size_t WindowsWithText(IWindow& surface, const std::string& text) {
  size_t n = 0;
  FindDescendant(surface, [&](IWindow* c) {
    n += c->isVisible() && c->text().std() == text;
    return false;
  });
  return n;
}
}  // namespace

// A display field placed with its tool on the report and given a Date field
// in its settings shows "Date", as the shipped one of the report's body does;
// its own text stays empty.
TEST(DesignerRoads, ADisplayFieldShowsTheNameOfItsField) {
  bool set = false;
  int32_t chosen = -1;   // the field number of the row chosen
  InDailyActivityReportDesigner([&](KLVRecBrowse& browse) {
    const Surface s = SurfaceOf(browse);
    ASSERT_TRUE(s.design);
    IWindow& surface = *s.design;
    IWindow* body = FindDescendant(surface, [](IWindow* c) { return c->text().std() == "Report Body"; });
    IWindow* tool = browse.windowWithId(19104);
    ASSERT_TRUE(body && tool);
    EXPECT_EQ(WindowsWithText(surface, "Date"), 1u);
    const IRectangle section = body->rect();
    const IPoint at(section.left() + 450, section.bottom() + 14);
    ClickMiddle(*tool);
    ITesting::mouse(surface, ITesting::MouseStep::press, at);
    ITesting::mouse(surface, ITesting::MouseStep::release, at);
    ITesting::processEventsFor(100);
    auto* report = dynamic_cast<AItemViewItem*>(browse.curRec);
    ASSERT_TRUE(report && report->controls.numItems > 0);
    auto* placed = static_cast<AControlDefSubItem*>(report->controls.item(report->controls.numItems));
    ASSERT_EQ(placed->controlType.value, CONTROL_TYPE_DISPLAY_FIELD);
    IWindow* field = FindDescendant(surface, [&](IWindow* c) {
      return c->isVisible() && c != body && c->rect().contains(at) && c->text().std().empty();
    });
    ASSERT_NE(field, nullptr);
    const IPoint middle((field->rect().left() + field->rect().right()) / 2,
                        (field->rect().bottom() + field->rect().top()) / 2);
    ITesting::queueModalActions({[&](IFrameWindow& settings) {
      auto* names = dynamic_cast<KLVComboBox*>(settings.windowWithId(5205));
      ASSERT_NE(names, nullptr);
      const unsigned long row = names->locateText("Date", true);
      ASSERT_NE(row, IBaseListControl::notFound);
      names->select(row);
      chosen = static_cast<int32_t>(names->itemHandle(row));
      ITesting::sendCommand(settings, 1);
      set = true;
    }});
    ITesting::mouse(surface, ITesting::MouseStep::press, middle);
    ITesting::mouse(surface, ITesting::MouseStep::release, middle);
    ITesting::mouse(surface, ITesting::MouseStep::doubleClick, middle);
    ITesting::mouse(surface, ITesting::MouseStep::release, middle);
    EXPECT_TRUE(ITesting::waitUntil([&] { return set; }, 5000));
    ITesting::processEventsFor(100);
    placed = static_cast<AControlDefSubItem*>(report->controls.item(report->controls.numItems));
    EXPECT_EQ(placed->fieldNum.value, chosen);
    EXPECT_EQ(placed->defaultValue.std(), "");
    EXPECT_EQ(WindowsWithText(surface, "Date"), 2u) << "the new display field shows no name";
    EXPECT_TRUE(ITesting::writePicture(browse, (PictureDir() + "designer-display-field.png").c_str()));
  });
  EXPECT_TRUE(set);
}
