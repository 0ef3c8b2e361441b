/*
 * Checks how KLVMoney, KLVNumber and KLVDuration turn values into text and text into values, and
 * how a duration is packed into bytes. Most cases sit in tables that give input and exact output.
 * Money and numbers made from typed text hold on to it beside the value, so asking for text can
 * change what the next request returns, and the order of calls in those tests matters. Failed
 * checks inside the types land in TypesReports, which must be cleared before a test counts them.
 */
#include <gtest/gtest.h>

#include <string>
#include "klvtypes.h"
#include "types_reports.h"

TEST(MoneyText, EveryFormat) {
  using M = KLVMoney;
  struct Case { double amount; M::moneyStringFormats f; const char* text; };
  // Columns pad on the left to at least their width: 1234.50 has 7 characters and gets 2 spaces in
  // column 9. An amount that rounds to zero loses its minus sign, as -0.004 does. One too large to
  // write gives a bare question mark, without padding even in a column format.
  const Case cases[] = {
      {1234.5, M::moneyPlain, "1234.50"},
      {1234.5, M::moneyThousands, "1,234.50"},
      {1234.5, M::moneyPlainToo, "1234.50"},
      {1234.5, M::moneyColumn9, "  1234.50"},
      {1234.5, M::moneyColumn12, "     1234.50"},
      {1234.5, M::moneyThousandsColumn10, "  1,234.50"},
      {1234.5, M::moneyThousandsColumn14, "      1,234.50"},
      {-1234567.891, M::moneyThousands, "-1,234,567.89"},
      {-123.0, M::moneyThousands, "-123.00"},
      {-0.004, M::moneyPlain, "0.00"},
      {-0.005, M::moneyPlain, "-0.01"},
      {0.0, M::moneyColumn9, "     0.00"},
      {1e10, M::moneyPlain, "?"},
      {-1e10, M::moneyThousandsColumn14, "?"},
      {999999999.0, M::moneyThousands, "999,999,999.00"},
      {123456789.0, M::moneyColumn9, "123456789.00"},   // too wide: kept whole, not cut
  };
  for (const Case& c : cases) {
    KLVMoney m(c.amount);
    EXPECT_EQ(m.asKLVString(c.f), c.text) << c.amount << " format " << int(c.f);
  }
}

TEST(MoneyText, TypedTextIsKeptUntilTheAmountChanges) {
  KLVMoney typed("1,234.56");
  EXPECT_DOUBLE_EQ(typed.amount, 1234.56);
  EXPECT_EQ(typed.asKLVString(KLVMoney::moneyPlain), "1,234.56");
  EXPECT_EQ(typed.asKLVString(KLVMoney::moneyThousands), "1,234.56");
  // The same request gave '1,234.56' above. Asking for thousands in between replaced the typed
  // text, so the plain format is now worked out from the amount.
  EXPECT_EQ(typed.asKLVString(KLVMoney::moneyPlain), "1234.56");
  typed.amount = 2;
  EXPECT_EQ(typed.asKLVString(KLVMoney::moneyPlain), "2.00");

  KLVMoney dollars("  12.5 dollars");
  EXPECT_EQ(dollars.amount, 12.5);
  EXPECT_EQ(dollars.asKLVString(KLVMoney::moneyPlain), "  12.5 dollars");
  // Text without a number gives zero and is not kept, so the display shows 0.00 and not the
  // letters.
  KLVMoney nothing("abc");
  EXPECT_EQ(nothing.amount, 0.0);
  EXPECT_EQ(nothing.asKLVString(KLVMoney::moneyPlain), "0.00");
  KLVMoney copy(dollars);
  EXPECT_EQ(copy.text, "  12.5 dollars");
  EXPECT_EQ(copy.textValue, 12.5);
}

