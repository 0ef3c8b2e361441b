// Running function options: the table of function ids against fakes of the
// windows they open, the reports of functions that cannot run, and the file
// launcher against a program that writes down its arguments.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "datadir_fixture.h"
#include "function.h"
#include "iexcept.h"
#include "iframe.h"
#include "klvlauncher.h"
#include "klvwindowentries.h"
#include "testing.h"

using namespace itemstest;

namespace {

// What the fake windows were asked for.
struct Call {
  std::string window;
  unsigned long type = 0, number = 0;
  int command = 0, disableParent = -1, autoReturn = -1, searched = 0;
  unsigned int options = 0;
};
std::vector<Call> calls;
bool refuse = false;   // the fake windows throw a platform exception

int Opened(Call call) {
  if (refuse) throw IAccessError("window refused");
  calls.push_back(call);
  return 0;
}

int FakeViewItem(KLVModule*, KLVItemDef* def, unsigned long recNum, KLVBrowseHandler*, KLVRecView*, unsigned int,
                 KLVRecView*, int disableParent, int autoReturn) {
  return Opened({"ViewItem", def->recType, recNum, 0, disableParent, autoReturn});
}
int FakeBrowseItems(KLVModule*, KLVItemDef* def, KLVRecView*, int cmd, KLVBrowseHandler*, KLVSearch* search,
                    unsigned int, KLVRecView*, int disableParent) {
  return Opened({"BrowseItems", def->recType, 0, cmd, disableParent, -1, search != nullptr});
}
int FakeShowView(KLVModule*, unsigned long type, unsigned int, KLVRecView*, int disableParent) {
  return Opened({"ShowView", type, 0, 0, disableParent});
}
int FakeFindItem(KLVModule*, KLVItemDef* def, unsigned long recNum, KLVBrowseHandler*, KLVRecView*,
                 unsigned int options, int, KLVRecView*, int, int) {
  return Opened({"FindItem", def->recType, recNum, 0, -1, -1, 0, options});
}
int FakePrintReport(IWindow*, KLVRecView*, unsigned long reportNum, unsigned int options, unsigned long type,
                    KLVRecView*) {
  return Opened({"PrintReport", type, reportNum, 0, -1, -1, 0, options});
}

class Dispatch : public ::testing::Test {
protected:
  Dispatch() {
    calls.clear();
    refuse = false;
    KLVItemWindowEntries& e = ItemWindowEntries();
    saved = e;
    e.viewItem = FakeViewItem;
    e.browseItems = FakeBrowseItems;
    e.showView = FakeShowView;
    e.findItem = FakeFindItem;
    e.printReport = FakePrintReport;
    ITesting::clearShownMessages();
  }
  ~Dispatch() override { ItemWindowEntries() = saved; }

  // Runs the options from a push button of no view; the messages shown.
  std::vector<std::string> run(KLVFunctionOptions options) {
    ITesting::clearShownMessages();
    EXPECT_EQ(options.executeFunction(nullptr, nullptr, nullptr), 0);
    std::vector<std::string> texts;
    for (const auto& m : ITesting::shownMessages()) texts.push_back(m.text.std());
    return texts;
  }

  DataDir dir;
  unsigned long book = DefineBookType(dir);
  KLVItemWindowEntries saved;
};

}  // namespace

