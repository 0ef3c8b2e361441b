/*
 * Pages are recorded once through a screen printer and then browsed without printing again. The
 * frame's constructor builds the page view, the printer and the button bar, then posts a command
 * to itself, and that command makes the pages. Later commands change the report's pageToShow, and
 * paintWindow hands that page to the view. The report carries the shared state: pageToShow,
 * pagesPrinted and previewDrawn, the last of which must be set before anything is drawn or
 * browsed. The slider acts on the frame through a handler that is detached whenever a zoom change
 * would be unwelcome.
 */
#include "klvpreview.h"

#include "icontrol.h"
#include "iexcept.h"
#include "ihelp.h"
#include "ipageview.h"
#include "ipointer.h"
#include "iresid.h"
#include "islider.h"
#include "klvitemreport.h"
#include "klvprintthread.h"
#include "klvprog.h"
#include "klvprogram.h"

namespace {
// The bar's buttons use the CMD_ values as their window ids, so a press arrives in command() under
// the same number. ID_HELP_BUTTON is also the resource id of that button's bitmap.
enum : unsigned long {
  ID_PAGE_WINDOW = 19111,
  CMD_PRODUCE = 19112,
  ID_SLIDER = 19113,
  ID_SPACER = 19114,
  ID_BUTTON_BAR = 62,
  ID_PAGE_TEXT = 1223,
  CMD_FIRST = 1228,
  CMD_NEXT = 1229,
  CMD_PREVIOUS = 1230,
  CMD_LAST = 1231,
  CMD_QUIT = 2,
  CMD_HELP = 1202,
  ID_HELP_BUTTON = 1404,
};
constexpr long BASE_TICK = 3;
constexpr long MIN_WIDTH = 620, MIN_HEIGHT = 460;

// The shell's rectangle is replaced only when both its sides are too small, so 600 x 500 is kept.
// The replacement is centred: on a 1920 x 1080 screen the centre is 960, 540 and the origin
// becomes 650, 310.
IRectangle previewRect() {
  IRectangle r = IFrameWindow::nextShellRect();
  if (r.width() < MIN_WIDTH && r.height() < MIN_HEIGHT) {
    ISize screen = IWindow::screenSize();
    long cx = static_cast<long>(screen.width() * 0.5), cy = static_cast<long>(screen.height() * 0.5);
    r = IRectangle(IPoint(cx - MIN_WIDTH / 2, cy - MIN_HEIGHT / 2), ISize(MIN_WIDTH, MIN_HEIGHT));
  }
  return r;
}

// The bar is the parent, for layout, but the preview frame is the owner, because command events go
// to the owner.
IGraphicPushButton* graphicButton(unsigned long id, IWindow* bar, IWindow* owner, unsigned long bitmap) {
  return new IGraphicPushButton(id, bar, owner, IResourceId(bitmap));
}

}  // namespace

// ---------------------------------------------------------------------------

APreviewButtonBar::APreviewButtonBar(APrintPreviewWindow* preview)
    : ISetCanvas(ID_BUTTON_BAR, preview, preview), preview(preview) {
  setMargin(ISize(0, 0));
  setPad(ISize(0, 0));
  first = graphicButton(CMD_FIRST, this, preview, 63);
  previous = graphicButton(CMD_PREVIOUS, this, preview, 64);
  next = graphicButton(CMD_NEXT, this, preview, 65);
  last = graphicButton(CMD_LAST, this, preview, 66);
  quit = graphicButton(CMD_QUIT, this, preview, 68);
  // The slider is sized from the quit button, so that button must exist first.
  ISize q = quit->minimumSize();
  slider = new ISlider(ID_SLIDER, this, preview, 9, IRectangle(IPoint(0, 0), ISize(2 * q.width(), q.height())));
  slider->setMinimumSize(ISize(2 * q.width(), q.height()));
  spacer = new IStaticText(ID_SPACER, this, preview);
  pageText = new IStaticText(ID_PAGE_TEXT, this, preview);
  // Each control is deleted along with its window, so the bar needs no destructor for them.
  for (IWindow* w : std::initializer_list<IWindow*>{first, previous, next, last, quit, slider, spacer, pageText})
    w->setAutoDeleteObject(true);
  attachSlider();
}

void APreviewButtonBar::attachSlider() {
  slider->setChangeHandler([this](ISlider&) { zoomChanged(); });
}

void APreviewButtonBar::detachSlider() { slider->setChangeHandler(nullptr); }

// With a base tick of 3, tick 3 gives 1.0, tick 5 gives 1.5 and tick 0 gives 0.25. A base above 3
// would let the lowest tick reach a factor of zero or less.
void APreviewButtonBar::zoomChanged() {
  long offset = static_cast<long>(slider->armTickOffset()) - baseTick;
  float factor = 1.0f + static_cast<float>(offset) * 25.0f / 100.0f;
  preview->setZoom(factor, factor);
  lastTickOffset = offset;
}

void APreviewButtonBar::layoutTexts(APrintPreviewWindow* frame) {
  frame->addExtension(this, IFrameWindow::aboveClient);
  long h = first->minimumSize().height();
  spacer->setText(" ");
  ISize s = spacer->textExtent(" ");
  spacer->setMinimumSize(ISize(s.width(), h));
  // The width is reserved for four-digit page numbers, since showPageNumber later changes the text
  // without measuring it again.
  ISize p = pageText->textExtent("Page #9999 of 9999");
  pageText->setMinimumSize(ISize(p.width(), h));
  pageText->setText("Page #1");
}

// ---------------------------------------------------------------------------

