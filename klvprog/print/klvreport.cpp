/*
 * Lays out reports on a page surface and runs them as a print job or as a recorded preview.
 * print() sets up the surface and the position, selects a first font and calls printReport(),
 * which runs the virtual steps in order. The text operations used in those steps check for an
 * abort and a page break, then move y down one lineHeight and draw there; a break goes through
 * nextPage(), which calls the footer and header steps. setReportFont() supplies lineHeight and
 * linesLeft, so a font has to be selected before text is placed.
 */
#include <cmath>
#include <cstring>
#include <utility>
#include <string_view>

#include "iwindow.h"
#include "klvdefs.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "print.h"

namespace {

constexpr unsigned long MSG_PRINTER_NOT_SET = 1126;
constexpr size_t EXPAND_BUFFER = 260;

IWindow* mainWindow() {
  KLVProgram* program = KLVGetProgram();
  return program ? program->getMainWindow() : nullptr;
}

bool isBreak(char c) { return c == '\r' || c == '\n'; }

// The system's paper (the default form of the print-to-file queue), 0.1 mm.
void SystemPaperSize(long& width, long& height) {
  for (const IPrintQueue& queue : IPrintQueues::queues())
    if (queue.isPdf) return IPrintQueues::pageSize(queue, IString(), width, height);
  width = 2159;
  height = 2794;
}

}  // namespace

// ---------------------------------------------------------------------------
// Fonts

int KLVFont::setFont(IPageSurface* surface, const char* faceName, unsigned long size, int, int, double scale) {
  ps = surface;
  // Tenths of a point: size 12 at scale 0.75 gives 90. A size of 0 gives 0 here and becomes 120,
  // or 12 points, below.
  height = std::lround(static_cast<double>(size) * 10 * scale);
  width = height;
  if (!faceName) faceName = "Courier";
  if (height == 0) height = 120;
  if (width == 0) width = height;
  metrics = surface ? surface->setFont(faceName, height, width) : IFontMetrics();
  lineHeight = metrics.lineHeight;
  face = faceName;
  set = 1;
  return 0;
}

int KLVFont::beginUsingFont(IPageSurface* surface) {
  ps = surface;
  if (surface) surface->setFont(face, height, width);
  return 0;
}

int KLVReport::setReportFont(const char* face, unsigned long size, int a, int b) {
  if (!face) face = "Courier";
  if (size == 0) size = 12;
  auto matches = [&](const FontEntry& e) {
    // The scale is part of the key because the same size at another fontScale has another drawn
    // height.
    return e.size == static_cast<long>(size) && e.scale == fontScale && IText::compareNoCase(e.face.c_str(), face) == 0;
  };
  // This shortcut skips the update of lineHeight and linesLeft at the end, so a changed
  // lineSpacing takes effect only when another font is selected.
  if (numFontsInList && curFontNum < numFontsInList && matches(fontList[curFontNum])) return 0;
  unsigned long found = maxFonts;
  for (unsigned long i = 0; i < numFontsInList; ++i)
    if (matches(fontList[i])) {
      found = i;
      break;
    }
  if (found < maxFonts) {
    curFontNum = found;
    fontList[found].font.beginUsingFont(surface());
  } else {
    // A full list gives its first entry to the new font.
    unsigned long entry = numFontsInList < maxFonts ? numFontsInList++ : 0;
    curFontNum = entry;
    FontEntry& e = fontList[entry];
    e.face = face;
    e.size = static_cast<long>(size);
    e.scale = fontScale;
    e.font = KLVFont();
    e.font.id = static_cast<long>(entry) + 1;
    e.font.setFont(surface(), face, size, a, b, fontScale);
  }
  lineHeight = lineSpacing + fontList[curFontNum].font.lineHeight;
  // Whole lines above the bottom margin: y 2700, margin 200 and lineHeight 42 leave 59. The test
  // avoids a division by zero.
  linesLeft = lineHeight > 0 ? (y - bottomMargin) / lineHeight : 0;
  return 0;
}

