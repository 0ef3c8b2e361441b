// Data controls on the offscreen platform: typed entry fields (checking when
// the focus leaves, messages, the character filter, stepping with the arrow
// keys, limits), combo boxes and list boxes with handles, type-ahead, and
// keeping a record's item in step.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <random>
#include "controls.h"
#include "ireslib.h"
#include "klvframe.h"
#include "klvrec.h"
#include "testing.h"

namespace {
// One template serves all tests. The control ids must agree with those passed to the constructors
// below; 801 and 807 are the labels named for the entry field 802 and the list box 805.
const char* script = R"(
DIALOG 800 "Controls" 0 0 220 140
BEGIN
  CONTROL 801 STATIC "~Amount:" 8 120 40 10
  CONTROL 802 ENTRYFIELD "" 52 120 80 10 TABSTOP
  CONTROL 803 ENTRYFIELD "" 52 104 80 10 TABSTOP
  CONTROL 804 COMBOBOX "" 52 40 100 60 TABSTOP
  CONTROL 805 LISTBOX "" 160 40 50 90 TABSTOP
  CONTROL 806 MLE "" 8 8 120 28 TABSTOP
  CONTROL 807 STATIC "~List:" 8 40 40 10
END
)";

// The library is built on first use and then kept until the process ends, so the dialogs of all
// tests can share it.
const IResourceLibrary& lib() {
  static std::unique_ptr<IResourceLibrary> l = IResourceLibrary::fromText(script);
  return *l;
}

struct Messages {
  static std::vector<IString> texts() {
    std::vector<IString> out;
    for (auto& m : ITesting::shownMessages()) out.push_back(m.text);
    return out;
  }
};

// A shown dialog with two entry fields: the field under test and a neighbour
// that takes the focus from it.
class ControlTest : public ::testing::Test {
protected:
  // Shown messages are kept outside the fixture, so those of an earlier test must go before
  // anything is counted.
  void SetUp() override {
    ITesting::clearShownMessages();
    dlg = std::make_unique<KLVDialog>(IResourceId(800, lib()), nullptr, 0, 0);
    dlg->show();
    ITesting::processEventsFor(10);
  }
  void TearDown() override { dlg.reset(); }

  // On a fresh dialog each time: the controls of the old one go with it.
  KLVEntryField* field(unsigned int type, int limit = 0, int tag = 0) {
    // The handler chain is taken off the old dialog before that dialog is destroyed and hung on
    // the new one, so handlers added by a test keep working across calls.
    KLVBrowseHandler* handlers = dlg->handlers;
    dlg->handlers = nullptr;
    // The old dialog dies in this assignment, after the new one has been built. Field pointers
    // from an earlier call must not be used from here on.
    dlg = std::make_unique<KLVDialog>(IResourceId(800, lib()), nullptr, 0, 0);
    dlg->handlers = handlers;
    dlg->show();
    ITesting::processEventsFor(10);
    auto* f = new KLVEntryField(802, dlg.get(), 801, type, tag, limit);
    // A plain text field without label or tag, so that it adds no message or handler call of its
    // own when focus moves.
    neighbour = new KLVEntryField(803, dlg.get(), 0, FIELD_TYPE_STRING, 0, 0);
    return f;
  }
  // The focus into the field, then away to the neighbour, and the posted commands run.
  void leave(KLVEntryField* f) {
    // The check runs when focus is lost, so the field must first have it. Events are processed
    // afterwards because the message is posted, not shown within setFocus.
    f->setFocus();
    neighbour->setFocus();
    ITesting::processEventsFor(20);
  }

  std::unique_ptr<KLVDialog> dlg;
  KLVEntryField* neighbour = nullptr;
};

