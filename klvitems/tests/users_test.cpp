// Users over a real data directory: the User record's stored form, its layout
// in screen units and stored units, the log-on by id, environment and dialog,
// the current user, the per-user folder layout, and the three views.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "controls.h"
#include "datadir_fixture.h"
#include "klvitemsearch.h"
#include "testing.h"
#include "klvuser.h"

namespace {

using itemstest::DataDir;

// The texts come in the order the messages were shown, from the last ITesting::clearShownMessages
// on, so a test that wants the messages of one call clears them just before it.
std::vector<std::string> Messages() {
  std::vector<std::string> out;
  for (auto& m : ITesting::shownMessages()) out.push_back(m.text.std());
  return out;
}

// A match on part of a text is enough, so a test can name just the failed expression and does not
// depend on the wording around it.
bool ShownContaining(const std::string& part) {
  for (auto& text : Messages())
    if (text.find(part) != std::string::npos) return true;
  return false;
}

// Every test gets its own data directory, and the fixture owns the records made by newUser and the
// windows handed to it. A test that fails an ASSERT returns at once, and the clean-up in TearDown
// still runs.
class UserTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A USER_ID inherited from the shell would take part in the log-on and hide the dialog cases,
    // so it is removed before each test and again after it.
    unsetenv("USER_ID");
    // With scaling enabled and both factors at 1.0, screen units and stored units are the same
    // numbers. Tests that compare stored bytes rely on this; the scaling test sets its own
    // factors.
    KLVSystemInfo::enableScaling(1);
    KLVSystemInfo::setScaleFactors(1.0, 1.0);
    ITesting::clearShownMessages();
    ITesting::clearShownModals();
  }
  void TearDown() override {
    unsetenv("USER_ID");
    KLVSystemInfo::setScaleFactors(1.0, 1.0);
    // The windows go before the records, because each was opened on a record in owned or on an
    // entry inside one. The other order would leave a window with a pointer to a deleted record
    // while it closes.
    windows.clear();
    for (KLVRec* rec : owned) delete rec;
    owned.clear();
  }

  KLVItemDef* userDef() { return dir.def(USER_ITEM_TYPE); }

  // The record is new and unsaved, with recNum 0 until its save. The fixture deletes it in
  // TearDown, so a test must not delete it or put it into a unique_ptr.
  KLVUserItem* newUser(const char* id) {
    auto* user = static_cast<KLVUserItem*>(userDef()->getItem(newItem, nullptr, nullptr, 0, 0));
    user->userId = id;
    owned.push_back(user);
    return user;
  }

  // The stored User record by number, read through the user definition.
  std::unique_ptr<KLVUserItem> reload(unsigned long recNum) {
    // The caller owns the result. It is null when the cast does not give a User record, so tests
    // check it before they use it.
    return std::unique_ptr<KLVUserItem>(
        dynamic_cast<KLVUserItem*>(userDef()->getItem(recNum, nullptr, 0, 0)));
  }

  // Record numbers of the User records whose id is id (case ignored).
  std::vector<unsigned long> usersWithId(const char* id) {
    std::vector<unsigned long> found;
    KLVItemTypeSearch search(1, USER_ITEM_TYPE);
    // The loop header has no step: the body hands the record to getItem with nextItem and takes
    // the next one back. The number is therefore noted before that call, and the former record is
    // not touched after it.
    for (KLVItem* rec = userDef()->getItem(firstItem, nullptr, &search, 1, 0); rec;) {
      if (auto* user = dynamic_cast<KLVUserItem*>(rec); user && user->userId == id) found.push_back(rec->recNum);
      rec = userDef()->getItem(nextItem, rec, &search, 1, 0);
    }
    return found;
  }

  // Members are destroyed in reverse order, so the data directory outlives both lists below it.
  // TearDown has emptied them by then, while the definitions and the database were still there.
  DataDir dir;
  std::vector<KLVRec*> owned;
  std::vector<std::unique_ptr<KLVRecBrowse>> windows;
};

