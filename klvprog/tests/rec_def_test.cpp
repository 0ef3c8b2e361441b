// Record definitions and the definition list: growing, replacing, loading on
// demand from several threads, and definitions that outlive their place in the list.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "ithread.h"
#include "rec_fixtures.h"

using namespace RecTest;

namespace {

// Counts deletions of the definitions made by the tests.
std::atomic<int> defsDeleted{0};
struct CountedDef : KLVRecDef {
  CountedDef(unsigned long type, const char* name = "Counted") : KLVRecDef(nullptr, type, new TestRec, 1, 0, "", name) {
    setField(1, nullptr, FIELD_TYPE_INT, 1, 0, 0, 0, "Number", 0);
    finishInit(0);
  }
  ~CountedDef() override { ++defsDeleted; }
};

class DefinitionList : public RecordTest {
protected:
  void SetUp() override {
    RecordTest::SetUp();
    defsDeleted = 0;
  }
};

TEST_F(DefinitionList, GrowsAndReplacesEntries) {
  EXPECT_EQ(KLVRecDef::numItemDefs, 31u);
  EXPECT_EQ(KLVRecDef::isItemDefSet(31), 0);
  EXPECT_EQ(KLVRecDef::isItemDefSet(32), 0);
  auto* d = new CountedDef(40);
  KLVRecDef::setItemDefList(40, d);
  EXPECT_EQ(KLVRecDef::numItemDefs, 40u);
  EXPECT_EQ(KLVRecDef::isItemDefSet(39), 0);
  EXPECT_EQ(KLVRecDef::isItemDefSet(40), 1);

  auto* d1 = new CountedDef(5);
  auto* d2 = new CountedDef(5);
  KLVRecDef::setItemDefList(5, d1);
  KLVRecDef::setItemDefList(5, d2);
  EXPECT_EQ(defsDeleted, 1);
  KLVRecDef::setItemDefList(5, d2);
  EXPECT_EQ(defsDeleted, 1);
  EXPECT_EQ(KLVRecDef::getItemDef(5, 0), d2);
  KLVRecDef::finishDefList();
  EXPECT_EQ(defsDeleted, 3);
  EXPECT_EQ(KLVRecDef::numItemDefs, 0u);
}

TEST_F(DefinitionList, AReplacedDefinitionLivesUntilItsLastRecordGoes) {
  auto* old = new CountedDef(6);
  KLVRecDef::setItemDefList(6, old);
  auto* a = new TestRec(old);
  auto* b = new TestRec(old);
  KLVRecDef::setItemDefList(6, nullptr);
  EXPECT_EQ(defsDeleted, 0);
  field<KLVInt>(*a, 1).value = 3;   // still whole
  delete a;
  EXPECT_EQ(defsDeleted, 0);
  delete b;
  EXPECT_EQ(defsDeleted, 1);

  // The same holds for a definition dropped by its builder.
  auto* built = new CountedDef(7);
  auto* r = new TestRec(built);
  EXPECT_EQ(built->conditionallyDelete(), 1);
  EXPECT_EQ(defsDeleted, 1);
  delete r;
  EXPECT_EQ(defsDeleted, 2);

  auto* held = new CountedDef(8);
  KLVRecDef::setItemDefList(8, held);
  EXPECT_EQ(held->conditionallyDelete(), 0);
  EXPECT_EQ(KLVRecDef::getItemDef(8, 0), held);

  // A record that outlives the list keeps its definition until it goes.
  auto* late = new TestRec(held);
  KLVRecDef::finishDefList();
  EXPECT_EQ(defsDeleted, 2);
  field<KLVInt>(*late, 1).value = 1;
  delete late;
  EXPECT_EQ(defsDeleted, 3);
}

// A definition found once is found again without the list's lock only while
// the list stands as it was: every change of it is seen at the next look-up,
// on the thread that found the old one and on another.
TEST_F(DefinitionList, AFoundDefinitionGivesWayToEveryChangeOfTheList) {
  auto* first = new CountedDef(5);
  KLVRecDef::setItemDefList(5, first);
  ASSERT_EQ(KLVRecDef::getItemDef(5, 0), first);
  ASSERT_EQ(KLVRecDef::getItemDef(5, 0), first);
  // A record keeps the replaced one alive, so that no later one takes its address.
  auto* user = new TestRec(first);
  auto* second = new CountedDef(5);
  KLVRecDef::setItemDefList(5, second);
  EXPECT_EQ(KLVRecDef::getItemDef(5, 0), second);
  KLVRecDef* onOther = nullptr;
  IThread other([&onOther] { onOther = KLVRecDef::getItemDef(5, 0); });
  other.join();
  EXPECT_EQ(onOther, second);

  // Replaced on another thread, while this one holds the answer it found.
  auto* user2 = new TestRec(second);
  auto* third = new CountedDef(5);
  IThread replacer([third] { KLVRecDef::setItemDefList(5, third); });
  replacer.join();
  EXPECT_EQ(KLVRecDef::getItemDef(5, 0), third);

  // A place held for a maker, then the list emptied.
  auto* user3 = new TestRec(third);
  KLVRecDef* made = nullptr;
  KLVRecDef::setItemDefMaker(5, "Made", [&made] { return made = new CountedDef(5, "Made"); });
  KLVRecDef* got = KLVRecDef::getItemDef(5, 0);
  EXPECT_NE(got, nullptr);
  EXPECT_EQ(got, made);
  KLVRecDef::setItemDefList(5, nullptr);
  EXPECT_EQ(KLVRecDef::getItemDef(5, 0), nullptr);
  for (TestRec* r : {user, user2, user3}) delete r;
  EXPECT_EQ(defsDeleted, 4);
}

// An empty array keeps its sub-record definition alive: the user may still add to it.
TEST_F(DefinitionList, AnArrayKeepsItsSubRecordDefinition) {
  KLVSubRecDef* sub = makeSubDef(12, {{FIELD_TYPE_INT, 2}, {FIELD_TYPE_STRING}});
  KLVRecDef* def = makeDef(13, {{FIELD_TYPE_ARRAY, 0, 12}});
  auto* owner = new TestRec(def);
  makeSubDef(12, {{FIELD_TYPE_INT, 2}, {FIELD_TYPE_STRING}});
  auto& array = field<KLVRecArray>(*owner, 1);
  EXPECT_EQ(array.recDef.get(), sub);
  ASSERT_NE(addSub(array, 4, "still"), nullptr);
  EXPECT_EQ(array.item(1)->recDef, sub);
  delete owner;
}

KLVRecDef* loadNone(unsigned long, int) { return nullptr; }

std::atomic<int> loads{0};
KLVRecDef* loadSlowly(unsigned long type, int) {
  ++loads;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return new CountedDef(type, "Loaded");
}

TEST_F(DefinitionList, AMissingTypeIsAskedForEveryTime) {
  EXPECT_EQ(KLVRecDef::getItemDef(7, 0), nullptr);
  KLVRecDef::loadItemDefFPtr = loadNone;
  EXPECT_EQ(KLVRecDef::getItemDef(7, 0), nullptr);
  EXPECT_EQ(KLVRecDef::isItemDefSet(7), 0);
  auto texts = shown();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], "Unable to get ItemDef");

  loads = 0;
  KLVRecDef::loadItemDefFPtr = loadSlowly;
  KLVRecDef* loaded = KLVRecDef::getItemDef(7, 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(KLVRecDef::getItemDef(7, 0), loaded);
  EXPECT_EQ(loads, 1);
  // Beyond the list's end the list grows for it.
  EXPECT_NE(KLVRecDef::getItemDef(50, 0), nullptr);
  EXPECT_EQ(KLVRecDef::numItemDefs, 50u);
}