// Sets the date and time formats the expected texts rely on and puts the former ones back at the
// end of the scope. The formats are defaults for the whole process; without the restore a test's
// result could depend on which test ran before it.
class DateFormats {
public:
  // The former formats are read in the initializer list, before the body replaces them.
  DateFormats() : d_(KLVDate::defaultFormat()), y_(KLVDate::defaultYearFormat()), t_(KLVTime::defaultFormat()) {
    KLVDate::setDefaultFormat(KLVDate::monthDayYear);
    KLVDate::setDefaultYearFormat(KLVDate::twoDigits);
    KLVTime::setDefaultFormat(KLVTime::twentyFourHour);
  }
  ~DateFormats() {
    KLVDate::setDefaultFormat(d_);
    KLVDate::setDefaultYearFormat(y_);
    KLVTime::setDefaultFormat(t_);
  }
private:
  KLVDate::Formats d_;
  KLVDate::YearFormats y_;
  KLVTime::Formats t_;
};
}  // namespace

TEST_F(ControlTest, LeavingAFieldChecksAndReformatsItsText) {
  DateFormats formats;
  // Rejected text stays as typed so that it can be corrected; accepted text is rewritten in the
  // standard form. An amount that is empty, a lone point or only zeros becomes 0.00, and 1,234 as
  // an integer loses its comma. A fraction such as 1 1/2 is accepted and kept.
  struct Case {
    unsigned int type;
    const char* typed;
    const char* shown;     // the text afterwards
    const char* message;   // null: accepted
  } cases[] = {
      {FIELD_TYPE_MONEY, "abc", "abc", "This amount is not valid."},
      {FIELD_TYPE_MONEY, "0.00", "0.00", nullptr},
      {FIELD_TYPE_MONEY, "", "0.00", nullptr},
      {FIELD_TYPE_MONEY, ".", "0.00", nullptr},
      {FIELD_TYPE_MONEY, "000", "0.00", nullptr},
      {FIELD_TYPE_MONEY, "12.5", "12.50", nullptr},
      {FIELD_TYPE_DATE, "13/45/99", "13/45/99", "This date is not valid."},
      {FIELD_TYPE_DATE, "3/5/96", "03/05/96", nullptr},
      {FIELD_TYPE_TIME, "25:99", "25:99", "This time is not valid."},
      {FIELD_TYPE_TIME, "9:05", "09:05", nullptr},
      {FIELD_TYPE_INT, "abc", "abc", "This number is not valid."},
      {FIELD_TYPE_INT, "1,234", "1234", nullptr},
      {FIELD_TYPE_NUMBER, "abc", "abc", "This number is not valid."},
      {FIELD_TYPE_NUMBER, "1 1/2", "1 1/2", nullptr},
      {FIELD_TYPE_STRING, "anything", "anything", nullptr},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the count of one below belongs to this field alone.
    ITesting::clearShownMessages();
    KLVEntryField* f = field(c.type);
    f->setText(c.typed);
    leave(f);
    EXPECT_EQ(IString(f->text()), IString(c.shown)) << c.typed;
    std::vector<IString> shown = Messages::texts();
    if (c.message) {
      ASSERT_EQ(shown.size(), 1u) << c.typed;
      EXPECT_EQ(shown[0], IString(c.message));
      EXPECT_TRUE(f->hasFocus()) << "the focus comes back to " << c.typed;
    } else {
      EXPECT_TRUE(shown.empty()) << c.typed;
      EXPECT_TRUE(neighbour->hasFocus()) << c.typed;
    }
  }
}

TEST_F(ControlTest, AnInvalidFieldReportsOnceWhileItsMessageIsPending) {
  KLVEntryField* f = field(FIELD_TYPE_MONEY);
  f->setText("abc");
  // Two focus losses before the posted message runs.
  f->setFocus();
  neighbour->setFocus();
  f->setFocus();
  neighbour->setFocus();
  // The first loss sets the flag and posts the message; the second finds the flag set and posts
  // nothing. The flag falls when the message has been shown, which lets a later loss report again.
  EXPECT_EQ(f->errorPending, 1);
  ITesting::processEventsFor(20);
  EXPECT_EQ(Messages::texts().size(), 1u);
  EXPECT_EQ(f->errorPending, 0);
  // After the message, leaving the still invalid field reports again.
  leave(f);
  // The store was not cleared in between, so two means one message from each round.
  EXPECT_EQ(Messages::texts().size(), 2u);
}

