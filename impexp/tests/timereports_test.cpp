// The modules' reports, printed by the reports library over small sets of
// records: the listings' lines, and for the Hour Tracker's two reports, in the
// order of their indexes, where the day, client, title and service totals
// fall and what they add up to.
#include <gtest/gtest.h>
#include <filesystem>
#include <ctime>
#include <functional>
#include <string>
#include <tuple>
#include <unistd.h>
#include "iprinter.h"
#include "ipagerecord.h"
#include "item.h"
#include "klvmodule.h"
#include "klvitemsearch.h"
#include "klvmodules.h"
#include "timemodules_fixture.h"
#include "print.h"
#include "report_fixture.h"
#include "picturepath.h"

namespace {

using namespace impexptest;

using PrintItemReportFn = int (*)(KLVModule*, unsigned long, KLVPrinter*, KLVItemSearch*, unsigned int, KLVRecView*,
                                  KLVRecView*);

// A date or time as the program shows it.
std::string D(const char* date) { return KLVDate(date).asString().std(); }
std::string T(const char* time) { return KLVTime(time).asString().std(); }

// Hour fields.
enum : unsigned long { PERSON = 1, DATE = 2, DURATION = 5, TITLE = 6, CLIENT = 8, SERVICE = 9 };

struct Hour {
  unsigned long person;
  const char* date;
  const char* duration;
  unsigned long title;
  const char* client;
  unsigned long service;
};

class ModuleReports : public TimeModuleTest {
protected:
  void SetUp() override {
    TimeModuleTest::SetUp();
    ASSERT_EQ(module.load(), RC_OK);
    print = KLVModule::as<PrintItemReportFn>(
        module.entry("PrintItemReport__FP9KLVModuleUlP10KLVPrinterP13KLVItemSearchUiP10KLVRecViewT6"));
    ASSERT_NE(print, nullptr);
  }
  void TearDown() override {
    module.unload();
    TimeModuleTest::TearDown();
  }

  // Saves a record of type with the fields' texts, each read as its kind
  // ("Int", "Date", "Duration" ..., "" a text).
  void add(unsigned long type, const std::vector<std::tuple<unsigned long, const char*, std::string>>& fields) {
    GetRecByNum(g, 0, type, 0);
    for (const auto& [field, kind, text] : fields)
      EXPECT_EQ(SetField(g, field, text.c_str(), kind, ""), RC_OK) << field;
    ASSERT_NE(SaveRec(g, ""), 0u);
  }
  void add(const Hour& h) {
    add(n + 7, {{PERSON, "Int", std::to_string(h.person)},
                {DATE, "Date", h.date},
                {DURATION, "Duration", h.duration},
                {TITLE, "Int", std::to_string(h.title)},
                {CLIENT, "", h.client},
                {SERVICE, "Int", std::to_string(h.service)}});
  }
  // The texts the report drew, into build/pictures/name.pdf as well.
  std::vector<std::string> printed(unsigned long report, unsigned long type, const std::string& name) {
    KLVPrinter pdf(IPrintQueues::pdfQueueName, "Letter", 0);
    pdf.outputFileName = TestPicturePath(name + ".pdf").c_str();
    KLVItemSearch search(0, type, "", nullptr, 0);
    IPageRecorder::start();
    EXPECT_EQ(print(&module, report, &pdf, &search, 0, nullptr, nullptr), 0);
    IPageRecorder::stop();
    std::vector<std::string> out;
    for (const IPageRecorder::Entry& e : IPageRecorder::entries()) out.push_back(e.text.std());
    return out;
  }
  // The texts that begin with one of keep, each that is one of keep with the
  // text drawn after it.
  static std::vector<std::string> totals(const std::vector<std::string>& texts, const std::vector<std::string>& keep) {
    std::vector<std::string> out;
    for (size_t i = 0; i < texts.size(); ++i)
      for (const std::string& k : keep)
        if (texts[i].rfind(k, 0) == 0) out.push_back(texts[i] == k && i + 1 < texts.size() ? k + " " + texts[i + 1]
                                                                                              : texts[i]);
    return out;
  }

