// Printing on the user's own CUPS queues (a private scheduler with an A4 and a
// Letter queue, the Letter one the default), as the user prints from a Reports
// icon's print window: the device chosen there is the one printed on, on its
// paper, under the report's name, with the preview's texts; the Reports icons
// keep the program's printer; every refusal is told, and nothing is said written.
#include <langinfo.h>
#include <sys/mount.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include "browse.h"
#include "function.h"
#include "ibuttons.h"
#include "ientryfd.h"
#include "ijobprops.h"
#include "ipagerecord.h"
#include "klvoptionswindow.h"
#include "klvprintcombo.h"
#include "klvprintwindow.h"
#include "print.h"
#include "privatecups.h"
#include "recedit.h"
#include "roads_fixture.h"
#include "savednotes.h"
#include "viewitem.h"

using namespace maintest;
namespace fs = std::filesystem;

namespace {

using Words = std::multiset<std::string>;

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

Words WordsOf(const std::string& text) {
  Words words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

double PageWidth(const fs::path& pdf) {
  double width = 0, height = 0;
  std::istringstream info(Shell("pdfinfo '" + pdf.string() + "'"));
  for (std::string line; std::getline(info, line);) sscanf(line.c_str(), "Page size: %lf x %lf", &width, &height);
  return width;
}

struct Kind {
  const char* name;
  const char* icon;         // in the Reports folder
  const char* report;       // the report's name, which the job carries
  const char* reportList;   // the report chosen in the print window, or null
};
const Kind kListing{"listing", "Notes Listing Report", "Note Listing", nullptr};
// Made for Letter sheets, which every queue here has: printed on Letter on each.
const Kind kLabels{"labels", "Labels for Individuals Report", "Avery 5160 Address Laser Label",
                   "Avery 5160 Address Laser Label"};
const Kind kEnvelope{"envelope", "Envelopes for Individuals Report", "Standard Envelope", "Standard Envelope"};
const char* const kIcon = "Notes Listing Report";
const char* const kReport = "Note Listing";   // the name of the report the icon prints

struct Outcome {
  Words preview;                       // every page's words, as the preview drew them
  std::vector<std::string> told;       // the messages shown
  std::vector<std::string> fileAsked;  // the file dialog's titles
  IWindow* printWindow = nullptr;
  std::vector<IWindow*> owners;        // of the messages
};

// Opens the icon's print window, runs whileOpen, chooses the output device by
// the text the list shows (or types one that is not there), previews when
// asked, prints, and quits the window when printing has ended.
Outcome PrintFromWindow(AFolderWindow& folder, const std::string& device, bool typed, bool preview,
                        const fs::path& pdf = fs::path(), std::vector<IMessageBox::Response> answers = {},
                        const Kind& kind = kListing, const std::function<void()>& whileOpen = {}) {
  Outcome out;
  AFolderIcon* icon = IconNamed(*folder.container, kind.icon);
  if (!icon) {
    ADD_FAILURE() << "no icon";
    return out;
  }
  ITesting::setFileDialogResponder([&](const IString& title, IString& path) {
    out.fileAsked.push_back(title.std());
    path = IString(pdf.string());
    return !pdf.empty();
  });
  ITesting::clearShownMessages();
  ITesting::clearShownModals();
  ITesting::queueResponses(answers);
  bool ended = false, previewed = false;
  std::vector<std::function<void(IFrameWindow&)>> actions;
  actions.push_back([&](IFrameWindow& frame) {
    auto* window = dynamic_cast<KLVPrintWindow*>(&frame);
    ASSERT_TRUE(window && window->buttonBar && window->buttonBar->print);
    out.printWindow = window;
    auto* view = dynamic_cast<AGeneralItemView*>(window->currentView());
    auto* box = dynamic_cast<KLVComboBox*>(view ? view->findSpecialControl(outputDeviceControlId) : nullptr);
    ASSERT_NE(box, nullptr);
    if (whileOpen) whileOpen();
    if (device.empty()) {
      // As the window opened.
    } else if (typed) {
      box->deselectAll();
      box->setText(IString(device));
    } else {
      const unsigned long row = box->locateText(IString(device), true);
      ASSERT_NE(row, IBaseListControl::notFound) << device;
      box->select(row);
    }
    if (kind.reportList) {
      auto* list = dynamic_cast<KLVComboBox*>(view->findSpecialControl(reportListControlId));
      ASSERT_NE(list, nullptr);
      const unsigned long report = list->locateText(kind.reportList, true);
      ASSERT_NE(report, IBaseListControl::notFound);
      list->select(report);
    }
    if (preview) {
      IPageRecorder::start();
      ClickMiddle(*window->buttonBar->printToScreen);
      EXPECT_TRUE(ITesting::waitUntil([&] { return previewed; }, 30000));
      IPageRecorder::stop();
    }
    ITesting::clearShownModals();
    ClickMiddle(*window->buttonBar->print);
    ITesting::processEventsFor(500);
    ITesting::sendCommand(frame, KLVCMD_QUIT);
    ended = true;
  });
  if (preview)
    actions.push_back([&](IFrameWindow& shown) {
      IWindow* pageText = shown.windowWithId(1223);
      ASSERT_NE(pageText, nullptr);
      ASSERT_TRUE(ITesting::waitUntil([&] { return pageText->text().std().find(" of ") != std::string::npos; }, 20000));
      for (const IPageRecorder::Entry& e : IPageRecorder::entries())
        for (const std::string& w : WordsOf(e.text.std())) out.preview.insert(w);
      ITesting::sendCommand(shown, 2);
      previewed = true;
    });
  ITesting::queueModalActions(actions);
  EXPECT_TRUE(OpenIcon(*folder.container, icon));
  EXPECT_TRUE(ITesting::waitUntil([&] { return ended; }, 60000));
  ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals().back().ended; }, 5000);
  ITesting::setFileDialogResponder(nullptr);
  for (const auto& m : ITesting::shownMessages()) {
    out.told.push_back(m.text.std());
    out.owners.push_back(m.owner);
  }
  return out;
}

