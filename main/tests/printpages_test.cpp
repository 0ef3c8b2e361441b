// Each kind of report printed as the user prints it, from its icon in the
// Reports folder: to the screen preview, then to a PDF file, on A4 and on US
// Letter as the system's paper (LC_PAPER). The preview pages through the pages
// the printer prints: as many, each with the same texts. A report made in the
// report designer for one record type prints that type only; the designer's
// texts draw inside the boxes it selects, and print where those boxes stand.
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include "browse.h"
#include "folder.h"
#include "calendar_journey.h"
#include "drawnrect.h"
#include "ipagerecord.h"
#include "klvprintwindow.h"
#include "privatecups.h"
#include "recedit.h"
#include "roads_fixture.h"
#include "savednotes.h"
#include "viewitem.h"

using namespace maintest;
namespace fs = std::filesystem;

namespace {

using Words = std::multiset<std::string>;

void AddWords(Words& words, const std::string& text) {
  std::istringstream in(text);
  for (std::string w; in >> w;) words.insert(w);
}

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  pclose(p);
  return out;
}

int PdfPages(const fs::path& pdf) {
  std::istringstream info(Shell("pdfinfo '" + pdf.string() + "' 2>/dev/null"));
  for (std::string line; std::getline(info, line);)
    if (line.rfind("Pages:", 0) == 0) return std::atoi(line.c_str() + 6);
  return 0;
}

double PdfPageWidth(const fs::path& pdf) {
  std::istringstream info(Shell("pdfinfo '" + pdf.string() + "' 2>/dev/null"));
  double width = 0, height = 0;
  for (std::string line; std::getline(info, line);) sscanf(line.c_str(), "Page size: %lf x %lf", &width, &height);
  return width;
}

Words PdfPageWords(const fs::path& pdf, int page) {
  Words words;
  AddWords(words, Shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf.string() +
                      "' - 2>/dev/null"));
  return words;
}

// The system's paper for the test: LC_PAPER of a locale compiled once for the
// process; the locale and LOCPATH the process had come back afterwards.
class SystemPaper {
public:
  explicit SystemPaper(const std::string& locale) {
    static const LocaleDir dir;
    path_.keep("LOCPATH", dir.path.string());
    // The environment too: the program sets its locale from it when it starts.
    paperVariable_.keep("LC_PAPER", locale + ".UTF-8");
    oldPaper_ = setlocale(LC_PAPER, nullptr);
    ok_ = setlocale(LC_PAPER, (locale + ".UTF-8").c_str()) != nullptr;
  }
  ~SystemPaper() { setlocale(LC_PAPER, oldPaper_.c_str()); }
  bool ok() const { return ok_; }

private:
  // The compiled locales, removed when the process ends.
  struct LocaleDir {
    fs::path path = fs::temp_directory_path() / ("quorvale-locales-" + std::to_string(getpid()));
    LocaleDir() {
      fs::create_directories(path);
      for (const char* l : {"en_US", "en_GB"})
        Shell("localedef -i " + std::string(l) + " -f UTF-8 '" + (path / (std::string(l) + ".UTF-8")).string() +
              "' 2>&1");
    }
    ~LocaleDir() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };

  // An environment variable set while the object lives.
  class Variable {
  public:
    void keep(const char* name, const std::string& value) {
      name_ = name;
      const char* old = getenv(name);
      had_ = old != nullptr;
      if (old) old_ = old;
      setenv(name, value.c_str(), 1);
    }
    ~Variable() {
      if (!name_) return;
      if (had_)
        setenv(name_, old_.c_str(), 1);
      else
        unsetenv(name_);
    }

  private:
    const char* name_ = nullptr;
    std::string old_;
    bool had_ = false;
  };
  Variable path_, paperVariable_;
  std::string oldPaper_;
  bool ok_ = false;
};

struct Kind {
  const char* name;
  const char* icon;        // in the Reports folder
  const char* reportList;  // the report chosen in the print window, or null
  void (*data)();
};

const Kind kinds[] = {
    {"listing", "Notes Listing Report", nullptr, [] { SaveNotes(90); }},
    {"labels", "Labels for Individuals Report", "Avery 5160 Address Laser Label", [] { SaveIndividuals(40); }},
    {"envelope", "Envelopes for Individuals Report", nullptr, [] { SaveIndividuals(3); }},
    {"calendar", "Daily Activity Report", nullptr,
     [] {
       for (int hour = 8; hour < 12; ++hour) {
         ScheduledEvent event;
         event.date = KLVDate::codeOf(9, 3, 2026);
         event.time = static_cast<unsigned short>(10 + hour * 60);
         EXPECT_NE(SaveScheduledAction(event), 0u);
       }
     }},
};

struct Paper {
  const char* name;
  const char* locale;
  double widthPt;
};
const Paper papers[] = {{"A4", "en_GB", 595.3}, {"Letter", "en_US", 612}};

struct Printed {
  int previewPages = 0;
  std::string pageText;                 // of the preview on its first page
  std::map<int, Words> previewWords;    // by page, as the preview drew them
  std::vector<std::string> previewTexts;   // in the order the preview drew them
  fs::path pdf;
};

// Opens the report's print window from its icon; prints to the screen (the
// preview paged through, page 1 written as a picture), then to a PDF file.
Printed PrintBothWays(AMainWindow& w, const Kind& kind, const std::string& picture) {
  Printed out;
  AFolderWindow* folder = OpenMainFolderIcon(w, "Reports");
  if (!folder) {
    ADD_FAILURE() << "no Reports folder";
    return out;
  }
  AFolderIcon* icon = IconNamed(*folder->container, kind.icon);
  if (!icon) {
    ADD_FAILURE() << "no icon " << kind.icon;
    return out;
  }
  out.pdf = fs::current_path() / (std::string(kind.name) + ".pdf");
  ITesting::setFileDialogResponder([&](const IString&, IString& path) {
    path = IString(out.pdf.string());
    return true;
  });
  bool ended = false, previewed = false;
  ITesting::clearShownModals();
  ITesting::queueModalActions(
      {[&](IFrameWindow& frame) {
         auto* window = dynamic_cast<KLVPrintWindow*>(&frame);
         ASSERT_TRUE(window && window->buttonBar && window->buttonBar->printToScreen && window->buttonBar->print);
         if (kind.reportList) {
           auto* view = dynamic_cast<AGeneralItemView*>(window->currentView());
           auto* list = dynamic_cast<KLVComboBox*>(view ? view->findSpecialControl(reportListControlId) : nullptr);
           ASSERT_NE(list, nullptr);
           const unsigned long row = list->locateText(kind.reportList, true);
           ASSERT_NE(row, IBaseListControl::notFound);
           list->select(row);
         }
         IPageRecorder::start();
         ClickMiddle(*window->buttonBar->printToScreen);
         EXPECT_TRUE(ITesting::waitUntil([&] { return previewed; }, 30000));
         ITesting::processEventsFor(100);
         IPageRecorder::stop();
         ClickMiddle(*window->buttonBar->print);
         ITesting::waitUntil([&] { return fs::exists(out.pdf); }, 20000);
         ITesting::processEventsFor(300);
         ITesting::sendCommand(frame, KLVCMD_QUIT);
         ended = true;
       },
       [&](IFrameWindow& preview) {
         EXPECT_EQ(preview.title().std(), "Screen Print Window");
         IWindow* pageText = preview.windowWithId(1223);
         ASSERT_NE(pageText, nullptr);
         ASSERT_TRUE(ITesting::waitUntil([&] { return pageText->text().std().find(" of ") != std::string::npos; },
                                         20000));
         out.pageText = pageText->text().std();
         out.previewPages = std::atoi(out.pageText.c_str() + out.pageText.find(" of ") + 4);
         EXPECT_TRUE(ITesting::writePicture(preview, picture.c_str()));
         for (int page = 2; page <= out.previewPages; ++page) ITesting::sendCommand(preview, 1229);
         EXPECT_EQ(pageText->text().std(), "Page #" + std::to_string(out.previewPages) + " of " +
                                               std::to_string(out.previewPages));
         for (const IPageRecorder::Entry& e : IPageRecorder::entries()) {
           AddWords(out.previewWords[e.page], e.text.std());
           out.previewTexts.push_back(e.text.std());
         }
         ITesting::sendCommand(preview, 2);
         previewed = true;
       }});
  EXPECT_TRUE(OpenIcon(*folder->container, icon));
  EXPECT_TRUE(ITesting::waitUntil([&] { return ended; }, 60000));
  ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals().back().ended; }, 5000);
  ITesting::setFileDialogResponder(nullptr);
  ITesting::chooseSystemClose(*folder);
  return out;
}

