// The month calendar window.
#include "klvcalwindow.h"

#include <string>
#include "calendar.h"
#include "iexcept.h"
#include "iframe.h"
#include "ipaint.h"
#include "item.h"
#include "iwindowext.h"
#include "klveventlist.h"
#include "klvitemwindows.h"
#include "recedit.h"
#include "klvprog.h"
#include "klvprogram.h"

namespace {

// A 31-day month that starts on a Saturday needs six rows: six blank cells and 31 days make 37,
// two more than five weeks hold.
constexpr int kWeekRows = 6;
// Rows 1 to 3 of the canvas hold the day names, the yellow band and a thin line.
constexpr int kFirstWeekRow = 4;
const IColor kWhite(255, 255, 255), kBlack(0, 0, 0), kYellow(255, 255, 0), kPaleGray(204, 204, 204),
    kDarkGray(128, 128, 128);

const char* monthName(unsigned int month) {
  static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
  return month >= 1 && month <= 12 ? names[month - 1] : "<Invalid>";
}

void partsOf(const KLVDate& date, int& day, int& month, int& year) { KLVDate::partsOf(date.code, day, month, year); }

void report(const char* text) { KLVMsg::userMsg(text, KLVStyle::failure); }

IGraphicPushButton* barButton(ISetCanvas* bar, unsigned long command, unsigned long face, const char* caption) {
  auto* b = new IGraphicPushButton(command, bar, bar, IResourceId(face), IRectangle(), IGraphicPushButton::defaultStyle());
  b->setAutoDeleteObject(true);
  IShowFaceOnly(*b);
  if (caption) b->setText(caption);
  return b;
}

}  // namespace

// ---- the button bar ----

KLVCalendarButtonBar::KLVCalendarButtonBar(IWindow* frame)
    : ISetCanvas(62, frame, frame, IRectangle(), ISetCanvas::defaultStyle()) {
  setBackgroundColor(kDarkGray);
  setMargin(ISize(0, 0));
  setPad(ISize(0, 0));
  // Only the large faces: the bar never changes them.
  previous = barButton(this, CALENDAR_PREVIOUS_MONTH, 91, nullptr);
  next = barButton(this, CALENDAR_NEXT_MONTH, 92, nullptr);
  // Command 2 is also what Esc posts; KLVCalendarWindow::command closes the window on it.
  quit = barButton(this, 2, 95, "~Quit");
  info = new IStaticText(1223, this, this, IRectangle(), IStaticText::defaultStyle());
  info->setAutoDeleteObject(true);
  // The keyboard reaches every button: Tab walks the grid, <<, >> and Quit.
  for (IGraphicPushButton* b : {previous, next, quit}) b->enableTabStop();
  previous->enableGroup();
  setAutoDeleteObject(true);
}

// ---- the canvas ----

KLVCalendarCanvas::KLVCalendarCanvas(KLVCalendarWindow* window)
    : IMultiCellCanvas(CALENDAR_CANVAS_ID, window, window), calendar(window) {
  setBackgroundColor(kWhite);
  setGridLines(true);
}

bool KLVCalendarCanvas::paintWindow(IPaintContext& context) {
  calendar->drawMonth(context);
  return true;
}

bool KLVCalendarCanvas::mouseClicked(IMouseClickEvent& event) {
  if (event.mouseButton() != IMouseClickEvent::button1) return false;
  if (event.mouseAction() == IMouseClickEvent::down) {
    calendar->selectDate(calendar->dateAtPoint(event.mousePosition()));
    // The arrow keys and Enter act on days only while the canvas has the focus, see
    // virtualKeyPress.
    setFocus();
    return true;
  }
  if (event.mouseAction() == IMouseClickEvent::doubleClick) {
    calendar->showDay(calendar->dateAtPoint(event.mousePosition()));
    return true;
  }
  return false;
}

// ---- the window ----

