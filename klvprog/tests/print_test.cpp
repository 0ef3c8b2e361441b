// Printers over a fixed set of queues, the report engine on screen and PDF
// printers, and the definable combo box's list file.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>

#include "iframe.h"
#include "idll.h"
#include "ijobprops.h"
#include "ipagerecord.h"
#include "iprinter.h"
#include "ireslib.h"
#include "iresid.h"
#include "klvdefs.h"
#include "klvdeflist.h"
#include "klvprintcombo.h"
#include "print.h"
#include "testing.h"
#include "picturepath.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error, because the iterators of a
// failed stream compare equal at once. Binary mode matters since the tests compare sizes and
// offsets byte for byte.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Collects what the command writes to standard output. Its exit status and error output are not
// passed on, so a command that fails or is not installed shows up as missing text, and the caller
// has to check for what it expects.
std::string runCommand(const std::string& cmd) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  // Waits for the command to end, so files it wrote are complete when this returns.
  pclose(f);
  return out;
}

// The system's paper in 0.1 mm: the locale's, since test queues stand for the
// system's printers; exact to a millimetre (Letter is 215.9 by 279.4 mm).
long LocalePaper(nl_item item) {
  // For the paper items the C library returns a number in place of a string pointer, so the
  // pointer's low 32 bits are the millimetres and must not be dereferenced. A width of 210 mm
  // becomes 2100.
  return 10 * static_cast<long>(reinterpret_cast<std::uintptr_t>(nl_langinfo(item)) & 0xFFFFFFFFu);
}
// Evaluated once, during static initialisation, with the locale in force at that moment. A later
// change of locale does not alter what the tests compare with.
const long kPaperWidth = LocalePaper(_NL_PAPER_WIDTH), kPaperHeight = LocalePaper(_NL_PAPER_HEIGHT);

// Builds one queue for the tests. The default driver has a dot in it because the printer keeps
// just the part before the dot as its driver name; a queue made with "NODOT" covers the name that
// has none.
IPrintQueue pdfLike(const char* name, const char* description, const char* driver = "PSCRIPT.Generic") {
  IPrintQueue q;
  q.name = name;
  q.description = description;
  q.driver = driver;
  q.printers = name;
  q.isPdf = true;   // offers the print-to-file forms, so the tests need no real printer
  return q;
}

// A temporary directory that lives as long as the object and is deleted with its contents. The
// tests declare it before the printers that write into it, so it is destroyed after them.
class Scratch {
public:
  Scratch() {
    // An array and not a pointer to the literal, because mkdtemp writes the generated name over
    // the X characters.
    char tmpl[] = "/tmp/klvprint-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Scratch() { fs::remove_all(dir); }
  fs::path dir;
};

// Replaces the system's queues with four fixed ones for each test. The queue list is handed over
// by address, so the vector must stay alive while it is registered, and TearDown withdraws it
// before the fixture goes away.
class PrinterTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Listed out of order on purpose: by description the order is Q4 (empty text), Q1, Q2, Q3,
    // which matches neither this order nor that of the names. Tests that pick a list row by number
    // rely on it.
    queues = {pdfLike("Q3", "Zeta laser"), pdfLike("Q1", "Alpha ink", "NODOT"), pdfLike("Q2", "Mid"),
              pdfLike("Q4", "")};
    IPrintQueues::setTestQueues(&queues, "Q2;extra");
    ITesting::clearShownMessages();
  }
  void TearDown() override {
    // Job properties belong to the queue and not to one printer object, so they would reach the
    // next test's printers. They go back to the defaults while the queues are still registered.
    for (const IPrintQueue& q : queues) IPrintQueues::setJobProperties(q, IJobProperties());
    IPrintQueues::setTestQueues(nullptr);
    ITesting::queueResponses({});
  }
  std::vector<IPrintQueue> queues;
};

TEST_F(PrinterTest, QueuesSortedByDescriptionAndDefaultFromSystem) {
  KLVPrinter p(nullptr, nullptr, 0);
  EXPECT_EQ(p.status, 0);
  ASSERT_EQ(p.queueCount, 4u);
  std::vector<std::string> order;
  for (auto& q : p.queueList) order.push_back(q.name.c_str());
  // An empty description sorts before the others, which puts Q4 first. The combo box tests below
  // see the same order in their rows.
  EXPECT_EQ(order, (std::vector<std::string>{"Q4", "Q1", "Q2", "Q3"}));
  // The default is the text before ";".
  EXPECT_STREQ(p.queueName, "Q2");
  EXPECT_STREQ(p.description, "Mid");
  EXPECT_STREQ(p.driverName, "PSCRIPT");
  // The system's paper, no form being named.
  EXPECT_NEAR(p.pageWidth, kPaperWidth, 10);
  EXPECT_NEAR(p.pageHeight, kPaperHeight, 10);
}

