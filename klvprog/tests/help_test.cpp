// Start of the online help: where the help library is looked for, the messages
// when it is missing, and the shipped help table and pages.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include "iframe.h"
#include "ihelp.h"
#include "ireslib.h"
#include "klvdefs.h"
#include "klvframe.h"
#include "klvhelp.h"
#include "klvprog.h"
#include "klvproginit.h"
#include "klvprogram.h"
#include "testing.h"

namespace fs = std::filesystem;

namespace {

// Concrete program object the fixture can hand to KLVProgInit; the override just returns its
// argument, so it shows nothing.
class TestProgram : public KLVProgram {
public:
  int showProductInfo(int asLogo) override { return asLogo; }
};

// Expected when a bare name is found nowhere: InitHelp then returns RC_OPEN_FAILED but still hands
// back a window without a library.
const char* notFound = "Unable to find Help File.";
// Expected when a path with a folder leads to no file: no window is made, yet InitHelp returns
// RC_OK.
const char* notStarted =
    "Unable to initialize help.  The file 'quorvale.hlp' can not be found.  Online help will not be available.";

fs::path shippedPages() {
  // From the build, not __FILE__: a compiler cache may make that relative.
  return fs::path(KLV_SOURCE_DIR) / "main" / "resources" / "help";
}

// A program object, a temporary folder as the current directory, and PATH
// narrowed to a folder of the test's own; all put back afterwards.
class InitHelpTest : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = KLVGetProgram();
    char tmpl[] = "/tmp/klvinithelpXXXXXX";
    dir_ = mkdtemp(tmpl);
    fs::create_directory(dir_ / "bin");
    // Separate folders for PATH and the current directory, so that the path of the library found
    // tells which search found it.
    fs::create_directory(dir_ / "work");
    oldCwd_ = fs::current_path();
    fs::current_path(dir_ / "work");
    const char* path = std::getenv("PATH");
    hadPath_ = path != nullptr;
    // Copied at once, because the setenv below may invalidate the pointer getenv gave. hadPath_
    // keeps an unset PATH apart from an empty one, so TearDown can unset it again.
    if (path) oldPath_ = path;
    setenv("PATH", (dir_ / "bin").c_str(), 1);
    KLVProgInit(&program_, 0);
    ITesting::clearShownMessages();
  }
  void TearDown() override {
    // The fixture owns whatever help_ points to at the end. A test that deletes the window itself
    // must set help_ to null, or it is deleted twice here.
    delete help_;
    KLVProgInit(previous_, 0);
    if (hadPath_) setenv("PATH", oldPath_.c_str(), 1); else unsetenv("PATH");
    // Leaves the work folder before remove_all deletes it, so the process does not stay in a
    // directory that is gone.
    fs::current_path(oldCwd_);
    fs::remove_all(dir_);
    ITesting::clearShownMessages();
  }
  static void writePage(const fs::path& path) { std::ofstream(path) << "<html><body>Contents</body></html>"; }
  // Texts in the order shown. Comparing the whole list also proves that no further message
  // appeared.
  std::vector<std::string> shownTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : ITesting::shownMessages()) texts.push_back(m.text.std());
    return texts;
  }

  TestProgram program_;
  KLVProgram* previous_ = nullptr;
  IHelpWindow* help_ = nullptr;
  fs::path dir_, oldCwd_;
  std::string oldPath_;
  bool hadPath_ = false;
};

}  // namespace

