// The command-file runner: arguments, failures, registration, Regina's own
// behaviour where it matters, and one run at a time.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>
#include "rexx_fixture.h"

namespace {

using namespace rexxtest;

// The last message of a run that fails in its file. A run cancelled at the registration question,
// or refused because another is active, does not show it.
const char* const failedText = "An error occurred when processing the command file.";

// Whether the calling thread's interpreter knows the name as a function.
bool IsRegistered(const char* name) {
  // The answer is taken before the cleanup, which drops the thread's interpreter together with its
  // registrations. Without the cleanup, the state set up by the query would remain on the thread.
  bool known = RexxQueryFunction(name) == RXFUNC_OK;
  ReginaCleanup();
  return known;
}

TEST_F(RexxRunTest, ArgumentsArriveInOrderAndAReturnedValueIsFreed) {
  const std::string body =
      "text = arg()\n"
      "do i = 1 to arg()\n"
      "  text = text || ':' || arg(i)\n"
      "end\n"
      "call DisplayMessage text\n"
      "return 'a value'\n";
  // An empty first argument still counts as one, hence "1:" and not "0". The text the script
  // returns does not affect the result code, which stays 0.
  EXPECT_EQ(runScript(body, {}, ""), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"1:"});

  std::vector<KLVString> nine;
  for (int i = 1; i <= 9; ++i) nine.push_back(KLVString("a" + std::to_string(i)));
  // The first argument comes before the nine others, so the script sees ten and arg(2) is "a1".
  EXPECT_EQ(runScript(body, nine, "first"), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"10:first:a1:a2:a3:a4:a5:a6:a7:a8:a9"});
}

TEST_F(RexxRunTest, FailedFilesGiveTheMessageAndNoNameStaysRegistered) {
  struct Case {
    const char* what;
    std::string body;
  } cases[] = {
      {"syntax error", "x = (1\n"},
      {"too few arguments", "x = GetRec()\n"},
      {"a misspelled name", "x = GetRecc(1)\n"},
  };
  // The failures differ in when they appear: an expression that cannot be parsed, a known function
  // called with too few arguments, and a function nobody registered. Each must end with the same
  // message and leave GetRec unregistered.
  for (const Case& c : cases) {
    EXPECT_EQ(runScript(c.body), RC_FAILED) << c.what;
    auto shown = messages();
    ASSERT_FALSE(shown.empty()) << c.what;
    EXPECT_EQ(shown.back(), failedText) << c.what;
    EXPECT_FALSE(IsRegistered("GetRec")) << c.what;
  }
  EXPECT_EQ(run("missing.cmd"), RC_FAILED);
  EXPECT_EQ(messages().back(), failedText);
  EXPECT_FALSE(IsRegistered("SetHeaderLine"));
}