TEST_F(ControlTest, ArrowKeysStepValues) {
  DateFormats formats;
  using K = IKeyboardEvent;
  const unsigned long shift = K::shiftFlag, ctrl = K::ctrlFlag, alt = K::altFlag;
  // A plain key moves a date by a day, Ctrl or Alt by a month, Shift by a year. A day that the
  // target month lacks is cut back: a month after 01/31/96 is 02/29/96, and a year after 02/29/96
  // is 02/28/97.
  struct Case {
    unsigned int type;
    const char* before;
    K::VirtualKey key;
    // Modifiers held together add their steps. For times they are 1, 10 and 60 minutes, so Ctrl
    // with Shift takes 10:00 to 11:10. For amounts Ctrl is 10.00, Alt 1.00 and Shift 100.00, so
    // Ctrl with Alt takes 1.00 down by 11.00 to -10.00.
    unsigned long mods;
    // Times may pass midnight, as in 24:30, and durations may fall below zero, as in -0:01. An
    // empty time stays empty on the down key, though the up key starts it from the clock.
    const char* after;
  } cases[] = {
      {FIELD_TYPE_DATE, "02/28/96", K::up, 0, "02/29/96"},
      {FIELD_TYPE_DATE, "03/01/96", K::down, 0, "02/29/96"},
      {FIELD_TYPE_DATE, "01/31/96", K::up, ctrl, "02/29/96"},
      {FIELD_TYPE_DATE, "01/31/96", K::up, alt, "02/29/96"},
      {FIELD_TYPE_DATE, "02/29/96", K::up, shift, "02/28/97"},
      {FIELD_TYPE_DATE, "01/15/96", K::up, ctrl | shift, "02/15/97"},
      {FIELD_TYPE_DATE, "01/15/96", K::down, ctrl, "12/15/95"},
      {FIELD_TYPE_TIME, "23:59", K::up, 0, "24:00"},
      {FIELD_TYPE_TIME, "24:05", K::down, ctrl, "23:55"},
      {FIELD_TYPE_TIME, "23:30", K::up, shift, "24:30"},
      {FIELD_TYPE_TIME, "10:00", K::up, ctrl | shift, "11:10"},
      {FIELD_TYPE_TIME, "", K::down, 0, ""},
      {FIELD_TYPE_MONEY, "1.00", K::up, 0, "1.01"},
      {FIELD_TYPE_MONEY, "1.00", K::up, ctrl, "11.00"},
      {FIELD_TYPE_MONEY, "1.00", K::up, alt, "2.00"},
      {FIELD_TYPE_MONEY, "1.00", K::up, shift, "101.00"},
      {FIELD_TYPE_MONEY, "1.00", K::down, ctrl | alt, "-10.00"},
      {FIELD_TYPE_NUMBER, "2", K::up, 0, "2.01"},
      {FIELD_TYPE_DURATION, "1:00", K::up, 0, "1:01"},
      {FIELD_TYPE_DURATION, "1:00", K::up, ctrl, "1:10"},
      {FIELD_TYPE_DURATION, "1:00", K::down, shift, "0:00"},
      {FIELD_TYPE_DURATION, "0:00", K::down, 0, "-0:01"},
      {FIELD_TYPE_STRING, "text", K::up, 0, "text"},
  };
  for (const Case& c : cases) {
    KLVEntryField* f = field(c.type);
    f->setText(c.before);
    f->setFocus();
    ITesting::pressKey(*f, c.key, c.mods);
    EXPECT_EQ(IString(f->text()), IString(c.after)) << c.before << " key " << c.key << " mods " << c.mods;
  }
}

TEST_F(ControlTest, ArrowKeysStartEmptyDatesAndTimesFromNow) {
  DateFormats formats;
  KLVEntryField* date = field(FIELD_TYPE_DATE);
  date->setFocus();
  ITesting::pressKey(*date, IKeyboardEvent::up);
  KLVDate tomorrow(KLVDate::emptyCode);
  // An empty date counts as today and is then stepped, so one press gives tomorrow.
  tomorrow.initToSystemDate();
  tomorrow.addDays(1);
  EXPECT_EQ(IString(date->text()), IString(tomorrow.asString()));

  KLVEntryField& time = *field(FIELD_TYPE_TIME);
  time.setFocus();
  KLVTime before(KLVTime::emptyCode), after(KLVTime::emptyCode);
  before.initToSystemTime();
  ITesting::pressKey(time, IKeyboardEvent::up);
  after.initToSystemTime();
  // The text is read back into a time so that minutes can be compared as numbers.
  KLVTime shown(time.text().c_str());
  // One minute on from the time of the key press (the clock may tick meanwhile).
  EXPECT_GE(shown.code, before.code + 1);
  EXPECT_LE(shown.code, after.code + 1);
}

