// The program object, library start-up, user messages and their owners, the
// assertion report and the memory service.
#include <optional>
#include <vector>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include "iapp.h"
#include "iframe.h"
#include "ireslib.h"
#include "iwindow.h"
#include "klvmsgboxes.h"
#include "klvprog.h"
#include "klvproginit.h"
#include "klvprogram.h"
#include "prompt_fixture.h"
#include "testing.h"

namespace {

// Implements showProductInfo by handing its argument back, so tests can create program objects
// that display nothing.
class TestProgram : public KLVProgram {
public:
  int showProductInfo(int asLogo) override { return asLogo; }
};

// Installs a program object for one test and puts back whatever was there before.
class WithProgram : public ::testing::Test {
protected:
  // Shown messages are recorded outside the fixture, so they are cleared here for the counts and
  // for lastOwner and lastText to concern this test alone.
  void SetUp() override {
    previous_ = KLVGetProgram();
    ITesting::clearShownMessages();
  }
  // program_ dies with the fixture, so the library must be given the earlier object again, or
  // KLVGetProgram would return a dangling pointer. That earlier object may be null.
  void TearDown() override {
    KLVProgInit(previous_, 0);
    ITesting::clearShownMessages();
  }
  // Can be called again within a test: each call runs the start-up decisions anew, which the lock
  // file cases rely on.
  void start() { KLVProgInit(&program_, 0); }
  // Passing null leaves the library without a program object, the state before start-up.
  void beforeStartUp() { KLVProgInit(nullptr, 0); }

  TestProgram program_;
  KLVProgram* previous_ = nullptr;
};

// A null owner is a valid result, meaning the desktop, so "nothing was shown" needs a different
// value: the pointer made from -1.
IWindow* lastOwner() {
  auto shown = ITesting::shownMessages();
  return shown.empty() ? reinterpret_cast<IWindow*>(-1) : shown.back().owner;
}

std::string lastText() {
  auto shown = ITesting::shownMessages();
  return shown.empty() ? std::string("<none>") : shown.back().text.std();
}

}  // namespace

TEST(KLVProgram, StartsWithThePartsInitialValuesAndStoresOSZeroAsOne) {
  TestProgram p;
  EXPECT_EQ(p.getOS(), 1);
  EXPECT_EQ(p.getToolBarFlag(), 1);
  EXPECT_EQ(p.getAutoSave(), 1);
  EXPECT_EQ(p.getUseLockFile(), 0);
  EXPECT_EQ(p.isMultiUser(), 0);
  EXPECT_EQ(p.getMainWindow(), nullptr);
  EXPECT_EQ(p.getOwnerWindow(), nullptr);
  EXPECT_EQ(p.getWaitCount(), 0);
  EXPECT_TRUE(p.getTitle().isEmpty());

  // Only 0 is altered. The other values, up to 255, come back as given.
  const struct { KLVProgram::OSType given, stored; } cases[] = {{0, 1}, {1, 1}, {2, 2}, {255, 255}};
  for (auto c : cases) {
    p.setOS(c.given);
    EXPECT_EQ(p.getOS(), c.stored) << int(c.given);
  }
}

TEST(KLVProgram, TextsAreCutTo255BytesWithoutSplittingACharacter) {
  TestProgram p;
  // 254 ASCII bytes and then a two-byte character that would straddle byte 255.
  std::string path = std::string(254, 'a') + "\xC3\xA9" + "tail";
  // The character occupies bytes 255 and 256. Cutting at 255 would keep its first byte alone, so
  // the text ends after 254.
  p.setProgramPath(path);
  EXPECT_EQ(p.getProgramPath().std(), std::string(254, 'a'));
  p.setModemPrefix(std::string(300, 'x'));
  EXPECT_EQ(p.getModemPrefix().length(), 255u);
  p.setTitle("short");
  EXPECT_EQ(p.getTitle(), IString("short"));
}

TEST(KLVProgram, WaitCountNestsAcrossThreads) {
  TestProgram p;
  // One level stays raised while both threads go up and down 1000 times. A lost update would leave
  // a count other than 1 at the end. Both functions return the new count, so the last lowering
  // gives 0.
  EXPECT_EQ(p.raiseWaitCount(), 1);
  std::thread t([&] {
    for (int i = 0; i < 1000; ++i) p.raiseWaitCount();
    for (int i = 0; i < 1000; ++i) p.lowerWaitCount();
  });
  for (int i = 0; i < 1000; ++i) p.raiseWaitCount();
  for (int i = 0; i < 1000; ++i) p.lowerWaitCount();
  t.join();
  EXPECT_EQ(p.getWaitCount(), 1);
  EXPECT_EQ(p.lowerWaitCount(), 0);
}