// The body of a User record: the link list, the id, the name, then the
// folder entries, each a body length and its fields, icons included.
TEST_F(UserTest, StoredFormHoldsTheFoldersAndTheirIcons) {
  KLVUserItem* user = newUser("ann");
  user->userName = "Ann B";
  // The corners become a position and a size in the stored form: 310 - 10 = 300 is 2C010000 and
  // 220 - 20 = 200 is C8000000, low byte first.
  ASSERT_EQ(SetUserFolderWindowRect(user, 0x21, IRectangle(10, 20, 310, 220)), RC_OK);
  // The -5 is stored in two's complement as FBFFFFFF. The folder body adds up to 37 bytes: five
  // fields of 4 bytes, 1 byte for the icon count, 4 for the icon's length and 12 for its three
  // fields.
  ASSERT_EQ(SetUserFolderIconPos(user, 0x21, 3, -5, 7), RC_OK);
  KLVPackBuffer buffer(4096, 1024);
  ASSERT_EQ(user->pack(buffer, 0), RC_OK);
  EXPECT_EQ(itemstest::Hex(buffer.buffer, buffer.curOffset),
            "00"                      // no links
            "616E6E00"                // "ann"
            "416E6E204200"            // "Ann B"
            "01"                      // one folder
            "25000000"                // its body: 37 bytes
            "21000000" "0A000000" "14000000" "2C010000" "C8000000"
            "01"                      // one icon
            "0C000000" "03000000" "FBFFFFFF" "07000000");

  ASSERT_EQ(user->save(), RC_OK);
  auto back = reload(user->recNum);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->userName, "Ann B");
  EXPECT_EQ(GetUserFolderWindowRect(back.get(), 0x21).size(), ISize(300, 200));
  int32_t x = 0, y = 0;
  GetUserFolderIconPos(back.get(), 0x21, 3, x, y);
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, 7);
}

// Screen units in memory, stored units on disk: x and widths by the
// horizontal factor, y and heights by the vertical one, signs kept.
TEST_F(UserTest, LayoutIsStoredInStoredUnitsAndReadInScreenUnits) {
  // Two different factors make a mix-up of the axes visible. The left edge -30 is stored as -30 /
  // 1.5 = -20, the top 20 as 20 / 2 = 10, the width 300 as 200 and the height 200 as 100.
  KLVSystemInfo::setScaleFactors(1.5, 2.0);
  KLVUserItem* user = newUser("scaled");
  const IRectangle rect(-30, 20, 270, 220);
  ASSERT_EQ(SetUserFolderWindowRect(user, 40, rect), RC_OK);
  ASSERT_EQ(SetUserFolderIconPos(user, 40, 1, 45, -8), RC_OK);
  ASSERT_EQ(user->save(), RC_OK);
  // The saved record keeps its screen units.
  EXPECT_EQ(GetUserFolderWindowRect(user, 40), rect);

  auto back = reload(user->recNum);
  ASSERT_TRUE(back);
  EXPECT_EQ(GetUserFolderWindowRect(back.get(), 40), rect);
  int32_t x = 0, y = 0;
  GetUserFolderIconPos(back.get(), 40, 1, x, y);
  EXPECT_EQ(x, 45);
  EXPECT_EQ(y, -8);

  // Read without this class's navigation (the general definition), the record
  // holds the stored units, and saving it as it is changes nothing.
  std::unique_ptr<KLVItem> raw(dir.general->getItem(user->recNum, nullptr, 0, 0));
  auto* stored = dynamic_cast<KLVUserItem*>(raw.get());
  ASSERT_NE(stored, nullptr);
  // The right and bottom edges follow from the stored position and size: -20 + 200 = 180 and 10 +
  // 100 = 110.
  EXPECT_EQ(GetUserFolderWindowRect(stored, 40), IRectangle(-20, 10, 180, 110));
  GetUserFolderIconPos(stored, 40, 1, x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, -4);
  // A change of the name gives the save something to write. Were the layout divided again on the
  // way, the stored left edge would no longer be -20 and the reload below would not give -30.
  stored->userName = "renamed";
  ASSERT_EQ(stored->save(), RC_OK);
  auto again = reload(user->recNum);
  EXPECT_EQ(again->userName, "renamed");
  EXPECT_EQ(GetUserFolderWindowRect(again.get(), 40), rect);

  // A copy keeps the units of the record it copies.
  std::unique_ptr<KLVRec> copy(again->copyRec(0));
  // The copy comes from a record in screen units and must know it. Saved without the division, its
  // left edge -30 would be read back as -30 * 1.5 = -45.
  ASSERT_EQ(copy->save(), RC_OK);
  EXPECT_EQ(GetUserFolderWindowRect(reload(copy->recNum).get(), 40), rect);
}