std::string ProgramQueue() {
  KLVProgram* program = KLVGetProgram();
  KLVPrinter* printer = program ? program->getDefaultPrinter() : nullptr;
  return printer ? printer->queueName : "";
}

// The program on a new data directory with notes to print, its Reports folder open.
void WithReportsFolder(const std::function<void(AFolderWindow&, const fs::path& data)>& test) {
  DataDirectory dir;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    SaveNotes(60);
    SaveIndividuals(40);
    AFolderWindow* folder = OpenMainFolderIcon(w, "Reports");
    ASSERT_NE(folder, nullptr);
    test(*folder, fs::path(dir.path));
    ITesting::chooseSystemClose(*folder);
  });
  ASSERT_TRUE(r.started);
}

bool SaysWritten(const std::vector<std::string>& told) {
  for (const std::string& t : told)
    if (t.find("written to") != std::string::npos && t.find("could not") == std::string::npos) return true;
  return false;
}

}  // namespace

// Each queue chosen gets the job, on its own paper, named after the report,
// with the texts the preview showed; the Reports icons keep printing on the
// program's printer; "Print to PDF file" asks for its file; a typed name that
// no queue has is told, and Cancel prints nothing.
TEST(PrintQueues, TheDeviceChosenIsTheDevicePrintedOn) {
  PrivateCups cups;
  ASSERT_TRUE(cups.running()) << cups.failure();
  WithReportsFolder([&](AFolderWindow& reports, const fs::path& data) {
    AFolderWindow* folder = &reports;
    ASSERT_EQ(ProgramQueue(), "PDF");
    struct Case {
      const Kind& kind;
      const char* device;
      const char* queue;
      double widthPt;   // 0: the envelope's, not checked here
    } cases[] = {{kListing, "CUPS-PDF A4", "PDF_A4", 595.3},
                 {kListing, "CUPS-PDF Letter", "PDF", 612},
                 {kListing, "CUPS-PDF A4", "PDF_A4", 595.3},
                 {kLabels, "CUPS-PDF A4", "PDF_A4", 612},
                 {kLabels, "CUPS-PDF Letter", "PDF", 612},
                 {kEnvelope, "CUPS-PDF A4", "PDF_A4", 0}};
    size_t jobs = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.kind.name) + " on " + c.device);
      cups.clearOutput(c.queue);
      Outcome o = PrintFromWindow(*folder, c.device, false, true, fs::path(), {}, c.kind);
      EXPECT_TRUE(o.fileAsked.empty());
      EXPECT_TRUE(cups.waitUntilIdle(c.queue));
      std::vector<PrivateCups::Job> all = cups.jobs();
      ASSERT_EQ(all.size(), ++jobs);
      EXPECT_EQ(all.back().queue, c.queue);
      EXPECT_EQ(all.back().title, c.kind.report);
      const fs::path printed = cups.output(c.queue);
      ASSERT_TRUE(fs::exists(printed));
      if (c.widthPt > 0) {
        EXPECT_NEAR(PageWidth(printed), c.widthPt, 1.5);
      }
      EXPECT_FALSE(o.preview.empty());
      EXPECT_EQ(WordsOf(Shell("pdftotext '" + printed.string() + "' -")), o.preview);
      // The icons' printer is still the program's.
      EXPECT_EQ(ProgramQueue(), "PDF");
      Shell("pdftoppm -png -r 50 -f 1 -l 1 -singlefile '" + printed.string() + "' '" + PictureDir() + "queue-" +
          c.kind.name + "-" + c.queue + "'");
    }

    // The PDF device writes the file the user names, and no queue gets a job.
    const fs::path file = data / "notes.pdf";
    Outcome o = PrintFromWindow(*folder, "Print to PDF file", false, false, file);
    EXPECT_EQ(o.fileAsked, std::vector<std::string>{"Print to PDF File"});
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(cups.jobs().size(), jobs);
    EXPECT_TRUE(SaysWritten(o.told));

    // A name no queue has: told, and Cancel prints nothing anywhere.
    o = PrintFromWindow(*folder, "NoSuchQueue", true, false, fs::path(), {IMessageBox::cancel});
    ASSERT_EQ(o.told.size(), 1u);
    EXPECT_EQ(o.told[0], "Unable to find printer 'NoSuchQueue'.  The system default printer will be used instead.");
    EXPECT_EQ(cups.jobs().size(), jobs);
  });
}