long KLVReport::averageCharWidth() {
  pmassert(curFontNum < numFontsInList);
  return curFontNum < numFontsInList ? fontList[curFontNum].font.metrics.averageCharWidth : 0;
}

// ---------------------------------------------------------------------------
// The job

int KLVReport::print(KLVPrinter* target, const char* jobName) {
  if (!target) {
    KLVMsg::userMsg(MSG_PRINTER_NOT_SET, KLVStyle::notice, mainWindow());
    return RC_NO_PRINTER;
  }
  printer = target;

  // One page engine for both surfaces: a preview lays out the pages of the
  // paper the report prints on, exactly as the job does, and records them.
  if (printer->screen) {
    long width = printer->pageWidth, height = printer->pageHeight;
    if (width <= 0 || height <= 0) SystemPaperSize(width, height);
    if ((flags & landscape) && width < height) std::swap(width, height);
    long ppmX = 0, ppmY = 0;
    IPrintQueues::displayPixelsPerMeter(ppmX, ppmY);
    if (printer->client) {
      // Sizes are in 0.1 mm, 10000 to the metre: 2100 by 2970 at 3780 pixels per metre makes 793
      // by 1122 pixels.
      ISize page(width * ppmX / 10000, height * ppmY / 10000);
      // A portrait page fills the width of the view that shows it, less its scroll bar.
      const long room = printer->client->size().width() - 24;
      if (width <= height && room > 0 && page.width() > 0)
        page = ISize(room, page.height() * room / page.width());
      printer->client->sizeTo(page);
    }
    delete printer->hdcPrinter;
    printer->hdcPrinter = new IPageSurface(width, height);
  } else {
    printer->createDeviceContext(KLVPRT_JOB_CONTEXT, jobName);
  }
  if (printer->createPS(KLVPRT_JOB_CONTEXT)) return RC_FAILED;
  x = leftMargin;
  y = printer->pageHeight - topMargin;
  lineNumber = 1;
  pageNumber = 1;
  pagesPrinted = 0;
  // Entries from an earlier run belong to that run's surface, so the list starts empty and
  // setReportFont creates its fonts anew.
  numFontsInList = 0;
  curFontNum = 0;
  int result = 0;
  IPageSurface* job = printer->hdcPrinter;
  // What the job tells belongs to the window it was started from.
  IWindow* owner = printer->messageOwner ? printer->messageOwner : mainWindow();
  if (!job->begin()) {
    const IString why = job->failure();
    if (why.length())
      KLVMsg::userMsg(why, KLVStyle::failure, owner);
    else
      KLVMsg::userMsg("The specified printer could not be accessed.  This report has been aborted.", KLVStyle::notice,
                      owner);
    job->abort();
    // The job never started: the caller must not think it printed.
    result = RC_FAILED;
  } else {
    if (printer->screen) previewDrawn = 1;
    setReportFont(nullptr, 0);
    int rc = printReport();
    // A preview is ended even when a step returned an error, which keeps the pages recorded so
    // far; a print job is aborted instead and result stays 0.
    if (rc == 0 || printer->screen) {
      if (!job->end()) {
        result = RC_FAILED;
        if (job->failure().length()) KLVMsg::userMsg(job->failure(), KLVStyle::failure, owner);
      } else if (job->notice().length()) {
        KLVMsg::userMsg(job->notice(), KLVStyle::notice, owner);
      }
    } else {
      job->abort();
    }
    // nextPage counts a page when it leaves it, so the last one is added here: two breaks make
    // three pages.
    ++pagesPrinted;
  }
  // A preview keeps its recorded pages with the screen printer.
  if (!printer->screen) {
    delete printer->hdcPrinter;
    printer->hdcPrinter = nullptr;
    numFontsInList = 0;
  }
  return printer->screen ? 0 : result;
}

