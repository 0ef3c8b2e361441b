// A walk that hands each record back (replace) reads the next one into the same
// item object. What it hands out must be exactly what a walk that makes a new
// object for each record hands out: no text, number, sub-item or link of the
// record before may be left, also when the next body ends early (a record saved
// before its type had its later fields), a deleted record lies between, the
// links are not read, or the record handed back was changed and not saved.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "counting_search.h"
#include "datadir_fixture.h"
#include "item_seen.h"
#include "klvitemsearch.h"

namespace {

using itemstest::DataDir;
using itemstest::Seen;
using itemstest::SeenOf;

// Record n of the type (taken for use where use is 1), or a new item when n is 0.
std::unique_ptr<KLVItem> ReadOrNew(KLVItemDef* def, unsigned long n, int use) {
  return std::unique_ptr<KLVItem>(n ? def->getItem(n, nullptr, use, 0) : def->getItem(::newItem, nullptr, nullptr, 0, 0));
}

// What an item made while none was kept holds: its fields, and its state as
// stateOf tells it. The item goes before the next one is made.
template <class StateOf>
std::pair<Seen, std::string> FreshOf(std::unique_ptr<KLVItem> made, const StateOf& stateOf) {
  if (!made) {
    ADD_FAILURE() << "no item made";
    return {};
  }
  return {SeenOf(made.get()), stateOf(made.get())};
}

class RecordReuse : public ::testing::Test {
protected:
  void SetUp() override {
    address = itemstest::DefineType(dir, "Address", {{FIELD_TYPE_STRING, "Street"}});
    person = itemstest::DefineType(dir, "Person", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Name"}});
    // Saved while the type has two fields: its body ends before the later ones.
    first = save("Early", nullptr, 0, {}, 0);
    auto* def = static_cast<AItemDefItem*>(dir.general->getItem(person, nullptr, 0, 0));
    ASSERT_NE(def, nullptr);
    def->setFieldDef(::newItem, FIELD_TYPE_STRING, 0, 0, 0, "Notes");
    def->setFieldDef(::newItem, FIELD_TYPE_INT, 0, 0, 0, "Pages");
    def->setFieldDef(::newItem, FIELD_TYPE_ARRAY, 0, static_cast<int32_t>(address), 0, "Addresses");
    ASSERT_EQ(def->save(), RC_OK);
    delete def;
    const unsigned long full = save("Ann Long-Name", "a long note about many things", 42, {"1 Elm", "2 Oak"}, first);
    const unsigned long gone = save("Gone", "deleted between", 7, {"3 Ash"}, full);
    std::unique_ptr<KLVItem> deleted(dir.def(person)->getItem(gone, nullptr, 0, 0));
    ASSERT_EQ(deleted->deleteAndSave(), RC_OK);
    save("Bob", nullptr, 0, {}, 0);
    save("Cy", "short", 3, {}, full);
  }

  // A person with its notes, pages and streets, and a link to linkTo (0: none).
  unsigned long save(const char* name, const char* notes, int pages, const std::vector<const char*>& streets,
                     unsigned long linkTo) {
    KLVItem* rec = dir.def(person)->getItem(::newItem, nullptr, nullptr, 0, 0);
    *static_cast<KLVString*>(rec->fieldData(2)) = name;
    if (notes) *static_cast<KLVString*>(rec->fieldData(3)) = notes;
    if (pages) static_cast<KLVInt*>(rec->fieldData(4))->value = pages;
    for (const char* street : streets) {
      KLVRec* sub = static_cast<KLVRecArray*>(rec->fieldData(5))->getItem(::newItem, nullptr);
      *static_cast<KLVString*>(sub->fieldData(1)) = street;
      EXPECT_EQ(sub->save(), RC_OK);
    }
    if (linkTo) {
      EXPECT_EQ(rec->addLink(linkTo, 0, "knows", 1), RC_OK);
    }
    EXPECT_EQ(rec->save(), RC_OK);
    const unsigned long n = rec->recNum;
    delete rec;
    return n;
  }

  // The walk over the persons, forwards or backwards; with replace each record
  // is handed back for the next one. reused counts the records read into the
  // object handed back.
  std::vector<Seen> walk(bool replace, bool backwards, int& reused) {
    std::vector<Seen> out;
    reused = 0;
    KLVItemSearch search(0, person, "", nullptr, 0);
    KLVItemDef* def = dir.def(person);
    std::vector<KLVItem*> kept;
    KLVItem* rec = def->getItem(backwards ? lastItem : firstItem, nullptr, &search, replace, 0);
    while (rec) {
      out.push_back(SeenOf(rec));
      // Changes in memory that were never saved go with the record handed back.
      rec->addLinkEntry(999, "unsaved");
      *static_cast<KLVString*>(rec->fieldData(2)) = "unsaved";
      if (!replace) kept.push_back(rec);
      KLVItem* next = def->getItem(backwards ? prevItem : nextItem, rec, &search, replace, 0);
      reused += next && next == rec;
      rec = next;
    }
    for (KLVItem* k : kept) delete k;
    return out;
  }

  DataDir dir;
  unsigned long address = 0, person = 0, first = 0;
};

TEST_F(RecordReuse, AWalkThatHandsRecordsBackSeesWhatAWalkOfNewObjectsSees) {
  const int savedLinks = GlobalUnpackLinkList;
  for (int links : {1, 0}) {
    GlobalUnpackLinkList = links;
    for (bool backwards : {false, true}) {
      SCOPED_TRACE(std::string(links ? "links read, " : "links not read, ") + (backwards ? "backwards" : "forwards"));
      int reused = 0, none = 0;
      const std::vector<Seen> fresh = walk(false, backwards, none);
      const std::vector<Seen> again = walk(true, backwards, reused);
      EXPECT_EQ(none, 0);
      EXPECT_GE(reused, 3) << "the walk read the records into the one it handed back";
      ASSERT_EQ(fresh.size(), 4u) << "the deleted one is passed over";
      EXPECT_EQ(again, fresh);
      // The early record's body ends before its notes: they are empty, as on a new item.
      const Seen& early = backwards ? fresh.back() : fresh.front();
      EXPECT_EQ(early.recNum, first);
      ASSERT_EQ(early.fields.size(), 5u);
      EXPECT_EQ(early.fields[2], "");
      EXPECT_EQ(early.links.size(), 0u);
      // The first full record has its sub-items and its link when links are read.
      const Seen& full = fresh[backwards ? 2 : 1];
      EXPECT_EQ(full.fields[1], "Ann Long-Name");
      EXPECT_EQ(full.fields.size(), 7u);
      EXPECT_EQ(full.links.size(), links ? 1u : 0u);
    }
  }
  GlobalUnpackLinkList = savedLinks;
}

// An item put back for the read that follows (reusableFor), whose read then
// fails in its links before any field: no text of the record before is left,
// as after the reset of a new item.
TEST_F(RecordReuse, AReadThatFailsInTheLinksLeavesNoTextOfTheRecordBefore) {
  const int savedLinks = GlobalUnpackLinkList;
  for (int links : {1, 0}) {
    SCOPED_TRACE(links ? "links read" : "links not read");
    GlobalUnpackLinkList = links;
    KLVItemSearch search(0, person, "", nullptr, 0);
    std::unique_ptr<KLVItem> rec(dir.def(person)->getItem(firstItem, nullptr, &search, 0, 0));
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->getField(2, 0, 0).std(), "Early");
    ASSERT_TRUE(rec->reusableFor(person));
    KLVPackBuffer damaged(1, 16);
    ASSERT_NE(damaged.buffer, nullptr);
    damaged.buffer[0] = 1;   // one link, the bytes end before its length
    EXPECT_NE(rec->unpack(damaged, 1), RC_OK);
    for (int f : {2, 3}) EXPECT_EQ(rec->getField(f, 0, 0).std(), "") << "field " << f;
  }
  GlobalUnpackLinkList = savedLinks;
}

// An item put back for the read that follows after a record with sub-items,
// whose read then ends anywhere (in its links, a field, an array's count or
// a sub-item) or reads a whole body of fewer sub-items: it holds what a new
// item reading the same bytes holds, no sub-item of the record before.
TEST_F(RecordReuse, AReadIntoAnItemPutBackLeavesNoSubItemOfTheRecordBefore) {
  const unsigned long three = save("Three", "n3", 3, {"a", "b", "c"}, 0);
  const int savedLinks = GlobalUnpackLinkList;
  GlobalUnpackLinkList = 1;
  std::unique_ptr<KLVItem> source(dir.def(person)->getItem(three, nullptr, 0, 0));
  ASSERT_NE(source, nullptr);
  static_cast<KLVRecArray*>(source->fieldData(5))->item(3)->markDeleted();   // two are written
  ASSERT_EQ(source->addLink(first, 0, "knows", 1), RC_OK);
  KLVPackBuffer whole(0, 256);
  ASSERT_EQ(source->pack(whole, 1), RC_OK);
  for (uint32_t cut = 0; cut <= whole.curOffset; ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.curOffset));
    std::unique_ptr<KLVItem> rec(dir.def(person)->getItem(three, nullptr, 0, 0));
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(static_cast<KLVRecArray*>(rec->fieldData(5))->numItems, 3);
    ASSERT_TRUE(rec->reusableFor(person));
    std::unique_ptr<KLVItem> fresh(dir.def(person)->getItem(::newItem, nullptr, nullptr, 0, 0));
    KLVPackBuffer inRec(0, 0), inFresh(0, 0);
    for (KLVPackBuffer* in : {&inRec, &inFresh}) {
      in->buffer = whole.buffer;
      in->bufferSize = cut;
    }
    EXPECT_EQ(rec->unpack(inRec, 1), fresh->unpack(inFresh, 1));
    for (KLVPackBuffer* in : {&inRec, &inFresh}) in->buffer = nullptr;
    EXPECT_EQ(SeenOf(rec.get()), SeenOf(fresh.get()));
  }
  GlobalUnpackLinkList = savedLinks;
}