TEST_F(Dispatch, EachFunctionOpensItsWindowWithItsArguments) {
  const int type = static_cast<int>(book);
  struct Case {
    KLVFunctionOptions options;
    Call want;
  } cases[] = {
      // Disable parent unless bit 1; auto return unless bit 4.
      {{1, type, 0, 12, 0, 0, 0, 0}, {"ViewItem", book, 12, 0, 1, 1}},
      {{1, type, 0, 12, 0, 3, 0, 0}, {"ViewItem", book, 12, 0, 0, 1}},
      {{1, type, 0, 12, 0, 4, 0, 0}, {"ViewItem", book, 12, 0, 1, 0}},
      // Browsing a type restricts the walk to it.
      {{2, type, 6, 0, 0, 1, 0, 0}, {"BrowseItems", book, 0, 6, 0, -1, 1}},
      {{2, 0, 1, 0, 0, 0, 0, 0}, {"BrowseItems", 0, 0, 1, 1, -1, 0}},
      // Show Dialog keeps the parent only for exactly 1.
      {{9, type, 0, 0, 0, 1, 0, 0}, {"ShowView", book, 0, 0, 0}},
      {{9, type, 0, 0, 0, 3, 0, 0}, {"ShowView", book, 0, 0, 1}},
      {{7, type, 0, 40, 0, 5, 0, 0}, {"FindItem", book, 40, 0, -1, -1, 0, 0}},
      {{8, type, 0, 40, 0, 5, 0, 0}, {"FindItem", book, 40, 0, -1, -1, 0, 5}},
      // Print Report's stored "Screen" (2) previews, "Printer" (1) prints; a
      // button's other options are its print options.
      {{12, type, 0, 77, 0, 2, 0, 0}, {"PrintReport", book, 77, 0, -1, -1, 0, 1}},
      {{12, type, 0, 77, 0, 1, 0, 0}, {"PrintReport", book, 77, 0, -1, -1, 0, 0}},
      {{12, type, 0, 77, 0, 0, 0, 0}, {"PrintReport", book, 77, 0, -1, -1, 0, 0}},
  };
  for (Case& c : cases) {
    calls.clear();
    EXPECT_TRUE(run(c.options).empty()) << c.want.window;
    ASSERT_EQ(calls.size(), 1u) << c.want.window;
    const Call& got = calls[0];
    EXPECT_EQ(got.window, c.want.window);
    EXPECT_EQ(got.type, c.want.type) << c.want.window;
    EXPECT_EQ(got.number, c.want.number) << c.want.window;
    EXPECT_EQ(got.command, c.want.command) << c.want.window;
    EXPECT_EQ(got.disableParent, c.want.disableParent) << c.want.window << " option " << c.options.functionOption.value;
    EXPECT_EQ(got.autoReturn, c.want.autoReturn) << c.want.window;
    EXPECT_EQ(got.searched, c.want.searched) << c.want.window;
    EXPECT_EQ(got.options, c.want.options) << c.want.window;
  }
}

TEST_F(Dispatch, FunctionsThatCannotRunSaySoAndOpenNothing) {
  for (int id : {0, 3, 20, 21, 33, 52, 56, 57, 60, 80, 82, 84, 200})
    EXPECT_EQ(run({id, 0, 0, 0, 0, 0, 0, 0}), std::vector<std::string>{"Unknown function"}) << id;

  // The functions of a calling view, run without one.
  EXPECT_EQ(run({30, 0, 0, 0, 0, 0, 0, 0}),
            std::vector<std::string>{"Unable to execute showLinkDetailsFunction Function. \nView does not exist."});
  EXPECT_EQ(run({18, 0, 0, 0, 0, 0, 0, 0}),
            std::vector<std::string>{"Unable to execute fileLauncherFunction Function. \nView does not exist."});

  // A push button that names no type opens no record of the general definition.
  std::vector<std::string> shown = run({1, 0, 0, 5, 0, 0, 0, 0});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("names no item type"), std::string::npos);

  // A window whose part is not there yet. (A library that lacks its entry is
  // the module's own case: every library the functions name has its entries.)
  ItemWindowEntries().viewItem = nullptr;
  EXPECT_EQ(run({1, static_cast<int>(book), 0, 5, 0, 0, 0, 0}),
            std::vector<std::string>{"This command is not part of this version of the program."});
  EXPECT_TRUE(calls.empty());
}

TEST_F(Dispatch, APlatformExceptionCancelsTheFunction) {
  refuse = true;
  EXPECT_EQ(run({2, static_cast<int>(book), 1, 0, 0, 0, 0, 0}),
            std::vector<std::string>{"A program exception occurred.  This function will be canceled."});
  EXPECT_TRUE(calls.empty());
}

