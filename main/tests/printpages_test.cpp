// Each kind of report printed as the user prints it, from its icon in the
// Reports folder: to the screen preview, then to a PDF file, on A4 and on US
// Letter as the system's paper (LC_PAPER). The preview pages through the pages
// the printer prints: as many, each with the same texts. A report made in the
// report designer for one record type prints that type only.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include "browse.h"
#include "folder.h"
#include "calendar_journey.h"
#include "ipagerecord.h"
#include "klvprintwindow.h"
#include "recedit.h"
#include "roads_fixture.h"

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
    static const fs::path dir = [] {
      fs::path d = fs::temp_directory_path() / ("quorvale-locales-" + std::to_string(getpid()));
      fs::create_directories(d);
      for (const char* l : {"en_US", "en_GB"})
        Shell("localedef -i " + std::string(l) + " -f UTF-8 '" + (d / (std::string(l) + ".UTF-8")).string() +
            "' 2>&1");
      return d;
    }();
    path_.keep("LOCPATH", dir.string());
    // The environment too: the program sets its locale from it when it starts.
    paperVariable_.keep("LC_PAPER", locale + ".UTF-8");
    oldPaper_ = setlocale(LC_PAPER, nullptr);
    ok_ = setlocale(LC_PAPER, (locale + ".UTF-8").c_str()) != nullptr;
  }
  ~SystemPaper() { setlocale(LC_PAPER, oldPaper_.c_str()); }
  bool ok() const { return ok_; }

private:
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

KLVItemDef* DefNamed(const char* name) {
  return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(KLVRecDef::getDefTypeIfSet(name), 0));
}

// Notes with a summary and a text each.
void SaveNotes(int count) {
  KLVItemDef* notes = DefNamed("Note");
  ASSERT_NE(notes, nullptr);
  for (int i = 1; i <= count; ++i) {
    std::unique_ptr<KLVItem> note(notes->getItem(newItem, nullptr, nullptr, 0, 0));
    KLVString summary("Note" + std::to_string(i)), text("Text of note " + std::to_string(i));
    note->setField(1, summary);
    note->setField(2, text);
    ASSERT_EQ(note->save(), RC_OK);
  }
}

// Individuals, each with one (default) address.
void SaveIndividuals(int count) {
  KLVItemDef* people = DefNamed("Individual");
  const unsigned long addressType = KLVRecDef::getDefTypeIfSet("Address");
  ASSERT_TRUE(people && addressType);
  for (int i = 1; i <= count; ++i) {
    std::unique_ptr<KLVItem> person(people->getItem(newItem, nullptr, nullptr, 0, 0));
    KLVString id("P" + std::to_string(i));
    person->setField(1, id);
    KLVRecArray* addresses = person->findRecArray(addressType);
    ASSERT_NE(addresses, nullptr);
    KLVRec* address = addresses->getItem(newItem, nullptr);
    ASSERT_NE(address, nullptr);
    KLVString street(std::to_string(i) + " Elm Street"), city("Springfield" + std::to_string(i));
    address->setField(3, street);
    address->setField(4, city);
    ASSERT_EQ(address->save(), RC_OK);
    addresses->defaultPos = 1;
    ASSERT_EQ(person->save(), RC_OK);
  }
}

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
         for (const IPageRecorder::Entry& e : IPageRecorder::entries()) AddWords(out.previewWords[e.page], e.text.std());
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
// Reports: a body section holding a text, for notes, saved as the name given.
void DesignNotesReport(AMainWindow& w, const std::string& name, const std::string& picture) {
  AFolderIcon* maintenance = FindFolderIconGivenItemNum(&w, maintenanceFolderNum);
  ASSERT_NE(maintenance, nullptr);
  ASSERT_TRUE(OpenIcon(*w.container, maintenance));
  ASSERT_TRUE(ITesting::waitUntil([&] { return maintenance->openWindow != nullptr; }, 5000));
  AFolderWindow* inner = maintenance->openWindow;
  AFolderIcon* reports = FindFolderIconGivenItemNum(inner, designReportsFolderNum);
  ASSERT_NE(reports, nullptr);
  ASSERT_TRUE(OpenIcon(*inner->container, reports));
  ASSERT_TRUE(ITesting::waitUntil([&] { return reports->openWindow != nullptr; }, 5000));
  AFolderWindow* designReports = reports->openWindow;
  AFolderIcon* newReport = IconNamed(*designReports->container, "New Report");
  ASSERT_NE(newReport, nullptr);
  const unsigned long noteType = KLVRecDef::getDefTypeIfSet("Note");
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
  ITesting::chooseSystemClose(*designReports);
  ITesting::chooseSystemClose(*inner);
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

// Opens the report's icon in the Reports folder; the report prints straight to
// the printer (a PDF file here), without a print window.
fs::path PrintFromIcon(AMainWindow& w, const std::string& iconText, const fs::path& pdf) {
  AFolderWindow* folder = OpenMainFolderIcon(w, "Reports");
  AFolderIcon* icon = folder ? IconNamed(*folder->container, iconText) : nullptr;
  if (!icon) {
    ADD_FAILURE() << "no icon " << iconText;
    return pdf;
  }
  ITesting::setFileDialogResponder([&](const IString&, IString& path) {
    path = IString(pdf.string());
    return true;
  });
  EXPECT_TRUE(OpenIcon(*folder->container, icon));
  EXPECT_TRUE(ITesting::waitUntil([&] { return fs::exists(pdf); }, 30000));
  ITesting::processEventsFor(300);
  ITesting::setFileDialogResponder(nullptr);
  ITesting::chooseSystemClose(*folder);
  return pdf;
}

}  // namespace

TEST_P(DesignedReport, PrintsTheNotesOnly) {
  const Paper& paper = papers[GetParam()];
  SystemPaper system(paper.locale);
  ASSERT_TRUE(system.ok()) << "no locale " << paper.locale;
  DataDirectory dir;
  PdfQueueOnly queues;
  const std::string picture = PictureDir() + "print-designed-" + paper.name;
  fs::path typed, untyped;
  int iconType = -1;
  unsigned long noteType = 0;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    SaveNotes(3);
    SaveIndividuals(5);
    noteType = KLVRecDef::getDefTypeIfSet("Note");
    DesignNotesReport(w, "Garden Notes", picture + "-designer.png");
    iconType = ReportIconType("Garden Notes");
    typed = PrintFromIcon(w, "Garden Notes", fs::current_path() / "designed.pdf");
    // An icon that names no item type prints the report's own type all the same.
    ASSERT_EQ(ReportIconType("Garden Notes", 0), 0);
    untyped = PrintFromIcon(w, "Garden Notes", fs::current_path() / "designed-untyped.pdf");
  });
  ASSERT_TRUE(r.started);
  ASSERT_NE(noteType, 0ul);
  EXPECT_EQ(iconType, static_cast<int>(noteType));
  for (const fs::path& pdf : {typed, untyped}) {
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
