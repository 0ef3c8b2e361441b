// Quick lists and type look-ups under faults and growth: a quick list keeps
// every byte it holds, follows the saves after a failed update once rebuilt,
// and a save costs the same number of reads however many records the
// database holds.
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>
#include "datadir_fixture.h"
#include "klvint.h"
#include "calendar.h"
#include "testing.h"

using namespace itemstest;

namespace {

struct Notes {
  explicit Notes(DataDir& dir) {
    type = DefineType(dir, "Note", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Title"}});
    AIndexItem* index = MakeIndexRecord(dir, "NOTES", type, {2}, 1);
    EXPECT_EQ(index->openIndex(0, 1), RC_OK);
    delete index;
  }
  int save(DataDir& dir, const std::string& title) {
    KLVItem* note = dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString text(title.c_str());
    note->setField(2, text);
    int rc = note->save();
    delete note;
    return rc;
  }
  unsigned long type = 0;
};

size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

// A zero byte inside a quick-list file is kept by the next update (the text was
// cut there before, and the lines behind it lost).
TEST(QuickListFaults, AnUpdateKeepsEveryByteOfTheList) {
  DataDir dir;
  Notes notes(dir);
  for (const char* title : {"alpha", "beta", "gamma"}) ASSERT_EQ(notes.save(dir, title), RC_OK);
  std::string list = ReadFile(dir.path + "/NOTES.dbi");
  ASSERT_EQ(Lines(list), 4u);
  const size_t second = list.find('\n', list.find('\n') + 1) + 1;
  list.insert(second + 10, std::string(1, '\0'));   // into the second record's text
  {
    std::ofstream out(dir.path + "/NOTES.dbi", std::ios::binary | std::ios::trunc);
    out << list;
  }
  ASSERT_EQ(notes.save(dir, "delta"), RC_OK);
  std::string after = ReadFile(dir.path + "/NOTES.dbi");
  EXPECT_EQ(Lines(after), 5u);
  EXPECT_EQ(after.substr(0, list.size()), list);
}

// An edit moves its record's line to the end, a deletion takes the line out;
// neither is taken for damage, and the reader gets the list as the saves left it.
TEST(QuickListFaults, AnEditMovesItsLineAndADeletionTakesItOut) {
  DataDir dir;
  Notes notes(dir);
  for (const char* title : {"alpha", "beta", "gamma"}) ASSERT_EQ(notes.save(dir, title), RC_OK);
  const std::string path = dir.path + "/NOTES.dbi";
  // The record numbers that start the lines after the header, in their order.
  auto numbers = [](const std::string& list) {
    std::vector<unsigned long> listed;
    for (size_t at = list.find('\n') + 1; at < list.size(); at = list.find('\n', at) + 1) {
      EXPECT_EQ(list.find_first_not_of("0123456789", at), list.find(' ', at));
      listed.push_back(std::stoul(list.substr(at, 10)));
    }
    return listed;
  };
  const unsigned long last = dir.db->numRecs(), first = last - 2, middle = last - 1;
  ASSERT_EQ(numbers(ReadFile(path)), (std::vector<unsigned long>{first, middle, last}));
  ITesting::clearShownMessages();

  KLVItem* note = dir.def(notes.type)->getItem(middle, nullptr, 1, 1);
  ASSERT_NE(note, nullptr);
  KLVString title("beta edited");
  ASSERT_EQ(note->setField(2, title), RC_OK);
  ASSERT_EQ(note->save(), RC_OK);
  note->unuse();
  delete note;
  EXPECT_EQ(numbers(ReadFile(path)), (std::vector<unsigned long>{first, last, middle}));

  note = dir.def(notes.type)->getItem(first, nullptr, 1, 1);
  ASSERT_NE(note, nullptr);
  ASSERT_EQ(note->deleteAndSave(), RC_OK);
  note->unuse();
  delete note;
  const std::string deleted = ReadFile(path);
  EXPECT_EQ(numbers(deleted), (std::vector<unsigned long>{last, middle}));

  std::string text;
  ASSERT_EQ(AIndexKeyBuilder::quickListOf(dir.db, notes.type)->loadQuickListText(text), RC_OK);
  EXPECT_EQ(text, deleted);
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

// A quick list that could not be written is flagged and emptied while the save
// stands; the next opening rebuilds it with every record's line.
TEST(QuickListFaults, AListThatCouldNotBeWrittenIsRebuiltWhenOpened) {
  std::string path;
  {
    DataDir dir;
    dir.keep = true;
    path = dir.path;
    Notes notes(dir);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(notes.save(dir, "note " + std::to_string(i)), RC_OK);
    // The least room in which the save stands: the record is written, its
    // indexes are not. Less room leaves no record at all.
    const unsigned long before = dir.db->numRecs();
    int rc = RC_WRITE_FAILED;
    for (long long room = 0; rc != RC_OK && room < 20000; room += 8) {
      KLVFileTesting::failWritesAfter(room);
      rc = notes.save(dir, "note 5");
      KLVFileTesting::failWritesAfter(-1);
      if (rc != RC_OK) {
        ASSERT_EQ(dir.db->numRecs(), before);
      }
    }
    ASSERT_EQ(rc, RC_OK);
    EXPECT_EQ(ReadFile(dir.path + "/NOTES.dbi"), "") << "the list is emptied, not left half-written";
  }
  ITesting::clearShownMessages();
  {
    DataDir dir(path);
    std::string list = ReadFile(path + "/NOTES.dbi");
    EXPECT_EQ(list.rfind("QuickList\n", 0), 0u);
    EXPECT_EQ(Lines(list), 7u) << list;
    bool told = false;
    for (const auto& m : ITesting::shownMessages()) told = told || m.text.std().find("has been rebuilt") != std::string::npos;
    EXPECT_TRUE(told);
  }
  std::filesystem::remove_all(path);
}

// A quick list whose lines cannot be its records' lines (a line naming a
// record beyond the table or of another type, a file cut short, zeroed, with
// bytes appended, without line ends, a line twice or one missing) is damage
// the reader sees: the list is rebuilt from the records, the user is told once
// with the index's name, and the reader gets the rebuilt list.
TEST(QuickListFaults, ALineThatCannotBeItsRecordsHasTheListRebuilt) {
  DataDir dir;
  Notes notes(dir);
  for (const char* title : {"alpha", "beta", "gamma"}) ASSERT_EQ(notes.save(dir, title), RC_OK);
  AIndexKeyBuilder* list = AIndexKeyBuilder::quickListOf(dir.db, notes.type);
  ASSERT_NE(list, nullptr);
  const std::string path = dir.path + "/NOTES.dbi", sound = ReadFile(path);
  ASSERT_EQ(Lines(sound), 4u);
  const size_t second = sound.find('\n') + 1, third = sound.find('\n', second) + 1;
  auto numbered = [&](const std::string& number) {
    std::string damaged = sound;
    damaged.replace(second, 10, number + std::string(10 - number.size(), ' '));
    return damaged;
  };
  std::string noLineEnds = sound;
  std::replace(noLineEnds.begin(), noLineEnds.end(), '\n', ' ');
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a record beyond the table", numbered(std::to_string(dir.db->numRecs() + 50))},
      {"a record of another type", numbered("1")},
      {"cut inside a line's number", sound.substr(0, third + 5)},
      {"cut at a line's end", sound.substr(0, third)},
      {"zeroed", std::string(sound.size(), '\0')},
      {"bytes appended", sound + std::string(40, '\0')},
      {"text appended", sound + "garbage\n"},
      {"without line ends", noLineEnds},
      {"a line twice", sound + sound.substr(second, third - second)},
      {"an empty line", sound.substr(0, third) + "\n" + sound.substr(third)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes; }
    ITesting::clearShownMessages();
    std::string text;
    ASSERT_EQ(list->loadQuickListText(text), RC_OK);
    EXPECT_EQ(text, sound);
    ASSERT_EQ(ITesting::shownMessages().size(), 1u);
    EXPECT_EQ(ITesting::shownMessages()[0].text.std(), "The index 'NOTES' was damaged or incomplete and has been rebuilt.");
    ITesting::clearShownMessages();
    ASSERT_EQ(list->loadQuickListText(text), RC_OK);
    EXPECT_TRUE(ITesting::shownMessages().empty());
  }
}

// Saves of a type with a quick list in a database without the calendar's
// types: the missing event type is remembered, and definitions are found
// through the Item Type index, so a save reads as much at 60 records as at 160.
TEST(QuickListFaults, SavesReadNoMoreWhenTheDatabaseGrows) {
  DataDir dir;
  Notes notes(dir);
  KLVCalendarEvent::findRecType(1);
  auto readsOfOneSave = [&](const std::string& title) {
    long before = KLVFileTesting::readsSoFar();
    EXPECT_EQ(notes.save(dir, title), RC_OK);
    return KLVFileTesting::readsSoFar() - before;
  };
  readsOfOneSave("first");
  const long small = readsOfOneSave("second");
  for (int i = 0; i < 100; ++i) {
    KLVItem* rec = dir.def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
    ASSERT_EQ(rec->save(), RC_OK);
    delete rec;
  }
  const long large = readsOfOneSave("third");
  EXPECT_LE(large, small + 2) << small << " reads at 60 records, " << large << " at 160";

  // A definition saved later is found again.
  unsigned long eventType = DefineType(dir, "Event Details", {{FIELD_TYPE_INT, "Type"}});
  EXPECT_EQ(KLVCalendarEvent::findRecType(0), eventType);
  KLVCalendarEvent::findRecType(1);
}

// The same damage met by a save instead of a read: the save's update does not
// edit the damaged list (539 lines became 1 that way) but makes it anew from
// the records, the one saved included as stored, and tells once; the next save
// finds a sound list and says nothing.
TEST(QuickListFaults, ASaveIntoADamagedListRebuildsItAndTellsOnce) {
  DataDir dir;
  Notes notes(dir);
  for (const char* title : {"alpha", "beta", "gamma"}) ASSERT_EQ(notes.save(dir, title), RC_OK);
  const std::string path = dir.path + "/NOTES.dbi";
  const std::string sound = ReadFile(path);
  ASSERT_EQ(Lines(sound), 4u);
  const size_t second = sound.find('\n') + 1, third = sound.find('\n', second) + 1;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut at 15 bytes", sound.substr(0, 15)},
      {"cut at half its length", sound.substr(0, sound.size() / 2)},
      {"cut at a line's end", sound.substr(0, third)},
      {"zeroed", std::string(sound.size(), '\0')},
      {"padded with bytes that are no lines", sound + std::string(40, '\xFF')},
      {"a line twice", sound + sound.substr(second, third - second)},
  };
  unsigned long records = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = ReadFile(path);
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes; }
    ITesting::clearShownMessages();
    ASSERT_EQ(notes.save(dir, std::string("note ") + c.what), RC_OK);
    ++records;
    const std::string after = ReadFile(path);
    EXPECT_EQ(Lines(after), records + 1) << after;
    // Every line of the list as it stood, then the new record's.
    EXPECT_EQ(after.substr(0, before.size()), before);
    const std::string number = std::to_string(dir.db->numRecs());
    EXPECT_EQ(after.substr(before.size(), 10), number + std::string(10 - number.size(), ' ')) << after;
    ASSERT_EQ(ITesting::shownMessages().size(), 1u);
    EXPECT_EQ(ITesting::shownMessages()[0].text.std(), "The index 'NOTES' was damaged or incomplete and has been rebuilt.");
    ITesting::clearShownMessages();
    ASSERT_EQ(notes.save(dir, "after " + std::to_string(records)), RC_OK);
    ++records;
    EXPECT_EQ(Lines(ReadFile(path)), records + 1);
    EXPECT_TRUE(ITesting::shownMessages().empty());
    // What a read takes as it is.
    std::string text;
    ASSERT_EQ(AIndexKeyBuilder::quickListOf(dir.db, notes.type)->loadQuickListText(text), RC_OK);
    EXPECT_EQ(text, ReadFile(path));
    EXPECT_TRUE(ITesting::shownMessages().empty());
  }
}
