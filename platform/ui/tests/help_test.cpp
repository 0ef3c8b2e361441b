// The help window: its table of panels, libraries, pages and window help.
#include <gtest/gtest.h>
#include <QTextBrowser>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include "iapp.h"
#include "iexcept.h"
#include "iframe.h"
#include "ihelp.h"
#include "ireslib.h"
#include "testing.h"

namespace fs = std::filesystem;

namespace {

// Asks a help window for panels and checks which page each request reaches. The fixture writes two
// libraries and their pages to a temporary folder and parses the table below, and makeHelp joins
// table 7 with both libraries. A panel's last field names a page, with an optional #anchor, that
// is looked for beside the libraries in the order they were added; an empty field means the first
// library itself. The tests compare shownPage(), the rendered text and the visibility, then turn
// to loading libraries, the active window, lifetime and closing keys.
const char* helpTableScript = R"(
HELPTABLE 7
BEGIN
  GENERAL 10
  INDEX 11
  KEYS 13
  PANEL 10 "General" ""
  PANEL 11 "Index" "pages.html#index"
  PANEL 13 "Keys" "pages.html#keys"
  PANEL 20 "Second" "second.html"
  PANEL 21 "Gone" "missing.html"
  PANEL 0 "OnlyByName" "pages.html#named"
  WINDOW 400 20
  WINDOW 401 13
END
)";

// The stream flushes and closes as it leaves scope, so a page is complete on disk before a help
// window opens it.
void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

// Gives the text without markup, or an empty string if the help window's widget is not itself a
// QTextBrowser; children of the widget are not searched.
std::string shownText(IHelpWindow& help) {
  auto* browser = qobject_cast<QTextBrowser*>(help.widget());
  return browser ? browser->toPlainText().toStdString() : std::string();
}

// Two help libraries: the first with the contents and pages.html, the second
// (in a folder whose name has a blank) with the page second.html.
class HelpWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so this must be a writable array and not a pointer to
    // a literal.
    char tmpl[] = "/tmp/klvhelpXXXXXX";
    dir_ = mkdtemp(tmpl);
    fs::create_directory(dir_ / "other lib");
    first_ = (dir_ / "first.HLP").string();
    second_ = (dir_ / "other lib" / "second.HLP").string();
    writeFile(first_, "<html><body><h1>Contents page</h1></body></html>");
    writeFile(dir_ / "pages.html",
              "<html><body><h1><a name=\"index\"></a>Index page</h1><h2><a name=\"keys\"></a>Keys part</h2>"
              "<h2><a name=\"named\"></a>Named part</h2></body></html>");
    writeFile(second_, "<html><body>Second contents</body></html>");
    // This page lies only beside the second library, so panel 20 is found only if the search goes
    // on past the first.
    writeFile(dir_ / "other lib" / "second.html", "<html><body><p>Second page</p></body></html>");
    // Held by the fixture, so it outlives the help windows that a test body builds from it.
    resources_ = IResourceLibrary::fromText(helpTableScript);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // addLibraries splits its text at blanks, so each path is quoted; without quotes the path
  // through "other lib" would fall apart into two names. The caller owns the result.
  std::unique_ptr<IHelpWindow> makeHelp(IWindow* associated = nullptr) {
    auto help = std::make_unique<IHelpWindow>(IResourceId(7, *resources_), associated);
    help->addLibraries("\"" + first_ + "\" \"" + second_ + "\"");
    return help;
  }

  fs::path dir_;
  std::string first_, second_;
  std::unique_ptr<IResourceLibrary> resources_;
};

}  // namespace