TEST_F(WithProgram, ProgInitKeepsTheProgramAndLoadsTheTitle) {
  start();
  EXPECT_EQ(KLVGetProgram(), &program_);
  // A fresh object has an empty title, so this text was put there by KLVProgInit.
  EXPECT_EQ(program_.getTitle(), IString("Quorvale"));
  beforeStartUp();
  EXPECT_EQ(KLVGetProgram(), nullptr);
}

TEST_F(WithProgram, ProgInitDecidesTheLockFileFromTheCurrentDirectory) {
  namespace fs = std::filesystem;
  // The current directory belongs to the whole process, so it is remembered here and restored
  // before the scratch directory is deleted. The process id in the name keeps parallel runs apart.
  fs::path previousDir = fs::current_path();
  fs::path dir = fs::temp_directory_path() / ("klvproginit-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  // With system 1 the presence of lockfile.dbt in the current directory decides. With system 2 the
  // flag becomes 1 even though the file is absent.
  const struct {
    KLVProgram::OSType os;
    bool lockFilePresent;
    int expected;
  } cases[] = {{1, false, 0}, {1, true, 1}, {2, false, 1}};
  for (auto c : cases) {
    if (c.lockFilePresent)
      std::ofstream("lockfile.dbt").put('\0');
    else
      fs::remove("lockfile.dbt");
    program_.setOS(c.os);
    // The value -1 is neither expected result, so a start-up that failed to set the flag would be
    // noticed.
    program_.setUseLockFile(-1);
    start();
    EXPECT_EQ(program_.getUseLockFile(), c.expected) << "os " << int(c.os) << " file " << c.lockFilePresent;
  }
  fs::current_path(previousDir);
  fs::remove_all(dir);
}

// Who owns a message box, by the program's state and the owner given.
TEST_F(WithProgram, MessageOwnerFollowsTheOwnerRules) {
  IWindow mainWindow;
  IWindow other;
  IWindow* desktop = nullptr;  // the layer reports the desktop as no owner
  enum State { noProgram, noMainWindow, withMainWindow };
  // These windows are plain IWindow objects and none is active. A null owner or the main window
  // itself is therefore resolved through the program, while any other window is used as given.
  const struct {
    State state;
    IWindow* given;
    IWindow* expected;
    const char* what;
  } cases[] = {
      {noProgram, nullptr, desktop, "before start-up: the desktop"},
      {noProgram, &other, &other, "before start-up: a given window"},
      {noMainWindow, nullptr, desktop, "no main window yet: the desktop"},
      {withMainWindow, nullptr, &mainWindow, "no active window: the program's owner window"},
      {withMainWindow, &mainWindow, &mainWindow, "the main window: the current window"},
      {withMainWindow, &other, &other, "any other window as given"},
  };
  for (const auto& c : cases) {
    if (c.state == noProgram) {
      beforeStartUp();
    } else {
      start();
      // The same program object serves several rows, so the main window is set or cleared each
      // time and does not carry over from the row before.
      program_.setMainWindow(c.state == withMainWindow ? &mainWindow : nullptr);
    }
    KLVMsg::userMsg("owner?", KLVStyle::notice, c.given);
    EXPECT_EQ(lastOwner(), c.expected) << c.what;
  }
  // program_ outlives the local windows and is still used in TearDown, so it must not keep a
  // pointer to one of them.
  program_.setMainWindow(nullptr);
}

// With real frames: the main window's owner frame stands for the program, and
// the active window, when there is one, owns the box.
TEST_F(WithProgram, MessageOwnerWithOwnerFrameAndActiveWindow) {
  IFrameWindow ownerFrame(1, nullptr, nullptr, IRectangle(0, 0, 10, 10), IFrameWindow::noStyle);
  IFrameWindow mainWindow(2, nullptr, &ownerFrame, IRectangle(0, 0, 200, 100));
  start();
  program_.setMainWindow(&mainWindow);
  // setMainWindow derives the owner window from the frame: the main window's own owner, if it has
  // one, takes its place.
  ASSERT_EQ(program_.getOwnerWindow(), &ownerFrame);
  IApplication::processMsgs();
  ASSERT_EQ(IWindow::activeWindow(), nullptr) << "no window may be active yet";
  // Naming the main window means "the program", not that very window. With no window active, the
  // box goes to ownerFrame, just as it does for a null owner.
  KLVMsg::userMsg("to the main window", KLVStyle::notice, &mainWindow);
  EXPECT_EQ(lastOwner(), &ownerFrame);
  KLVMsg::userMsg("to nobody", KLVStyle::notice, nullptr);
  EXPECT_EQ(lastOwner(), &ownerFrame);

  IFrameWindow working(3, nullptr, nullptr, IRectangle(0, 0, 200, 100));
  working.show();
  working.activate();
  // Activation takes effect only as messages are processed. The loop allows up to 20 rounds, and
  // the assertion after it catches an activation that never came.
  for (int i = 0; i < 20 && IWindow::activeWindow() != &working; ++i) IApplication::processMsgs();
  ASSERT_EQ(IWindow::activeWindow(), &working);
  const struct {
    IWindow* given;
    // Null and the main window both give way to the active window. The owner frame, named
    // outright, is kept although another window is active.
    IWindow* expected;
  } cases[] = {{nullptr, &working}, {&mainWindow, &working}, {&ownerFrame, &ownerFrame}};
  for (auto c : cases) {
    KLVMsg::userMsg("owner?", KLVStyle::notice, c.given);
    EXPECT_EQ(lastOwner(), c.expected);
  }
  // Asked from another thread, the active window is still found.
  IWindow* fromThread = nullptr;
  std::atomic<bool> done{false};
  // fromThread needs no atomic: it is written before done is set and read after the join. The main
  // thread keeps processing messages meanwhile, so a request passed to it from the other thread
  // can be answered.
  std::thread t([&] {
    fromThread = GetCurWindow();
    done = true;
  });
  while (!done) IApplication::processMsgs();
  t.join();
  EXPECT_EQ(fromThread, &working);
  working.hide();
  program_.setMainWindow(nullptr);
}

TEST_F(WithProgram, CurWindowIsTheDesktopWithoutProgramOrOwner) {
  beforeStartUp();
  // GetCurWindow returns the desktop window object here, never null, whereas the message record
  // shows the desktop as a null owner.
  EXPECT_EQ(GetCurWindow(), IWindow::desktopWindow());
  start();
  EXPECT_EQ(GetCurWindow(), IWindow::desktopWindow());
  IWindow mainWindow;
  program_.setMainWindow(&mainWindow);
  // This window has no owner, so the main window itself is the result.
  EXPECT_EQ(GetCurWindow(), &mainWindow);
  program_.setMainWindow(nullptr);
}

TEST_F(WithProgram, MessageByIdShowsTheStringAndReturnsTheButton) {
  ITesting::queueResponses({IMessageBox::no});
  // The ul suffix selects the overload that takes a string number and not a text.
  EXPECT_EQ(KLVMsg::userMsg(1051ul, KLVStyle::question, nullptr), IMessageBox::no);
  auto shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, IString("Quorvale"));
  EXPECT_EQ(shown[0].style, KLVStyle::question.asUnsignedLong());
  EXPECT_EQ(shown[0].helpId, 0u);

  // The inline forms, owner before style among them, reach the text form.
  ITesting::queueResponses({IMessageBox::cancel, IMessageBox::retry});
  IWindow other;
  EXPECT_EQ(KLVMsg::userMsg(KLVString("first"), KLVStyle::questionCancel, nullptr), IMessageBox::cancel);
  EXPECT_EQ(KLVMsg::userMsg(KLVString("second"), &other, IMessageBox::retryCancelButton), IMessageBox::retry);
  // shown is a copy taken earlier, so it has to be fetched again. It now holds the message shown
  // by number and the two after it.
  shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].text, IString("first"));
  EXPECT_EQ(shown[2].text, IString("second"));
  EXPECT_EQ(shown[2].owner, &other);
  EXPECT_EQ(shown[2].style, IMessageBox::retryCancelButton.asUnsignedLong());
}

