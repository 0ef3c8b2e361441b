// Typed entry fields: limits and alignment by type, checking and reformatting
// when the focus leaves, the character filter of amounts and numbers, and
// stepping values with the arrow keys.
#include <cstdio>
#include <cstring>
#include <vector>
#include "iframe.h"
#include "iwindowext.h"
#include "controls.h"
#include "klvfieldinfo.h"
#include "klvformat.h"
#include "klvhandlers.h"
#include "klvprog.h"

namespace {
enum : unsigned long {
  msgBadDate = 1121,
  msgBadAmount = 1122,
  msgBadTime = 1128,
  msgBadNumber = 1136,
};

constexpr size_t textBufferSize = 256;   // the validators' buffers; texts are checked on their first 255 bytes

// The field's text cut to 255 bytes (never inside a character) in a buffer the validators may rewrite.
void copyForValidation(const IString& text, char (&buffer)[textBufferSize]) {
  // One byte of the buffer is kept back for the closing zero, so at most 255 bytes of text are
  // copied.
  size_t n = IText::cutLength(text.std(), textBufferSize - 1);
  std::memcpy(buffer, text.c_str(), n);
  buffer[n] = 0;
}

// These types get their whole text selected when the focus arrives, so that the next character
// typed replaces the old value. Other types keep the selection the platform gives them.
bool selectsOnFocus(unsigned int type) {
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_DATE:
    case FIELD_TYPE_MONEY:
    case FIELD_TYPE_TIME:
    case FIELD_TYPE_NUMBER:
    case FIELD_TYPE_DURATION:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM:
      return true;
    default:
      return false;
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The widest texts a field of a fixed-form type shows in the program's
// formats: every month (names differ in width), the hours of both halves of
// the day, large amounts, numbers and durations with their signs.
std::vector<IString> widestValues(unsigned int type) {
  // The list stays empty for a type without a case below, and setUp then leaves the width of the
  // field alone.
  std::vector<IString> texts;
  char buffer[textBufferSize];
  switch (type) {
    case FIELD_TYPE_DATE:
      for (int month = 1; month <= 12; ++month) {
        // Day 28 exists in every month and has two digits, so the twelve texts differ only through
        // the month.
        KLVDate::formatDayMonthYear(buffer, 28, month, 2028, KLVDate::defaultFormat(), KLVDate::defaultYearFormat());
        texts.emplace_back(buffer);
      }
      break;
    case FIELD_TYPE_TIME:
      for (int hour : {0, 10, 12, 20, 23}) texts.push_back(KLVTime(10 + hour * 60 + 58).asString());
      break;
    case FIELD_TYPE_MONEY:
      for (double amount : {-888888.88, 888888.88}) {
        FormatMoney(0, FORMAT_TO_DIGITS, nullptr, &amount, buffer, 12);
        texts.emplace_back(buffer);
      }
      break;
    case FIELD_TYPE_NUMBER:
      texts.push_back(KLVNumber(-88888.88).asKLVString(KLVNumber::plain, 0));
      break;
    case FIELD_TYPE_DURATION: {
      KLVString text;
      // 999 hours and 58 minutes are 59998 minutes; the value is negative so that the width has
      // room for the sign too.
      KLVDuration::makeFormattedString(text, -(999 * 60 + 58), KLVDuration::defaultFormat());
      texts.push_back(text);
      break;
    }
    default:
      break;
  }
  return texts;
}
}  // namespace

// The three constructors differ only in where the window comes from and share setUp for the rest.
// The last one makes the parent the owner as well and takes the default style.
KLVEntryField::KLVEntryField(unsigned long id, IWindow* parent, unsigned long labelId, unsigned int fieldType, int tag,
                             int limit)
    : IEntryField(id, parent), KLVControl(tag), KLVLabelledControl(this), fieldType(fieldType) {
  setUp(labelId, limit);
}

KLVEntryField::KLVEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                             const IEntryField::Style& style, unsigned long labelId, unsigned int fieldType, int tag,
                             int limit)
    : IEntryField(id, parent, owner, rect, style), KLVControl(tag), KLVLabelledControl(this), fieldType(fieldType) {
  setUp(labelId, limit);
}

KLVEntryField::KLVEntryField(unsigned long id, IWindow* parent, IRectangle rect, unsigned long labelId,
                             unsigned int fieldType, int tag, int limit)
    : IEntryField(id, parent, parent, rect, IEntryField::defaultStyle()), KLVControl(tag), KLVLabelledControl(this), fieldType(fieldType) {
  setUp(labelId, limit);
}