TEST_F(HelpWindowTest, PanelsByNumberNameAndKindReachTheirPagesInLibraryOrder) {
  auto help = makeHelp();
  const std::string pages = (dir_ / "pages.html").string();
  const std::string second = (dir_ / "other lib" / "second.html").string();
  const struct {
    const char* what;
    std::function<bool(IHelpWindow&)> ask;
    bool shown;
    std::string page;
    const char* text;
  } cases[] = {
      {"panel 11", [](IHelpWindow& h) { return h.showPanel(11); }, true, pages + "#index", "Index page"},
      {"panel by name", [](IHelpWindow& h) { return h.showPanel(IString("Keys")); }, true, pages + "#keys", "Keys part"},
      {"name-only panel", [](IHelpWindow& h) { return h.showPanel(IString("OnlyByName")); }, true, pages + "#named",
       "Named part"},
      {"empty page: the library itself", [](IHelpWindow& h) { return h.showPanel(10); }, true, first_, "Contents page"},
      {"page only beside the second library", [](IHelpWindow& h) { return h.showPanel(20); }, true, second,
       "Second page"},
      {"index kind", [](IHelpWindow& h) { return h.showHelp(IHelpWindow::index); }, true, pages + "#index",
       "Index page"},
      {"keys kind", [](IHelpWindow& h) { return h.showHelp(IHelpWindow::keys); }, true, pages + "#keys", "Keys part"},
  };
  // One window serves all cases in turn, and neighbouring cases expect different pages, so a
  // request that left the old page in place would fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.ask(*help), c.shown);
    EXPECT_EQ(help->shownPage().std(), c.page);
    // The plain text is that of the whole document: for pages.html it holds all three headings
    // whatever the anchor. This line therefore proves that the file was loaded, while the path
    // comparison above proves the anchor.
    EXPECT_NE(shownText(*help).find(c.text), std::string::npos) << shownText(*help);
    EXPECT_TRUE(help->isVisible());
  }
  // The pages are rendered as HTML, the library too despite its extension.
  help->showPanel(10);
  EXPECT_EQ(shownText(*help).find("<h1>"), std::string::npos);
}

