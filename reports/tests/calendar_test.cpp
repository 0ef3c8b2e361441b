// Calendar reports over a small calendar: which days print, which events and
// reminders land under each day, the options view's range, person and print
// check box, and a missing default address.
#include "calendar_fixture.h"
#include "ipageview.h"
#include "klvpreview.h"
#include "report_fixture.h"

using namespace reportstest;
using itemstest::Day;
using itemstest::EventFields;

namespace {

std::string D(int day, int month, int year) { return KLVDate(Day(day, month, year)).asString().std(); }

class CalendarReport : public ::testing::Test {
protected:
  void SetUp() override {
    ITesting::setMessageResponder(ITesting::answerDefault);
    ITesting::clearShownMessages();
  }
  void TearDown() override { ITesting::setMessageResponder(ITesting::answerDefault); }

  // A saved event scheduling a new action of that type; its record number.
  unsigned long event(const char* what, EventFields s) {
    KLVItem* action = cal.dir.def(cal.actionType)->getItem(newItem, nullptr, nullptr, 0, 0);
    *static_cast<KLVString*>(action->fieldData(ACTION_TYPE_FIELD)) = what;
    EXPECT_EQ(action->save(), RC_OK);
    KLVItem* rec = cal.dir.def(cal.eventType)->getItem(newItem, nullptr, nullptr, 0, 0);
    itemstest::CalendarData::fill(rec, s);
    rec->addLink(action->recNum, 0, "", 0);
    EXPECT_EQ(rec->save(), RC_OK);
    unsigned long num = rec->recNum;
    delete rec;
    delete action;
    return num;
  }
  static EventFields on(unsigned short date, int person = 0) {
    EventFields s;
    s.date = s.start = date;
    s.person = person;
    return s;
  }
  // The month's events: a monthly one on the 31st, a weekly one from Tuesday
  // 27 February, one on 1 March that warns two days ahead, one on 10 March,
  // and two of other people on 28 February.
  void monthOfEvents() {
    EventFields rent = on(Day(31, 1, 2024));
    rent.frequency = FREQUENCY_MONTHLY;
    event("Rent", rent);
    EventFields gym = on(Day(27, 2, 2024));
    gym.frequency = FREQUENCY_WEEKLY;
    gym.end = Day(30, 4, 2024);
    event("Gym", gym);
    EventFields dentist = on(Day(1, 3, 2024));
    dentist.warning = WARNING_ONCE;
    dentist.advance = "2 D";
    event("Dentist", dentist);
    event("Later", on(Day(10, 3, 2024)));
    event("Lunch", on(Day(28, 2, 2024), 7));
    event("Golf", on(Day(28, 2, 2024), 8));
  }
  // A day report: the day's date, then the two bands with a heading each.
  void dayReport(ReportBuilder& b, bool withBody = true) {
    if (withBody) {
      b.section("Report Body", 0, 900, 738, 37);
      b.field(0, 905, 1);
    }
    b.section("Event Break", 0, 800, 738, 20);
    b.text(37, 805, "Events");
    b.section("Reminder Break", 0, 700, 738, 20);
    b.text(37, 705, "Reminders");
  }
  void range(unsigned short from, unsigned short to) {
    options.dates[startDateControlId] = from;
    options.dates[endDateControlId] = to;
  }
  // The month's events and a saved day report over 27 February to 2 March,
  // for the library's entry; the report's number.
  unsigned long savedDayReport() {
    monthOfEvents();
    ReportBuilder b(cal.dir, cal.dayType);
    dayReport(b);
    range(Day(27, 2, 2024), Day(2, 3, 2024));
    return b.save();
  }
  PrintResult print(ReportBuilder& b, const char* pdf, bool withOptions = true) {
    report = std::make_unique<ProbeReport>(b.read());
    if (withOptions) report->optionsView = &options;
    return PrintToPdf(*report, pdf);
  }

