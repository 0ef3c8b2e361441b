// Links between records kept in step in both directions: mirrors written and
// removed by the owner's save, refusals, copies, records shown in windows,
// records that cannot be loaded, walks by type, and a round trip across a reload.
#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "item.h"
#include "klvdbsearch.h"
#include "klvlink.h"
#include "klvlinkswindow.h"
#include "itemview_fixture.h"
#include "recedit.h"
#include "klvprog.h"
#include "testing.h"
#include "datadir_fixture.h"

namespace {

using namespace itemstest;

// A data directory whose link definition is the system's own.
class LinksDir : public DataDir {
public:
  // The base constructor runs first, so the directory and its module exist before the link
  // definition is put in. The path may name a directory kept from an earlier LinksDir, as the
  // reload test does; an empty one is the default.
  explicit LinksDir(const std::string& existing = "") : DataDir(existing) {
    KLVRecDef::setItemDefList(LINK_ITEM_TYPE, ConstructLinkSubItemDef(module, LINK_ITEM_TYPE));
  }

  // Returns an object the caller must delete. Because storedLinks() loads through here too, its
  // answer does not come from the objects a test is still holding.
  KLVItem* load(unsigned long n) { return general->getItem(n, nullptr, 0, 1); }

  // A new stored record of the type (7, no fields, unless given); its number.
  unsigned long newRecord(unsigned long type = RESERVED_ITEM_TYPE) {
    // The record number is read after the save and before the delete: a copy or new record gets
    // its own number by being saved.
    KLVItem* rec = def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
    EXPECT_EQ(rec->save(), RC_OK);
    unsigned long n = rec->recNum;
    delete rec;
    return n;
  }

  // Links n to each of targets (mirrors wanted) and saves n.
  void link(unsigned long n, std::vector<unsigned long> targets, const char* relationship = "") {
    KLVItem* rec = load(n);
    // A fatal assertion leaves this helper, not the test that called it, so the test goes on after
    // a failed load.
    ASSERT_NE(rec, nullptr);
    // The last argument refuses a second link to the same record, so targets must be distinct,
    // must not be n, and must not be linked from n already.
    for (unsigned long t : targets) EXPECT_EQ(rec->addLink(t, 1, relationship, 1), RC_OK);
    EXPECT_EQ(rec->save(), RC_OK);
    delete rec;
  }

  // The live links of the stored record n, by linked number.
  std::vector<unsigned long> storedLinks(unsigned long n) {
    KLVItem* rec = load(n);
    // A fatal assertion cannot be used in a function that returns a value, so a failed load is
    // recorded here and the next line returns an empty list.
    EXPECT_NE(rec, nullptr) << n;
    if (!rec) return {};
    std::vector<unsigned long> out = liveLinks(rec);
    delete rec;
    return out;
  }

  // Reads the object in memory, saved or not. List order and duplicates are kept, so two links to
  // record 5 give {5, 5}, and tests can count mirrors as well as find them.
  static std::vector<unsigned long> liveLinks(KLVItem* rec) {
    std::vector<unsigned long> out;
    // Positions in linkList run from 1 to numItems. Links marked deleted still take up a position,
    // so numItems can be larger than the size of the result.
    for (int pos = 1; pos <= rec->linkList.numItems; ++pos) {
      auto* l = dynamic_cast<KLVLinkSubItem*>(rec->linkList.item(pos));
      EXPECT_NE(l, nullptr) << "links are link sub-records";
      if (l && !(l->flags & RECFLAG_DELETED)) out.push_back(static_cast<unsigned long>(l->linkedRecNum.value));
    }
    return out;
  }
};

using Numbers = std::vector<unsigned long>;

// Gathers what has been shown since the last clearShownMessages(), so a test that compares the
// whole list has to clear it just before the step it checks.
std::vector<std::string> MessageTexts() {
  std::vector<std::string> out;
  for (const auto& m : ITesting::shownMessages()) out.push_back(m.text.c_str());
  return out;
}

class RefuseSave : public KLVSaveHook {
public:
  // The code returned here is what save() hands back to its caller when the hook sits on the
  // record being saved.
  int beforeSave(KLVRec*, int) override { return RC_SAVE_REFUSED; }
  int afterSave(KLVRec*, KLVRec*, int) override { return 0; }
};

// The records that open item windows show.
std::vector<KLVItem*> gWindows;
// Stands in for the lookup of open windows through FindRecInOpenItemWindowFPtr. gWindows does not
// own its records, so a test must reset both globals before deleting them, or later saves would
// search freed objects.
KLVRec* ShownInWindow(unsigned long n) {
  for (KLVItem* rec : gWindows)
    if (rec->recNum == n) return rec;
  return nullptr;
}

}  // namespace