class PrintPages : public ::testing::TestWithParam<std::tuple<int, int>> {};

}  // namespace

TEST_P(PrintPages, ThePreviewShowsThePagesPrinted) {
  const Kind& kind = kinds[std::get<0>(GetParam())];
  const Paper& paper = papers[std::get<1>(GetParam())];
  SystemPaper system(paper.locale);
  ASSERT_TRUE(system.ok()) << "no locale " << paper.locale;
  DataDirectory dir;
  PdfQueueOnly queues;
  FixedClock clock(2026, 3, 9, 7, 0);
  Printed p;
  const std::string picture = PictureDir() + "print-" + kind.name + "-" + paper.name;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    kind.data();
    p = PrintBothWays(w, kind, picture + "-preview.png");
  });
  ASSERT_TRUE(r.started);
  ASSERT_TRUE(fs::exists(p.pdf));
  const int pages = PdfPages(p.pdf);
  EXPECT_GT(pages, 0);
  EXPECT_EQ(p.previewPages, pages) << p.pageText;
  EXPECT_EQ(static_cast<int>(p.previewWords.size()), pages);
  for (int page = 1; page <= pages; ++page) {
    const Words printed = PdfPageWords(p.pdf, page);
    EXPECT_FALSE(printed.empty()) << "page " << page;
    EXPECT_EQ(p.previewWords[page], printed) << "page " << page;
  }
  // Labels are on the paper of their sheet; the others on the system's.
  const double letter = 612;
  EXPECT_NEAR(PdfPageWidth(p.pdf), std::string(kind.name) == "labels" ? letter : paper.widthPt, 1.5);
  Shell("pdftoppm -png -r 50 -f 1 -l 1 -singlefile '" + p.pdf.string() + "' '" + picture + "-pdf'");
}

INSTANTIATE_TEST_SUITE_P(KindsAndPapers, PrintPages,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kinds))),
                                            ::testing::Range(0, static_cast<int>(std::size(papers)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(kinds[std::get<0>(info.param)].name) + "_" +
                                  papers[std::get<1>(info.param)].name;
                         });

namespace {

class DesignedReport : public ::testing::TestWithParam<int> {};

// Makes a report in the designer opened from the "New Report" icon of Design
// Reports: a body section holding a text, for notes (or the type named),
// saved as the name given; withField: also a display field beside the text.
void DesignNotesReport(AMainWindow& w, const std::string& name, const std::string& picture, bool withField = false,
                       const char* typeName = "Note") {
  DesignReportsFolders folders = OpenDesignReports(w);
  ASSERT_NE(folders.designReports, nullptr);
  AFolderWindow* designReports = folders.designReports;
  AFolderIcon* newReport = IconNamed(*designReports->container, "New Report");
  ASSERT_NE(newReport, nullptr);
  const unsigned long noteType = KLVRecDef::getDefTypeIfSet(typeName);
  bool designed = false;
  ITesting::clearShownModals();
  ITesting::queueModalActions(
      {[&](IFrameWindow& frame) {
         auto* browse = dynamic_cast<KLVRecBrowse*>(&frame);
         KLVRecView* view = browse ? browse->currentView() : nullptr;
         ASSERT_TRUE(view && view->viewWindow);
         IWindow& surface = *view->viewWindow;
         // A double click on the report's frame opens its settings.
         ITesting::mouse(surface, ITesting::MouseStep::press, IPoint(450, 60));
         ITesting::mouse(surface, ITesting::MouseStep::release, IPoint(450, 60));
         ITesting::mouse(surface, ITesting::MouseStep::doubleClick, IPoint(450, 60));
         ITesting::mouse(surface, ITesting::MouseStep::release, IPoint(450, 60));
         // Each tool makes its control where the next click comes up.
         for (unsigned long tool : {19109ul, 19103ul}) {
           ITesting::sendCommand(frame, tool);
           ITesting::mouse(surface, ITesting::MouseStep::press, IPoint(150, 120));
           ITesting::mouse(surface, ITesting::MouseStep::release, IPoint(150, 120));
         }
         if (withField) {
           ITesting::sendCommand(frame, 19104);
           ITesting::mouse(surface, ITesting::MouseStep::press, IPoint(220, 120));
           ITesting::mouse(surface, ITesting::MouseStep::release, IPoint(220, 120));
         }
         EXPECT_TRUE(ITesting::writePicture(frame, picture.c_str()));
         ITesting::sendCommand(frame, KLVCMD_SAVE);
         designed = true;
       },
       [&](IFrameWindow& settings) {
         EXPECT_EQ(settings.title().std(), "Report View Settings");
         settings.windowWithId(5343)->setText(name.c_str());
         auto* types = dynamic_cast<KLVComboBox*>(settings.windowWithId(5469));
         ASSERT_NE(types, nullptr);
         types->setValue(noteType);
         ITesting::sendCommand(settings, 1);
       }});
  ASSERT_TRUE(OpenIcon(*designReports->container, newReport));
  EXPECT_TRUE(ITesting::waitUntil([&] { return designed; }, 30000));
  ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals().front().ended; }, 5000);
  folders.close();
}

// The stored item type of the Reports folder's icon of that name, or -1; a
// type given replaces it first, as an icon saved by an older version holds.
int ReportIconType(const std::string& name, int replace = -1) {
  auto* folders = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0));
  if (!folders) return -1;
  std::unique_ptr<KLVItem> rec(folders->getItem(reportsFolderNum, nullptr, 0, 0));
  auto* folder = dynamic_cast<AFolder*>(rec.get());
  if (!folder) return -1;
  for (int i = 1; i <= folder->icons.numItems; ++i)
    if (auto* icon = dynamic_cast<AFolderSubItem*>(folder->icons.item(i)); icon && icon->text.std() == name) {
      if (replace >= 0) {
        icon->functionOptions.itemType.value = replace;
        folder->ramFlags |= RECFLAG_CHANGED;
        if (folder->save() != RC_OK) return -1;
      }
      return icon->functionOptions.itemType.value;
    }
  return -1;
}