TEST_F(ControlTest, StepsBeyondTheLastYearLeaveTheDate) {
  DateFormats formats;
  KLVDate::setDefaultYearFormat(KLVDate::fourDigits);
  // The limit of 12 is needed because a date field's own limit is 9, too short for the ten
  // characters of a date with a four-digit year.
  KLVEntryField* f = field(FIELD_TYPE_DATE, 12);
  f->setText("06/15/2075");
  f->setFocus();
  ITesting::pressKey(*f, IKeyboardEvent::up, IKeyboardEvent::shiftFlag);
  // The step to 2076 is dropped whole and the text stays. The month step after it still works, as
  // it remains within 2075.
  EXPECT_EQ(IString(f->text()), IString("06/15/2075"));
  ITesting::pressKey(*f, IKeyboardEvent::up, IKeyboardEvent::ctrlFlag);
  EXPECT_EQ(IString(f->text()), IString("07/15/2075"));
}

TEST_F(ControlTest, TypedCharactersAreFilteredInAmountsAndNumbers) {
  DateFormats formats;
  // The filter looks at the character and not at its place, so a minus is let in even behind the
  // 1. Integer fields take any character here and find the mistake only when the focus leaves.
  struct Case {
    unsigned int type;
    char c;
    unsigned long mods;
    const char* after;   // the text after typing c into "1"
  } cases[] = {
      {FIELD_TYPE_MONEY, '$', 0, "1"},    {FIELD_TYPE_MONEY, '5', 0, "15"},  {FIELD_TYPE_MONEY, '.', 0, "1."},
      {FIELD_TYPE_MONEY, '-', 0, "1-"},   {FIELD_TYPE_MONEY, 'a', 0, "1"},   {FIELD_TYPE_NUMBER, ' ', 0, "1 "},
      {FIELD_TYPE_NUMBER, '/', 0, "1/"},  {FIELD_TYPE_NUMBER, 'x', 0, "1"},  {FIELD_TYPE_STRING, '$', 0, "1$"},
      {FIELD_TYPE_INT, 'x', 0, "1x"},
  };
  for (const Case& c : cases) {
    KLVEntryField* f = field(c.type);
    f->setText("1");
    f->setFocus();
    // An amount's text is selected when the field gets the focus, and typing would replace it.
    // With the cursor behind the 1, typing 5 gives 15.
    f->setCursorPosition(1);
    ITesting::pressCharacter(*f, c.c, c.mods);
    EXPECT_EQ(IString(f->text()), IString(c.after)) << c.c;
  }
  KLVEntryField* date = field(FIELD_TYPE_DATE);
  date->setFocus();
  // Ctrl with d enters today's date.
  ITesting::pressCharacter(*date, 'd', IKeyboardEvent::ctrlFlag);
  KLVDate today(KLVDate::emptyCode);
  today.initToSystemDate();
  EXPECT_EQ(IString(date->text()), IString(today.asString()));
}

TEST_F(ControlTest, LimitsAndAlignmentFollowTheFieldType) {
  // A limit of 0 or -1 asks for the type's own limit: 9 for dates, 8 for times, 12 for amounts. An
  // amount with a limit of its own, here 20, is aligned left instead of right.
  struct Case {
    unsigned int type;
    int limit;
    unsigned long expectedLimit;
    IEntryField::Alignment alignment;
  } cases[] = {
      {FIELD_TYPE_DATE, 0, 9, IEntryField::right},   {FIELD_TYPE_TIME, 0, 8, IEntryField::right},
      {FIELD_TYPE_MONEY, -1, 12, IEntryField::right}, {FIELD_TYPE_MONEY, 20, 20, IEntryField::left},
      {FIELD_TYPE_STRING, 30, 30, IEntryField::left},
  };
  for (const Case& c : cases) {
    KLVEntryField* f = field(c.type, c.limit);
    EXPECT_EQ(f->limit(), c.expectedLimit) << c.type;
    EXPECT_EQ(f->alignment(), c.alignment) << c.type;
  }
  KLVEntryField* date = field(FIELD_TYPE_DATE);
  // Eleven characters are cut to the limit of nine even when set by the program rather than typed.
  date->setText("12345678901");
  EXPECT_EQ(IString(date->text()), IString("123456789"));
}