TEST(NumberText, FormatsWithAndWithoutFractions) {
  using N = KLVNumber;
  struct Case { double value; N::stringFormats f; int noFractions; const char* text; };
  // Values that are whole sixteenths are written as reduced fractions, so 0.4375 is 7/16; others,
  // such as 0.1, stay decimal with up to four places. The minus sign is repeated on the fraction,
  // as in '-1 -1/2'. noFractions turns fractions off for the plain, thousands and column formats,
  // but the fraction formats ignore it: -1234.75 still gives '-1,234 -3/4'.
  const Case cases[] = {
      {0.5, N::plain, 0, "1/2"},
      {2.75, N::plain, 0, "2 3/4"},
      {1.0625, N::plain, 0, "1 1/16"},
      {0.4375, N::plain, 0, "0 7/16"},
      {2.125, N::plain, 0, "2 1/8"},
      {0.1, N::plain, 0, "0.1"},
      {3.0, N::plain, 0, "3"},
      {0.0, N::plain, 0, "0"},
      {-1.5, N::plain, 0, "-1 -1/2"},
      {-0.5, N::plain, 0, "-1/2"},
      {1.23456, N::plain, 0, "1.2346"},
      {1234.5, N::thousands, 0, "1,234 1/2"},
      {1234.5, N::decimal, 0, "1234.5"},
      {1234.5, N::plain, 1, "1234.5"},
      {1234567.25, N::thousands, 1, "1,234,567.25"},
      {2.5, N::column9, 0, "    2 1/2"},
      {2.5, N::column9, 1, "      2.5"},
      {2.5, N::column12, 0, "       2 1/2"},
      {1234.5, N::thousandsColumn10, 0, " 1,234 1/2"},
      {1234.5, N::thousandsColumn14, 1, "       1,234.5"},
      {-1234.75, N::fractionThousands, 1, "-1,234 -3/4"},
      {100.0, N::fraction, 0, "100"},
      {0.3, N::fractionColumn12, 1, "         0.3"},
  };
  for (const Case& c : cases) {
    KLVNumber n(c.value);
    EXPECT_EQ(n.asKLVString(c.f, c.noFractions), c.text) << c.value << " format " << int(c.f);
  }
  KLVNumber noFractions(2.5);
  noFractions.useFractions = 0;
  EXPECT_EQ(noFractions.asKLVString(N::plain, 0), "2.5");
}

TEST(NumberText, ReadsWholeNumbersFractionsAndMixedNumbers) {
  struct Case { const char* text; int result; double value; };
  // The whole part and the fraction are added with their own signs, so '-1 -1/2' is -1.5 but '-1
  // 1/2' is -1 + 0.5 = -0.5. Words after the number are ignored, yet a second whole number, as in
  // '1 2', makes the text invalid.
  const Case cases[] = {
      {"2 3/4", 1, 2.75}, {"1/2", 1, 0.5}, {"3", 1, 3.0}, {"1 2", 0, 0.0},
      {"-1 -1/2", 1, -1.5}, {"-1 1/2", 1, -0.5}, {"1,234.5", 1, 1234.5}, {"  7/8 cup", 1, 0.875},
      {"3/", 1, 3.0}, {"abc", 0, 0.0}, {"", 0, 0.0}, {"0", 1, 0.0},
      {"1/0", 0, 0.0}, {"2 1/0", 0, 0.0},   // no value for a zero denominator
  };
  for (const Case& c : cases) {
    // Starting from 9 shows that refused text sets the value to 0 and does not leave the old one.
    // The result tells this apart from a real '0', which returns 1.
    KLVNumber n(9.0);
    EXPECT_EQ(n.setFromString(c.text), c.result) << c.text;
    EXPECT_DOUBLE_EQ(n.value, c.value) << c.text;
  }
}

TEST(NumberText, TypedTextIsKeptUntilTheValueChanges) {
  KLVNumber n("1,234.5");
  EXPECT_EQ(n.value, 1234.5);
  EXPECT_EQ(n.asKLVString(KLVNumber::plain, 1), "1,234.5");   // as typed
  // Asking for fractions sets the typed text aside, because 1234.5 can be written as one.
  EXPECT_EQ(n.asKLVString(KLVNumber::plain, 0), "1234 1/2");
  n.value = 0.25;
  EXPECT_EQ(n.asKLVString(KLVNumber::plain, 0), "1/4");
  KLVNumber zero("0.000");
  EXPECT_EQ(zero.asKLVString(KLVNumber::plain, 1), "0");
  // What the display writes reads back to the same value.
  for (double v : {-1.5, -0.4375, 2.75, 1234.0625, -1234.5}) {
    // These values are exact sixteenths, so no rounding is lost. -1234.5 is written '-1,234 -1/2'
    // and reads back as -1234 - 0.5.
    KLVNumber shown(v);
    KLVString text = shown.asKLVString(KLVNumber::thousands, 0);
    KLVNumber back(text.c_str());
    EXPECT_DOUBLE_EQ(back.value, v) << text.c_str();
  }
}

