// The stored copy a save replaces: an item saved by another user's process
// after this one loaded it has its index entries replaced, not those of what
// this process loaded; the copy is decoded only as far as the indexes' keys
// read, past the item's links.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "datadir_fixture.h"
#include "klvindexctl.h"
#include "testing.h"

extern char** environ;

namespace {

constexpr int kLast = 2, kFirst = 3, kNotes = 4, kPhones = 5;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Person: 1 type, 2 last name, 3 first name, 4 notes, 5 phones (sub-records);
// an index on the last name. The type.
unsigned long DefinePeople(itemstest::DataDir& dir) {
  const unsigned long phone = itemstest::DefineType(dir, "Phone", {{FIELD_TYPE_STRING, "Number"}});
  auto* rec = static_cast<AItemDefItem*>(dir.def(ITEMDEF_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
  rec->name = "Person";
  const std::pair<int, const char*> fields[] = {{FIELD_TYPE_INT, "Type"},
                                                {FIELD_TYPE_STRING, "Last"},
                                                {FIELD_TYPE_STRING, "First"},
                                                {FIELD_TYPE_STRING, "Notes"},
                                                {FIELD_TYPE_ARRAY, "Phones"}};
  for (auto [type, name] : fields) {
    auto* f = static_cast<AFieldDefSubItem*>(rec->fieldDefs.addItem(nullptr));
    f->fieldType.value = type;
    f->additionalInfo.value = type == FIELD_TYPE_ARRAY ? int32_t(phone) : 0;
    f->name = name;
  }
  EXPECT_EQ(rec->save(), RC_OK);
  const unsigned long type = rec->recNum;
  delete rec;
  AIndexItem* index = itemstest::MakeIndexRecord(dir, "PEOPLE", type, {kLast}, 0);
  EXPECT_EQ(index->openIndex(0, 1), RC_OK);
  delete index;
  return type;
}

KLVString& Text(KLVItem* item, int field) { return *static_cast<KLVString*>(item->fieldData(field)); }
int Phones(KLVItem* item) { return static_cast<KLVRecArray*>(item->fieldData(kPhones))->numItems; }

// An item of the type with a link to another item and one phone; its number.
unsigned long SavePerson(itemstest::DataDir& dir, unsigned long type, const char* last, unsigned long linked) {
  std::unique_ptr<KLVItem> rec(dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0));
  Text(rec.get(), kLast) = last;
  Text(rec.get(), kFirst) = "Ann";
  Text(rec.get(), kNotes) = "notes";
  if (linked) {
    EXPECT_NE(rec->addLinkEntry(linked, "friend"), nullptr);
  }
  KLVRec* phone = static_cast<KLVRecArray*>(rec->fieldData(kPhones))->getItem(::newItem, nullptr);
  *static_cast<KLVString*>(phone->fieldData(1)) = "555-1234";
  EXPECT_EQ(phone->save(), RC_OK);
  EXPECT_EQ(rec->save(), RC_OK);
  return rec->recNum;
}

// Every index of the item table holds exactly the entries of the stored items.
void ExpectIndexesRight(itemstest::DataDir& dir) {
  ITesting::clearShownMessages();
  ITesting::queueResponses({IMessageBox::no});
  EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, dir.db, dir.general->prototypeRec, 0), RC_OK);
  EXPECT_TRUE(ITesting::shownMessages().empty());
  ITesting::clearShownMessages();
}

}  // namespace

// Started by the test below: renames the item in the data directory.
TEST(ItemStoredCopy, DISABLED_OtherUser) {
  const std::string path = Env("KLV_ITEMS_DIR");
  ASSERT_FALSE(path.empty());
  itemstest::DataDir dir(path, true);
  const unsigned long type = std::stoul(Env("KLV_ITEMS_TYPE"));
  std::unique_ptr<KLVItem> rec(dir.def(type)->getItem(std::stoul(Env("KLV_ITEMS_REC")), nullptr, 0, 0));
  ASSERT_TRUE(rec);
  Text(rec.get(), kLast) = "Baker";
  Text(rec.get(), kFirst) = "Bob";
  ASSERT_EQ(rec->save(), RC_OK);
}