TEST_F(WithProgram, MessageFromASecondThreadShowsOnTheMainThreadAndAnswersTheCaller) {
  IWindow mainWindow;
  start();
  program_.setMainWindow(&mainWindow);
  ITesting::queueResponses({IMessageBox::no});
  std::atomic<int> answer{0};
  std::atomic<bool> done{false};
  // The box appears on the main thread while this thread waits inside userMsg. The main thread
  // must therefore process messages until done is set; joining first would leave both waiting for
  // each other.
  std::thread t([&] {
    // Addressed to the main window: the owner is resolved on the asking thread.
    answer = KLVMsg::userMsg("From the loader.", KLVStyle::question, &mainWindow);
    done = true;
  });
  while (!done) IApplication::processMsgs();
  t.join();
  EXPECT_EQ(answer, IMessageBox::no);
  auto shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].onMainThread);
  EXPECT_EQ(shown[0].owner, &mainWindow);
  EXPECT_EQ(shown[0].text, IString("From the loader."));
  program_.setMainWindow(nullptr);
}

TEST_F(WithProgram, AssertionReportHasTheReportLines) {
  // Without a program object the report prints the last error as eight zeros, which allows the
  // whole text to be compared.
  beforeStartUp();
  // A null message selects the default first line; a given one replaces that line entirely and
  // leaves the rest of the report the same.
  const struct {
    const char* message;
    int canContinue;
    const char* firstLine;
  } cases[] = {
      {nullptr, 1, "Assertion Error.  Continue?"},
      {"Index out of step.", 1, "Index out of step."},
  };
  for (const auto& c : cases) {
    ITesting::queueResponses({IMessageBox::yes});
    EXPECT_EQ(pmassertFunction(42, "KLVPROG", "FALSE", c.message, c.canContinue), 0);
    auto shown = ITesting::shownMessages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text.std(),
              std::string(c.firstLine) + "\nLine 42\nFile KLVPROG\nLast Error 0x00000000\nExpression FALSE\n");
    EXPECT_EQ(shown.back().style, (IMessageBox::yesNoButton | IMessageBox::informationIcon).asUnsignedLong());
  }
}

