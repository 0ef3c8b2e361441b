// The month calendar: a frame whose client is a grid of seven weekday columns
// and up to six week rows; each day cell shows its number and one line per
// event that occurs on it. One date is current: its cell carries a frame and
// its month is the month shown. Keys, the mouse and the month buttons move it;
// Enter or a double click opens the day. Tab walks the grid and the buttons,
// PgUp and PgDn change the month, Esc closes the window.
#pragma once
#include "icontrol.h"
#include "icanvas.h"
#include "ihandler.h"
#include "imcanvas.h"
#include "klvdate.h"
#include "klvframe.h"
#include "klvhandlers.h"
#include "klvstring.h"

class IPaintContext;
class KLVModule;
class KLVRecView;
class KLVCalendarWindow;

enum : unsigned long {
  CALENDAR_FRAME_ID = 5269,
  CALENDAR_CANVAS_ID = 5265,
  CALENDAR_SHOW_DAY = 5178,      // custom message: open the day of the date in parameter 2
  CALENDAR_SELECT_DAY = 5179,    // custom message: make that date the current one
  CALENDAR_NEXT_MONTH = 1229,
  CALENDAR_PREVIOUS_MONTH = 1230,
  CALENDAR_NEXT_DAY = 1601,
  CALENDAR_PREVIOUS_DAY = 1602,
  CALENDAR_NEXT_WEEK = 1603,
  CALENDAR_PREVIOUS_WEEK = 1604,
};

// The object part of the calendar's title; the view part names the month.
inline constexpr const char* kCalendarTitle = "Show Calendar";

class KLVCalendarCanvas : public IMultiCellCanvas {
public:
  explicit KLVCalendarCanvas(KLVCalendarWindow* window);
  bool paintWindow(IPaintContext& context) override;
  bool mouseClicked(IMouseClickEvent& event) override;

  KLVCalendarWindow* calendar;
};

class KLVCalendarButtonBar : public ISetCanvas {
public:
  explicit KLVCalendarButtonBar(IWindow* frame);

  IGraphicPushButton* previous = nullptr;
  IGraphicPushButton* next = nullptr;
  IGraphicPushButton* quit = nullptr;
  IStaticText* info = nullptr;
};

class KLVCalendarWindow : public KLVFrameWindow,
                          public ICommandHandler,
                          public IKeyboardHandler,
                          public KLVCustomMsgHandler {
public:
  explicit KLVCalendarWindow(IWindow* owner);
  ~KLVCalendarWindow() override;

  // Lays out the month; reload refills the day texts and gives the canvas the
  // focus. The days are drawn when the canvas paints (drawMonth).
  void showMonth(unsigned int month, int year, int reload);
  void loadDayTexts(int clearOnly);
  // The days of the shown month and the current date's frame.
  void drawMonth(IPaintContext& context);
  void drawSelection(IPaintContext& context, int erase);
  IRectangle dayRect(int day);
  KLVDate dateAtPoint(const IPoint& point);
  void showDay(KLVDate date);
  // Makes the date current, as a press of the mouse on it does.
  void selectDate(KLVDate date);

  KLVCalendarCanvas* canvas = nullptr;
  KLVCalendarButtonBar* buttonBar = nullptr;
  KLVDate currentDate{KLVDate::emptyCode};
  KLVString dayText[32];   // 1 to 31: the event lines of the shown month's days

protected:
  int command(ICommandEvent& event) override;
  bool virtualKeyPress(IKeyboardEvent& event) override;
  int customCommand(unsigned long parameter1, unsigned long parameter2) override;

private:
  void createGrid();
  void moveByDays(int days);
  int firstColumn();   // the weekday column of the 1st of the shown month
  int monthLength();
  long labelHeight_ = 10;
};

// Opens the calendar window (the arguments are not used); it lives until the
// user closes it. 0.
int ShowCalendar(KLVModule* module, unsigned int options, KLVRecView* view, int flag);
