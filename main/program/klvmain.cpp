// The program's run: reads the command line, creates the program object, the
// owner frame and the main window, initialises the libraries in order, shows
// the logo, starts the start-up thread and runs the message loop; then shuts
// down in order.
#include <sys/resource.h>
#include <cstdlib>
#include <string>
#include "folder.h"
#include "iapp.h"
#include "iexcept.h"
#include "ireslib.h"
#include "item.h"
#include "klvcmdline.h"
#include "klvfile.h"
#include "klvitemwindows.h"
#include "klvmainprogram.h"
#include "klvmainwindow.h"
#include "klvprog.h"
#include "klvproginit.h"
#include "klvvdb.h"

namespace {

// The open files the program needs at least (index, body and lock files of many users).
void RaiseFileLimit(rlim_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted) return;
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  setrlimit(RLIMIT_NOFILE, &limit);
}

// "name" or "name,size": the name without its quotes, the size 8 by default.
void ApplyFont(const char* value) {
  if (!value) return;
  std::string text(value), name = text, size;
  if (size_t comma = text.find(','); comma != std::string::npos) {
    name = text.substr(0, comma);
    size = text.substr(comma + 1);
  }
  while (!name.empty() && name.front() == '"') name.erase(0, 1);
  while (!name.empty() && name.back() == '"') name.pop_back();
  KLVSystemInfo::setDefaultFont(name.c_str(), size.empty() ? 8 : std::strtoul(size.c_str(), nullptr, 10));
}

// "x" for both factors, or "x,y".
void ApplyScale(const char* value) {
  if (!value) return;
  std::string text(value);
  size_t comma = text.find(',');
  double h = std::strtod(text.substr(0, comma).c_str(), nullptr);
  double v = comma == std::string::npos ? h : std::strtod(text.substr(comma + 1).c_str(), nullptr);
  KLVSystemInfo::setScaleFactors(h, v);
}

}  // namespace

int QuorvaleMain(int argc, char** argv) {
  try {
    (void)GetArgument(argc, argv, "/LOG=", 1);
    IResourceLibrary::setUserResourceLibrary("KLVOOR01");
    const bool logo = !IsArgument(argc, argv, "/NOLOGO", 0);
    const int multiUser = IsArgument(argc, argv, "/NOMULTIUSER", 0) ? 0 : 1;
    MainProgram = new AMainProgram(argc, argv, multiUser);
    auto* frame = new AMainFrame;
    auto* icon = new AFolderIcon("Main Window", "", 0, 0, 0);
    icon->functionOptions = KLVFunctionOptions(viewItemFunction, FOLDER_ITEM_TYPE, 0, mainFolderNum, 0, 0, 0, 0);
    {
      AMainWindow mainWindow(frame, icon);
      if (mainWindow.constructed) {
        RaiseFileLimit(100);
        if (KLVProgInit(MainProgram, 1) <= 0 && KLVDbInit(MainProgram) <= 0) {
          MainModule = new KLVModule(MainProgram, &mainWindow, "");
          if (KLVItemsInit(MainProgram, MainModule) <= 0) {
            mainWindow.setTitle(MainProgram->getTitle());
            frame->setTitle(MainProgram->getTitle());
            ApplyFont(GetArgument(argc, argv, "/FONT=", 1));
            ApplyScale(GetArgument(argc, argv, "/SCALE=", 1));
            if (IsArgument(argc, argv, "/NOTOOLBARS", 0)) MainProgram->setToolBarFlag(0);
            if (IsArgument(argc, argv, "/NOLOCKFILE", 0)) MainProgram->setUseLockFile(0);
            mainWindow.finishSetup(icon);
            if (mainWindow.constructed) {
              if (logo) MainProgram->showProductInfo(1);
              mainWindow.argc = argc;
              mainWindow.argv = argv;
              mainWindow.startStartUpThread();
              // A log-out, a shut-down or kill closes the program as its user would.
              IApplication::endOnSignals([&mainWindow] { mainWindow.shutDown(); });
              IApplication::run();
              IApplication::endOnSignals(nullptr);
              mainWindow.waitForStartUp();
              // Windows closed at the end of the loop are destroyed now, while
              // the objects they belong to still exist.
              IApplication::processMsgs();
              // A start-up that failed closes what it opened too (after a
              // refused upgrade or log-on the database is open).
              CloseDataFiles(MainProgram);
            }
          }
        }
      }
    }
    delete icon;
    delete frame;
    delete MainProgram;
    MainProgram = nullptr;
    KLVProgInit(nullptr, 0);   // the libraries keep no pointer to the deleted program
  } catch (const IException&) {
    KLVMsg::userMsg("A program exception occurred.  The program will abort.", KLVStyle::failure,
                    IWindow::desktopWindow());
  }
  return 0;
}