TEST_F(ControlTest, TypedFieldsSelectTheirTextWhenTheyGetTheFocus) {
  for (unsigned int type : {FIELD_TYPE_MONEY, FIELD_TYPE_STRING}) {
    KLVEntryField* f = field(type);
    f->setText("12.00");
    neighbour->setFocus();
    f->setCursorPosition(2);
    f->setFocus();
    ITesting::processEventsFor(5);
    // Only the amount field selects its text; the text field gets the focus with nothing selected.
    EXPECT_EQ(f->hasSelectedText(), type == FIELD_TYPE_MONEY) << type;
  }
}

TEST_F(ControlTest, AFieldWithATagTellsTheDialogsHandlersWhenItLosesTheFocus) {
  // Records the fields it is told of. A non-zero answer ends the walk along the chain, so handlers
  // behind this one are not asked.
  struct Counting : KLVBrowseHandler {
    int answer = 0;
    std::vector<KLVEntryField*> seen;
    int controlChanged(KLVEntryField* f) override {
      seen.push_back(f);
      return answer;
    }
  };
  auto* first = new Counting;
  auto* second = new Counting;
  // A handler added later goes in front, so second is added first to stand behind.
  dlg->addHandler(second);
  dlg->addHandler(first);   // the head of the chain
  struct Case {
    int tag;
    const char* text;
    int firstAnswer;
    // Both handlers are told for a valid field with a tag, unless the first answers 1. Without a
    // tag, or with text that fails its check, neither is told.
    size_t firstSeen, secondSeen;
  } cases[] = {{1, "5", 0, 1, 1}, {1, "5", 1, 1, 0}, {0, "5", 0, 0, 0}, {1, "x", 0, 0, 0}};
  for (const Case& c : cases) {
    first->seen.clear();
    second->seen.clear();
    first->answer = c.firstAnswer;
    // This replaces the dialog but carries the chain over, so first and second stay in use through
    // all cases.
    KLVEntryField* f = field(FIELD_TYPE_INT, 0, c.tag);
    f->setText(c.text);
    leave(f);
    EXPECT_EQ(first->seen.size(), c.firstSeen) << c.tag << c.text << c.firstAnswer;
    EXPECT_EQ(second->seen.size(), c.secondSeen) << c.tag << c.text << c.firstAnswer;
    if (!first->seen.empty()) {
      EXPECT_EQ(first->seen[0], f);
    }
  }
}

TEST_F(ControlTest, ALabelFollowsItsField) {
  KLVEntryField* f = field(FIELD_TYPE_STRING);
  ASSERT_NE(f->label, nullptr);
  // The distance between label and field is measured before the move, as it must be the same
  // afterwards.
  IPoint gap = f->label->position() - f->position();
  f->moveAll(IPoint(30, 20));
  EXPECT_EQ(f->position(), IPoint(30, 20));
  EXPECT_EQ(f->label->position() - f->position(), gap);
  f->hideAll();
  EXPECT_FALSE(f->label->isVisible());
  f->showAll();
  f->disableAll();
  EXPECT_FALSE(f->label->isEnabled());
}

namespace {
// A record of no table: only what updateRecInList reads.
class PlainRec : public KLVRec {
public:
  // The list uses the record number as the item's handle and the flags to tell whether the item
  // should go.
  PlainRec(unsigned long number, unsigned char flagByte) {
    recNum = number;
    flags = flagByte;
  }
  KLVRec* newEmptyRec() override { return nullptr; }
  KLVRec* newRec(int, unsigned long, KLVRec*, unsigned int, KLVSearch*, unsigned long) override { return nullptr; }
  int load(unsigned long) override { return 0; }
  int save() override { return 0; }
  unsigned long numRecs() override { return 0; }
  KLVRec* constructRec(unsigned long, unsigned int) override { return nullptr; }
};

std::vector<IString> items(const IBaseListControl& box) {
  std::vector<IString> out;
  for (unsigned long i = 0; i < box.count(); ++i) out.push_back(box.itemText(i));
  return out;
}
}  // namespace

