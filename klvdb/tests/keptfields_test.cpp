// A table record that goes gives its field objects to the next record of its
// definition while the definition list holds that definition: the next one
// starts as a new record, and a read fills it as stored. A definition the list
// does not hold, or no longer holds, is kept alive by nothing of the kind.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include "db2test.h"

using namespace Db2Test;

namespace {

// A prototype that tells when its definition, which deletes it, has gone.
class WatchedProto : public RecTest::VarRec {
public:
  explicit WatchedProto(bool& gone) : VarRec(nullptr, nullptr), gone_(gone) {}
  ~WatchedProto() override { gone_ = true; }

private:
  bool& gone_;
};

// A shared table of the test type with one stored record: number 5, a text
// longer than fits in a string's own room, small 3. listed: the definition
// list holds its definition (the list then owns it).
struct Fixture {
  IndexTest::FastDir dir;
  bool& defGone;
  Table t{dir.path, 1, KLVFile::openSharedCreate};
  bool listed;
  unsigned long type = 0;
  const std::string text = "a text longer than a short string holds in place";

  Fixture(bool list, bool& gone) : defGone(gone), listed(list) {
    // The table's definition, bound to a prototype that reports its end.
    delete t.def;
    auto* proto = new WatchedProto(defGone);
    proto->db = t.db.get();
    t.prototype = proto;
    t.def = RecTest::makeDefinition(proto, 40);
    type = t.def->recType;
    EXPECT_EQ(t.open(), RC_OK);
    if (listed) {
      EXPECT_EQ(KLVRecDef::setItemDefList(type, t.def), RC_OK);
    }
    auto rec = t.make(5, text);
    rec->small().value = 3;
    EXPECT_EQ(rec->save(), RC_OK);
  }
  // The list lets go of the definition (deleting it unless a record still uses it).
  void unlist() {
    if (!listed) return;
    listed = false;
    KLVRecDef::setItemDefList(type, nullptr);
    t.def = nullptr;
  }
  ~Fixture() { unlist(); }
};

// Runs each case on a thread of its own: what a thread keeps goes at its end.
void onThread(const std::function<void()>& body) { std::thread(body).join(); }

TEST(KeptFieldObjects, NextRecordOfListedDefinitionTakesThemAsNew) {
  bool gone = false;
  onThread([&] {
    Fixture f(true, gone);
    auto read = f.t.get(1);
    ASSERT_TRUE(read);
    const int users = f.t.def->liveCount.load();
    void* textObject = &read->text();
    read.reset();
    // The kept objects hold their definition in the record's place.
    EXPECT_EQ(f.t.def->liveCount.load(), users);

    auto fresh = std::make_unique<RecTest::VarRec>(f.t.def, f.t.db.get());
    EXPECT_EQ(static_cast<void*>(&fresh->text()), textObject);
    EXPECT_EQ(fresh->number().value, 0);
    EXPECT_EQ(fresh->small().value, 0);
    EXPECT_EQ(fresh->small().defaultValue, 7);
    EXPECT_EQ(fresh->text().std(), "");
    fresh.reset();

    // A read into the objects kept fills them as stored.
    auto again = f.t.get(1);
    ASSERT_TRUE(again);
    EXPECT_EQ(static_cast<void*>(&again->text()), textObject);
    EXPECT_EQ(again->number().value, 5);
    EXPECT_EQ(again->small().value, 3);
    EXPECT_EQ(again->text().std(), f.text);
    // Changed and saved, then read into them again.
    again->text() = "short";
    again->number().value = 6;
    ASSERT_EQ(again->save(), RC_OK);
    again.reset();
    auto last = f.t.get(1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->number().value, 6);
    EXPECT_EQ(last->text().std(), "short");
  });
  EXPECT_TRUE(gone);
}

TEST(KeptFieldObjects, NoneKeptOfDefinitionOutsideTheList) {
  bool gone = false;
  onThread([&] {
    Fixture f(false, gone);
    auto read = f.t.get(1);
    ASSERT_TRUE(read);
    const int users = f.t.def->liveCount.load();
    read.reset();
    EXPECT_EQ(f.t.def->liveCount.load(), users - 1);
  });
  EXPECT_TRUE(gone);
}

TEST(KeptFieldObjects, DefinitionLeftTheListGoesWithItsLastRecord) {
  bool gone = false, goneWithRecord = false;
  onThread([&] {
    Fixture f(true, gone);
    auto read = f.t.get(1);
    ASSERT_TRUE(read);
    // Taken out of the list while the record uses it: it lives on until the
    // record goes, which then keeps nothing of it.
    f.unlist();
    EXPECT_FALSE(f.defGone);
    read.reset();
    goneWithRecord = gone;
  });
  EXPECT_TRUE(goneWithRecord);
}

TEST(KeptFieldObjects, KeptObjectsLetGoAtTheThreadsEnd) {
  bool gone = false, goneBeforeEnd = true;
  onThread([&] {
    Fixture f(true, gone);
    f.t.get(1).reset();
    // The list lets go of the definition: the objects kept still hold it.
    f.unlist();
    goneBeforeEnd = gone;
  });
  EXPECT_FALSE(goneBeforeEnd);
  EXPECT_TRUE(gone);
}

}  // namespace