// The print server stopped while the print window is open: the queue picked
// there is told unreachable, and nothing is printed in its stead, neither on
// another queue nor to a PDF file.
TEST(PrintQueues, AQueuePickedWhileThePrintServerIsDownPrintsNothing) {
  PrivateCups cups;
  ASSERT_TRUE(cups.running()) << cups.failure();
  WithReportsFolder([&](AFolderWindow& folder, const fs::path& data) {
    const fs::path pdf = data / "instead.pdf";
    Outcome o = PrintFromWindow(folder, "CUPS-PDF A4", false, false, pdf, {}, kListing, [&] {
      cups.stop();
      ASSERT_FALSE(IPrintQueues::serverAnswers());
    });
    EXPECT_EQ(o.told, std::vector<std::string>{"The print server cannot be reached, so the printer 'CUPS-PDF A4' cannot "
                                               "be used.  Nothing has been printed."});
    EXPECT_TRUE(o.fileAsked.empty());
    EXPECT_FALSE(fs::exists(pdf));
    for (const auto& entry : fs::directory_iterator(data))
      EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
  });
}

namespace {
// A folder of a few kilobytes of room left (a small file system of its own as
// root; else the system's full device behind the file's name).
class FullFolder {
public:
  explicit FullFolder(const fs::path& at) : path_(at) {
    fs::create_directories(at);
    if (geteuid() == 0 && mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") == 0) {
      mounted_ = true;
      std::ofstream filler(at / "filler", std::ios::binary);
      filler << std::string(60 * 1024, 'x');
    } else {
      fs::create_symlink("/dev/full", at / "full.pdf");
    }
  }
  ~FullFolder() {
    if (mounted_) umount(path_.c_str());
  }
  fs::path file() const { return path_ / "full.pdf"; }
  bool mounted() const { return mounted_; }

private:
  fs::path path_;
  bool mounted_ = false;
};
}  // namespace