// Attaches the handlers, makes the label, then settles width and limit. The width comes from the
// widest sample texts of the type, whatever limit the caller gave.
void KLVEntryField::setUp(unsigned long labelId, int limit) {
  // The field is its own handler for focus, commands and keys. Each base is named because each has
  // to be attached by itself; leaving one out would silence the methods that belong to it.
  IFocusHandler::handleEventsFor(this);
  ICommandHandler::handleEventsFor(this);
  IKeyboardHandler::handleEventsFor(this);
  // The object is deleted together with its window, so a field has to be created with new.
  setAutoDeleteObject(true);
  makeLabel(labelId, parent());
  const std::vector<IString> widest = widestValues(fieldType);
  if (!widest.empty()) fitValuesLike(widest);
  // A limit from the caller replaces the one of the type and returns before the switch, so the
  // right alignment set there is not applied either.
  if (limit > 0) {
    setLimit(static_cast<unsigned long>(limit));
    return;
  }
  switch (fieldType) {
    case FIELD_TYPE_DATE: setLimit(9); setAlignment(right); break;
    case FIELD_TYPE_TIME: setLimit(8); setAlignment(right); break;
    // The 12 is the same number that setValue passes to FormatMoney for an amount.
    case FIELD_TYPE_MONEY: setLimit(12); setAlignment(right); break;
    default: break;
  }
}

int KLVEntryField::setValue(const char* text) {
  setText(IString(text));
  return 0;
}

int KLVEntryField::setValue(const KLVString& text) {
  setText(text);
  return 0;
}

int KLVEntryField::getValue(KLVString& text) {
  text = KLVString(IEntryField::text());
  return 0;
}

int KLVEntryField::setValue(long value) {
  char buffer[textBufferSize];
  int32_t v = static_cast<int32_t>(value);
  FormatInt32(0, FORMAT_TO_DIGITS, nullptr, &v, buffer, 60);
  setText(IString(buffer));
  return 0;
}

int KLVEntryField::setValue(unsigned long value) {
  char buffer[textBufferSize];
  // The bits travel in a signed variable, and FORMAT_UNSIGNED makes the formatter read them as
  // unsigned: 4294967295 is held as -1 here.
  int32_t v = static_cast<int32_t>(value);
  FormatInt32(FORMAT_UNSIGNED, FORMAT_TO_DIGITS, nullptr, &v, buffer, 60);
  setText(IString(buffer));
  return 0;
}

int KLVEntryField::setValue(KLVInt& value) {
  char buffer[textBufferSize];
  int32_t v = value.value;
  // The value itself says whether it is signed, and getValue for the same type decides in the same
  // way, so text and value agree in both directions.
  FormatInt32(value.isSigned == 1 ? 0 : FORMAT_UNSIGNED, FORMAT_TO_DIGITS, nullptr, &v, buffer, 60);
  setText(IString(buffer));
  return 0;
}

// The result is 0 whatever the field contains. Whether the text is a proper number is decided in
// lostFocus, not here.
int KLVEntryField::getValue(long& value) {
  char buffer[textBufferSize];
  copyForValidation(text(), buffer);
  // Starting from 0 gives the caller a defined value even if the conversion stores nothing.
  int32_t v = 0;
  FormatInt32(0, FORMAT_FROM_DIGITS, nullptr, &v, buffer, 0);
  value = v;
  return 0;
}

int KLVEntryField::getValue(unsigned long& value) {
  char buffer[textBufferSize];
  copyForValidation(text(), buffer);
  int32_t v = 0;
  FormatInt32(FORMAT_UNSIGNED, FORMAT_FROM_DIGITS, nullptr, &v, buffer, 0);
  // Going through uint32_t stops the sign from spreading where long has 64 bits: a v of -1 becomes
  // 4294967295 and not a larger number.
  value = static_cast<uint32_t>(v);
  return 0;
}

// isSigned is an input here: the caller sets it before the call, because it selects how the text
// is read.
int KLVEntryField::getValue(KLVInt& value) {
  char buffer[textBufferSize];
  copyForValidation(text(), buffer);
  int32_t v = 0;
  FormatInt32(value.isSigned == 1 ? 0 : FORMAT_UNSIGNED, FORMAT_FROM_DIGITS, nullptr, &v, buffer, 0);
  value.value = v;
  return 0;
}

int KLVEntryField::setValue(KLVDate& value) {
  // Formatting uses the same default formats as the reading in getValue, which lets stepDate read
  // a date, change it and write it back.
  setText(value.asString(KLVDate::defaultFormat(), KLVDate::defaultYearFormat()));
  return 0;
}