// A body without links read into an item that held some, with the links read:
// the item holds none afterwards, and a list that keeps a default takes its
// byte as well, so the fields behind are read where they lie.
TEST_F(RecordReuse, ABodyWithoutLinksLeavesNoneOfThoseHeld) {
  const int savedLinks = GlobalUnpackLinkList;
  GlobalUnpackLinkList = 1;
  for (const int keepsDefault : {0, 1}) {
    SCOPED_TRACE(keepsDefault ? "the list keeps a default" : "the list keeps no default");
    std::unique_ptr<KLVItem> written(dir.def(person)->getItem(::newItem, nullptr, nullptr, 0, 0));
    written->linkList.keepsDefault = keepsDefault;
    *static_cast<KLVString*>(written->fieldData(2)) = "Dee";
    KLVPackBuffer body(0, 256);
    ASSERT_EQ(written->pack(body, 1), RC_OK);
    body.bufferSize = body.curOffset;
    const uint32_t end = body.curOffset;
    std::unique_ptr<KLVItem> read(dir.def(person)->getItem(::newItem, nullptr, nullptr, 0, 0));
    read->linkList.keepsDefault = keepsDefault;
    ASSERT_NE(read->addLinkEntry(first, "knows"), nullptr);
    body.curOffset = 0;
    EXPECT_EQ(read->unpack(body, 1), RC_OK);
    EXPECT_EQ(read->linkList.numItems, 0);
    EXPECT_EQ(read->getField(2, 0, 0).std(), "Dee");
    EXPECT_EQ(body.curOffset, end);
  }
  GlobalUnpackLinkList = savedLinks;
}