TEST_F(WithProgram, AnAssertionThatEndsTheProgramHasItsLayerEndIt) {
  beforeStartUp();
  // An assertion that cannot continue ends the program even though the answer is ok. One that can
  // continue ends it only on no. Ending means one end code of 1 and a return value of 1.
  const struct {
    int canContinue;
    int answer;
    int returned;
    std::vector<int> endCodes;
  } cases[] = {
      {0, KLVPrompt::ok, 1, {1}},
      {1, KLVPrompt::no, 1, {1}},
      {1, KLVPrompt::yes, 0, {}},
  };
  for (const auto& c : cases) {
    // While this prompter is in place, the request to end the program is recorded and not carried
    // out, so pmassertFunction returns and can be checked. A new one for each case starts with
    // empty records.
    prompttest::RecordingPrompter prompter(c.answer);
    EXPECT_EQ(pmassertFunction(10, "KLVPROG", "FALSE", nullptr, c.canContinue), c.returned);
    ASSERT_EQ(prompter.asked.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(prompter.asked[0].text.rfind("Assertion Error.  ", 0), 0u) << prompter.asked[0].text;
    EXPECT_EQ(prompter.endCodes, c.endCodes) << c.canContinue << " " << c.answer;
  }
}

TEST_F(WithProgram, LongAssertionReportIsCutAt255BytesOnACharacterBoundary) {
  beforeStartUp();
  std::string file(20, 'f');
  std::string head = "Assertion Error.  Continue?\nLine 7\nFile " + file + "\nLast Error 0x00000000\nExpression ";
  // The byte counts below rest on this length: 94 + 53 * 3 = 253 fits, 94 + 54 * 3 = 256 does not.
  ASSERT_EQ(head.size(), 94u);
  // Three-byte characters from byte 94 on: byte 255 falls inside the 54th, so the
  // report keeps 53 of them (253 bytes) rather than half a character.
  std::string euro = "\xE2\x82\xAC";
  std::string expression;
  for (int i = 0; i < 100; ++i) expression += euro;
  ITesting::queueResponses({IMessageBox::yes});
  EXPECT_EQ(pmassertFunction(7, file.c_str(), expression.c_str(), nullptr, 1), 0);
  // The newline that normally closes the report is cut off as well, so none is expected here.
  std::string expected = head;
  for (int i = 0; i < 53; ++i) expected += euro;
  EXPECT_EQ(lastText(), expected);

  // Plain ASCII is cut at exactly 255 bytes.
  ITesting::queueResponses({IMessageBox::yes});
  pmassertFunction(7, file.c_str(), std::string(300, 'e').c_str(), nullptr, 1);
  // That leaves room for 161 of the 300 letters.
  EXPECT_EQ(lastText(), head + std::string(255 - head.size(), 'e'));
}

// After start-up the error value is not fixed, so only its form is checked: eight upper-case
// hexadecimal digits.
TEST_F(WithProgram, AssertionLastErrorIsShownOnceStarted) {
  start();
  ITesting::queueResponses({IMessageBox::yes});
  pmassertFunction(1, "KLVPROG", "FALSE", nullptr, 1);
  std::string text = lastText();
  size_t at = text.find("\nLast Error 0x");
  ASSERT_NE(at, std::string::npos) << text;
  // The searched text is 14 characters long, so the digits begin at at + 14. The search for the
  // closing newline starts at at + 1 to skip the one that opens the line.
  std::string digits = text.substr(at + 14, text.find('\n', at + 1) - at - 14);
  EXPECT_EQ(digits.size(), 8u) << text;
  EXPECT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
}

TEST(AssertionDeathTest, AbortKindEndsTheProcessWithExitCode1) {
  // The statement runs in a child process, since it ends the process that calls it. The empty
  // pattern accepts whatever the child prints.
  EXPECT_EXIT(pmassertFunction(10, "KLVPROG", "FALSE", nullptr, 0), ::testing::ExitedWithCode(1), "");
}

TEST(AssertionDeathTest, ContinuableAnsweredNoEndsTheProcessWithExitCode1) {
  EXPECT_EXIT(
      {
        ITesting::queueResponses({IMessageBox::no});
        pmassertFunction(10, "KLVPROG", "FALSE", nullptr, 1);
        std::exit(0);  // not reached when the report ends the process
      },
      ::testing::ExitedWithCode(1), "");
}

TEST(AssertionDeathTest, AbortReportIsAnOkBoxWithTheErrorIcon) {
  // The child reports what was shown through its exit code: 3 when it matches.
  EXPECT_EXIT(
      {
        ITesting::clearShownMessages();
        std::atexit([] {
          // The handler runs because the report ends the process through normal exit handling. On
          // a match, _Exit replaces the exit code with 3; otherwise the handler returns, the code
          // stays 1 and the test fails.
          auto shown = ITesting::shownMessages();
          bool ok = shown.size() == 1 &&
                    shown[0].style == (IMessageBox::okButton | IMessageBox::errorIcon).asUnsignedLong() &&
                    shown[0].text.std().rfind("Assertion Error.  Program will abort.\nLine 10\n", 0) == 0;
          if (ok) std::_Exit(3);
        });
        pmassertFunction(10, "KLVPROG", "FALSE", nullptr, 0);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST_F(WithProgram, RamControlCommands) {
  beforeStartUp();
  // RamControl gets the address of this pointer and stores the new block's address in it. A resize
  // may move the block, so bytes is taken from p again after each one.
  void* p = nullptr;
  // Command 3 on a null pointer allocates a zero-filled block.
  ASSERT_EQ(RamControl(0, RAM_RESIZE, &p, 64), RC_OK);
  ASSERT_NE(p, nullptr);
  const unsigned char* bytes = static_cast<unsigned char*>(p);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], 0) << i;
  // A non-zero pattern tells kept contents apart from newly zeroed memory.
  std::memset(p, 0x5A, 64);
  // Growing keeps the contents; shrinking keeps the head.
  ASSERT_EQ(RamControl(0, RAM_RESIZE, &p, 4096), RC_OK);
  bytes = static_cast<unsigned char*>(p);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], 0x5A) << i;
  ASSERT_EQ(RamControl(0, RAM_RESIZE, &p, 8), RC_OK);
  bytes = static_cast<unsigned char*>(p);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(bytes[i], 0x5A) << i;
  // Resizing to nothing keeps a valid block that command 2 frees.
  ASSERT_EQ(RamControl(0, RAM_RESIZE, &p, 0), RC_OK);
  ASSERT_NE(p, nullptr);
  // Unknown commands leave the pointer alone.
  void* kept = p;
  EXPECT_EQ(RamControl(0, 7, &p, 16), RC_OK);
  EXPECT_EQ(RamControl(0, 0, &p, 16), RC_OK);
  EXPECT_EQ(p, kept);
  EXPECT_EQ(RamControl(0, RAM_FREE, &p, 0), RC_OK);
  // Freeing also resets the pointer, which is why a second free is reported as a null pointer and
  // does not touch the block again.
  EXPECT_EQ(p, nullptr);
  // Freeing a null pointer: -11000 and nothing shown.
  EXPECT_EQ(RamControl(0, RAM_FREE, &p, 0), RC_FREE_NULL);
  // Command 1 gives zero bytes.
  ASSERT_EQ(RamControl(0, RAM_ALLOCATE, &p, 100), RC_OK);
  bytes = static_cast<unsigned char*>(p);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(RamControl(0, RAM_FREE, &p, 0), RC_OK);
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

namespace {
// In a child process with its address space limited: a large block cannot be had.
void failAllocationsAndReport() {
  // This small block is allocated before the limit is set, so that the failed resize has a filled
  // block to preserve.
  void* kept = nullptr;
  RamControl(0, RAM_ALLOCATE, &kept, 32);
  std::memset(kept, 0x77, 32);
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlimit limit{};
  // The first number in statm is the process size in pages. The limit is that size plus 64 MiB,
  // which leaves room for messages and strings but not for the 1 GiB requests below.
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (64u << 20);
  // Exit code 9 separates a failed set-up from the code 1 used for faults found.
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(9);
  ITesting::clearShownMessages();

  // Test assertions failing in the child would not reach the parent, so faults are collected as
  // text, printed to stderr and matched there.
  std::string faults;
  // Starting from a non-null value shows that the failed allocation itself sets the pointer to
  // null.
  void* p = reinterpret_cast<void*>(1);
  if (RamControl(0, RAM_ALLOCATE, &p, 1u << 30) != RC_NO_MEMORY) faults += "allocate: not 11000; ";
  if (p != nullptr) faults += "allocate: pointer not null; ";
  // The resize works on a copy, so kept still holds the old address to compare with.
  void* q = kept;
  if (RamControl(0, RAM_RESIZE, &q, 1u << 30) != RC_NO_MEMORY) faults += "resize: not 11000; ";
  if (q != kept) faults += "resize: old block not kept; ";
  for (int i = 0; i < 32; ++i)
    if (static_cast<unsigned char*>(kept)[i] != 0x77) faults += "resize: contents lost; ";
  auto shown = ITesting::shownMessages();
  IString notice = IResourceLibrary::user().loadString(1105);
  if (notice.isEmpty()) faults += "string 1105 missing; ";
  if (shown.size() != 2) faults += "not two messages; ";
  for (const auto& m : shown) {
    if (m.text != notice) faults += "wrong text; ";
    if (m.style != KLVStyle::failure.asUnsignedLong()) faults += "wrong style; ";
  }
  // The old block must still be a valid allocation after the failed resize. From here on kept is
  // dangling.
  if (RamControl(0, RAM_FREE, &q, 0) != RC_OK) faults += "old block not freeable; ";
  std::fprintf(stderr, "faults: [%s]\n", faults.c_str());
  std::_Exit(faults.empty() ? 0 : 1);
}
}  // namespace

TEST(RamControlDeathTest, FailedAllocationShows1105AndFailedResizeKeepsTheBlock) {
  // Under Address- or ThreadSanitizer the child must get null back rather than a report.
  const char* names[] = {"ASAN_OPTIONS", "TSAN_OPTIONS"};
  std::vector<std::optional<std::string>> saved;
  for (const char* name : names) {
    const char* old = std::getenv(name);
    // The value is copied because a later setenv may invalidate the pointer that getenv returned.
    saved.push_back(old ? std::optional<std::string>(old) : std::nullopt);
    // Options already present are kept, and the new one is appended after a colon.
    setenv(name, (old ? std::string(old) + ":" : std::string()).append("allocator_may_return_null=1").c_str(), 1);
  }
  EXPECT_EXIT(failAllocationsAndReport(), ::testing::ExitedWithCode(0), "faults: \\[\\]");
  for (size_t i = 0; i < saved.size(); ++i) {
    // A variable that did not exist before is removed again, since an empty one would not be the
    // same as none.
    if (saved[i])
      setenv(names[i], saved[i]->c_str(), 1);
    else
      unsetenv(names[i]);
  }
}