// Choosing the printer that is already set does no work and says so with its own status. The
// changed flag is what forces a new set-up under the same name, and that set-up clears the flag,
// so the next identical call is short again.
TEST_F(PrinterTest, SelectingAgainRebuildsNothingUnlessJobPropertiesChanged) {
  KLVPrinter p("Q1", nullptr, 0);
  EXPECT_EQ(p.status, 0);
  EXPECT_STREQ(p.driverName, "NODOT");
  EXPECT_EQ(p.setPrinter("Q1", nullptr, 0, 0), RC_PRINTER_ALREADY_SELECTED);
  p.jobPropertiesChanged = 1;
  EXPECT_EQ(p.setPrinter("Q1", nullptr, 0, 0), 0);
  EXPECT_EQ(p.jobPropertiesChanged, 0);
}

TEST_F(PrinterTest, MissingPrinterAsksAndFallsBackOrCancels) {
  // Silently without the flag.
  KLVPrinter quiet("Nope", nullptr, 0);
  EXPECT_EQ(quiet.status, RC_PRINTER_DEFAULT_USED);
  EXPECT_STREQ(quiet.queueName, "Q2");
  EXPECT_TRUE(ITesting::shownMessages().empty());

  // The name holds a quote, a bracket and a semicolon to show that it reaches the message
  // unchanged and does not end the quoted part early.
  KLVPrinter told("Lab'); COP=99", nullptr, KLVPRT_TELL_USER);
  EXPECT_EQ(told.status, RC_PRINTER_DEFAULT_USED);
  ASSERT_EQ(ITesting::shownMessages().size(), 1u);
  EXPECT_EQ(std::string(ITesting::shownMessages()[0].text.c_str()),
            "Unable to find printer 'Lab'); COP=99'.  The system default printer will be used instead.");

  // The answer has to be queued before the printer exists, because the constructor itself shows
  // the message. Cancel takes no default printer: the queue name stays empty and the status tells
  // the caller.
  ITesting::queueResponses({IMessageBox::cancel});
  KLVPrinter cancelled("Nope", nullptr, KLVPRT_TELL_USER);
  EXPECT_EQ(cancelled.status, RC_PRINTER_CANCELLED);
  EXPECT_STREQ(cancelled.queueName, "");
}

TEST_F(PrinterTest, NoQueuesGiveMessageAndStatus) {
  // An empty list means a system without printers. It is not the same as the null pointer, which
  // TearDown passes to withdraw the test queues.
  std::vector<IPrintQueue> none;
  IPrintQueues::setTestQueues(&none);
  KLVPrinter p(nullptr, nullptr, KLVPRT_TELL_USER);
  EXPECT_EQ(p.status, RC_NO_PRINT_QUEUE);
  ASSERT_EQ(ITesting::shownMessages().size(), 1u);
  EXPECT_EQ(std::string(ITesting::shownMessages()[0].text.c_str()),
            "There are no printers defined in this system.  You will not be able to print until you define a printer.");
  EXPECT_EQ(p.loadPrinterList(0, nullptr, 0), RC_NO_PRINT_QUEUE);
  EXPECT_EQ(p.queueCount, 0u);
}

TEST_F(PrinterTest, LongTextsNeverOverflowTheirFields) {
  // Both texts are longer than the printer's fields: 100 characters against 63 for the
  // description, 400 against 255 for the name.
  std::string longDescription(100, 'd');
  std::string longName(400, 'n');
  queues.push_back(pdfLike(longName.c_str(), longDescription.c_str()));
  IPrintQueues::setTestQueues(&queues, "Q2");
  std::string longForm = std::string(300, 'f');
  KLVPrinter p(nullptr, longForm.c_str(), 0);
  EXPECT_EQ(std::string(p.formName), std::string(255, 'f'));
  // A queue name of 400 bytes is kept in its 255-byte field, the description in 63.
  EXPECT_EQ(p.setPrinter(longName.c_str(), nullptr, 0, 0), 0);
  EXPECT_EQ(std::string(p.description), std::string(63, 'd'));
  // The status 0 above shows that the queue was found by its full name of 400 bytes; the cut
  // affects just the copy kept in the printer.
  EXPECT_EQ(std::strlen(p.queueName), 255u);
}

// With the nearest flag a form is matched by its beginning, without regard to case, so "let" gives
// "Letter". Without flags the text is taken as given. The check flag also keeps the text but
// reports a form that the queue does not offer, so "let" stays "let" with RC_FORM_MISSING.
TEST_F(PrinterTest, FormChoice) {
  struct Case {
    const char* form;
    unsigned flags;
    const char* chosen;
    int status;
  } cases[] = {
      {"let", KLVPRT_NEAREST_FORM, "Letter", 0},
      {"a4", KLVPRT_NEAREST_FORM, "A4", 0},
      {"zzz", KLVPRT_NEAREST_FORM, "Letter", 0},   // the first form of the list
      {"let", 0, "let", 0},
      {"let", KLVPRT_CHECK_FORM, "let", RC_FORM_MISSING},
      {"Legal", KLVPRT_CHECK_FORM, "Legal", 0},
  };
  for (const Case& c : cases) {
    KLVPrinter p("Q3", c.form, c.flags);
    EXPECT_EQ(p.status, c.status) << c.form << " " << c.flags;
    EXPECT_STREQ(p.formName, c.chosen) << c.form << " " << c.flags;
  }
  KLVPrinter legal("Q3", "Legal", 0);
  // Legal paper is 14 inches long, and an inch is 254 tenths of a millimetre: 14 * 254 = 3556.
  EXPECT_EQ(legal.pageHeight, 3556);
}