TEST_F(UserTest, LogOnByIdFindsOrCreatesTheUser) {
  KLVUserItem* bob = newUser("bob");
  bob->userName = "Bob";
  ASSERT_EQ(bob->save(), RC_OK);

  ASSERT_EQ(KLVUserItem::setUser("bob", nullptr), RC_OK);
  KLVUserItem* current = KLVUserItem::getUserInfo(nullptr, 0);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->recNum, bob->recNum);
  EXPECT_EQ(current->userName, "Bob");

  // An id that no record has makes setUser create and save one. The record gets the id and a
  // number but no name, as the reload shows.
  ASSERT_EQ(KLVUserItem::setUser("dora", nullptr), RC_OK);
  current = KLVUserItem::getUserInfo(nullptr, 0);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->userId, "dora");
  EXPECT_NE(current->recNum, 0u);
  // The walk reads the stored records, so this proves that exactly one was written and that the
  // current user is that record, not a second one in memory.
  EXPECT_EQ(usersWithId("dora"), std::vector<unsigned long>{current->recNum});
  EXPECT_EQ(reload(current->recNum)->userName, "");
  // Logging on again finds the record that was made.
  ASSERT_EQ(KLVUserItem::setUser("dora", nullptr), RC_OK);
  EXPECT_EQ(usersWithId("dora").size(), 1u);
  EXPECT_TRUE(ITesting::shownModals().empty());
}

// Where the id comes from: given, the environment, or the dialog.
TEST_F(UserTest, LogOnTakesTheEnvironmentOrAsks) {
  // One row is one log-on. The column typed has three meanings: a text to enter, null to cancel,
  // and the mark "-" for a log-on that must not open the dialog at all.
  struct Case {
    const char* name;
    const char* given;
    const char* env;        // null: unset
    const char* typed;      // null: the dialog is cancelled; "-": no dialog expected
    int result;
    const char* loggedOn;   // null: nobody
  };
  const Case cases[] = {
      {"environment", "", "erin", "-", RC_OK, "erin"},
      {"null id", nullptr, "erin", "-", RC_OK, "erin"},
      {"given beats environment", "fred", "erin", "-", RC_OK, "fred"},
      {"empty environment asks", "", "", "gina", RC_OK, "gina"},
      {"unset environment asks", nullptr, nullptr, "hal", RC_OK, "hal"},
      {"accepted empty", "", nullptr, "", RC_OK, ""},
      {"cancelled", "", nullptr, nullptr, RC_LOGON_CANCELLED, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Logs off the user of the row before. Without this the cancelled row would still find
    // somebody logged on.
    KLVUserItem::getUserInfo(nullptr, 1);
    ITesting::clearShownModals();
    if (c.env) setenv("USER_ID", c.env, 1);
    else unsetenv("USER_ID");
    // The value differs from the empty text expected later, so that check also proves that the
    // queued action ran and saw the entry field.
    std::string offered = "unseen";
    // A null typed is turned into an empty text for the comparison, so a cancelled row counts as
    // one that opens the dialog.
    if (std::string(c.typed ? c.typed : "") != "-") {
      const char* typed = c.typed;
      // The answer has to be queued before setUser, which does not return until the modal dialog
      // is closed. The action runs inside that call, so the reference to offered is still valid.
      ITesting::queueModalActions({[typed, &offered](IFrameWindow& window) {
        auto* dialog = dynamic_cast<AUserIdEntryWindow*>(&window);
        // Inside the lambda a failed ASSERT leaves just the lambda, not the test.
        ASSERT_NE(dialog, nullptr);
        offered = dialog->idField->IEntryField::text().std();
        if (typed) {
          dialog->idField->IEntryField::setText(typed);
          ITesting::sendCommand(window, 1);
        } else {
          ITesting::chooseSystemClose(window);
        }
      }});
    }
    EXPECT_EQ(KLVUserItem::setUser(c.given, nullptr), c.result);
    bool asked = std::string(c.typed ? c.typed : "") != "-";
    ASSERT_EQ(ITesting::shownModals().size(), asked ? 1u : 0u);
    if (asked) {
      EXPECT_EQ(ITesting::shownModals()[0].id, 5521u);
      EXPECT_EQ(ITesting::shownModals()[0].title.std(), "User Id Entry");
      EXPECT_EQ(offered, "");
    }
    KLVUserItem* current = KLVUserItem::getUserInfo(nullptr, 0);
    if (!c.loggedOn) {
      EXPECT_EQ(current, nullptr);
      continue;
    }
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->userId, c.loggedOn);
    // Two rows log on as erin, and the second must find the record made by the first. The accepted
    // empty text counts as an id too and gets one record of its own.
    EXPECT_EQ(usersWithId(c.loggedOn).size(), 1u);
  }
}

