// A record found by a field and then taken into use by its number, as scripts
// and imports do it: once the caller has let the found item go, the take may
// hand out that very item, neither read nor decoded again. It must hold what a
// read of the record now gives, whatever came between: the caller's changes to
// the found item, a save of the record by another process, another thread or
// this one through another object, a delete, a close of the table, a change
// of the type, or a take of another record.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "datadir_fixture.h"
#include "item_seen.h"
#include "klvbulkwrites.h"
#include "klvitemsearch.h"

namespace {

using itemstest::DataDir;
using itemstest::DefineType;
using itemstest::Seen;
using itemstest::SeenOf;

enum : unsigned long { fName = 2, fNotes = 3, fAddresses = 4 };

// Everything the take's user sees of the item beyond its fields.
std::string StateOf(KLVItem* rec) {
  return std::to_string(rec->isInUse()) + " ram " + std::to_string(rec->ramFlags) + " type bits " +
         std::to_string(rec->recordType.numBits) + " '" + rec->recordType.text.std() + "' slot " +
         itemstest::Hex(rec->slotImage, sizeof rec->slotImage) + " links " + std::to_string(rec->linkList.numItems) +
         " default " + std::to_string(rec->linkList.defaultPos);
}

// Persons in files shared with other users (so that the table's change
// counters are mapped), found through an index of their names: Ann with two
// addresses, Bob with none, Cy with a link to Ann.
struct Persons {
  DataDir dir{"", true};
  unsigned long person = 0;
  std::map<std::string, unsigned long> numbers;