int KLVEntryField::getValue(KLVDate& value) {
  value.setDateFromString(text().c_str(), KLVDate::defaultFormat(), KLVDate::defaultYearFormat());
  return 0;
}

int KLVEntryField::setValue(KLVTime& value) {
  setText(value.asString(KLVTime::defaultFormat()));
  return 0;
}

int KLVEntryField::getValue(KLVTime& value) {
  value.setTimeFromString(text().c_str());
  return 0;
}

int KLVEntryField::setValue(KLVMoney& value) {
  char buffer[textBufferSize];
  double amount = value.amount;
  FormatMoney(0, FORMAT_TO_DIGITS, nullptr, &amount, buffer, 12);
  setText(IString(buffer));
  return 0;
}

int KLVEntryField::getValue(KLVMoney& value) {
  char buffer[textBufferSize];
  copyForValidation(text(), buffer);
  // The amount stays 0.0 when nothing could be read, so zero alone does not prove that the text
  // was a zero. lostFocus looks at the text again for that reason.
  double amount = 0.0;
  FormatMoney(0, FORMAT_FROM_DIGITS, nullptr, &amount, buffer, 0);
  value.amount = amount;
  return 0;
}

int KLVEntryField::setValue(KLVNumber& value) {
  setText(value.asKLVString(KLVNumber::plain, 0));
  return 0;
}

int KLVEntryField::getValue(KLVNumber& value) {
  value.setFromString(text().c_str());
  return 0;
}

// Moves the field and shifts its label by the same distance. The old position has to be read
// before moveTo: from (10, 20) to (15, 20) the label goes 5 to the right, wherever it stood.
int KLVEntryField::moveAll(IPoint to) {
  IPoint from = position();
  moveTo(to);
  if (label) label->moveTo(label->position() + (to - from));
  return 0;
}

// The text checked by a value's validator, which rewrites it in the default form.
template <class Value, class Validate>
static int validateText(KLVEntryField& field, Value value, Validate validate) {
  char buffer[textBufferSize];
  copyForValidation(field.IEntryField::text(), buffer);
  // The validator works on the copy, so a refused text stays in the field exactly as the user
  // typed it and can be corrected.
  if (!validate(value, buffer)) return 0;
  field.setText(IString(buffer));
  return 1;
}

// Gives 1 when the text was accepted and has been replaced by its default form, 0 when it was
// refused. The date made here only carries the validator and is dropped afterwards.
int KLVEntryField::validateAndFormatDate() {
  return validateText(*this, KLVDate(KLVDate::emptyCode),
                      [](KLVDate& d, char* text) { return d.validateAndFormatDateString(text); });
}

int KLVEntryField::validateAndFormatTime() {
  return validateText(*this, KLVTime(KLVTime::emptyCode),
                      [](KLVTime& t, char* text) { return t.validateAndFormatTimeString(text); });
}

bool KLVEntryField::gotFocus(IControlEvent&) {
  if (selectsOnFocus(fieldType)) selectRange(IRange(0, largestPosition));
  return false;
}

// Checks the text by type, writes it back in standard form and only then tells the listener. Each
// refused text returns early, so the listener never hears of an invalid value. True ends the
// event.
bool KLVEntryField::lostFocus(IControlEvent&) {
  switch (fieldType) {
    case FIELD_TYPE_DATE:
      if (!validateAndFormatDate()) {
        // For dates and times the event ends even if reportInvalid had nothing new to post; the
        // other types end it only when a report was really posted.
        reportInvalid(KLVCMD_BAD_DATE);
        return true;
      }
      break;
    case FIELD_TYPE_TIME:
      if (!validateAndFormatTime()) {
        reportInvalid(KLVCMD_BAD_TIME);
        return true;
      }
      break;
    case FIELD_TYPE_MONEY: {
      KLVMoney amount(0.0);
      getValue(amount);
      // Zero may be a real zero or a text that could not be read. Zeros are stripped from both
      // ends to tell them apart: "0.00" leaves "." and "000" leaves nothing, both accepted, while
      // "abc" stays "abc" and is refused. An empty field passes as well and is then shown as a
      // zero amount.
      if (amount.amount == 0.0) {
        std::string t = text().std();
        size_t first = t.find_first_not_of('0');
        std::string inner = first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of('0') - first + 1);
        if (!inner.empty() && inner != ".") return reportInvalid(KLVCMD_BAD_AMOUNT) != 0;
      }
      setValue(amount);
      break;
    }
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: {
      // The value goes through KLVInt rather than getValue for long, because setFromString answers
      // whether the text was a number; anything but 1 counts as a refusal.
      KLVInt value(0, 32, 1, 0);
      if (value.setFromString(text().c_str()) != 1) return reportInvalid(KLVCMD_BAD_NUMBER) != 0;
      setValue(value);
      break;
    }
    case FIELD_TYPE_NUMBER: {
      KLVNumber value(0.0);
      if (value.setFromString(text().c_str()) != 1) return reportInvalid(KLVCMD_BAD_NUMBER) != 0;
      setValue(value);
      break;
    }
    case FIELD_TYPE_DURATION: {
      // The check runs on a copy, and the field gets the text back only after it was accepted.
      KLVString t(text());
      if (!KLVDuration::validateAndFormatString(t)) return reportInvalid(KLVCMD_BAD_TIME) != 0;
      setText(t);
      break;
    }
    default:
      break;
  }
  // A field with tag 0 notifies nobody. For the others the nearest frame is asked, and a frame
  // that is no KLVFieldChangeListener is passed over in silence.
  if (tag != 0) {
    if (auto* listener = dynamic_cast<KLVFieldChangeListener*>(INearestFrame(parent())))
      if (listener->fieldChanged(this)) return true;
  }
  return false;
}