// Records of more, fewer and no sub-items one after the other: the walk that
// fills the sub-items it held again hands out what a walk of new objects does.
TEST_F(RecordReuse, SubItemsFilledAgainAreWhatNewSubItemsAre) {
  save("Three", "n3", 3, {"a", "b", "c"}, 0);
  save("One", "n1", 1, {"d"}, first);
  save("Two", "n2", 2, {"e", "f"}, 0);
  save("None", nullptr, 0, {}, 0);
  save("Four", "n4", 4, {"g", "h", "i", "j"}, 0);
  save("Two again", "n5", 5, {"k", "l"}, first);
  for (bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "backwards" : "forwards");
    int reused = 0, none = 0;
    const std::vector<Seen> fresh = walk(false, backwards, none);
    const std::vector<Seen> again = walk(true, backwards, reused);
    ASSERT_EQ(fresh.size(), 10u);
    EXPECT_GE(reused, 9);
    EXPECT_EQ(again, fresh);
  }
}

// A find makes an item and its user destroys it: the next item read fills the
// sub-items that one held again. It holds what an item reading the same body
// with new sub-items holds, whatever was done to them in memory; a change of
// the definition list lets go of them (the new ones are made).
TEST_F(RecordReuse, SubItemsOfADestroyedItemFilledAgainAreWhatNewSubItemsAre) {
  const unsigned long three = save("Three", "n3", 3, {"a", "b", "c"}, 0);
  const unsigned long one = save("One", "n1", 1, {"d"}, first);
  KLVItemDef* def = dir.def(person);
  auto load = [&](unsigned long n) { return std::unique_ptr<KLVItem>(def->getItem(n, nullptr, 0, 0)); };
  for (unsigned long n : {three, one, first, three}) {
    SCOPED_TRACE("record " + std::to_string(n));
    ASSERT_EQ(KLVRecDef::setItemDefList(address, KLVRecDef::getItemDef(address, 1)), RC_OK);
    Seen fresh;
    {
      auto made = load(n);
      ASSERT_NE(made, nullptr);
      fresh = SeenOf(made.get());
    }
    std::vector<KLVRec*> given;
    {
      auto gone = load(three);
      ASSERT_NE(gone, nullptr);
      auto* subs = static_cast<KLVRecArray*>(gone->fieldData(5));
      for (int i = 1; i <= subs->numItems; ++i) {
        KLVRec* sub = subs->item(i);
        *static_cast<KLVString*>(sub->fieldData(1)) = "changed in memory";
        sub->ramFlags |= RECFLAG_CHANGED | RECFLAG_DEFAULT_ON_SAVE;
        sub->flags |= RECFLAG_DELETED;
        given.push_back(sub);
      }
      subs->defaultPos = 3;
    }
    auto again = load(n);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SeenOf(again.get()), fresh);
    auto* subs = static_cast<KLVRecArray*>(again->fieldData(5));
    for (int i = 1; i <= subs->numItems; ++i)
      EXPECT_NE(std::find(given.begin(), given.end(), subs->item(i)), given.end()) << "filled again: " << i;
  }
}

