/*
 * Lists the print queues, resolves their papers, and draws pages either into a print job or into
 * one QPicture per page for a preview. Callers give places in 0.1 mm from the page's foot, and
 * Impl::at turns them into device pixels. A document runs from begin() through drawing and
 * newPage() to end() or abort(); outside that span the painter is inactive and drawing calls do
 * nothing. Text is measured at one fixed resolution, apart from the device drawn on. A PDF job is
 * normally spooled to a temporary file that end() copies to its target.
 */
#include "iprinter.h"
#include "ijobprops.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QListWidget>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <QLocale>
#include <fcntl.h>
#include <sys/stat.h>
#include <langinfo.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <cmath>
#include <cstdint>
#include <optional>

#include "icupsqueue.h"
#include "ipagerecord.h"
#include "iwindow.h"

namespace {

// Guards both variables below.
QMutex testQueuesMutex;
// Set but empty means a system without queues; not set means the real queues are used.
std::optional<std::vector<IPrintQueue>> testQueues;
IString testDefault;

QString qs(const IString& s) { return QString::fromUtf8(s.c_str(), static_cast<int>(s.length())); }
IString is(const QString& s) { return IString(s.toUtf8().toStdString()); }

// The PDF queue offers the common paper sizes.
const QPageSize::PageSizeId pdfForms[] = {QPageSize::Letter, QPageSize::Legal, QPageSize::Executive,
                                          QPageSize::A4, QPageSize::A5, QPageSize::B5};

IPrintQueue pdfQueue() {
  IPrintQueue q;
  q.name = IPrintQueues::pdfQueueName;
  q.description = "Print to PDF file";
  q.driver = "PDF";
  q.printers = "PDF";
  q.isPdf = true;
  return q;
}

// The paper of the print-to-file queue: the locale's (LC_PAPER), else the one
// of its measurement system; never a printer's, which is another device.
QPageSize systemPaper() {
#ifdef __GLIBC__
  // The locale's paper in millimetres, which the C library gives as numbers.
  const auto millimetres = [](nl_item item) {
    // For these items the C library returns the number itself in place of a pointer to text, so
    // the pointer's value is read and never followed.
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(nl_langinfo(item)));
  };
  const unsigned width = millimetres(_NL_PAPER_WIDTH), height = millimetres(_NL_PAPER_HEIGHT);
  if (width > 0 && height > 0 && width < 10000 && height < 10000) {
    // The locale gives whole millimetres, so the match has to be fuzzy: 216 x 279 is to find
    // Letter, which is 215.9 x 279.4.
    QPageSize paper(QSizeF(width, height), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    if (paper.isValid()) return paper;
  }
#endif
  return QPageSize(QLocale::system().measurementSystem() == QLocale::MetricSystem ? QPageSize::A4 : QPageSize::Letter);
}

// The names people know the common papers by; others keep the driver's name.
QString knownName(const QPageSize& size) {
  switch (size.id()) {
    case QPageSize::Letter: return "Letter";
    case QPageSize::Legal: return "Legal";
    case QPageSize::Executive:
    case QPageSize::ExecutiveStandard: return "Executive";
    case QPageSize::Tabloid: return "Tabloid";
    case QPageSize::Ledger: return "Ledger";
    case QPageSize::A3: return "A3";
    case QPageSize::A4: return "A4";
    case QPageSize::A5: return "A5";
    case QPageSize::A6: return "A6";
    case QPageSize::B4: return "B4";
    case QPageSize::B5: return "B5";
    case QPageSize::Envelope10: return "Envelope #10";
    case QPageSize::EnvelopeDL: return "Envelope DL";
    case QPageSize::EnvelopeC5: return "Envelope C5";
    case QPageSize::EnvelopeC4: return "Envelope C4";
    case QPageSize::EnvelopeC6: return "Envelope C6";
    case QPageSize::EnvelopeMonarch: return "Envelope Monarch";
    default: return size.name();
  }
}

// The queue's papers, one of each size: of two keys for one sheet (a driver's
// "AnsiA" and "Letter") the common one.
QList<QPageSize> queuePapers(const IPrintQueue& queue) {
  QList<QPageSize> result;
  for (const QPageSize& s : QPrinterInfo::printerInfo(qs(queue.name)).supportedPageSizes()) {
    bool kept = false;
    // Custom papers share one id whatever their size, so they are not compared and each is kept.
    for (QPageSize& held : result)
      if (s.id() != QPageSize::Custom && held.id() == s.id()) {
        // The paper with Qt's standard key replaces the one held, which keeps its place in the
        // list.
        if (s.key() == QPageSize::key(s.id())) held = s;
        kept = true;
        break;
      }
    if (!kept) result.push_back(s);
  }
  return result;
}

// Text is measured at one resolution whatever the surface, so that the preview
// and the printed job lay out their pages alike (hinting, which follows the
// device, is off for the same reason).
constexpr int layoutDotsPerMetre = 47244;   // 1200 dpi
// About 4.72 layout pixels make 0.1 mm; measured lengths are divided by this, so an advance of
// 472.44 pixels comes to 100, or 10 mm.
constexpr double layoutPxPerTenthMm = layoutDotsPerMetre / 10000.0;

QFontMetricsF layoutMetrics(const QFont& font) {
  // Only the image's resolution matters, so one pixel is enough. Each thread makes its own once
  // and keeps it.
  thread_local QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(layoutDotsPerMetre);
    image.setDotsPerMeterY(layoutDotsPerMetre);
    return image;
  }();
  return QFontMetricsF(font, &device);
}