TEST(Links, MirrorWrittenOnceAndRemovedWhenTheItemIsDeleted) {
  LinksDir dir;
  unsigned long a = dir.newRecord(), b = dir.newRecord(), c = dir.newRecord();
  // One save of a has to write a mirror into two other records. The relationship is given so that
  // its absence from the mirror can be checked.
  dir.link(a, {b, c}, "employer");
  EXPECT_EQ(dir.storedLinks(a), (Numbers{b, c}));
  EXPECT_EQ(dir.storedLinks(b), (Numbers{a}));
  EXPECT_EQ(dir.storedLinks(c), (Numbers{a}));
  KLVItem* mirrorHolder = dir.load(b);
  EXPECT_EQ(std::string(mirrorHolder->linkList.item(1)->getField(LINK_RELATIONSHIP_FIELD, 0, 0).c_str()), "")
      << "a mirror carries no relationship";
  delete mirrorHolder;

  // Read again, the links count as mirrored: saving again writes nothing.
  KLVItem* rec = dir.load(a);
  EXPECT_EQ(rec->save(), RC_OK);
  // A second mirror would show here as {a, a}, since liveLinks() keeps duplicates.
  EXPECT_EQ(dir.storedLinks(b), (Numbers{a}));

  EXPECT_EQ(rec->deleteAndSave(), RC_OK);
  delete rec;
  EXPECT_EQ(dir.storedLinks(b), Numbers{});
  EXPECT_EQ(dir.storedLinks(c), Numbers{});
  // The deleted item keeps its own links in its body.
  KLVRec* stored = dir.general->prototypeRec->newRec(DBCMD_RECNUM, a, nullptr, DBFLAG_ALLOW_DELETED, nullptr, 0);
  // The read passes DBFLAG_ALLOW_DELETED because the record is deleted by now.
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(LinksDir::liveLinks(static_cast<KLVItem*>(stored)), (Numbers{b, c}));
  delete stored;
}

TEST(Links, RemovingALinkFollowsItsMark) {
  LinksDir dir;
  unsigned long a = dir.newRecord(), b = dir.newRecord(), c = dir.newRecord();
  dir.link(a, {b});
  KLVItem* rec = dir.load(a);
  // A mirrored link keeps its duty: the save removes the mirror. A link never
  // mirrored has none: the save does nothing in c.
  EXPECT_EQ(rec->addLink(c, 1, "", 1), RC_OK);
  // Marks the link to b as deleted but leaves it in the list. The mirror in b stays until rec is
  // saved.
  EXPECT_EQ(UpdateLinkFlagGivenRecNum(&rec->linkList, b, 1), RC_OK);
  EXPECT_EQ(UpdateLinkFlagGivenRecNum(&rec->linkList, c, 1), RC_OK);
  EXPECT_EQ(UpdateLinkFlagGivenRecNum(&rec->linkList, b, 1), RC_NOT_FOUND) << "only live links count";
  EXPECT_EQ(rec->linkList.findLink(b), nullptr);
  EXPECT_EQ(rec->save(), RC_OK);
  delete rec;
  // storedLinks() leaves out marked links, so this shows that no live link remains, not whether
  // the marked ones were dropped from the stored body.
  EXPECT_EQ(dir.storedLinks(a), Numbers{});
  EXPECT_EQ(dir.storedLinks(b), Numbers{});
  EXPECT_EQ(dir.storedLinks(c), Numbers{});
}

