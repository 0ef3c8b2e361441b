// The items library over a data directory made from nothing: system
// definitions, a user type from its definition record, user indexes and quick
// lists; golden bytes of an item body and of index entries.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "calendar.h"
#include "item.h"
#include "klvitempath.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvuser.h"
#include "testing.h"
#include "counting_search.h"
#include "datadir_fixture.h"

namespace {

using namespace itemstest;

std::string Title(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "Title %03d", i);
  return text;
}

const char* kReloadDir = "KLVITEMS_RELOAD_DIR";
const char* kAddBookDir = "KLVITEMS_ADD_BOOK_DIR";
const char* kNoteSaveDir = "KLVITEMS_NOTE_SAVE_DIR";
const char* kNoteSaveType = "KLVITEMS_NOTE_SAVE_TYPE";

// A type with a quick list on its title: each save writes the record's line,
// whose text asks for the calendar's event type.
unsigned long DefineNotesWithQuickList(DataDir& dir) {
  const unsigned long type = DefineType(dir, "Note", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Title"}});
  AIndexItem* index = MakeIndexRecord(dir, "NOTES", type, {2}, 1);
  EXPECT_EQ(index->openIndex(0, 1), RC_OK);
  delete index;
  return type;
}

int SaveNote(DataDir& dir, unsigned long type, const char* title) {
  std::unique_ptr<KLVItem> note(dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0));
  KLVString text(title);
  note->setField(2, text);
  return note->save();
}

}  // namespace