// Parsed on the first call and kept until the program ends, so the frames of several tests can
// share it. The control numbers 901 and 902 are the ones the tests pass to their combo boxes.
const IResourceLibrary& comboLib() {
  static std::unique_ptr<IResourceLibrary> l = IResourceLibrary::fromText(R"(
DIALOG 900 "Printing" 0 0 200 100
BEGIN
  CONTROL 901 COMBOBOX "" 8 40 100 50 TABSTOP DROPDOWNLIST
  CONTROL 902 COMBOBOX "" 110 40 80 50 TABSTOP DROPDOWNLIST
END
)");
  return *l;
}

TEST_F(PrinterTest, PrinterComboBoxesShowDescriptionsAndGiveNames) {
  IFrameWindow frame(IResourceId(900, comboLib()));
  KLVPrinter printer("Q1", nullptr, 0);
  // The forms box is created first because the printer box takes its pointer and fills it whenever
  // a printer is chosen.
  auto* forms = new KLVComboBox(902, &frame, 0, 21, 0, 0, 0, 0);
  auto* box = new KLVPrinterComboBoxWithAutoFormLoading(&printer, 901, &frame, 0, 21, forms, "Legal");
  ASSERT_EQ(printer.loadPrinterList(box->handle(), nullptr, 0), 0);
  ASSERT_EQ(box->count(), 4u);
  // A queue without a description shows its name.
  EXPECT_EQ(box->itemText(0), "Q4");
  EXPECT_EQ(box->itemText(1), "Alpha ink");
  // Row 1 is Q1, the queue the printer was built with: loading the list also selects the printer's
  // current queue.
  EXPECT_EQ(box->selection(), 1u);
  KLVString name;
  box->getValue(name);
  EXPECT_EQ(name, "Q1");

  // Choosing another printer sets it up and fills the forms with the form selected.
  KLVString q3("Q3");
  // The value of the box is the queue name, although its rows show descriptions, so this selects
  // the row "Zeta laser".
  box->setValue(q3);
  EXPECT_STREQ(printer.queueName, "Q3");
  ASSERT_GT(forms->count(), 1u);
  EXPECT_EQ(forms->itemText(forms->selection()), "Legal");

  KLVString unknown("Nope");
  box->setValue(unknown);
  EXPECT_EQ(box->selection(), IBaseListControl::notFound);
  // The string still holds "Q1" from the earlier call, so the empty result shows that getValue
  // overwrites its target even when no row is selected.
  box->getValue(name);
  EXPECT_EQ(name, "");

  // With flag 0x08 a name that matches nothing leaves the list unselected.
  printer.loadPrinterList(box->handle(), "Nope", KLVPRT_KEEP_UNSELECTED);
  EXPECT_EQ(box->selection(), IBaseListControl::notFound);
}

