/*
 * Drives KLVSharedProfile, a table of key and value texts kept in a file, and the window colour
 * functions of KLVProfileOptions. The profile tests either write exact bytes to a scratch file,
 * load them and inspect the table, or fill a table, save it and compare the file byte for byte.
 * Under a foreign lock, load and save also go through message boxes, which take their answers from
 * a queue filled beforehand. The colour tests use frames and stubbed options objects and touch no
 * file.
 */
#include <gtest/gtest.h>

#include <string>
#include "file_fixtures.h"
#include "iframe.h"
#include "iguicolor.h"
#include "profile.h"
#include "testing.h"

namespace {
using filetest::readBytes;
using filetest::writeBytes;
using namespace std::string_literals;

class SharedProfileTest : public filetest::ScratchDir {
protected:
  std::string options() const { return path("options.dbo"); }
};

// The old file is 200 bytes and the saved one 36, so a save that overwrote without cutting would
// leave 164 x's behind the last pair.
TEST_F(SharedProfileTest, SaveWritesHeaderAndPairsAndCutsOldFile) {
  writeBytes(options(), std::string(200, 'x'));
  KLVSharedProfile profile(options().c_str());
  profile.addOrReplaceElementWithKey("Version", "110");
  profile.addOrReplaceElementWithKey("BackupDirectory", "A:\\");
  ASSERT_EQ(profile.save(), 0);
  // The literals are split because "\0110" in one piece would be read as the octal escape \011 and
  // a "0". The s suffix keeps the embedded zero bytes, which a plain C string would end at.
  EXPECT_EQ(readBytes(options()), "KLV\x01Version\0" "110\0" "BackupDirectory\0" "A:\\\0"s);

  KLVSharedProfile back(options().c_str());
  ASSERT_EQ(back.load(), 0);
  EXPECT_EQ(back.file.version, 1);
  EXPECT_EQ(back.integerWithKey("Version"), 110);
  EXPECT_EQ(back.elementWithKey("BackupDirectory"), IString("A:\\"));
  // Two pairs were written, so the third place must stay empty: the end of the data must not turn
  // into a pair.
  EXPECT_TRUE(back.keys[2].isEmpty());
}

TEST_F(SharedProfileTest, SaveOfEmptyTableIsHeaderOnly) {
  KLVSharedProfile profile(options().c_str());
  ASSERT_EQ(profile.save(), 0);
  EXPECT_EQ(readBytes(options()), "KLV\x01"s);
}

// The bytes are a std::string because they contain zeros. A version of 0 is expected when the file
// has no header, and the pairs are listed in table order.
struct ReadCase {
  std::string bytes;
  int version;
  std::vector<std::pair<std::string, std::string>> pairs;
};

TEST_F(SharedProfileTest, ReadsWithAndWithoutHeader) {
  // The byte after "KLV" decides: 1 and 6 are taken as a version, while with 7 the same bytes
  // become the start of the first key. A bare "KLV" is a key too. A last key without a value gets
  // an empty one, and a last value counts even without its closing zero.
  const ReadCase cases[] = {
      {"Version\0" "110\0"s, 0, {{"Version", "110"}}},
      {"KLV\x06K\0V\0"s, 6, {{"K", "V"}}},
      {"KLV\x07Version\0" "1\0"s, 0, {{"KLV\x07Version", "1"}}},
      {"KLV"s, 0, {{"KLV", ""}}},
      {""s, 0, {}},
      {"KLV\x01"s, 1, {}},
      {"KLV\x01" "A\0" "1\0" "B"s, 1, {{"A", "1"}, {"B", ""}}},
      {"KLV\x01" "A\0" "1\0" "B\0" "2"s, 1, {{"A", "1"}, {"B", "2"}}},
  };
  for (const ReadCase& c : cases) {
    writeBytes(options(), c.bytes);
    KLVSharedProfile profile(options().c_str());
    ASSERT_EQ(profile.load(), 0);
    EXPECT_EQ(profile.file.version, c.version) << c.bytes;
    // Comparing by index, not by lookup, also checks that pairs keep the order of the file.
    for (size_t i = 0; i < c.pairs.size(); ++i) {
      EXPECT_EQ(profile.keys[i].std(), c.pairs[i].first) << c.bytes;
      EXPECT_EQ(profile.values[i].std(), c.pairs[i].second) << c.bytes;
    }
    EXPECT_TRUE(profile.keys[c.pairs.size()].isEmpty()) << c.bytes;
  }
}

// Twelve pairs are offered to ten places. Load still returns 0, and K11 and K12 are dropped
// without an error. Numbering starts at 1, so K10 sits at index 9.
TEST_F(SharedProfileTest, FileWithMoreThanTenPairsFillsTheTableOnly) {
  std::string bytes = "KLV\x01"s;
  for (int i = 1; i <= 12; ++i) bytes += "K" + std::to_string(i) + '\0' + std::to_string(i) + '\0';
  writeBytes(options(), bytes);
  KLVSharedProfile profile(options().c_str());
  ASSERT_EQ(profile.load(), 0);
  EXPECT_EQ(profile.integerWithKey("K10"), 10);
  EXPECT_EQ(profile.elementWithKey("K11"), IString(""));
  EXPECT_EQ(profile.keys[9], IString("K10"));
}

// Load does not clear the table first. One pair is read and replaces the value of A, while B stays
// from before, so a caller who wants only the file's contents must load into a new object.
TEST_F(SharedProfileTest, LoadKeepsPlacesBeyondThePairsRead) {
  writeBytes(options(), "KLV\x01" "A\0" "new\0"s);
  KLVSharedProfile profile(options().c_str());
  profile.addOrReplaceElementWithKey("A", "old");
  profile.addOrReplaceElementWithKey("B", "kept");
  ASSERT_EQ(profile.load(), 0);
  EXPECT_EQ(profile.elementWithKey("A"), IString("new"));
  EXPECT_EQ(profile.elementWithKey("B"), IString("kept"));
}

TEST_F(SharedProfileTest, MissingFileFailsAndLeavesTable) {
  KLVSharedProfile profile(options().c_str());
  profile.addOrReplaceElementWithKey("Version", "110");
  EXPECT_EQ(profile.load(), 110012);
  EXPECT_EQ(profile.elementWithKey("Version"), IString("110"));
  // The missing directory makes this save fail. A missing file alone would not, since save creates
  // it.
  KLVSharedProfile nowhere(path("no-such-dir/options.dbo").c_str());
  EXPECT_EQ(nowhere.save(), 110011);
}

TEST(SharedProfileTable, LookupsAndReplacement) {
  KLVSharedProfile profile("unused.dbo");
  profile.addOrReplaceElementWithKey("Version", "110");
  profile.addOrReplaceElementWithKey("Name", "abc");
  profile.addOrReplaceElementWithKey("Count", "-12");
  // Replacing a key reuses its place: Version stays at index 0 and the table still holds three
  // pairs.
  profile.addOrReplaceElementWithKey("Version", "111");
  EXPECT_EQ(profile.keys[0], IString("Version"));
  EXPECT_EQ(profile.integerWithKey("Version"), 111);
  EXPECT_EQ(profile.integerWithKey("Count"), -12);
  // Text that is no number gives 0, just as a missing key does, so the result alone cannot tell
  // these from a stored 0.
  EXPECT_EQ(profile.integerWithKey("Name"), 0);
  EXPECT_EQ(profile.integerWithKey("Missing"), 0);
  EXPECT_EQ(profile.elementWithKey("version"), IString(""));   // keys keep their case
  EXPECT_EQ(profile.elementWithKey("Missing"), IString(""));

  // Indexes 0 to 2 are taken, so each K<i> lands at index i and the table is full after K9. A new
  // key is then dropped silently, but an existing one can still be replaced.
  for (int i = 3; i < MAX_PROFILE_KEYS; ++i) profile.addOrReplaceElementWithKey("K" + std::to_string(i), "v");
  profile.addOrReplaceElementWithKey("Eleventh", "lost");
  EXPECT_EQ(profile.elementWithKey("Eleventh"), IString(""));
  profile.addOrReplaceElementWithKey("K9", "replaced");
  EXPECT_EQ(profile.values[9], IString("replaced"));
}

// Another user holds the file: load and save ask, and after Ignore they fail
// without touching table or file; once the file is free again they work, and
// they leave no lock behind.
TEST_F(SharedProfileTest, WorksUnderWholeFileLocks) {
  const std::string before = "KLV\x01Version\0" "110\0"s;
  writeBytes(options(), before);
  filetest::Worker other;
  // Each call on this file object runs through the worker, so the lock belongs to the other user
  // and not to the thread that loads and saves.
  KLVFile held;
  ASSERT_EQ(other.run([&] {
    int rc = held.open(options(), KLVFile::openSharedReadWrite);
    return rc ? rc : held.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0);
  }), 0);