TEST(Links, RefusedLinks) {
  LinksDir dir;
  unsigned long a = dir.newRecord(), b = dir.newRecord();
  const std::string selfText = "An attempt to link a record to itself has been made.  The link will not be added.";
  const std::string twiceText =
      "An attempt to link the same record twice has been made.  The 2nd link will not be added.";
  struct Case {
    const char* label;
    // Brings the freshly loaded record to the state the case needs before the one addLink() call
    // under test.
    std::function<void(KLVItem*)> setup;
    unsigned long target;
    int refuseDuplicate;
    int expected;
    std::string message;   // empty: none shown
  };
  const std::vector<Case> cases = {
      {"a link to itself", [](KLVItem*) {}, a, 0, RC_FAILED, selfText},
      {"a second link, refused", [&](KLVItem* r) { r->addLink(b, 1, "", 0); }, b, 1, RC_FAILED, twiceText},
      {"a second link, allowed", [&](KLVItem* r) { r->addLink(b, 1, "", 0); }, b, 0, RC_OK, ""},
      {"a 256th link",
       [](KLVItem* r) {
         // Fills the list with numbers 100 to 354, which makes 255 entries, so the link to b would
         // be the 256th. These entries go away with rec, which is not saved.
         for (int i = 0; i < 255; ++i) r->addLinkEntry(100 + i, "");
       },
       b, 0, RC_FAILED, "A record holds at most 255 links.  The link will not be added."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case loads a again and deletes it unsaved, so links added by one case do not reach the
    // next.
    KLVItem* rec = dir.load(a);
    c.setup(rec);
    // Counted after the setup, so the difference comes from the tested call alone: the allowed
    // second link goes from 1 to 2, the refused 256th stays at 255.
    const int before = rec->linkList.numItems;
    // Cleared after the setup, so messages from preparing the record are not taken for the result.
    ITesting::clearShownMessages();
    EXPECT_EQ(rec->addLink(c.target, 1, "", c.refuseDuplicate), c.expected);
    EXPECT_EQ(rec->linkList.numItems, before + (c.expected == RC_OK ? 1 : 0));
    EXPECT_EQ(MessageTexts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    delete rec;
  }

  // Two links to one record give it two mirrors.
  KLVItem* rec = dir.load(a);
  // The stored record still has no links here, since the cases above saved nothing. The last
  // argument is 0 so that the second link is accepted.
  rec->addLink(b, 1, "", 0);
  rec->addLink(b, 1, "", 0);
  EXPECT_EQ(rec->save(), RC_OK);
  delete rec;
  EXPECT_EQ(dir.storedLinks(b), (Numbers{a, a}));
}

TEST(Links, CopySavedAsNewMirrorsEveryLink) {
  LinksDir dir;
  unsigned long a = dir.newRecord(), b = dir.newRecord();
  dir.link(a, {b});
  KLVItem* original = dir.load(a);
  auto* copy = static_cast<KLVItem*>(original->copyRec(0));
  ASSERT_NE(copy, nullptr);
  // The original's link is mirrored already, but the copy's is not: b must also point to the
  // copy's new number, so this save adds a second mirror.
  EXPECT_EQ(copy->save(), RC_OK);
  ASSERT_NE(copy->recNum, a);
  EXPECT_EQ(dir.storedLinks(b), (Numbers{a, copy->recNum}));
  EXPECT_EQ(original->save(), RC_OK);
  EXPECT_EQ(dir.storedLinks(b), (Numbers{a, copy->recNum})) << "the original's links were mirrored already";
  delete copy;
  delete original;
}

TEST(Links, ARefusedSaveLeavesTheLinkedRecordsAlone) {
  LinksDir dir;
  unsigned long b = dir.newRecord();
  KLVItem* rec = dir.def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
  rec->addLink(b, 1, "", 1);
  rec->saveHooks = new RefuseSave;
  // The refusal must come before mirrors are written; otherwise b would point to a record that was
  // not stored.
  EXPECT_EQ(rec->save(), RC_SAVE_REFUSED);
  EXPECT_EQ(dir.storedLinks(b), Numbers{});
  delete rec;
}

// The linked record shown in a window gets the mirror in that window's object;
// a mirror whose save is refused is not counted and is tried again.
TEST(Links, MirrorIntoTheRecordOfAWindow) {
  LinksDir dir;
  unsigned long a = dir.newRecord(), b = dir.newRecord();
  KLVItem* gShown = dir.general->getItem(b, nullptr, 1, 1);
  ASSERT_NE(gShown, nullptr);
  gWindows = {gShown};
  FindRecInOpenItemWindowFPtr = ShownInWindow;
  auto* refuse = new RefuseSave;
  // The hook sits on the linked record, not on the one being saved, so it is the mirror's save
  // that is refused.
  gShown->saveHooks = refuse;

  KLVItem* rec = dir.load(a);
  rec->addLink(b, 1, "", 1);
  // A refused mirror does not fail the owner's save: a is stored with its link, and the mirror is
  // left owing.
  EXPECT_EQ(rec->save(), RC_OK);
  EXPECT_EQ(dir.storedLinks(b), Numbers{});
  EXPECT_EQ(LinksDir::liveLinks(gShown), Numbers{}) << "the refused mirror is taken back";

  // The hook is detached before it is deleted, so that gShown does not call a freed object during
  // the next save.
  gShown->saveHooks = nullptr;
  delete refuse;
  // No link is added again: the one from before still counts as not mirrored, and that makes this
  // save retry it. The save after it finds the link mirrored and adds nothing.
  EXPECT_EQ(rec->save(), RC_OK);
  EXPECT_EQ(LinksDir::liveLinks(gShown), (Numbers{a}));
  EXPECT_EQ(dir.storedLinks(b), (Numbers{a}));
  EXPECT_EQ(rec->save(), RC_OK);
  EXPECT_EQ(LinksDir::liveLinks(gShown), (Numbers{a}));

  // Both globals are reset before gShown is deleted, because later tests share them.
  FindRecInOpenItemWindowFPtr = nullptr;
  gWindows.clear();
  delete gShown;
  delete rec;
}

// Two shown records, each with a new link to the other: one save settles both.
TEST(Links, TwoWindowsLinkingEachOther) {
  LinksDir dir;
  unsigned long a = dir.newRecord(), b = dir.newRecord();
  KLVItem* shownA = dir.general->getItem(a, nullptr, 1, 1);
  KLVItem* shownB = dir.general->getItem(b, nullptr, 1, 1);
  gWindows = {shownA, shownB};
  FindRecInOpenItemWindowFPtr = ShownInWindow;
  shownA->addLink(b, 1, "", 1);
  shownB->addLink(a, 1, "", 1);
  // Saving A puts a mirror into the shown B, and B's own new link is settled in the same run. Each
  // record ends with two links to the other: its own and the mirror of the other's.
  EXPECT_EQ(shownA->save(), RC_OK);
  FindRecInOpenItemWindowFPtr = nullptr;
  gWindows.clear();
  EXPECT_EQ(dir.storedLinks(a), (Numbers{b, b}));
  EXPECT_EQ(dir.storedLinks(b), (Numbers{a, a}));
  delete shownA;
  delete shownB;
}

TEST(Links, ALinkedRecordThatCannotBeLoadedIsTriedAgain) {
  LinksDir dir;
  unsigned long a = dir.newRecord(), b = dir.newRecord();
  // This object is kept after the deletion because the same one is used to undelete b further
  // down.
  KLVItem* gone = dir.load(b);
  EXPECT_EQ(gone->deleteAndSave(), RC_OK);

  KLVItem* rec = dir.load(a);
  rec->addLink(b, 1, "", 1);
  ITesting::clearShownMessages();
  // The save succeeds with a message, and the link stays in rec without a mirror, so the later
  // save can try again.
  EXPECT_EQ(rec->save(), RC_OK);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The linked record (rec# " + std::to_string(b) +
                                                     ") can not be loaded.  It is either deleted or in use by "
                                                     "another user.  The link will not be added."});
  EXPECT_EQ(gone->undeleteAndSave(), RC_OK);
  delete gone;
  ITesting::clearShownMessages();
  EXPECT_EQ(rec->save(), RC_OK);
  EXPECT_TRUE(ITesting::shownMessages().empty());
  EXPECT_EQ(dir.storedLinks(b), (Numbers{a}));
  delete rec;
}

TEST(Links, LinkedRecordsWalkedByType) {
  LinksDir dir;
  unsigned long book = DefineBookType(dir);
  unsigned long a = dir.newRecord();
  // The two types alternate in the list (r1, b1, r2, b2), so a walk by type has to pass over a
  // record of the other type in either direction.
  unsigned long r1 = dir.newRecord(), b1 = dir.newRecord(book), r2 = dir.newRecord(), b2 = dir.newRecord(book);
  unsigned long lone = dir.newRecord();
  dir.link(a, {r1, b1, r2, b2});
  KLVItem* rec = dir.load(a);

  struct Step {
    ItemCmd cmd;
    bool fromLast;           // go on from the link of the step before
    // 0 accepts a linked record of whatever type.
    unsigned long type;
    unsigned long expected;  // 0: none
  };
  // Traced for books forwards: the first step passes r1 and gives b1, the next passes r2 and gives
  // b2, and the last runs off the end and gives none.
  const std::vector<std::pair<const char*, std::vector<Step>>> walks = {
      {"books forwards", {{firstItem, false, book, b1}, {nextItem, true, book, b2}, {nextItem, true, book, 0}}},
      {"any backwards", {{lastItem, false, 0, b2}, {prevItem, true, 0, r2}, {prevItem, true, 0, b1}}},
      {"reserved backwards", {{lastItem, false, RESERVED_ITEM_TYPE, r2}, {prevItem, true, RESERVED_ITEM_TYPE, r1}}},
      {"a type none has", {{firstItem, false, INDEX_ITEM_TYPE, 0}}},
  };
  for (const auto& [label, steps] : walks) {
    SCOPED_TRACE(label);
    KLVLinkSubItem* link = nullptr;
    for (const Step& s : steps) {
      // link is both input and output: nextItem and prevItem go on from it, and the call moves it
      // to the link found or sets it to null at the end. The returned record is the caller's to
      // delete.
      KLVItem* found = rec->linkList.getLinkedItem(s.cmd, &link, s.type);
      EXPECT_EQ(found ? found->recNum : 0, s.expected);
      if (found) {
        EXPECT_EQ(static_cast<unsigned long>(link->linkedRecNum.value), s.expected);
      }
      else EXPECT_EQ(link, nullptr);
      delete found;
    }
  }
  KLVItem* firstBook = rec->linkList.findLinkedRecGivenRecType(book);
  ASSERT_NE(firstBook, nullptr);
  EXPECT_EQ(firstBook->recNum, b1);
  delete firstBook;
  EXPECT_EQ(rec->linkList.findLinkedRecGivenRecType(INDEX_ITEM_TYPE), nullptr);

  KLVItem* single = dir.load(lone);
  // A pointer that is not null, so the test can tell that the call overwrote it. It must not be
  // dereferenced.
  KLVLinkSubItem* link = reinterpret_cast<KLVLinkSubItem*>(1);
  EXPECT_EQ(single->linkList.getLinkedItem(firstItem, &link, 0), nullptr);
  EXPECT_EQ(link, nullptr) << "no links: the link is set to none";
  delete single;

  // A linked record that cannot be loaded: the walk stops with a message and
  // keeps the link; the search by type skips it.
  KLVItem* gone = dir.load(b1);
  // rec was loaded earlier and still lists b1, which gives the walk a link whose record cannot be
  // loaded.
  EXPECT_EQ(gone->deleteAndSave(), RC_OK);
  delete gone;
  ITesting::clearShownMessages();
  link = nullptr;
  KLVItem* first = rec->linkList.getLinkedItem(firstItem, &link, 0);
  ASSERT_NE(first, nullptr);
  delete first;
  KLVLinkSubItem* kept = link;
  // The next link is b1's, so the call returns null but leaves link on r1's. A null record with a
  // link that is not null therefore means a failed load, while both null means the end of the
  // list.
  EXPECT_EQ(rec->linkList.getLinkedItem(nextItem, &link, 0), nullptr);
  EXPECT_EQ(link, kept);
  const std::string a_ = std::to_string(a), b_ = std::to_string(b1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Data may be inconsistent.  Rec#" + a_ + " has a link to rec#" +
                                                     b_ + " but this rec can't be loaded (it may be locked or "
                                                     "deleted).  To fix, be sure the rec is not being used by "
                                                     "another user then undelete rec#" + b_ + " if it is deleted."});
  ITesting::clearShownMessages();
  KLVItem* second = rec->linkList.findLinkedRecGivenRecType(book);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->recNum, b2);
  delete second;
  EXPECT_EQ(ITesting::shownMessages().size(), 1u) << "the deleted book is reported and skipped";
  delete rec;
}