TEST_F(PrinterTest, JobPropertiesOfTheQueueChosenInTheListSetThePrinterUpAgain) {
  Scratch scratch;
  IFrameWindow frame(IResourceId(900, comboLib()));
  KLVPrinter printer("Q1", nullptr, 0);
  auto* box = new KLVPrinterComboBox(&printer, 901, &frame, 0, 21);
  ASSERT_EQ(printer.loadPrinterList(box->handle(), nullptr, 0), 0);
  // Row 3 is the last by description, Q3, while the printer itself is still set to Q1. The calls
  // below therefore have to follow the list and not the printer.
  IListWindow::select(box->handle(), 3);
  const IPrintQueue& zeta = printer.queueList[3];
  ASSERT_EQ(zeta.name, "Q3");

  // Uses EXPECT and returns the pointer, since ASSERT cannot be used in a function that returns a
  // value. The callers test for null, so a wrong window fails the test without a crash.
  auto dialogOf = [](IFrameWindow& w) {
    auto* dialog = dynamic_cast<IJobPropertiesDialog*>(&w);
    EXPECT_NE(dialog, nullptr);
    return dialog;
  };
  // Cancel keeps the queue's properties and the printer as it was.
  ITesting::queueModalActions({[&](IFrameWindow& w) {
    // Makes a change before cancelling, so that the checks afterwards prove it was dropped and not
    // merely that nothing had been touched.
    if (IJobPropertiesDialog* d = dialogOf(w)) d->landscapeButton->select();
    ITesting::sendCommand(w, 2);
  }});
  EXPECT_EQ(printer.changeJobProperties(box->handle()), RC_FAILED);
  EXPECT_EQ(printer.jobPropertiesChanged, 0);
  EXPECT_FALSE(IPrintQueues::jobProperties(zeta).landscape);

  // Noted inside the action because the dialog exists only while it runs. It shows that the
  // landscape choice cancelled before did not come back in the second dialog.
  bool startedPortrait = false;
  ITesting::queueModalActions({[&](IFrameWindow& w) {
    if (IJobPropertiesDialog* d = dialogOf(w)) {
      startedPortrait = d->portraitButton->isSelected() && !d->duplexBox->isSelected();
      d->landscapeButton->select();
      d->duplexBox->select();
      EXPECT_TRUE(ITesting::writePicture(w, IString(TestPicturePath("job-properties.png"))));
    }
    ITesting::sendCommand(w, 1);
  }});
  ASSERT_EQ(printer.changeJobProperties(box->handle()), 0);
  EXPECT_TRUE(startedPortrait);
  EXPECT_EQ(printer.jobPropertiesChanged, 1);
  EXPECT_EQ(IPrintQueues::jobProperties(zeta), (IJobProperties{.landscape = true, .duplex = true, .form = {}, .copies = 1}));

  // The list's queue is set up again, its page (the system's paper) turned.
  ASSERT_EQ(printer.setPrinter(nullptr, nullptr, box->handle(), 0), 0);
  // With no name given, setPrinter takes the queue from the list, so the printer moves from Q1 to
  // Q3.
  EXPECT_STREQ(printer.queueName, "Q3");
  // Landscape swaps the sides: the paper's height is now the width. The tolerance of 10 is one
  // millimetre, since the locale gives whole millimetres and a Letter page is 2159 wide against
  // 2160.
  EXPECT_NEAR(printer.pageWidth, kPaperHeight, 10);
  EXPECT_NEAR(printer.pageHeight, kPaperWidth, 10);
  printer.outputFileName = (scratch.dir / "turned.pdf").string();
  // The device context comes first, as the presentation space is made for it. The page must still
  // be wider than high once the real context has supplied its size.
  ASSERT_EQ(printer.createDeviceContext(KLVPRT_JOB_CONTEXT, "Turned"), 0);
  ASSERT_EQ(printer.createPS(KLVPRT_JOB_CONTEXT), 0);
  EXPECT_GT(printer.pageWidth, printer.pageHeight);
  // Another printer on that queue prints with them too.
  KLVPrinter other("Q3", nullptr, 0);
  EXPECT_NEAR(other.pageWidth, kPaperHeight, 10);

  // Without a queue chosen in the list nothing is asked.
  IListWindow::select(box->handle(), -1);
  // The number of dialogs shown so far. An equal number afterwards proves that the call failed
  // before opening one, which its return code alone would not.
  const size_t asked = ITesting::shownModals().size();
  EXPECT_EQ(printer.changeJobProperties(box->handle()), RC_FAILED);
  EXPECT_EQ(ITesting::shownModals().size(), asked);
}

// A report of numbered lines: n lines of body text and a page footer.
class LinesReport : public KLVReport {
public:
  // Margins are in tenths of a millimetre, so 200 is the 2 cm that the PDF test measures.
  explicit LinesReport(int lines) : lines_(lines) {
    leftMargin = 200;
    rightMargin = 200;
    topMargin = 200;
    bottomMargin = 200;
  }
  // Passes on the first result that is not 0, so an aborted or failed line ends the report at
  // once.
  int printBody() override {
    for (int i = 1; i <= lines_; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "Line %d of the body", i);
      if (int rc = printLine(text, 0)) return rc;
    }
    return 0;
  }
  // Counts the calls. The engine runs the footer when it leaves a page for the next, so three
  // pages give two footers.
  int printPageFooter() override {
    footers++;
    return 0;
  }
  int footers = 0;

private:
  int lines_;
};

class ReportTest : public ::testing::Test {
protected:
  void SetUp() override { ITesting::clearShownMessages(); }
  // Needs no queue and writes no file. Each test gets a new one, but the reports within a test use
  // it one after the other.
  KLVPrinter screen{nullptr, nullptr, KLVPRT_SCREEN};
};

TEST_F(ReportTest, NullPrinterIsRefused) {
  LinesReport r(1);
  EXPECT_EQ(r.print(nullptr, "x"), RC_NO_PRINTER);
  ASSERT_EQ(ITesting::shownMessages().size(), 1u);
  EXPECT_EQ(std::string(ITesting::shownMessages()[0].text.c_str()), "Unable to print.  The printer is not set.");
}