// The stored function option of the Reports folder's icon of that name, or -1;
// an option given replaces it first (0: as Design Reports makes the icon).
int ReportIconOption(const std::string& name, int replace = -1) {
  auto* folders = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0));
  std::unique_ptr<KLVItem> rec(folders ? folders->getItem(reportsFolderNum, nullptr, 0, 0) : nullptr);
  auto* folder = dynamic_cast<AFolder*>(rec.get());
  AFolderSubItem* icon = folder ? folder->findFolderSubItemGivenName(KLVString(name)) : nullptr;
  if (icon && replace >= 0) {
    icon->functionOptions.functionOption.value = replace;
    folder->ramFlags |= RECFLAG_CHANGED;
    if (folder->save() != RC_OK) return -1;
  }
  return icon ? icon->functionOptions.functionOption.value : -1;
}

// How the user meets a report's icon: as Design Reports makes it (the print
// window opens, Print is clicked), or with "Printer" or "Screen" chosen in its
// Folder Icon Settings.
enum class IconRoad { asMade, printer, screen };

// Chooses the Print To radio button of the icon's settings and saves them.
void SetPrintTo(AFolderWindow& folder, AFolderIcon* icon, unsigned long radio) {
  folder.container->setSelected(icon);
  bool saved = false;
  ITesting::clearShownModals();
  ITesting::queueModalActions({[&](IFrameWindow& settings) {
    IWindow* button = settings.windowWithId(radio);
    ASSERT_NE(button, nullptr) << radio;
    ClickMiddle(*button);
    ITesting::sendCommand(settings, 1);
    saved = true;
  }});
  ITesting::sendCommand(folder, 5307);
  EXPECT_TRUE(ITesting::waitUntil([&] { return saved; }, 10000));
  ITesting::processEventsFor(100);
}

// What opening the icon showed: the window titles of the modal windows.
struct IconOpened {
  fs::path pdf;
  std::vector<std::string> windows;
  bool printWindow = false;   // the first was the print window
  std::vector<std::string> previewTexts;   // what a preview drew, in order
};

// Opens the report's icon in the Reports folder along that road; a print
// lands in the PDF file named, a preview is closed after it showed.
IconOpened PrintFromIcon(AMainWindow& w, const std::string& iconText, const fs::path& pdf,
                         IconRoad road = IconRoad::asMade, const std::string& previewPicture = "") {
  IconOpened out;
  out.pdf = pdf;
  AFolderWindow* folder = OpenMainFolderIcon(w, "Reports");
  AFolderIcon* icon = folder ? IconNamed(*folder->container, iconText) : nullptr;
  if (!icon) {
    ADD_FAILURE() << "no icon " << iconText;
    return out;
  }
  if (road == IconRoad::printer) SetPrintTo(*folder, icon, 5363);
  if (road == IconRoad::screen) SetPrintTo(*folder, icon, 5362);
  icon = IconNamed(*folder->container, iconText);
  if (!icon) {
    ADD_FAILURE() << "icon gone: " << iconText;
    return out;
  }
  ITesting::setFileDialogResponder([&](const IString&, IString& path) {
    path = IString(pdf.string());
    return true;
  });
  bool done = false;
  ITesting::clearShownModals();
  ITesting::queueModalActions({[&](IFrameWindow& frame) {
                                 out.windows.push_back(frame.title().std());
                                 if (auto* window = dynamic_cast<KLVPrintWindow*>(&frame)) {
                                   out.printWindow = out.windows.size() == 1;
                                   ASSERT_TRUE(window->buttonBar && window->buttonBar->print);
                                   ClickMiddle(*window->buttonBar->print);
                                   ITesting::waitUntil([&] { return fs::exists(pdf); }, 20000);
                                   ITesting::processEventsFor(300);
                                   ITesting::sendCommand(frame, KLVCMD_QUIT);
                                 } else if (frame.title().std() == "Screen Print Window") {
                                   // The pages are made once the window shows: "Page #1 of n" then.
                                   IWindow* pageText = frame.windowWithId(1223);
                                   ITesting::waitUntil([&] {
                                     return pageText && pageText->text().std().find(" of ") != std::string::npos;
                                   }, 20000);
                                   ITesting::processEventsFor(300);
                                   IPageRecorder::stop();
                                   for (const IPageRecorder::Entry& e : IPageRecorder::entries())
                                     out.previewTexts.push_back(e.text.std());
                                   if (!previewPicture.empty()) {
                                     EXPECT_TRUE(ITesting::writePicture(frame, previewPicture.c_str()));
                                   }
                                   ITesting::sendCommand(frame, 2);
                                 }
                                 done = true;
                               }});
  if (road == IconRoad::screen) IPageRecorder::start();
  EXPECT_TRUE(OpenIcon(*folder->container, icon));
  if (road == IconRoad::printer) {
    EXPECT_TRUE(ITesting::waitUntil([&] { return fs::exists(pdf); }, 30000));
    // The print's own progress window takes the queued action and ends by itself.
  }
  else
    EXPECT_TRUE(ITesting::waitUntil([&] { return done; }, 30000));
  ITesting::processEventsFor(300);
  ITesting::setFileDialogResponder(nullptr);
  ITesting::chooseSystemClose(*folder);
  return out;
}

}  // namespace

TEST_P(DesignedReport, PrintsTheNotesOnly) {
  const Paper& paper = papers[GetParam()];
  SystemPaper system(paper.locale);
  ASSERT_TRUE(system.ok()) << "no locale " << paper.locale;
  DataDirectory dir;
  PdfQueueOnly queues;
  const std::string picture = PictureDir() + "print-designed-" + paper.name;
  fs::path typed, untyped, direct;
  int iconType = -1, screenOption = -1, printerOption = -1;
  unsigned long noteType = 0;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    SaveNotes(3);
    SaveIndividuals(5);
    noteType = KLVRecDef::getDefTypeIfSet("Note");
    DesignNotesReport(w, "Garden Notes", picture + "-designer.png");
    iconType = ReportIconType("Garden Notes");
    // The icon as made opens the print window: the user picks the device.
    const IconOpened made = PrintFromIcon(w, "Garden Notes", fs::current_path() / "designed.pdf");
    EXPECT_TRUE(made.printWindow);
    typed = made.pdf;
    // An icon that names no item type prints the report's own type all the same.
    ASSERT_EQ(ReportIconType("Garden Notes", 0), 0);
    const IconOpened made0 = PrintFromIcon(w, "Garden Notes", fs::current_path() / "designed-untyped.pdf");
    EXPECT_TRUE(made0.printWindow);
    untyped = made0.pdf;
    // "Screen" in its settings previews, "Printer" prints without a window.
    const IconOpened screen =
        PrintFromIcon(w, "Garden Notes", fs::current_path() / "designed-screen.pdf", IconRoad::screen);
    EXPECT_EQ(screen.windows, std::vector<std::string>{"Screen Print Window"});
    EXPECT_FALSE(fs::exists(screen.pdf));
    screenOption = ReportIconOption("Garden Notes");
    const IconOpened printer =
        PrintFromIcon(w, "Garden Notes", fs::current_path() / "designed-printer.pdf", IconRoad::printer);
    // Only the print's own progress window.
    EXPECT_EQ(printer.windows, std::vector<std::string>{"Printing"});
    printerOption = ReportIconOption("Garden Notes");
    direct = printer.pdf;
  });
  // The settings store what the panel's buttons stand for: 1 Printer, 2 Screen.
  EXPECT_EQ(screenOption, 2);
  EXPECT_EQ(printerOption, 1);
  ASSERT_TRUE(r.started);
  ASSERT_NE(noteType, 0ul);
  EXPECT_EQ(iconType, static_cast<int>(noteType));
  for (const fs::path& pdf : {typed, untyped, direct}) {
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    // The body's text once for each of the 3 notes, on one page.
    EXPECT_EQ(PdfPages(pdf), 1) << pdf;
    EXPECT_EQ(PdfPageWords(pdf, 1).count("Name:"), 3u) << pdf;
    EXPECT_NEAR(PdfPageWidth(pdf), paper.widthPt, 1.5) << pdf;
  }
  Shell("pdftoppm -png -r 50 -f 1 -l 1 -singlefile '" + typed.string() + "' '" + picture + "-pdf'");
}
INSTANTIATE_TEST_SUITE_P(Papers, DesignedReport, ::testing::Range(0, static_cast<int>(std::size(papers))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(papers[info.param].name); });

