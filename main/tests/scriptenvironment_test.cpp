// A command file run at start-up (/REXX=) runs on the start-up thread while the
// main thread shows windows: nothing may change the environment then, since
// setenv can free the array that getenv on another thread is walking. The
// environment calls of this test program are watched for the thread they come
// from, and the interpreter still refuses unknown names as shell commands.
#include <dlfcn.h>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "program_fixture.h"

using namespace maintest;

namespace {

std::mutex changesMutex;
std::thread::id watchedMain;
std::vector<std::string> offMainChanges;   // the variables changed on other threads

void Note(const char* what, const char* name) {
  std::lock_guard<std::mutex> g(changesMutex);
  if (watchedMain != std::thread::id() && std::this_thread::get_id() != watchedMain)
    offMainChanges.push_back(std::string(what) + " " + (name ? name : ""));
}

template <class Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Watches the calls made while it lives; the main thread is the constructing one.
struct EnvironmentWatch {
  EnvironmentWatch() {
    std::lock_guard<std::mutex> g(changesMutex);
    watchedMain = std::this_thread::get_id();
    offMainChanges.clear();
  }
  ~EnvironmentWatch() {
    std::lock_guard<std::mutex> g(changesMutex);
    watchedMain = std::thread::id();
  }
  std::vector<std::string> changes() {
    std::lock_guard<std::mutex> g(changesMutex);
    return offMainChanges;
  }
};

void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

std::string AllShown(const RunResult& r) {
  std::string all;
  for (const auto& m : r.messages) all += m.text.std() + "\n";
  return all;
}

}  // namespace

// The libraries, the one loaded by name included, reach these before the C library's.
extern "C" int setenv(const char* name, const char* value, int overwrite) {
  static const auto real = Real<int (*)(const char*, const char*, int)>("setenv");
  Note("setenv", name);
  return real(name, value, overwrite);
}
extern "C" int unsetenv(const char* name) {
  static const auto real = Real<int (*)(const char*)>("unsetenv");
  Note("unsetenv", name);
  return real(name);
}
extern "C" int putenv(char* text) {
  static const auto real = Real<int (*)(char*)>("putenv");
  Note("putenv", text);
  return real(text);
}

TEST(ScriptEnvironment, TheWatchSeesAChangeMadeOnAnotherThread) {
  EnvironmentWatch watch;
  std::thread([] { setenv("QUORVALE_WATCHED", "1", 1); }).join();
  unsetenv("QUORVALE_WATCHED");
  EXPECT_EQ(watch.changes(), std::vector<std::string>{"setenv QUORVALE_WATCHED"});
}

TEST(ScriptEnvironment, AStartUpCommandFileLeavesTheEnvironmentAlone) {
  // The interpreter's option is in place before any thread of the program runs.
  const char* options = getenv("REGINA_OPTIONS");
  EXPECT_NE(std::string(options ? options : "").find("NOEXT_COMMANDS_AS_FUNCS"), std::string::npos);

  DataDirectory dir;
  WriteFile("make.cmd",
            "/* make */\n"
            "call SetNewDef 'Kind', 0, '', 0, 0\n"
            "call AddFieldDef 2, 0, 0, 0, 'Name'\n"
            "type = SaveRec()\n"
            "call GetRec 0, type\n"
            "call SetField 1, 'first'\n"
            "call DisplayMessage 'saved' SaveRec()\n");
  WriteFile("unknown.cmd",
            "/* unknown */\n"
            "x = 'touch'('ranasfunction')\n");
  EnvironmentWatch watch;
  RunResult made = dir.run({"/NOMULTIUSER", "/NOLOGO", "/REXX=make.cmd"});
  ASSERT_TRUE(made.started);
  EXPECT_TRUE(Shown(made, "saved ")) << AllShown(made);
  EXPECT_FALSE(Shown(made, "saved 0")) << AllShown(made);

  // An unknown name fails the file and runs nothing in the shell.
  RunResult unknown = dir.run({"/NOMULTIUSER", "/NOLOGO", "/REXX=unknown.cmd"});
  ASSERT_TRUE(unknown.started);
  EXPECT_TRUE(Shown(unknown, "An error occurred when processing the command file.")) << AllShown(unknown);
  EXPECT_FALSE(std::filesystem::exists("ranasfunction"));

  EXPECT_EQ(watch.changes(), std::vector<std::string>{});
}
