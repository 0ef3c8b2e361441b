// The program asked to end by a signal (a log-out, a shut-down, kill) while a
// command file runs: the file ends at its next step, the program closes as its
// user would close it, and the records the file saved stay.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "folder_journey.h"
#include "itemdump.h"
#include "roads_fixture.h"

extern char** environ;

using namespace maintest;

namespace {

// Saves records "kept 1", "kept 2" ... until it is ended, and says in
// half.txt when 300 are saved.
void WriteLongFile() {
  std::ofstream("long.cmd") << "/* long */\n"
                               "call SetNewDef 'Kept', 0, '', 0, 0\n"
                               "call AddFieldDef 2, 0, 0, 0, 'Name'\n"
                               "type = SaveRec()\n"
                               "do i = 1 to 5000000\n"
                               "  call GetRec 0, type\n"
                               "  call SetField 1, 'kept' i\n"
                               "  call SaveRec\n"
                               "  if i = 300 then do\n"
                               "    call lineout 'half.txt', 'saved' i\n"
                               "    call lineout 'half.txt'\n"
                               "  end\n"
                               "end\n"
                               "call DisplayMessage 'all saved'\n";
}

// The numbers of the records "kept N" in the dump of the data directory.
std::set<long> KeptNumbers() {
  std::set<long> numbers;
  std::istringstream dump(DumpItems());
  for (std::string line; std::getline(dump, line);) {
    const size_t at = line.find("kept ");
    if (at != std::string::npos) numbers.insert(std::atol(line.c_str() + at + 5));
  }
  return numbers;
}

// Every number from 1 to the highest, each once: no record of the file lost
// or half there.
bool FromOneOn(const std::set<long>& numbers) {
  return !numbers.empty() && *numbers.begin() == 1 && *numbers.rbegin() == long(numbers.size());
}

struct Signalled {
  RunResult r;
  bool reached = false;   // the file made the marker
  bool closed = false;
  std::set<long> kept;    // the numbers of the records "kept N" afterwards
};

// Runs the program with the command file that write makes, raises sig once the
// file made the marker file, and waits for the program to close.
Signalled SignalWhenThere(void (*write)(), const std::string& file, const char* marker, int sig) {
  Signalled s;
  DataDirectory dir;
  write();
  s.r = dir.run({"/NOMULTIUSER", "/NOLOGO", "/REXX=" + file}, [&](AMainWindow&) {
    s.reached = ITesting::waitUntil([&] { return std::filesystem::exists(marker); }, 60000);
    ::kill(::getpid(), sig);
    s.closed = ITesting::waitUntil([] { return IApplication::isQuitRequested(); }, 60000);
  });
  s.kept = KeptNumbers();
  return s;
}

}  // namespace

TEST(EndSignals, ASignalWhileACommandFileRunsClosesTheProgramAndKeepsTheRecords) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const Signalled s = SignalWhenThere(WriteLongFile, "long.cmd", "half.txt", sig);
    const RunResult& r = s.r;
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(s.reached);
    EXPECT_TRUE(s.closed) << "the signal did not close the program";
    EXPECT_FALSE(Shown(r, "An error occurred")) << r.messages.front().text.std();
    EXPECT_FALSE(Shown(r, "all saved"));
    const std::set<long>& kept = s.kept;
    EXPECT_GE(kept.size(), 300u);
    EXPECT_TRUE(FromOneOn(kept)) << kept.size() << " records, the highest " << (kept.empty() ? 0 : *kept.rbegin());
  }
}