TEST_F(InitHelpTest, HelpLibraryIsTheProgramPathWithTheExtensionHlp) {
  const fs::path beside = dir_ / "app" / "quorvale.HLP";
  fs::create_directory(dir_ / "app");
  writePage(beside);
  // Same file name as the one in app: a lookup that dropped the folder of a full path would find
  // this one and fail the first two cases.
  writePage(dir_ / "bin" / "quorvale.HLP");
  writePage(dir_ / "work" / "local.HLP");
  const struct {
    const char* what;
    std::string programPath;
    std::string library;
  } cases[] = {
      {"no extension: .HLP added", (dir_ / "app" / "quorvale").string(), beside.string()},
      {"an extension replaced", (dir_ / "app" / "quorvale.bin").string(), beside.string()},
      {"a bare name along PATH", "quorvale", (dir_ / "bin" / "quorvale.HLP").string()},
      {"a bare name in the current directory first", "local", (dir_ / "work" / "local.HLP").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    program_.setProgramPath(c.programPath);
    // Each case starts from null, so the check after InitHelp proves that this call made the
    // window.
    delete help_;
    help_ = nullptr;
    EXPECT_EQ(InitHelp(help_), RC_OK);
    ASSERT_NE(help_, nullptr);
    ASSERT_EQ(help_->libraries().size(), 1u);
    EXPECT_EQ(fs::path(help_->libraries()[0].std()), fs::path(c.library));
    // The title does not follow the program path: the case named "local" expects Quorvale too.
    EXPECT_EQ(help_->title().std(), "Help for Quorvale");
    EXPECT_TRUE(ITesting::shownMessages().empty());
  }
}

TEST_F(InitHelpTest, BareNameNotFoundLeavesAWindowWithoutLibrary) {
  IFrameWindow mainWindow(2, nullptr, nullptr, IRectangle(0, 0, 200, 100));
  program_.setMainWindow(&mainWindow);
  program_.setProgramPath("quorvale");
  EXPECT_EQ(InitHelp(help_), RC_OPEN_FAILED);
  ASSERT_NE(help_, nullptr);
  EXPECT_TRUE(help_->libraries().empty());
  // Without a library showHelp just returns false; the single text expected next shows that it
  // adds no message of its own.
  EXPECT_FALSE(help_->showHelp(IHelpWindow::general));
  ASSERT_EQ(shownTexts(), std::vector<std::string>{notFound});
  EXPECT_EQ(ITesting::shownMessages()[0].style, KLVStyle::failure.asUnsignedLong());
  EXPECT_EQ(ITesting::shownMessages()[0].owner, &mainWindow) << "addressed to the main window";
  delete help_;
  help_ = nullptr;
  // mainWindow is a local and dies before program_, a fixture member, so the program must let go
  // of it here.
  program_.setMainWindow(nullptr);
}

// The failure to start help is owned by the desktop even while a window of the
// program is active (the layer reports the desktop as no owner).
TEST_F(InitHelpTest, MissingLibraryAtAFullPathGivesNoHelpWindow) {
  IFrameWindow mainWindow(2, nullptr, nullptr, IRectangle(0, 0, 200, 100));
  program_.setMainWindow(&mainWindow);
  mainWindow.show();
  mainWindow.activate();
  // Activation may take a moment. Unless the window is really active, the null owner checked below
  // would prove nothing.
  ASSERT_TRUE(ITesting::waitUntil([&] { return IWindow::activeWindow() == &mainWindow; }, 2000));
  program_.setProgramPath((dir_ / "app" / "quorvale").string());
  // The return code does not tell this failure from success; only the null pointer does.
  EXPECT_EQ(InitHelp(help_), RC_OK);
  EXPECT_EQ(help_, nullptr);
  ASSERT_EQ(shownTexts(), std::vector<std::string>{notStarted});
  EXPECT_EQ(ITesting::shownMessages()[0].owner, nullptr);
  program_.setMainWindow(nullptr);
}

TEST_F(InitHelpTest, AssociatedWithTheOwnerWindowOnceThereIsOne) {
  writePage(dir_ / "bin" / "quorvale.HLP");
  program_.setProgramPath("quorvale");
  ASSERT_EQ(InitHelp(help_), RC_OK);
  EXPECT_EQ(help_->associatedWindow(), nullptr) << "no main window yet";
  delete help_;
  help_ = nullptr;

  IFrameWindow mainWindow(2, nullptr, nullptr, IRectangle(0, 0, 200, 100));
  program_.setMainWindow(&mainWindow);
  ASSERT_EQ(InitHelp(help_), RC_OK);
  EXPECT_EQ(help_->associatedWindow(), &mainWindow);
  // Deleted here rather than in TearDown, so that the help window goes before the local window it
  // is associated with.
  delete help_;
  help_ = nullptr;
  program_.setMainWindow(nullptr);
}

TEST_F(InitHelpTest, StartUpKeepsTheHelpWindowOnlyWhenAskedTo) {
  writePage(dir_ / "bin" / "quorvale.HLP");
  program_.setProgramPath("quorvale");
  KLVProgInit(&program_, 0);
  EXPECT_EQ(program_.getHelpWindow(), nullptr);
  KLVProgInit(&program_, 1);
  // help_ takes over the program's window so that the fixture deletes it.
  help_ = program_.getHelpWindow();
  ASSERT_NE(help_, nullptr);
  EXPECT_EQ(help_->libraries().size(), 1u);
  EXPECT_EQ(help_->title().std(), "Help for Quorvale");

  // A help file that is not found still leaves the window with the program.
  delete help_;
  help_ = nullptr;
  fs::remove(dir_ / "bin" / "quorvale.HLP");
  KLVProgInit(&program_, 1);
  help_ = program_.getHelpWindow();
  ASSERT_NE(help_, nullptr);
  EXPECT_TRUE(help_->libraries().empty());
  // One text for all three starts: the two made while the file existed showed nothing.
  EXPECT_EQ(shownTexts(), std::vector<std::string>{notFound});
}

// Every panel of the program's help table has its page, and its anchor there.
TEST_F(InitHelpTest, ShippedHelpTableFindsEveryPanel) {
  const fs::path pages = shippedPages();
  program_.setProgramPath((pages / "quorvale").string());
  ASSERT_EQ(InitHelp(help_), RC_OK);
  ASSERT_NE(help_, nullptr);
  const IResourceNode* table = IResourceLibrary::user().script()->find("HELPTABLE", KLV_HELP_TABLE_ID);
  ASSERT_NE(table, nullptr);
  int panels = 0;
  for (const IResourceNode& entry : table->children) {
    if (entry.keyword() != "PANEL") continue;
    ++panels;
    SCOPED_TRACE(entry.text(2));
    const std::string page = entry.text(3);
    const size_t hash = page.find('#');
    // A page of "#anchor" alone has nothing before the hash and means quorvale.HLP; "a.html#b"
    // gives a.html, and without a hash substr keeps the whole text.
    const fs::path file = pages / (page.substr(0, hash).empty() ? "quorvale.HLP" : page.substr(0, hash));
    // An entry whose number is 0 is looked up by name only.
    EXPECT_TRUE(entry.number(1) == 0 || help_->showPanel(static_cast<unsigned long>(entry.number(1))));
    EXPECT_TRUE(help_->showPanel(IString(entry.text(2))));
    // The page shown may carry its anchor, so it is cut at the hash before the files are compared.
    EXPECT_EQ(fs::path(help_->shownPage().std().substr(0, help_->shownPage().std().find('#'))), file);
    if (hash != std::string::npos) {
      std::ifstream in(file);
      const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_NE(html.find("name=\"" + page.substr(hash + 1) + "\""), std::string::npos);
    }
  }
  // Keeps the test from passing on a table without panels, where the loop checks nothing.
  EXPECT_GT(panels, 0);
  const IHelpWindow::HelpType kinds[] = {IHelpWindow::index, IHelpWindow::general, IHelpWindow::contents,
                                         IHelpWindow::keys, IHelpWindow::usingHelp};
  for (IHelpWindow::HelpType kind : kinds) EXPECT_TRUE(help_->showHelp(kind)) << kind;
}

// The Help menu's commands of every dialog open their kind of help.
TEST_F(InitHelpTest, DialogHelpCommandsShowTheirKindOfHelp) {
  program_.setProgramPath((shippedPages() / "quorvale").string());
  KLVProgInit(&program_, 1);
  help_ = program_.getHelpWindow();
  ASSERT_NE(help_, nullptr);
  // Declared before the dialog built from it, so it is destroyed after it. The dialog has no
  // controls of its own.
  std::unique_ptr<IResourceLibrary> dialogs =
      IResourceLibrary::fromText("DIALOG 7700 \"Plain\" 0 0 120 40\nBEGIN\nEND\n");
  KLVDialog dialog(IResourceId(7700, *dialogs), nullptr, KLVWIN_NO_COLORS, 0);
  const struct {
    unsigned long command;
    const char* page;
  } cases[] = {{1301, "using.html"}, {1302, "general.html"}, {1303, "keys.html"},
               {1304, "index.html"}, {1307, "quorvale.HLP"}, {1404, "general.html"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_TRUE(ITesting::sendCommand(dialog, c.command));
    // Neighbouring cases expect different pages, so a command that left the previous page showing
    // would fail.
    EXPECT_EQ(fs::path(help_->shownPage().std()), shippedPages() / c.page);
  }
}