// A queue that refuses jobs and a stopped one are told by the printer's name;
// a PDF file that cannot be written, in a full or a read-only folder, is told
// by its name, no part of it is left, and nothing says it was written.
TEST(PrintQueues, EveryFailureIsTold) {
  PrivateCups cups;
  ASSERT_TRUE(cups.running()) << cups.failure();
  WithReportsFolder([&](AFolderWindow& reports, const fs::path& data) {
    AFolderWindow* folder = &reports;

    ASSERT_TRUE(cups.run("cupsreject PDF_A4"));
    Outcome o = PrintFromWindow(*folder, "CUPS-PDF A4", false, false);
    EXPECT_EQ(o.told, std::vector<std::string>{
                          "The printer 'CUPS-PDF A4' is not accepting jobs.  The report has not been printed."});
    EXPECT_TRUE(cups.jobs().empty());
    // The box is the print window's, which it stays above.
    ASSERT_EQ(o.owners.size(), 1u);
    EXPECT_EQ(o.owners[0], o.printWindow);
    ASSERT_TRUE(cups.run("cupsaccept PDF_A4"));

    ASSERT_TRUE(cups.run("cupsdisable PDF_A4"));
    o = PrintFromWindow(*folder, "CUPS-PDF A4", false, false);
    EXPECT_EQ(o.told, std::vector<std::string>{"The printer 'CUPS-PDF A4' is stopped.  The report waits in its queue "
                                               "until the printer is started again."});
    std::vector<PrivateCups::Job> jobs = cups.jobs("PDF_A4");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_FALSE(jobs[0].done);
    EXPECT_EQ(jobs[0].title, kReport);
    ASSERT_TRUE(cups.run("cupsenable PDF_A4"));
    EXPECT_TRUE(cups.waitUntilIdle("PDF_A4"));
    EXPECT_TRUE(fs::exists(cups.output("PDF_A4")));

    // A read-only folder (root writes anywhere: a folder on a read-only file system then).
    const fs::path readOnly = data / "locked";
    fs::create_directories(readOnly);
    bool remounted = false;
    if (geteuid() == 0) {
      remounted = mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=16k") == 0;
    } else {
      fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    }
    ASSERT_TRUE(remounted || geteuid() != 0);
    const fs::path lockedFile = readOnly / "notes.pdf";
    o = PrintFromWindow(*folder, "Print to PDF file", false, false, lockedFile);
    ASSERT_EQ(o.told.size(), 1u);
    EXPECT_EQ(o.told[0].rfind("The report could not be written to '" + lockedFile.string() + "': ", 0), 0u) << o.told[0];
    EXPECT_FALSE(fs::exists(lockedFile));
    EXPECT_EQ(o.owners[0], o.printWindow);
    if (remounted) umount(readOnly.c_str());

    FullFolder full(data / "full");
    o = PrintFromWindow(*folder, "Print to PDF file", false, false, full.file(), {IMessageBox::yes});
    EXPECT_FALSE(SaysWritten(o.told));
    bool toldFull = false;
    for (const std::string& t : o.told)
      toldFull |= t == "The report could not be written to '" + full.file().string() + "': No space left on device.";
    EXPECT_TRUE(toldFull) << (o.told.empty() ? "" : o.told.back());
    if (full.mounted()) {
      EXPECT_FALSE(fs::exists(full.file()));
    }
  });
}

namespace {
unsigned LocalePaper(nl_item item) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(nl_langinfo(item))); }

struct PropertiesSeen {
  std::vector<std::string> papers;   // the paper list's rows
  std::string paper;                 // the row shown when the dialog opened
  bool copies = false;               // a number of copies is offered
};

// Chooses the device in the print window, opens its Job Properties, sets the
// copies there when they are offered, OKs, and prints.
PropertiesSeen PrintWithProperties(AFolderWindow& folder, const std::string& device, const std::string& copies,
                                   const fs::path& pdf) {
  PropertiesSeen seen;
  AFolderIcon* icon = IconNamed(*folder.container, kIcon);
  if (!icon) {
    ADD_FAILURE() << "no icon";
    return seen;
  }
  ITesting::setFileDialogResponder([&](const IString&, IString& path) {
    path = IString(pdf.string());
    return true;
  });
  bool ended = false, dialogDone = false;
  ITesting::clearShownModals();
  ITesting::queueModalActions(
      {[&](IFrameWindow& frame) {
         auto* window = dynamic_cast<KLVPrintWindow*>(&frame);
         ASSERT_TRUE(window && window->buttonBar && window->buttonBar->print);
         auto* view = dynamic_cast<AGeneralItemView*>(window->currentView());
         auto* box = dynamic_cast<KLVComboBox*>(view ? view->findSpecialControl(outputDeviceControlId) : nullptr);
         ASSERT_NE(box, nullptr);
         const unsigned long row = box->locateText(IString(device), true);
         ASSERT_NE(row, IBaseListControl::notFound) << device;
         box->select(row);
         IWindow* button = ButtonRunning(frame, setJobPropertiesFunction);
         ASSERT_NE(button, nullptr);
         ClickMiddle(*button);
         EXPECT_TRUE(ITesting::waitUntil([&] { return dialogDone; }, 10000));
         ClickMiddle(*window->buttonBar->print);
         ITesting::processEventsFor(500);
         ITesting::sendCommand(frame, KLVCMD_QUIT);
         ended = true;
       },
       [&](IFrameWindow& frame) {
         auto* dialog = dynamic_cast<IJobPropertiesDialog*>(&frame);
         ASSERT_NE(dialog, nullptr);
         for (unsigned long i = 0; i < dialog->paperBox->count(); ++i)
           seen.papers.push_back(dialog->paperBox->itemText(i).std());
         seen.paper = dialog->paperBox->itemText(dialog->paperBox->selection()).std();
         seen.copies = dialog->copiesField != nullptr;
         if (dialog->copiesField) {
           dialog->copiesField->setText(IString(copies));
           EXPECT_TRUE(ITesting::writePicture(*dialog, (PictureDir() + "job-properties-queue.png").c_str()));
         }
         ClickMiddle(*dialog->okButton);
         dialogDone = true;
       }});
  EXPECT_TRUE(OpenIcon(*folder.container, icon));
  EXPECT_TRUE(ITesting::waitUntil([&] { return ended; }, 60000));
  ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals().back().ended; }, 5000);
  ITesting::setFileDialogResponder(nullptr);
  return seen;
}
}  // namespace