TEST_F(DefinitionList, ATypeAskedForByManyThreadsIsLoadedOnce) {
  loads = 0;
  KLVRecDef::loadItemDefFPtr = loadSlowly;
  constexpr int numThreads = 6;
  KLVRecDef* got[numThreads] = {};
  {
    std::vector<std::unique_ptr<IThread>> threads;
    for (int i = 0; i < numThreads; ++i)
      threads.push_back(std::make_unique<IThread>([&got, i] { got[i] = KLVRecDef::getItemDef(9, 0); }));
    // The main thread asks as well, and keeps its messages moving while it waits.
    KLVRecDef* mine = KLVRecDef::getItemDef(9, 0);
    for (auto& t : threads) t->join();
    for (KLVRecDef* d : got) EXPECT_EQ(d, mine);
  }
  EXPECT_EQ(loads, 1);

  // Records of one definition come and go on several threads.
  KLVRecDef* def = got[0];
  {
    std::vector<std::unique_ptr<IThread>> threads;
    for (int i = 0; i < numThreads; ++i)
      threads.push_back(std::make_unique<IThread>([def] {
        for (int n = 0; n < 2000; ++n) delete new TestRec(def);
      }));
    for (auto& t : threads) t->join();
  }
  EXPECT_EQ(def->liveCount, 1);   // the prototype
}