TEST_F(UserTest, CurrentUserIsReadReplacedAndLoggedOff) {
  ASSERT_EQ(KLVUserItem::setUser("ivy", nullptr), RC_OK);
  KLVUserItem* ivy = KLVUserItem::getUserInfo(nullptr, 0);
  ASSERT_NE(ivy, nullptr);
  // The second argument decides what a null record means: with 0 the call just reads the current
  // user, with 1 it replaces the user by nobody, which is the log-off.
  EXPECT_EQ(KLVUserItem::getUserInfo(nullptr, 0), ivy);
  // Making the current user current again keeps it alive.
  EXPECT_EQ(KLVUserItem::getUserInfo(ivy, 0), ivy);
  // Here the old and the new user are the same object. Deleting the old one before the new one is
  // taken over would leave a dangling pointer, which reading userId is there to catch.
  EXPECT_EQ(KLVUserItem::getUserInfo(ivy, 1)->userId, "ivy");
  EXPECT_EQ(KLVUserItem::getUserInfo(nullptr, 1), nullptr);
  EXPECT_EQ(KLVUserItem::getUserInfo(nullptr, 0), nullptr);
}

// An icon's entry is looked for from the position equal to its id down to 1
// first, and then above it.
TEST_F(UserTest, IconEntriesAreFoundByIdWhereverTheyStand) {
  struct Case {
    std::vector<unsigned long> ids;   // in entry order
    unsigned long wanted;
    // Positions count from 1, as the entries' own recNum does, which leaves 0 free for an icon
    // that is not found.
    int position;                     // 0: not found
  };
  // For icon 1 in {5, 1, 2} the search starts at position 1, finds 5 there, and must go on upwards
  // to position 2. For icon 7 in {9, 8, 7} the id is greater than the number of entries, and the
  // answer is still position 3.
  const Case cases[] = {
      {{1, 2, 5}, 5, 3},
      {{1, 2, 5}, 2, 2},
      {{1, 2, 5}, 3, 0},
      {{1, 2, 5}, 1, 1},
      {{5, 1, 2}, 1, 2},   // placed after an icon of a greater id
      {{5, 1, 2}, 2, 3},
      {{9, 8, 7}, 7, 3},
      {{}, 1, 0},
  };
  for (const Case& c : cases) {
    KLVUserItem* user = newUser("icons");
    for (unsigned long id : c.ids) ASSERT_EQ(SetUserFolderIconPos(user, 41, id, int32_t(id), 0), RC_OK);
    // Without icons no call above has made the folder entry, and the search needs one. Storing a
    // rectangle makes the folder with an empty icon array.
    if (c.ids.empty()) {
      ASSERT_EQ(SetUserFolderWindowRect(user, 41, IRectangle(0, 0, 1, 1)), RC_OK);
    }
    AUserFolderSubItem* folder = FindUserFolder(user, 41);
    ASSERT_NE(folder, nullptr);
    AUserIconSubItem* icon = FindUserFolderIcon(folder, c.wanted);
    EXPECT_EQ(icon ? static_cast<int>(icon->recNum) : 0, c.position) << "icon " << c.wanted;
  }
}

