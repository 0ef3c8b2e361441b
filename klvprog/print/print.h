// Printers and the report page engine.
//
// KLVPrinter knows the print queues of the system (sorted by description), the
// selected queue and the form (paper) to print on, and holds the page surface of
// a running job. A screen printer (flag KLVPRT_SCREEN) records the pages of a
// report preview instead.
//
// KLVReport is the base of every report: the current position on the page in
// 0.1 mm with the origin at the lower left and y upward, line and page counters,
// margins, a list of at most ten fonts and the page breaks. Derived reports put
// their content in the virtual steps and draw with the text operations.
#pragma once
#include <atomic>
#include <vector>
#include "iprinter.h"
#include "ijobprops.h"
#include "klvexpand.h"
#include "klvint.h"
#include "klvstring.h"

class IWindow;

constexpr int RC_PRINTER_ALREADY_SELECTED = -11001;
constexpr int RC_PRINTER_DEFAULT_USED = -11006;
constexpr int RC_FOOTER_NO_ROOM = 10014;
constexpr int RC_NO_PRINT_QUEUE = 110015;
constexpr int RC_PRINTER_CANCELLED = 110016;
constexpr int RC_FORM_MISSING = 110017;
constexpr int RC_NO_PRINTER = 110018;
constexpr int RC_PRINT_SERVER_DOWN = 110020;   // a named queue is missing because the server does not answer

// setPrinter and the constructor
constexpr unsigned int KLVPRT_CHECK_FORM = 0x02;     // the form must exist on the printer
constexpr unsigned int KLVPRT_NEAREST_FORM = 0x04;   // take the nearest form by name
constexpr unsigned int KLVPRT_KEEP_UNSELECTED = 0x08;   // loadPrinterList: no row when no queue matches
constexpr unsigned int KLVPRT_TELL_USER = 0x10;      // tell the user about a missing printer
constexpr unsigned int KLVPRT_SCREEN = 0x40;         // a screen printer
// loadFormList
constexpr unsigned int KLVFORM_KEEP_UNSELECTED = 0x01;
constexpr unsigned int KLVFORM_REPORT_MISSING = 0x02;

constexpr long KLVPRT_INFO_CONTEXT = 6;   // createDeviceContext/createPS: the queue's information only
constexpr long KLVPRT_JOB_CONTEXT = 2;    // ... a print job

class KLVPrinter {
public:
  // Flag KLVPRT_SCREEN makes a screen printer and nothing else is done; otherwise
  // status is the result of setPrinter with the names and the flags.
  KLVPrinter(const char* printerName, const char* formName, unsigned int flags);
  virtual ~KLVPrinter();
  KLVPrinter(const KLVPrinter&) = delete;
  KLVPrinter& operator=(const KLVPrinter&) = delete;

  // Selects a queue (the list window's selected row when listWindow is not 0,
  // else by name, else the system default) and a form. 0, or one of the RC_
  // codes above.
  int setPrinter(const char* printerName, const char* formName, unsigned long listWindow, unsigned int flags);
  // Reads the queues again; with a list window fills it (descriptions, or names
  // where a queue has none) and selects selectName (null: the current queue).
  int loadPrinterList(unsigned long listWindow, const char* selectName, unsigned int flags);
  // Reads the forms of the selected queue again; with a list window fills it and
  // selects formName (null: the current form).
  int loadFormList(unsigned long listWindow, const char* formName, unsigned int flags);
  // KLVPRT_INFO_CONTEXT: the page size of the selected queue and form; any other
  // type makes the surface of a print job (job name: jobName, else documentName).
  int createDeviceContext(long type, const char* jobName = nullptr);
  // RC_FAILED when the job's surface is missing, else 0.
  int createPS(long type);
  // Of the display for a screen printer, else of the running job's device.
  int getPixelsPerMeter(long& x, long& y);

  // A print job on the PDF queue that no caller gave a file asks the user for
  // it in the desktop's file dialog: the report's name with ".pdf" in the folder
  // used last (else the data directory), asking before a file is replaced. 1
  // with outputFileName set for the job, 0 when there is nothing to ask,
  // RC_PRINTER_CANCELLED when the user cancelled.
  int askOutputFile(const KLVString& reportName, IWindow* owner);
  // After a job that askOutputFile named: says where the file was written
  // (written: the job ended well) and forgets the name, so that the next job
  // asks again.
  void outputFileDone(bool written, IWindow* owner);

  // The queue record of the selected queue, or null.
  const IPrintQueue* selectedQueue() const;
  // The job-properties dialog of the queue selected in the list window (rows
  // as loadPrinterList fills them): 0, or 10012 when cancelled or no queue is
  // selected there. The next setPrinter sets the printer up again with them.
  int changeJobProperties(unsigned long listWindow);