KLVCalendarWindow::KLVCalendarWindow(IWindow* owner)
    : KLVFrameWindow(CALENDAR_FRAME_ID, IWindow::desktopWindow(), owner, IRectangle(),
                     IFrameWindow::defaultStyle() & ~IFrameWindow::shellPosition & ~IFrameWindow::maximizeButton,
                     kCalendarTitle) {
  // The date must be set before showMonth runs, because the day texts are loaded for currentDate.
  currentDate.initToSystemDate();
  canvas = new KLVCalendarCanvas(this);
  canvas->setAutoDeleteObject(true);
  setClient(canvas);
  sizeTo(ISize(600, 400));
  KLVWindow::centerWindow(this);
  int day, month, year;
  partsOf(currentDate, day, month, year);
  showMonth(static_cast<unsigned int>(month), year, 1);
  buttonBar = new KLVCalendarButtonBar(this);
  addExtension(buttonBar, IFrameWindow::belowClient, IFrameWindow::thinLine);
  ICommandHandler::handleEventsFor(this);
  KLVCustomMsgHandler::handleEventsFor(this);
  IKeyboardHandler::handleEventsFor(this);
  // The frame and the canvas share one key handler, so the keys also work while the canvas holds
  // the focus.
  IKeyboardHandler::handleEventsFor(canvas);
  show();
}

// The handlers detach themselves; the canvas goes with its platform window.
KLVCalendarWindow::~KLVCalendarWindow() = default;

// Builds the three fixed rows once; showMonth calls it while cell (1, 1) is still empty. The week
// rows get no child windows, since drawMonth paints the days straight onto the canvas.
void KLVCalendarWindow::createGrid() {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  ISize label(10, 10);
  for (unsigned long c = 1; c <= 7; ++c) {
    auto* text = new IStaticText(c, canvas, canvas);
    text->setAutoDeleteObject(true);
    text->setText(days[c - 1]);
    text->setAlignment(IStaticText::centerCenter);
    canvas->addToCell(text, c, 1);
    ISize minimum = text->minimumSize();
    // The widest label supplies both sizes: its width goes to all seven columns, and its height is
    // kept for the week rows.
    if (minimum.width() > label.width()) label = minimum;
  }
  auto* band = new IStaticText(8, canvas, canvas);
  band->setAutoDeleteObject(true);
  band->setBackgroundColor(kYellow);
  canvas->addToCell(band, 1, 2, 7, 1);
  auto* line = new IStaticText(9, canvas, canvas);
  line->setAutoDeleteObject(true);
  canvas->addToCell(line, 1, 3, 7, 1);
  canvas->setRowHeight(2, 2).setRowHeight(3, 1);
  for (unsigned long c = 1; c <= 7; ++c) canvas->setColumnWidth(c, static_cast<unsigned long>(label.width()), true);
  labelHeight_ = label.height();
}

// The column of the 1st of currentDate's month. dayOfWeek serves as a grid column unchanged, so it
// has to count from 1 for Sunday to match the labels.
int KLVCalendarWindow::firstColumn() {
  int day, month, year;
  partsOf(currentDate, day, month, year);
  KLVDate first(KLVDate::codeOf(1, month, year));
  return first.dayOfWeek();
}

int KLVCalendarWindow::monthLength() {
  int day, month, year;
  partsOf(currentDate, day, month, year);
  return KLVDate::daysInMonth(month, year);
}

// month and year decide the title and the number of week rows, while the day texts, the painting
// and the hit test go by currentDate. Callers therefore change currentDate first and pass its
// parts. A nonzero reload reads the events again and gives the grid the focus; 0 only lays out and
// repaints.
void KLVCalendarWindow::showMonth(unsigned int month, int year, int reload) {
  if (!canvas->windowInCell(1, 1)) createGrid();
  setTitle(IString(kCalendarTitle) + " - " + monthName(month) + " " + std::to_string(year).c_str());
  const int length = month >= 1 && month <= 12 ? KLVDate::daysInMonth(static_cast<int>(month), year) : 0;
  const int column = length ? KLVDate(KLVDate::codeOf(1, static_cast<int>(month), year)).dayOfWeek() : 1;
  // The blank cells before the 1st plus the days less one, divided by seven, give the last week.
  // 31 days from column 7: (6 + 30) / 7 = 5, so row 9; 28 days from column 1: 27 / 7 = 3, so row
  // 7. An invalid month counts as one day and keeps row 4 only.
  const int lastRow = kFirstWeekRow + (column - 1 + (length ? length : 1) - 1) / 7;
  for (int r = kFirstWeekRow; r < kFirstWeekRow + kWeekRows; ++r) {
    if (r <= lastRow) canvas->setRowHeight(static_cast<unsigned long>(r), static_cast<unsigned long>(labelHeight_), true);
    else canvas->setRowHeight(static_cast<unsigned long>(r), 0, false);
  }
  // The old texts go first, so that a paint before the events are read cannot show the former
  // month's events under the new days.
  if (reload) loadDayTexts(1);
  canvas->setLayoutDistorted();
  if (reload) {
    loadDayTexts(0);
    canvas->setFocus();
  }
  canvas->refresh();
}