// Definitions built at their first use: a maker holds the type's place.
std::atomic<int> makes{0};
KLVItemDefMaker Maker(unsigned long type, const char* name, int waitMs = 0) {
  return [type, name, waitMs]() -> KLVRecDef* {
    ++makes;
    if (waitMs) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return new CountedDef(type, name);
  };
}

TEST_F(DefinitionList, AHeldPlaceIsBuiltAtItsFirstUseOnly) {
  makes = 0;
  KLVRecDef::loadItemDefFPtr = loadSlowly;   // a held place goes before the loader
  loads = 0;
  ASSERT_EQ(KLVRecDef::setItemDefMaker(10, "Later", Maker(10, "Later")), RC_OK);
  ASSERT_EQ(KLVRecDef::setItemDefMaker(11, "Never", Maker(11, "Never")), RC_OK);
  ASSERT_EQ(KLVRecDef::setItemDefMaker(45, "Beyond", Maker(45, "Beyond")), RC_OK);
  EXPECT_EQ(KLVRecDef::numItemDefs, 45u);
  // Set, and found by its name, before it is built.
  for (unsigned long type : {10ul, 11ul, 45ul}) {
    EXPECT_EQ(KLVRecDef::isItemDefSet(type), 1) << type;
    EXPECT_EQ(KLVRecDef::builtItemDef(type), nullptr) << type;
  }
  EXPECT_EQ(KLVRecDef::getDefTypeIfSet("later"), 10u);
  EXPECT_EQ(KLVRecDef::getDefTypeIfSet("BEYOND"), 45u);
  EXPECT_EQ(makes, 0);

  KLVRecDef* built = KLVRecDef::getItemDef(10, 0);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(std::string(built->typeName.c_str()), "Later");
  EXPECT_EQ(KLVRecDef::getItemDef(10, 0), built);
  EXPECT_EQ(KLVRecDef::builtItemDef(10), built);
  EXPECT_EQ(KLVRecDef::getDefTypeIfSet("Later"), 10u);
  EXPECT_EQ(makes, 1);
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(shown().empty());
  // The list's end goes with what was built; a place never used builds nothing.
  KLVRecDef::finishDefList();
  EXPECT_EQ(makes, 1);
  EXPECT_EQ(defsDeleted, 1);
  EXPECT_EQ(KLVRecDef::isItemDefSet(11), 0);
  EXPECT_EQ(KLVRecDef::getDefTypeIfSet("Never"), 0u);
}

