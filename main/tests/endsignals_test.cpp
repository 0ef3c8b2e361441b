// The program asked to end by a signal (a log-out, a shut-down, kill) while a
// command file runs: the file ends at its next step, the program closes as its
// user would close it, and the records the file saved stay.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "itemdump.h"
#include "program_fixture.h"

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

}  // namespace

TEST(EndSignals, ASignalWhileACommandFileRunsClosesTheProgramAndKeepsTheRecords) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    DataDirectory dir;
    WriteLongFile();
    bool halfway = false, closed = false;
    RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO", "/REXX=long.cmd"}, [&](AMainWindow&) {
      halfway = ITesting::waitUntil([] { return std::filesystem::exists("half.txt"); }, 60000);
      ::kill(::getpid(), sig);
      closed = ITesting::waitUntil([] { return IApplication::isQuitRequested(); }, 60000);
    });
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(halfway);
    EXPECT_TRUE(closed) << "the signal did not close the program";
    EXPECT_FALSE(Shown(r, "An error occurred")) << r.messages.front().text.std();
    EXPECT_FALSE(Shown(r, "all saved"));
    const std::set<long> kept = KeptNumbers();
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