TEST(Links, BrowseHandlerLinksSavedRecordsAndUnlinksDeletedOnes) {
  LinksDir dir;
  unsigned long a = dir.newRecord(), linked = dir.newRecord(), other = dir.newRecord();
  dir.link(a, {linked});
  KLVItem* parent = dir.load(a);
  KLVItemTypeSearch search(0, 0);
  // The handler works on the parent and search given here, so its effects are checked directly in
  // parent's link list and in search.recNumList.
  ALinkBrowseHandler handler(nullptr, parent, &search);

  KLVItem* fresh = dir.def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
  ASSERT_EQ(fresh->save(), RC_OK);
  const unsigned long made = fresh->recNum;
  EXPECT_EQ(handler.afterSave(fresh, 0, 1), RC_OK);
  KLVItem* shown = dir.load(linked);
  EXPECT_EQ(handler.afterSave(shown, 0, 0), RC_OK) << "linked already: nothing changes";
  KLVItem* unlinked = dir.load(other);
  EXPECT_EQ(handler.afterSave(unlinked, 0, 0), RC_OK);
  EXPECT_EQ(LinksDir::liveLinks(parent), (Numbers{linked, made, other}));
  // Three records went through the handler, but the one linked already is not added to the search.
  // This list is indexed from 0, unlike linkList.item().
  ASSERT_EQ(search.recNumList.numItems, 2);
  EXPECT_EQ(search.recNumList[0], static_cast<int32_t>(made));
  EXPECT_EQ(search.recNumList[1], static_cast<int32_t>(other));

  EXPECT_EQ(shown->deleteAndSave(), RC_OK);
  // The same call that added links now takes one away, because the record it is given has been
  // deleted.
  EXPECT_EQ(handler.afterSave(shown, 0, 0), RC_OK);
  EXPECT_EQ(LinksDir::liveLinks(parent), (Numbers{made, other}));
  ITesting::clearShownMessages();
  // Until this save the handler's changes are in the parent object; here the links are stored and
  // the mirrors written into made and other.
  EXPECT_EQ(parent->save(), RC_OK);
  EXPECT_TRUE(ITesting::shownMessages().empty()) << "the deleted record is not looked for";
  EXPECT_EQ(dir.storedLinks(a), (Numbers{made, other}));
  EXPECT_EQ(dir.storedLinks(made), (Numbers{a}));
  EXPECT_EQ(dir.storedLinks(other), (Numbers{a}));
  delete fresh;
  delete shown;
  delete unlinked;
  delete parent;
}

