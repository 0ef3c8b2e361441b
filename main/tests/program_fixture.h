// Runs the whole program in this process on a temporary data directory: the
// start-up thread, the message loop and the shut-down, with a driver that acts
// as the user once the main folder is shown.
#pragma once
#include <stdlib.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "iapp.h"
#include "klvmainprogram.h"
#include "klvmainwindow.h"
#include "testing.h"
#include "picturepath.h"

namespace maintest {

inline std::string ProgramFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
  return exe.substr(0, exe.rfind('/') + 1);
}

inline std::string PictureDir() {
  return TestPicturePath("");
}

struct RunResult {
  bool started = false;   // the main folder was shown
  bool failed = false;    // the start-up failed
  std::vector<ITesting::ShownMessage> messages;
};

// A data directory (new, or kept from an earlier run of the same fixture) that
// is the current directory while the fixture lives; the user profile is a
// private one.
class DataDirectory {
public:
  DataDirectory() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorvale-XXXXXX").string();
    path = mkdtemp(tmpl.data());
    oldDir = std::filesystem::current_path();
    std::filesystem::current_path(path);
    setenv("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
  }
  ~DataDirectory() {
    std::filesystem::current_path(oldDir);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }

  // Runs the program with the options; driver (may be empty) acts while it
  // runs; the program is then closed through the system menu.
  RunResult run(std::vector<std::string> options, const std::function<void(AMainWindow&)>& driver = {}) {
    RunResult result;
    std::vector<std::string> args{ProgramFolder() + "QUORVALE"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ITesting::clearShownMessages();
    IApplication::postToMainThread([&] {
      auto main = [] { return MainProgram ? dynamic_cast<AMainWindow*>(MainProgram->getMainWindow()) : nullptr; };
      ITesting::waitUntil(
          [&] {
            AMainWindow* w = main();
            return !w || w->startUpFailed || !w->starting;
          },
          60000);
      AMainWindow* w = main();
      if (!w || w->startUpFailed) return;
      result.started = true;
      if (driver) driver(*w);
      if (main()) ITesting::chooseSystemClose(*w);
    });
    QuorvaleMain(static_cast<int>(args.size()), argv.data());
    result.failed = !result.started;
    result.messages = ITesting::shownMessages();
    return result;
  }

  std::string path;
  std::filesystem::path oldDir;
};

inline bool Shown(const RunResult& r, const std::string& text) {
  for (const auto& m : r.messages)
    if (m.text.std().find(text) != std::string::npos) return true;
  return false;
}

}  // namespace maintest