TEST_F(ReportTest, ThreePagePdfHasThreePagesWithTextWherePlaced) {
  Scratch scratch;
  KLVPrinter pdf(IPrintQueues::pdfQueueName, "Letter", 0);
  ASSERT_EQ(pdf.status, 0);
  pdf.outputFileName = (scratch.dir / "three.pdf").string();

  // Courier 12 lines: about 50 per Letter page inside 2 cm margins; 120 lines
  // make three pages.
  LinesReport r(120);
  ASSERT_EQ(r.print(&pdf, "Three pages"), 0);
  EXPECT_EQ(r.pageNumber, 3);
  EXPECT_EQ(r.footers, 2);
  // A finished paper job gives its device context back, which also means the file is closed and
  // can be read. A screen job keeps its context for the preview.
  EXPECT_EQ(pdf.hdcPrinter, nullptr);

  std::string bytes = readBytes(scratch.dir / "three.pdf");
  ASSERT_FALSE(bytes.empty());
  // Pages are the objects of type /Page (not /Pages).
  int pages = 0;
  // The search text is also the start of "/Type /Pages", the page tree's own type. Comparing 12
  // characters at each hit tells the two apart.
  for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
  EXPECT_EQ(pages, 3);

  // The first line's words are 2 cm from the left edge, one line below the top
  // margin (pdftotext reports points from the top left).
  std::string bbox = runCommand("pdftotext -f 1 -l 1 -bbox '" + (scratch.dir / "three.pdf").string() + "' -");
  size_t word = bbox.find(">Line</word>");
  ASSERT_NE(word, std::string::npos) << bbox;
  // The search finds the text behind the tag, so this goes back to the start of that word's tag,
  // where its coordinates are.
  size_t start = bbox.rfind("<word", word);
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  ASSERT_EQ(std::sscanf(bbox.c_str() + start, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &xMin, &yMin,
                        &xMax, &yMax),
            4);
  // 20 mm are 20 / 25.4 * 72 = 56.7 points. The word must start there across, and lie between
  // about 55.7 and 76.7 points down.
  EXPECT_NEAR(xMin, 20 / 25.4 * 72, 1.5);
  EXPECT_GT(yMin, 20 / 25.4 * 72 - 1);
  EXPECT_LT(yMax, 20 / 25.4 * 72 + 20);

  // Kept for looking at: the first page as PNG.
  const char* keep = std::getenv("KLV_PRINT_PICTURES");
  // Runs only when the variable names a directory; an ordinary run leaves no pictures behind.
  if (keep) {
    fs::copy_file(scratch.dir / "three.pdf", fs::path(keep) / "three.pdf", fs::copy_options::overwrite_existing);
    runCommand("pdftoppm -f 1 -l 1 -r 60 -png '" + (scratch.dir / "three.pdf").string() + "' '" +
               (fs::path(keep) / "three-page1").string() + "'");
  }
}

// The job title becomes the file name, with the leading dot and the slash each replaced by an
// underscore: "../escaped" gives "_._escaped.pdf". Working one level below the scratch directory
// means that even a file written to the parent would land where it can be checked and removed.
TEST_F(ReportTest, PdfNamedAfterTheJobStaysInTheCurrentDirectory) {
  Scratch scratch;
  fs::path before = fs::current_path();
  fs::create_directory(scratch.dir / "work");
  fs::current_path(scratch.dir / "work");
  KLVPrinter pdf(IPrintQueues::pdfQueueName, nullptr, 0);
  LinesReport r(2);
  // EXPECT and not ASSERT: a failure must not leave the test before the current directory is
  // restored, or later tests would run in a deleted one.
  EXPECT_EQ(r.print(&pdf, "../escaped"), 0);
  fs::current_path(before);
  EXPECT_FALSE(fs::exists(scratch.dir / "escaped.pdf"));
  EXPECT_TRUE(fs::exists(scratch.dir / "work" / "_._escaped.pdf"));
}

TEST_F(ReportTest, RefusedJobIsAFailure) {
  KLVPrinter pdf(IPrintQueues::pdfQueueName, nullptr, 0);
  pdf.outputFileName = "/nonexistent-dir/for/report.pdf";
  LinesReport r(3);
  EXPECT_EQ(r.print(&pdf, "x"), RC_FAILED);
  ASSERT_EQ(ITesting::shownMessages().size(), 1u);
  // The file that could not be written is named, with the reason.
  EXPECT_EQ(std::string(ITesting::shownMessages()[0].text.c_str()),
            "The report could not be written to '/nonexistent-dir/for/report.pdf': No such file or directory.");
}

