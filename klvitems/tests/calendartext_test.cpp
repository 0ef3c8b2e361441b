// The one-line texts of calendar events, alone and with the record each is
// linked to, over a data directory that holds the calendar's item types.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>
#include "calendar.h"
#include "datadir_fixture.h"
#include "klvdatastring.h"
#include "klvdate.h"
#include "klvint.h"
#include "klvtime.h"
#include "testing.h"

namespace {

using itemstest::DataDir;
using itemstest::DefineType;

// Expected texts are built with the value types' own asString, so the tests fix the order of the
// parts and the words between them, not how a date or time is written out. It also covers the
// empty code, as in the "no date at all" row.
std::string DateText(unsigned short code) { return KLVDate(code).asString().std(); }
std::string TimeText(unsigned short code) { return KLVTime(code).asString().std(); }

const unsigned short kDay = KLVDate::codeOf(5, 3, 1996);
const unsigned short kOtherDay = KLVDate::codeOf(17, 11, 2001);
// A time code is 10 plus the minutes since midnight: 9:30 gives 10 + 570 = 580, and 16:00 below
// gives 10 + 960 = 970.
const unsigned short kNine = 10 + 9 * 60 + 30;
const unsigned short kFour = 10 + 16 * 60;
// In the case tables these two mean "not given by the event", which makes the text fall back to
// the linked record's own date or time, or leave the time out.
constexpr unsigned short kNoDate = KLVDate::emptyCode;
constexpr unsigned short kNoTime = KLVTime::emptyCode;

// Gives each test its own data directory with the three calendar types and one unrelated type.
// Helpers build records in memory and register them for deletion; a test saves a record only when
// it needs a record number to link to.
class CalendarText : public ::testing::Test {
protected:
  DataDir dir;
  unsigned long eventType = 0, actionType = 0, appointmentType = 0, meetingType = 0;
  // Owns what make() hands out. TearDown deletes these before the fixture's members, including
  // dir, are destroyed.
  std::vector<KLVItem*> records;

  void SetUp() override {
    // Type numbers belong to one data directory but are remembered in static functions. Calling
    // them with 1 forgets the number, so that a value from an earlier test's directory is not used
    // with this one.
    for (auto reset : {KLVCalendarEvent::findRecType, KLVAction::findRecType, KLVAppointment::findRecType}) reset(1);
    const int D = FIELD_TYPE_DATE, T = FIELD_TYPE_TIME, I = FIELD_TYPE_INT, S = FIELD_TYPE_STRING;
    // The order of the list numbers the fields from 1, and the EVENT_..._FIELD constants must
    // agree with it. 82 selects the data-string function, the same number GetDataStringFunction
    // takes.
    eventType = DefineType(dir, "Event Details",
                           {{D, "Date"}, {T, "Time"}, {I, "Person"}, {I, "Frequency"}, {D, "Starting Date"},
                            {D, "Ending Date"}, {I, "Warning Frequency"}, {S, "Advance Warning"}},
                           82);
    actionType = DefineType(dir, "Action",
                            {{S, "Type"}, {S, "With"}, {D, "Date"}, {T, "Time"}, {I, "Done"}, {I, "Priority"},
                             {S, "Summary"}, {S, "Note"}});
    appointmentType = DefineType(dir, "Appointment",
                                 {{I, "Person"}, {D, "Date"}, {T, "Start Time"}, {T, "End Time"}, {S, "Location"},
                                  {S, "Type"}, {S, "Description"}, {S, "Notes"}});
    // A type without a calendar class of its own, for the general case of a linked record. With
    // data-string function 34 the record's text is its Title, field 2.
    meetingType = DefineType(dir, "Meeting", {{I, "Kind"}, {S, "Title"}}, 34);
    // Defining types may leave messages behind; the tests count just those that come after this
    // point.
    ITesting::clearShownMessages();
  }
  void TearDown() override {
    for (KLVItem* rec : records) delete rec;
    // Forget the numbers again, since the directory they refer to goes away with this fixture.
    for (auto reset : {KLVCalendarEvent::findRecType, KLVAction::findRecType, KLVAppointment::findRecType}) reset(1);
  }