// Texts in the report designer, as the user meets them: the shipped listing
// report opened from Design Reports, its title selected, and a text placed
// with the text tool and given a long text and a font taller than its box in
// its settings. Each draws inside the box the surface selects (the box between
// its sizing handles), which is its definition's box; the printed page puts
// the two texts where their boxes are.
namespace {

constexpr unsigned long textTool = 19103, firstHandle = 17300, lastHandle = 17307;
constexpr unsigned long textSettingsText = 5215, fontButton = 5243;

IWindow* WindowWithText(IWindow& surface, const std::string& text) {
  return FindDescendant(surface, [&](IWindow* w) { return w->text().std() == text; });
}

// The box the sizing handles stand around: the first handle is at its upper
// left corner, the last at its lower right, both outside it. Empty when
// nothing is selected.
IRectangle SelectionBox(IWindow& surface) {
  IWindow* upperLeft = surface.windowWithId(firstHandle);
  IWindow* lowerRight = surface.windowWithId(lastHandle);
  if (!upperLeft || !lowerRight || !upperLeft->isVisible()) return IRectangle();
  const IRectangle a = upperLeft->rect(), b = lowerRight->rect();
  return IRectangle(a.right(), b.top(), b.left(), a.bottom());
}

// The definition of the report shown whose text is that.
AControlDefSubItem* DefinitionWithText(KLVRecBrowse& browse, const std::string& text) {
  auto* report = dynamic_cast<AItemViewItem*>(browse.curRec);
  for (int i = 1; report && i <= report->controls.numItems; ++i)
    if (auto* def = dynamic_cast<AControlDefSubItem*>(report->controls.item(i)); def && def->defaultValue.std() == text)
      return def;
  return nullptr;
}

IPoint Middle(const IRectangle& r) { return IPoint((r.left() + r.right()) / 2, (r.bottom() + r.top()) / 2); }

std::string Show(const IRectangle& r) {
  return "(" + std::to_string(r.left()) + "," + std::to_string(r.bottom()) + ")-(" + std::to_string(r.right()) + "," +
         std::to_string(r.top()) + ")";
}

// The text whose window shows that text, selected with a click: it draws in
// its selection box, which is as large as its definition's box. share: the
// part of the box's width its drawing takes.
void ExpectDrawnInSelection(KLVRecBrowse& browse, IWindow& surface, const std::string& text,
                            const std::string& picture, double* share = nullptr) {
  IWindow* window = WindowWithText(surface, text);
  AControlDefSubItem* def = DefinitionWithText(browse, text);
  ASSERT_TRUE(window && def) << text;
  const IPoint at = Middle(window->rect());
  ITesting::mouse(surface, ITesting::MouseStep::press, at);
  ITesting::mouse(surface, ITesting::MouseStep::release, at);
  ITesting::processEventsFor(50);
  const IRectangle box = SelectionBox(surface);
  EXPECT_EQ(box.width(), def->width.value) << text << " " << Show(box);
  EXPECT_EQ(box.height(), def->height.value) << text << " " << Show(box);
  EXPECT_TRUE(ITesting::writePicture(browse, picture.c_str()));
  const IRectangle drawn = ITesting::drawnRect(*window);
  EXPECT_FALSE(drawn.isEmpty()) << text;
  EXPECT_TRUE(box.contains(drawn)) << text << ": drawn " << Show(drawn) << ", selection " << Show(box);
  if (share && box.width() > 0) *share = static_cast<double>(drawn.width()) / static_cast<double>(box.width());
}

// The box (points, y down) of the first word on the page that is that word.
struct WordBox {
  double xMin = -1, yMin = -1, xMax = -1, yMax = -1;
};
WordBox PdfWordBox(const fs::path& pdf, const std::string& word) {
  std::istringstream in(Shell("pdftotext -bbox -f 1 -l 1 '" + pdf.string() + "' - 2>/dev/null"));
  WordBox box;
  for (std::string line; std::getline(in, line);)
    if (line.find(">" + word + "</word>") != std::string::npos &&
        sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &box.xMin, &box.yMin,
               &box.xMax, &box.yMax) == 4)
      return box;
  return WordBox();
}

}  // namespace