TEST(Links, RoundTripAcrossAReload) {
  std::string path;
  unsigned long a = 0, b = 0;
  {
    LinksDir dir;
    // The first directory must outlive its object, because the second LinksDir opens the same path
    // after this block has ended.
    dir.keep = true;
    path = dir.path;
    a = dir.newRecord();
    b = dir.newRecord();
    dir.link(a, {b}, "partner");
  }
  {
    LinksDir dir(path);
    EXPECT_EQ(dir.storedLinks(b), (Numbers{a}));
    KLVItem* rec = dir.load(a);
    // Fatal on purpose, as the next check reads item 1 without testing that it exists.
    ASSERT_EQ(LinksDir::liveLinks(rec), (Numbers{b}));
    EXPECT_EQ(std::string(rec->linkList.item(1)->getField(LINK_RELATIONSHIP_FIELD, 0, 0).c_str()), "partner");
    EXPECT_EQ(rec->save(), RC_OK);
    delete rec;
    EXPECT_EQ(dir.storedLinks(b), (Numbers{a})) << "links read back count as mirrored";
  }
  std::error_code ec;
  // The overload with an error code does not throw, so a failed cleanup does not fail the test.
  std::filesystem::remove_all(path, ec);
}

TEST(Links, ARecordWindowShowsALinkThroughTheLinkView) {
  LinksDir dir;
  const unsigned long a = dir.newRecord(), b = dir.newRecord(), c = dir.newRecord();
  dir.link(a, {b, c});
  KLVItem* rec = dir.load(a);
  ASSERT_NE(rec, nullptr);
  // Positions start at 1, so item 2 is the link to c. It belongs to rec's list and must not be
  // deleted here.
  KLVRec* link = rec->linkList.item(2);
  ASSERT_NE(link, nullptr);
  std::unique_ptr<KLVRecBrowse> window = itemviewtest::OpenRecordWindow(link, nullptr, ISize(500, 160));
  auto* view = dynamic_cast<ALinkView*>(window->currentView());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->linkedRecNumField, nullptr);
  EXPECT_EQ(view->linkedRecNumField->text().std(), std::to_string(c));
  EXPECT_TRUE(ITesting::writePicture(*window, IString(itemviewtest::PicturePath("link-view.png"))));
  // The field reads back into the link's number.
  view->linkedRecNumField->setText(IString(std::to_string(b)));
  // Changing the text does not by itself update the record; this call carries the window's
  // contents into link, whose number goes from c to b.
  KLVRecPresenter::of(link).loadRecFromDisplay(link, window.get());
  EXPECT_EQ(static_cast<unsigned long>(static_cast<KLVLinkSubItem*>(link)->linkedRecNum.value), b);
  // The window goes first, because the link it shows is freed along with rec.
  window.reset();
  delete rec;
}
