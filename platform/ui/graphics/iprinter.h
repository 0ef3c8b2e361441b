// Printing on the window system: the print queues (the machine's printers and a
// print-to-PDF-file queue that always exists), their forms, and a page surface
// that draws text and lines in units of 0.1 mm with the origin at the page's
// lower left corner. A surface either runs a print job on a queue, or records
// one picture per page for a screen preview.
#pragma once
#include <memory>
#include <vector>
#include "istring.h"

class IWindow;
class QPainter;
struct IJobProperties;

struct IPrintQueue {
  IString name;          // queue name, unique
  IString description;   // what the user is shown; may be empty
  IString driver;        // "driver.device" (the device part may be missing)
  IString printers;      // comma-separated device names
  bool isPdf = false;    // writes a PDF file in place of a printer
};

namespace IPrintQueues {
// The name of the print-to-file queue: one that no CUPS queue can have (CUPS
// names hold no spaces), so that a queue called "PDF" stays the printer.
constexpr const char* pdfQueueName = "Print to PDF file";
// All queues, in the system's order.
std::vector<IPrintQueue> queues();
// Whether the print server answers: without it the system's queues are all
// missing, not gone. The tests' own queues always answer.
bool serverAnswers();
// The system's default queue name, or an empty text when none is set.
IString defaultQueueName();
// The forms (paper keys) a queue offers, one for each size; never empty for an
// existing queue.
std::vector<IString> forms(const IPrintQueue& queue);
// The name people know a form by ("Letter", "A4", "Envelope DL").
IString formDisplayName(const IPrintQueue& queue, const IString& form);
// Whether the queue prints several copies of a job.
bool supportsCopies(const IPrintQueue& queue);
// Printable page of a queue's form (empty form: the queue's default) in 0.1 mm.
void pageSize(const IPrintQueue& queue, const IString& form, long& width, long& height);
// Display resolution in pixels per metre.
void displayPixelsPerMeter(long& x, long& y);

// Tests replace the system's queues by their own; a null pointer restores them.
void setTestQueues(const std::vector<IPrintQueue>* queues, const IString& defaultName = IString());
}  // namespace IPrintQueues

// List and combo boxes of the window layer by handle: fill with texts, select a
// row, read the selected row (-1 for none).
namespace IListWindow {
void fill(unsigned long handle, const std::vector<IString>& texts);
void select(unsigned long handle, int row);
int selected(unsigned long handle);
}  // namespace IListWindow

struct IFontMetrics {
  long averageCharWidth = 0;   // 0.1 mm
  long lineHeight = 0;         // external leading plus ascent plus descent, 0.1 mm
  long ascent = 0;
  long descent = 0;
};

class IPageSurface {
public:
  // A print job on a queue. outputFile names the PDF of the print-to-file queue.
  // The job properties, when given, set its orientation and sides.
  IPageSurface(const IPrintQueue& queue, const IString& form, int copies, const IString& documentName,
               const IString& outputFile, const IJobProperties* job = nullptr);
  // A screen preview of pages of that size (0.1 mm) drawn at the display's resolution.
  IPageSurface(long pageWidth, long pageHeight);
  ~IPageSurface();
  IPageSurface(const IPageSurface&) = delete;
  IPageSurface& operator=(const IPageSurface&) = delete;

  // Starts the document; false when the device refused it (failure() says why).
  bool begin();
  void newPage();
  // Ends the document (true when it was written or queued), or drops it; a PDF
  // file that could not be written whole is removed.
  bool end();
  void abort();
  // Why the job failed, in words naming the printer or the file; empty while it has not.
  const IString& failure() const;
  // What the user should know of a job that was queued (a stopped printer); may be empty.
  const IString& notice() const;

  long pageWidth() const;
  long pageHeight() const;
  void pixelsPerMeter(long& x, long& y) const;

  // Face names of the system ("Courier", "Times New Roman", "Helv", ...) map to
  // installed families; size in tenths of a point.
  IFontMetrics setFont(const IString& face, long heightTenths, long widthTenths);
  long textWidth(const IString& text) const;
  void drawText(long x, long y, const IString& text);   // (x, y) on the baseline
  void drawLine(long x1, long y1, long x2, long y2, long width);
  // Drawing stays inside that rectangle (0.1 mm, y up from the page's foot)
  // until clearClip or the next page.
  void setClip(long left, long bottom, long right, long top);
  void clearClip();

  // Preview only: the pages recorded so far, and one of them drawn as a PNG file.
  int pageCount() const;
  bool writePagePng(int page, const IString& path) const;
  // Preview only: draws page n (from 1) with the painter, one 0.1 mm of the
  // page being scale painter units; false when there is no such page.
  bool drawPage(int page, QPainter& painter, double scale) const;
  // Painter units of one 0.1 mm in the recorded pages.
  double pictureUnitsPerTenthMm() const;

  // The installed family that a face name of the system maps to.
  static IString familyFor(const IString& face);

private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};