// Rebuilds dayText, indexed by the day of the month from 1, for currentDate's month. Each event is
// tested against each day, so one that is current on several days is added to all of them.
void KLVCalendarWindow::loadDayTexts(int clearOnly) {
  for (KLVString& text : dayText) text = KLVString();
  if (clearOnly) return;
  int day, month, year;
  partsOf(currentDate, day, month, year);
  const int length = monthLength();
  for (KLVItem* rec = GetEventDetailsItem(firstItem, nullptr); rec; rec = GetEventDetailsItem(nextItem, rec)) {
    KLVCalendarEvent event(rec);
    for (int d = 1; d <= length; ++d) {
      KLVDate date(KLVDate::codeOf(d, month, year));
      if (!event.isCurrentEvent(date, 1)) continue;
      // Newlines part the events of a day; drawMonth splits the text at them again.
      if (!dayText[d].isEmpty()) dayText[d] += "\n";
      dayText[d] += event.makeDataStringUsingAssociatedRec(0, 1);
    }
  }
}

// Walks the days from the 1st's column, with x near the left edge and T near the top of the
// current cell. y grows upwards, so T falls by a row height after column 7. An IException while
// drawing the days is reported, and the selection is still drawn after it.
void KLVCalendarWindow::drawMonth(IPaintContext& context) {
  try {
    const long H = context.size().height();
    const int column = firstColumn(), length = monthLength();
    long x = 4, T = H - 4 - static_cast<long>(canvas->rowHeight(1) + canvas->rowHeight(2) + canvas->rowHeight(3));
    for (int c = 1; c < column; ++c) x += static_cast<long>(canvas->columnWidth(static_cast<unsigned long>(c)));
    try {
      int c = column, r = kFirstWeekRow;
      for (int k = 1; k <= length; ++k) {
        const long w = static_cast<long>(canvas->columnWidth(static_cast<unsigned long>(c)));
        const long h = static_cast<long>(canvas->rowHeight(static_cast<unsigned long>(r)));
        context.setFont("", 0);
        const std::string number = std::to_string(k);
        ISize extent = context.textExtent(number.c_str());
        context.fillRectangle(IRectangle(IPoint(x, T - 13 - context.descender()), extent), kPaleGray);
        context.drawText(IPoint(x, T - 13), number.c_str(), kBlack);
        context.setFont("Times New Roman", 8);
        // Keeps long lines out of the next column; the top edge lies just below the baseline of
        // the day number.
        context.setClipRectangle(IRectangle(x, T - h - 8, x + w - 8, T - 16));
        const std::string& lines = dayText[k].std();
        size_t from = 0;
        for (int n = 1; from <= lines.size(); ++n) {
          std::string line;
          try {
            size_t end = lines.find('\n', from);
            line = lines.substr(from, end == std::string::npos ? std::string::npos : end - from);
            // One past the end stops the loop after the last line. Two one-letter lines make a
            // text of size 3: from goes 0, 2, then 4.
            from = end == std::string::npos ? lines.size() + 1 : end + 1;
          } catch (const std::exception&) {
            report("An exception occurred while getting day info.  Please exit the calendar window then try again.");
            break;
          }
          // A day without events yields one empty line and draws nothing.
          if (line.empty()) break;
          // With n from 1 the baselines lie 26, 39, 52 and so on below T, under the number at 13.
          context.drawText(IPoint(x, T - 13 - 13 * n), line.c_str(), kBlack);
        }
        // Lifted before the next day, whose number and gray box lie outside this rectangle.
        context.setClipRectangle(IRectangle());
        x += w;
        if (++c > 7) {
          c = 1;
          x = 4;
          T -= h;
          ++r;
        }
      }
    } catch (const IException&) {
      report("An exception occurred while drawing the calendar days.  Please exit the calendar window then try again.");
    }
    drawSelection(context, 0);
  } catch (const IException&) {
    report("An exception occurred while drawing the calendar.  Please exit the calendar window then try again.");
  }
}