// A find makes an item and its user destroys it: the next item of the type,
// read or new, takes the field objects that item held. It holds what an item
// made while none was kept holds, whatever was done to the one destroyed.
TEST_F(RecordReuse, TheFieldObjectsOfADestroyedItemAreTakenByTheNextItemOfItsType) {
  const unsigned long three = save("Three", "n3", 3, {"a", "b", "c"}, 0);
  KLVItemDef* def = dir.def(person);
  auto load = [&](unsigned long n) {
    return std::unique_ptr<KLVItem>(n ? def->getItem(n, nullptr, 0, 0) : def->getItem(::newItem, nullptr, nullptr, 0, 0));
  };
  for (unsigned long n : {three, first, 0ul}) {
    SCOPED_TRACE(n ? "record " + std::to_string(n) : std::string("a new item"));
    // A change of the list lets go of what was kept: this one is made anew.
    ASSERT_EQ(KLVRecDef::setItemDefList(address, KLVRecDef::getItemDef(address, 1)), RC_OK);
    Seen fresh;
    {
      auto made = load(n);
      ASSERT_NE(made, nullptr);
      fresh = SeenOf(made.get());
    }
    void** block = nullptr;
    {
      auto gone = load(three);
      ASSERT_NE(gone, nullptr);
      block = gone->ramFieldData;
      *static_cast<KLVString*>(gone->fieldData(2)) = "changed in memory, never saved";
      static_cast<KLVInt*>(gone->fieldData(4))->text = "changed";
      static_cast<KLVRecArray*>(gone->fieldData(5))->defaultPos = 2;
      gone->ramFlags |= RECFLAG_CHANGED;
    }
    auto again = load(n);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ramFieldData, block) << "taken by the next item";
    EXPECT_EQ(SeenOf(again.get()), fresh);
  }
}