TEST(DurationText, ReadsAndWritesHoursAndMinutes) {
  struct Case { const char* text; long minutes; const char* shown; };
  // A number without a colon counts minutes, and minutes past 59 carry over: '1:75' is 60 + 75 =
  // 135, shown as 2:15. Unlike in KLVNumber, a leading minus covers the whole text, so '-1:30' is
  // -90, and it holds even when the hours are zero, as in '-0:05'.
  const Case cases[] = {
      {"1:30", 90, "1:30"}, {"90", 90, "1:30"}, {":45", 45, "0:45"}, {"2:", 120, "2:00"},
      {"1:75", 135, "2:15"}, {"abc", 0, "0:00"}, {"", 0, "0:00"}, {" 10:00 h", 600, "10:00"},
      {"5", 5, "0:05"}, {"-90", -90, "-1:30"}, {"-1:30", -90, "-1:30"}, {"-0:05", -5, "-0:05"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KLVDuration::getValueFromString(c.text, KLVDuration::hoursMinutes), c.minutes) << c.text;
    KLVString text(c.text);
    // The text is rewritten in place and the result is 1 even for 'abc', which becomes 0:00, so
    // the result does not tell whether a duration was typed.
    EXPECT_EQ(KLVDuration::validateAndFormatString(text), 1);
    EXPECT_EQ(text, c.shown) << c.text;
  }
  KLVString typed("2:15");
  KLVDuration d(typed, KLVDuration::hoursMinutes);
  EXPECT_EQ(d.minutes, 135);
  EXPECT_EQ(KLVDuration(42).text, "0:00");
}

TEST(DurationText, UnknownFormatIsReported) {
  TypesReports::clear();
  EXPECT_EQ(KLVDuration::getValueFromString("1:30", static_cast<KLVDuration::Formats>(1)), 0);
  EXPECT_TRUE(TypesReports::oneReport("FALSE", "KLVTYPES"));
  TypesReports::clear();
  KLVString out("kept");
  KLVDuration::makeFormattedString(out, 90, static_cast<KLVDuration::Formats>(3));
  // An unknown format leaves the caller's string as it was, so the earlier text is what remains.
  EXPECT_EQ(out, "kept");
  EXPECT_TRUE(TypesReports::oneReport("FALSE", "KLVTYPES"));
}

TEST(DurationValue, FromTimesAndPacked) {
  KLVDuration d(7);
  // The result is end minus start, 480 - 570 = -90 minutes, with no wrap past midnight.
  EXPECT_EQ(d.setFromStartTimeAndEndTime(KLVTime("09:30"), KLVTime("08:00")), 0);
  EXPECT_EQ(d.minutes, -90);
  EXPECT_EQ(d.setFromStartTimeAndEndTime(KLVTime(1), KLVTime("08:00")), RC_NO_FIELD);
  // A start or end that cannot be used resets the duration to 0, so the -90 from the call before
  // does not linger.
  EXPECT_EQ(d.minutes, 0);
  EXPECT_EQ(d.setFromStartTimeAndEndTime(KLVTime("08:00"), KLVTime(0)), RC_NO_FIELD);

  KLVDuration negative(-90);
  KLVPackBuffer buffer(0, 1024);
  KLVPackObject& object = negative;
  ASSERT_EQ(object.pack(buffer, 1), 0);
  ASSERT_EQ(buffer.curOffset, 4u);
  // The minutes take four bytes, lowest first: -90 is FFFFFFA6, which begins with A6 and ends with
  // FF.
  EXPECT_EQ(buffer.buffer[0], 0xA6);
  EXPECT_EQ(buffer.buffer[3], 0xFF);
  KLVDuration back(0);
  // Packing and unpacking share curOffset, so it must go back to the start before the bytes are
  // read.
  buffer.curOffset = 0;
  EXPECT_EQ(back.unpack(buffer, 1), 0);
  EXPECT_EQ(back.minutes, -90);
  EXPECT_EQ(back.setToDefault(), 0);
  EXPECT_EQ(back.minutes, 0);
}

TEST(DurationValue, ShortBufferIsRefused) {
  TypesReports::clear();
  KLVPackBuffer buffer(2, 1024);
  buffer.packCode(5);
  buffer.curOffset = 0;
  KLVDuration d(33);
  // Unpacking needs four bytes from offset 0 and the buffer has fewer, so the size check fails
  // before minutes is touched and 33 stays.
  EXPECT_EQ(d.unpack(buffer, 1), RC_READ_FAILED);
  EXPECT_EQ(d.minutes, 33);
  EXPECT_TRUE(TypesReports::oneReport("curOffset + Size <= bufferSize", "klvtypes"));
}