// Starts one round of bringing the focus back and showing the message. While errorPending is set,
// further losses of focus post nothing and get 0, so a single mistake does not pile up messages.
int KLVEntryField::reportInvalid(unsigned long messageCommand) {
  if (errorPending) return 0;
  errorPending = 1;
  // Posted, so that the focus change the user asked for completes first.
  postEvent(IEvent::command, IEventData(KLVCMD_FIELD_FOCUS));
  // The message is posted after the focus command, so the field has been asked to take the focus
  // again before the message appears.
  postEvent(IEvent::command, IEventData(messageCommand));
  return 1;
}

int KLVEntryField::showMessage(unsigned long stringId) {
  KLVMsg::userMsg(stringId, KLVStyle::failure, parent());
  // The flag is cleared only after userMsg has returned. If showing the message makes the field
  // lose the focus, reportInvalid still sees the round as running.
  errorPending = 0;
  return 1;
}

// Receives the commands that reportInvalid posted to this same window. Commands not listed here
// get 0 and go on to others.
int KLVEntryField::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case KLVCMD_FIELD_FOCUS: setFocus(); return 1;
    case KLVCMD_BAD_DATE: return showMessage(msgBadDate);
    case KLVCMD_BAD_AMOUNT: return showMessage(msgBadAmount);
    case KLVCMD_BAD_TIME: return showMessage(msgBadTime);
    case KLVCMD_SELECT_TEXT: selectRange(IRange(0, largestPosition)); return 1;
    case KLVCMD_BAD_NUMBER: return showMessage(msgBadNumber);
    default: return 0;
  }
}

// Returning true swallows the character. The filter looks at single characters and not at the form
// of the whole text, so "1-2." can be typed and is left to the check in lostFocus.
bool KLVEntryField::characterKeyPress(IKeyboardEvent& event) {
  char c = event.character();
  bool ctrlOrAlt = event.isCtrlDown() || event.isAltDown();
  switch (fieldType) {
    case FIELD_TYPE_DATE:
      // Ctrl+D puts today's date into the field, replacing what was there.
      if (event.isCtrlDown() && (c == 'd' || c == 'D')) {
        KLVDate today(KLVDate::emptyCode);
        today.initToSystemDate();
        setValue(today);
        return true;
      }
      return false;
    case FIELD_TYPE_MONEY:
      // Combinations with Ctrl or Alt pass unfiltered, since they are shortcuts and not text for
      // the field.
      if (ctrlOrAlt || isDigit(c) || c == '-' || c == '.') return false;
      IWindow::alarm(IWindow::warning);
      return true;
    case FIELD_TYPE_NUMBER:
      if (ctrlOrAlt || c == ' ' || c == '/' || isDigit(c) || c == '-' || c == '.') return false;
      IWindow::alarm(IWindow::warning);
      return true;
    default:
      return false;
  }
}

// Turns the up and down arrows into a signed step for the types that can be stepped. Ctrl and Alt
// mean the same for dates, times and durations, but have different sizes for amounts, so
// stepAmount gets them separately.
bool KLVEntryField::virtualKeyPress(IKeyboardEvent& event) {
  int sign;
  if (event.virtualKey() == IKeyboardEvent::up) sign = 1;
  else if (event.virtualKey() == IKeyboardEvent::down) sign = -1;
  else return false;
  bool shift = event.isShiftDown(), ctrl = event.isCtrlDown(), alt = event.isAltDown();
  bool plain = !shift && !ctrl && !alt;
  switch (fieldType) {
    case FIELD_TYPE_DATE: stepDate(sign, ctrl || alt, shift, plain); return true;
    case FIELD_TYPE_TIME: stepTime(sign, ctrl || alt, shift, plain); return true;
    case FIELD_TYPE_MONEY:
    case FIELD_TYPE_NUMBER: stepAmount(sign, ctrl, alt, shift, plain); return true;
    case FIELD_TYPE_DURATION: stepDuration(sign, ctrl || alt, shift, plain); return true;
    default: return false;
  }
}