  // The new record stays owned by the fixture, so tests must not delete it. It has not been saved
  // yet.
  KLVItem* make(unsigned long type) {
    KLVItem* rec = dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
    EXPECT_NE(rec, nullptr);
    records.push_back(rec);
    return rec;
  }
  // The casts in these setters are unchecked: field n must really be of the type the setter names,
  // or the write goes to the wrong kind of object.
  static void set(KLVRec* rec, int n, int value) { static_cast<KLVInt*>(rec->fieldData(n))->value = value; }
  static void setDate(KLVRec* rec, int n, unsigned short code) { *static_cast<KLVDate*>(rec->fieldData(n)) = KLVDate(code); }
  static void setTime(KLVRec* rec, int n, unsigned short code) { *static_cast<KLVTime*>(rec->fieldData(n)) = KLVTime(code); }
  static void setText(KLVRec* rec, int n, const char* text) { *static_cast<KLVString*>(rec->fieldData(n)) = text; }

  // Frequency and warning default to 0, which adds nothing to the text, whereas 1 already adds ",
  // Recurs 1" or ", Remind 1". The starting and ending dates and the advance warning keep what a
  // new record has.
  KLVItem* event(unsigned short date, unsigned short time, int person = 0, int frequency = 0, int warning = 0) {
    KLVItem* rec = make(eventType);
    setDate(rec, EVENT_DATE_FIELD, date);
    setTime(rec, EVENT_TIME_FIELD, time);
    set(rec, EVENT_PERSON_FIELD, person);
    set(rec, EVENT_FREQUENCY_FIELD, frequency);
    set(rec, EVENT_WARNING_FREQUENCY_FIELD, warning);
    return rec;
  }
  // Returns its argument so that it can wrap a maker: saved(event(...)). Ownership stays with
  // records.
  KLVItem* saved(KLVItem* rec) {
    EXPECT_EQ(rec->save(), RC_OK);
    return rec;
  }
  // The date and time here are the action's own, as opposed to those an event passes to
  // MakeActionEventText.
  KLVItem* action(const char* type, const char* summary, const char* note, unsigned short date, unsigned short time) {
    KLVItem* rec = make(actionType);
    setText(rec, ACTION_TYPE_FIELD, type);
    setText(rec, ACTION_SUMMARY_FIELD, summary);
    setText(rec, ACTION_NOTE_FIELD, note);
    setDate(rec, ACTION_DATE_FIELD, date);
    setTime(rec, ACTION_TIME_FIELD, time);
    return rec;
  }
  KLVItem* appointment(const char* type, const char* location, const char* description, const char* notes,
                       unsigned short date, unsigned short time) {
    KLVItem* rec = make(appointmentType);
    setText(rec, APPOINTMENT_TYPE_FIELD, type);
    setText(rec, APPOINTMENT_LOCATION_FIELD, location);
    setText(rec, APPOINTMENT_DESCRIPTION_FIELD, description);
    setText(rec, APPOINTMENT_NOTES_FIELD, notes);
    setDate(rec, APPOINTMENT_DATE_FIELD, date);
    setTime(rec, APPOINTMENT_START_TIME_FIELD, time);
    return rec;
  }
};

// The same text is asked for by two routes, through the type's data-string function and directly
// from KLVCalendarEvent, and both must agree. Person 7 at 9:30 gives "7", the date and the time,
// separated by single blanks.
TEST_F(CalendarText, EventAloneIsItsOwnDataString) {
  const std::string D = DateText(kDay), T = TimeText(kNine);
  struct Case {
    const char* what;
    unsigned short date, time;
    int person, frequency, warning;
    std::string expected;
  } cases[] = {
      {"date only", kDay, kNoTime, 0, 0, 0, D},
      {"no date at all", kNoDate, kNoTime, 0, 0, 0, DateText(kNoDate)},
      {"a new event's codes", kDay, kNoTime, 0, 1, 1, D + ", Recurs 1, Remind 1"},
      {"person and time", kDay, kNine, 7, 0, 0, "7 " + D + " " + T},
      {"reminder without recurrence", kDay, kNine, 0, 0, 13, D + " " + T + ", Remind 13"},
  };
  for (const Case& c : cases) {
    KLVItem* rec = event(c.date, c.time, c.person, c.frequency, c.warning);
    EXPECT_EQ(rec->dataString(nullptr, 0).std(), c.expected) << c.what;
    EXPECT_EQ(KLVCalendarEvent(rec).makeEventDetailsDataString().std(), c.expected) << c.what;
  }
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// Date and time fall back to the action's own independently of each other: an event with kDay but
// no time shows kDay with the action's 16:00. The short form wins over the other options: the
// first row also passes a person and asks for notes, yet gives just "Call - Quote".
TEST_F(CalendarText, ActionTexts) {
  const std::string D = DateText(kDay), E = DateText(kOtherDay), T = TimeText(kNine), U = TimeText(kFour);
  struct Case {
    const char* what;
    const char* type;
    const char* summary;
    const char* note;
    unsigned short date, time;   // given by the event
    const char* person;
    int withNotes, shortForm;
    std::string expected;
  } cases[] = {
      {"short form", "Call", "Quote", "n", kDay, kNine, "Ann", 1, 1, "Call - Quote"},
      {"short form, no type", "", "Quote", "", kDay, kNine, "", 0, 1, "Quote"},
      {"the event's date and time", "Call", "Quote", "", kDay, kNine, "", 0, 0, "Action " + D + " " + T + ": Call - Quote"},
      {"the action's own date and time", "Call", "", "", kNoDate, kNoTime, "", 0, 0, "Action " + E + " " + U + ": Call"},
      {"no dash without a type", "", "Quote", "", kDay, kNoTime, "", 0, 0, "Action " + D + " " + U + ": Quote"},
      {"person first", "Call", "", "", kDay, kNine, "Ann", 0, 0, "Ann Action " + D + " " + T + ": Call"},
      {"notes", "Call", "", "Bring slides", kDay, kNine, "", 1, 0, "Action " + D + " " + T + ": Call\nNOTES: Bring slides"},
      {"notes not asked for", "Call", "", "Bring slides", kDay, kNine, "", 0, 0, "Action " + D + " " + T + ": Call"},
      {"empty notes add nothing", "Call", "", "", kDay, kNine, "", 1, 0, "Action " + D + " " + T + ": Call"},
  };
  for (const Case& c : cases) {
    // The action's own date and time differ from those the event gives, so the expected text tells
    // which of them was used.
    KLVItem* rec = action(c.type, c.summary, c.note, kOtherDay, kFour);
    KLVDate date(c.date);
    KLVTime time(c.time);
    KLVString person(c.person);
    EXPECT_EQ(MakeActionEventText(rec, date, time, person, c.withNotes, c.shortForm).std(), c.expected) << c.what;
  }
}

TEST_F(CalendarText, AppointmentTexts) {
  const std::string D = DateText(kDay), E = DateText(kOtherDay), T = TimeText(kNine), U = TimeText(kFour);
  struct Case {
    const char* what;
    const char* type;
    const char* location;
    const char* description;
    const char* notes;
    // ownTime is the appointment's start time. It varies by row because a time missing from the
    // event is taken from there; the text has no time only when both are kNoTime.
    unsigned short date, time, ownTime;
    int withNotes, shortForm;
    std::string expected;
  } cases[] = {
      {"type and place", "Lunch", "Cafe", "", "", kDay, kNine, kFour, 0, 0, "Appt " + D + " " + T + ": Lunch at Cafe"},
      {"description alone, no time", "", "", "Review", "", kDay, kNoTime, kNoTime, 0, 0, "Appt " + D + ": Review"},
      {"the appointment's date and time", "Lunch", "", "Review", "", kNoDate, kNoTime, kFour, 0, 0,
       "Appt " + E + " " + U + ": Lunch - Review"},
      {"place and description", "Lunch", "Cafe", "Review", "", kDay, kNoTime, kNoTime, 0, 0,
       "Appt " + D + ": Lunch at Cafe - Review"},
      {"notes", "Lunch", "", "", "Book a table", kDay, kNoTime, kNoTime, 1, 0, "Appt " + D + ": Lunch\nNOTES: Book a table"},
      {"short form leaves out place and notes", "Lunch", "Cafe", "Review", "x", kDay, kNine, kFour, 1, 1, "Lunch - Review"},
      {"short form without type", "", "Cafe", "Review", "", kDay, kNine, kFour, 0, 1, "Review"},
  };
  for (const Case& c : cases) {
    KLVItem* rec = appointment(c.type, c.location, c.description, c.notes, kOtherDay, c.ownTime);
    KLVDate date(c.date);
    KLVTime time(c.time);
    // Left empty so that no person leads the text; a person before "Appt" is tested through a
    // linked event below.
    KLVString person;
    EXPECT_EQ(MakeAppointmentEventText(rec, date, time, person, c.withNotes, c.shortForm).std(), c.expected) << c.what;
  }
}

TEST_F(CalendarText, EventWithTheRecordItIsLinkedTo) {
  const std::string D = DateText(kDay), E = DateText(kOtherDay), T = TimeText(kNine), U = TimeText(kFour);
  // The linked records are saved first because a link holds a record number, and the event's text
  // loads the record by it.
  KLVItem* lunch = saved(appointment("Lunch", "Cafe", "", "", kOtherDay, kFour));
  KLVItem* call = saved(action("Call", "Quote", "", kOtherDay, kFour));
  KLVItem* meeting = make(meetingType);
  setText(meeting, 2, "Board");
  saved(meeting);

  struct Case {
    const char* what;
    unsigned long linkedRecNum;   // 0: no link
    unsigned short date, time;
    int person, shortForm;
    std::string expected;
  } cases[] = {
      {"no link: the event's own text", 0, kDay, kNine, 0, 0, D + " " + T},
      {"appointment", lunch->recNum, kDay, kNine, 0, 0, "Appt " + D + " " + T + ": Lunch at Cafe"},
      {"appointment, person first", lunch->recNum, kDay, kNine, 7, 0, "7 Appt " + D + " " + T + ": Lunch at Cafe"},
      {"action on the action's date", call->recNum, kNoDate, kNoTime, 0, 0, "Action " + E + " " + U + ": Call - Quote"},
      {"action, short form", call->recNum, kDay, kNine, 0, 1, "Call - Quote"},
      {"another type: its name and data string", meeting->recNum, kDay, kNine, 7, 0, "7 Meeting " + D + " " + T + ": Board"},
      {"another type, short form", meeting->recNum, kDay, kNine, 7, 1, "Board"},
  };
  for (const Case& c : cases) {
    KLVItem* rec = event(c.date, c.time, c.person);
    // An entry in the event's link list in memory is enough; the event itself is never saved here.
    if (c.linkedRecNum) rec->addLinkEntry(c.linkedRecNum, "");
    EXPECT_EQ(KLVCalendarEvent(rec).makeDataStringUsingAssociatedRec(0, c.shortForm).std(), c.expected) << c.what;
    // Data string 60 gives the long form, so its result is compared just for the rows that expect
    // that.
    if (!c.shortForm) {
      KLVString viaId;
      GetDataStringFunction(60)(viaId, rec, nullptr, 1);
      EXPECT_EQ(viaId.std(), c.expected) << c.what << " (data string 60)";
    }
  }
  // Also makes sure the count of one message below comes from the lost link alone.
  EXPECT_TRUE(ITesting::shownMessages().empty());

  // A link to a record that cannot be loaded is reported; the event shows alone.
  KLVItem* lost = event(kDay, kNoTime);
  // A number far above those of the few records made here, so loading it fails.
  lost->addLinkEntry(40000, "");
  EXPECT_EQ(KLVCalendarEvent(lost).makeDataStringUsingAssociatedRec(0, 0).std(), D);
  EXPECT_EQ(ITesting::shownMessages().size(), 1u);
}

// Both functions must check the record's type: for a Meeting they replace the old content with an
// empty text instead of reading its fields as an event's. The event has no link, so 60 and 82 give
// the same result for it.
TEST_F(CalendarText, EventDataStringsOnlyForEventDetailsRecords) {
  KLVItem* meeting = make(meetingType);
  setText(meeting, 2, "Board");
  KLVItem* ev = event(kDay, kNoTime, 0, 1, 0);
  for (unsigned int id : {60u, 82u}) {
    KLVString text("stale");
    GetDataStringFunction(id)(text, meeting, nullptr, 0);
    EXPECT_EQ(text.std(), "") << id;
    GetDataStringFunction(id)(text, ev, nullptr, 0);
    EXPECT_EQ(text.std(), DateText(kDay) + ", Recurs 1") << id;
  }
  EXPECT_EQ(KLVCalendarEvent::findRecType(0), eventType);
  EXPECT_EQ(KLVAction::findRecType(0), actionType);
  EXPECT_EQ(KLVAppointment::findRecType(0), appointmentType);
  EXPECT_EQ(KLVCalendarDay::findRecType(0), 0u);   // no "Day" type here
  EXPECT_TRUE(ITesting::shownMessages().empty());
  // The resetting call itself returns 0; the next call with 0 looks the type up again.
  EXPECT_EQ(KLVCalendarEvent::findRecType(1), 0u);
  EXPECT_EQ(KLVCalendarEvent::findRecType(0), eventType);
}

TEST_F(CalendarText, TextsThatLeadBackToTheEventEnd) {
  // The Event Details type showing events with their links: an event without
  // a link, and two events linked to each other, must not call back without end.
  dir.def(eventType)->dataStringFunction = MakeDataStringForEventDetails;
  const std::string D = DateText(kDay), E = DateText(kOtherDay);
  KLVItem* alone = event(kDay, kNoTime);
  EXPECT_EQ(alone->dataString(nullptr, 0).std(), D);

  // Both events need a record number before either can link to the other, hence the saves ahead of
  // the links.
  KLVItem* first = saved(event(kDay, kNoTime));
  KLVItem* second = saved(event(kOtherDay, kNoTime));
  first->addLinkEntry(second->recNum, "");
  second->addLinkEntry(first->recNum, "");
  // Saved a second time so that the link back to the first event is stored too, and is there when
  // the record is loaded by its number. The first event's link can stay in memory, as its text is
  // asked of this very object.
  saved(second);
  // The first event shows the type name, its own date and then the text of the second. The second
  // links back, but its part ends with its own date E instead of starting over with the first.
  EXPECT_EQ(first->dataString(nullptr, 0).std(), "Event Details " + D + ": " + E);
}

// The text is nine words separated by blanks: the linked record number, then date, time, person,
// frequency, starting date, ending date, warning and advance warning.
TEST_F(CalendarText, QuickListTextOfAnEvent) {
  KLVItem* ev = event(kDay, kNine, 7, 2, 3);
  setDate(ev, EVENT_STARTING_DATE_FIELD, kDay);
  setDate(ev, EVENT_ENDING_DATE_FIELD, kNoDate);
  // Blanks inside a value would break the division into words, so " 2 h 30 " has to come out as
  // "2h30".
  setText(ev, EVENT_ADVANCE_WARNING_FIELD, " 2 h 30 ");
  const std::string codes =
      std::to_string(kDay) + " " + std::to_string(kNine) + " 7 2 " + std::to_string(kDay) + " 1 3 2h30";
  // Without a link the first word is 0. In codes, the 1 before the warning 3 stands for the ending
  // date, which was set to no date.
  EXPECT_EQ(MakeEventIndexText(ev).std(), "0 " + codes);
  ev->addLinkEntry(57, "");
  // With several links the first one counts, so the text still begins with 57.
  ev->addLinkEntry(58, "");
  EXPECT_EQ(MakeEventIndexText(ev).std(), "57 " + codes);
  // Entries count from 1, so this is the link to 57. It stays in the list until a save but must be
  // passed over, which makes 58 the first word.
  ev->linkList.item(1)->markDeleted();   // removed, not yet saved
  EXPECT_EQ(MakeEventIndexText(ev).std(), "58 " + codes);
  setText(ev, EVENT_ADVANCE_WARNING_FIELD, "");
  // Cutting the four characters of "2h30" leaves the blank before them, so the text ends in a
  // blank and the ninth word is still there, though empty.
  EXPECT_EQ(MakeEventIndexText(ev).std(), "58 " + codes.substr(0, codes.size() - 4)) << "nine words, the last empty";
}

// Does without the fixture, whose SetUp would define Event Details. A Meeting is given data-string
// function 82, which then finds no event type to compare with and must return an empty text
// without a message.
TEST(CalendarTypes, MissingEventTypeGivesEmptyTexts) {
  DataDir dir;
  KLVCalendarEvent::findRecType(1);
  unsigned long type = DefineType(dir, "Meeting", {{FIELD_TYPE_INT, "Kind"}, {FIELD_TYPE_STRING, "Title"}}, 82);
  KLVItem* meeting = dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
  ASSERT_NE(meeting, nullptr);
  ITesting::clearShownMessages();
  EXPECT_EQ(meeting->dataString(nullptr, 0).std(), "");
  EXPECT_TRUE(ITesting::shownMessages().empty()) << "a database without the calendar's types is no error";
  // The record has to go before dir, which is destroyed at the end of the test.
  delete meeting;
  KLVCalendarEvent::findRecType(1);
}

}  // namespace
