// The type index (item.dbi) read by a walk: an entry that leads to a record of
// another type, or whose pointer is not the slot its key names, is damage. The
// walk has the index rebuilt, says so once, and gives every record of the type
// once, none of another.
#include <algorithm>
#include <memory>
#include <vector>
#include "datadir_fixture.h"
#include "index.h"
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