// An empty or unknown form falls back to the default paper: systemPaper() for the PDF queue, the
// printer's own for others.
QPageSize pageSizeFor(const IPrintQueue& queue, const IString& form) {
  if (!form.length()) return queue.isPdf ? systemPaper() : QPrinterInfo::printerInfo(qs(queue.name)).defaultPageSize();
  if (queue.isPdf) {
    for (auto id : pdfForms)
      if (is(QPageSize::key(id)) == form) return QPageSize(id);
    return systemPaper();
  }
  // Searches the printer's full list and not queuePapers(), so a key that was dropped there as a
  // duplicate still finds its paper.
  for (const QPageSize& s : QPrinterInfo::printerInfo(qs(queue.name)).supportedPageSizes())
    if (is(s.key()) == form) return s;
  return QPrinterInfo::printerInfo(qs(queue.name)).defaultPageSize();
}

QString queueTitle(const IPrintQueue& queue) { return qs(queue.description.length() ? queue.description : queue.name); }

}  // namespace

std::vector<IPrintQueue> IPrintQueues::queues() {
  {
    // The lock is held for this block only, not while the system's printers are listed.
    QMutexLocker lock(&testQueuesMutex);
    if (testQueues) return *testQueues;
  }
  std::vector<IPrintQueue> result;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    IPrintQueue q;
    q.name = is(info.printerName());
    q.description = is(info.description());
    q.driver = is(info.makeAndModel());
    q.printers = q.name;
    result.push_back(q);
  }
  // The PDF queue comes last and is there even when the system has no printer.
  result.push_back(pdfQueue());
  return result;
}

bool IPrintQueues::serverAnswers() {
  {
    QMutexLocker lock(&testQueuesMutex);
    if (testQueues) return true;
  }
  return ICupsQueue::schedulerAnswers();
}

IString IPrintQueues::defaultQueueName() {
  {
    QMutexLocker lock(&testQueuesMutex);
    if (testQueues) return testDefault;
  }
  return is(QPrinterInfo::defaultPrinterName());
}

void IPrintQueues::setTestQueues(const std::vector<IPrintQueue>* queues, const IString& defaultName) {
  QMutexLocker lock(&testQueuesMutex);
  if (queues)
    testQueues = *queues;
  else
    testQueues.reset();
  testDefault = defaultName;
}