TEST(ItemsBody, LinkListComesFirstThenFields) {
  DataDir dir;
  // An item of type 7 has no fields: the body is the link list alone.
  auto* reserved = static_cast<KLVItem*>(dir.def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
  ASSERT_NE(reserved, nullptr);
  KLVPackBuffer empty(0, 1024);
  reserved->pack(empty, 1);
  EXPECT_EQ(Hex(empty.buffer, empty.curOffset), "00");

  reserved->addLinkEntry(42, "abcd");
  KLVPackBuffer one(0, 1024);
  reserved->pack(one, 1);
  EXPECT_EQ(Hex(one.buffer, one.curOffset), "01" "09000000" "2A000000" "61626364" "00");

  // A deleted link is left out and the count lowered.
  reserved->addLinkEntry(7, "x")->markDeleted();
  KLVPackBuffer withDeleted(0, 1024);
  reserved->pack(withDeleted, 1);
  EXPECT_EQ(Hex(withDeleted.buffer, withDeleted.curOffset), Hex(one.buffer, one.curOffset));

  // An Index record: the link, then name, indexed type, field array, quick-list flag.
  auto* index = static_cast<AIndexItem*>(dir.def(INDEX_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
  index->addLinkEntry(42, "abcd");
  index->name = "ab";
  index->recType.value = 5;
  index->isQuickList.value = 1;
  KLVPackBuffer fields(0, 1024);
  index->pack(fields, 1);
  EXPECT_EQ(Hex(fields.buffer, fields.curOffset),
            "01" "09000000" "2A000000" "61626364" "00" "616200" "05000000" "00" "01000000");

  // Read back: the links first, then the fields.
  auto* back = static_cast<AIndexItem*>(index->constructRec(0, 0));
  fields.curOffset = 0;
  std::memcpy(back->slotImage, index->slotImage, sizeof back->slotImage);
  ASSERT_EQ(back->unpack(fields, 1), RC_OK);
  ASSERT_EQ(back->linkList.numItems, 1);
  EXPECT_EQ(std::string(back->linkList.item(1)->getField(LINK_RELATIONSHIP_FIELD, 0, 0).c_str()), "abcd");
  EXPECT_EQ(std::string(back->name.c_str()), "ab");
  EXPECT_EQ(back->isQuickList.value, 1);
  EXPECT_EQ(back->recordType.value, static_cast<int32_t>(INDEX_ITEM_TYPE));
  delete back;
  delete index;
  delete reserved;
}

TEST(ItemsIndexKey, EntriesFromValues) {
  struct Case {
    const char* label;
    std::string text;
    int32_t number;
    std::string expectedKey;   // hex of the 31 key bytes' meaningful part
  };
  const std::string abc22 = "ABCDEFGHIJKLMNOPQRSTUV";
  std::string hex22 = Hex(reinterpret_cast<const unsigned char*>(abc22.data()), 22);
  const std::vector<Case> cases = {
      {"short text", "Smith", 258, "536D69746800" "02010000"},
      {"text cut to 22 characters", abc22 + "WXYZ1234", 1, hex22 + "00" "01000000"},
  };
  AIndexedFieldList fields = {{2, FIELD_TYPE_STRING}, {3, FIELD_TYPE_INT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    KLVString text(c.text.c_str());
    KLVInt number(c.number, 32, 1, 0);
    std::vector<KLVFieldInfo> values(2);
    values[0].setFieldInfo(FIELD_TYPE_STRING, &text, 0, 0, 0, 1, "", 0);
    values[1].setFieldInfo(FIELD_TYPE_INT, &number, 0, 0, 0, 1, "", 0);
    INDEX_ENTRY_E entry{};
    ASSERT_EQ(BuildIndexKey(&entry, fields, nullptr, &values), RC_OK);
    EXPECT_EQ(Hex(entry.entryBytes + 8, c.expectedKey.size() / 2), c.expectedKey);
  }
}

TEST(ItemsIndexKey, OverlongKeyIsCutWithItsLastTextEnded) {
  // 22 + 1, 4, then a second text: 27 bytes leave 4 for "abcdef": "abc" and a zero.
  AIndexedFieldList fields = {{2, FIELD_TYPE_STRING}, {3, FIELD_TYPE_INT}, {4, FIELD_TYPE_STRING}};
  KLVString first("ABCDEFGHIJKLMNOPQRSTUV"), second("abcdef");
  KLVInt number(1, 32, 1, 0);
  std::vector<KLVFieldInfo> values(3);
  values[0].setFieldInfo(FIELD_TYPE_STRING, &first, 0, 0, 0, 1, "", 0);
  values[1].setFieldInfo(FIELD_TYPE_INT, &number, 0, 0, 0, 1, "", 0);
  values[2].setFieldInfo(FIELD_TYPE_STRING, &second, 0, 0, 0, 1, "", 0);
  INDEX_ENTRY_E entry{};
  std::memset(entry.entryBytes, 0xEE, sizeof entry.entryBytes);
  ASSERT_EQ(BuildIndexKey(&entry, fields, nullptr, &values), RC_OK);
  EXPECT_EQ(Hex(entry.entryBytes + 8 + 27, 4), "61626300");
  EXPECT_EQ(entry.entryBytes[8 + 31], 0xEE) << "nothing written past the 39-byte entry";
}

// A key read from a damaged file whose text fills the entry to its end, with
// no terminator anywhere: the compare stays inside the entry (the address
// sanitizer sees a read past it) and takes the text as cut at the key's room.
TEST(ItemsIndexKey, ATextWithoutItsEndIsReadNoFurtherThanTheKey) {
  const AIndexedFieldList fields = {{2, FIELD_TYPE_STRING}};
  auto damaged = [] {
    auto e = std::make_unique<INDEX_ENTRY_E>();
    std::memset(e.get(), 'A', sizeof(INDEX_ENTRY_E));
    return e;
  };
  auto valid = [](const char* text) {
    auto e = std::make_unique<INDEX_ENTRY_E>();
    std::memset(e.get(), 0, sizeof(INDEX_ENTRY_E));
    std::memcpy(e->entryBytes + 8, text, std::strlen(text));
    return e;
  };
  auto a = damaged(), b = damaged(), justA = valid("A"), justB = valid("B");
  EXPECT_EQ(CompareIndexKey(a.get(), b.get(), fields, nullptr), RC_EQUAL);
  EXPECT_EQ(CompareIndexKey(a.get(), justB.get(), fields, nullptr), CompareIndexKey(justA.get(), justB.get(), fields, nullptr));
  EXPECT_NE(CompareIndexKey(a.get(), justA.get(), fields, nullptr), RC_EQUAL) << "the longer text sorts apart";
  // In place, as a block holds them: each entry in room of its own length alone.
  INDEX_TAG tag;
  AIndexKeyBuilder builder(&tag);
  builder.fields = fields;
  tag.indexObject = &builder;
  auto alone = [](const INDEX_ENTRY_E& e) {
    auto bytes = std::make_unique<unsigned char[]>(ITEM_INDEX_ENTRY_LEN);
    std::memcpy(bytes.get(), e.entryBytes, ITEM_INDEX_ENTRY_LEN);
    return bytes;
  };
  auto inA = alone(*a), inB = alone(*b), inJustA = alone(*justA), inJustB = alone(*justB);
  EXPECT_EQ(ItemIndexCompare(&tag, inA.get(), inB.get()), RC_EQUAL);
  EXPECT_EQ(ItemIndexCompare(&tag, inA.get(), inJustB.get()), ItemIndexCompare(&tag, inJustA.get(), inJustB.get()));
  EXPECT_NE(ItemIndexCompare(&tag, inA.get(), inJustA.get()), RC_EQUAL);
  tag.indexObject = nullptr;
}

// Two keys of a text and a second field, compared as the tree's descent
// compares them: the texts without regard to ASCII case, a shorter text before
// a longer one it begins, the second field only between equal texts; each pair
// compared both ways.
TEST(ItemsIndexKey, KeysCompareByTheirFieldsInOrder) {
  struct Case {
    const char* a;
    const char* aSecond;   // null: the second field is the integer
    long aNumber;
    const char* b;
    const char* bSecond;
    long bNumber;
    int expected;   // of a against b
  };
  const Case cases[] = {
      {"Smith", nullptr, 1, "smith", nullptr, 1, RC_EQUAL},
      {"Smith", nullptr, 1, "smiths", nullptr, 1, RC_AFTER},
      {"Adams", nullptr, 9, "Baker", nullptr, 1, RC_AFTER},
      {"Baker", nullptr, 1, "adams", nullptr, 9, RC_BEFORE},
      {"Same", nullptr, 1, "same", nullptr, 2, RC_AFTER},
      {"", nullptr, 1, "a", nullptr, 1, RC_AFTER},
      {"", nullptr, 5, "", nullptr, 3, RC_BEFORE},
      {"[", nullptr, 1, "a", nullptr, 1, RC_BEFORE},   // 'a' is 'A' here, below '['
      {"ab", "x", 0, "AB", "y", 0, RC_AFTER},
      {"a", "zz", 0, "ab", "a", 0, RC_AFTER},
      {"ab", "Q", 0, "aB", "q", 0, RC_EQUAL},
  };
  auto keyOf = [](const char* text, const char* second, long number, const AIndexedFieldList& fields) {
    KLVString first(text), other(second ? second : "");
    KLVInt value(number, 32, 1, 0);
    std::vector<KLVFieldInfo> values(2);
    values[0].setFieldInfo(FIELD_TYPE_STRING, &first, 0, 0, 0, 1, "", 0);
    if (second) values[1].setFieldInfo(FIELD_TYPE_STRING, &other, 0, 0, 0, 1, "", 0);
    else values[1].setFieldInfo(FIELD_TYPE_INT, &value, 0, 0, 0, 1, "", 0);
    auto entry = std::make_unique<INDEX_ENTRY_E>();
    std::memset(entry.get(), 0, sizeof(INDEX_ENTRY_E));
    EXPECT_EQ(BuildIndexKey(entry.get(), fields, nullptr, &values), RC_OK);
    return entry;
  };
  auto opposite = [](int rc) { return rc == RC_AFTER ? RC_BEFORE : rc == RC_BEFORE ? RC_AFTER : rc; };
  INDEX_TAG tag;
  AIndexKeyBuilder builder(&tag);
  tag.indexObject = &builder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const AIndexedFieldList fields = {{2, FIELD_TYPE_STRING}, {3, static_cast<unsigned long>(c.aSecond ? FIELD_TYPE_STRING : FIELD_TYPE_INT)}};
    auto a = keyOf(c.a, c.aSecond, c.aNumber, fields), b = keyOf(c.b, c.bSecond, c.bNumber, fields);
    EXPECT_EQ(CompareIndexKey(a.get(), b.get(), fields, nullptr), c.expected);
    EXPECT_EQ(CompareIndexKey(b.get(), a.get(), fields, nullptr), opposite(c.expected));
    // The same in place (both slots 0: no tie-breaker decides).
    builder.fields = fields;
    EXPECT_EQ(ItemIndexCompare(&tag, a->entryBytes, b->entryBytes), c.expected);
    EXPECT_EQ(ItemIndexCompare(&tag, b->entryBytes, a->entryBytes), opposite(c.expected));
  }
  tag.indexObject = nullptr;
}

namespace {
// A compare of the key function with its flags, and its answer.
struct KeyCompareCase {
  const char* label;
  INDEX_ENTRY_E a, b;
  int flags;
  int expected;
};
}  // namespace

TEST(ItemsIndexKey, ComparisonsByFieldThenSlot) {
  INDEX_TAG tag;
  tag.entryLen = ITEM_INDEX_ENTRY_LEN;
  auto* builder = new AIndexKeyBuilder(&tag);
  tag.indexObject = builder;
  builder->fields = {{2, FIELD_TYPE_STRING}, {3, FIELD_TYPE_INT}};
  auto make = [&](const char* text, int32_t n, uint32_t slot) {
    INDEX_ENTRY_E e{};
    KLVString t(text);
    KLVInt v(n, 32, 1, 0);
    std::vector<KLVFieldInfo> values(2);
    values[0].setFieldInfo(FIELD_TYPE_STRING, &t, 0, 0, 0, 1, "", 0);
    values[1].setFieldInfo(FIELD_TYPE_INT, &v, 0, 0, 0, 1, "", 0);
    BuildIndexKey(&e, builder->fields, nullptr, &values);
    IndexPut32(e.entryBytes, slot);
    IndexPut32(e.entryBytes + 4, slot);
    return e;
  };
  const std::vector<KeyCompareCase> cases = {
      {"text decides, case ignored", make("apple", 9, 4), make("BANANA", 1, 30), 0, RC_AFTER},
      {"equal text, number decides", make("Pear", 5, 4), make("pear", -3, 30), 0, RC_BEFORE},
      {"equal values tie by slot", make("Pear", 5, 300), make("PEAR", 5, 30), 0, RC_BEFORE},
      {"values only with bit 0", make("Pear", 5, 300), make("PEAR", 5, 30), 1, RC_EQUAL},
  };
  for (const KeyCompareCase& c : cases) {
    SCOPED_TRACE(c.label);
    INDEX_ENTRY_E a = c.a, b = c.b;
    EXPECT_EQ(ItemIndexKeyCallback(c.flags, INDEXCMD_COMPARE, nullptr, &tag, nullptr, &a, &b, nullptr, 1),
              c.expected);
    if (c.flags == 0) {
      EXPECT_EQ(ItemIndexCompare(&tag, a.entryBytes, b.entryBytes), c.expected);
    }
  }
  delete builder;
  tag.indexObject = nullptr;
}

// The type index orders by record type, then slot; its compare in place
// answers for the entries' bytes as the key function does for the entries.
TEST(ItemsTypeIndexKey, ComparesByTypeThenSlotInPlaceAsTheKeyFunctionDoes) {
  auto make = [](uint32_t type, uint32_t slot) {
    INDEX_ENTRY_E e{};
    IndexPut32(e.entryBytes, slot);
    IndexPut32(e.entryBytes + 4, type);
    IndexPut32(e.entryBytes + 8, slot);
    return e;
  };
  const std::vector<KeyCompareCase> cases = {
      {"type decides", make(300, 900), make(301, 4), 0, RC_AFTER},
      {"type decides the other way", make(0x10000, 4), make(0xFF, 900), 0, RC_BEFORE},
      {"equal types tie by slot", make(300, 0x1000), make(300, 0xFFF), 0, RC_BEFORE},
      {"the slot after", make(300, 17), make(300, 30), 0, RC_AFTER},
      {"the same entry", make(53, 17), make(53, 17), 0, RC_EQUAL},
      {"types only with bit 0", make(300, 17), make(300, 30), 1, RC_EQUAL},
  };
  for (const KeyCompareCase& c : cases) {
    SCOPED_TRACE(c.label);
    INDEX_ENTRY_E a = c.a, b = c.b;
    EXPECT_EQ(ItemTypeIndexKeyCallback(c.flags, INDEXCMD_COMPARE, nullptr, nullptr, nullptr, &a, &b, nullptr, 1),
              c.expected);
    if (c.flags == 0) {
      EXPECT_EQ(ItemTypeIndexCompare(nullptr, a.entryBytes, b.entryBytes), c.expected);
    }
  }
}

// The type index's range test takes the type of every search of the item
// layer's classes, a class made from one of them too, and none from a search
// of the engine's own: its range is then the whole index.
TEST(ItemsTypeIndexKey, RangeTestTakesTheTypeOfEveryItemSearch) {
  struct EngineSearch : KLVDbSearch {
    EngineSearch() : KLVDbSearch(1) {}
    int hasStopKey() override { return 0; }
  };
  struct OwnTypeSearch : KLVItemTypeSearch {
    OwnTypeSearch() : KLVItemTypeSearch(1, 300) {}
  };
  KLVItemTypeSearch typed(1, 300);
  OwnTypeSearch ownTyped;
  KLVItemSearch items(0, 300, "", nullptr, 0);
  CountingSearch counting(0, 300, "", nullptr, 0);
  EngineSearch engine;
  struct Case {
    const char* label;
    KLVDbSearch* search;
    int below, at, above;   // for entries of types 299, 300 and 301
  };
  const std::vector<Case> cases = {
      {"type search", &typed, RC_AFTER, RC_OK, RC_BEFORE},
      {"a class of its own", &ownTyped, RC_AFTER, RC_OK, RC_BEFORE},
      {"item search", &items, RC_AFTER, RC_OK, RC_BEFORE},
      {"a class of the item search", &counting, RC_AFTER, RC_OK, RC_BEFORE},
      {"the engine's search", &engine, RC_OK, RC_OK, RC_OK},
      {"no search", nullptr, RC_OK, RC_OK, RC_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const int expected[] = {c.below, c.at, c.above};
    for (uint32_t type = 299; type <= 301; ++type) {
      INDEX_ENTRY_E e{};
      IndexPut32(e.entryBytes, 900);
      IndexPut32(e.entryBytes + 4, type);
      IndexPut32(e.entryBytes + 8, 900);
      EXPECT_EQ(ItemTypeIndexKeyCallback(0, INDEXCMD_INRANGE, nullptr, nullptr, nullptr, &e, nullptr, c.search, 1),
                expected[type - 299]);
    }
  }
}

TEST(ItemsIndexNames, OnlyPlainNamesOfOneToEightCharacters) {
  struct Case {
    const char* name;
    int valid;
  };
  for (const Case& c : std::vector<Case>{{"BYTITLE", 1}, {"a_1", 1}, {"12345678", 1}, {"", 0}, {"123456789", 0},
                                         {"../x", 0}, {"a b", 0}, {"a.dbi", 0}, {"caf\xC3\xA9", 0}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidIndexName(c.name), c.valid);
  }
}

// An installed index knows the types of its fields from the indexed type's
// definition: a number the type has no field of is a header, the flag words
// are themselves; the same after the definition is loaded again in a new
// process's way (the list emptied of it).
TEST(ItemsIndexFields, TypesComeFromTheIndexedDefinition) {
  DataDir dir;
  const unsigned long bookType = DefineBookType(dir);
  const std::vector<int> nums = {2, 3, 1, 0, 4, 99, -5, int(RECFLAGS_FIELDNUM), int(RAMFLAGS_FIELDNUM)};
  const std::vector<unsigned long> types = {FIELD_TYPE_STRING, FIELD_TYPE_INT, FIELD_TYPE_INT,
                                            FIELD_TYPE_HEADER, FIELD_TYPE_HEADER, FIELD_TYPE_HEADER,
                                            FIELD_TYPE_HEADER, RECFLAGS_FIELDNUM, RAMFLAGS_FIELDNUM};
  for (bool reloaded : {false, true}) {
    SCOPED_TRACE(reloaded ? "definition loaded again" : "first install");
    if (reloaded) KLVRecDef::setItemDefList(bookType, nullptr);
    AIndexItem* index = MakeIndexRecord(dir, reloaded ? "BYALL2" : "BYALL", bookType, nums, 0);
    const unsigned int slot = dir.db->numIndexes;
    ASSERT_EQ(index->openIndex(1, 0), RC_OK);
    ASSERT_EQ(dir.db->numIndexes, slot + 1);
    auto* builder = dynamic_cast<AIndexKeyBuilder*>(dir.db->indexTags[slot].indexObject);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->indexedRecType, bookType);
    // The tree compares its blocks' entries in place through the key function's own compare.
    EXPECT_EQ(dir.db->indexTags[slot].compareInPlace, &ItemIndexCompare);
    EXPECT_EQ(dir.db->indexTags[slot].compareOf, dir.db->indexTags[slot].keyFn);
    ASSERT_EQ(builder->fields.size(), nums.size());
    for (size_t i = 0; i < nums.size(); ++i) {
      SCOPED_TRACE(nums[i]);
      EXPECT_EQ(builder->fields[i].fieldNum, static_cast<unsigned long>(nums[i]));
      EXPECT_EQ(builder->fields[i].fieldType, types[i]);
    }
    EXPECT_EQ(builder->fileName, (std::filesystem::path(dir.db->fileName).parent_path() /
                                  (std::string(reloaded ? "BYALL2" : "BYALL") + ".dbi")).string());
    delete index;
  }
}

// The type index and the user indexes are named beside item.db by text
// operations; they must give the names the path library gives.
TEST(ItemsIndexNames, FileNamesBesideTheTableAsThePathLibraryMakesThem) {
  for (const char* p : {"item.db", "/data/pim/item.db", "rel/dir/item.db", "a.b.db", "noext", "dir/", "/", "",
                        ".db", ".", "..", "up/..", "a//b.db", "d.x/file", "d.x/.hidden", "x.", "..db"}) {
    SCOPED_TRACE(p);
    namespace fs = std::filesystem;
    EXPECT_EQ(KLVItemPath::ReplaceExtension(p, ".dbi"), fs::path(p).replace_extension(".dbi").string());
    EXPECT_EQ(KLVItemPath::ReplaceFileName(p, "BYTITLE.dbi"), fs::path(p).replace_filename("BYTITLE.dbi").string());
    EXPECT_EQ(KLVItemPath::Stem(p), fs::path(p).stem().string());
  }
}

TEST(ItemsDataDir, BuiltFromNothingAndReloadedInANewProcess) {
  std::string path;
  unsigned long bookType = 0;
  {
    DataDir dir;
    dir.keep = true;
    path = dir.path;
    EXPECT_EQ(KLVItemDef::getDefType("item definition"), ITEMDEF_ITEM_TYPE);
    EXPECT_EQ(dir.general->defaultSearch, nullptr);
    bookType = DefineBookType(dir);
    EXPECT_EQ(KLVItemDef::getDefType("BOOK"), bookType) << "found through its record before it is loaded";

    AIndexItem* byTitle = MakeIndexRecord(dir, "BYTITLE", bookType, {2}, 0);
    byTitle->openIndex(0, 1);
    AIndexItem* quick = MakeIndexRecord(dir, "BOOKQL", bookType, {2}, 1);
    quick->openIndex(0, 1);
    EXPECT_EQ(dir.db->numIndexes, 3u);

    // Names that cannot be index files, and a second index of the same name, are refused.
    ITesting::clearShownMessages();
    AIndexItem* bad = MakeIndexRecord(dir, "../evil", bookType, {2}, 0);
    EXPECT_EQ(bad->openIndex(0, 1), RC_FAILED);
    AIndexItem* twin = MakeIndexRecord(dir, "bytitle", bookType, {3}, 0);
    EXPECT_EQ(twin->openIndex(0, 1), RC_FAILED);
    EXPECT_EQ(ITesting::shownMessages().size(), 2u);
    EXPECT_EQ(dir.db->numIndexes, 3u);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path() / "evil.dbi"));
    // Neither stays around to be installed at the next start.
    bad->deleteAndSave();
    twin->deleteAndSave();
    delete bad;
    delete twin;
    delete byTitle;
    delete quick;

    KLVItemDef* books = dir.def(bookType);
    ASSERT_NE(books, nullptr);
    EXPECT_EQ(books->numFields(), 3);
    for (int i = 100; i >= 1; --i) {
      KLVItem* book = books->getItem(newItem, nullptr, nullptr, 0, 0);
      ASSERT_NE(book, nullptr);
      KLVString title(Title(i).c_str());
      KLVInt pages(i * 10, 32, 1, 0);
      ASSERT_EQ(book->setField(2, title), RC_OK);
      ASSERT_EQ(book->setField(3, pages), RC_OK);
      ASSERT_EQ(book->save(), RC_OK);
      delete book;
    }
    // A rebuild of the filled quick list writes it anew, without the old lines.
    AIndexItem* quickAgain = FindIndexItemGivenName("BOOKQL", bookType);
    ASSERT_NE(quickAgain, nullptr);
    EXPECT_EQ(ReindexItemIndex(quickAgain, dir.db, 2), RC_OK);
    delete quickAgain;
    std::string lines = ReadFile(path + "/BOOKQL.dbi");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 101);
    // The first book is record 56: after its definition record and four Index records.
    EXPECT_EQ(lines.rfind("QuickList\n56        ", 0), 0u) << lines.substr(0, 40);
  }

  std::string command = std::string(kReloadDir) + "=" + path +
                        " QT_QPA_PLATFORM=offscreen /proc/" + std::to_string(getpid()) +
                        "/exe --gtest_filter=ItemsDataDir.ReloadPhase > " + path + "/reload.log 2>&1";
  int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << ReadFile(path + "/reload.log");
  std::error_code ec;
  if (!std::getenv("KLVITEMS_KEEP")) std::filesystem::remove_all(path, ec);
  else std::printf("kept %s\n", path.c_str());
}