TEST(DesignerTexts, DrawInsideTheBoxesTheSurfaceSelects) {
  SystemPaper system(papers[0].locale);
  ASSERT_TRUE(system.ok());
  DataDirectory dir;
  PdfQueueOnly queues;
  const std::string picture = PictureDir() + "designer-texts";
  const std::string title = "Notes Listing Report", placed = "Wide Title Past Its Box";
  bool designed = false;
  unsigned long reportNum = 0;
  long placedWidth = 0;
  double designedShare = 0;   // of its box's width the sized text draws in
  ITesting::setFontDialogResponder([&](IString& face, unsigned long& size) {
    face = "Times New Roman Bold";
    size = 24;
    return true;
  });
  Printed p;
  std::unique_ptr<AItemViewItem> stored;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    SaveNotes(3);
    DesignReportsFolders folders = OpenDesignReports(w);
    ASSERT_NE(folders.designReports, nullptr);
    AFolderIcon* listing = IconNamed(*folders.designReports->container, title);
    ASSERT_NE(listing, nullptr);
    ITesting::clearShownModals();
    ITesting::queueModalActions(
        {[&](IFrameWindow& frame) {
           auto* browse = dynamic_cast<KLVRecBrowse*>(&frame);
           KLVRecView* view = browse ? browse->currentView() : nullptr;
           ASSERT_TRUE(view && view->viewWindow && browse->curRec);
           reportNum = browse->curRec->recNum;
           IWindow& surface = *view->viewWindow;
           // The shipped title, in its large font.
           ExpectDrawnInSelection(*browse, surface, title, picture + "-title.png");
           // A text under the title from the text tool; its settings with a
           // double click: a long text and a font taller than the box.
           IWindow* titleWindow = WindowWithText(surface, title);
           ASSERT_NE(titleWindow, nullptr);
           const IPoint at(titleWindow->rect().left() + 60, titleWindow->rect().bottom() - 20);
           ITesting::sendCommand(frame, textTool);
           ITesting::mouse(surface, ITesting::MouseStep::press, at);
           ITesting::mouse(surface, ITesting::MouseStep::release, at);
           IWindow* text = WindowWithText(surface, "Name:");
           ASSERT_NE(text, nullptr);
           const IPoint middle = Middle(text->rect());
           ITesting::mouse(surface, ITesting::MouseStep::press, middle);
           ITesting::mouse(surface, ITesting::MouseStep::release, middle);
           ITesting::mouse(surface, ITesting::MouseStep::doubleClick, middle);
           ITesting::mouse(surface, ITesting::MouseStep::release, middle);
           ITesting::processEventsFor(50);
           ExpectDrawnInSelection(*browse, surface, placed, picture + "-placed.png");
           AControlDefSubItem* n = DefinitionWithText(*browse, placed);
           ASSERT_NE(n, nullptr);
           EXPECT_EQ(n->fontName.std(), "Times New Roman Bold");
           EXPECT_EQ(n->pointSize.value, 24);
           // F9 sizes the selected text to its content: the whole text, still in its box.
           IWindow* sized = WindowWithText(surface, placed);
           ASSERT_NE(sized, nullptr);
           placedWidth = sized->size().width();
           ITesting::pressKey(*sized, IKeyboardEvent::f9);
           ITesting::processEventsFor(50);
           EXPECT_GT(sized->size().width(), placedWidth);
           EXPECT_GT(sized->size().height(), 15);
           ExpectDrawnInSelection(*browse, surface, placed, picture + "-sized.png", &designedShare);
           designed = true;
           ITesting::sendCommand(frame, KLVCMD_SAVE);
         },
         [&](IFrameWindow& settings) {
           IWindow* entry = settings.windowWithId(textSettingsText);
           ASSERT_NE(entry, nullptr);
           entry->setText(placed.c_str());
           IWindow* font = settings.windowWithId(fontButton);
           ASSERT_NE(font, nullptr);
           ClickMiddle(*font);
           ITesting::processEventsFor(50);
           ITesting::sendCommand(settings, 1);
         }});
    ASSERT_TRUE(OpenIcon(*folders.designReports->container, listing));
    EXPECT_TRUE(ITesting::waitUntil([&] { return designed; }, 30000));
    ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals().front().ended; }, 5000);
    folders.close();
    // The report as stored, in design units.
    stored.reset(dynamic_cast<AItemViewItem*>(
        static_cast<KLVItemDef*>(KLVRecDef::getItemDef(REPORT_ITEM_TYPE, 0))->getItem(reportNum, nullptr, 0, 1)));
    p = PrintBothWays(w, kinds[0], picture + "-preview.png");
  });
  ITesting::setFontDialogResponder(nullptr);
  ASSERT_TRUE(r.started);
  ASSERT_TRUE(designed);
  ASSERT_TRUE(stored);
  ASSERT_TRUE(fs::exists(p.pdf));
  Shell("pdftoppm -png -r 100 -f 1 -l 1 -singlefile '" + p.pdf.string() + "' '" + picture + "-pdf'");
  auto storedWithText = [&](const std::string& text) -> AControlDefSubItem* {
    for (int i = 1; i <= stored->controls.numItems; ++i)
      if (auto* d = dynamic_cast<AControlDefSubItem*>(stored->controls.item(i)); d && d->defaultValue.std() == text)
        return d;
    return nullptr;
  };
  AControlDefSubItem* t = storedWithText(title);
  AControlDefSubItem* n = storedWithText(placed);
  ASSERT_TRUE(t && n);
  // The whole text printed, in its box where the box stands from the title's:
  // a design unit is 1/3691 m, times the page scale that maps the report's
  // width onto the printable width (a little less than 1 on A4). A text's
  // line stands on its box's lower edge, its descenders below it.
  const Words printed = PdfPageWords(p.pdf, 1);
  std::istringstream words(placed);
  for (std::string word; words >> word;) EXPECT_GE(printed.count(word), 1u) << word;
  const WordBox a = PdfWordBox(p.pdf, "Notes"), first = PdfWordBox(p.pdf, "Wide"), last = PdfWordBox(p.pdf, "Box");
  ASSERT_TRUE(a.xMin >= 0 && first.xMin >= 0 && last.xMin >= 0);
  const double point = 72 / (3691 * 0.0254);
  const long dx = n->xPos.value - t->xPos.value, dy = t->yPos.value - n->yPos.value;
  ASSERT_GT(dx, 0);
  const double scale = (first.yMax - a.yMax) / (dy * point);
  EXPECT_NEAR(scale, 0.97, 0.02) << dy;
  EXPECT_NEAR((first.xMin - a.xMin) / (dx * point), scale, 0.04) << dx;
  const double boxRight = first.xMin + n->width.value * point * scale;
  // The baseline: the face's descent above the word's foot.
  const double lowerEdge = first.yMax - 0.216 * 24 * scale;
  const double boxTop = lowerEdge - n->height.value * point * scale;
  EXPECT_LE(last.xMax, boxRight + 1) << "box " << n->width.value << " wide";
  // About as much of its box as in the designer (the designer draws a design
  // unit as a pixel, 1/96 inch, a unit on paper is 1/93.75 inch).
  EXPECT_NEAR((last.xMax - first.xMin) / (n->width.value * point * scale), designedShare, 0.03);
  EXPECT_GE(first.yMin, boxTop - 1) << "box " << n->height.value << " high";
}

// One page area on every device: a report printed through the print window on
// a CUPS queue (a private scheduler's "CUPS-PDF Letter", its output read back)
// and on "Print to PDF file" with Letter as the system's paper breaks its
// pages alike and puts each word at the same place: listing rows, label cells,
// the Daily Activity's events over two pages, each page at the one scale.
namespace {

struct PlacedWord {
  int page = 0;
  std::string word;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

std::vector<PlacedWord> PdfPlacedWords(const fs::path& pdf) {
  std::istringstream in(Shell("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null"));
  std::vector<PlacedWord> words;
  int page = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("<page ") != std::string::npos) ++page;
    PlacedWord w;
    w.page = page;
    const size_t open = line.find('>'), close = line.find("</word>");
    if (close == std::string::npos || open == std::string::npos || open > close) continue;
    if (sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.xMin, &w.yMin, &w.xMax,
               &w.yMax) != 4)
      continue;
    w.word = line.substr(open + 1, close - open - 1);
    words.push_back(w);
  }
  return words;
}

// Seventy events on the day, more than one page holds,
// so that they go on to a second.
void SaveManyEvents() {
  for (int i = 0; i < 70; ++i) {
    ScheduledEvent event;
    event.date = KLVDate::codeOf(9, 3, 2026);
    event.time = static_cast<unsigned short>(8 * 60 + i * 10);
    EXPECT_NE(SaveScheduledAction(event), 0u);
  }
}

struct GeometryKind {
  const char* name;
  const char* icon;
  const char* reportList;
  void (*data)();
};
const GeometryKind geometryKinds[] = {
    {"listing", "Notes Listing Report", nullptr, [] { SaveNotes(90); }},
    {"labels", "Labels for Individuals Report", "Avery 5160 Address Laser Label", [] { SaveIndividuals(40); }},
    {"calendar", "Daily Activity Report", nullptr, SaveManyEvents},
    {"envelope", "Envelopes for Individuals Report", nullptr, [] { SaveIndividuals(3); }},
};