// The item itself that a find's user destroys is made again for the next item
// of its type, read or new: it holds what an item made while none was kept
// holds, whatever was done to the one destroyed (links, marks, its slot, its
// use), and its slot lock went with it.
TEST_F(RecordReuse, ADestroyedItemMadeAgainIsWhatANewItemIs) {
  const unsigned long three = save("Three", "n3", 3, {"a", "b", "c"}, 0);
  KLVItemDef* def = dir.def(person);
  auto load = [def](unsigned long n, int use) { return ReadOrNew(def, n, use); };
  // What a user of an item sees of it beyond its fields.
  KLVDb* table = def->db;
  auto stateOf = [table](KLVItem* rec) {
    return std::to_string(rec->isInUse()) + " " + std::to_string(rec->ramFlags) + " " +
           std::to_string(rec->recordType.numBits) + " " + rec->recordType.text.std() + " " +
           std::string(reinterpret_cast<const char*>(rec->slotImage), sizeof rec->slotImage) + " " +
           std::to_string(rec->db == table);
  };
  for (unsigned long n : {three, first, 0ul}) {
    SCOPED_TRACE(n ? "record " + std::to_string(n) : std::string("a new item"));
    // A change of the list lets go of what was kept: this one is made anew.
    ASSERT_EQ(KLVRecDef::setItemDefList(address, KLVRecDef::getItemDef(address, 1)), RC_OK);
    const auto [fresh, freshState] = FreshOf(load(n, 0), stateOf);
    KLVItem* object = nullptr;
    {
      auto gone = load(three, 1);
      ASSERT_NE(gone, nullptr);
      ASSERT_TRUE(gone->isInUse());
      object = gone.get();
      gone->addLinkEntry(999, "never saved");
      *static_cast<KLVString*>(gone->fieldData(2)) = "changed in memory, never saved";
      gone->ramFlags |= RECFLAG_CHANGED | RECFLAG_READONLY;
      gone->flags |= RECFLAG_DELETED;
      gone->recordType.numBits = 32;
      gone->recordType.text = "changed";
      gone->slotImage[1] = 0x5A;
      gone->db = nullptr;
    }
    auto again = load(n, 0);
    ASSERT_NE(again, nullptr);
#if defined(__SANITIZE_ADDRESS__)
    (void)object;   // the address sanitizer's build frees every item that goes
#else
    if (n) {
      EXPECT_EQ(again.get(), object) << "made again";
    }
#endif
    EXPECT_EQ(SeenOf(again.get()), fresh);
    EXPECT_EQ(stateOf(again.get()), freshState);
    again.reset();
    // Its lock went with it: the record is taken into use again.
    auto used = load(three, 1);
    ASSERT_NE(used, nullptr);
    EXPECT_TRUE(used->isInUse());
    EXPECT_EQ(used->recordType.value, static_cast<int32_t>(person));
  }
}

