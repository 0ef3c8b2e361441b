// Record functions: loading into the slots, numbering of new records, saving,
// stand-ins for deleted records, look-ups by name and field, and messages.
#include <gtest/gtest.h>
#include <fstream>
#include "impexp_fixture.h"
#include "klvitemsearch.h"
#include "viewitem.h"

namespace {

using namespace impexptest;

using Records = ScriptRun;

// Drives the script-level record functions through the slots they share: a new or loaded record
// goes into "Cur", the one before it moves to "Prev", and field edits, links and saves work on
// what is held there. The numbers returned by saves are compared with the record count, and
// look-ups by name, type or field must lead back to them. Refused calls are judged by return value
// and messages. Reading the messages empties the list, so some tests read it once just to start
// afresh.
TEST_F(Records, EachSetNewAndSaveTakesTheNextNumber) {
  // As the module builders do: a view saved by code makes no definition of its own.
  SetAutoLinkAndScaling("OFF");
  // The database may already hold records, so the expected numbers are counted from n instead of
  // from 1.
  const unsigned long n = NumRecs(g, "");
  EXPECT_EQ(NumRecs(g, "View"), n);
  EXPECT_EQ(NumRecs(g, "Type"), n);
  EXPECT_EQ(NumRecs(g, "In"), n);   // no input database: the item database
  EXPECT_EQ(SetNewIndex(g, "Names", 0, 1), RC_OK);
  EXPECT_EQ(SaveRec(g, ""), n + 1);
  EXPECT_EQ(SetNewReport(g, "List", I(800), I(600), I(0), "", I(0), I(0)), RC_OK);
  EXPECT_EQ(SaveRec(g, ""), n + 2);
  EXPECT_EQ(SetNewView(g, "Form", I(400), I(300), I(0), "", I(1)), RC_OK);
  EXPECT_EQ(SaveRec(g, ""), n + 3);
  EXPECT_EQ(SetNewDef(g, "Thing", I(static_cast<long>(n + 3)), "thing.ico", I(0), I(0)), RC_OK);
  EXPECT_EQ(SaveRec(g, ""), n + 4);
  EXPECT_EQ(NumRecs(g, ""), n + 4);
  // Names are matched without regard to case but within one item type: "Form" exists as a view, so
  // asking for a report of that name gives 0.
  EXPECT_EQ(FindRecNumGivenName(g, VIEW_ITEM_TYPE, "FORM", 0), n + 3);
  EXPECT_EQ(FindRecNumGivenName(g, ITEMDEF_ITEM_TYPE, "thing", 0), n + 4);
  EXPECT_EQ(FindRecNumGivenName(g, REPORT_ITEM_TYPE, "Form", 0), 0u);
  EXPECT_TRUE(messages().empty());
  // The switch sets static state that outlives this test, so it is turned on again for those that
  // follow.
  SetAutoLinkAndScaling("ON");
}

TEST_F(Records, GetRecWalksTheSearchAndEmptiesCurPastTheEnd) {
  const unsigned long type = definePerson();
  unsigned long a = addPerson("Ames", "Ann"), b = addPerson("Bell", "Bo");
  KLVItemSearch search(0, type, "", nullptr, 0);
  // GetRec takes its "First", "Next" and "Last" from this search, a local object that has to
  // outlive the calls below.
  globals->search = &search;
  EXPECT_EQ(GetRec(g, g->status, "first", 0, 0), a);
  EXPECT_EQ(GetRec(g, g->status, "Next", 0, 0), b);
  EXPECT_EQ(globals->prevRec->recNum, a);
  EXPECT_EQ(GetRec(g, g->status, "NEXT", 0, 0), 0u);
  EXPECT_EQ(globals->curRec, nullptr);
  EXPECT_EQ(globals->prevRec->recNum, b);
  // Into "Temp": past the end it is "Cur" that empties.
  EXPECT_EQ(GetRec(g, g->status, "Last", 0, 1), b);
  GetRec(g, g->status, "First", 0, 0);
  // "Next" goes on from the b held in "Temp", not from the a just loaded into "Cur". Nothing
  // follows b, so the result is 0.
  EXPECT_EQ(GetRec(g, g->status, "Next", 0, 1), 0u);
  EXPECT_EQ(globals->curRec, nullptr);
  ASSERT_NE(globals->tempRec, nullptr);
  EXPECT_EQ(globals->tempRec->recNum, b);
  EXPECT_TRUE(messages().empty());
}

TEST_F(Records, GetRecByNumberAndItsArgumentMessage) {
  const unsigned long type = definePerson();
  unsigned long a = addPerson("Ames", "Ann");
  // "0" and a type: a new empty record, saved at the end.
  EXPECT_EQ(GetRec(g, g->status, "0", type, 0), 0u);
  // The 0 returned above is no failure: a new record has no number until it is saved, so the slot
  // itself has to be checked.
  ASSERT_NE(globals->curRec, nullptr);
  EXPECT_EQ(globals->curRec->recType(), type);
  const unsigned long next = NumRecs(g, "") + 1;
  EXPECT_EQ(SaveRec(g, ""), next);
  // Text that begins with the number: the message, then the record.
  EXPECT_EQ(GetRec(g, g->status, (std::to_string(a) + "x").c_str(), 0, 0), a);
  auto shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "The argument to GetRec ('" + std::to_string(a) + "x') is not a valid command or record number.");
  EXPECT_EQ(globals->curRec->getField(LAST_NAME, 0, 0), "Ames");
}