TEST_F(UserTest, StoringAgainChangesTheEntriesInPlace) {
  KLVUserItem* user = newUser("moves");
  // Icon 5 goes in first, so icon 1 stands at position 2. The third call must find it there and
  // change it, where a look at position 1 alone would add a second entry.
  ASSERT_EQ(SetUserFolderIconPos(user, 42, 5, 1, 1), RC_OK);
  ASSERT_EQ(SetUserFolderIconPos(user, 42, 1, 2, 2), RC_OK);
  ASSERT_EQ(SetUserFolderIconPos(user, 42, 1, 30, 40), RC_OK);
  ASSERT_EQ(SetUserFolderWindowRect(user, 43, IRectangle(0, 0, 10, 10)), RC_OK);
  ASSERT_EQ(SetUserFolderWindowRect(user, 42, IRectangle(5, 6, 105, 206)), RC_OK);
  ASSERT_EQ(SetUserFolderWindowRect(user, 42, IRectangle(7, 8, 107, 208)), RC_OK);
  EXPECT_EQ(user->folders.numItems, 2);
  AUserFolderSubItem* folder = FindUserFolder(user, 42);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->icons.numItems, 2);
  int32_t x = 0, y = 0;
  GetUserFolderIconPos(user, 42, 1, x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(GetUserFolderWindowRect(user, 42), IRectangle(7, 8, 107, 208));
  // Folder 44 was never stored, and the answer is an empty rectangle, not an error.
  EXPECT_EQ(GetUserFolderWindowRect(user, 44), IRectangle());
  // The variables still hold 30 and 40 from the call above, so the zeros show that an unknown icon
  // overwrites them.
  GetUserFolderIconPos(user, 42, 9, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Storing marks the record changed; the caller saves it.
  EXPECT_NE(user->ramFlags & RECFLAG_CHANGED, 0);
  EXPECT_EQ(user->recNum, 0u);
}

TEST_F(UserTest, TouchAndDeleteWorkOnTheCurrentUser) {
  // Both functions take no user and work on the one logged on. With nobody logged on they report
  // that there is nothing to do, even when asked to write.
  EXPECT_EQ(TouchUserFolderIcon(45, 2, 1), RC_NOTHING_TO_DO);
  EXPECT_EQ(DeleteUserFolderIcon(45, 2, 1), RC_NOTHING_TO_DO);

  ASSERT_EQ(KLVUserItem::setUser("kim", nullptr), RC_OK);
  KLVUserItem* kim = KLVUserItem::getUserInfo(nullptr, 0);
  EXPECT_EQ(DeleteUserFolderIcon(45, 2, 0), RC_NOTHING_TO_DO);   // no folder entry
  ASSERT_EQ(TouchUserFolderIcon(45, 2, 0), RC_OK);
  ASSERT_EQ(TouchUserFolderIcon(45, 3, 1), RC_OK);
  ASSERT_EQ(TouchUserFolderIcon(45, 2, 1), RC_OK);
  EXPECT_EQ(DeleteUserFolderIcon(45, 4, 0), RC_NOTHING_TO_DO);   // no icon entry
  auto stored = reload(kim->recNum);
  // The first touch of icon 2 passed 0 as its last argument and the later touches passed 1. The
  // record on disk holds both icons, each of them once although icon 2 was touched twice.
  AUserFolderSubItem* folder = FindUserFolder(stored.get(), 45);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->icons.numItems, 2);
  EXPECT_NE(FindUserFolderIcon(folder, 2), nullptr);

  ASSERT_EQ(DeleteUserFolderIcon(45, 2, 0), RC_OK);
  EXPECT_EQ(FindUserFolderIcon(FindUserFolder(kim, 45), 2), nullptr);
  // A deleted entry is gone for the layout functions until the record is written.
  EXPECT_EQ(DeleteUserFolderIcon(45, 2, 0), RC_NOTHING_TO_DO);
  // Touching a deleted icon brings it back for the layout functions. After icon 3 is deleted as
  // well, the stored record must hold icon 2 alone, at position 1.
  ASSERT_EQ(TouchUserFolderIcon(45, 2, 1), RC_OK);
  ASSERT_NE(FindUserFolderIcon(FindUserFolder(kim, 45), 2), nullptr);
  ASSERT_EQ(DeleteUserFolderIcon(45, 3, 1), RC_OK);
  stored = reload(kim->recNum);
  folder = FindUserFolder(stored.get(), 45);
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(folder->icons.numItems, 1);
  EXPECT_EQ(static_cast<AUserIconSubItem*>(folder->icons.item(1))->iconId.value, 2);
}