  KLVSharedProfile profile(options().c_str());
  // The table says 105 and the file 110, so a failed load or save that changed either side would
  // show.
  profile.addOrReplaceElementWithKey("Version", "105");
  ITesting::clearShownMessages();
  // One answer for load and one for save; the count of two messages below shows that each asked
  // once.
  ITesting::queueResponses({IMessageBox::ignore, IMessageBox::ignore});
  EXPECT_EQ(profile.load(), 110012);
  EXPECT_EQ(profile.elementWithKey("Version"), IString("105"));
  EXPECT_EQ(profile.save(), 110011);
  EXPECT_EQ(readBytes(options()), before);
  EXPECT_EQ(ITesting::shownMessages().size(), 2u);

  ASSERT_EQ(other.run([&] {
    return held.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 0);
  }), 0);
  ASSERT_EQ(profile.load(), 0);
  EXPECT_EQ(profile.integerWithKey("Version"), 110);
  profile.addOrReplaceElementWithKey("Version", "111");
  ASSERT_EQ(profile.save(), 0);
  // The whole-file lock can be had again only if the profile released its own. The result of
  // locking is kept in rc, and unlock and close run whatever it was.
  EXPECT_EQ(other.run([&] {
    int rc = held.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0);
    held.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 0);
    held.close();
    return rc;
  }), 0);
  EXPECT_EQ(readBytes(options()), "KLV\x01Version\0" "111\0"s);
}
// Both file operations just report success, so the tests reach the inherited colour functions
// without a profile file.
class TestOptions : public KLVProfileOptions {
public:
  int loadProfile() override { return 0; }
  int saveProfile() override { return 0; }
};

