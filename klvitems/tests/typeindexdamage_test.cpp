// The type index (item.dbi) read by a walk: an entry that leads to a record of
// another type, or whose pointer is not the slot its key names, is damage. The
// walk has the index rebuilt, says so once, and gives every record of the type
// once, none of another.
// A merged walk of several item indexes that meets a damaged block of one of
// them has that index rebuilt as well, says so once and gives every record.
#include <algorithm>
#include <memory>
#include <vector>
#include "datadir_fixture.h"
#include "index.h"
#include "klvint.h"
#include "klvitemsearch.h"
#include "testing.h"

using namespace itemstest;

namespace {

std::vector<unsigned char> Bytes(const std::string& path) {
  std::string text = ReadFile(path);
  return std::vector<unsigned char>(text.begin(), text.end());
}

void Write(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

template <class Search>
std::vector<unsigned long> Walk(KLVItemDef* def, Search& search) {
  std::vector<unsigned long> numbers;
  for (KLVItem* rec = def->getItem(firstItem, nullptr, &search, 1, 0); rec; rec = def->getItem(nextItem, rec, &search, 1, 0)) {
    EXPECT_EQ(rec->recType(), static_cast<unsigned long>(RESERVED_ITEM_TYPE)) << rec->recNum;
    numbers.push_back(rec->recNum);
  }
  return numbers;
}

}  // namespace

TEST(TypeIndexDamage, AnEntryThatDoesNotFitItsRecordHasTheIndexRebuilt) {
  // The default search of the type's definition and a list's item search both
  // walk the type index; the entry points at a record of another type, or at
  // another record of the type (which would then be given twice).
  for (bool itemSearch : {false, true})
  for (bool sameType : {false, true}) {
    SCOPED_TRACE(std::string(itemSearch ? "item search" : "type search") + (sameType ? ", same type" : ", other type"));
    std::vector<unsigned char> damaged;
    std::string dir;
    {
      DataDir data;
      dir = data.path;
      // A record of another type, saved after the 50 reserved ones.
      std::unique_ptr<KLVItem> other(data.def(ITEMDEF_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
      ASSERT_EQ(other->save(), RC_OK);
      const uint32_t otherSlot = static_cast<uint32_t>(data.db->slotOffset(sameType ? 20 : other->recNum));
      data.db->closeFiles();
      // The tenth reserved entry of the leaf now points at the other record;
      // its key and tie-breaker, and so the order, stay as they were.
      damaged = Bytes(dir + "/item.dbi");
      const uint32_t leaf = IndexGet32(damaged.data() + 8);
      const unsigned count = damaged[leaf + 1] | damaged[leaf + 2] << 8;
      int seen = 0;
      for (unsigned pos = 1; pos <= count; ++pos) {
        unsigned char* e = damaged.data() + leaf + 3 + (pos - 1) * ITEM_TYPE_INDEX_ENTRY_LEN;
        if (IndexGet32(e + 4) == RESERVED_ITEM_TYPE && ++seen == 10) IndexPut32(e, otherSlot);
      }
      ASSERT_EQ(seen, 50);
      Write(dir + "/item.dbi", damaged);
      data.db->openFiles(data.general->prototypeRec);

      ITesting::clearShownMessages();
      std::vector<unsigned long> numbers;
      if (itemSearch) {
        KLVItemSearch search(1, RESERVED_ITEM_TYPE, "", nullptr, 0);
        numbers = Walk(data.def(RESERVED_ITEM_TYPE), search);
      } else {
        KLVItemTypeSearch search(1, RESERVED_ITEM_TYPE);
        numbers = Walk(data.def(RESERVED_ITEM_TYPE), search);
      }
      std::vector<unsigned long> want(50);
      for (unsigned long n = 1; n <= 50; ++n) want[n - 1] = n;
      EXPECT_EQ(numbers, want);
      std::vector<std::string> said;
      for (const auto& m : ITesting::shownMessages()) said.push_back(m.text.std());
      ASSERT_EQ(said.size(), 1u);
      EXPECT_NE(said[0].find("has been rebuilt"), std::string::npos) << said[0];
      // Rebuilt: the next walk goes through without a word.
      ITesting::clearShownMessages();
      KLVItemTypeSearch again(1, RESERVED_ITEM_TYPE);
      EXPECT_EQ(Walk(data.def(RESERVED_ITEM_TYPE), again), want);
      EXPECT_TRUE(ITesting::shownMessages().empty());
    }
  }
}

TEST(TypeIndexDamage, AMergedWalkThatMeetsADamagedBlockHasThatIndexRebuilt) {
  DataDir data;
  enum : unsigned long { fName = 2 };
  const unsigned long person = DefineType(data, "Person", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Name"}});
  const unsigned long company = DefineType(data, "Company", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Name"}});
  for (auto [type, name] : {std::pair{person, "PEOPLE"}, std::pair{company, "FIRMS"}}) {
    std::unique_ptr<AIndexItem> index(MakeIndexRecord(data, name, type, {int(fName)}, 0));
    ASSERT_EQ(index->openIndex(0, 1), RC_OK);
  }
  // Enough persons for several leaves, so that the walk reaches a damaged one
  // only after the index was opened; a few of each type outside the range.
  std::vector<unsigned long> want;
  auto add = [&](unsigned long type, const std::string& name, bool inRange) {
    std::unique_ptr<KLVItem> rec(data.def(type)->getItem(newItem, nullptr, nullptr, 0, 0));
    KLVString text(name.c_str());
    rec->setField(fName, text);
    ASSERT_EQ(rec->save(), RC_OK);
    if (inRange) want.push_back(rec->recNum);
  };
  for (int i = 0; i < 400; ++i) add(person, "N" + std::to_string(1000 + i), true);
  for (int i = 0; i < 5; ++i) add(company, "N" + std::to_string(5000 + i), true);
  add(person, "Other", false);
  add(company, "Other", false);
  std::sort(want.begin(), want.end());

  auto walk = [&](bool backward) {
    KLVItemSearch search(0, 0, "", nullptr, 0);
    search.addOrFieldMatch(person, fName, SEARCH_STARTS_WITH, "N", 0);
    search.addOrFieldMatch(company, fName, SEARCH_STARTS_WITH, "N", 0);
    EXPECT_EQ(search.setBestIndex(nullptr), RC_OK);
    EXPECT_EQ(search.numMergedIndexes, 2);
    std::vector<unsigned long> numbers;
    KLVItemDef* def = data.def(person);
    for (KLVItem* rec = def->getItem(backward ? lastItem : firstItem, nullptr, &search, 1, 0); rec;
         rec = def->getItem(backward ? prevItem : nextItem, rec, &search, 1, 0)) {
      numbers.push_back(rec->recNum);
      if (numbers.size() > want.size()) {
        delete rec;
        break;
      }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  };
  // Forward the walk meets the damaged second leaf coming from the first one,
  // backward coming from the last one.
  for (bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "backward" : "forward");
    data.db->closeFiles();
    const std::string file = data.path + "/PEOPLE.dbi";
    std::vector<unsigned char> bytes = Bytes(file);
    // Header: root (4), first leaf (8); a leaf's count at 1, its next link at 4092.
    const uint32_t first = IndexGet32(bytes.data() + 8);
    const uint32_t second = IndexGet32(bytes.data() + first + 4092);
    ASSERT_NE(IndexGet32(bytes.data() + 4), first) << "the tree has more than one level";
    ASSERT_TRUE(second != 0 && second != first && second + 4096 <= bytes.size()) << second;
    bytes[second + 1] = 0xFF;   // a count above what a block holds
    bytes[second + 2] = 0x01;
    Write(file, bytes);
    data.db->openFiles(data.general->prototypeRec);

    ITesting::clearShownMessages();
    EXPECT_EQ(walk(backward), want);
    std::vector<std::string> said;
    for (const auto& m : ITesting::shownMessages()) said.push_back(m.text.std());
    EXPECT_EQ(said, std::vector<std::string>{"The index 'PEOPLE' was damaged or incomplete and has been rebuilt."});
    // Rebuilt: the next walks, either way, go through without a word.
    ITesting::clearShownMessages();
    EXPECT_EQ(walk(false), want);
    EXPECT_EQ(walk(true), want);
    EXPECT_TRUE(ITesting::shownMessages().empty());
  }
}