TEST_F(Records, ADeletedRecordGetsABlankStandInAndADamagedOneDoesNot) {
  const unsigned long type = definePerson();
  unsigned long deleted = addPerson("Gone", "G"), damaged = addPerson("Kept", "K");
  GetRecByNum(g, deleted, 0, 0);
  ASSERT_EQ(globals->curRec->deleteAndSave(), RC_OK);

  EXPECT_EQ(GetRecByNum(g, deleted, type, 0), deleted);
  ASSERT_NE(globals->curRec, nullptr);
  EXPECT_TRUE(globals->curRec->flags & RECFLAG_DELETED);
  EXPECT_EQ(globals->curRec->recType(), type);
  EXPECT_EQ(globals->curRec->getField(LAST_NAME, 0, 0), "");

  // A slot whose body lies outside the body file cannot be read: no blank.
  const unsigned long offset = dir->db->slotOffset(damaged);
  // The slot is emptied by hand so that the later null check says something about the new load.
  // Without the reset it would keep a pointer to freed memory.
  delete globals->curRec;
  globals->curRec = nullptr;
  {
    // Opening for both input and output keeps the file's contents, where output alone would
    // truncate it. The block closes the stream, and so flushes the bytes, before the engine reads
    // again.
    std::fstream f("item.db", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset + 5));
    const char far[4] = {'\x00', '\x00', '\x00', '\x70'};
    f.write(far, 4);
  }
  // Written behind the engine's back: it goes by the file once it forgets the
  // slots it kept.
  dir->db->file.dropKeptBlocks();
  // Drops what was reported so far, so that the last check counts only messages of the failing
  // load.
  messages();
  EXPECT_EQ(GetRecByNum(g, damaged, 0, 0), 0u);
  EXPECT_EQ(globals->curRec, nullptr);
  EXPECT_FALSE(messages().empty());
}

TEST_F(Records, SaveRecArgumentsAndARefusedSave) {
  const unsigned long type = definePerson();
  unsigned long a = addPerson("Ames", "Ann");
  EXPECT_EQ(SaveRec(g, "abc"), 0u);
  auto shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "The 1st argument to SaveRec ('abc') must be \"PrevRecNum\" or a valid number.");

  // "PrevRecNum": a new record written over the one in "Prev".
  GetRecByNum(g, a, 0, 0);
  // Loading the empty record moves a into "Prev", and that gives "PrevRecNum" its number when the
  // save follows.
  GetRec(g, g->status, "0", type, 0);
  SetField(g, LAST_NAME, "Zed", "", "");
  EXPECT_EQ(SaveRec(g, "prevrecnum"), a);
  KLVItem* stored = load(a);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->getField(LAST_NAME, 0, 0), "Zed");
  // The loaded copy belongs to the caller.
  delete stored;

  struct Refuse : KLVSaveHook {
    int beforeSave(KLVRec*, int) override { return RC_SAVE_REFUSED; }
    int afterSave(KLVRec*, KLVRec*, int) override { return 0; }
  };
  GetRec(g, g->status, "0", type, 0);
  globals->curRec->saveHooks = new Refuse;
  const unsigned long n = NumRecs(g, "");
  // With the hook in place both ways of saving return 0, and the record count shows that no number
  // was used up.
  EXPECT_EQ(SaveRec(g, ""), 0u);
  EXPECT_EQ(SaveRecToOutputDb(g, 0, nullptr), 0u);
  EXPECT_EQ(NumRecs(g, ""), n);
}