TEST_F(HelpWindowTest, UnknownPanelsAndMissingPagesShowNothing) {
  auto help = makeHelp();
  // Three of these come close to a real entry: "general" differs from "General" only in case,
  // panel 0 exists but answers to its name alone, and panel 21 is listed although missing.html
  // lies in neither folder.
  const struct {
    const char* what;
    std::function<bool(IHelpWindow&)> ask;
  } cases[] = {
      {"no such number", [](IHelpWindow& h) { return h.showPanel(99); }},
      {"number 0 names no panel", [](IHelpWindow& h) { return h.showPanel(0ul); }},
      {"no such name", [](IHelpWindow& h) { return h.showPanel(IString("general")); }},
      {"page in no library", [](IHelpWindow& h) { return h.showPanel(21); }},
      {"kind the table does not give", [](IHelpWindow& h) { return h.showHelp(IHelpWindow::contents); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.ask(*help));
    // The empty page and the hidden window are those of a help window that has shown nothing yet,
    // as no request in this test succeeds before this point.
    EXPECT_EQ(help->shownPage().std(), "");
    EXPECT_FALSE(help->isVisible());
  }
  // Without a library nothing can be shown at all.
  IHelpWindow bare(IResourceId(7, *resources_));
  // Panel 10 has an empty page field and so needs a library to show; with none added even that
  // fails.
  EXPECT_FALSE(bare.showPanel(10));
  EXPECT_FALSE(bare.showHelp(IHelpWindow::general));
}

TEST_F(HelpWindowTest, LibrariesMustBeReadableFiles) {
  IHelpWindow help(IResourceId(7, *resources_));
  // The good name stands before the bad one, so a call that added names as it went would leave one
  // entry behind.
  EXPECT_THROW(help.addLibraries("\"" + first_ + "\" \"" + (dir_ / "none.HLP").string() + "\""), IAccessError);
  EXPECT_TRUE(help.libraries().empty()) << "a failed call adds none of its names";
  EXPECT_THROW(help.addLibraries(IString(dir_.string())), IAccessError) << "a folder is no library";
  // A bare name and a quoted one may be mixed, and the run of three blanks counts as one
  // separator: two entries result, with no empty one between them.
  help.addLibraries(IString(first_) + "   \"" + second_ + "\"");
  ASSERT_EQ(help.libraries().size(), 2u);
  EXPECT_EQ(help.libraries()[0].std(), first_);
  EXPECT_EQ(help.libraries()[1].std(), second_) << "quotes keep a blank in a name";
}

TEST_F(HelpWindowTest, MissingHelpTableIsAnAccessError) {
  // The script defines table 7 only, and the constructor itself reports the absent table, before
  // any panel is asked for.
  EXPECT_THROW(IHelpWindow(IResourceId(8, *resources_)), IAccessError);
}

TEST_F(HelpWindowTest, TitleIsKeptExactly) {
  auto help = makeHelp();
  // The tilde and the two-byte UTF-8 character must both come back byte for byte.
  help->setTitle("Help for Quorvale ~ \xC3\xA9");
  EXPECT_EQ(help->title().std(), "Help for Quorvale ~ \xC3\xA9");
}

// General help shows the active window's own panel: that of the innermost window
// around the focus that the table names, else the table's general panel.
TEST_F(HelpWindowTest, GeneralHelpFollowsTheActiveWindow) {
  auto help = makeHelp();
  EXPECT_TRUE(help->showHelp(IHelpWindow::general));
  EXPECT_EQ(help->shownPage().std(), first_) << "no window active: the general panel";

  // WINDOW 400 20 leads to second.html and WINDOW 401 13 to the keys part. 402 has no WINDOW line,
  // so it falls back to GENERAL 10, whose empty page is the first library.
  const struct {
    unsigned long frameId;
    std::string page;
  } cases[] = {
      {400, (dir_ / "other lib" / "second.html").string()},
      {401, (dir_ / "pages.html").string() + "#keys"},
      {402, first_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frameId);
    IFrameWindow frame(c.frameId, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    frame.show();
    frame.activate();
    // Activation arrives through the event loop. Asking for help before it is seen could still
    // pick the panel for whatever was active earlier.
    ASSERT_TRUE(ITesting::waitUntil([&] { return IWindow::activeWindow() == &frame; }, 2000));
    EXPECT_TRUE(help->showHelp(IHelpWindow::general));
    EXPECT_EQ(help->shownPage().std(), c.page);
  }
}

TEST_F(HelpWindowTest, GoesWithItsAssociatedWindowAndDeletesItselfWhenAsked) {
  auto frame = std::make_unique<IFrameWindow>(1, nullptr, nullptr, IRectangle(0, 0, 200, 100));
  auto* help = new IHelpWindow(IResourceId(7, *resources_), frame.get());
  // From here the object is freed together with its window, so the test has no delete for it and
  // must not use the pointer after frame.reset().
  help->setAutoDeleteObject(true);
  EXPECT_EQ(help->associatedWindow(), frame.get());
  // Kept as a number because the pointer dangles later; looking the handle up asks whether the
  // window exists without touching the object.
  unsigned long handle = help->handle();
  ASSERT_EQ(IWindow::windowWithHandle(handle), help);
  frame.reset();
  EXPECT_EQ(IWindow::windowWithHandle(handle), nullptr) << "the help window and its object are gone";

  IHelpWindow alone(IResourceId(7, *resources_));
  EXPECT_EQ(alone.associatedWindow(), nullptr);
}

// The help window closes with Esc, Ctrl+W and Ctrl+Q, keys delivered as the
// window system delivers them.
TEST_F(HelpWindowTest, EscCtrlWAndCtrlQCloseIt) {
  auto help = makeHelp();
  const struct {
    IKeyboardEvent::VirtualKey key;
    char letter;
  } keys[] = {{IKeyboardEvent::esc, 0}, {IKeyboardEvent::noKey, 'w'}, {IKeyboardEvent::noKey, 'q'}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.letter ? std::string("Ctrl+") + k.letter : std::string("Esc"));
    // Each round ends with the window hidden, so the next key needs it shown again.
    ASSERT_TRUE(help->showHelp(IHelpWindow::index));
    help->widget()->activateWindow();
    ITesting::waitUntil([&] { return help->widget()->isActiveWindow(); }, 3000);
    // An entry with a letter is typed with Ctrl held; the one whose letter is 0 is sent as a
    // virtual key instead.
    if (k.letter) ITesting::typeCharacter(help.get(), k.letter, IKeyboardEvent::ctrlFlag);
    else ITesting::typeKey(help.get(), k.key);
    // Closing only hides the window here: the unique_ptr still owns the object, and the next round
    // shows it again.
    EXPECT_TRUE(ITesting::waitUntil([&] { return !help->isVisible(); }, 3000));
  }
}