// The preview is the same page engine on another surface: given the page of
// the paper, a screen printer records as many pages as the job prints, with
// the same texts in the same places.
TEST_F(ReportTest, ScreenPrinterRecordsThePagesThePaperPrints) {
  Scratch scratch;
  for (const char* form : {"Letter", "A4"}) {
    SCOPED_TRACE(form);
    KLVPrinter pdf(IPrintQueues::pdfQueueName, form, 0);
    pdf.outputFileName = (scratch.dir / "paper.pdf").string();
    LinesReport paper(120);
    IPageRecorder::start();
    ASSERT_EQ(paper.print(&pdf, nullptr), 0);
    // A copy, because the recorder is started again below for the preview.
    const std::vector<IPageRecorder::Entry> printed = IPageRecorder::entries();
    KLVPrinter preview(nullptr, nullptr, KLVPRT_SCREEN);
    // The size has to be set before printing, since the engine breaks pages by it. A screen
    // printer without one takes the system's paper, as the end of this test shows.
    preview.pageWidth = pdf.pageWidth;
    preview.pageHeight = pdf.pageHeight;
    LinesReport shown(120);
    IPageRecorder::start();
    ASSERT_EQ(shown.print(&preview, nullptr), 0);
    const std::vector<IPageRecorder::Entry> recorded = IPageRecorder::entries();
    IPageRecorder::stop();
    ASSERT_NE(preview.hdcPrinter, nullptr);
    EXPECT_GE(paper.pageNumber, 2);
    EXPECT_EQ(shown.pageNumber, paper.pageNumber);
    EXPECT_EQ(preview.hdcPrinter->pageCount(), paper.pageNumber);
    EXPECT_EQ(shown.previewDrawn, 1);
    EXPECT_EQ(preview.pageWidth, pdf.pageWidth);
    EXPECT_EQ(preview.pageHeight, pdf.pageHeight);
    // ASSERT, because the loop uses the same index in both lists.
    ASSERT_EQ(recorded.size(), printed.size());
    for (size_t i = 0; i < printed.size(); ++i) {
      EXPECT_EQ(recorded[i].page, printed[i].page) << i;
      EXPECT_EQ(recorded[i].x, printed[i].x) << i;
      EXPECT_EQ(recorded[i].y, printed[i].y) << i;
      EXPECT_EQ(recorded[i].text, printed[i].text) << i;
    }
  }
  // Without a paper given, the system's; the landscape flag turns it.
  KLVPrinter system(nullptr, nullptr, KLVPRT_SCREEN);
  LinesReport one(1);
  one.print(&system, nullptr);
  long width = 0, height = 0;
  for (const IPrintQueue& q : IPrintQueues::queues())
    if (q.isPdf) IPrintQueues::pageSize(q, IString(), width, height);
  EXPECT_EQ(system.pageWidth, width);
  EXPECT_EQ(system.pageHeight, height);
  KLVPrinter wide(nullptr, nullptr, KLVPRT_SCREEN);
  LinesReport landscape(1);
  landscape.flags = KLVReport::landscape;
  landscape.print(&wide, nullptr);
  EXPECT_EQ(wide.pageWidth, height);
  EXPECT_EQ(wide.pageHeight, width);
}

// Runs one step inside a started screen job.
class StepReport : public KLVReport {
public:
  std::function<int(StepReport&)> body;
  std::function<int(StepReport&)> footer;
  int printBody() override { return body ? body(*this) : 0; }
  int printPageFooter() override { return footer ? footer(*this) : 0; }
  int stepResult = 0;
};

TEST_F(ReportTest, LinesOfTextAndMovement) {
  // "\r\n" is one line end, while "\r\r" is two with an empty line between them. A line end at the
  // very end starts no further line, and an empty text prints none.
  struct Case {
    const char* text;
    long lines;
  } cases[] = {{"a\r\nb", 2}, {"a\r\rb", 3}, {"a\nb\n", 2}, {"", 0}};
  for (const Case& c : cases) {
    StepReport r;
    long before = 0;
    r.body = [&](StepReport& s) {
      // Read inside the body, because the line number is set when the job starts.
      before = s.lineNumber;
      return s.printText(c.text, 0);
    };
    r.print(&screen, nullptr);
    EXPECT_EQ(r.lineNumber - before, c.lines) << c.text;
  }

  StepReport up;
  up.body = [](StepReport& s) {
    s.moveDown(1);
    long y2 = s.y;
    s.moveUp(3);
    EXPECT_EQ(s.lineNumber, 1);
    EXPECT_EQ(s.y, y2 + s.lineHeight);
    return 0;
  };
  up.print(&screen, nullptr);

  StepReport centred;
  centred.body = [](StepReport& s) {
    long y = s.y;
    // An empty centred line still takes up a line, unlike an empty text given to printText.
    EXPECT_EQ(s.printCenteredLine("", 1), 0);
    EXPECT_EQ(s.y, y - s.lineHeight);
    return 0;
  };
  centred.print(&screen, nullptr);
}

TEST_F(ReportTest, AbortPagingOffAndFooterWithoutRoom) {
  StepReport aborted;
  aborted.body = [](StepReport& s) {
    s.aborted = 1;
    EXPECT_EQ(s.printLine("x", 0), RC_ABORTED);
    EXPECT_EQ(s.printText("x", 0), RC_ABORTED);
    EXPECT_EQ(s.printCenteredLine("x", 0), RC_ABORTED);
    EXPECT_EQ(s.printTextWithWordWrap("x", 0, 0, 0), RC_ABORTED);
    return RC_ABORTED;
  };
  aborted.print(&screen, nullptr);
  EXPECT_EQ(aborted.lineNumber, 1);

  StepReport noPaging;
  // Without paging, 200 lines run on below the bottom margin, and an explicit nextPage succeeds
  // without doing anything.
  noPaging.flags = KLVReport::pagingOff;
  noPaging.body = [](StepReport& s) {
    for (int i = 0; i < 200; ++i) s.printLine("x", 0);
    return 0;
  };
  noPaging.print(&screen, nullptr);
  EXPECT_EQ(noPaging.pageNumber, 1);
  EXPECT_LT(noPaging.y, noPaging.bottomMargin);
  EXPECT_EQ(noPaging.nextPage(), 0);
  EXPECT_EQ(noPaging.pageNumber, 1);

  StepReport longFooter;
  int footerResult = 0;
  longFooter.footer = [&](StepReport& s) {
    // Pretends the page is full while the footer prints. A page break here would call the footer
    // again, so the line is refused with its own status. The failed footer does not hold up the
    // page change: the report still reaches page 2.
    s.linesLeft = 0;
    footerResult = s.printLine("footer", 0);
    return footerResult;
  };
  longFooter.body = [](StepReport& s) { return s.nextPage(); };
  longFooter.print(&screen, nullptr);
  EXPECT_EQ(footerResult, RC_FOOTER_NO_ROOM);
  EXPECT_EQ(longFooter.pageNumber, 2);
}