// An item destroyed after a life of longer texts, more sub-items, links and
// marks is taken again by the next item made: read into (a record of fewer
// sub-items, one saved before the type had its later fields) or new. Either
// holds exactly what an item made while none was kept holds.
TEST_F(RecordReuse, AnItemTakenAgainForAReadHoldsNothingOfItsLastLife) {
  const unsigned long three = save("Three", "n3", 3, {"a", "b", "c"}, 0);
  const unsigned long one = save("One", "n1", 1, {"d"}, first);
  KLVItemDef* def = dir.def(person);
  auto load = [def](unsigned long n, int use) { return ReadOrNew(def, n, use); };
  auto stateOf = [](KLVItem* rec) {
    return std::to_string(rec->isInUse()) + " " + std::to_string(rec->ramFlags) + " " +
           std::to_string(rec->linkList.numItems) + " " + std::to_string(rec->linkList.defaultPos) + " " +
           std::string(reinterpret_cast<const char*>(rec->slotImage), sizeof rec->slotImage);
  };
  const int savedLinks = GlobalUnpackLinkList;
  for (int links : {1, 0}) {
    GlobalUnpackLinkList = links;
    // Each one read or made after the one before it went.
    for (unsigned long n : {one, first, 0ul, three, one, 0ul, first}) {
      SCOPED_TRACE((links ? "links read, " : "links not read, ") +
                   (n ? "record " + std::to_string(n) : std::string("a new item")));
      ASSERT_EQ(KLVRecDef::setItemDefList(address, KLVRecDef::getItemDef(address, 1)), RC_OK);
      const auto [fresh, freshState] = FreshOf(load(n, 0), stateOf);
      {
        auto gone = load(three, 1);
        ASSERT_NE(gone, nullptr);
        *static_cast<KLVString*>(gone->fieldData(2)) = std::string(200, 'x').c_str();
        *static_cast<KLVString*>(gone->fieldData(3)) = std::string(300, 'y').c_str();
        static_cast<KLVInt*>(gone->fieldData(4))->value = 77;
        auto* subs = static_cast<KLVRecArray*>(gone->fieldData(5));
        KLVRec* extra = subs->getItem(::newItem, nullptr);
        ASSERT_NE(extra, nullptr);
        *static_cast<KLVString*>(extra->fieldData(1)) = "added in memory";
        ASSERT_EQ(extra->save(), RC_OK);
        ASSERT_EQ(subs->numItems, 4);
        subs->item(1)->flags |= RECFLAG_DELETED;
        subs->defaultPos = 2;
        gone->addLinkEntry(999, "never saved");
        gone->linkList.defaultPos = 2;
        gone->ramFlags |= RECFLAG_CHANGED | RECFLAG_READONLY;
        gone->flags |= RECFLAG_DELETED;
        gone->slotImage[2] = 0x33;
      }
      auto again = load(n, 0);
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(SeenOf(again.get()), fresh);
      EXPECT_EQ(stateOf(again.get()), freshState);
    }
  }
  GlobalUnpackLinkList = savedLinks;
}

// A definition saved while a walk goes on takes effect at its next record: the
// object handed back still has the old definition's fields and is not reused.
TEST_F(RecordReuse, AWalkGoesOnWithTheDefinitionSavedMeanwhile) {
  KLVItemSearch search(0, person, "", nullptr, 0);
  KLVItem* rec = dir.def(person)->getItem(firstItem, nullptr, &search, 1, 0);
  ASSERT_NE(rec, nullptr);
  // The second record is read into the first one's object, as the walk goes on.
  rec = dir.def(person)->getItem(nextItem, rec, &search, 1, 0);
  ASSERT_NE(rec, nullptr);
  const int before = rec->numFields();
  auto* def = static_cast<AItemDefItem*>(dir.general->getItem(person, nullptr, 0, 0));
  ASSERT_NE(def, nullptr);
  def->setFieldDef(::newItem, FIELD_TYPE_STRING, 0, 0, 0, "Remarks");
  ASSERT_EQ(def->save(), RC_OK);
  delete def;
  int after = 0;
  while ((rec = dir.def(person)->getItem(nextItem, rec, &search, 1, 0))) {
    ++after;
    EXPECT_EQ(rec->recDef, KLVRecDef::getItemDef(person, 0)) << "record " << rec->recNum;
    EXPECT_EQ(rec->numFields(), before + 1) << "record " << rec->recNum;
  }
  EXPECT_EQ(after, 2);
}

}  // namespace