// Run by the test above in a process of its own.
TEST(ItemsDataDir, ReloadPhase) {
  const char* path = std::getenv(kReloadDir);
  if (!path) GTEST_SKIP() << "run as the second process of BuiltFromNothingAndReloadedInANewProcess";
  DataDir dir(path);
  unsigned long bookType = KLVItemDef::getDefType("Book");
  ASSERT_NE(bookType, 0u);
  EXPECT_EQ(dir.db->numIndexes, 3u) << "the two valid Index records installed again";
  OpenNewItemIndexes(dir.db);
  EXPECT_EQ(dir.db->numIndexes, 3u) << "nothing new to install";
  AIndexItem* index = FindIndexItemGivenName("bytitle", bookType);
  ASSERT_NE(index, nullptr);
  delete index;
  KLVItemDef* books = dir.def(bookType);
  ASSERT_NE(books, nullptr);

  // The whole index walk is in title order.
  KLVItemTypeSearch all(2, bookType);
  std::vector<std::string> titles;
  for (KLVItem* rec = books->getItem(firstItem, nullptr, &all, 1, 0); rec;
       rec = books->getItem(nextItem, rec, &all, 1, 0))
    titles.push_back(rec->getField(2, 0, 0).c_str());
  ASSERT_EQ(titles.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(titles[i], Title(i + 1));

  // A start value finds the record through the index.
  KLVString start("title 050");
  KLVItemTypeSearch from(2, bookType);
  from.startValues.resize(1);
  from.startValues[0].setFieldInfo(FIELD_TYPE_STRING, &start, 0, 0, 0, 1, "", 0);
  KLVItem* found = books->getItem(firstItem, nullptr, &from, 1, 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found->getField(2, 0, 0).c_str()), "Title 050");
  KLVInt* pages = static_cast<KLVInt*>(found->fieldData(3));
  EXPECT_EQ(pages->value, 500);
  delete found;

  // The quick list: a header and one line per book, LF line ends.
  std::string quick = ReadFile(std::string(path) + "/BOOKQL.dbi");
  EXPECT_EQ(quick.rfind("QuickList\n", 0), 0u);
  EXPECT_EQ(std::count(quick.begin(), quick.end(), '\n'), 101);
  EXPECT_EQ(quick.find('\r'), std::string::npos);
}