TEST_F(ReportTest, EleventhFontReplacesTheFirst) {
  StepReport r;
  r.body = [](StepReport& s) {
    // Sizes 8 to 17 are ten fonts on top of Courier in entry 0. Sizes 8 to 16 fill entries 1 to 9,
    // and 17 finds the list full and takes entry 0. Size 10 is therefore in entry 3.
    for (unsigned size = 8; size < 18; ++size) s.setReportFont("Times New Roman", size);
    EXPECT_EQ(s.numFontsInList, 10u);   // Courier 12 from the start, then 9 more; 17 is the 11th
    EXPECT_EQ(s.curFontNum, 0u);
    EXPECT_EQ(s.fontList[0].size, 17);
    EXPECT_EQ(s.fontList[0].font.face, "Times New Roman");
    // Same face in another case and size: no new entry.
    s.setReportFont("TIMES NEW ROMAN", 10);
    EXPECT_EQ(s.curFontNum, 3u);
    EXPECT_EQ(s.lineHeight, s.fontList[3].font.lineHeight + s.lineSpacing);
    return 0;
  };
  r.print(&screen, nullptr);
}

TEST_F(ReportTest, WordWrap) {
  struct Case {
    std::string text;
    long lines;
  } cases[] = {
      {std::string(300, 'w'), 1},   // one word wider than the page goes whole on one line
      {"short words only", 1},
      {"first paragraph\r\nsecond", 2},
      {std::string(60, 'a') + " " + std::string(60, 'b') + " " + std::string(60, 'c'), 3},
  };
  for (const Case& c : cases) {
    StepReport r;
    r.leftMargin = r.rightMargin = 100;
    long before = 0;
    r.body = [&](StepReport& s) {
      s.moveDown(1);
      before = s.lineNumber;
      return s.printTextWithWordWrap(c.text.c_str(), 0, 0, 0);
    };
    r.print(&screen, nullptr);
    // One is added because wrapped text stays on its last line, so a single line leaves the number
    // unchanged. In printText the difference is itself the number of lines.
    EXPECT_EQ(r.lineNumber - before + 1, c.lines) << c.text;
  }
}

// ---------------------------------------------------------------------------
// List file of the definable combo box

class ListFileTest : public ::testing::Test {
protected:
  Scratch scratch;
  std::string path() const { return (scratch.dir / "names.dbl").string(); }
};

TEST_F(ListFileTest, BytesOfTheFile) {
  KLVDefineableList list(path().c_str());
  EXPECT_EQ(list.readList(), 0);   // missing file: the default (empty) list
  EXPECT_EQ(list.count, 0);
  std::string fifty(50, 'x');
  ASSERT_EQ(list.append("Blue"), 0);
  ASSERT_EQ(list.append(KLVString((fifty + "yz").c_str())), 0);   // cut to 50
  ASSERT_EQ(list.writeList(), 0);

  std::string bytes = readBytes(path());
  // Two bytes for the count, then 51 bytes for each text: 50 characters and a zero byte. The
  // second text thus starts at 2 + 51 = 53.
  ASSERT_EQ(bytes.size(), 2u + 2 * 51);
  // The length is given because a string made from the literal alone would end at its zero byte.
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x02\x00", 2));
  EXPECT_EQ(bytes.substr(2, 5), std::string("Blue\0", 5));
  EXPECT_EQ(bytes.substr(53, 50), fifty);
  EXPECT_EQ(bytes[53 + 50], '\0');

  KLVDefineableList again(path().c_str());
  ASSERT_EQ(again.readList(), 0);
  EXPECT_EQ(again.count, 2);
  EXPECT_EQ(again.text(2), fifty.c_str());
}

TEST_F(ListFileTest, DeletingKeepsOrderAndStaleBytesAreIgnored) {
  KLVDefineableList list(path().c_str());
  list.readList();
  for (const char* t : {"one", "two", "three", "four", "five"}) list.append(t);
  list.writeList();
  ASSERT_EQ(list.remove(3), 0);
  list.writeList();
  // Still room for five texts, 257 bytes, after one was removed. A reader must go by the count in
  // front and not by the file size, or the old last text would come back.
  EXPECT_EQ(readBytes(path()).size(), 2u + 5 * 51);   // not truncated

  KLVDefineableList again(path().c_str());
  again.readList();
  ASSERT_EQ(again.count, 4);
  std::vector<std::string> texts;
  for (unsigned i = 1; i <= again.count; ++i) texts.push_back(again.text(i).c_str());
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "four", "five"}));
  EXPECT_EQ(again.remove(5), RC_FAILED);
}