// Opens the report's print window from its icon, picks the output device by
// the text the user sees, and clicks Print; done() says when the job is out.
void PrintThroughWindow(AMainWindow& w, const GeometryKind& kind, const char* device,
                        const std::function<bool()>& done) {
  AFolderWindow* folder = OpenMainFolderIcon(w, "Reports");
  AFolderIcon* icon = folder ? IconNamed(*folder->container, kind.icon) : nullptr;
  if (!icon) {
    ADD_FAILURE() << "no icon " << kind.icon;
    return;
  }
  bool ended = false;
  ITesting::clearShownModals();
  ITesting::queueModalActions({[&](IFrameWindow& frame) {
    auto* window = dynamic_cast<KLVPrintWindow*>(&frame);
    ASSERT_TRUE(window && window->buttonBar && window->buttonBar->print);
    auto* view = dynamic_cast<AGeneralItemView*>(window->currentView());
    ASSERT_NE(view, nullptr);
    if (kind.reportList) {
      auto* list = dynamic_cast<KLVComboBox*>(view->findSpecialControl(reportListControlId));
      ASSERT_NE(list, nullptr);
      const unsigned long row = list->locateText(kind.reportList, true);
      ASSERT_NE(row, IBaseListControl::notFound);
      list->select(row);
    }
    auto* devices = dynamic_cast<KLVComboBox*>(view->findSpecialControl(outputDeviceControlId));
    ASSERT_NE(devices, nullptr);
    const unsigned long row = devices->locateText(device, true);
    if (row == IBaseListControl::notFound) {
      std::string offered;
      for (unsigned long i = 0; i < devices->count(); ++i) offered += " [" + devices->itemText(i).std() + "]";
      ADD_FAILURE() << "no device " << device << "; offered:" << offered;
    } else {
      devices->select(row);
      ClickMiddle(*window->buttonBar->print);
      EXPECT_TRUE(ITesting::waitUntil(done, 60000));
    }
    ITesting::processEventsFor(300);
    ITesting::sendCommand(frame, KLVCMD_QUIT);
    ended = true;
  }});
  EXPECT_TRUE(OpenIcon(*folder->container, icon));
  EXPECT_TRUE(ITesting::waitUntil([&] { return ended; }, 90000));
  ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals().back().ended; }, 5000);
  ITesting::chooseSystemClose(*folder);
}

// Every page of the report at one scale: the events' lines as tall on the
// last page as on the first, from the same left edge.
void ExpectOneScale(const std::vector<PlacedWord>& words) {
  std::map<int, std::pair<double, double>> lineOf;   // page: height, left of its first "Action"
  for (const PlacedWord& w : words)
    if (w.word == "Action" && !lineOf.count(w.page)) lineOf[w.page] = {w.yMax - w.yMin, w.xMin};
  ASSERT_GE(lineOf.size(), 2u);
  EXPECT_NEAR(lineOf.rbegin()->second.first, lineOf.begin()->second.first, 0.2);
  EXPECT_NEAR(lineOf.rbegin()->second.second, lineOf.begin()->second.second, 0.5);
}

class PageGeometry : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(PageGeometry, IsTheSameOnAQueueAndOnThePdfDevice) {
  const GeometryKind& kind = geometryKinds[GetParam()];
  SystemPaper system("en_US");
  ASSERT_TRUE(system.ok());
  const std::string picture = PictureDir() + "geometry-" + kind.name;
  // Written to the temporary folder, not to the folder the tests run in.
  const std::string stem = std::to_string(getpid()) + "-geometry-" + kind.name;
  const fs::path onFile = fs::temp_directory_path() / (stem + ".pdf");
  const fs::path onQueue = fs::temp_directory_path() / (stem + "-queue.pdf");
  fs::remove(onFile);
  // The queue first: the CUPS client keeps the first scheduler it is pointed at.
  {
    PrivateCups cups;
    ASSERT_TRUE(cups.running()) << cups.failure();
    cups.clearOutput("PDF");
    DataDirectory dir;
    FixedClock clock(2026, 3, 9, 7, 0);
    RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
      kind.data();
      PrintThroughWindow(w, kind, "CUPS-PDF Letter", [&] {
        const std::vector<PrivateCups::Job> jobs = cups.jobs("PDF");
        return !jobs.empty() && jobs.back().done && fs::exists(cups.output("PDF"));
      });
    });
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(fs::exists(cups.output("PDF")));
    fs::copy_file(cups.output("PDF"), onQueue, fs::copy_options::overwrite_existing);
  }
  {
    DataDirectory dir;
    PdfQueueOnly queues;
    FixedClock clock(2026, 3, 9, 7, 0);
    ITesting::setFileDialogResponder([&](const IString&, IString& path) {
      path = IString(onFile.string());
      return true;
    });
    RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
      kind.data();
      PrintThroughWindow(w, kind, "Print to PDF file", [&] { return fs::exists(onFile) && fs::file_size(onFile) > 0; });
    });
    ITesting::setFileDialogResponder(nullptr);
    ASSERT_TRUE(r.started);
  }
  ASSERT_TRUE(fs::exists(onFile));
  const int pages = PdfPages(onFile);
  ASSERT_GT(pages, 0);
  EXPECT_EQ(PdfPages(onQueue), pages);
  EXPECT_NEAR(PdfPageWidth(onQueue), PdfPageWidth(onFile), 1.5);
  if (std::string(kind.name) == "calendar") {
    EXPECT_GE(pages, 2);
  }
  const std::vector<PlacedWord> file = PdfPlacedWords(onFile), queue = PdfPlacedWords(onQueue);
  ASSERT_EQ(queue.size(), file.size());
  for (size_t i = 0; i < file.size(); ++i) {
    const PlacedWord &a = file[i], &b = queue[i];
    ASSERT_EQ(b.word, a.word) << i;
    EXPECT_EQ(b.page, a.page) << a.word;
    EXPECT_NEAR(b.xMin, a.xMin, 1) << a.word << " page " << a.page;
    EXPECT_NEAR(b.yMax, a.yMax, 1) << a.word << " page " << a.page;
  }
  if (std::string(kind.name) == "calendar") ExpectOneScale(queue);
  Shell("pdftoppm -png -r 50 -f 1 -l 1 -singlefile '" + onQueue.string() + "' '" + picture + "-queue'");
  Shell("pdftoppm -png -r 50 -f " + std::to_string(pages) + " -l " + std::to_string(pages) + " -singlefile '" +
        onQueue.string() + "' '" + picture + "-queue-last'");
  Shell("pdftoppm -png -r 50 -f 1 -l 1 -singlefile '" + onFile.string() + "' '" + picture + "-pdf'");
  fs::remove(onFile);
  fs::remove(onQueue);
}
INSTANTIATE_TEST_SUITE_P(Kinds, PageGeometry, ::testing::Range(0, static_cast<int>(std::size(geometryKinds))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(geometryKinds[info.param].name); });

// On A4 the Daily Activity is narrowed to the page: its second page keeps the
// first page's scale.
TEST(DailyActivityPages, KeepOneScaleOnANarrowerPaper) {
  SystemPaper system("en_GB");
  ASSERT_TRUE(system.ok());
  const fs::path pdf = fs::temp_directory_path() / (std::to_string(getpid()) + "-daily-activity-a4.pdf");
  fs::remove(pdf);
  DataDirectory dir;
  PdfQueueOnly queues;
  FixedClock clock(2026, 3, 9, 7, 0);
  ITesting::setFileDialogResponder([&](const IString&, IString& path) {
    path = IString(pdf.string());
    return true;
  });
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    SaveManyEvents();
    PrintThroughWindow(w, geometryKinds[2], "Print to PDF file", [&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; });
  });
  ITesting::setFileDialogResponder(nullptr);
  ASSERT_TRUE(r.started);
  ASSERT_GE(PdfPages(pdf), 2);
  EXPECT_NEAR(PdfPageWidth(pdf), 595.3, 1.5);
  ExpectOneScale(PdfPlacedWords(pdf));
  Shell("pdftoppm -png -r 50 -f 2 -l 2 -singlefile '" + pdf.string() + "' '" + PictureDir() + "daily-activity-a4-page2'");
  fs::remove(pdf);
}