// A derived options object may change what counts as a colour of its own.
class NeverColoured : public TestOptions {
public:
  int isWindowColorSet(IFrameWindow*) override { return 0; }
};

TEST(ProfileOptionsColors, OnlyOwnBackgroundsAreKept) {
  const IColor system = IGUIColor(IGUIColor::dialogBgnd);
  const IColor chosen(200, 10, 10);
  const IColor black(0, 0, 0);
  // If the system colour equalled the chosen one, the last case could not tell an own colour from
  // the default.
  ASSERT_FALSE(system == chosen);
  // Black doubles as the saved mark for "no own colour". A frame painted black therefore counts as
  // not set, and restoring from black gives the system colour.
  struct Case {
    bool paint;   // false: the frame keeps the background it was made with
    IColor background;
    int isSet;
    IColor saved;
  } cases[] = {
      {false, system, 0, black},
      {true, system, 0, black},
      {true, black, 0, black},
      {true, chosen, 1, chosen},
  };
  for (const Case& c : cases) {
    IFrameWindow frame(0x1000, nullptr, nullptr);
    if (c.paint) frame.setBackgroundColor(c.background);
    TestOptions options;
    // A value no case expects, so saving has to write black and not merely leave the field alone.
    options.windowColor = IColor(1, 2, 3);
    EXPECT_EQ(options.isWindowColorSet(&frame), c.isSet) << c.background.asRGBLong();
    EXPECT_EQ(options.saveWindowColor(&frame), 0);
    EXPECT_EQ(options.windowColor.asRGBLong(), c.saved.asRGBLong());

    IFrameWindow next(0x1001, nullptr, nullptr);
    // The next frame starts with a colour of its own, which shows that restoring the default
    // really repaints it.
    next.setBackgroundColor(IColor(9, 9, 9));
    EXPECT_EQ(options.setWindowColor(&next), 0);
    IColor expected = c.isSet ? c.saved : system;
    EXPECT_EQ(next.backgroundColor().asRGBLong(), expected.asRGBLong());
  }
}

// The base test would keep 200, 10, 10, as the table above shows. Black is stored here because
// saving calls the virtual isWindowColorSet and gets the derived answer.
TEST(ProfileOptionsColors, SaveAsksTheDerivedTest) {
  IFrameWindow frame(0x1000, nullptr, nullptr);
  frame.setBackgroundColor(IColor(200, 10, 10));
  NeverColoured options;
  options.windowColor = IColor(1, 2, 3);
  options.saveWindowColor(&frame);
  EXPECT_EQ(options.windowColor.asRGBLong(), 0u);
}
}  // namespace