std::vector<IString> IPrintQueues::forms(const IPrintQueue& queue) {
  std::vector<IString> result;
  if (queue.isPdf) {
    for (auto id : pdfForms) result.push_back(is(QPageSize::key(id)));
    return result;
  }
  for (const QPageSize& s : queuePapers(queue)) result.push_back(is(s.key()));
  // A printer that reports no papers still offers Letter, which keeps the list from being empty.
  if (result.empty()) result.push_back(is(QPageSize::key(QPageSize::Letter)));
  return result;
}

IString IPrintQueues::formDisplayName(const IPrintQueue& queue, const IString& form) {
  if (queue.isPdf) {
    for (auto id : pdfForms)
      if (is(QPageSize::key(id)) == form) return is(knownName(QPageSize(id)));
    return form;
  }
  for (const QPageSize& s : QPrinterInfo::printerInfo(qs(queue.name)).supportedPageSizes())
    if (is(s.key()) == form) return is(knownName(s));
  return form;
}

bool IPrintQueues::supportsCopies(const IPrintQueue& queue) {
  {
    QMutexLocker lock(&testQueuesMutex);
    if (testQueues) return false;
  }
  // The PDF queue is ruled out first, so CUPS is not asked about it.
  return !queue.isPdf && ICupsQueue::state(queue.name).copies;
}