// A report whose text reaches out of its section, as a report stored by the
// designer may hold it: its icon, through the print window, prints the text
// for each record (clipped to the section), never blank pages.
TEST(WideControls, PrintInsteadOfBlankPages) {
  SystemPaper system("en_US");
  ASSERT_TRUE(system.ok());
  DataDirectory dir;
  PdfQueueOnly queues;
  const std::string picture = PictureDir() + "wide-control";
  const fs::path pdf = fs::temp_directory_path() / (std::to_string(getpid()) + "-wide-control.pdf");
  fs::remove(pdf);
  int32_t sticksOut = 0;
  IconOpened opened;
  std::string told;   // the messages of the designer's save
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    SaveNotes(3);
    DesignNotesReport(w, "Wide Notes", picture + "-designer.png");
    auto* folders = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0));
    std::unique_ptr<KLVItem> rec(folders->getItem(reportsFolderNum, nullptr, 0, 0));
    auto* folder = dynamic_cast<AFolder*>(rec.get());
    AFolderSubItem* icon = folder ? folder->findFolderSubItemGivenName(KLVString("Wide Notes")) : nullptr;
    ASSERT_NE(icon, nullptr);
    auto* reports = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(REPORT_ITEM_TYPE, 0));
    std::unique_ptr<KLVItem> stored(
        reports->getItem(static_cast<unsigned long>(icon->functionOptions.itemNum.value), nullptr, 0, 1));
    auto* report = dynamic_cast<AItemViewItem*>(stored.get());
    ASSERT_NE(report, nullptr);
    AControlDefSubItem *text = nullptr, *body = nullptr;
    for (int i = 1; i <= report->controls.numItems; ++i) {
      auto* c = dynamic_cast<AControlDefSubItem*>(report->controls.item(i));
      if (c && c->controlType.value == CONTROL_TYPE_TEXT) text = c;
      if (c && c->defaultValue.std() == "Report Body") body = c;
    }
    ASSERT_TRUE(text && body);
    // The text's box 300 units wide, past the body's right edge.
    text->defaultValue = KLVString("Name: a text that runs on well past the right edge of its section");
    text->width.value = 300;
    sticksOut = text->xPos.value + text->width.value - (body->xPos.value + body->width.value);
    ASSERT_EQ(text->save(), RC_OK);
    report->ramFlags |= RECFLAG_CHANGED;
    ASSERT_EQ(report->save(), RC_OK);
    opened = PrintFromIcon(w, "Wide Notes", pdf);
    // Opened in Design Reports and saved, the report names the text that
    // reaches out of its section.
    DesignReportsFolders design = OpenDesignReports(w);
    ASSERT_NE(design.designReports, nullptr);
    AFolderIcon* designIcon = IconNamed(*design.designReports->container, "Wide Notes");
    ASSERT_NE(designIcon, nullptr);
    bool saved = false;
    ITesting::clearShownMessages();
    ITesting::clearShownModals();
    ITesting::queueModalActions({[&](IFrameWindow& frame) {
      ITesting::sendCommand(frame, KLVCMD_SAVE);
      ITesting::processEventsFor(100);
      saved = true;
      ITesting::sendCommand(frame, KLVCMD_QUIT);
    }});
    // Selected and opened with the folder's Open command (it may stand out of view).
    design.designReports->container->setSelected(designIcon);
    ITesting::sendCommand(*design.designReports, 5551);
    EXPECT_TRUE(ITesting::waitUntil([&] { return saved; }, 30000));
    ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals().front().ended; }, 5000);
    for (const ITesting::ShownMessage& m : ITesting::shownMessages()) told += m.text.std() + "\n";
    design.close();
  });
  EXPECT_NE(told.find("\"Name: a text that runs on well past the right edge of its section\" reaches out of \"Report Body\""),
            std::string::npos)
      << told;
  ASSERT_TRUE(r.started);
  EXPECT_GT(sticksOut, 0);
  EXPECT_TRUE(opened.printWindow);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(PdfPages(pdf), 1);
  EXPECT_EQ(PdfPageWords(pdf, 1).count("Name:"), 3u);
  Shell("pdftoppm -png -r 50 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + picture + "-pdf'");
  fs::remove(pdf);
}

namespace {

// Notes whose summaries are saved in this order.
void SaveNoteSummaries(const std::vector<std::string>& summaries) {
  KLVItemDef* notes = DefNamed("Note");
  ASSERT_NE(notes, nullptr);
  for (const std::string& s : summaries) {
    std::unique_ptr<KLVItem> note(notes->getItem(newItem, nullptr, nullptr, 0, 0));
    KLVString summary(s), text("About " + s);
    note->setField(1, summary);
    note->setField(2, text);
    ASSERT_EQ(note->save(), RC_OK);
  }
}

// The stored report of that name with its display fields bound to the field:
// what the field's settings in the designer store. False when none was found.
bool BindDisplayFields(const std::string& report, int32_t fieldNum) {
  auto* def = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(REPORT_ITEM_TYPE, 0));
  if (!def) return false;
  for (std::unique_ptr<KLVItem> rec(def->getItem(firstItem, nullptr, nullptr, 0, 0)); rec;
       rec.reset(def->getItem(nextItem, rec.get(), nullptr, 0, 0))) {
    auto* item = dynamic_cast<AReportViewItem*>(rec.get());
    if (!item || item->name.std() != report) continue;
    bool bound = false;
    for (int i = 1; i <= item->controls.numItems; ++i)
      if (auto* c = dynamic_cast<AControlDefSubItem*>(item->controls.item(i));
          c && c->controlType.value == CONTROL_TYPE_DISPLAY_FIELD) {
        c->fieldNum.value = fieldNum;
        c->ramFlags |= RECFLAG_CHANGED;
        bound = true;
      }
    item->ramFlags |= RECFLAG_CHANGED;
    return bound && item->save() == RC_OK;
  }
  return false;
}

// The wanted texts that the texts hold, in the order the texts hold them.
std::vector<std::string> Among(const std::vector<std::string>& texts, const std::vector<std::string>& wanted) {
  std::vector<std::string> out;
  for (const std::string& t : texts)
    for (const std::string& w : wanted)
      if (t.find(w) != std::string::npos) out.push_back(w);
  return out;
}