// What the file printed with SAY while it ran.
template <typename Run> std::string SaidWhile(Run run) {
  testing::internal::CaptureStdout();
  run();
  // SAY output may still sit in the C library's buffer, so it is pushed out before the captured
  // text is read.
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST_F(RexxRunTest, NoVariableQuestionEndsTheRunAndNoTrapActs) {
  definePerson();
  const std::string type = std::to_string(person);
  // The traps a file may set before the question; each label "out" runs the
  // trap's code, and "sub" calls the question from inside a procedure.
  struct Trap {
    const char* what;
    const char* set;
  } traps[] = {
      {"no trap", ""},
      {"SIGNAL ON SYNTAX", "signal on syntax name out\n"},
      {"SIGNAL ON ERROR", "signal on error name out\n"},
      {"SIGNAL ON FAILURE", "signal on failure name out\n"},
      {"SIGNAL ON HALT", "signal on halt name out\n"},
      {"CALL ON HALT", "call on halt name out\n"},
      {"CALL ON ERROR", "call on error name out\n"},
      {"SYNTAX and HALT", "signal on syntax name out\nsignal on halt name out\n"},
      {"HALT in a procedure", "signal on syntax name out\ncall sub\n"},
  };
  // What the trap's code would do first: print, show, or save a record.
  const std::string actions[] = {
      "say 'trap said'\n",
      "call DisplayMessage 'trap ran'\n",
      "call GetRec 0, " + type + "\ncall SetField 1, 'Trapped'\ncall SaveRec\n",
  };
  // MakeOutputLine looks for the variable of each header column. LastName has just been dropped,
  // so the question comes up here, inside a function call, with the trap already set.
  const std::string stopping = "call SetDefaultType " + type + "\n"
                               "call SetHeaderLine 'Last Name'\n"
                               "drop LastName\n"
                               "line = MakeOutputLine()\n";
  // Whatever follows the question would show that the file went on; the
  // command would raise ERROR and FAILURE is no command's.
  const std::string wentOn = "'no such command'\n"
                             "say 'went on'\n"
                             "call DisplayMessage 'went on'\n"
                             "exit 0\n";
  // Nine traps with three actions each give 27 runs, and every one must stop at the question
  // without a trace of the trap or of the lines after it.
  for (const Trap& trap : traps) {
    for (const std::string& action : actions) {
      std::string body = trap.set;
      // Here the main part sets the SYNTAX trap and calls "sub", which inherits it and adds a HALT
      // trap of its own, so both are on when the question comes. The "exit 0" that ends wentOn
      // keeps the main part from falling into "sub".
      if (std::string(trap.what) == "HALT in a procedure")
        body += wentOn + "sub: procedure\nsignal on halt name out\n" + stopping + "return\n";
      else
        body += stopping + wentOn;
      // The label prints and shows a message after its first action as well, so a trap that acts
      // is noticed whichever action comes first.
      body += "out:\n" + action + "say 'trap said'\ncall DisplayMessage 'trap ran'\nreturn\n";
      // Taken before the run, so that a record saved by the third action would show as a higher
      // count afterwards.
      const unsigned long records = dir->db->numRecs();
      // Answers the question with No; the response has to be queued before the script asks.
      ITesting::queueResponses({IMessageBox::no});
      int rc = 0;
      const std::string said = SaidWhile([&] { rc = runScript(body); });
      const std::string where = std::string(trap.what) + ", trap first does: " + action;
      EXPECT_EQ(rc, RC_FAILED) << where;
      EXPECT_EQ(said, "") << where;
      EXPECT_EQ(messages(), (std::vector<std::string>{"The Rexx Variable LastName is not known.  Continue?", failedText}))
          << where;
      EXPECT_EQ(dir->db->numRecs(), records) << where;
    }
  }

  // Yes goes on with the empty text, not the variable's name, and prints again.
  ITesting::queueResponses({IMessageBox::yes});
  int rc = 0;
  const std::string said = SaidWhile([&] {
    rc = runScript("call SetDefaultType " + type +
                   "\ncall SetHeaderLine 'Last Name'\ncall DisplayMessage '[' || MakeOutputLine() || ']'\n"
                   "say 'went on'\n");
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(said, "went on\n");
  EXPECT_EQ(messages(), (std::vector<std::string>{"The Rexx Variable LastName is not known.  Continue?", "[]"}));
}

// Does nothing; the test only compares its address.
void ProgramHandler(int) {}

// The interpreter's own handlers of these signals would stay set after a run.
TEST_F(RexxRunTest, TheProgramsSignalHandlersAreItsOwnAfterEveryRun) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction mine{};
  mine.sa_handler = ProgramHandler;
  sigemptyset(&mine.sa_mask);
  struct sigaction before[3]{};
  // Puts the test's handler in place and keeps the former one, which is set again at the end so
  // that later tests find the process as it was.
  for (size_t i = 0; i < 3; ++i) sigaction(signals[i], &mine, &before[i]);
  struct Case {
    const char* what;
    std::string body;
    int rc;
  } cases[] = {{"a run", "call DisplayMessage 'ran'\n", 0}, {"a failed run", "x = (1\n", RC_FAILED}};
  // A failed run is checked too, since it leaves the interpreter by another path. The checks in
  // the loop are EXPECT, not ASSERT, so a mismatch does not skip restoring the handlers below.
  for (const Case& c : cases) {
    EXPECT_EQ(runScript(c.body), c.rc) << c.what;
    for (int sig : signals) {
      struct sigaction now{};
      // With a null new action the call only reads the current one.
      sigaction(sig, nullptr, &now);
      EXPECT_EQ(now.sa_handler, &ProgramHandler) << c.what << ", signal " << sig;
    }
  }
  for (size_t i = 0; i < 3; ++i) sigaction(signals[i], &before[i], nullptr);
  messages();
}

TEST_F(RexxRunTest, UnknownNamesAndCommandsRunNothingInTheShell) {
  // Without the option Regina hands an unknown function to the shell.
  EXPECT_EQ(runScript("x = 'touch'('ranasfunction')\n"), RC_FAILED);
  EXPECT_FALSE(std::filesystem::exists("ranasfunction"));
  messages();
  // A command statement goes to the program's environment, which runs none;
  // the empty one of a function called as a statement is accepted.
  EXPECT_EQ(runScript("'touch ranascommand'\n"
                      "if rc \\= 1 then exit 1\n"
                      "NumSystemRecs() || '';\n"
                      "call DisplayMessage 'rc' rc\n"),
            0);
  EXPECT_FALSE(std::filesystem::exists("ranascommand"));
  EXPECT_EQ(messages(), std::vector<std::string>{"rc 1"});
  // The result of SetDefaultType is handed over as a command here. It is empty, which gives rc 0,
  // not 1.
  EXPECT_EQ(runScript("SetDefaultType(0);\ncall DisplayMessage 'rc' rc\n"), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"rc 0"});
}

TEST_F(RexxRunTest, RelativeNamesRunFromTheDataDirectory) {
  std::filesystem::create_directory("scripts");
  writeFile("scripts/rel.cmd", "/* */\ncall DisplayMessage 'relative'\n");
  // The backslash is turned into a slash before the file is opened, so names written the Windows
  // way work.
  EXPECT_EQ(run("scripts\\rel.cmd"), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"relative"});
  // An absolute name comes back unchanged, while a relative one is joined to the current directory
  // with its backslashes turned.
  EXPECT_EQ(RexxCommandPath("/abs/x.cmd"), "/abs/x.cmd");
  EXPECT_EQ(RexxCommandPath("a\\b.cmd"), (std::filesystem::current_path() / "a/b.cmd").string());
}

