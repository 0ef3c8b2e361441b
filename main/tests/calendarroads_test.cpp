// The calendar on the running program with the built-in modules: its icon in
// the main folder opens one calendar window and brings it forward after that.
#include <filesystem>
#include "folder.h"
#include "program_fixture.h"

using namespace maintest;

namespace {

std::vector<IWindow*> CalendarWindows() {
  std::vector<IWindow*> found;
  for (IWindow* window : IWindow::topLevelWindows())
    if (window->isValid() && window->isVisible() && window->text().std().rfind("Show Calendar", 0) == 0)
      found.push_back(window);
  return found;
}

}  // namespace

TEST(CalendarRoads, TheCalendarIconOpensOneWindowAndThenBringsItForward) {
  DataDirectory dir;
  std::filesystem::copy(ProgramFolder() + "system", "system");
  RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO"}, [](AMainWindow& w) {
    AFolderIcon* calendar = nullptr;
    for (unsigned long n = 0; n < w.container->objectCount(); ++n)
      if (w.container->objectAt(n)->text().std() == "Calendar") calendar = static_cast<AFolderIcon*>(w.container->objectAt(n));
    ASSERT_NE(calendar, nullptr);
    w.container->setSelected(calendar);
    ITesting::sendCommand(w, 5551);
    ITesting::processEventsFor(50);
    std::vector<IWindow*> first = CalendarWindows();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(ITesting::writePicture(*first[0], (PictureDir() + "calendar-from-icon.png").c_str()));
    // Opened again from the main folder (the main window is active now): the same window.
    w.activate();
    ITesting::sendCommand(w, 5551);
    ITesting::processEventsFor(50);
    std::vector<IWindow*> again = CalendarWindows();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], first[0]);
  });
  EXPECT_TRUE(r.started);
}