// The lines of the PDF's text, in the order printed.
std::vector<std::string> PdfLines(const fs::path& pdf) {
  std::vector<std::string> lines;
  std::istringstream in(Shell("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// A report made in the designer lists the same rows in the same order on
// every road: its icon set to "Screen" and to "Printer", and the print window
// its icon opens as made, with Print to Screen and Print. The print window
// asks for no records in particular (its search field is empty): the report's
// notes come in the order they were saved, as from the icon, not in the
// order of the empty search field's field.
TEST(DesignedReportRows, ThePreviewAndThePrintListTheSameRowsOnEveryRoad) {
  SystemPaper system(papers[0].locale);
  ASSERT_TRUE(system.ok());
  DataDirectory dir;
  PdfQueueOnly queues;
  const std::string picture = PictureDir() + "designed-rows";
  // Saved out of the summaries' alphabetical order.
  const std::vector<std::string> saved{"Water the lawn", "Seed order for spring", "Prune the roses", "Mend the fence"};
  Printed window;
  IconOpened screen, printer;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    SaveNoteSummaries(saved);
    DesignNotesReport(w, "Garden Rows", picture + "-designer.png", true);
    ASSERT_TRUE(BindDisplayFields("Garden Rows", 1));
    const Kind garden{"garden-rows", "Garden Rows", nullptr, nullptr};
    window = PrintBothWays(w, garden, picture + "-window-preview.png");
    screen = PrintFromIcon(w, "Garden Rows", fs::current_path() / "garden-screen.pdf", IconRoad::screen,
                           picture + "-icon-preview.png");
    printer = PrintFromIcon(w, "Garden Rows", fs::current_path() / "garden-printer.pdf", IconRoad::printer);
  });
  ASSERT_TRUE(r.started);
  ASSERT_TRUE(fs::exists(window.pdf));
  ASSERT_TRUE(fs::exists(printer.pdf));
  EXPECT_EQ(screen.windows, std::vector<std::string>{"Screen Print Window"});
  EXPECT_EQ(Among(window.previewTexts, saved), saved) << "the print window's preview";
  EXPECT_EQ(Among(PdfLines(window.pdf), saved), saved) << "the print window's print";
  EXPECT_EQ(Among(screen.previewTexts, saved), saved) << "the icon's preview";
  EXPECT_EQ(Among(PdfLines(printer.pdf), saved), saved) << "the icon's print";
  Shell("pdftoppm -png -r 50 -f 1 -l 1 -singlefile '" + window.pdf.string() + "' '" + picture + "-window-pdf'");
  Shell("pdftoppm -png -r 50 -f 1 -l 1 -singlefile '" + printer.pdf.string() + "' '" + picture + "-icon-pdf'");
}

namespace {

// The stored report of that name sorted by the index of the type that leads
// with the field, as its settings store it. False when there is none.
bool SortReportBy(const std::string& report, unsigned long type, unsigned long fieldNum) {
  auto* general = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  KLVDb* db = general ? general->db : nullptr;
  unsigned long indexRecNum = 0;
  for (unsigned int i = 1; db && i < db->numIndexes && !indexRecNum; ++i)
    if (auto* b = dynamic_cast<AIndexKeyBuilder*>(db->indexTags[i].indexObject);
        b && b->indexedRecType == type && !b->fields.empty() && b->fields[0].fieldNum == fieldNum)
      indexRecNum = b->indexRecNum;
  auto* def = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(REPORT_ITEM_TYPE, 0));
  if (!indexRecNum || !def) return false;
  for (std::unique_ptr<KLVItem> rec(def->getItem(firstItem, nullptr, nullptr, 0, 0)); rec;
       rec.reset(def->getItem(nextItem, rec.get(), nullptr, 0, 0)))
    if (auto* item = dynamic_cast<AReportViewItem*>(rec.get()); item && item->name.std() == report) {
      item->indexRecNum.value = static_cast<int32_t>(indexRecNum);
      item->ramFlags |= RECFLAG_CHANGED;
      return item->save() == RC_OK;
    }
  return false;
}

// Individuals with these last names, saved in this order.
void SaveLastNames(const std::vector<std::string>& names) {
  KLVItemDef* people = DefNamed("Individual");
  ASSERT_NE(people, nullptr);
  for (const std::string& name : names) {
    std::unique_ptr<KLVItem> person(people->getItem(newItem, nullptr, nullptr, 0, 0));
    KLVString last(name), first("Pat");
    person->setField(5, last);
    person->setField(3, first);
    ASSERT_EQ(person->save(), RC_OK);
  }
}

}  // namespace

// A report designed for Individuals: with nothing typed, its print window's
// preview and print list the Individuals as its icon set to "Screen" or to
// "Printer" lists them, and nothing of another type: in the order saved, and
// once the report is sorted by the last name's index, in that index's order.
TEST(DesignedReportRows, AReportSortedByAnIndexListsTheSameRowsOnEveryRoad) {
  SystemPaper system(papers[0].locale);
  ASSERT_TRUE(system.ok());
  DataDirectory dir;
  PdfQueueOnly queues;
  const std::string picture = PictureDir() + "individual-rows";
  const std::vector<std::string> saved{"Youngblood", "Abernathy", "Millhouse"};
  const std::vector<std::string> sorted{"Abernathy", "Millhouse", "Youngblood"};
  struct Roads {
    Printed window;
    IconOpened screen, printer;
  };
  Roads unsorted, byName;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    SaveLastNames(saved);
    SaveNoteSummaries({"Abbot note"});
    DesignNotesReport(w, "People Rows", picture + "-designer.png", true, "Individual");
    ASSERT_TRUE(BindDisplayFields("People Rows", 5));
    auto print = [&](Roads& out, const std::string& name) {
      const Kind people{name.c_str(), "People Rows", nullptr, nullptr};
      out.window = PrintBothWays(w, people, picture + "-" + name + "-window-preview.png");
      out.screen = PrintFromIcon(w, people.icon, fs::current_path() / (name + "-screen.pdf"), IconRoad::screen,
                                 picture + "-" + name + "-icon-preview.png");
      out.printer = PrintFromIcon(w, people.icon, fs::current_path() / (name + "-printer.pdf"), IconRoad::printer);
    };
    print(unsorted, "unsorted");
    // Sorted by the last name, the icon as made again (it opens the print window).
    ASSERT_TRUE(SortReportBy("People Rows", KLVRecDef::getDefTypeIfSet("Individual"), 5));
    ASSERT_EQ(ReportIconOption("People Rows", 0), 0);
    print(byName, "by-name");
  });
  ASSERT_TRUE(r.started);
  using Expected = std::pair<Roads*, const std::vector<std::string>*>;
  for (const auto& [roads, order] : {Expected{&unsorted, &saved}, Expected{&byName, &sorted}}) {
    SCOPED_TRACE(roads == &unsorted ? "unsorted" : "sorted by last name");
    ASSERT_TRUE(fs::exists(roads->window.pdf));
    ASSERT_TRUE(fs::exists(roads->printer.pdf));
    EXPECT_EQ(Among(roads->screen.previewTexts, *order), *order) << "the icon's preview";
    EXPECT_EQ(Among(roads->window.previewTexts, *order), *order) << "the print window's preview";
    EXPECT_EQ(Among(PdfLines(roads->window.pdf), *order), *order) << "the print window's print";
    EXPECT_EQ(Among(PdfLines(roads->printer.pdf), *order), *order) << "the icon's print";
    // A row for each Individual and none for the note.
    for (const std::vector<std::string>& texts :
         {roads->window.previewTexts, roads->screen.previewTexts, PdfLines(roads->window.pdf)}) {
      size_t labels = 0;
      for (const std::string& t : texts) labels += t.find("Name:") != std::string::npos;
      EXPECT_EQ(labels, saved.size());
    }
  }
  Shell("pdftoppm -png -r 50 -f 1 -l 1 -singlefile '" + byName.window.pdf.string() + "' '" + picture + "-window-pdf'");
}