  int status = 0;
  char driverName[256] = {};
  char queueName[256] = {};
  char description[64] = {};
  char formName[256] = {};
  char documentName[256] = {};
  KLVInt copies{1, 32, 1, 1};
  IPageSurface* hdcPrinter = nullptr;   // surface of a running job; a screen printer's recorded pages
  long pageWidth = 0;                   // printable page, 0.1 mm
  long pageHeight = 0;
  int screen = 0;
  IWindow* client = nullptr;            // preview window that a screen printer sizes
  IWindow* messageOwner = nullptr;      // owns what a job tells; null: the main window
  // Where the print-to-file queue writes its PDF; empty: the job name with ".pdf"
  // in the current directory.
  KLVString outputFileName;
  std::vector<IPrintQueue> queueList;
  unsigned long queueCount = 0;
  std::vector<IString> formList;
  unsigned long numForms = 0;
  int jobPropertiesChanged = 0;
  // The set-up queue's job properties, private to this printer while held.
  IJobProperties driverData;
  int haveDriverData = 0;
  IString driverDataQueue;   // the queue they were taken from

private:
  int queueIndex(const char* name) const;
  int formExists(const char* name);
  bool haveQueueList_ = false;
  bool haveFormList_ = false;
};

class KLVFont {
public:
  KLVFont() = default;
  KLVFont(const KLVFont&) = default;
  KLVFont& operator=(const KLVFont&) = default;
  ~KLVFont() = default;

  // Creates the font (null face: "Courier"; size in points, 0: 12; drawn at
  // scale times that size) on the surface and makes it current. 0.
  int setFont(IPageSurface* ps, const char* face, unsigned long size, int = 0, int = 0, double scale = 1.0);
  // Makes this font current again. 0.
  int beginUsingFont(IPageSurface* ps);

  long id = 1;
  long lineHeight = 0;   // external leading plus the maximum baseline extent, 0.1 mm
  IFontMetrics metrics;
  IPageSurface* ps = nullptr;
  KLVString face;
  long height = 0;   // tenths of a point
  long width = 0;
  short reserved = 0;
  int set = 0;
};

class KLVReport {
public:
  KLVReport() = default;
  virtual ~KLVReport() = default;

  // Runs the job: RC_NO_PRINTER without a printer, RC_FAILED when the printer
  // refused the job, else 0.
  virtual int print(KLVPrinter* printer, const char* title);
  virtual int printReport();
  virtual int printReportHeader() { return 0; }
  virtual int printBody() { return 0; }
  virtual int printReportFooter() { return 0; }
  virtual int printPageHeader() { return 0; }
  virtual int printPageFooter() { return 0; }
  virtual int prepareReport() { return 0; }
  virtual int finishReport() { return 0; }

  int nextPage();
  int moveDown(unsigned int lines);
  int moveUp(unsigned int lines);
  int setPos(long px, long py);

  // Results: 0, RC_ABORTED once aborted is set, RC_FOOTER_NO_ROOM for a page
  // footer line that finds no room.
  int printLine(const char* text, unsigned int column);
  int printText(const char* text, unsigned int column);
  int printCenteredLine(const char* text, unsigned int flags);
  int printTextWithWordWrap(const char* text, unsigned long firstIndent, unsigned long continueIndent,
                            unsigned long paragraphIndent);
  int expandAndPrint(unsigned long column, unsigned long row, const char* format, const KLVExpandArgs& args);
  int setReportFont(const char* face, unsigned long size, int = 0, int = 0);

  enum Flags : unsigned char {
    inReportFooter = 0x01,
    inPageFooter = 0x02,
    pagingOff = 0x04,
    landscape = 0x08,
  };

  struct FontEntry {
    KLVString face;
    long size = 0;
    double scale = 1.0;
    KLVFont font;
  };
  static constexpr unsigned long maxFonts = 10;

  unsigned char flags = 0;
  KLVPrinter* printer = nullptr;
  long x = 0, y = 0;
  long pageToShow = 1;
  long pagesPrinted = 0;
  long previewDrawn = 0;
  long pageNumber = 1;
  long lineNumber = 1;
  long pageBreakReserve = 0;
  long gridColumnOffset = 0, gridRowOffset = 0;
  long gridOriginX = 0, gridOriginY = 0;
  unsigned char gridFromTop = 0;
  long gridUnit = 1;
  long lineHeight = 0;
  long lineSpacing = 0;
  // The fonts the report selects are drawn at this share of their size: a page
  // that scales the report's distances scales its texts alike.
  double fontScale = 1.0;
  KLVString title, subtitle, text1, text2, text3;
  KLVInt subtitleUnderline{0, 32, 1, 0};
  KLVInt titleUnderline{0, 32, 1, 0};
  KLVString jobTitle;
  // Shared with the thread that runs the job: the progress window it tells when
  // it ends, whether it still prints, and the request to stop.
  std::atomic<IWindow*> progressWindow{nullptr};
  std::atomic<long> printing{0};
  std::atomic<long> aborted{0};
  unsigned long curFontNum = 0;
  unsigned long numFontsInList = 0;
  FontEntry fontList[maxFonts];
  long linesLeft = 0;
  long leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;

private:
  int pageBreakCheck();
  int textChecks();
  void drawAt(long px, long py, const char* text, size_t length);
  long averageCharWidth();
  IPageSurface* surface() const { return printer ? printer->hdcPrinter : nullptr; }
};