void IPrintQueues::pageSize(const IPrintQueue& queue, const IString& form, long& width, long& height) {
  // With no margins the paint rectangle is the whole sheet, in upright position. Letter, 215.9 x
  // 279.4 mm, gives 2159 x 2794.
  QPageLayout layout(pageSizeFor(queue, form), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
  QRectF r = layout.paintRect(QPageLayout::Millimeter);
  width = std::lround(r.width() * 10);
  height = std::lround(r.height() * 10);
}

void IPrintQueues::displayPixelsPerMeter(long& x, long& y) {
  ISize s = IWindow::pixelsPerMeter();
  x = s.width();
  y = s.height();
}

// ---------------------------------------------------------------------------

void IListWindow::fill(unsigned long handle, const std::vector<IString>& texts) {
  IWindow* w = IWindow::windowWithHandle(handle);
  if (!w || !w->widget()) return;
  if (auto* box = qobject_cast<QComboBox*>(w->widget())) {
    box->clear();
    for (const IString& t : texts) box->addItem(qs(t));
    // A combo box selects its first item by itself when filled, so the selection is taken away
    // again.
    box->setCurrentIndex(-1);
  } else if (auto* list = qobject_cast<QListWidget*>(w->widget())) {
    list->clear();
    for (const IString& t : texts) list->addItem(qs(t));
    list->setCurrentRow(-1);
  }
}

void IListWindow::select(unsigned long handle, int row) {
  IWindow* w = IWindow::windowWithHandle(handle);
  if (!w || !w->widget()) return;
  if (auto* box = qobject_cast<QComboBox*>(w->widget()))
    box->setCurrentIndex(row);
  else if (auto* list = qobject_cast<QListWidget*>(w->widget()))
    list->setCurrentRow(row);
}

int IListWindow::selected(unsigned long handle) {
  IWindow* w = IWindow::windowWithHandle(handle);
  if (!w || !w->widget()) return -1;
  if (auto* box = qobject_cast<QComboBox*>(w->widget())) return box->currentIndex();
  if (auto* list = qobject_cast<QListWidget*>(w->widget())) {
    auto items = list->selectedItems();
    // A list can have a current row with nothing selected; a selected row goes first and the
    // current row, possibly -1, stands in for it.
    return items.isEmpty() ? list->currentRow() : list->row(items.first());
  }
  return -1;
}

// ---------------------------------------------------------------------------

struct IPageSurface::Impl {
  std::unique_ptr<QPrinter> printer;
  std::vector<std::unique_ptr<QPicture>> pictures;   // preview
  // Declared after the printer and the pictures, so it is destroyed before the devices it may draw
  // on.
  QPainter painter;
  QFont font;
  double pxPerTenthMm = 1;   // device pixels per 0.1 mm
  long width = 0, height = 0;
  long ppmX = 0, ppmY = 0;
  bool preview = false;
  bool started = false;
  int page = 1;        // the page being drawn
  IString face;        // the font as given, for the page recorder
  long faceSize = 0;
  IPrintQueue queue;   // a job's
  IString outputFile;  // the PDF file a print-to-file job writes
  QString spoolFile;   // where that job's PDF is made before it is written there
  IString failure, notice;
  bool cupsQueue = false;   // a job the scheduler was asked about

  QPaintDevice* device() { return preview ? static_cast<QPaintDevice*>(pictures.back().get()) : printer.get(); }
  // Device y runs down from the top, so y is taken from the height. On a page 2794 high at 1200
  // dpi, (254, 2540) becomes 254 units right and 254 down, or pixel (1200, 1200).
  QPointF at(long x, long y) const { return QPointF(x * pxPerTenthMm, (height - y) * pxPerTenthMm); }

  void startPicture() {
    pictures.push_back(std::make_unique<QPicture>());
    painter.begin(pictures.back().get());
    // A painter begins each picture with default settings, so the current font has to be set
    // again.
    painter.setFont(font);
    painter.setPen(Qt::black);
  }
};

IPageSurface::IPageSurface(const IPrintQueue& queue, const IString& form, int copies, const IString& documentName,
                           const IString& outputFile, const IJobProperties* job)
    : d_(std::make_unique<Impl>()) {
  d_->queue = queue;
  if (queue.isPdf) {
    d_->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    d_->printer->setOutputFormat(QPrinter::PdfFormat);
    // The PDF is made apart and written to its file at the end, where every
    // failed write is seen (a full disk, a folder that refuses it).
    d_->outputFile = outputFile;
    // Opening the file creates it under a unique name. It must outlast this object, which ends
    // with the block, so automatic removal is off, and end() or the destructor removes it. If it
    // cannot be made, the printer writes straight to the output file.
    QTemporaryFile spool(QDir::tempPath() + "/quorvale-print-XXXXXX.pdf");
    spool.setAutoRemove(false);
    if (spool.open()) d_->spoolFile = spool.fileName();
    d_->printer->setOutputFileName(d_->spoolFile.isEmpty() ? qs(outputFile) : d_->spoolFile);
  } else {
    d_->printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(qs(queue.name)), QPrinter::HighResolution);
  }
  d_->printer->setDocName(qs(documentName));
  // The job's count replaces the argument only when above 1: copies 3 with a job count of 1 stays
  // 3.
  if (job && job->copies > 1) copies = job->copies;
  d_->printer->setCopyCount(copies > 0 ? copies : 1);
  // A form passed by the caller goes before the job's form; if both are empty, the queue's default
  // paper is used.
  d_->printer->setPageSize(pageSizeFor(queue, form.length() || !job ? form : job->form));
  if (job) {
    d_->printer->setPageOrientation(job->landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    d_->printer->setDuplex(job->duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
  }
  // Every device draws on the whole sheet, as the preview lays it out: a
  // queue's own margins would move and shrink the page, so that its breaks and
  // label cells differ from the preview's and the other devices'.
  d_->printer->setFullPage(true);
  d_->printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  // Read after paper, orientation and margins are set, since each of them changes the rectangle:
  // Letter in landscape gives 2794 x 2159.
  QRectF r = d_->printer->pageLayout().paintRect(QPageLayout::Millimeter);
  d_->width = std::lround(r.width() * 10);
  d_->height = std::lround(r.height() * 10);
  int dpi = d_->printer->resolution();
  // An inch is 254 units of 0.1 mm, so 1200 dpi gives about 4.72 pixels per unit and 47244 pixels
  // per metre.
  d_->pxPerTenthMm = dpi / 254.0;
  d_->ppmX = d_->ppmY = std::lround(dpi / 0.0254);
}

IPageSurface::IPageSurface(long pageWidth, long pageHeight) : d_(std::make_unique<Impl>()) {
  d_->preview = true;
  d_->width = pageWidth;
  d_->height = pageHeight;
  IPrintQueues::displayPixelsPerMeter(d_->ppmX, d_->ppmY);
  // Stands in when the display reports no resolution; 3780 pixels per metre are about 96 per inch.
  if (d_->ppmX <= 0) d_->ppmX = d_->ppmY = 3780;
  // A picture's painter works at the default logical resolution.
  QPicture probe;
  d_->pxPerTenthMm = probe.logicalDpiX() / 254.0;
}

IPageSurface::~IPageSurface() {
  // The painter has to end while its device still exists.
  if (d_->painter.isActive()) d_->painter.end();
  // Still set only when end() did not get to deal with the spool file, as after abort().
  if (!d_->spoolFile.isEmpty()) QFile::remove(d_->spoolFile);
}

namespace {
// Takes the error number as an argument, so that errno is read before the texts are put together.
IString fileFailure(const IString& file, int error) {
  return IString("The report could not be written to '") + file + "': " + std::strerror(error) + ".";
}

// Writes the made PDF to its file; a file not written whole is removed.
bool writeOutput(const QString& from, const IString& to, IString& failure) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) {
    // A spool file that cannot be opened is reported as a missing file, under the name of the
    // target.
    failure = fileFailure(to, ENOENT);
    return false;
  }
  const QByteArray bytes = in.readAll();
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    failure = fileFailure(to, errno);
    return false;
  }
  int error = 0;
  // A write may take only part of the bytes: if 4096 of 10000 are taken, the next one starts at
  // 4096. An interrupted write is tried again and another error ends the loop.
  for (qsizetype at = 0; at < bytes.size() && !error;) {
    const ssize_t n = ::write(fd, bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
    if (n > 0) at += n;
    else if (n < 0 && errno != EINTR) error = errno;
  }
  // Some targets, such as pipes, cannot be synced and answer EINVAL; that does not count as a
  // failure.
  if (!error && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
  struct stat info {};
  // Asked while the descriptor is open; the removal below depends on it.
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // Closing can bring up a late write error, but an earlier one is the one reported.
  if (::close(fd) != 0 && !error) error = errno;
  if (!error) return true;
  // Only a file of its own is taken away again, never a device it was written to.
  if (regular) ::unlink(to.c_str());
  failure = fileFailure(to, error);
  return false;
}
}  // namespace

// A preview starts its first picture and cannot be refused. A job first checks its target, the PDF
// file or the CUPS queue, so that failure() can name the reason, and only then begins painting on
// the printer.
bool IPageSurface::begin() {
  if (d_->preview) {
    d_->startPicture();
    d_->started = true;
    return true;
  }
  d_->failure = d_->notice = IString();
  const IString title = is(queueTitle(d_->queue));
  if (d_->queue.isPdf && d_->outputFile.length()) {
    // A file that cannot be written is told before anything is drawn; the test leaves no file behind.
    std::error_code ec;
    const bool existed = std::filesystem::exists(d_->outputFile.std(), ec);
    // Opened without O_TRUNC, so a file already there keeps its contents if the job is dropped
    // later.
    const int fd = ::open(d_->outputFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      d_->failure = fileFailure(d_->outputFile, errno);
      return false;
    }
    ::close(fd);
    if (!existed) ::unlink(d_->outputFile.c_str());
  } else if (!d_->queue.isPdf) {
    const ICupsQueue::State state = ICupsQueue::state(d_->queue.name);
    // Remembered for end(), which asks CUPS about the job only for a queue CUPS knows.
    d_->cupsQueue = state.known;
    if (state.known && !state.accepting) {
      d_->failure = IString("The printer '") + title + "' is not accepting jobs.  The report has not been printed.";
      return false;
    }
    // A stopped queue still takes jobs, so this sets a notice and the job goes on.
    if (state.known && state.stopped)
      d_->notice = IString("The printer '") + title +
                   "' is stopped.  The report waits in its queue until the printer is started again.";
  }
  d_->started = d_->painter.begin(d_->printer.get());
  if (d_->started) d_->painter.setPen(Qt::black);
  return d_->started;
}

void IPageSurface::newPage() {
  if (!d_->started) return;
  if (d_->preview) {
    // The picture is complete only once its painter has ended; startPicture() then begins the next
    // with the same font. A printer keeps one painter for the whole job.
    d_->painter.end();
    d_->startPicture();
  } else {
    d_->printer->newPage();
    // A clip belongs to a place on the page it was set for.
    d_->painter.setClipping(false);
  }
  ++d_->page;
}

bool IPageSurface::end() {
  if (!d_->started) return false;
  // Cleared first, so that a second end() or a later abort() does nothing.
  d_->started = false;
  // Ending the painter finishes the PDF in the spool file, so the copy must come after it.
  bool ended = d_->painter.end();
  if (d_->preview) return ended;
  if (d_->queue.isPdf && !d_->spoolFile.isEmpty()) {
    if (ended) ended = writeOutput(d_->spoolFile, d_->outputFile, d_->failure);
    // Removed whether or not the copy succeeded; the cleared name tells the destructor that
    // nothing is left to do.
    QFile::remove(d_->spoolFile);
    d_->spoolFile.clear();
  } else if (d_->cupsQueue) {
    // The window system hands the job to CUPS as the painter ends, on this thread.
    const IString refused = ICupsQueue::lastJobError();
    if (refused.length()) {
      d_->failure = IString("The printer '") + is(queueTitle(d_->queue)) + "' did not take the report: " + refused;
      ended = false;
    }
  }
  return ended;
}

void IPageSurface::abort() {
  if (!d_->started) return;
  d_->started = false;
  // The printer is aborted before the painter ends, because ending the painter would otherwise
  // complete the job. A preview has no printer, and its pictures stay.
  if (!d_->preview) d_->printer->abort();
  if (d_->painter.isActive()) d_->painter.end();
}

const IString& IPageSurface::failure() const { return d_->failure; }
const IString& IPageSurface::notice() const { return d_->notice; }

long IPageSurface::pageWidth() const { return d_->width; }
long IPageSurface::pageHeight() const { return d_->height; }

void IPageSurface::pixelsPerMeter(long& x, long& y) const {
  x = d_->ppmX;
  y = d_->ppmY;
}

// Ignores case and tests for fixed-width names first, so a name with both "mono" and "roman"
// becomes Liberation Mono. A name that fits neither test, such as "Helv", becomes Liberation Sans.
IString IPageSurface::familyFor(const IString& face) {
  QString f = qs(face).toLower();
  if (f.startsWith("courier") || f.contains("mono") || f.startsWith("system monospaced")) return "Liberation Mono";
  if (f.startsWith("times") || f.startsWith("tms rmn") || f.contains("roman") || f.contains("serif"))
    return "Liberation Serif";
  return "Liberation Sans";
}

IFontMetrics IPageSurface::setFont(const IString& face, long heightTenths, long widthTenths) {
  QFont font(qs(familyFor(face)));
  QString f = qs(face).toLower();
  font.setBold(f.contains("bold"));
  font.setItalic(f.contains("italic"));
  // A height of 105 is 10.5 points; zero or less gives 12 points.
  font.setPointSizeF(heightTenths > 0 ? heightTenths / 10.0 : 12.0);
  font.setHintingPreference(QFont::PreferNoHinting);
  // The stretch is a percentage of the normal width: width 80 at height 100 gives 80. Without a
  // width, or with equal values, the font keeps its own proportions.
  if (widthTenths > 0 && heightTenths > 0 && widthTenths != heightTenths)
    font.setStretch(static_cast<int>(widthTenths * 100 / heightTenths));
  // Kept for textWidth() and for the pictures of later pages, so a font can be set while nothing
  // is being painted.
  d_->font = font;
  d_->face = face;
  d_->faceSize = heightTenths;
  if (d_->painter.isActive()) d_->painter.setFont(font);
  const QFontMetricsF m = layoutMetrics(font);
  const double k = layoutPxPerTenthMm;
  IFontMetrics r;
  r.averageCharWidth = std::lround(m.averageCharWidth() / k);
  r.ascent = std::lround(m.ascent() / k);
  r.descent = std::lround(m.descent() / k);
  // Rounded once from the exact sum, so it can differ from the rounded parts: 30.4 + 8.4 gives 39,
  // though ascent 30 and descent 8 make 38.
  r.lineHeight = std::lround((m.leading() + m.ascent() + m.descent()) / k);
  return r;
}

long IPageSurface::textWidth(const IString& text) const {
  // Uses the layout resolution and not the painter's, so that a line breaks at the same word in
  // the preview and in print.
  return std::lround(layoutMetrics(d_->font).horizontalAdvance(qs(text)) / layoutPxPerTenthMm);
}

void IPageSurface::drawText(long x, long y, const IString& text) {
  if (!d_->painter.isActive()) return;
  d_->painter.drawText(d_->at(x, y), qs(text));
  // The recorder gets the caller's coordinates and font values, not device pixels.
  if (IPageRecorder::isRecording()) IPageRecorder::record({d_->page, x, y, d_->face, d_->faceSize, text});
}

void IPageSurface::drawLine(long x1, long y1, long x2, long y2, long width) {
  if (!d_->painter.isActive()) return;
  QPen pen(Qt::black);
  // Qt draws a pen of width 0 one pixel wide, so a zero width still gives a line.
  pen.setWidthF(width * d_->pxPerTenthMm);
  d_->painter.setPen(pen);
  d_->painter.drawLine(d_->at(x1, y1), d_->at(x2, y2));
  // Text is drawn with the pen too, so the plain black one is put back.
  d_->painter.setPen(Qt::black);
}

void IPageSurface::setClip(long left, long bottom, long right, long top) {
  if (!d_->painter.isActive()) return;
  // The rectangle's upper left corner on the device is (left, top) after the flip in at();
  // normalizing also accepts edges given in reverse order.
  d_->painter.setClipRect(QRectF(d_->at(left, top), d_->at(right, bottom)).normalized());
}

void IPageSurface::clearClip() {
  if (d_->painter.isActive()) d_->painter.setClipping(false);
}

// Stays 0 for a print job, so writePagePng() and drawPage() return false there.
int IPageSurface::pageCount() const { return static_cast<int>(d_->pictures.size()); }

bool IPageSurface::writePagePng(int page, const IString& path) const {
  if (page < 1 || page > pageCount()) return false;
  const QPicture& pic = *d_->pictures[page - 1];
  QImage image(static_cast<int>(d_->width * d_->pxPerTenthMm), static_cast<int>(d_->height * d_->pxPerTenthMm),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.drawPicture(0, 0, pic);
  // The painter has to let go of the image before it is saved.
  p.end();
  return image.save(qs(path), "PNG");
}

bool IPageSurface::drawPage(int page, QPainter& p, double scale) const {
  if (page < 1 || page > pageCount()) return false;
  // Replayed into an image of the recorded resolution first: a picture played
  // straight onto a widget follows the widget's resolution, not the page's.
  QImage image(static_cast<int>(d_->width * d_->pxPerTenthMm), static_cast<int>(d_->height * d_->pxPerTenthMm),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter ip(&image);
  ip.drawPicture(0, 0, *d_->pictures[page - 1]);
  ip.end();
  // The caller's painter gets its own settings back after the smoothing hint.
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // At scale 0.4 a page of 2159 x 2794 covers 863.6 x 1117.6 painter units from the origin.
  p.drawImage(QRectF(0, 0, d_->width * scale, d_->height * scale), image);
  p.restore();
  return true;
}

double IPageSurface::pictureUnitsPerTenthMm() const { return d_->pxPerTenthMm; }