// Job Properties lists the papers by the names people know and offers copies
// where the queue prints them; the job prints that many. The PDF device's
// paper is the locale's, which its Job Properties shows, though the CUPS
// default queue has another.
TEST(PrintQueues, JobPropertiesShowKnownPapersAndCopiesAndThePdfDevicesPaper) {
  PrivateCups cups;
  ASSERT_TRUE(cups.running()) << cups.failure();
  const unsigned width = LocalePaper(_NL_PAPER_WIDTH);
  const std::string localeName = width == 210 ? "A4" : width == 216 ? "Letter" : "";
  ASSERT_FALSE(localeName.empty()) << "a locale paper of width " << width;
  WithReportsFolder([&](AFolderWindow& folder, const fs::path& data) {
    PropertiesSeen seen = PrintWithProperties(folder, "CUPS-PDF Letter", "2", fs::path());
    EXPECT_EQ(seen.paper, "Letter");
    for (const char* known : {"Letter", "Legal", "A4", "A5", "Executive", "Envelope #10", "Envelope DL", "Envelope C5"})
      EXPECT_EQ(std::count(seen.papers.begin(), seen.papers.end(), known), 1) << known;
    for (const char* key : {"AnsiA", "Env10", "EnvDL"})
      EXPECT_EQ(std::count(seen.papers.begin(), seen.papers.end(), key), 0) << key;
    EXPECT_TRUE(seen.copies);
    EXPECT_TRUE(cups.waitUntilIdle("PDF"));
    std::vector<PrivateCups::Job> jobs = cups.jobs("PDF");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].copies, 2);
    EXPECT_EQ(jobs[0].title, kReport);

    const fs::path file = data / "locale-paper.pdf";
    seen = PrintWithProperties(folder, "Print to PDF file", "", file);
    EXPECT_EQ(seen.paper, localeName);
    EXPECT_FALSE(seen.copies);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NEAR(PageWidth(file), width * 72 / 25.4, 1.5);
    Shell("pdftoppm -png -r 50 -f 1 -l 1 -singlefile '" + file.string() + "' '" + PictureDir() + "pdf-locale-paper'");
  });
}

// The printer chosen in Options for the Reports icons is theirs at once: their
// print window opens on it and prints there.
TEST(PrintQueues, TheOptionsPrinterTakesEffectAtOnce) {
  PrivateCups cups;
  ASSERT_TRUE(cups.running()) << cups.failure();
  WithReportsFolder([&](AFolderWindow& folder, const fs::path&) {
    ASSERT_EQ(ProgramQueue(), "PDF");
    auto* options = new AOptionsWindow(OPTIONS_WINDOW_ID, nullptr);
    const unsigned long row = options->printerBox->locateText("CUPS-PDF A4", true);
    ASSERT_NE(row, IBaseListControl::notFound);
    options->printerBox->select(row);
    ITesting::sendCommand(*options, 1);   // Save
    ITesting::processEventsFor(10);
    EXPECT_EQ(ProgramQueue(), "PDF_A4");
    PrintFromWindow(folder, "", false, false);
    EXPECT_TRUE(cups.waitUntilIdle("PDF_A4"));
    ASSERT_EQ(cups.jobs().size(), 1u);
    EXPECT_EQ(cups.jobs()[0].queue, "PDF_A4");
  });
}