TEST_F(DefinitionList, AHeldPlaceGivesWayToAStoredDefinition) {
  makes = 0;
  // A definition stored over the place, or none stored: the maker never runs.
  KLVRecDef::setItemDefMaker(12, "Made", Maker(12, "Made"));
  auto* stored = new CountedDef(12, "Stored");
  KLVRecDef::setItemDefList(12, stored);
  EXPECT_EQ(KLVRecDef::getItemDef(12, 0), stored);
  EXPECT_EQ(KLVRecDef::getDefTypeIfSet("Made"), 0u);
  KLVRecDef::setItemDefMaker(13, "Dropped", Maker(13, "Dropped"));
  KLVRecDef::setItemDefList(13, nullptr);
  EXPECT_EQ(KLVRecDef::isItemDefSet(13), 0);
  EXPECT_EQ(KLVRecDef::getItemDef(13, 0), nullptr);
  EXPECT_EQ(makes, 0);
  EXPECT_EQ(defsDeleted, 0);

  // A place held over a stored definition replaces it as setItemDefList would.
  KLVRecDef::setItemDefMaker(12, "Made", Maker(12, "Made"));
  EXPECT_EQ(defsDeleted, 1);
  EXPECT_EQ(KLVRecDef::builtItemDef(12), nullptr);
  KLVRecDef* made = KLVRecDef::getItemDef(12, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(std::string(made->typeName.c_str()), "Made");
  EXPECT_EQ(makes, 1);

  // A maker that enters its own definition (as the report's does) keeps it.
  KLVRecDef::setItemDefMaker(14, "Self", [] {
    ++makes;
    auto* self = new CountedDef(14, "Self");
    KLVRecDef::setItemDefList(14, self);
    return static_cast<KLVRecDef*>(self);
  });
  KLVRecDef* self = KLVRecDef::getItemDef(14, 0);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(KLVRecDef::getItemDef(14, 0), self);
  EXPECT_EQ(std::string(self->typeName.c_str()), "Self");
  EXPECT_EQ(defsDeleted, 1);
  EXPECT_EQ(makes, 2);

  // One that fails is asked again next time; the place stays held meanwhile.
  KLVRecDef::setItemDefMaker(15, "Failing", [] {
    ++makes;
    return static_cast<KLVRecDef*>(nullptr);
  });
  EXPECT_EQ(KLVRecDef::getItemDef(15, 0), nullptr);
  EXPECT_EQ(KLVRecDef::getItemDef(15, 0), nullptr);
  EXPECT_EQ(makes, 4);
  EXPECT_EQ(KLVRecDef::isItemDefSet(15), 1);
  EXPECT_EQ(shown().size(), 3u);   // 13 above, and 15 twice
  KLVRecDef::finishDefList();
  EXPECT_EQ(defsDeleted, 3);   // stored, made, self
}

TEST_F(DefinitionList, AHeldPlaceAskedForByManyThreadsIsBuiltOnce) {
  makes = 0;
  KLVRecDef::setItemDefMaker(9, "Shared", Maker(9, "Shared", 50));
  constexpr int numThreads = 6;
  KLVRecDef* got[numThreads] = {};
  std::atomic<int> named{0};
  {
    std::vector<std::unique_ptr<IThread>> threads;
    for (int i = 0; i < numThreads; ++i)
      threads.push_back(std::make_unique<IThread>([&got, &named, i] {
        if (i % 2) named += KLVRecDef::getDefTypeIfSet("Shared") == 9 && KLVRecDef::isItemDefSet(9);
        got[i] = KLVRecDef::getItemDef(9, 0);
      }));
    KLVRecDef* mine = KLVRecDef::getItemDef(9, 0);
    for (auto& t : threads) t->join();
    ASSERT_NE(mine, nullptr);
    for (KLVRecDef* d : got) EXPECT_EQ(d, mine);
  }
  EXPECT_EQ(makes, 1);
  EXPECT_EQ(named, numThreads / 2);
  EXPECT_TRUE(shown().empty());
}

TEST_F(DefinitionList, FindsTypesByNameWithoutRegardToCase) {
  KLVRecDef::setItemDefList(1, new CountedDef(1, "Item Definition"));
  KLVRecDef::setItemDefList(0, new CountedDef(0, "General"));
  EXPECT_EQ(KLVRecDef::getDefTypeIfSet("item DEFINITION"), 1u);
  EXPECT_EQ(KLVRecDef::getDefTypeIfSet("General"), 0u);   // index 0 is not looked at
  EXPECT_EQ(KLVRecDef::getDefTypeIfSet("Folder"), 0u);
}

TEST_F(DefinitionList, FieldsAreDeclaredInOrderOnce) {
  auto* def = new KLVRecDef(nullptr, 14, new TestRec, 5, 0, "", "Fields");
  EXPECT_EQ(def->setField(1, nullptr, FIELD_TYPE_INT, 1, 0, 0, 0, "A", 0), RC_OK);
  EXPECT_EQ(def->setField(2, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "B", 0), RC_OK);
  EXPECT_EQ(def->setField(3, nullptr, FIELD_TYPE_DATE, 1, 0, 0, 0, "C", 0), RC_OK);
  EXPECT_TRUE(shown().empty());
  EXPECT_NE(def->setField(5, nullptr, FIELD_TYPE_INT, 1, 0, 0, 0, "E", 0), RC_OK);
  EXPECT_TRUE(reported("fieldList.numItems == FieldNum"));
  EXPECT_EQ(def->fieldList.numItems, 3);
  EXPECT_EQ(def->fieldInfo[3].idc, 2);   // the third field object
  delete def;

  auto* empty = new KLVRecDef(nullptr, 15, new TestRec, 0, 0, "", "Empty");
  empty->finishInit(0);
  EXPECT_EQ(empty->fieldInfo, nullptr);
  EXPECT_EQ(empty->prototypeRec->numFields(), 0);
  EXPECT_EQ(empty->liveCount, 1);
  delete empty;
}

// A definition makes the descriptions of its fields at once: every one keeps
// what was declared, and a list filled past its reserved room, or to its limit,
// still holds (and frees) each exactly once.
TEST_F(DefinitionList, FieldDescriptionsKeepWhatWasDeclared) {
  auto* def = new KLVRecDef(nullptr, 14, new TestRec, 4, 0, "", "Fields");
  const struct {
    int type;
    unsigned int options;
    unsigned long value;
    const char* name;
  } fields[] = {{FIELD_TYPE_INT, FIELDINFO_OPTIONS_UINT16, 7, "Count"},
                {FIELD_TYPE_STRING, 0, 0, "A name longer than any short string keeps in place"},
                {FIELD_TYPE_ARRAY, FIELDINFO_OPTIONS_USES_DEFAULTS, 16, ""},
                {FIELD_TYPE_DATE, 0, 0, "When"}};
  for (int n = 1; n <= 4; ++n)
    ASSERT_EQ(def->setField(n, nullptr, fields[n - 1].type, n % 2, fields[n - 1].options, fields[n - 1].value, 100 + n,
                            fields[n - 1].name, n == 4),
              RC_OK);
  ASSERT_EQ(def->fieldList.numItems, 4);
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    KLVFieldInfo* f = def->fieldList.field(n);
    EXPECT_EQ(f->type, fields[n - 1].type);
    EXPECT_EQ(f->options, fields[n - 1].options);
    EXPECT_EQ(f->value, fields[n - 1].value);
    EXPECT_EQ(f->specialFieldId, 100ul + n);
    EXPECT_EQ(f->stored, n % 2);
    EXPECT_EQ(f->markedForDeletion, n == 4 ? 1 : 0);
    EXPECT_EQ(std::string(f->name.c_str()), fields[n - 1].name);
    for (int other = 1; other < n; ++other) EXPECT_NE(def->fieldList.field(other), f);
  }
  EXPECT_NE(def->setField(5, nullptr, FIELD_TYPE_INT, 1, 0, 0, 0, "E", 0), RC_OK) << "no room was declared for it";
  EXPECT_EQ(def->fieldList.numItems, 4);
  delete def;

  for (int reserved : {0, 2, 255}) {
    SCOPED_TRACE(reserved);
    KLVFieldInfoArray list;
    list.reserve(reserved);
    std::vector<KLVFieldInfo*> added;
    for (int n = 1; n <= KLVArray::maxItems; ++n) {
      KLVFieldInfo* f = list.newDescription();
      f->value = static_cast<unsigned long>(n);
      ASSERT_EQ(list.addItem(f), f);
      added.push_back(f);
    }
    KLVFieldInfo* beyond = list.newDescription();
    EXPECT_EQ(list.addItem(beyond), nullptr) << "255 is the limit";
    list.discard(beyond);
    ASSERT_EQ(list.numItems, KLVArray::maxItems);
    for (int n = 1; n <= KLVArray::maxItems; ++n) {
      ASSERT_EQ(list.field(n), added[size_t(n - 1)]);
      ASSERT_EQ(list.field(n)->value, static_cast<unsigned long>(n));
    }
  }
}

