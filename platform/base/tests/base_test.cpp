/*
 * Checks the text, thread, resource and shared library classes of this layer. The text and script
 * tests work on literals alone, whereas the last two tests load KLVOOR01 and need it where the
 * loader looks. The user library test also relies on the default name, as nothing here sets
 * another.
 */
#include <gtest/gtest.h>
#include <thread>
#include "idll.h"
#include "ireslib.h"
#include "istring.h"
#include "ithread.h"

TEST(IText, CutNeverSplitsACharacter) {
  // The literal is split in two because c and d are hex digits and would be read as part of \xA9.
  const std::string s = "ab\xC3\xA9" "cd";  // "abécd": é is two bytes
  EXPECT_EQ(IText::cutLength(s, 10), s.size());
  EXPECT_EQ(IText::cutLength(s, 4), 4u);
  // Offset 3 holds the continuation byte A9, so the cut steps back to C3 at offset 2.
  EXPECT_EQ(IText::cutLength(s, 3), 2u);  // would split é
  EXPECT_EQ(IText::cutLength(s, 2), 2u);
}

TEST(IText, CaseFoldsAsciiOnly) {
  EXPECT_EQ(IText::compareNoCase("Smith", "SMITH"), 0);
  EXPECT_LT(IText::compareNoCase("abc", "ABD"), 0);
  EXPECT_NE(IText::compareNoCase("\xC3\xA9", "\xC3\x89"), 0);  // é and É differ
  IString u("m\xC3\xA9lange");
  EXPECT_EQ(u.upperCase(), IString("M\xC3\xA9LANGE"));
}

TEST(IText, BeginsAndContainsNoCaseFollowTheCompare) {
  struct Case {
    const char* text;
    const char* part;
    bool begins, contains;
  } cases[] = {
      {"Letter Small", "letter", true, true},
      {"letter", "LETTER", true, true},
      {"Let", "Letter", false, false},              // the whole part must fit
      {"anything", "", true, true},
      {"", "", true, true},
      {"", "a", false, false},
      {"xLetter", "letter", false, true},
      {"Lette", "etter", false, false},              // not cut short at the end
      {"item.DBI", ".dbi", false, true},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89t", false, false},   // é and É differ, as in compareNoCase
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9T", true, true},
      {"INT16x", "int16", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IText::beginsNoCase(c.text, c.part), c.begins) << c.text << " / " << c.part;
    EXPECT_EQ(IText::containsNoCase(c.text, c.part), c.contains) << c.text << " / " << c.part;
  }
}

TEST(IString, PositionsAreOneBased) {
  IString s("hello world");
  EXPECT_EQ(s.indexOf("world"), 7u);
  EXPECT_EQ(s.indexOf('z'), 0u);
  EXPECT_EQ(s.subString(7), IString("world"));
  EXPECT_EQ(s.subString(1, 5), IString("hello"));
  EXPECT_EQ(IString("  x \r\n").strip(), IString("x"));
  EXPECT_EQ(IString("7").rightJustify(3), IString("  7"));
}

TEST(IThread, VariablesArePerThread) {
  IThread::setVariable("ThreadNumber", "5");
  IString seen = "unset";
  std::thread t([&] {
    seen = IThread::variable("ThreadNumber");
    IThread::setVariable("ThreadNumber", "9");
  });
  // Joining first makes seen readable here and ensures the other thread has already set its own 9.
  t.join();
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_EQ(IThread::variable("ThreadNumber"), IString("5"));
}

TEST(IResourceScript, ParsesStatementsBlocksAndEscapes) {
  // After the C++ escapes are resolved, the script still holds backslashes before the inner quotes
  // and a two-character \n, which the tokenizer decodes.
  IResourceScript s(
      "# comment\n"
      "STRING 10 \"Say \\\"hi\\\"\\nthere\"\n"
      "DIALOG 1400 \"Find\" 0 0 200 80\n"
      "BEGIN\n"
      "  CONTROL 1 BUTTON \"OK\" 10 8 50 14\n"
      "  GROUP 2\n"
      "  BEGIN\n"
      "    CONTROL 3 TEXT \"Name\" 1 2 3 4\n"
      "  END\n"
      "END\n"
      "STRING 11 \"unterminated\n");
  EXPECT_EQ(s.string(10), IString("Say \"hi\"\nthere"));
  // The missing closing quote makes the tokenizer refuse the line, so id 11 is not stored and the
  // error count is 1.
  EXPECT_FALSE(s.hasString(11));
  EXPECT_EQ(s.errorCount(), 1);
  const IResourceNode* d = s.find("DIALOG", 1400);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->children.size(), 2u);
  EXPECT_EQ(d->children[0].text(3), "OK");
  // Token 0 is the keyword, so token 6 of CONTROL 1 BUTTON "OK" 10 8 50 14 is 50.
  EXPECT_EQ(d->children[0].number(6), 50);
  ASSERT_EQ(d->children[1].children.size(), 1u);
  EXPECT_EQ(d->children[1].children[0].text(3), "Name");
}

TEST(IResourceLibrary, UserLibraryHoldsTheProductName) {
  EXPECT_EQ(IResourceLibrary::user().loadString(1051), IString("Quorvale"));
}

TEST(IDynamicLinkLibrary, RefusesRelativePathsAndReportsMissing) {
  // The same name without a folder loads below, so it is the path that is refused here.
  IDynamicLinkLibrary rel("sub/KLVOOR01");
  EXPECT_FALSE(rel.isLoaded());
  IDynamicLinkLibrary missing("NOSUCHLIB");
  EXPECT_FALSE(missing.isLoaded());
  IDynamicLinkLibrary res("KLVOOR01");
  ASSERT_TRUE(res.isLoaded());
  EXPECT_NE(res.procAddress("KLVResourceScript"), nullptr);
  EXPECT_EQ(res.procAddress("NoSuchEntry"), nullptr);
}