int KLVReport::printReport() {
  int rc = prepareReport();
  if (!rc) rc = printReportHeader();
  if (!rc) rc = printBody();
  if (!rc) {
    flags |= inReportFooter;
    rc = printReportFooter();
    flags &= ~inReportFooter;
  }
  // Runs after a failed step too, so it must cope with a report that was only partly prepared; its
  // own result is not used.
  finishReport();
  return rc;
}

int KLVReport::nextPage() {
  if (flags & pagingOff) return 0;
  pmassert(curFontNum < numFontsInList);
  // A copy, not a reference: the footer and header steps may select fonts, and a full list then
  // overwrites its first entry.
  FontEntry saved = fontList[curFontNum];
  // While this flag is set pageBreakCheck does not call nextPage, so a footer that is too long
  // cannot start another break from within this one.
  flags |= inPageFooter;
  printPageFooter();
  flags &= ~inPageFooter;
  ++pageNumber;
  ++pagesPrinted;
  if (surface()) surface()->newPage();
  y = printer->pageHeight - topMargin;
  x = leftMargin;
  lineNumber = 1;
  // Needed before the header prints, and because setReportFont returns early when the font is
  // still current.
  linesLeft = lineHeight > 0 ? (y - bottomMargin) / lineHeight : 0;
  printPageHeader();
  // The size the report asked for: the drawn height is already scaled, and
  // scaled again it would shrink the next page's text.
  setReportFont(saved.face.c_str(), static_cast<unsigned long>(saved.size));
  return 0;
}

int KLVReport::pageBreakCheck() {
  if (flags & pagingOff) return 0;
  // The footer may use the reserve, so the lines left down to bottomMargin decide here, not y.
  if (flags & inPageFooter) return linesLeft > 0 ? 0 : RC_FOOTER_NO_ROOM;
  // With bottomMargin 200 and a reserve of 100, y 301 still takes a line on this page and y 300
  // starts a new one.
  if (y <= bottomMargin + pageBreakReserve) nextPage();
  return 0;
}

int KLVReport::textChecks() {
  if (aborted) return RC_ABORTED;
  return pageBreakCheck();
}

int KLVReport::moveDown(unsigned int lines) {
  int rc = 0;
  for (unsigned int i = 0; i < lines; ++i) {
    // Checked before each line, so a long move can cross a page; rc keeps only the last check, and
    // the position moves even if that failed.
    rc = pageBreakCheck();
    y -= lineHeight;
    ++lineNumber;
    --linesLeft;
  }
  return rc;
}

int KLVReport::moveUp(unsigned int lines) {
  for (unsigned int i = 0; i < lines && lineNumber > 1; ++i) {
    y += lineHeight;
    --lineNumber;
    ++linesLeft;
  }
  return 0;
}

int KLVReport::setPos(long px, long py) {
  // Leaves lineNumber and linesLeft as they were, so footer room is still judged by the old count.
  x = px;
  y = py;
  return 0;
}

void KLVReport::drawAt(long px, long py, const char* text, size_t length) {
  if (surface() && length) surface()->drawText(px, py, IString(text, length));
}

int KLVReport::printLine(const char* text, unsigned int column) {
  if (int rc = textChecks()) return rc;
  moveDown(1);
  x = leftMargin + static_cast<long>(column) * averageCharWidth();
  if (text) drawAt(x, y, text, std::strlen(text));
  x = leftMargin;
  return 0;
}

// Each pass takes the text up to the next break. Two breaks in a row leave an empty line, a break
// at the very end adds none, and an empty text prints nothing.
int KLVReport::printText(const char* text, unsigned int column) {
  pmassert(text != nullptr);
  if (!text) return 0;
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !isBreak(rest[end])) ++end;
    if (int rc = textChecks()) return rc;
    moveDown(1);
    drawAt(leftMargin + static_cast<long>(column) * averageCharWidth(), y, rest.data(), end);
    x = leftMargin;
    if (end < rest.size()) {
      // CR LF is one break.
      end += (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ? 2 : 1;
    }
    rest.remove_prefix(end);
  }
  return 0;
}