TEST_F(Dispatch, OnlyShowDialogAndCalendarReuseAnOpenWindow) {
  IFrameWindow calendar(0x4401, nullptr, nullptr, IRectangle(10, 10, 200, 200), IFrameWindow::defaultStyle(),
                        "Show Calendar - December 2026");
  calendar.show();
  KLVFunctionOptions showCalendar(58, 0, 0, 0, 0, 0, 0, 0), viewItem(1, 0, 0, 0, 0, 0, 0, 0),
      showDialog(9, 5, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(GetWindowIfOpen(&showCalendar, ""), &calendar);
  EXPECT_EQ(GetWindowIfOpen(&viewItem, ""), nullptr);
  EXPECT_EQ(GetWindowIfOpen(&showDialog, ""), nullptr);   // no Show Window is open
  EXPECT_EQ(GetWindowIfOpen(nullptr, "Show Calendar - December 2026"), &calendar);
  EXPECT_EQ(GetWindowIfOpen(nullptr, "Show Calendar"), nullptr);   // the full title
  calendar.hide();
  EXPECT_EQ(GetWindowIfOpen(&showCalendar, ""), nullptr);
}

// ---- The file launcher ----

namespace {

std::string ProgramFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
  return exe.substr(0, exe.rfind('/') + 1);
}

// The arguments the started program wrote down, once it has.
std::vector<std::string> ArgumentsWritten(const std::string& file) {
  ITesting::waitUntil([&] { return std::filesystem::exists(file); }, 20000);
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::filesystem::remove(file);
  return lines;
}

}  // namespace

TEST_F(Dispatch, ALauncherFileWithoutDirectoryIsLookedForInTheFilesFolder) {
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(LauncherFilePath("letter.txt").std(), here + "/FILES/letter.txt");
  EXPECT_EQ(LauncherFilePath("a; rm -rf x").std(), here + "/FILES/a; rm -rf x");
  EXPECT_EQ(LauncherFilePath("/tmp/notes.txt").std(), "/tmp/notes.txt");
  EXPECT_EQ(LauncherFilePath("C:\\DATA\\NOTES.TXT").std(), "C:\\DATA\\NOTES.TXT");
  EXPECT_EQ(LauncherFilePath("-rf/x").std(), "./-rf/x");   // never read as an option
}

TEST_F(Dispatch, TheLauncherHandsProgramAndFileOverAsTheyAre) {
  const std::string out = dir.path + "/args.txt";
  setenv("KLV_ARGS_FILE", out.c_str(), 1);
  const std::string program = ProgramFolder() + "klvprintargs";
  for (const char* hostile : {"a; rm -rf x", "$(id)", "`id` && echo owned", "name with spaces.txt", "'quoted' \"too\""}) {
    KLVString file = LauncherFilePath(hostile);
    ITesting::queueResponses({IMessageBox::yes});
    ASSERT_EQ(LaunchFile(program, file, nullptr, 1), RC_OK) << hostile;
    EXPECT_EQ(ArgumentsWritten(out), std::vector<std::string>{file.std()}) << hostile;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path + "/x"));
  EXPECT_FALSE(std::filesystem::exists(dir.path + "/owned"));

  // The user is asked before a program named by a record starts; No starts nothing.
  ITesting::clearShownMessages();
  ITesting::queueResponses({IMessageBox::no});
  EXPECT_EQ(LaunchFile(program, LauncherFilePath("letter.txt"), nullptr, 1), RC_ABORTED);
  ASSERT_EQ(ITesting::shownMessages().size(), 1u);
  EXPECT_NE(ITesting::shownMessages()[0].text.std().find("klvprintargs"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out));

  // A program that is not there: message 1115 and 110014.
  ITesting::clearShownMessages();
  ITesting::queueResponses({IMessageBox::yes});
  EXPECT_EQ(LaunchFile("/no/such/program; id", LauncherFilePath("x"), nullptr, 1), RC_SESSION_FAILED);
  ASSERT_EQ(ITesting::shownMessages().size(), 2u);
  EXPECT_EQ(ITesting::shownMessages()[1].text.std(), "The program could not be started.");
  unsetenv("KLV_ARGS_FILE");
}