TEST_F(ControlTest, ComboBoxValuesByPositionAndByHandle) {
  auto* combo = new KLVComboBox(804, dlg.get(), 0, KLVLIST_KIND_COMBO_POSITION, 0, 0, 0, 0);
  // All items get the same handle 7, which shows that this kind works by position alone.
  for (const char* t : {"One", "Two", "Three"}) combo->addAsLastWithHandle(t, 7);
  int v = -1;
  // Values by position count from 1 and selection() from 0, so 2 selects index 1. While empty
  // values are allowed, 0 means no selection.
  combo->setValue(2);
  EXPECT_EQ(combo->getValue(v), 0);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(IString(combo->text()), IString("Two"));
  combo->setValue(0);
  EXPECT_EQ(combo->selection(), IBaseListControl::notFound);
  EXPECT_EQ(IString(combo->text()), IString(""));
  EXPECT_EQ(combo->getValue(v), 0);
  EXPECT_EQ(v, 0);
  combo->emptyAllowed = 0;
  // Once empty values are not allowed, having no selection is a failure and no longer reads as 0.
  EXPECT_EQ(combo->getValue(v), RC_FAILED);
  combo->setValue(0);   // without empty values 0 is the first item
  EXPECT_EQ(combo->selection(), 0u);
  combo->setValue(9);   // no such position: unchanged
  EXPECT_EQ(combo->selection(), 0u);

  // Kind 20: by handle; of two items with one handle the integer selects the first,
  // the KLVInt the last.
  combo->kind = KLVLIST_KIND_COMBO_HANDLE;
  combo->emptyAllowed = 1;
  combo->removeAll();
  combo->addAsLastWithHandle("A", 10);
  combo->addAsLastWithHandle("B", 20);
  combo->addAsLastWithHandle("C", 20);
  combo->setValue(20);
  EXPECT_EQ(combo->selection(), 1u);
  KLVInt twenty(20, 32, 1, 0);
  combo->setValue(twenty);
  EXPECT_EQ(combo->selection(), 2u);
  unsigned long handle = 0;
  combo->getValue(handle);
  EXPECT_EQ(handle, 20u);
  combo->setValue(99);
  // An unknown handle leaves the selection as it was.
  EXPECT_EQ(combo->selection(), 2u);

  // Text values: items match without regard to case.
  KLVString text("a");
  combo->setValue(text);
  EXPECT_EQ(combo->selection(), 0u);
  // The entry takes the item's own spelling, not the one passed in.
  EXPECT_EQ(IString(combo->text()), IString("A"));
  text = "zzz";
  combo->setValue(text);
  EXPECT_EQ(IString(combo->text()), IString("zzz"));
  // With listOnly set, a text that matches no item empties the entry and the selection instead of
  // being shown.
  combo->listOnly = 1;
  combo->setValue(text);
  EXPECT_EQ(IString(combo->text()), IString(""));
  EXPECT_EQ(combo->selection(), IBaseListControl::notFound);

  // An empty field takes the default value.
  combo->defaultValue = 10;
  KLVInt field(0, 32, 1, 0);
  // The field holds 0 and so takes the default 10, which is also written back into it. A field
  // that already holds 20 keeps its value.
  combo->setValueOrUseDefault(field, &field);
  EXPECT_EQ(field.value, 10);
  EXPECT_EQ(combo->selection(), 0u);
  KLVInt set(20, 32, 1, 0);
  combo->setValueOrUseDefault(set, &set);
  EXPECT_EQ(set.value, 20);
  EXPECT_EQ(combo->selection(), 2u);
}