// Folder number 0 and icon id 0 are program errors: reported, and nothing is stored.
TEST_F(UserTest, ZeroFolderOrIconIsReported) {
  // Touch and delete work on the current user, so one has to be logged on. It is the same record
  // the other calls are given, so the folder count at the end covers all rows.
  ASSERT_EQ(KLVUserItem::setUser("zero", nullptr), RC_OK);
  KLVUserItem* user = KLVUserItem::getUserInfo(nullptr, 0);
  struct Case {
    const char* name;
    std::function<int()> call;
    const char* expression;
  };
  // Each call is wrapped to return an int. The find returns a pointer, so its null is turned into
  // RC_FAILED to fit the common check.
  const Case cases[] = {
      {"window rect", [&] { return SetUserFolderWindowRect(user, 0, IRectangle(0, 0, 5, 5)); }, "FolderRecNum != 0"},
      {"icon pos, folder", [&] { return SetUserFolderIconPos(user, 0, 1, 1, 1); }, "FolderRecNum != 0"},
      {"icon pos, icon", [&] { return SetUserFolderIconPos(user, 46, 0, 1, 1); }, "IconId != 0"},
      {"touch", [&] { return TouchUserFolderIcon(46, 0, 0); }, "IconId != 0"},
      {"delete", [&] { return DeleteUserFolderIcon(0, 1, 0); }, "FolderRecNum != 0"},
      {"find", [&] { return FindUserFolder(user, 0) ? 1 : RC_FAILED; }, "FolderRecNum != 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several rows expect the same expression, and a message left from an earlier row would let a
    // later one pass.
    ITesting::clearShownMessages();
    EXPECT_EQ(c.call(), RC_FAILED);
    EXPECT_TRUE(ShownContaining(c.expression));
  }
  // Two rows name folder 46 with icon 0. They must fail before the folder entry is made, or the
  // array would not be empty here.
  EXPECT_EQ(user->folders.numItems, 0);
}

TEST_F(UserTest, FullArraysRefuseNewEntries) {
  KLVUserItem* user = newUser("full");
  // The stored form keeps the number of entries in one byte, so 255 is the most an array can hold.
  for (unsigned long n = 1; n <= 255; ++n) ASSERT_EQ(SetUserFolderWindowRect(user, n, IRectangle(0, 0, 1, 1)), RC_OK);
  EXPECT_EQ(SetUserFolderWindowRect(user, 256, IRectangle(0, 0, 1, 1)), RC_FAILED);
  // Folder 257 has no entry and cannot get one, so its icon is refused too. A folder already
  // there, like 255 below, can still be changed.
  EXPECT_EQ(SetUserFolderIconPos(user, 257, 1, 0, 0), RC_FAILED);
  EXPECT_EQ(user->folders.numItems, 255);
  EXPECT_EQ(SetUserFolderWindowRect(user, 255, IRectangle(1, 2, 3, 4)), RC_OK);
  for (unsigned long id = 1; id <= 255; ++id) ASSERT_EQ(SetUserFolderIconPos(user, 7, id, 0, 0), RC_OK);
  EXPECT_EQ(SetUserFolderIconPos(user, 7, 256, 0, 0), RC_FAILED);
  EXPECT_EQ(FindUserFolder(user, 7)->icons.numItems, 255);
}

// Each view on its record in a record window: the controls bound to the
// fields, the values shown, and typed values read back.
TEST_F(UserTest, ViewsShowAndReadBackTheirFields) {
  KLVUserItem* user = newUser("lee");
  user->userName = "Lee K";
  // The folder view shows a size, not the far corner: 110 - 10 = 100 for the width and 70 - 20 =
  // 50 for the height.
  ASSERT_EQ(SetUserFolderWindowRect(user, 47, IRectangle(10, 20, 110, 70)), RC_OK);
  ASSERT_EQ(SetUserFolderIconPos(user, 47, 4, 12, 13), RC_OK);
  AUserFolderSubItem* folder = FindUserFolder(user, 47);
  // Both pointers lead into entries held by user and must not be deleted. They are fetched before
  // the loop, since the folder row changes the folder's number from 47 to 48 and a later search
  // for 47 would fail.
  KLVRec* icon = FindUserFolderIcon(folder, 4);

  // One control of a view: its window id, the field it is bound to, the text it shows at first and
  // the text typed over it. The last two differ in every row, so an old value cannot pass for one
  // read back.
  struct Row {
    int id;
    unsigned long fieldNum;
    std::string shown;
    std::string typed;
  };
  struct Case {
    KLVRec* rec;
    unsigned long viewId;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {user, 5492, {{5494, USER_ID_FIELD, "lee", "leo"}, {5496, USER_NAME_FIELD, "Lee K", "Leo M"}}},
      {folder, 5500, {{5505, 1, "47", "48"}, {5507, 2, "10", "-11"}, {5509, 3, "20", "21"},
                      {5512, 4, "100", "101"}, {5514, 5, "50", "51"}}},
      {icon, 5510, {{5516, 1, "4", "6"}, {5518, 2, "12", "-14"}, {5520, 3, "13", "15"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewId);
    auto window = std::make_unique<KLVRecBrowse>(
        IResourceId(5000), nullptr, nullptr, IRectangle(IPoint(100, 100), ISize(500, 400)),
        IFrameWindow::defaultStyle(), "Users", c.rec,
        KLVBROWSE_CLIENT_CANVAS | KLVBROWSE_BUTTON_BAR | KLVBROWSE_FIT_FIRST_VIEW | KLVWIN_NO_COLORS, 0, nullptr,
        nullptr, nullptr);
    window->showItem(c.rec, nullptr);
    window->show();
    ITesting::processEventsFor(10);
    KLVRecView* view = window->currentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowId, c.viewId);
    ASSERT_EQ(view->numControls(), static_cast<int>(c.rows.size()));
    EXPECT_EQ(view->viewWindow->initialFocusWindow, view->descriptor(1)->control->controlWindow());
    // Rows count from 0 and descriptors from 1, hence the i + 1.
    for (size_t i = 0; i < c.rows.size(); ++i) {
      const Row& r = c.rows[i];
      KLVControlInfo* d = view->descriptor(static_cast<int>(i + 1));
      EXPECT_EQ(d->controlId, r.id);
      EXPECT_EQ(d->fieldNum, r.fieldNum);
      auto* field = dynamic_cast<KLVEntryField*>(d->control);
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->controlWindow(), view->viewWindow->windowWithId(r.id));
      EXPECT_EQ(field->IEntryField::text().std(), r.shown);
      // The text is set in the control alone. The record keeps its old value until
      // loadItemFromDisplay below carries all fields over.
      field->IEntryField::setText(r.typed);
    }
    ASSERT_EQ(view->loadItemFromDisplay(window.get(), c.rec), 0);
    for (const Row& r : c.rows) EXPECT_EQ(c.rec->getField(static_cast<int>(r.fieldNum), 0, 0).std(), r.typed);
    // The window stays open until TearDown, which closes it before the record it shows is deleted.
    windows.push_back(std::move(window));
  }
}

}  // namespace