  itemstest::SetClock clock{2024, 3, 15, 12, 0};
  itemstest::CalendarData cal;
  FakeOptions options;
  std::unique_ptr<ProbeReport> report;
};

TEST_F(CalendarReport, EachDayOfTheRangeWithItsEventsThenItsReminders) {
  monthOfEvents();
  ReportBuilder b(cal.dir, cal.dayType);
  dayReport(b);
  EXPECT_EQ(IsCalendarReport(b.report), 1);
  EXPECT_EQ(IsCalendarReport(ReportBuilder(cal.dir, cal.eventType).report), 0);
  // Across the leap day into March: the 31st's event falls on 29 February.
  range(Day(27, 2, 2024), Day(2, 3, 2024));
  PrintResult p = print(b, "calendar-days.pdf");
  ASSERT_EQ(p.rc, 0);
  const std::string dentist = "Action " + D(1, 3, 2024) + ": Dentist";
  EXPECT_EQ(Texts(p), (std::vector<std::string>{
                          D(27, 2, 2024), "Events", "Action " + D(27, 2, 2024) + ": Gym", "Reminders",  //
                          D(28, 2, 2024), "Events", "7 Action " + D(28, 2, 2024) + ": Lunch",
                          "8 Action " + D(28, 2, 2024) + ": Golf", "Reminders", dentist,                //
                          D(29, 2, 2024), "Events", "Action " + D(29, 2, 2024) + ": Rent", "Reminders", dentist,  //
                          D(1, 3, 2024), "Events", dentist, "Reminders",                                //
                          D(2, 3, 2024), "Events", "Reminders"}));
  // Events in the event font, from column 17, one line each under the band.
  const IPageRecorder::Entry* gym = Find(p, "Action " + D(27, 2, 2024) + ": Gym");
  ASSERT_NE(gym, nullptr);
  EXPECT_EQ(gym->face.std(), "Times New Roman");
  EXPECT_EQ(gym->size, 100);
  EXPECT_GT(gym->x, Find(p, "Events")->x);
  EXPECT_LT(gym->y, Find(p, "Events")->y);
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

TEST_F(CalendarReport, OptionsChooseTheBandsAndThePerson) {
  monthOfEvents();
  const std::string lunch = "7 Action " + D(28, 2, 2024) + ": Lunch", golf = "8 Action " + D(28, 2, 2024) + ": Golf",
                    rent = "Action " + D(29, 2, 2024) + ": Rent", dentist = "Action " + D(1, 3, 2024) + ": Dentist";
  struct Case {
    const char* what;
    bool withBody;
    bool remindersOff;
    long person;
    std::vector<std::string> texts;
  } cases[] = {
      {"print check box off: no event band and no reminders", true, true, 0,
       {D(28, 2, 2024), lunch, golf, D(29, 2, 2024), rent}},
      {"one person and those of no person", true, false, 7,
       {D(28, 2, 2024), "Events", lunch, "Reminders", dentist, D(29, 2, 2024), "Events", rent, "Reminders", dentist}},
      {"no body: only the days' events and reminders", false, false, 8,
       {"Events", golf, "Reminders", dentist, "Events", rent, "Reminders", dentist}},
  };
  for (const Case& c : cases) {
    ReportBuilder b(cal.dir, cal.dayType);
    dayReport(b, c.withBody);
    options.ints.clear(), options.dates.clear(), options.boxes.clear();
    range(Day(28, 2, 2024), Day(29, 2, 2024));
    if (c.remindersOff) options.boxes = {{cal.dayType, 0, 0, printRemindersControlId, false}};
    if (c.person) options.ints[personControlId] = c.person;
    PrintResult p = print(b, "calendar-options.pdf");
    EXPECT_EQ(p.rc, 0) << c.what;
    EXPECT_EQ(Texts(p), c.texts) << c.what;
  }
}

TEST_F(CalendarReport, TheRangeFromTheOptionsView) {
  struct Case {
    const char* what;
    bool withOptions;
    unsigned short from, to;
    std::vector<std::string> days;
  } cases[] = {
      {"no options view: today", false, 0, 0, {D(15, 3, 2024)}},
      {"no date controls: today", true, 0, 0, {D(15, 3, 2024)}},
      {"start after end: the start day only", true, Day(2, 3, 2024), Day(1, 3, 2024), {D(2, 3, 2024)}},
      {"a start that is no day: from today", true, Day(30, 2, 2024), Day(16, 3, 2024),
       {D(15, 3, 2024), D(16, 3, 2024)}},
      {"an empty end: to today", true, Day(14, 3, 2024), KLVDate::emptyCode, {D(14, 3, 2024), D(15, 3, 2024)}},
      {"a month end", true, Day(30, 4, 2024), Day(1, 5, 2024), {D(30, 4, 2024), D(1, 5, 2024)}},
      {"the calendar's last day ends the range", true, Day(30, 12, 2075), Day(31, 12, 2075),
       {D(30, 12, 2075), D(31, 12, 2075)}},
  };
  for (const Case& c : cases) {
    ReportBuilder b(cal.dir, cal.dayType);
    b.section("Report Body", 0, 900, 738, 37);
    b.field(0, 905, 1);
    options.ints.clear(), options.dates.clear(), options.boxes.clear();
    if (c.from) range(c.from, c.to);
    PrintResult p = print(b, "calendar-range.pdf", c.withOptions);
    EXPECT_EQ(p.rc, 0) << c.what;
    EXPECT_EQ(Texts(p), c.days) << c.what;
  }
}

TEST_F(CalendarReport, AMonthFlowsOverPagesUnderThePageHeader) {
  EventFields walk = on(Day(1, 1, 2024));
  walk.frequency = FREQUENCY_DAILY;
  event("Walk", walk);
  ReportBuilder b(cal.dir, cal.dayType);
  b.section("Page Header", 0, 1000, 738, 37);
  b.text(37, 1010, "March");
  b.section("Report Body", 0, 900, 738, 74);   // 20 mm a day besides its event
  b.field(0, 940, 1);
  range(Day(1, 3, 2024), Day(31, 3, 2024));
  PrintResult p = print(b, "calendar-month.pdf");
  ASSERT_EQ(p.rc, 0);
  ASSERT_GT(p.pages, 1);
  EXPECT_EQ(PdfPages(p.pdf), p.pages);
  // Every day once with its walk under it, and each further page under its header.
  int day = 0, lastPage = 0;
  for (size_t i = 0; i < p.texts.size(); ++i) {
    const IPageRecorder::Entry& e = p.texts[i];
    if (e.page != lastPage) {
      lastPage = e.page;
      // The engine's page header starts the pages after the first.
      if (e.page > 1) {
        EXPECT_EQ(e.text.std(), "March") << "page " << e.page;
        continue;
      }
    }
    if (e.text.std() != D(day + 1, 3, 2024)) continue;
    ++day;
    EXPECT_GT(e.y, report->bottomMargin) << day;
    size_t n = i + 1;
    while (n < p.texts.size() && p.texts[n].text.std() == "March") ++n;
    ASSERT_LT(n, p.texts.size());
    EXPECT_EQ(p.texts[n].text.std(), "Action " + D(day, 3, 2024) + ": Walk");
  }
  EXPECT_EQ(day, 31);
  EXPECT_EQ(lastPage, p.pages);
}

TEST_F(CalendarReport, MissingDefaultAddressSkipsTheDayAndEndsTheLabelGrid) {
  event("Gym", on(Day(27, 2, 2024)));
  ReportBuilder b(cal.dir, cal.dayType);
  AControlDefSubItem* body = b.section("Report Body", 0, 900, 246, 92);
  b.field(10, 960, 1);
  // Prints the day's event with an address of a Day: events have none.
  AControlDefSubItem* eventBody = b.section("Event Body", 0, 600, 246, 92);
  eventBody->recordType.value = static_cast<int32_t>(cal.eventType);
  b.field(10, 640, 0)->specialControlId.value = addressTextControlId;
  for (AControlDefSubItem* s : {body, eventBody}) s->additionalInfo1.value = 3;
  dayReport(b, false);
  range(Day(26, 2, 2024), Day(28, 2, 2024));
  PrintResult p = print(b, "calendar-address.pdf");
  ASSERT_EQ(p.rc, 0);
  // 27 February ends at its address: no bands, no events.
  EXPECT_EQ(Texts(p), (std::vector<std::string>{D(26, 2, 2024), "Events", "Reminders", D(27, 2, 2024), D(28, 2, 2024),
                                                "Events", "Reminders"}));
  ASSERT_EQ(p.texts.size(), 7u);
  // The first two days take the first two cells; after the address the
  // third is not placed in the third cell but goes on under the second.
  EXPECT_EQ(p.texts[3].x - p.texts[0].x, report->width(246));
  EXPECT_EQ(p.texts[4].x, p.texts[0].x);
  EXPECT_EQ(p.texts[4].y, p.texts[0].y - report->height(92));
}

TEST_F(CalendarReport, OnPaperThroughThePrintingThread) {
  unsigned long reportNum = savedDayReport();
  KLVModule module(nullptr, nullptr, "KLVOOT01");
  ASSERT_EQ(module.load(), 0);
  KLVPrinter pdf(IPrintQueues::pdfQueueName, "Letter", 0);
  pdf.outputFileName = TempPdf("calendar-paper.pdf");
  EXPECT_EQ(PrintItemReport(&module, reportNum, &pdf, nullptr, 0, &options, nullptr), 0);
  ASSERT_EQ(PdfPages(pdf.outputFileName.std()), 1);
  std::string cmd = "pdftotext -layout '" + pdf.outputFileName.std() + "' - 2>/dev/null";
  std::string text;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    pclose(f);
  }
  // The thread's own walk over the events found them.
  EXPECT_NE(text.find("Action " + D(29, 2, 2024) + ": Rent"), std::string::npos) << text;
  EXPECT_NE(text.find(D(2, 3, 2024)), std::string::npos) << text;
  PdfPicture(pdf.outputFileName.std(), "calendar-report-pdf");
}

TEST_F(CalendarReport, PreviewShowsTheDays) {
  unsigned long reportNum = savedDayReport();
  KLVModule module(nullptr, nullptr, "KLVOOT01");
  ASSERT_EQ(module.load(), 0);
  std::string pageText;
  ITesting::queueModalActions({[&](IFrameWindow& frame) {
    auto* preview = dynamic_cast<APrintPreviewWindow*>(&frame);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(ITesting::waitUntil([&] { return preview->report->previewDrawn != 0; }, 10000));
    pageText = frame.windowWithId(1223)->text().std();
    ITesting::writePicture(frame, (PictureDir() / "calendar-report-preview.png").string());
    ITesting::sendCommand(frame, 2);
  }});
  EXPECT_EQ(PrintItemReport(&module, reportNum, nullptr, nullptr, 1, &options, nullptr), 0);
  EXPECT_EQ(pageText, "Page #1 of 1");
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

}  // namespace