TEST_F(ControlTest, TypeAheadFindsTheFirstItemWithThePrefix) {
  auto* combo = new KLVComboBox(804, dlg.get(), 0, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 1, 0);
  combo->addAscendingWithHandle("Banana", 2);
  combo->addAscendingWithHandle("Apple", 1);
  ASSERT_EQ(items(*combo), (std::vector<IString>{"Apple", "Banana"}));
  IEntryField* edit = combo->editField();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->id(), IComboBox::editId);
  combo->setFocus();
  ITesting::pressCharacter(*combo, 'b');
  // The entry is completed to the whole item, but the cursor stays behind the one typed letter.
  // The next character is therefore added to B, not to Banana.
  EXPECT_EQ(IString(combo->text()), IString("Banana"));
  EXPECT_EQ(combo->selection(), 1u);
  EXPECT_EQ(edit->cursorPosition(), 1);
  ITesting::pressCharacter(*combo, 'x');   // no item begins with "Bx": dropped
  EXPECT_EQ(IString(combo->text()), IString("Banana"));
  EXPECT_EQ(edit->cursorPosition(), 1);
  ITesting::pressCharacter(*combo, 'A');
  // The prefix is now Ba, found without regard to case; the text stays and only the cursor moves
  // on.
  EXPECT_EQ(IString(combo->text()), IString("Banana"));
  EXPECT_EQ(edit->cursorPosition(), 2);

  // With free text the typed text stays, matching or not.
  combo->freeText = 1;
  combo->IComboBox::setText("");
  edit->setCursorPosition(0);
  ITesting::pressCharacter(*combo, 'a');
  EXPECT_EQ(IString(combo->text()), IString("a"));
  // With free text nothing is completed, yet the first item with the prefix is selected. The
  // selection goes once no item fits, as with aq.
  EXPECT_EQ(combo->selection(), 0u);
  ITesting::pressCharacter(*combo, 'q');
  EXPECT_EQ(IString(combo->text()), IString("aq"));
  EXPECT_EQ(combo->selection(), IBaseListControl::notFound);
}

TEST_F(ControlTest, UpdateRecInListKeepsARecordsItem) {
  auto* combo = new KLVComboBox(804, dlg.get(), 0, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 1, 0);
  // The record lives only for this call, so the list must find its item again by number and cannot
  // rely on the record's address.
  auto update = [combo](unsigned long number, unsigned char flags, const char* text, int select) {
    PlainRec rec(number, flags);
    combo->updateRecInList(&rec, text, select);
  };
  update(5, 0, "Smith", 0);
  update(3, 0, "Jones", 0);
  update(9, 0, "Young", 1);
  // New items are placed by their text, not by number or by order of arrival.
  EXPECT_EQ(items(*combo), (std::vector<IString>{"Jones", "Smith", "Young"}));
  EXPECT_EQ(combo->selection(), 2u);
  // Number 5 is already listed, so its text is replaced and no second item appears.
  update(5, 0, "Smyth", 0);
  EXPECT_EQ(combo->itemText(1), IString("Smyth"));
  combo->select(1);
  // A deleted record that is selected hands the selection to its successor ...
  update(5, RECFLAG_DELETED, "", 1);
  EXPECT_EQ(items(*combo), (std::vector<IString>{"Jones", "Young"}));
  EXPECT_EQ(combo->itemText(combo->selection()), IString("Young"));
  // ... or, when it was the last, to the item before it.
  update(9, RECFLAG_INACTIVE, "", 1);
  EXPECT_EQ(combo->itemText(combo->selection()), IString("Jones"));
  // Removing the last item empties the entry.
  update(3, RECFLAG_DELETED, "", 1);
  EXPECT_EQ(combo->count(), 0u);
  EXPECT_EQ(IString(combo->text()), IString(""));
}