TEST_F(Records, SetFieldConvertsByKindAndRefusesAWrongFieldType) {
  const unsigned long type = definePerson();
  GetRec(g, g->status, "0", type, 0);
  // A kind that is not known, like "anything", is taken as text.
  EXPECT_EQ(SetField(g, FIRST_NAME, "Ann", "anything", ""), RC_OK);
  EXPECT_EQ(globals->curRec->getField(FIRST_NAME, 0, 0), "Ann");
  GetSubRec(g, PHONES, 0, "");
  // Conversion skips leading blanks and stops at the first character that is no digit, so "  -7x"
  // becomes -7. The last argument sends the value to the sub-record instead of "Cur".
  EXPECT_EQ(SetField(g, PHONE_KIND, "  -7x", "INT", "subrec"), RC_OK);
  EXPECT_EQ(globals->subRec->getField(PHONE_KIND, 0, 0), "-7");
  messages();
  // First Name is a text field and takes no integer, and Person has no field 99. Each refusal
  // gives one message.
  EXPECT_EQ(SetField(g, FIRST_NAME, "3", "Int", ""), RC_FAILED);
  EXPECT_EQ(SetField(g, 99, "3", "", ""), RC_FAILED);
  EXPECT_EQ(messages().size(), 2u);
}

TEST_F(Records, FindOrAddCreatesOnceAndLinksAreAdded) {
  const unsigned long type = definePerson();
  unsigned long first = FindOrAddRecGivenField(g, "Cole", type, LAST_NAME);
  ASSERT_NE(first, 0u);
  // The first call saved a record for "Cole", so this one finds it and returns the same number.
  // Empty text neither finds nor adds.
  EXPECT_EQ(FindOrAddRecGivenField(g, "Cole", type, LAST_NAME), first);
  EXPECT_EQ(FindOrAddRecGivenField(g, "", type, LAST_NAME), 0u);
  unsigned long other = addPerson("Dahl", "D");
  // AddLink works on the record in "Cur", so the one that is to get the link is loaded first.
  GetRecByNum(g, other, 0, 0);
  EXPECT_EQ(AddLink(g, first, 0), RC_OK);
  EXPECT_EQ(AddLink(g, other, 0), RC_FAILED);   // to itself: the link list's message
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(GetTypeGivenName("PERSON"), type);
  EXPECT_EQ(GetTypeGivenName("Nobody"), 0u);
}

TEST_F(Records, DisplayMessageAnswers) {
  // The answers are used up in this order, one for each of the three "CHOICE" questions.
  ITesting::queueResponses({IMessageBox::no, IMessageBox::yes, IMessageBox::cancel});
  EXPECT_EQ(DisplayMessage(g, "Go on?", "CHOICE"), "NO");
  EXPECT_EQ(DisplayMessage(g, "Go on?", "CHOICE"), "YES");
  EXPECT_EQ(DisplayMessage(g, "Go on?", "CHOICE"), "CANCEL");
  // The kind is compared with case: lower-case "choice" shows a plain notice and returns "OK". The
  // "%s" must come through as text, not as a format.
  EXPECT_EQ(DisplayMessage(g, "Done 100%s", "choice"), "OK");
  auto shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[3].text, "Done 100%s");
  EXPECT_EQ(shown[3].style, KLVStyle::notice.asUnsignedLong());
}

TEST_F(Records, AutoLinkAndScalingSwitch) {
  SetAutoLinkAndScaling("off");
  EXPECT_EQ(AItemViewItem::disableAutoLink, 1);
  EXPECT_EQ(KLVSystemInfo::isScalingEnabled(), 0);
  // Empty text switches both settings on again, which also leaves them on for later tests.
  SetAutoLinkAndScaling("");
  EXPECT_EQ(AItemViewItem::disableAutoLink, 0);
  EXPECT_NE(KLVSystemInfo::isScalingEnabled(), 0);
}

}  // namespace