TEST(ItemsSystemInfo, ScalingAndDialogUnits) {
  KLVSystemInfo::enableScaling(1);
  KLVSystemInfo::setScaleFactors(1.25, 1.4);
  struct Case {
    unsigned long value;
    int horizontal, inverse;
    unsigned long expected;
  };
  for (const Case& c : std::vector<Case>{{100, 1, 0, 125}, {125, 1, 1, 100}, {1, 0, 0, 1}, {10, 0, 0, 14}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(KLVSystemInfo::scaleValue(c.value, c.horizontal, c.inverse), c.expected);
  }
  KLVSystemInfo::enableScaling(0);
  EXPECT_EQ(KLVSystemInfo::scaleValue(100, 1, 0), 100u);
  EXPECT_EQ(KLVSystemInfo::scaleValue(100, 0, 1), 100u);
  KLVSystemInfo::enableScaling(1);

  KLVSystemInfo::setScaleFactors(0.0, 2.0);
  EXPECT_EQ(KLVSystemInfo::horizontalScale(), 1.0);
  EXPECT_EQ(KLVSystemInfo::verticalScale(), 2.0);
  // A new default font replaces the factors set by hand with its own.
  KLVSystemInfo::setDefaultFont("Sans", 30);
  EXPECT_NE(KLVSystemInfo::verticalScale(), 2.0);
  EXPECT_GT(KLVSystemInfo::convertDialogUnits(100, 1, 1), 0u);
  EXPECT_EQ(KLVSystemInfo::convertDialogUnits(KLVSystemInfo::convertDialogUnits(400, 0, 1), 0, 0), 400u);
}

TEST(ItemsDefinitions, NavigationNamesAndLoading) {
  DataDir dir;
  KLVItemDef* reserved = dir.def(RESERVED_ITEM_TYPE);
  // Commands by their low byte; previous and next need a current item.
  ITesting::clearShownMessages();
  EXPECT_EQ(reserved->getItem(nextItem, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(reserved->getItem(static_cast<ItemCmd>(0), nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(reserved->getItem(static_cast<ItemCmd>(8), nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(ITesting::shownMessages().size(), 3u);
  KLVItem* first = reserved->getItem(static_cast<ItemCmd>(0x100 | firstItem), nullptr, nullptr, 0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->recNum, 1u);
  delete first;

  unsigned long bookType = DefineBookType(dir);
  KLVItemDef* books = dir.def(bookType);
  EXPECT_EQ(books->getItem(firstItem, nullptr, nullptr, 0, 0), nullptr) << "no books yet";
  KLVItem* fresh = books->getItem(firstOrNewItem, nullptr, nullptr, 0, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->recNum, 0u);
  EXPECT_EQ(fresh->recType(), bookType);
  delete fresh;
  EXPECT_EQ(KLVItemDef::getDefType("no such type"), 0u);

  // An unnamed definition record is named after the number it gets.
  auto* unnamed = static_cast<AItemDefItem*>(dir.def(ITEMDEF_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
  ASSERT_EQ(unnamed->save(), RC_OK);
  EXPECT_EQ(std::string(unnamed->name.c_str()), "Definition #" + std::to_string(unnamed->recNum));
  delete unnamed;

  // A record of the type keeps its definition while the definition record is
  // saved again; the next request loads the changed field list.
  KLVItem* book = books->getItem(newItem, nullptr, nullptr, 0, 0);
  auto* defRec = static_cast<AItemDefItem*>(dir.def(ITEMDEF_ITEM_TYPE)->getItem(bookType, nullptr, 0, 1));
  ASSERT_NE(defRec, nullptr);
  auto* extra = static_cast<AFieldDefSubItem*>(defRec->fieldDefs.addItem(nullptr));
  extra->fieldType.value = FIELD_TYPE_STRING;
  extra->name = "Author";
  ASSERT_EQ(defRec->save(), RC_OK);
  delete defRec;
  EXPECT_EQ(book->numFields(), 3);
  KLVString title("Kept");
  EXPECT_EQ(book->setField(2, title), RC_OK);
  EXPECT_EQ(dir.def(bookType)->numFields(), 4);
  delete book;

  // A slot type that names a record which is no definition is reported, and no
  // record of it can be made; the program goes on.
  KLVItem* notADefinition = dir.def(bookType)->getItem(newItem, nullptr, nullptr, 0, 0);
  ASSERT_EQ(notADefinition->save(), RC_OK);
  ITesting::clearShownMessages();
  EXPECT_EQ(LoadItemDef(notADefinition->recNum, 0), nullptr);
  EXPECT_FALSE(ITesting::shownMessages().empty());
  delete notADefinition;
}

// A name found missing is remembered only for the item database it was looked
// for in: another one opened in the same process (an export opened as a data
// directory) is asked again, though no definition was saved meanwhile.
TEST(ItemsDefinitions, ATypeMissingInOneDatabaseIsFoundInTheNextThatHoldsIt) {
  std::string path;
  unsigned long bookType = 0;
  {
    DataDir made;
    made.keep = true;
    path = made.path;
    bookType = DefineBookType(made);
  }
  {
    DataDir other;
    EXPECT_EQ(KLVItemDef::getDefType("Book"), 0u);
    EXPECT_EQ(KLVItemDef::getDefType("Book"), 0u) << "asked again in the same database";
  }
  const unsigned long saves = KLVItemDef::definitionSaves();
  {
    DataDir dir(path);
    ASSERT_EQ(KLVItemDef::definitionSaves(), saves) << "the open saved a definition: the case shows nothing";
    EXPECT_EQ(KLVRecDef::getDefTypeIfSet("Book"), 0u) << "not loaded: found through its record";
    EXPECT_EQ(KLVItemDef::getDefType("book"), bookType);
    EXPECT_EQ(KLVItemDef::getDefType("Magazine"), 0u);
  }
  {
    // And missing again where it is not, once the database that held it is closed.
    DataDir other;
    EXPECT_EQ(KLVItemDef::getDefType("Book"), 0u);
  }
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

// A name found missing is asked again once another user of the same files
// (another process) saved into the table: the type it added is found. With
// nothing written meanwhile the kept answer serves, without a walk.
TEST(ItemsDefinitions, ATypeAnotherUserAddsIsFoundByAUserThatFoundItMissing) {
  DataDir dir("", true);
  ASSERT_TRUE(dir.db->changes.isOpen()) << "the files are not shared: the case shows nothing";
  EXPECT_EQ(KLVItemDef::getDefType("Book"), 0u);
  const unsigned long walks = KLVItemDef::definitionWalks();
  EXPECT_EQ(KLVItemDef::getDefType("book"), 0u);
  EXPECT_EQ(KLVItemDef::definitionWalks(), walks) << "nothing changed: asked again without a walk";

  const std::string typeFile = dir.path + "/book.type";
  std::string command = std::string(kAddBookDir) + "=" + dir.path + " QT_QPA_PLATFORM=offscreen /proc/" +
                        std::to_string(getpid()) + "/exe --gtest_filter=ItemsDefinitions.AddBookPhase > " + dir.path +
                        "/addbook.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir.path + "/addbook.log");
  const unsigned long bookType = std::strtoul(ReadFile(typeFile).c_str(), nullptr, 10);
  ASSERT_NE(bookType, 0u) << ReadFile(dir.path + "/addbook.log");

  EXPECT_EQ(KLVItemDef::getDefType("Book"), bookType);
  EXPECT_EQ(KLVItemDef::getDefType("Magazine"), 0u);
  const unsigned long walksAfter = KLVItemDef::definitionWalks();
  EXPECT_EQ(KLVItemDef::getDefType("Magazine"), 0u);
  EXPECT_EQ(KLVItemDef::definitionWalks(), walksAfter);
}

// A name found missing stays known through this process's own saves that
// saved no definition, on any of its threads: a quick-list save of a database
// without the calendar's types (which asks for the event type at each save)
// walks the definition records once, not at every save. A definition saved
// here, on any thread, or any save of another process drops it.
TEST(ItemsDefinitions, ANameFoundMissingHoldsThroughTheProcesssOwnSavesOnly) {
  struct Case {
    const char* name;
    std::function<void(DataDir&, unsigned long notes)> act;
    bool walksAgain;   // "Book" is looked for again
    bool bookDefined;
  };
  auto otherProcess = [](DataDir& dir, unsigned long notes) {
    const std::string command = std::string(kNoteSaveDir) + "=" + dir.path + " " + kNoteSaveType + "=" +
                                std::to_string(notes) + " QT_QPA_PLATFORM=offscreen /proc/" +
                                std::to_string(getpid()) + "/exe --gtest_filter=ItemsDefinitions.SaveNotePhase > " +
                                dir.path + "/savenote.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir.path + "/savenote.log");
  };
  const std::vector<Case> cases = {
      {"own quick-list saves",
       [](DataDir& dir, unsigned long notes) {
         for (const char* title : {"second", "third", "fourth"}) ASSERT_EQ(SaveNote(dir, notes, title), RC_OK);
       },
       false, false},
      {"an own save on another thread",
       [](DataDir& dir, unsigned long notes) {
         std::thread([&] { EXPECT_EQ(SaveNote(dir, notes, "from a thread"), RC_OK); }).join();
       },
       false, false},
      {"another process's save of a note", otherProcess, true, false},
      {"a definition saved here", [](DataDir& dir, unsigned long) { DefineBookType(dir); }, true, true},
      {"a definition saved on another thread",
       [](DataDir& dir, unsigned long) { std::thread([&] { DefineBookType(dir); }).join(); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataDir dir("", true);
    ASSERT_TRUE(dir.db->changes.isMapped()) << "the files are not shared: the case shows nothing";
    const unsigned long notes = DefineNotesWithQuickList(dir);
    KLVCalendarEvent::findRecType(1);
    ASSERT_EQ(SaveNote(dir, notes, "first"), RC_OK);
    EXPECT_EQ(KLVItemDef::getDefType("Book"), 0u);
    const unsigned long walks = KLVItemDef::definitionWalks();
    c.act(dir, notes);
    const unsigned long found = KLVItemDef::getDefType("Book");
    EXPECT_EQ(found != 0, c.bookDefined);
    if (!c.bookDefined) {
      EXPECT_EQ(KLVItemDef::definitionWalks() - walks, c.walksAgain ? 1u : 0u);
    }
    KLVCalendarEvent::findRecType(1);
  }
}

// Run by the test above in a process of its own: another user saving a note.
TEST(ItemsDefinitions, SaveNotePhase) {
  const char* path = std::getenv(kNoteSaveDir);
  const char* type = std::getenv(kNoteSaveType);
  if (!path || !type) GTEST_SKIP() << "run as the second process of ANameFoundMissingHoldsThroughTheProcesssOwnSavesOnly";
  DataDir dir(path, true);
  ASSERT_EQ(SaveNote(dir, std::strtoul(type, nullptr, 10), "from another process"), RC_OK);
}

// Run by the test above in a process of its own: the other user, adding Book.
TEST(ItemsDefinitions, AddBookPhase) {
  const char* path = std::getenv(kAddBookDir);
  if (!path) GTEST_SKIP() << "run as the second process of ATypeAnotherUserAddsIsFoundByAUserThatFoundItMissing";
  DataDir dir(path, true);
  const unsigned long bookType = DefineBookType(dir);
  ASSERT_NE(bookType, 0u);
  std::ofstream(std::string(path) + "/book.type") << bookType;
}

// The system definitions that neither an open nor a list needs are built at
// their first use. Every road to a definition sees each system type as if it
// had been built at the open: whether it is set, its number by name, the
// definition by number (once), and the log-on that reads and adds users.
TEST(ItemsDefinitions, SystemTypesBuiltAtFirstUseAreSeenByEveryRoad) {
  const struct {
    unsigned long type;
    const char* name;
    int numFields;
    bool builtAtOpen;
  } types[] = {{ITEMDEF_ITEM_TYPE, "Item Definition", 7, true}, {INDEX_ITEM_TYPE, "Index", 5, true},
               {VIEW_ITEM_TYPE, "Item View", 7, false},         {RESERVED_ITEM_TYPE, "Reserved", 1, false},
               {REPORT_ITEM_TYPE, "Report", 8, false},          {USER_ITEM_TYPE, "User", 4, false}};
  std::string path;
  unsigned long userRec = 0;
  {
    DataDir made;
    made.keep = true;
    path = made.path;
    ASSERT_EQ(KLVUserItem::setUser("lee", nullptr), RC_OK);
    userRec = KLVUserItem::getUserInfo(nullptr, 0)->recNum;
    EXPECT_NE(userRec, 0u);
  }
  {
    DataDir dir(path);
    for (const auto& t : types) {
      SCOPED_TRACE(t.name);
      EXPECT_EQ(KLVRecDef::builtItemDef(t.type) != nullptr, t.builtAtOpen);
      EXPECT_EQ(KLVRecDef::isItemDefSet(t.type), 1);
      EXPECT_EQ(KLVRecDef::getDefTypeIfSet(t.name), t.type);
      EXPECT_EQ(KLVItemDef::getDefType(t.name), t.type);
    }
    for (const auto& t : types) {
      SCOPED_TRACE(t.name);
      KLVItemDef* def = dir.def(t.type);
      ASSERT_NE(def, nullptr);
      EXPECT_EQ(dir.def(t.type), def);
      EXPECT_EQ(KLVRecDef::builtItemDef(t.type), def);
      EXPECT_EQ(std::string(def->typeName.c_str()), t.name);
      EXPECT_EQ(def->recType, t.type);
      EXPECT_EQ(def->numFields(), t.numFields);
      EXPECT_EQ(def->db, dir.db) << "over the one item table";
      EXPECT_EQ(KLVItemDef::getDefType(t.name), t.type);
    }
  }
  {
    // The log-on is the user definition's first use: it finds the stored user.
    DataDir dir(path);
    ASSERT_EQ(KLVRecDef::builtItemDef(USER_ITEM_TYPE), nullptr);
    ITesting::clearShownMessages();
    ASSERT_EQ(KLVUserItem::setUser("LEE", nullptr), RC_OK);
    KLVUserItem* user = KLVUserItem::getUserInfo(nullptr, 0);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->recNum, userRec);
    EXPECT_EQ(std::string(user->userId.c_str()), "lee");
    EXPECT_EQ(user->recDef, KLVRecDef::builtItemDef(USER_ITEM_TYPE));
    EXPECT_TRUE(ITesting::shownMessages().empty());
  }
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

TEST(ItemsFieldText, ItemsGiveTheTextsAUserReads) {
  DataDir dir;
  auto* index = static_cast<AIndexItem*>(dir.def(INDEX_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
  ASSERT_NE(index, nullptr);
  index->name = "abcdefgh";
  // The display form is cut with "..."; the stored form comes from the record itself.
  EXPECT_EQ(index->getField(2, 1, 5).std(), "ab...");
  EXPECT_EQ(index->getField(2, 0, 0).std(), "abcdefgh");
  EXPECT_EQ(index->getField(1, 1, 0).std(), "13");   // its record type
  EXPECT_EQ(index->getField(-62, 1, 0).std(), "");   // computed fields belong to contact types
  delete index;
}
