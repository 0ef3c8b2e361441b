/*
 * Chooses a print queue, keeps its job properties and forms, and prepares the surface a report is
 * drawn on. loadPrinterList sorts the queues, and setPrinter picks one and copies its names into
 * fixed fields; later steps find the queue again through queueName. For a real print,
 * createDeviceContext makes the surface and createPS then takes the page size from it.
 * askOutputFile has to run before that, because the surface is given the output name when it is
 * made, and outputFileDone clears the name afterwards.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "ifiledlg.h"
#include "imsgbox.h"
#include "iwindow.h"
#include "klvdefs.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "print.h"

namespace {

constexpr unsigned long MSG_NO_PRINTERS = 1125;

// Copies text into a fixed buffer, never splitting a character; the rest is zero.
void copyField(char* buffer, size_t size, std::string_view text) {
  // One byte is held back so that a zero ends the text even when it fills the buffer.
  size_t n = IText::cutLength(text, size - 1);
  std::memset(buffer, 0, size);
  std::memcpy(buffer, text.data(), n);
}

// The result points into text, so the caller must keep that text alive. With ';' as stop,
// "laser;draft" gives "laser"; without a stop character the whole text comes back.
std::string_view upTo(std::string_view text, char stop) {
  size_t at = text.find(stop);
  return at == std::string_view::npos ? text : text.substr(0, at);
}

IWindow* mainWindow() {
  KLVProgram* program = KLVGetProgram();
  return program ? program->getMainWindow() : nullptr;
}

}  // namespace

KLVPrinter::KLVPrinter(const char* printerName, const char* formName, unsigned int flags) {
  if (flags & KLVPRT_SCREEN) {
    // A screen printer looks up no queue, so the queue fields stay unset.
    screen = 1;
    return;
  }
  status = setPrinter(printerName, formName, 0, flags);
}

KLVPrinter::~KLVPrinter() {
  delete hdcPrinter;
}

// The pointer leads into queueList and is good only until loadPrinterList replaces the list.
const IPrintQueue* KLVPrinter::selectedQueue() const {
  int i = queueIndex(queueName);
  return i < 0 ? nullptr : &queueList[i];
}

int KLVPrinter::changeJobProperties(unsigned long listWindow) {
  if (!haveQueueList_ && loadPrinterList(0, nullptr, 0) != 0) return RC_FAILED;
  const int row = IListWindow::selected(listWindow);
  if (row < 0 || row >= static_cast<int>(queueList.size())) return RC_FAILED;
  const IPrintQueue& queue = queueList[static_cast<size_t>(row)];
  // The window that holds the list owns the dialog: it waits while the dialog is open.
  IWindow* list = IWindow::windowWithHandle(listWindow);
  IWindow* owner = list && list->frameWindow() ? list->frameWindow() : mainWindow();
  if (!IEditJobProperties(owner, queue)) return RC_FAILED;
  // Makes the next setPrinter run in full even for the queue already selected, which would
  // otherwise return early and leave the page size as it was.
  jobPropertiesChanged = 1;
  driverData = IPrintQueues::jobProperties(queue);
  // The properties are kept with the name of their queue, so that setPrinter hands them back to
  // that queue and no other.
  driverDataQueue = queue.name;
  haveDriverData = 1;
  return 0;
}

// Names are searched in full before descriptions. If one queue is described as "B" and another is
// named "B", looking up "B" finds the named one, wherever the two stand in the list.
int KLVPrinter::queueIndex(const char* name) const {
  if (!name || !*name) return -1;
  for (size_t i = 0; i < queueList.size(); ++i)
    if (queueList[i].name == name) return static_cast<int>(i);
  // The lists show a queue by its description: that text names it too.
  for (size_t i = 0; i < queueList.size(); ++i)
    if (queueList[i].description.length() && queueList[i].description == name) return static_cast<int>(i);
  return -1;
}

int KLVPrinter::loadPrinterList(unsigned long listWindow, const char* selectName, unsigned int flags) {
  queueList = IPrintQueues::queues();
  queueCount = queueList.size();
  // Stays false when no queue was found, so a later setPrinter asks for the queues again.
  haveQueueList_ = queueCount != 0;
  if (queueCount == 0) return RC_NO_PRINT_QUEUE;
  // Byte-wise, case-sensitive, on unsigned bytes (std::string's order).
  std::stable_sort(queueList.begin(), queueList.end(), [](const IPrintQueue& a, const IPrintQueue& b) {
    return std::string_view(a.description.c_str(), a.description.length()) <
           std::string_view(b.description.c_str(), b.description.length());
  });
  // The sort above is done without a window too, because row numbers of a list filled earlier are
  // used as indexes into queueList.
  if (!listWindow) return 0;
  const char* name = selectName ? selectName : queueName;
  std::vector<IString> rows;
  int select = -1;
  for (size_t i = 0; i < queueList.size(); ++i) {
    rows.push_back(queueList[i].description.length() ? queueList[i].description : queueList[i].name);
    if (select < 0 && queueList[i].name == name) select = static_cast<int>(i);
  }
  IListWindow::fill(listWindow, rows);
  // An unknown name falls back to the first row unless the caller wants to see that nothing
  // matched.
  if (select < 0 && !(flags & KLVPRT_KEEP_UNSELECTED)) select = 0;
  if (select >= 0) IListWindow::select(listWindow, select);
  return 0;
}

int KLVPrinter::loadFormList(unsigned long listWindow, const char* form, unsigned int flags) {
  const char* name = form ? form : formName;
  const IPrintQueue* queue = selectedQueue();
  // Without a selected queue the list is empty but still counts as loaded, so formExists then
  // refuses any non-empty name.
  formList = queue ? IPrintQueues::forms(*queue) : std::vector<IString>();
  numForms = formList.size();
  haveFormList_ = true;
  int found = -1;
  for (size_t i = 0; i < formList.size(); ++i)
    if (formList[i] == name) {
      found = static_cast<int>(i);
      break;
    }
  if (listWindow) {
    IListWindow::fill(listWindow, formList);
    if (found >= 0) {
      IListWindow::select(listWindow, found);
      return 0;
    }
    if (!(flags & KLVFORM_KEEP_UNSELECTED) && numForms) IListWindow::select(listWindow, 0);
    // The missing form is reported even though the first row may just have been selected in its
    // place.
    return (flags & KLVFORM_REPORT_MISSING) ? RC_FORM_MISSING : 0;
  }
  if (flags & KLVFORM_REPORT_MISSING) return found >= 0 ? 0 : RC_FORM_MISSING;
  return 0;
}

// An empty form name passes; otherwise the queue must offer exactly that form.
int KLVPrinter::formExists(const char* name) {
  if (!name || !*name) return 1;
  // One call both fills the list and answers the question; later calls search the list until
  // setPrinter drops it.
  if (!haveFormList_) return loadFormList(0, name, KLVFORM_REPORT_MISSING) == 0;
  for (const IString& f : formList)
    if (f == name) return 1;
  return 0;
}

// The queue comes from the selected row of listWindow, else from printerName, else from the system
// default, else it is the first in the list. A given window decides alone: without a usable row
// the call fails and printerName is not tried.
int KLVPrinter::setPrinter(const char* printerName, const char* form, unsigned long listWindow, unsigned int flags) {
  if (!haveQueueList_) {
    int rc = loadPrinterList(0, nullptr, 0);
    if (rc) {
      if (flags & KLVPRT_TELL_USER) KLVMsg::userMsg(MSG_NO_PRINTERS, KLVStyle::notice, mainWindow());
      return rc;
    }
  }

  int index = -1;
  bool substituted = false;
  if (listWindow) {
    index = IListWindow::selected(listWindow);
    pmassert(index != -1);
    if (index < 0 || index >= static_cast<int>(queueList.size())) return RC_FAILED;
  } else if (printerName && *printerName) {
    index = queueIndex(printerName);
    // The server is asked only when the name was not found and the user may be told; a silent
    // caller goes on to the default queue.
    if (index < 0 && (flags & KLVPRT_TELL_USER) && !IPrintQueues::serverAnswers()) {
      // Every queue of the server is missing then: another one is no choice of the user's.
      KLVMsg::userMsg(KLVString("The print server cannot be reached, so the printer '") + KLVString(printerName) +
                          "' cannot be used.  Nothing has been printed.",
                      KLVStyle::failure, mainWindow());
      return RC_PRINT_SERVER_DOWN;
    }
    if (index < 0) {
      if (flags & KLVPRT_TELL_USER) {
        // The name is shown as text, never interpreted.
        IString text = IString("Unable to find printer '") + printerName +
                       "'.  The system default printer will be used instead.";
        if (KLVMsg::userMsg(text, IMessageBox::okCancelButton | IMessageBox::warningIcon | IMessageBox::moveable,
                            mainWindow()) == IMessageBox::cancel)
          return RC_PRINTER_CANCELLED;
      }
      // Remembered to the end, where RC_PRINTER_DEFAULT_USED takes precedence over a missing form.
      substituted = true;
    }
  }
  if (index < 0) {
    IString def = IPrintQueues::defaultQueueName();
    std::string_view name = upTo(std::string_view(def.c_str(), def.length()), ';');
    index = queueIndex(std::string(name).c_str());
    // Index 0 exists here, because loadPrinterList reports an empty list as an error.
    if (index < 0) index = 0;
  }
  const IPrintQueue& queue = queueList[index];

  // The form is stored before the check for an unchanged queue, so a call with the same printer
  // and another form still changes formName.
  if (form && *form) {
    // Tries an equal name without regard to case, then a match at the beginning, then the queue's
    // first form. A queue without forms leaves formName empty.
    if (flags & KLVPRT_NEAREST_FORM) {
      std::string chosen;
      std::vector<IString> forms = IPrintQueues::forms(queue);
      for (const IString& f : forms)
        if (IText::compareNoCase(f.c_str(), form) == 0) {
          chosen = f.c_str();
          break;
        }
      if (chosen.empty())
        for (const IString& f : forms)
          if (IText::beginsNoCase(f.c_str(), form)) {
            chosen = f.c_str();
            break;
          }
      if (chosen.empty() && !forms.empty()) chosen = forms.front().c_str();
      copyField(formName, sizeof formName, chosen);
    } else {
      copyField(formName, sizeof formName, form);
    }
  }

  if (!jobPropertiesChanged && queue.name == queueName) {
    if (substituted) return RC_PRINTER_DEFAULT_USED;
    if (flags & KLVPRT_CHECK_FORM) return formExists(formName) ? RC_PRINTER_ALREADY_SELECTED : RC_FORM_MISSING;
    return RC_PRINTER_ALREADY_SELECTED;
  }

  jobPropertiesChanged = 0;
  // Properties held for this queue (changed in its dialog) go back to it first.
  if (haveDriverData && driverDataQueue == queue.name) IPrintQueues::setJobProperties(queue, driverData);
  driverData = IPrintQueues::jobProperties(queue);
  driverDataQueue = queue.name;
  haveDriverData = 1;
  // Only a null form clears the name kept from before; an empty text leaves it.
  if (!form) formName[0] = 0;
  formList.clear();
  numForms = 0;
  // The forms belonged to the queue before; formExists below loads those of the new one.
  haveFormList_ = false;
  // Must precede createDeviceContext, which finds the queue by this name.
  copyField(queueName, sizeof queueName, std::string_view(queue.name.c_str(), queue.name.length()));
  copyField(driverName, sizeof driverName, upTo(std::string_view(queue.driver.c_str(), queue.driver.length()), '.'));
  copyField(description, sizeof description, std::string_view(queue.description.c_str(), queue.description.length()));
  // The info context makes no surface; it works out the page size, so layout can start before
  // anything is printed.
  createDeviceContext(KLVPRT_INFO_CONTEXT);
  createPS(KLVPRT_INFO_CONTEXT);

  if (substituted) return RC_PRINTER_DEFAULT_USED;
  if ((flags & KLVPRT_CHECK_FORM) && !formExists(formName)) return RC_FORM_MISSING;
  return 0;
}

int KLVPrinter::createDeviceContext(long type, const char* jobName) {
  const IPrintQueue* queue = selectedQueue();
  if (type == KLVPRT_INFO_CONTEXT) {
    // The form named for the job, else the paper of the job properties.
    const IString form = formName[0] || !haveDriverData ? IString(formName) : driverData.form;
    if (queue) IPrintQueues::pageSize(*queue, form, pageWidth, pageHeight);
    // A landscape job turns the page: 210 by 297 becomes 297 by 210.
    if (haveDriverData && driverData.landscape) std::swap(pageWidth, pageHeight);
    return 0;
  }
  pmassert(queue);
  if (!queue) return RC_FAILED;
  // One surface is owned at a time: a new one replaces the last, and the destructor deletes what
  // remains.
  delete hdcPrinter;
  IString name = jobName ? IString(jobName) : IString(documentName);
  IString output = outputFileName;
  if (!output.length()) {
    // A file of the current directory named after the job: the job name may not
    // lead the file elsewhere.
    std::string file = name.length() ? name.c_str() : "report";
    for (char& c : file)
      if (c == '/') c = '_';
    // The job name "../a" becomes ".._a" and then "_._a", so the file is "_._a.pdf" in the current
    // directory.
    if (file[0] == '.') file[0] = '_';
    output = IString(file) + ".pdf";
  }
  hdcPrinter = new IPageSurface(*queue, formName, copies.value, name, output, haveDriverData ? &driverData : nullptr);
  return 0;
}

namespace {
// The folder the user last wrote a PDF file into, for the running program.
std::string& lastPdfFolder() {
  static std::string folder;
  return folder;
}
}  // namespace

int KLVPrinter::askOutputFile(const KLVString& reportName, IWindow* owner) {
  namespace fs = std::filesystem;
  const IPrintQueue* queue = selectedQueue();
  // 0 means there was nothing to ask: no PDF queue is selected, or a file name is already set.
  if (screen || !queue || !queue->isPdf || !outputFileName.isEmpty()) return 0;
  std::string name = reportName.isEmpty() ? std::string("Report") : reportName.std();
  for (char& c : name)
    if (c == '/') c = '_';
  if (name[0] == '.') name[0] = '_';
  std::error_code ec;
  // A folder that has gone since is no place to propose.
  const bool lastKept = !lastPdfFolder().empty() && fs::is_directory(lastPdfFolder(), ec);
  fs::path folder = lastKept ? fs::path(lastPdfFolder()) : fs::current_path(ec);
  IString path = IString((folder / (name + ".pdf")).string());
  // Answering no to the replace question asks again and proposes the name just refused.
  for (;;) {
    if (!IFileDialog::askSaveFileName(owner, "Print to PDF File", "PDF files (*.pdf)", path)) return RC_PRINTER_CANCELLED;
    fs::path chosen(path.std());
    // Added before the check for an existing file, so that the question concerns the file really
    // written: "march" is checked as "march.pdf", while "march.txt" stays as typed.
    if (chosen.extension().empty()) chosen += ".pdf";
    path = IString(chosen.string());
    if (!fs::exists(chosen, ec)) break;
    const IString question = IString("The file '") + path + "' already exists.  Do you want to replace it?";
    if (KLVMsg::userMsg(question, IMessageBox::yesNoButton | IMessageBox::warningIcon | IMessageBox::moveable, owner) ==
        IMessageBox::yes)
      break;
  }
  // Reached only with an accepted name, so a cancelled dialog leaves the remembered folder alone.
  lastPdfFolder() = fs::path(path.std()).parent_path().string();
  outputFileName = KLVString(path);
  return 1;
}

void KLVPrinter::outputFileDone(bool written, IWindow* owner) {
  if (written)
    KLVMsg::userMsg(IString("The report was written to '") + IString(outputFileName) + "'.", KLVStyle::notice, owner);
  // Cleared after a failure as well, so that the next report asks for its own file.
  outputFileName = KLVString();
}

int KLVPrinter::createPS(long type) {
  if (type == KLVPRT_INFO_CONTEXT) return 0;
  // A real context needs the surface from createDeviceContext first.
  if (!hdcPrinter) return RC_FAILED;
  // The surface's own size replaces the one worked out for the info context.
  pageWidth = hdcPrinter->pageWidth();
  pageHeight = hdcPrinter->pageHeight();
  return 0;
}

int KLVPrinter::getPixelsPerMeter(long& x, long& y) {
  // Until a surface exists the display's resolution is given, so a caller gets usable figures
  // before printing starts.
  if (screen || !hdcPrinter) {
    IPrintQueues::displayPixelsPerMeter(x, y);
    return 0;
  }
  hdcPrinter->pixelsPerMeter(x, y);
  return 0;
}