APrintPreviewWindow::APrintPreviewWindow(KLVModule* module, unsigned long windowId, AItemReport* report)
    : KLVFrameWindow(windowId, nullptr, module ? module->ownerWindow : nullptr, previewRect(),
                     IFrameWindow::defaultStyle() & ~(IFrameWindow::shellPosition | IFrameWindow::minimizeButton),
                     "Screen Print Window"),
      report(report),
      module(module) {
  // Clearing previewDrawn keeps paintWindow idle and makes the page commands sound the alarm until
  // pages exist.
  report->pageToShow = 1;
  report->pagesPrinted = 0;
  report->previewDrawn = 0;

  // The page window is the frame's client: a scrolling view of the sheet.
  pageWindow = new IPageView(ID_PAGE_WINDOW, this, this);
  pageWindow->setAutoDeleteObject(true);
  setClient(pageWindow);
  ISize ppm = IWindow::pixelsPerMeter();
  // The base page is 21.59 x 27.94 cm, US Letter, in screen pixels: 3780 pixels per metre give 816
  // x 1056.
  pageWindow->setBasePageSize(ISize(static_cast<long>(ppm.width() * 21.59 / 100), static_cast<long>(ppm.height() * 27.94 / 100)));

  try {
    helpButton = new IGraphicPushButton(ID_HELP_BUTTON, this, this, IResourceId(ID_HELP_BUTTON));
    helpButton->setAutoDeleteObject(true);
    addExtension(helpButton, IFrameWindow::rightOfClient);
  } catch (const IAccessError&) {
    // The preview works without this button; CMD_HELP leads to the same help.
    helpButton = nullptr;
  }

  screenPrinter = new KLVPrinter("Screen", nullptr, KLVPRT_SCREEN);
  screenPrinter->client = pageWindow;

  buttonBar = new APreviewButtonBar(this);
  buttonBar->setAutoDeleteObject(true);
  buttonBar->layoutTexts(this);

  handleEventsFor(this);
  // Posted rather than called: PrintItemReport sets the screen printer's page size after this
  // constructor returns, and the pages must be produced with that size.
  postEvent(IEvent::command, IEventData(CMD_PRODUCE));
}

// The slider's handler leads back to this frame and its printer, so it is detached before the
// printer is deleted. The child windows delete themselves; the printer is no window and is deleted
// here.
APrintPreviewWindow::~APrintPreviewWindow() {
  stopHandlingEventsFor(this);
  buttonBar->detachSlider();
  delete screenPrinter;
}

void APrintPreviewWindow::alarm() {
  ++alarms;
  IWindow::alarm(IWindow::warning);
}

void APrintPreviewWindow::showPageNumber(long current, long count) {
  buttonBar->pageText->setText(IString("Page #") + IString(current) + " of " + IString(count));
}

void APrintPreviewWindow::paintWindow() {
  if (!report->previewDrawn) return;
  pageWindow->setSurface(screenPrinter->hdcPrinter);
  pageWindow->setPage(static_cast<int>(report->pageToShow));
}

// Only x is used, for both directions. A saved size of 0 x 0 means not yet saved, so just the
// first zoom stores the base size.
void APrintPreviewWindow::setZoom(float x, float) {
  if (savedPageSize.width() == 0 && savedPageSize.height() == 0) savedPageSize = pageWindow->basePageSize();
  pageWindow->setZoom(x);
  paintWindow();
}

void APrintPreviewWindow::producePages() {
  // Moving the arm to the base tick must not count as a zoom by the user, so no handler is
  // attached meanwhile.
  buttonBar->detachSlider();
  buttonBar->baseTick = BASE_TICK;
  buttonBar->slider->moveArmToTick(BASE_TICK);
  buttonBar->attachSlider();
  ReportWaitPointer(true);
  auto* dialog = new AReportPrintDialog(module, report, this);
  dialog->show();
  // print() occupies this thread, so the dialog is painted now, before the job starts.
  dialog->refresh();
  report->print(screenPrinter, report->jobTitle.c_str());
  dialog->hide();
  delete dialog;
  showPageNumber(report->pageToShow, report->pagesPrinted);
  paintWindow();
  ReportWaitPointer(false);
}

int APrintPreviewWindow::command(ICommandEvent& event) {
  unsigned long id = event.commandId();
  switch (id) {
    case CMD_PRODUCE: producePages(); return 1;
    case CMD_FIRST:
    case CMD_PREVIOUS:
    case CMD_NEXT:
    case CMD_LAST: {
      long count = report->pagesPrinted;
      // Without recorded pages there is nothing to turn to, so the command counts as handled with
      // an alarm.
      if (!report->previewDrawn || count == 0) {
        alarm();
        return 1;
      }
      long page = report->pageToShow;
      if (id == CMD_FIRST) page = 1;
      else if (id == CMD_LAST) page = count;
      else if (id == CMD_PREVIOUS) {
        if (page <= 1) { alarm(); return 1; }
        --page;
      } else {
        // Of 3 pages, next on page 2 shows page 3; next again sounds the alarm and leaves
        // pageToShow alone.
        if (page >= count) { alarm(); return 1; }
        ++page;
      }
      report->pageToShow = page;
      showPageNumber(page, count);
      paintWindow();
      return 1;
    }
    case CMD_QUIT: dismiss(CMD_QUIT); return 1;
    case CMD_HELP:
    case ID_HELP_BUTTON: {
      KLVProgram* p = KLVGetProgram();
      if (IHelpWindow* help = p ? p->getHelpWindow() : nullptr) help->showHelp(IHelpWindow::general);
      return 1;
    }
    default: return 0;
  }
}