TEST_F(ControlTest, ListBoxValuesAndHandles) {
  auto* list = new KLVListBox(805, dlg.get(), 807, KLVLIST_KIND_LIST_HANDLE, 0, 0, 0, 0, 0, 0);
  for (unsigned long h : {10ul, 20ul, 30ul}) list->addAsLastWithHandle(IString(h).c_str(), h);
  unsigned long at = 99;
  // When the handle is missing, at still receives the place where it would belong: 15 falls
  // between 10 and 20, so 1; 35 is beyond the last, so 3. This needs items in ascending order of
  // handle.
  EXPECT_EQ(list->locateHandle(15, at), IBaseListControl::notFound);
  EXPECT_EQ(at, 1u);
  EXPECT_EQ(list->locateHandle(20, at), 1u);
  EXPECT_EQ(at, 1u);
  EXPECT_EQ(list->locateHandle(35, at), IBaseListControl::notFound);
  EXPECT_EQ(at, 3u);
  EXPECT_EQ(list->locateHandle(30), 2u);

  unsigned long v = 77;
  EXPECT_EQ(list->getValue(v), RC_FAILED);
  EXPECT_EQ(v, 77u);   // unchanged without a selection
  list->setValue(30ul);
  EXPECT_EQ(list->getValue(v), 0);
  EXPECT_EQ(v, 30u);
  // By handle, 0 stands for no choice and clears the selection.
  list->setValue(0);
  EXPECT_EQ(list->selection(), IBaseListControl::notFound);
  // Two items with one handle: both setters take the first.
  list->addAsLastWithHandle("again", 20);
  KLVInt twenty(20, 32, 1, 0);
  list->setValue(twenty);
  EXPECT_EQ(list->selection(), 1u);
  list->kind = KLVLIST_KIND_LIST_POSITION;
  // The same list now counts positions from 1, so 3 selects the item at index 2 and reads back as
  // 3, not as its handle 30.
  list->setValue(3);
  list->getValue(v);
  EXPECT_EQ(v, 3u);
}

TEST_F(ControlTest, AListOfAHundredThousandLinesBuildsInHandleOrderQuickly) {
  auto* list = new KLVListBox(805, dlg.get(), 0, KLVLIST_KIND_LIST_HANDLE, 0, 0, 0, 0, 0, 0);
  const unsigned long n = 100000;
  auto start = std::chrono::steady_clock::now();
  // Only even handles are used, which leaves the odd ones free for the insertions further down.
  for (unsigned long h = 1; h <= n; ++h) {
    unsigned long at = 0;
    ASSERT_EQ(list->locateHandle(h * 2, at), IBaseListControl::notFound);
    list->add(at, "line");
    list->setItemHandle(at, h * 2);
  }
  // A few out of order, placed by the same search.
  for (unsigned long h : {1ul, 99999ul, 150001ul}) {
    unsigned long at = 0;
    list->locateHandle(h, at);
    list->add(at, "between");
    // The handle must be set before the next search, because the order of handles is what the
    // search goes by.
    list->setItemHandle(at, h);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(list->count(), n + 3);
  // Strictly rising handles prove both the order and that no handle was placed twice.
  for (unsigned long i = 1; i < list->count(); ++i) ASSERT_LT(list->itemHandle(i - 1), list->itemHandle(i)) << i;
  // A wide limit, meant to catch a build whose time grows with the square of the lines, not to
  // measure speed.
  EXPECT_LT(seconds, 20.0);
}

TEST_F(ControlTest, MultiLineFieldsHoldTheirTextWithLineFeeds) {
  auto* mle = new KLVMultiLineEntryField(806, dlg.get(), 0, 0, 10);
  // The carriage return is dropped on the way through the field, leaving one line feed between the
  // lines.
  KLVString text("one\r\ntwo");
  mle->setValue(text);
  KLVString back;
  mle->getValue(back);
  EXPECT_EQ(IString(back), IString("one\ntwo"));
  // Thirteen characters against the limit of 10 given above: the last three are cut.
  text = "0123456789abc";
  mle->setValue(text);
  mle->getValue(back);
  EXPECT_EQ(IString(back), IString("0123456789"));
}

TEST(ControlDeathTest, TheGeneralValueDefaultsAreProgramErrors) {
  // Overrides controlWindow alone, so setGeneralValue runs in the form that KLVControl supplies.
  struct Bare : KLVControl {
    IWindow* controlWindow() override { return nullptr; }
  };
  Bare bare;
  int value = 0;
  // The call runs in a child process, which must die there; the test process itself goes on.
  EXPECT_DEATH(bare.setGeneralValue(&value, FIELD_TYPE_INT), "");
}