// The program as its own process: SIGTERM in the middle of the file ends it
// with status 0, not by a crash or by the signal.
TEST(EndSignals, TheProgramEndedBySigtermInTheMiddleOfACommandFileExitsWithZero) {
  DataDirectory dir;
  // Made by a first run here, so that the program's own start asks nothing.
  ASSERT_TRUE(dir.run({"/NOMULTIUSER", "/NOLOGO"}).started);
  WriteLongFile();
  std::vector<std::string> args{ProgramFolder() + "QUORVALE", "/NOMULTIUSER", "/NOLOGO", "/REXX=long.cmd"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!std::filesystem::exists("half.txt") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(std::filesystem::exists("half.txt"));
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  pid_t got = 0;
  while ((got = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (got == 0) {
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the program did not end";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? std::string("ended by ") + strsignal(WTERMSIG(status)) : "status " + std::to_string(status));
  const std::set<long> kept = KeptNumbers();
  EXPECT_GE(kept.size(), 300u);
  EXPECT_TRUE(FromOneOn(kept));
}

namespace {

// Times a box with the text was shown (or answered by a responder).
size_t TimesShown(const std::string& text) {
  size_t n = 0;
  for (const ITesting::ShownMessage& m : ITesting::shownMessages())
    if (m.text.std().find(text) != std::string::npos) ++n;
  return n;
}

// Raises sig from a thread of its own once ready() holds: the main thread may
// be inside a modal run then, which a driver on it could not leave.
class SignalWhen {
public:
  SignalWhen(std::function<bool()> ready, int sig)
      : thread_([this, ready = std::move(ready), sig] {
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (!ready() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          ready_ = ready();
          // A moment for the box's run to begin after it was noted.
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          if (ready_) ::kill(::getpid(), sig);
        }) {}
  ~SignalWhen() { join(); }
  bool join() {
    if (thread_.joinable()) thread_.join();
    return ready_;
  }

private:
  bool ready_ = false;
  std::thread thread_;
};

// The start of a command file that makes the type Kept and saves "kept 1".
constexpr const char* kKeptOne =
    "call SetNewDef 'Kept', 0, '', 0, 0\n"
    "call AddFieldDef 2, 0, 0, 0, 'Name'\n"
    "type = SaveRec()\n"
    "call GetRec 0, type\n"
    "call SetField 1, 'kept 1'\n"
    "call SaveRec\n";

// A command file that saves "kept 1", then (once go.txt is there: the boxes
// of the start are answered by then) waits for the user at a box, then saves
// "kept 2".
void WriteBoxFile() {
  std::ofstream("box.cmd") << "/* box */\n" << kKeptOne <<
                              "do while stream('go.txt', 'c', 'query exists') = ''\n"
                              "end\n"
                              "call DisplayMessage 'waiting for you'\n"
                              "call GetRec 0, type\n"
                              "call SetField 1, 'kept 2'\n"
                              "call SaveRec\n"
                              "call DisplayMessage 'all saved'\n";
}

// A command file that saves "kept 1", says so in looping.txt and then loops
// in REXX alone, calling none of the program's functions.
void WriteLoopFile() {
  std::ofstream("loop.cmd") << "/* loop */\n" << kKeptOne <<
                               "call lineout 'looping.txt', 'looping'\n"
                               "call lineout 'looping.txt'\n"
                               "n = 0\n"
                               "do forever\n"
                               "  n = n + 1\n"
                               "end\n"
                               "call DisplayMessage 'the loop ended'\n";
}

}  // namespace

// A real box of a command file waits for its user when the signal comes: the
// box is answered as a user who leaves would, the file ends at its next call,
// the program closes, and the record saved before the box stays.
TEST(EndSignals, ASignalWhileAMessageBoxWaitsEndsTheBoxAndClosesTheProgram) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    DataDirectory dir;
    WriteBoxFile();
    bool boxUp = false, closed = false;
    RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO", "/REXX=box.cmd"}, [&](AMainWindow&) {
      ITesting::setMessageResponder(nullptr);
      std::ofstream("go.txt") << "go\n";
      SignalWhen raise([] { return TimesShown("waiting for you") == 1; }, sig);
      closed = ITesting::waitUntil([] { return IApplication::isQuitRequested(); }, 60000);
      boxUp = raise.join();
    });
    ITesting::setMessageResponder(ITesting::answerDefault);
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(boxUp) << "the box never showed";
    EXPECT_TRUE(closed) << "the signal did not close the program while the box waited";
    EXPECT_FALSE(Shown(r, "all saved"));
    EXPECT_FALSE(Shown(r, "An error occurred"));
    EXPECT_EQ(KeptNumbers(), std::set<long>{1});
  }
}

// A command file in a loop of REXX alone, which never calls the program's
// functions, ends on the signal; the program closes and keeps what the file
// saved before.
TEST(EndSignals, ASignalEndsACommandFileInALoopOfItsOwn) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const Signalled s = SignalWhenThere(WriteLoopFile, "loop.cmd", "looping.txt", sig);
    ASSERT_TRUE(s.r.started);
    EXPECT_TRUE(s.reached);
    EXPECT_TRUE(s.closed) << "the signal did not close the program";
    EXPECT_FALSE(Shown(s.r, "the loop ended"));
    EXPECT_FALSE(Shown(s.r, "An error occurred"));
    EXPECT_EQ(s.kept, std::set<long>{1});
  }
}

// The contacts' table of contents, a window that runs modally, waits for its
// user when the signal comes: it is left as its Esc leaves it, and the program
// closes.
TEST(EndSignals, ASignalWhileAModalWindowWaitsEndsItAndClosesTheProgram) {
  ModuleData dir;
  bool contents = false, closed = false;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    ASSERT_TRUE(OpenContacts(w, [&](IFrameWindow& toc) {
      contents = true;
      ITesting::processEventsFor(100);
      EXPECT_TRUE(ITesting::writePicture(toc, (PictureDir() + "endsignals-contents-waiting.png").c_str()));
      // The run goes on waiting for its user once the hook returns.
      ::kill(::getpid(), SIGTERM);
    }));
    closed = ITesting::waitUntil([] { return IApplication::isQuitRequested(); }, 60000);
  });
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(contents) << "the table of contents never ran";
  EXPECT_TRUE(closed) << "the signal did not close the program while the table of contents waited";
  const std::vector<ITesting::ShownModal> modals = ITesting::shownModals();
  ASSERT_FALSE(modals.empty());
  EXPECT_TRUE(modals.front().ended);
}