// Only there to occupy a name; the test does not call it.
APIRET APIENTRY Stray(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING) { return 0; }

TEST_F(RexxRunTest, ARefusedRegistrationAsksOnce) {
  const char* question =
      "Unable to register the Rexx functions. They may already be registered.  Select OK to continue without "
      "registering or Cancel to abort.";
  const std::string body = "call DisplayMessage 'ran'\n";
  for (IMessageBox::Response answer : {IMessageBox::cancel, IMessageBox::ok}) {
    // With SetHeaderLine already taken, the library's own registration of that name is refused and
    // the question appears. The ASSERT also needs the name to be free at the start of each pass.
    ASSERT_EQ(RexxRegisterFunctionExe("SetHeaderLine", reinterpret_cast<RexxFunctionHandler*>(Stray)), RXFUNC_OK);
    ITesting::queueResponses({answer});
    int rc = runScript(body);
    auto shown = messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], question);
    // Cancel ends before the file runs, so the question is the only message and the test takes its
    // own registration off. OK runs the file, and DisplayMessage still works in it.
    if (answer == IMessageBox::cancel) {
      EXPECT_EQ(rc, RC_ABORTED);
      EXPECT_EQ(shown.size(), 1u);
      RexxDeregisterFunction("SetHeaderLine");
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(shown, (std::vector<std::string>{question, "ran"}));
    }
    EXPECT_FALSE(IsRegistered("SetHeaderLine"));
    EXPECT_FALSE(IsRegistered("DisplayMessage"));
  }
}

TEST_F(RexxRunTest, ArgumentCountsOutsideTheRangeAreRefused) {
  writeFile("t.cmd", "/* */\n");
  KLVString a;
  // The same string is passed in every place, as only the count matters. The array has ten entries
  // so that the refused count of 10 still matches real pointers.
  KLVString* args[10] = {&a, &a, &a, &a, &a, &a, &a, &a, &a, &a};
  EXPECT_EQ(CallRexxFile(dir->module, nullptr, nullptr, "t.cmd", "", 10, args, nullptr), RC_FAILED);
  EXPECT_EQ(CallRexxFile(dir->module, nullptr, nullptr, "t.cmd", "", -1, args, nullptr), RC_FAILED);
  // Each refusal shows one message. They are read before the accepted run with nine arguments, the
  // upper limit.
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_EQ(CallRexxFile(dir->module, nullptr, nullptr, "t.cmd", "", 9, args, nullptr), 0);
}

TEST_F(RexxRunTest, ASecondRunWhileOneRunsIsRefused) {
  writeFile("inner.cmd", "/* */\ncall DisplayMessage 'inner'\n");
  int inner = -1;
  // The responder is called while the outer script waits inside DisplayMessage, so the inner run
  // starts on the same thread in the middle of the outer one. The refusal's own message comes
  // through here too; the test for "outer" keeps it from starting another run.
  ITesting::setMessageResponder([&](const ITesting::ShownMessage& m) {
    if (m.text == "outer") inner = run("inner.cmd");
    return ITesting::answerDefault(m);
  });
  EXPECT_EQ(runScript("call DisplayMessage 'outer'\n"), 0);
  EXPECT_EQ(inner, RC_FAILED);
  auto shown = messages();
  // The two messages are "outer" and the refusal; "inner" is absent because that file did not run.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], "A command file is already running.  Wait until it has ended and try again.");
  // The next run is free again.
  EXPECT_EQ(run("inner.cmd"), 0);
}

// Loading, running and unloading the library on a worker thread, as the
// program's import does, over and over: the interpreter of each run ends with it.
TEST_F(RexxRunTest, RunsInARowOnAWorkerThroughTheImportLibrary) {
  definePerson();
  // The blank between 'Worker' and arg(1) joins them with one space, so the run given "4" saves
  // "Worker 4".
  writeFile("w.cmd", "/* */\ncall SetDefaultType " + std::to_string(person) +
                         "\ncall GetRec 0, " + std::to_string(person) + "\ncall SetField 1, 'Worker' arg(1)\ncall SaveRec\n");
  std::vector<int> results;
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i)
      results.push_back(ProcessKLVRexxFile(dir->module, nullptr, nullptr, "w.cmd", KLVString(std::to_string(i)), 0,
                                           nullptr, nullptr));
  });
  // The results and the records are read only after the join, so the two threads do not touch them
  // at the same time.
  worker.join();
  EXPECT_EQ(results, std::vector<int>(5, 0));
  EXPECT_TRUE(messages().empty());
  // New records are appended, so the record count is also the number of the newest one, saved by
  // the fifth run.
  unsigned long last = dir->db->numRecs();
  std::unique_ptr<KLVItem> rec(load(last));
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->getField(LAST_NAME, 0, 0), "Worker 4");
}

}  // namespace