// Sub-record definitions made by a builder go with the definition at shut-down;
// those the list holds stay.
TEST_F(DefinitionList, DeletesOnlyTheSubRecordDefinitionsItOwns) {
  KLVSubRecDef* kept = makeSubDef(16, {{FIELD_TYPE_INT}});
  kept->keptInDefList = 1;
  auto* own = new KLVSubRecDef(nullptr, 0, new KLVSubRec, 1, 0, "", "Own");
  own->setField(1, nullptr, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  own->finishInit(0);
  auto* proto = new TestRec;
  auto* def = new KLVRecDef(nullptr, 17, proto, 2, 0, "", "Owner");
  def->setField(1, nullptr, FIELD_TYPE_ARRAY, 1, 0, 16, 0, "", 0);
  def->setField(2, nullptr, FIELD_TYPE_ARRAY, 1, 0, 16, 0, "", 0);
  def->finishInit(0);
  field<KLVRecArray>(*proto, 2).recDef = own;
  KLVRecDef::setItemDefList(17, def);
  def->deleteAnySubRecDefs();
  EXPECT_EQ(field<KLVRecArray>(*proto, 1).recDef.get(), kept);
  EXPECT_EQ(field<KLVRecArray>(*proto, 2).recDef.get(), nullptr);
  EXPECT_EQ(KLVRecDef::getItemDef(16, 1), kept);
}

}  // namespace