TEST(ItemStoredCopy, AnotherProcessSavedTheItemBetweenItsLoadAndItsSave) {
  itemstest::DataDir dir("", true);
  const unsigned long type = DefinePeople(dir);
  const unsigned long friendNum = SavePerson(dir, type, "Cole", 0);
  const unsigned long num = SavePerson(dir, type, "Adams", friendNum);
  std::unique_ptr<KLVItem> mine(dir.def(type)->getItem(num, nullptr, 0, 0));
  ASSERT_TRUE(mine);

  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  self[length] = 0;
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) envs.push_back(*e);
  envs.push_back("KLV_ITEMS_DIR=" + dir.path);
  envs.push_back("KLV_ITEMS_TYPE=" + std::to_string(type));
  envs.push_back("KLV_ITEMS_REC=" + std::to_string(num));
  std::vector<char*> envp;
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=ItemStoredCopy.DISABLED_OtherUser", disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self, filter.data(), disabled.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // The other user's name is in the index now; this save puts its own back.
  Text(mine.get(), kNotes) = "edited here";
  ASSERT_EQ(mine->save(), RC_OK);
  ExpectIndexesRight(dir);
  std::unique_ptr<KLVItem> stored(dir.def(type)->getItem(num, nullptr, 0, 0));
  ASSERT_TRUE(stored);
  EXPECT_EQ(Text(stored.get(), kLast).std(), "Adams");
  EXPECT_EQ(Text(stored.get(), kNotes).std(), "edited here");
  EXPECT_EQ(Phones(stored.get()), 1);
  EXPECT_NE(stored->linkList.findLink(friendNum), nullptr);
}

// Where the fields up to one end in a stored body: behind the links, and not
// known past an array. Decoding only those bytes gives the later fields their
// first values.
TEST(ItemStoredCopy, TheFieldsTheKeysReadEndBehindTheLinks) {
  itemstest::DataDir dir;
  const unsigned long type = DefinePeople(dir);
  const unsigned long friendNum = SavePerson(dir, type, "Cole", 0);
  const unsigned long num = SavePerson(dir, type, "Adams", friendNum);
  unsigned char image[KLVVDB_SLOT_SIZE];
  std::vector<unsigned char> body;
  ASSERT_EQ(static_cast<KLVVDb*>(dir.db)->readSlotAndBodyBytes(num, image, body), RC_OK);

  struct Case {
    int lastField;
    bool known;
    const char* last;
    const char* notes;
  };
  const Case cases[] = {{0, true, "", ""}, {kLast, true, "Adams", ""}, {kNotes, true, "Adams", "notes"},
                        {kPhones, false, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastField);
    std::unique_ptr<KLVItem> copy(static_cast<KLVItem*>(dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0)));
    unsigned long end = 0;
    ASSERT_EQ(copy->storedFieldsEnd(body.data(), body.size(), c.lastField, end), c.known);
    if (!c.known) continue;
    ASSERT_LT(end, body.size());
    ASSERT_EQ(copy->loadFromBytes(num, image, body.data(), end), RC_OK);
    EXPECT_EQ(Text(copy.get(), kLast).std(), c.last);
    EXPECT_EQ(Text(copy.get(), kNotes).std(), c.notes);
    EXPECT_EQ(Phones(copy.get()), 0);
    EXPECT_NE(copy->linkList.findLink(friendNum), nullptr);
  }
  // A body cut inside the links tells nothing.
  std::unique_ptr<KLVItem> copy(static_cast<KLVItem*>(dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0)));
  unsigned long end = 0;
  EXPECT_FALSE(copy->storedFieldsEnd(body.data(), 3, kLast, end));
}