// Finds the cell by the same walk as drawMonth, but starts nearer the cell's corner (x at 1
// instead of 4, T 2 below the headings instead of 4), so that the number stands inside the frame.
// A day below 1 gives an empty rectangle, which drawSelection skips.
IRectangle KLVCalendarWindow::dayRect(int day) {
  if (day < 1) return IRectangle();
  const long H = static_cast<long>(canvas->size().height());
  long x = 1, T = H - 2 - static_cast<long>(canvas->rowHeight(1) + canvas->rowHeight(2) + canvas->rowHeight(3));
  int c = firstColumn(), r = kFirstWeekRow;
  for (int k = 1; k < c; ++k) x += static_cast<long>(canvas->columnWidth(static_cast<unsigned long>(k)));
  for (int k = 1;; ++k) {
    const long w = static_cast<long>(canvas->columnWidth(static_cast<unsigned long>(c)));
    const long h = static_cast<long>(canvas->rowHeight(static_cast<unsigned long>(r)));
    if (k == day) return IRectangle(x, T - h + 2, x + w - 2, T);
    x += w;
    if (++c > 7) {
      c = 1;
      x = 1;
      T -= h;
      ++r;
    }
  }
}

// Frames currentDate's cell. A nonzero erase draws the frame in white, the canvas's background,
// which wipes it out.
void KLVCalendarWindow::drawSelection(IPaintContext& context, int erase) {
  int day, month, year;
  partsOf(currentDate, day, month, year);
  IRectangle cell = dayRect(day);
  if (cell.isEmpty()) return;
  IRectangle inner(cell.minX() + 1, cell.minY() + 1, cell.maxX() - 1, cell.maxY() - 1);
  context.drawBox(inner, erase ? kWhite : kBlack);
}

// Turns a point into a date. The blank cells around the month stand for days of the neighbouring
// months; a point outside the week cells gives currentDate, so a click on the headings selects
// nothing new.
KLVDate KLVCalendarWindow::dateAtPoint(const IPoint& point) {
  const int column = firstColumn(), length = monthLength();
  long Y = static_cast<long>(canvas->size().height()) -
           static_cast<long>(canvas->rowHeight(1) + canvas->rowHeight(2) + canvas->rowHeight(3));
  for (int r = kFirstWeekRow; r < kFirstWeekRow + kWeekRows; ++r) {
    const long h = static_cast<long>(canvas->rowHeight(static_cast<unsigned long>(r)));
    long X = 0;
    int index = 0;
    for (int c = 1; c <= 7; ++c) {
      const long w = static_cast<long>(canvas->columnWidth(static_cast<unsigned long>(c)));
      // The day number of the cell. With the 1st in column 4, the first row's Sunday gives 0 + 1 -
      // 3 = -2, and adding -3 days to the 1st reaches that Sunday. In a 30-day month index 31 adds
      // 30 days, giving the next month's 1st.
      index = (r - kFirstWeekRow) * 7 + c - (column - 1);
      if (point.x() >= X && point.x() < X + w && point.y() >= Y - h && point.y() < Y) {
        int day, month, year;
        partsOf(currentDate, day, month, year);
        KLVDate date(KLVDate::codeOf(1, month, year));
        if (index >= 1 && index <= length) date = KLVDate(KLVDate::codeOf(index, month, year));
        else date.addDays(index - 1);
        return date;
      }
      X += w;
    }
    // index now belongs to the row's last column; once it reaches the month's length, the rows
    // below have no height.
    if (index >= length) break;
    Y -= h;
  }
  return currentDate;
}

// currentDate changes before any repaint, because the drawing reads it. Within the month a refresh
// is enough to move the frame; another month needs its own rows and events.
void KLVCalendarWindow::selectDate(KLVDate date) {
  if (date.code == currentDate.code) return;
  int d0, m0, y0, d1, m1, y1;
  partsOf(currentDate, d0, m0, y0);
  partsOf(date, d1, m1, y1);
  currentDate = date;
  if (m0 == m1 && y0 == y1) canvas->refresh();
  else showMonth(static_cast<unsigned int>(m1), y1, 1);
}

// addDays may cross the end of a month; selectDate then loads the new one, so the arrow keys walk
// on from month to month.
void KLVCalendarWindow::moveByDays(int days) {
  KLVDate moved = currentDate;
  moved.addDays(days);
  selectDate(moved);
}