void KLVEntryField::stepDate(int sign, bool ctrlOrAlt, bool shift, bool plain) {
  KLVDate date(KLVDate::emptyCode);
  getValue(date);
  // An empty or unreadable date starts from today and the step is still applied, so the up arrow
  // in an empty field gives tomorrow.
  if (date.code == KLVDate::badCode || date.code == KLVDate::emptyCode) date.initToSystemDate();
  if (plain) {
    date.addDays(sign);
  } else {
    int day, month, year;
    KLVDate::partsOf(date.code, day, month, year);
    // Months are counted through from year 0, so a step carries over into the year by itself. From
    // 31 January 2024, Ctrl+Up gives 2024 * 12 + 0 + 1 = 24289, which divides into year 2024 and
    // month 2. Ctrl with Shift moves 13 months.
    int months = (year * 12 + (month - 1)) + sign * ((ctrlOrAlt ? 1 : 0) + (shift ? 12 : 0));
    int newYear = months / 12, newMonth = months % 12 + 1;
    // Beyond the supported years the date keeps its old code and is merely written back.
    if (newYear >= KLVDate::firstYear && newYear <= KLVDate::lastYear) {
      int last = KLVDate::daysInMonth(newMonth, newYear);
      // The day is cut to the length of the new month: 31 January becomes 29 February in 2024.
      date.code = KLVDate::codeOf(day > last ? last : day, newMonth, newYear);
    }
  }
  setValue(date);
}

void KLVEntryField::stepTime(int sign, bool ctrlOrAlt, bool shift, bool plain) {
  KLVTime time(KLVTime::emptyCode);
  getValue(time);
  // In an empty field the up arrow starts from the current time, while the down arrow leaves the
  // field empty.
  if (sign > 0 && time.code == KLVTime::emptyCode) time.initToSystemTime();
  // Codes below firstCode hold no time of day, so there is nothing to step and the text stays as
  // it is.
  if (time.code < KLVTime::firstCode) return;
  int step = (plain ? 1 : 0) + (ctrlOrAlt ? 10 : 0) + (shift ? 60 : 0);
  // The time wraps round midnight. 23:58 is minute 1438; with Shift+Up it becomes 1498, and the
  // remainder 58 is 00:58. Going down 10 from 00:00 gives -10, because the remainder keeps its
  // sign, and the next line turns that into 1430, which is 23:50.
  int minutes = ((time.code - KLVTime::firstCode) + sign * step) % 1440;
  if (minutes < 0) minutes += 1440;
  time.code = static_cast<unsigned short>(KLVTime::firstCode + minutes);
  setValue(time);
}

// Serves amount and number fields alike: both are read and written as KLVMoney here, and a number
// field gets its own form again in lostFocus.
void KLVEntryField::stepAmount(int sign, bool ctrl, bool alt, bool shift, bool plain) {
  KLVMoney amount(0.0);
  getValue(amount);
  // The steps of the keys held together add up: Ctrl is 10, Alt 1 and Shift 100, so Ctrl+Shift
  // moves by 110. Without any of them the step is 0.01.
  double step = (plain ? 0.01 : 0.0) + (ctrl ? 10.0 : 0.0) + (alt ? 1.0 : 0.0) + (shift ? 100.0 : 0.0);
  // 0.01 has no exact binary form; rounding after each step keeps the error from growing while the
  // key repeats.
  amount.amount = RoundMoney(amount.amount + sign * step);
  setValue(amount);
}

void KLVEntryField::stepDuration(int sign, bool ctrlOrAlt, bool shift, bool plain) {
  long minutes = KLVDuration::getValueFromString(KLVString(text()), KLVDuration::defaultFormat());
  // Durations may fall below zero and do not wrap, unlike times of day: one step down from 0 gives
  // -1 minute. Ctrl+Shift moves by 70 minutes.
  minutes += sign * ((plain ? 1 : 0) + (ctrlOrAlt ? 10 : 0) + (shift ? 60 : 0));
  KLVString out;
  KLVDuration::makeFormattedString(out, static_cast<int>(minutes), KLVDuration::defaultFormat());
  setText(out);
}