  unsigned long n = 0;
  KLVModule module{nullptr, nullptr, "KLVOOT01"};
  PrintItemReportFn print = nullptr;
};

class HourReports : public ModuleReports {
protected:
  void SetUp() override {
    ModuleReports::SetUp();
    n = build([&] { return BuildHourTrackerModule(g, static_cast<int32_t>(person)); });
  }
};

TEST_F(ModuleReports, TheListingsPrintABlockPerRecord) {
  const unsigned long mp = build([&] { return BuildMeetingPlannerModule(g, static_cast<int32_t>(person)); });
  const unsigned long pm = build([&] { return BuildPhoneMessagesModule(g, static_cast<int32_t>(person)); });
  const unsigned long ann = named(person, "Ann Ames");
  const std::string a = std::to_string(ann);
  add(mp + 1, {{1, "Int", a},
               {2, "Date", "3/2/2026"},
               {3, "Time", "9:00"},
               {5, "", "Room 4"},
               {8, "", "Bring the figures for the budget review"}});
  add(mp + 1, {{1, "Int", a}, {2, "Date", "3/3/2026"}});
  const auto planner = printed(mp + 10, mp + 1, "meeting-planner-listing");
  // Empty values print no line; Person and Date always print.
  EXPECT_EQ(totals(planner, {"Person:", "Date:", "Start Time:", "End Time:", "Location:", "Note:"}),
            (std::vector<std::string>{"Person: Ann Ames", "Date: " + D("3/2/2026"), "Start Time: " + T("9:00"),
                                      "Location: Room 4", "Note: Bring the figures for the budget review",
                                      "Person: Ann Ames", "Date: " + D("3/3/2026")}));

  add(pm + 3, {{1, "", "Acme Ltd"}});
  add(pm + 1, {{1, "Int", a}, {3, "Int", std::to_string(count())}, {4, "", "555-0100"}, {5, "", "Call back today"}});
  const auto phone = printed(pm + 13, pm + 1, "phone-message-listing");
  EXPECT_EQ(totals(phone, {"For:", "From:", "Company:", "Phone:", "Message:"}),
            (std::vector<std::string>{"For: Ann Ames", "Company: Acme Ltd", "Phone: 555-0100",
                                      "Message: Call back today"}));
}

TEST_F(HourReports, DailyHoursTotalEachPersonsDays) {
  const unsigned long bob = named(person, "Bob"), ann = named(person, "Ann");
  const unsigned long design = named(n + 1, "Design");
  const unsigned long drafting = named(n + 4, "Drafting");
  // Saved out of order: the report walks Person (by record number), then Date.
  for (const Hour& h : {Hour{ann, "1/6/2026", "0:45", design, "Acme", drafting},
                        Hour{bob, "1/5/2026", "1:00", design, "Acme", drafting},
                        Hour{ann, "1/5/2026", "0:30", design, "Acme", drafting},
                        Hour{ann, "1/5/2026", "0:15", design, "Acme", drafting}})
    add(h);
  const auto texts = printed(n + 17, n + 7, "daily-hours-report");
  // Bob was saved first: his record number comes first in the index.
  EXPECT_EQ(totals(texts, {"Bob", "Ann", "Time For Day:", "Total Time:"}),
            (std::vector<std::string>{"Bob " + D("1/5/2026"), "Time For Day: 1:00", "Ann " + D("1/5/2026"),
                                      "Time For Day: 0:45", "Ann " + D("1/6/2026"), "Time For Day: 0:45",
                                      "Total Time: 2:30"}));
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(HourReports, ClientHoursCloseTheInnerGroupsFirst) {
  const unsigned long ann = named(person, "Ann");
  const unsigned long design = named(n + 1, "Design"), review = named(n + 1, "Review");
  const unsigned long drafting = named(n + 4, "Drafting");
  for (const Hour& h : {Hour{ann, "1/7/2026", "0:45", design, "Bolt", drafting},
                        Hour{ann, "1/5/2026", "1:00", design, "Acme", drafting},
                        Hour{ann, "1/6/2026", "0:30", design, "Acme", drafting},
                        Hour{ann, "1/6/2026", "0:15", review, "Acme", drafting}})
    add(h);
  const auto texts = printed(n + 18, n + 7, "client-hours-report");
  const std::string service = "Total Time For Service:", title = "Total Time For Title:",
                    client = "Total Time For Client:";
  EXPECT_EQ(totals(texts, {"Acme", "Bolt", service, title, client, "Total Time:"}),
            (std::vector<std::string>{"Acme Design",
                                      // A new title in the same client: service and title totals only.
                                      service + " 1:30", title + " 1:30",
                                      // A new client: all three, innermost first.
                                      service + " 0:15", title + " 0:15", client + " 1:45", "Bolt Design",
                                      // The end: every total, then the report's.
                                      service + " 0:45", title + " 0:45", client + " 0:45", "Total Time: 2:30"}));
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

}  // namespace

// The reports library and the REXX library are plug-ins: the date format the
// user chose must be the one they print and read, not a copy of their own.
TEST_F(ModuleReports, ReportsAndScriptsShowDatesInTheFormatTheUserChose) {
  const KLVDate::Formats oldFormat = KLVDate::defaultFormat();
  const KLVDate::YearFormats oldYears = KLVDate::defaultYearFormat();
  KLVDate::setDefaultFormat(KLVDate::yearMonthDay);
  KLVDate::setDefaultYearFormat(KLVDate::fourDigits);
  const unsigned long mp = build([&] { return BuildMeetingPlannerModule(g, static_cast<int32_t>(person)); });
  const std::string a = std::to_string(named(person, "Ann Ames"));
  add(mp + 1, {{1, "Int", a}, {2, "Date", "2026-03-02"}});
  const unsigned long meeting = count();
  const std::string chosen = KLVDate("2026-03-02").asString().std();
  EXPECT_EQ(chosen.substr(0, 4), "2026");

  EXPECT_EQ(totals(printed(mp + 10, mp + 1, "meeting-planner-chosen-date"), {"Date:"}),
            (std::vector<std::string>{"Date: " + chosen}));
  writeFile("date.cmd", "/* date */\ncall GetRec " + std::to_string(meeting) + "\n" +
                            "call DisplayMessage 'date' GetField(2)\n");
  messages();
  EXPECT_EQ(ProcessKLVRexxFile(dir->module, nullptr, nullptr, "date.cmd", "", 0, nullptr, nullptr), 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{"date " + chosen}));
  KLVDate::setDefaultFormat(oldFormat);
  KLVDate::setDefaultYearFormat(oldYears);
}

// Today's date as year-month-day with four digits, read from the clock and not
// through the date class, whose format is what is being tested.
static std::string TodayYearMonthDay() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// A current-date control is drawn by the reports library itself (a date field
// is formatted in the core), so only it shows whether the library reads the
// format the user chose or a copy of its own.
TEST_F(ModuleReports, TheCurrentDateAndADateFieldPrintInTheFormatTheUserChose) {
  const KLVDate::Formats oldFormat = KLVDate::defaultFormat();
  const KLVDate::YearFormats oldYears = KLVDate::defaultYearFormat();
  const unsigned long mp = build([&] { return BuildMeetingPlannerModule(g, static_cast<int32_t>(person)); });
  const unsigned long type = mp + 1;
  KLVDate::setDefaultFormat(KLVDate::yearMonthDay);
  KLVDate::setDefaultYearFormat(KLVDate::fourDigits);
  add(type, {{1, "Int", std::to_string(named(person, "Ann Ames"))}, {2, "Date", "2026-03-02"}});

  reportstest::ReportBuilder b(*dir, type);
  b.section("Report Header", 0, 1000, 738, 74);
  b.text(37, 1030, "Printed:");
  b.field(200, 1030, 0)->specialControlId.value = curDateControlId;
  b.section("Report Body", 0, 900, 738, 37);
  b.text(37, 910, "Date:");
  b.field(200, 910, 2);
  const unsigned long report = b.save();
  const std::string before = TodayYearMonthDay();
  const std::vector<std::string> texts = printed(report, type, "current-date-chosen-format");
  std::string today = TodayYearMonthDay();
  if (texts.size() > 1 && texts[1] == before) today = before;
  EXPECT_EQ(texts, (std::vector<std::string>{"Printed:", today, "Date:", "2026-03-02"}));
  EXPECT_EQ(messages(), std::vector<std::string>{});
  KLVDate::setDefaultFormat(oldFormat);
  KLVDate::setDefaultYearFormat(oldYears);
}