// Opens the view of a new day record for the date. Nothing happens when the record type or its
// definition is not found, or the item cannot be made.
void KLVCalendarWindow::showDay(KLVDate date) {
  unsigned long type = KLVCalendarDay::findRecType(0);
  auto* def = type ? dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)) : nullptr;
  KLVItem* day = def ? def->getItem(newItem, nullptr, nullptr, 0, 0) : nullptr;
  if (!day) return;
  // Fields are counted from 1. The cast to KLVDate holds only for a date field, hence the check of
  // the type before the code is written.
  if (day->numFields() >= 1 && day->fieldInfo[1].type == FIELD_TYPE_DATE)
    static_cast<KLVDate*>(day->fieldData(1))->code = date.code;
  // When the day's window closes the month is read again, so that changed events appear.
  KLVRec* shown = day;
  ShowView(def, shown, KLVBROWSE_CALENDAR_DAY, nullptr, 0);
  delete shown;
  int d, month, year;
  partsOf(currentDate, d, month, year);
  showMonth(static_cast<unsigned int>(month), year, 1);
}

int KLVCalendarWindow::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case CALENDAR_NEXT_DAY: moveByDays(1); return 1;
    case CALENDAR_PREVIOUS_DAY: moveByDays(-1); return 1;
    case CALENDAR_NEXT_WEEK: moveByDays(7); return 1;
    case CALENDAR_PREVIOUS_WEEK: moveByDays(-7); return 1;
    case CALENDAR_NEXT_MONTH:
    case CALENDAR_PREVIOUS_MONTH: {
      // This changes currentDate itself, so showMonth is called directly: selectDate would compare
      // the date with itself and return.
      StepDateByMonths(currentDate, event.commandId() == CALENDAR_NEXT_MONTH ? 1 : -1);
      int d, month, year;
      partsOf(currentDate, d, month, year);
      showMonth(static_cast<unsigned int>(month), year, 1);
      return 1;
    }
    case 2:
      close();
      return 1;
    default:
      return 0;
  }
}

// Commands are posted instead of run here, so they take the same path as the buttons and start
// after this key event. Esc and the page keys come first because they work wherever the focus is.
bool KLVCalendarWindow::virtualKeyPress(IKeyboardEvent& event) {
  auto post = [this](unsigned long command) { postEvent(IEvent::command, IEventData(command)); };
  switch (event.virtualKey()) {
    case IKeyboardEvent::esc: post(2); return true;
    case IKeyboardEvent::pageUp: post(CALENDAR_PREVIOUS_MONTH); return true;
    case IKeyboardEvent::pageDown: post(CALENDAR_NEXT_MONTH); return true;
    default: break;
  }
  // The day keys belong to the grid; on a button Tab, the arrows and Enter
  // keep their meaning for buttons.
  if (!canvas->hasFocus()) return false;
  switch (event.virtualKey()) {
    case IKeyboardEvent::right: post(CALENDAR_NEXT_DAY); return true;
    case IKeyboardEvent::left: post(CALENDAR_PREVIOUS_DAY); return true;
    case IKeyboardEvent::up: post(CALENDAR_PREVIOUS_WEEK); return true;
    case IKeyboardEvent::down: post(CALENDAR_NEXT_WEEK); return true;
    case IKeyboardEvent::enter:
    case IKeyboardEvent::newLine:
      // The message carries the date code as it is at the key press; customCommand makes the date
      // from it again.
      postEvent(KLVCustomMsgHandler::customMessage, IEventData(CALENDAR_SHOW_DAY), IEventData(currentDate.code));
      return true;
    default:
      return false;
  }
}

int KLVCalendarWindow::customCommand(unsigned long parameter1, unsigned long parameter2) {
  // A date code takes 16 bits, so only the low half of the parameter is used.
  KLVDate date(static_cast<unsigned short>(parameter2 & 0xFFFF));
  if (parameter1 == CALENDAR_SHOW_DAY) showDay(date);
  else if (parameter1 == CALENDAR_SELECT_DAY) selectDate(date);
  return 1;
}

// Uses none of its arguments. The window shows itself in its constructor and is deleted when it
// closes, so no pointer to it is kept.
int ShowCalendar(KLVModule*, unsigned int, KLVRecView*, int) {
  KLVProgram* program = KLVItemsProgram();
  IWindow* main = program ? program->getMainWindow() : nullptr;
  // The main window's own owner is preferred, then the main window; without a program the calendar
  // has no owner.
  IWindow* owner = main && main->owner() ? main->owner() : main;
  auto* window = new KLVCalendarWindow(owner);
  window->setAutoDeleteObject(true);
  return 0;
}
