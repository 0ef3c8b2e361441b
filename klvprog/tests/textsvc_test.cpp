/*
 * Drives the free text functions of klvtypes.h through tables of inputs and expected outputs:
 * phonetic codes, joined names and addresses, code filters, and the copy, compare and shaping
 * commands. Most tests loop over such a table and stream the input into the message, so a failure
 * names its row. Checks that need a special buffer or a null argument stand outside the loops.
 * Results do not share one meaning: some calls give 1 for a match, others 0 for success.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "klvtypes.h"

// The expected codes depart from common Soundex. Short codes are filled with blanks, not zeros.
// The first letter does not swallow a neighbour of its own group, so Pfister gives P123. A vowel
// does not separate equal codes: in Tymczak c, z and k all code as 2 and count once, giving "T52
// ". Coding runs on past a blank, as the J in "Smith John" supplies the 2 of S532, yet "Robert
// Smith" is refused.
TEST(Soundex, CodesOfNames) {
  struct Case { const char* name; int result; const char* code; };
  const Case cases[] = {
      {"Robert", 1, "R163"}, {"Pfister", 1, "P123"}, {"Tymczak", 1, "T52 "}, {"Lee", 1, "L   "},
      {"De Witt", 1, "D3  "}, {"Smith John", 1, "S532"}, {"O'Brien", 0, "    "},
      {"Robert Smith", 0, "    "}, {"Roberto Smith", 1, "R163"}, {"", 0, "    "}, {"a", 1, "A   "},
      {"b2", 0, "    "}, {"1abc", 0, "    "}, {"\xC3\x89mile", 0, "    "}, {"ashcraft", 1, "A261"},
  };
  for (const Case& c : cases) {
    // Prefilled with x, so that the four blanks expected of a refused name prove the function
    // wrote them. Four code characters and the terminator fill the array exactly.
    char out[5] = "xxxx";
    EXPECT_EQ(ConvertStringToSoundex(c.name, out), c.result) << c.name;
    EXPECT_STREQ(out, c.code) << c.name;
  }
  char out[5];
  EXPECT_EQ(ConvertStringToSoundex(nullptr, out), 0);
  EXPECT_STREQ(out, "    ");
}

// Null and empty parts both vanish with their blank, but the suffix brings its comma even when it
// stands alone. The limit counts bytes without the terminator.
TEST(NameAndAddress, JoinedOnOneLine) {
  char out[256];
  FormatName(0, out, nullptr, 255, "Dr", "Ann", "B", "Carter", "Jr");
  EXPECT_STREQ(out, "Dr Ann B Carter, Jr");
  FormatName(0, out, nullptr, 255, nullptr, "", "B", "Carter", nullptr);
  EXPECT_STREQ(out, "B Carter");
  FormatName(0, out, nullptr, 255, "", "", "", "", "Jr");
  EXPECT_STREQ(out, ", Jr");
  FormatName(0, out, nullptr, 255, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_STREQ(out, "");
  FormatName(0, out, nullptr, 4, nullptr, "Ann", nullptr, "Carter", nullptr);
  EXPECT_STREQ(out, "Ann ");
  // The name takes four bytes, as its last letter has two, so a limit of 5 leaves room for just
  // the joining blank.
  FormatName(0, out, nullptr, 5, nullptr, "Zo\xC3\xAB", nullptr, "Carter", nullptr);
  EXPECT_STREQ(out, "Zo\xC3\xAB ");
  FormatName(0, out, nullptr, 3, nullptr, "Zo\xC3\xAB", nullptr, nullptr, nullptr);
  EXPECT_STREQ(out, "Zo");   // never half of a character
  std::string longName(300, 'n');
  // A limit of 1000 is cut to 255, which with the terminator is exactly what out holds.
  FormatName(0, out, nullptr, 1000, nullptr, longName.c_str(), nullptr, nullptr, nullptr);
  EXPECT_EQ(std::string(out), std::string(255, 'n'));

  // Only the first line of the street address is used. The full line has 33 characters: 10 for the
  // street, 13 with ", " for the city, 4 for the state and 6 for the zip. At 27 the zip goes, at
  // 20 the street goes too, and at 10 the city itself is cut. A null address drops the zip as
  // well, even with room to spare.
  struct Case { const char* address; const char* city; const char* state; const char* zip; int max; const char* line; };
  const Case cases[] = {
      {"12 Main St\r\nSuite 4", "Springfield", "IL", "62701", 255, "12 Main St, Springfield, IL 62701"},
      {"12 Main St\nSuite 4", "Springfield", "IL", "62701", 20, "Springfield, IL"},
      {nullptr, "Springfield", "IL", "62701", 255, "Springfield, IL"},
      {"12 Main St", nullptr, "IL", nullptr, 255, "12 Main St, , IL"},
      {"", "", "IL", "", 255, ", IL"},
      {"12 Main St", "", nullptr, "62701", 255, "12 Main St 62701"},
      {"12 Main St", "Springfield", "IL", "62701", 27, "12 Main St, Springfield, IL"},
      {"12 Main St", "Springfield", "IL", "62701", 33, "12 Main St, Springfield, IL 62701"},
      {"12 Main St", "Springfield", "IL", nullptr, 10, "Springfiel"},
  };
  for (const Case& c : cases) {
    FormatAddress(0, out, nullptr, c.max, c.address, c.city, c.state, c.zip);
    EXPECT_STREQ(out, c.line) << (c.address ? c.address : "(none)") << " max " << c.max;
  }
}

// Entries between commas are prefixes, compared without regard to case, and those with "!"
// exclude. An exclusion beats a matching prefix: "AB,!ABC" passes ABD but not abc1. A list of
// exclusions alone passes whatever it does not exclude. Entries that are empty or blank are
// ignored, but a blank within or after other characters counts, so "AB " does not match AB.
TEST(CodeFilter, PrefixesAndExclusions) {
  struct Case { const char* list; const char* code; int passes; };
  const Case cases[] = {
      {nullptr, "anything", 1}, {"", "X", 1}, {",, ,AB", "ABX", 1}, {",, ,AB", "XAB", 0},
      {"!A", "B1", 1}, {"!A", "a1", 0}, {"AB,!ABC", "ABD", 1}, {"AB,!ABC", "abc1", 0},
      {"AB,!ABC", "A", 0}, {"A B", "A B1", 1}, {"A B", "AB", 0}, {"AB ", "AB", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CodeCompare(0, c.list, c.code), c.passes) << (c.list ? c.list : "(null)") << " / " << c.code;
}

TEST(StringOperations, CopyCompareAndTests) {
  char out[8] = "zzzzzzz";
  // The z after abc shows that no terminator was written; the string ends only at the one out
  // already had.
  EXPECT_EQ(StringControl(STRING_NO_TERMINATOR, STRING_COPY, "abcdef", out, 3), 0);
  EXPECT_STREQ(out, "abczzzz");
  // Length 0 means no limit here. Only ASCII letters are raised; the two bytes of the accented
  // letter stay as they are.
  EXPECT_EQ(StringControl(0, STRING_COPY_UPPER, "abc\xC3\xA9", out, 0), 0);
  EXPECT_STREQ(out, "ABC\xC3\xA9");
  EXPECT_EQ(StringControl(0, STRING_COPY, nullptr, out, 0), RC_FAILED);
  EXPECT_EQ(StringControl(0, STRING_COPY, "abc", nullptr, 0), RC_FAILED);
  EXPECT_EQ(StringControl(0, 99, "abc", out, 0), RC_FAILED);

  // The result tells where a sorts relative to b. A shorter text sorts first whatever its letters,
  // so "b" comes before "aa"; characters decide only between equal lengths. b is a writable array
  // because it goes in the argument that takes the target of a copy.
  struct Compare { unsigned int options; const char* a; char b[8]; int result; };
  Compare compares[] = {
      {0, "b", "aa", STRING_SORTS_FIRST}, {0, "aa", "b", STRING_SORTS_AFTER}, {0, "ab", "AB", STRING_SORTS_EQUAL},
      {STRING_CASE_SENSITIVE, "ab", "AB", STRING_SORTS_AFTER}, {0, "ab", "ac", STRING_SORTS_FIRST},
  };
  for (Compare& c : compares) EXPECT_EQ(StringControl(c.options, STRING_COMPARE, c.a, c.b, 0), c.result) << c.a;

  EXPECT_EQ(StringCompare(0, STRING_EQUAL, "Abc", "aBC"), 1);
  EXPECT_EQ(StringCompare(STRING_CASE_SENSITIVE, STRING_EQUAL, "Abc", "aBC"), 0);
  EXPECT_EQ(StringCompare(0, STRING_EQUAL, "Abc", "Ab"), 0);
  // The text comes first and the prefix second; swapped, a prefix longer than the text gives 0.
  EXPECT_EQ(StringCompare(0, STRING_STARTS_WITH, "Abcd", "aB"), 1);
  EXPECT_EQ(StringCompare(STRING_CASE_SENSITIVE, STRING_STARTS_WITH, "Abcd", "aB"), 0);
  EXPECT_EQ(StringCompare(0, STRING_STARTS_WITH, "Ab", "Abc"), 0);
  EXPECT_EQ(StringCompare(0, 3, "a", "a"), 0);

  // Here 0 means the condition holds, the reverse of StringCompare, and each kind of failure has
  // its own code.
  EXPECT_EQ(EvaluateString(0, STRING_EMPTY_OR_EQUAL, "", "x"), 0);
  EXPECT_EQ(EvaluateString(0, STRING_EMPTY_OR_EQUAL, "YES", "yes"), 0);
  EXPECT_EQ(EvaluateString(0, STRING_EMPTY_OR_EQUAL, "no", "yes"), RC_NO_MATCH);
  EXPECT_EQ(EvaluateString(0, STRING_IS_EMPTY, nullptr, nullptr), 0);
  EXPECT_EQ(EvaluateString(0, STRING_IS_EMPTY, "x", nullptr), RC_TEXT_NOT_EMPTY);
  EXPECT_EQ(EvaluateString(0, 5, "", ""), RC_UNKNOWN_COMMAND);
}

// Padding repeats its text and cuts it to fit, so "xy" fills five places as xyxyx, but it never
// shortens a source already too long. Trimming takes its text as a set of characters in any order.
// Keeping digits also keeps the point, and the result tells whether anything was dropped.
TEST(StringOperations, Shaping) {
  struct Case { unsigned int op; const char* source; int length; const char* text; int result; const char* out; };
  const Case cases[] = {
      {STRING_PAD_FRONT, "42", 5, "0", 0, "00042"},
      {STRING_PAD_END, "ab", 7, "xy", 0, "abxyxyx"},
      {STRING_PAD_FRONT, "abc", 2, "0", 0, "abc"},
      {STRING_PAD_FRONT, "42", 5, "", 0, "42"},
      {STRING_PAD_END, "a", 4, "\xC3\xA9", 0, "a\xC3\xA9"},   // no half characters
      {STRING_KEEP_DIGITS, "12a.5", 0, nullptr, STRING_CHARS_DROPPED, "12.5"},
      {STRING_KEEP_DIGITS, "12.5", 0, nullptr, 0, "12.5"},
      {STRING_TRIM_END, "12.3400", 0, "0", 0, "12.34"},
      {STRING_TRIM_END, "0000", 0, "0", 0, ""},
      {STRING_TRIM_END, "a. ", 0, ". ", 0, "a"},
      {STRING_COPY_UPPER, "mIxed", 0, nullptr, 0, "MIXED"},
      {12, "same", 0, nullptr, 0, "same"},
  };
  // Each row runs twice: into a separate buffer, where the source must stay unchanged, and with a
  // null output, which makes the function work in the source itself.
  for (const Case& c : cases) {
    char source[300], out[300] = "untouched";
    std::strcpy(source, c.source);
    EXPECT_EQ(FormatString(0, c.op, nullptr, source, out, c.length, c.text), c.result) << c.source;
    // For the unknown operation 12 the separate buffer is not checked; only the run in place is,
    // and it must leave the text alone.
    if (c.op != 12) {
      EXPECT_STREQ(out, c.out) << c.source;
      EXPECT_STREQ(source, c.source) << c.source;
    }
    char inPlace[300];
    std::strcpy(inPlace, c.source);
    FormatString(0, c.op, nullptr, inPlace, nullptr, c.length, c.text);
    EXPECT_STREQ(inPlace, c.out) << c.source;
  }
  char source[300] = "x", out[300];
  // The requested 400 is held to 255 characters, so callers need a buffer of 256 bytes.
  FormatString(0, STRING_PAD_END, nullptr, source, out, 400, "-");
  EXPECT_EQ(std::strlen(out), 255u);
}