TEST_F(ListFileTest, TheCountCannotWrap) {
  KLVDefineableList list(path().c_str());
  list.readList();
  // Fills the list to its limit. Position 255 then holds "254", as positions count from 1 and
  // these texts from 0.
  for (int i = 0; i < 255; ++i) ASSERT_EQ(list.append(std::to_string(i).c_str()), 0);
  EXPECT_EQ(list.append("one too many"), RC_FAILED);
  EXPECT_EQ(list.count, 255);
  list.writeList();
  KLVDefineableList again(path().c_str());
  again.readList();
  EXPECT_EQ(again.count, 255);
  EXPECT_EQ(again.text(255), "254");
}

TEST_F(ListFileTest, ComboBoxKeepsThePositionWhereItCan) {
  IFrameWindow frame(IResourceId(900, comboLib()));
  KLVDefineableList missing(path().c_str());
  auto* empty = new KLVDefineableComboBox(&missing, 901, &frame, 0, 20);
  empty->loadItemList();
  EXPECT_EQ(empty->count(), 0u);

  KLVDefineableList list(path().c_str());
  list.readList();
  for (const char* t : {"one", "two", "three", "four", "five"}) list.append(t);
  list.writeList();
  KLVDefineableList shown(path().c_str());
  auto* box = new KLVDefineableComboBox(&shown, 902, &frame, 0, 20);
  box->loadItemList();   // reads the file
  ASSERT_EQ(box->count(), 5u);
  box->setValue(5);
  // Removed in memory alone; the file still has five texts. The second load must therefore use the
  // list as it is and not read the file again. Position 5 no longer exists, so the choice moves to
  // 4, the new last one.
  shown.remove(5);
  box->loadItemList();
  int value = 0;
  box->getValue(value);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(box->itemText(box->selection()), "four");
}

// The editor runs modally; each action gets the editor window.
void runEditor(KLVDefineableComboBox* box, std::function<void(KLVDefineableComboBoxEntryWindow&)> action) {
  ITesting::queueModalActions({[action](IFrameWindow& w) {
    auto* editor = dynamic_cast<KLVDefineableComboBoxEntryWindow*>(&w);
    ASSERT_NE(editor, nullptr);
    action(*editor);
    // Saving may have closed the editor already. If it is still open, it is dismissed here so that
    // the modal call can return.
    if (w.isVisible()) w.dismiss(2);
  }});
  box->showDefineWindow();
}

TEST_F(ListFileTest, EditorBrowsesAddsChangesAndDeletes) {
  IFrameWindow frame(IResourceId(900, comboLib()));
  KLVDefineableList list(path().c_str());
  auto* box = new KLVDefineableComboBox(&list, 901, &frame, 0, 20);

  // Empty list: navigation and Add/Edit change nothing; Save appends the first text.
  runEditor(box, [](KLVDefineableComboBoxEntryWindow& e) {
    for (unsigned long c : {1228ul, 1229ul, 1230ul, 1231ul, 1227ul}) {
      ITesting::sendCommand(e, c);
      EXPECT_EQ(e.position, 0) << c;
    }
    EXPECT_EQ(e.status->text(), "New Record");
    e.nameField->setText("Red");
    ITesting::sendCommand(e, 1);
  });
  ASSERT_EQ(box->count(), 1u);
  EXPECT_EQ(box->itemText(0), "Red");
  // Read right after the editor closed: saving writes the list file at once, with the count first
  // and then the text.
  EXPECT_EQ(readBytes(path()).substr(0, 6), std::string("\x01\x00Red\0", 6));

  for (const char* t : {"two", "three", "four", "five"}) list.append(t);
  list.writeList();
  box->loadItemList();
  box->setValue(5);

  // Browse to the second text and change it.
  runEditor(box, [](KLVDefineableComboBoxEntryWindow& e) {
    // The editor may open on the chosen fifth text, so the test goes to the first one and then one
    // further, which gives position 2 from any start.
    ITesting::sendCommand(e, 1228);
    ITesting::sendCommand(e, 1229);
    EXPECT_EQ(e.position, 2);
    EXPECT_EQ(e.status->text(), "Record #2");
    EXPECT_EQ(e.nameField->text(), "two");
    e.nameField->setText("TWO");
    ITesting::sendCommand(e, 1);
  });
  EXPECT_EQ(box->itemText(1), "TWO");

  // Delete the fifth, which is the chosen one: the fourth is chosen after.
  ITesting::queueResponses({IMessageBox::yes});
  runEditor(box, [](KLVDefineableComboBoxEntryWindow& e) {
    ITesting::sendCommand(e, 1231);
    EXPECT_EQ(e.position, 5);
    ITesting::sendCommand(e, 1229);   // past the last: beeps, stays
    EXPECT_EQ(e.position, 5);
    // Deletes the text shown, after a question that the queued yes answers.
    ITesting::sendCommand(e, 1210);
  });
  ASSERT_EQ(box->count(), 4u);
  int value = 0;
  box->getValue(value);
  EXPECT_EQ(value, 4);
  // A fresh list from the file shows that the deletion was saved and that the earlier change to
  // the second text survived it.
  KLVDefineableList reread(path().c_str());
  reread.readList();
  EXPECT_EQ(reread.count, 4);
  EXPECT_EQ(reread.text(2), "TWO");
}

}  // namespace