  Persons() {
    const unsigned long address = DefineType(dir, "Address", {{FIELD_TYPE_STRING, "Street"}});
    person = DefineType(dir, "Person", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Name"}, {FIELD_TYPE_STRING, "Notes"}});
    auto* def = static_cast<AItemDefItem*>(dir.general->getItem(person, nullptr, 1, 0));
    EXPECT_NE(def, nullptr);
    if (!def) return;
    def->setFieldDef(::newItem, FIELD_TYPE_ARRAY, 0, static_cast<int32_t>(address), 0, "Addresses");
    EXPECT_EQ(def->save(), RC_OK);
    delete def;
    AIndexItem* index = itemstest::MakeIndexRecord(dir, "BYNAME", person, {fName}, 0);
    EXPECT_EQ(index->openIndex(0, 1), RC_OK);
    delete index;
    add("Ann", "first", {"1 Elm", "2 Oak"}, 0);
    add("Bob", "second", {}, 0);
    add("Cy", "third", {"3 Ash"}, numbers["Ann"]);
  }

  void add(const char* name, const char* notes, const std::vector<const char*>& streets, unsigned long linkTo) {
    std::unique_ptr<KLVItem> rec(def()->getItem(::newItem, nullptr, nullptr, 0, 0));
    *static_cast<KLVString*>(rec->fieldData(fName)) = name;
    *static_cast<KLVString*>(rec->fieldData(fNotes)) = notes;
    for (const char* street : streets) {
      KLVRec* sub = static_cast<KLVRecArray*>(rec->fieldData(fAddresses))->getItem(::newItem, nullptr);
      ASSERT_NE(sub, nullptr);
      *static_cast<KLVString*>(sub->fieldData(1)) = street;
      ASSERT_EQ(sub->save(), RC_OK);
    }
    if (linkTo) {
      ASSERT_EQ(rec->addLink(linkTo, 0, "knows", 1), RC_OK);
    }
    ASSERT_EQ(rec->save(), RC_OK);
    numbers[name] = rec->recNum;
  }
  KLVItemDef* def() { return dir.def(person); }
  std::unique_ptr<KLVItem> find(const char* name) {
    return std::unique_ptr<KLVItem>(FindRecGivenFieldData(person, fName, name, SEARCH_EQUAL));
  }
  std::unique_ptr<KLVItem> take(unsigned long n) { return std::unique_ptr<KLVItem>(def()->getItem(n, nullptr, 1, 0)); }
};

// Items of the type made before the find: neither takes the found item when
// that goes. Once the spare one went after it, the next item this thread makes
// of the type (a save's copy of the record stored) takes the spare one.
struct MadeBefore {
  std::unique_ptr<KLVItem> other, spare;
  std::unique_ptr<KLVBulkWrites> bulk;   // a bulk job begun after the find, which lasts past the take
};

// Record n's notes saved as text through rec (taken for use or loaded apart).
void SaveNotes(KLVItem* rec, const char* text) {
  ASSERT_NE(rec, nullptr);
  *static_cast<KLVString*>(rec->fieldData(fNotes)) = text;
  ASSERT_EQ(rec->save(), RC_OK);
}

// Ann's notes saved by this thread through the other item made before the
// find, once the spare one went (which the save's copy then takes).
void SaveAnnThroughOther(Persons& p, MadeBefore& made, const char* text) {
  made.spare.reset();
  ASSERT_EQ(made.other->load(p.numbers["Ann"]), RC_OK);
  SaveNotes(made.other.get(), text);
}

TEST(TakeAfterFind, TheTakeHoldsWhatAReadNowGives) {
  const struct {
    const char* what;
    const char* found;                                // the name found
    std::function<void(KLVItem&)> beforeItGoes;       // done to the found item by its caller
    std::function<void(Persons&, MadeBefore&)> between;  // after it went
    const char* taken;                                // the name of the record taken
    bool asFound;                                     // the found item is taken as it was
    const char* notes;                                // the notes the take holds; null: no record
    bool held = false;                                // the caller holds the found item still at the take
  } cases[] = {
      {"nothing", "Bob", nullptr, nullptr, "Bob", true, "second"},
      {"nothing, a record with sub-items", "Ann", nullptr, nullptr, "Ann", true, "first"},
      {"the found item's field changed",
       "Bob", [](KLVItem& f) { *static_cast<KLVString*>(f.fieldData(fNotes)) = "changed, never saved"; }, nullptr,
       "Bob", false, "second"},
      {"the found item's field set",
       "Bob", [](KLVItem& f) {
         KLVString text("set, never saved");
         f.setField(fNotes, text);
       },
       nullptr, "Bob", false, "second"},
      {"the found item's field changed as a view shows it",
       "Bob",
       [](KLVItem& f) {
         *static_cast<KLVString*>(f.recDef->fieldObject(&f, static_cast<int>(fNotes))) = "viewed, never saved";
       },
       nullptr, "Bob", false, "second"},
      {"a sub-item of the found item changed", "Ann",
       [](KLVItem& f) {
         KLVRec* sub = static_cast<KLVRecArray*>(f.fieldData(fAddresses))->item(1);
         *static_cast<KLVString*>(sub->fieldData(1)) = "moved, never saved";
       },
       nullptr, "Ann", false, "first"},
      {"the found item's marks changed",
       "Bob",
       [](KLVItem& f) {
         f.flags |= RECFLAG_DELETED;
         f.ramFlags |= RECFLAG_CHANGED | RECFLAG_READONLY;
         f.recordType.text = "changed";
         f.slotImage[2] = 0x5A;
         f.addLinkEntry(999, "never saved");
       },
       nullptr, "Bob", true, "second"},
      {"another process's save",
       "Ann", nullptr,
       [](Persons& p, MadeBefore&) {
         const pid_t child = ::fork();
         if (child == 0) {
           std::unique_ptr<KLVItem> rec(p.take(p.numbers["Ann"]));
           if (!rec) ::_exit(2);
           *static_cast<KLVString*>(rec->fieldData(fNotes)) = "process's";
           ::_exit(rec->save() == RC_OK ? 0 : 3);
         }
         int status = -1;
         ASSERT_EQ(::waitpid(child, &status, 0), child);
         ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
       },
       "Ann", false, "process's"},
      {"another thread's save", "Ann", nullptr,
       [](Persons& p, MadeBefore&) {
         std::thread([&] { SaveNotes(p.take(p.numbers["Ann"]).get(), "thread's"); }).join();
       },
       "Ann", false, "thread's"},
      {"this thread's save held back by a bulk job", "Ann", nullptr,
       [](Persons& p, MadeBefore& made) {
         made.bulk = std::make_unique<KLVBulkWrites>();
         SaveAnnThroughOther(p, made, "held back");
       },
       "Ann", false, "held back"},
      {"another thread's save as the take waits for its lock", "Ann", nullptr,
       [](Persons& p, MadeBefore&) {
         KLVDbTesting::beforeUse([&p] {
           std::thread([&] { SaveNotes(p.take(p.numbers["Ann"]).get(), "saved before the lock"); }).join();
         });
       },
       "Ann", true, "saved before the lock"},
      {"this thread's save through another item", "Ann", nullptr,
       [](Persons& p, MadeBefore& made) { SaveAnnThroughOther(p, made, "other item's"); },
       "Ann", false, "other item's"},
      {"the record deleted", "Ann", nullptr,
       [](Persons& p, MadeBefore&) {
         std::thread([&] {
           std::unique_ptr<KLVItem> rec = p.take(p.numbers["Ann"]);
           ASSERT_NE(rec, nullptr);
           ASSERT_EQ(rec->deleteAndSave(), RC_OK);
         }).join();
       },
       "Ann", false, nullptr},
      {"the table closed and opened again", "Ann", nullptr,
       [](Persons& p, MadeBefore&) {
         p.dir.db->closeFiles();
         p.dir.db->openFiles(p.dir.general->prototypeRec);
       },
       "Ann", false, "first"},
      {"the type changed", "Ann", nullptr,
       [](Persons& p, MadeBefore&) {
         auto* def = static_cast<AItemDefItem*>(p.dir.general->getItem(p.person, nullptr, 1, 0));
         ASSERT_NE(def, nullptr);
         def->setFieldDef(::newItem, FIELD_TYPE_STRING, 0, 0, 0, "Later");
         ASSERT_EQ(def->save(), RC_OK);
         delete def;
       },
       "Ann", false, "first"},
      {"another record taken", "Ann", nullptr, nullptr, "Bob", false, "second"},
      {"a record with links", "Cy", nullptr, nullptr, "Cy", false, "third"},
      {"the found item held still", "Bob", nullptr, nullptr, "Bob", false, "second", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Persons p;
    MadeBefore made{std::unique_ptr<KLVItem>(p.def()->getItem(::newItem, nullptr, nullptr, 0, 0)),
                    std::unique_ptr<KLVItem>(p.def()->getItem(::newItem, nullptr, nullptr, 0, 0)), nullptr};
    std::unique_ptr<KLVItem> held;
    {
      std::unique_ptr<KLVItem> found = p.find(c.found);
      ASSERT_NE(found, nullptr);
      ASSERT_EQ(found->recNum, p.numbers[c.found]);
      if (c.beforeItGoes) c.beforeItGoes(*found);
      if (c.held) held = std::move(found);
    }
    if (c.between) c.between(p, made);
    const unsigned long n = p.numbers[c.taken];
    const unsigned long before = KLVDbTesting::sealedTakes();
    std::unique_ptr<KLVItem> rec = p.take(n);
    KLVDbTesting::beforeUse(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's build frees every item that goes.
    EXPECT_EQ(KLVDbTesting::sealedTakes(), before);
#else
    EXPECT_EQ(KLVDbTesting::sealedTakes() - before, c.asFound ? 1u : 0u);
#endif
    if (!c.notes) {
      EXPECT_EQ(rec, nullptr) << "the deleted record was taken";
      continue;
    }
    ASSERT_NE(rec, nullptr);
    EXPECT_NE(rec.get(), held.get());
    EXPECT_EQ(rec->getField(fNotes, 0, 0).std(), c.notes);
    EXPECT_TRUE(rec->isInUse());
    const Seen seen = SeenOf(rec.get());
    const std::string state = StateOf(rec.get());
    // A take with no find before it reads the record.
    rec.reset();
    std::unique_ptr<KLVItem> read = p.take(n);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(seen, SeenOf(read.get()));
    EXPECT_EQ(state, StateOf(read.get()));
    if (std::string(c.taken) != c.found) {
      // The find's item was dropped by the take of the other record.
      read.reset();
      const unsigned long again = KLVDbTesting::sealedTakes();
      EXPECT_NE(p.take(p.numbers[c.found]), nullptr);
      EXPECT_EQ(KLVDbTesting::sealedTakes(), again);
    }
  }
}

// What the take holds is saved as a record read is: its fields and its sub-items.
TEST(TakeAfterFind, TheItemTakenAsFoundIsSavedAsARead) {
  Persons p;
  ASSERT_NE(p.find("Ann"), nullptr);
  const unsigned long n = p.numbers["Ann"];
  const unsigned long before = KLVDbTesting::sealedTakes();
  std::unique_ptr<KLVItem> rec = p.take(n);
  ASSERT_NE(rec, nullptr);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(KLVDbTesting::sealedTakes() - before, 1u);
#endif
  KLVRec* sub = static_cast<KLVRecArray*>(rec->fieldData(fAddresses))->getItem(1UL, nullptr);
  ASSERT_NE(sub, nullptr);
  *static_cast<KLVString*>(sub->fieldData(1)) = "9 Pine";
  ASSERT_EQ(sub->save(), RC_OK);
  SaveNotes(rec.get(), "saved");
  rec.reset();
  std::unique_ptr<KLVItem> read(p.def()->getItem(n, nullptr, 0, 0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->getField(fNotes, 0, 0).std(), "saved");
  auto* streets = static_cast<KLVRecArray*>(read->fieldData(fAddresses));
  ASSERT_EQ(streets->numItems, 2);
  EXPECT_EQ(streets->item(1)->getField(1, 0, 0).std(), "9 Pine");
  EXPECT_EQ(streets->item(2)->getField(1, 0, 0).std(), "2 Oak");
}

}  // namespace