int KLVReport::printCenteredLine(const char* text, unsigned int lineFlags) {
  if (int rc = textChecks()) return rc;
  moveDown(1);
  if (text && *text && surface()) {
    long width = surface()->textWidth(text);
    x = (printer->pageWidth - width) / 2;
    drawAt(x, y, text, std::strlen(text));
    if (lineFlags & 0x01) surface()->drawLine(x, y, x + width, y, 2);
  }
  x = leftMargin;
  return 0;
}

// Fills lines with whole words measured on the surface. The first piece goes on the current line
// without a step down, so the caller sets y beforehand. An indent of 0 falls back to leftMargin
// for the first line and to the first indent for the others.
int KLVReport::printTextWithWordWrap(const char* text, unsigned long firstIndent, unsigned long continueIndent,
                                     unsigned long paragraphIndent) {
  pmassert(text != nullptr);
  if (!text) return 0;
  long first = firstIndent ? static_cast<long>(firstIndent) : leftMargin;
  long cont = continueIndent ? static_cast<long>(continueIndent) : first;
  long para = paragraphIndent ? static_cast<long>(paragraphIndent) : first;
  std::string_view rest(text);
  long pieceX = first;
  bool firstPiece = true;
  while (!rest.empty()) {
    if (int rc = textChecks()) return rc;
    if (!firstPiece) moveDown(1);
    firstPiece = false;
    long room = printer->pageWidth - rightMargin - pieceX;
    // The longest run of whole words that fits; the first word always goes.
    size_t accepted = 0, pos = 0;
    while (true) {
      while (pos < rest.size() && rest[pos] == ' ') ++pos;
      size_t wordEnd = pos;
      while (wordEnd < rest.size() && rest[wordEnd] != ' ' && !isBreak(rest[wordEnd])) ++wordEnd;
      // Measured from the start of the piece, spaces included: in a room of 500, widths 180, 390
      // and 560 accept two words.
      long width = surface() ? surface()->textWidth(IString(rest.data(), wordEnd)) : 0;
      // A word wider than the room has to be taken whole, or the outer loop would never get past
      // it.
      if (accepted == 0 && width >= room) {
        accepted = wordEnd;
        break;
      }
      if (width >= room) break;
      accepted = wordEnd;
      pos = wordEnd;
      if (wordEnd >= rest.size() || isBreak(rest[wordEnd])) break;
    }
    drawAt(pieceX, y, rest.data(), accepted);
    x = leftMargin;
    rest.remove_prefix(accepted);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    bool lineBreak = false;
    if (!rest.empty() && rest.front() == '\r') {
      rest.remove_prefix(1);
      lineBreak = true;
    }
    if (!rest.empty() && rest.front() == '\n') {
      rest.remove_prefix(1);
      lineBreak = true;
    }
    pieceX = lineBreak ? para : cont;
  }
  return 0;
}

// Places text on the grid only: there is no page break or abort check, and x, y and the line count
// stay unchanged.
int KLVReport::expandAndPrint(unsigned long column, unsigned long row, const char* format, const KLVExpandArgs& args) {
  KLVString out;
  ExpandString(0, EXPAND_STRING, out, format ? format : "", args);
  size_t n = IText::cutLength(std::string_view(out.c_str(), out.length()), EXPAND_BUFFER - 1);
  long px = (static_cast<long>(column) + gridColumnOffset) * gridUnit + gridOriginX;
  // gridFromTop counts rows downward: with offsets and origin 0, row 3 at gridUnit 100 on a page
  // of 2970 lies at 2670, otherwise at 300.
  long py = gridFromTop ? gridOriginY + printer->pageHeight - (static_cast<long>(row) - gridRowOffset) * gridUnit
                        : (static_cast<long>(row) + gridRowOffset) * gridUnit + gridOriginY;
  drawAt(px, py, out.c_str(), n);
  return 0;
}
