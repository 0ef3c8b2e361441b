// The record browse window over a real item.db: navigation, saving (a new
// record gives a fresh one), the question on leaving a changed record, deleting
// and undeleting, copying, read-only records, the record-number search window,
// Ctrl+S over an invalid field, the record search dialog, and a picture.
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include "idll.h"
#include "indextest.h"
#include "klvdbsearchdlg.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvvdb.h"
#include "../../klvprog/tests/recedit_fixtures.h"
#include "klvproginit.h"
#include "testing.h"
#include "picturepath.h"

using RecEditTest::FormView;
using RecEditTest::Row;

namespace {
// Field numbers start at 1, as setField() takes them, so numFields, equal to notes, is also the
// count: 7. A field added after notes has to move numFields with it and needs an entry in the
// names and types arrays of SetUp().
enum Field : unsigned long { name = 1, company, phone, birthday, balance, active, notes, numFields = notes };

// The stored record of these tests. Its factory methods all make another ItemRec on the same
// table, so the records the window asks for also obey the two failure switches below.
class ItemRec : public KLVVDbRec {
public:
  // A null definition leaves the record without fields. SetUp() needs that for the prototype,
  // which must exist before the definition that is built around it.
  ItemRec(KLVRecDef* def, KLVDb* table) {
    db = table;
    if (def) setItemDefAndInitItem(def);
  }
  KLVRec* newEmptyRec() override { return new ItemRec(nullptr, db); }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new ItemRec(recDef, db); }
  KLVRec* makeRecordOfType(unsigned long, unsigned int) override { return new ItemRec(recDef, db); }
  KLVRec* getItem(ItemCmd, int) override { return new ItemRec(recDef, db); }
  // The switch returns before the base class is reached, so a failed save leaves the table as it
  // was.
  int save() override { return failSave ? RC_WRITE_FAILED : KLVVDbRec::save(); }
  KLVRec* copyRec(int flag) override { return failCopy ? nullptr : KLVVDbRec::copyRec(flag); }

  // The cast is unchecked, so this is for the string fields alone: name, company, phone and notes.
  // Birthday, balance and active are reached through fieldData() with a cast to their own class.
  KLVString& text(Field f) { return *static_cast<KLVString*>(fieldData(f)); }

  // Static, so that a test can make a save fail on records the window creates for itself. SetUp()
  // clears both switches, because a test may end with one still set.
  static inline int failSave = 0;
  static inline int failCopy = 0;
};

class TestProgram : public KLVProgram {
public:
  int showProductInfo(int) override { return 0; }
};

// The texts of the messages shown since the last clearShownMessages(). They add up over a test, so
// an unchanged count after a further command means that it showed nothing.
std::vector<IString> messages() {
  std::vector<IString> out;
  for (auto& m : ITesting::shownMessages()) out.push_back(m.text);
  return out;
}

std::string picturePath(const char* file) {
  return TestPicturePath(file);
}

// item.db in a scratch directory with three stored records, and a record
// browse window on the first through a form view.
class ItemDbTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Both current programs are remembered before the two init calls below replace them;
    // TearDown() puts them back.
    previousProgram_ = KLVGetProgram();
    previousDbProgram_ = KLVDbProgram();
    // With automatic saving off, leaving a changed record asks the user. The test of automatic
    // saving turns it on for itself.
    program_.setAutoSave(0);
    KLVProgInit(&program_, 0);
    KLVDbInit(&program_);
    ItemRec::failSave = ItemRec::failCopy = 0;
    ITesting::clearShownMessages();
    ITesting::clearShownModals();
    ITesting::queueResponses({});
    table = std::make_unique<KLVVDb>(dir.file("item.db").c_str(), KLVFile::openCreate);
    // The prototype comes first because the definition's constructor takes it; it has no fields of
    // its own.
    proto = new ItemRec(nullptr, table.get());
    def = new KLVRecDef(nullptr, 40, proto, numFields, 0, "", "Contact");
    const char* names[] = {"Name", "Company", "Phone", "Birthday", "Balance", "Active", "Notes"};
    // Runs parallel to names and to the Field enum: index 3 is the date and belongs to field 4,
    // birthday.
    int types[] = {FIELD_TYPE_STRING, FIELD_TYPE_STRING, FIELD_TYPE_STRING, FIELD_TYPE_DATE,
                   FIELD_TYPE_MONEY,  FIELD_TYPE_INT,    FIELD_TYPE_STRING};
    for (int i = 0; i < static_cast<int>(numFields); ++i)
      def->setField(i + 1, nullptr, types[i], 1, 0, types[i] == FIELD_TYPE_DATE ? 1 : 0, 0, names[i], 0);
    def->finishInit(0);
    // Saved in this order into an empty table, they become records 1, 2 and 3. The tests rely on
    // these numbers and on the next new record being 4.
    for (const char* n : {"Ada Lovelace", "Charles Babbage", "Grace Hopper"}) {
      ItemRec r(def, table.get());
      r.text(name) = n;
      r.text(company) = "Analytical Engines";
      ASSERT_EQ(r.save(), 0);
    }
  }
  // Takes things down in order of dependence: the window and its record, then the table, then the
  // definition the records were built from.
  void TearDown() override {
    ITesting::setModalHook(nullptr);
    ITesting::queueResponses({});
    close();
    table.reset();
    delete def;
    KLVProgInit(previousProgram_, 0);
    // program_ goes with the fixture: the engine must not keep it.
    KLVDbInit(previousDbProgram_);
  }

  // The rows follow the order of the Field enum, so a row's index is its field number less one:
  // row 0 is name, row 3 birthday, row 4 balance.
  std::vector<Row> rows() {
    return {{CONTROL_TYPE_ENTRY_FIELD, name, "~Name:"},
            {CONTROL_TYPE_ENTRY_FIELD, company, "~Company:"},
            {CONTROL_TYPE_ENTRY_FIELD, phone, "~Phone:"},
            {CONTROL_TYPE_ENTRY_FIELD, birthday, "~Birthday:", FIELD_TYPE_DATE},
            {CONTROL_TYPE_ENTRY_FIELD, balance, "Ba~lance:", FIELD_TYPE_MONEY},
            {CONTROL_TYPE_CHECKBOX, active, "Acti~ve"},
            {CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, notes, "N~otes:"}};
  }

  // A stored record read back, or null.
  std::unique_ptr<ItemRec> stored(unsigned long recNum) {
    // Makes a separate record object from the table, so a comparison with it tests what was saved
    // and not what the window holds in memory. Deleted records are allowed, since the delete test
    // reads their flags. The caller owns the result.
    return std::unique_ptr<ItemRec>(static_cast<ItemRec*>(
        proto->newRec(DBCMD_RECNUM, recNum, nullptr, DBFLAG_ALLOW_DELETED | DBFLAG_KEEP_POSITION, nullptr, 0)));
  }

  // Shows record 1, fetched with DBFLAG_USE, in a new window and form view. Extra flags are added
  // to the fixed window style. A test that calls it again calls close() first, so that the last
  // record is deleted too.
  void open(unsigned int flags = 0, int formWidth = FormView::width) {
    KLVRec* first = proto->newRec(DBCMD_FIRST, 0, nullptr, DBFLAG_USE, nullptr, 0);
    ASSERT_NE(first, nullptr);
    view = new FormView(def, rows(), 7000, formWidth);
    window = std::make_unique<KLVRecBrowse>(IResourceId(5000), nullptr, nullptr,
                                            IRectangle(IPoint(100, 100), ISize(400, 300)), IFrameWindow::defaultStyle(),
                                            "Items", first, KLVBROWSE_CLIENT_CANVAS | KLVBROWSE_BUTTON_BAR |
                                                                KLVBROWSE_FIT_FIRST_VIEW | KLVWIN_NO_COLORS | flags,
                                            0, view, nullptr, nullptr);
    window->showItem(first, nullptr);
    window->show();
    // Lets pending events run, so that the window is settled before a test types into it or reads
    // it.
    ITesting::processEventsFor(20);
  }
  // The window goes; its last record is the opener's to delete.
  void close() {
    // The record has to be picked up before the window goes, and it may be another than open()
    // passed in, since moves replace it. Without a window both steps do nothing, so TearDown() can
    // follow a test that has already closed.
    KLVRec* last = window ? window->curRec : nullptr;
    window.reset();
    delete last;
  }
  // Moving, saving a new record or copying can put another record in the window, so call this
  // again after a command instead of keeping the pointer.
  ItemRec* current() { return static_cast<ItemRec*>(window->curRec); }
  // Takes a row index from 0, not a Field number from 1. Row 5 is a check box and not an entry
  // field.
  KLVEntryField* field(int row) { return view->control<KLVEntryField>(static_cast<size_t>(row)); }
  IString info() { return window->buttonBar->info->text(); }
  // The qualified call takes the base class's text(), whatever KLVEntryField declares under that
  // name.
  IString shown(int row) { return field(row)->IEntryField::text(); }
  // Events are processed after the command so that what it set off has happened before the test
  // looks.
  void command(unsigned long id) {
    ITesting::sendCommand(*window, id);
    ITesting::processEventsFor(10);
  }

  // Declared first and therefore destroyed last, after the members that work with files in it.
  IndexTest::ScratchDir dir;
  TestProgram program_;
  KLVProgram* previousProgram_ = nullptr;
  KLVProgram* previousDbProgram_ = nullptr;
  std::unique_ptr<KLVVDb> table;
  ItemRec* proto = nullptr;
  KLVRecDef* def = nullptr;
  FormView* view = nullptr;
  std::unique_ptr<KLVRecBrowse> window;
};
}  // namespace

TEST_F(ItemDbTest, FirstNextPreviousLastWalkTheTable) {
  open();
  EXPECT_EQ(info(), IString("Record #1"));
  EXPECT_EQ(shown(0), IString("Ada Lovelace"));
  // Each step starts where the one before ended, so the order counts: from record 1 the window
  // goes to 2, 3, 3, 2, 3, 1 and 1. The repeated numbers are the moves past either end.
  struct Step {
    unsigned long command;
    unsigned long recNum;
  } steps[] = {{KLVCMD_NEXT, 2},  {KLVCMD_NEXT, 3},     {KLVCMD_NEXT, 3},  // past the end: stays
               {KLVCMD_PREVIOUS, 2}, {KLVCMD_LAST, 3}, {KLVCMD_FIRST, 1}, {KLVCMD_PREVIOUS, 1}};
  for (const Step& s : steps) {
    command(s.command);
    EXPECT_EQ(current()->recNum, s.recNum) << s.command;
    EXPECT_EQ(info(), IString(("Record #" + std::to_string(s.recNum)).c_str()));
  }
  EXPECT_EQ(shown(0), IString("Ada Lovelace"));
  // The last step was a move before the first record. It found nothing, and the record shown must
  // still be held in use.
  EXPECT_TRUE(current()->isInUse());
  // Append mode: a new empty record; previous or next from it goes to the last.
  command(KLVCMD_APPEND);
  // Record number 0 marks a record that has not been stored yet.
  EXPECT_EQ(current()->recNum, 0u);
  EXPECT_EQ(info(), IString("New Record"));
  EXPECT_EQ(shown(0), IString(""));
  command(KLVCMD_PREVIOUS);
  EXPECT_EQ(current()->recNum, 3u);
  command(KLVCMD_APPEND);
  command(KLVCMD_NEXT);
  EXPECT_EQ(current()->recNum, 3u);
  // The appended records were left without typing anything, so they did not count as changed and
  // no question came up.
  EXPECT_TRUE(messages().empty());
}

TEST_F(ItemDbTest, SavingANewRecordGivesAFreshBlankOne) {
  open();
  command(KLVCMD_APPEND);
  field(0)->setText("Alan Turing");
  field(4)->setText("12.50");
  command(KLVCMD_SAVE);
  EXPECT_EQ(table->numRecs(), 4u);
  EXPECT_EQ(current()->recNum, 0u) << "a fresh record follows";
  EXPECT_EQ(info(), IString("New Record"));
  EXPECT_EQ(shown(0), IString(""));
  // Three records were stored by SetUp(), so the new one is number 4.
  auto back = stored(4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(IString(back->text(name)), IString("Alan Turing"));
  EXPECT_DOUBLE_EQ(static_cast<KLVMoney*>(back->fieldData(balance))->amount, 12.5);
  // A changed stored record is saved in place and stays shown.
  command(KLVCMD_FIRST);
  field(2)->setText("555-0100");
  command(KLVCMD_SAVE);
  EXPECT_EQ(current()->recNum, 1u);
  EXPECT_EQ(IString(stored(1)->text(phone)), IString("555-0100"));
  // Still 4: the changed record was written over itself and not added as a fifth.
  EXPECT_EQ(table->numRecs(), 4u);
}

TEST_F(ItemDbTest, LeavingAChangedRecordAsksFirst) {
  const IString question("This record has been changed.  Do you want to save it?  If you select No your changes will be lost.");
  struct Case {
    IMessageBox::Response answer;
    unsigned long staysOn;     // the record shown afterwards
    const char* storedName;    // record 1's name on disk afterwards
  } cases[] = {{IMessageBox::cancel, 1, "Ada Lovelace"},
               {IMessageBox::no, 2, "Ada Lovelace"},
               {IMessageBox::yes, 2, "Ada King"}};
  // Every answer gets its own window on record 1, and the stored name is put back at the end so
  // that the next case starts from the same table.
  for (const Case& c : cases) {
    open();
    ITesting::clearShownMessages();
    field(0)->setText("Ada King");
    // The answer must be queued before the command, because the question comes up while the
    // command runs.
    ITesting::queueResponses({c.answer});
    command(KLVCMD_NEXT);
    EXPECT_EQ(messages(), std::vector<IString>{question}) << c.answer;
    EXPECT_EQ(current()->recNum, c.staysOn) << c.answer;
    if (c.answer == IMessageBox::cancel) {
      EXPECT_EQ(shown(0), IString("Ada King")) << "nothing is lost";
    }
    EXPECT_EQ(IString(stored(1)->text(name)), IString(c.storedName)) << c.answer;
    // After cancel the window still holds the unsaved name; closing it here drops that change
    // before the record is loaded and restored.
    close();
    ItemRec r(def, table.get());
    ASSERT_EQ(r.load(1), 0);
    r.text(name) = "Ada Lovelace";
    r.save();
  }
}

TEST_F(ItemDbTest, AutomaticSavingSavesWithoutAskingExceptOnAbort) {
  program_.setAutoSave(1);
  open();
  field(0)->setText("Ada King");
  command(KLVCMD_NEXT);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(IString(stored(1)->text(name)), IString("Ada King"));
  // The window is on record 2 by now, so this changes Charles Babbage.
  field(0)->setText("Charles B.");
  ITesting::queueResponses({IMessageBox::cancel});
  command(KLVCMD_ABORT);
  EXPECT_EQ(messages().size(), 1u) << "Abort always asks";
  EXPECT_TRUE(window->isVisible());
  // A silent Quit does not use this answer. If Quit did ask, the No would drop the change, and
  // both the message count and the stored name below would show it.
  ITesting::queueResponses({IMessageBox::no});
  ITesting::chooseSystemClose(*window);   // the system menu's Close is Quit
  ITesting::processEventsFor(20);
  EXPECT_EQ(messages().size(), 1u) << "Quit saves silently";
  EXPECT_EQ(IString(stored(2)->text(name)), IString("Charles B."));
  EXPECT_FALSE(window->isVisible());
}

TEST_F(ItemDbTest, AFailedSaveOnLeavingKeepsTheRecordAndItsChanges) {
  open();
  field(0)->setText("Ada King");
  // The user answers Yes, but the save fails, so the move to record 2 must not take place.
  ItemRec::failSave = 1;
  ITesting::queueResponses({IMessageBox::yes});
  command(KLVCMD_NEXT);
  EXPECT_EQ(current()->recNum, 1u);
  EXPECT_EQ(shown(0), IString("Ada King"));
  // The record stays marked changed: the next move asks again and saves it.
  ItemRec::failSave = 0;
  ITesting::clearShownMessages();
  ITesting::queueResponses({IMessageBox::yes});
  command(KLVCMD_NEXT);
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(current()->recNum, 2u);
  EXPECT_EQ(IString(stored(1)->text(name)), IString("Ada King"));
}

TEST_F(ItemDbTest, ReadOnlyRecordsAreNotSavedOrDeleted) {
  const IString readOnly("Unable to save the record.  This record is marked as READ ONLY.  It will not be saved.");
  open();
  // The flag is set on the record in memory alone. Showing the record again makes the window take
  // notice of it.
  current()->ramFlags |= RECFLAG_READONLY;
  window->showItem(current(), nullptr);
  EXPECT_EQ(info(), IString("READONLY<#1>"));
  field(0)->setText("Changed");
  command(KLVCMD_SAVE);
  command(KLVCMD_DELETE);
  // Delete shows the same text as save, and the question whether to delete does not come up at
  // all.
  EXPECT_EQ(messages(), (std::vector<IString>{readOnly, readOnly}));
  EXPECT_EQ(IString(stored(1)->text(name)), IString("Ada Lovelace"));
  EXPECT_EQ(stored(1)->flags & RECFLAG_DELETED, 0);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(ItemDbTest, DeleteAndUndelete) {
  open();
  // The steps build on each other: the record is kept, deleted, kept deleted through two failed
  // undeletes, and at last undeleted. Moving a step changes what the later ones start from.
  struct Step {
    IMessageBox::Response answer;
    int failure;   // 0, a handler that refuses, or a failing save
    const char* question;
    bool deletedAfter;
    const char* infoAfter;
  } steps[] = {
      {IMessageBox::no, 0, "Are you sure you want to delete the record?", false, "Record #1"},
      {IMessageBox::yes, 0, "Are you sure you want to delete the record?", true, "DELETED<#1>"},
      {IMessageBox::yes, 1, "Are you sure you want to undelete the record?", true, "DELETED<#1>"},
      {IMessageBox::yes, 2, "Are you sure you want to undelete the record?", true, "DELETED<#1>"},
      {IMessageBox::yes, 0, "Are you sure you want to undelete the record?", false, "Record #1"},
  };
  // Reads the test's own variable through a pointer, so that one handler, added once, can refuse
  // in one step and let the save pass in the next.
  struct Refusing : KLVBrowseHandler {
    int* on;
    explicit Refusing(int* on) : on(on) {}
    int beforeSave(KLVRec*, int) override { return *on ? RC_SAVE_REFUSED : 0; }
  };
  int refuse = 0;
  window->addHandler(new Refusing(&refuse));
  for (const Step& s : steps) {
    ITesting::clearShownMessages();
    refuse = s.failure == 1;
    ItemRec::failSave = s.failure == 2;
    // Puts a known text in place first. In the two failing steps "DELETED<#1>" can then appear
    // only if the command wrote it again, and not because it was left over.
    window->setInfoText("Record #1");
    ITesting::queueResponses({s.answer});
    command(KLVCMD_DELETE);
    ASSERT_FALSE(messages().empty());
    // The question is the first message; a step that fails may show more after it, which are not
    // compared.
    EXPECT_EQ(messages()[0], IString(s.question));
    // Checked in memory and on disk: when the save fails or is refused, the flag of the record
    // shown must go back to what the table still has.
    EXPECT_EQ((current()->flags & RECFLAG_DELETED) != 0, s.deletedAfter) << s.question << s.failure;
    EXPECT_EQ((stored(1)->flags & RECFLAG_DELETED) != 0, s.deletedAfter) << s.question << s.failure;
    EXPECT_EQ(info(), IString(s.infoAfter)) << s.failure;
  }
}

TEST_F(ItemDbTest, CopyingARecordMakesANewOneWithItsValues) {
  open();
  command(KLVCMD_NEXT);
  command(KLVCMD_COPY);
  EXPECT_EQ(current()->recNum, 0u);
  // The copy is a new record, not stored until the save below, and that save makes it number 4.
  EXPECT_EQ(info(), IString("New Record"));
  EXPECT_EQ(shown(0), IString("Charles Babbage"));
  command(KLVCMD_SAVE);
  ASSERT_EQ(table->numRecs(), 4u);
  EXPECT_EQ(IString(stored(4)->text(name)), IString("Charles Babbage"));
  EXPECT_EQ(IString(stored(2)->text(name)), IString("Charles Babbage"));

  command(KLVCMD_FIRST);
  // copyRec() now returns null; the window must report it and stay on record 1.
  ItemRec::failCopy = 1;
  command(KLVCMD_COPY);
  EXPECT_EQ(messages(), std::vector<IString>{"Unable to copy record."});
  EXPECT_EQ(current()->recNum, 1u);
}

TEST_F(ItemDbTest, TheRecordNumberSearchWindowShowsEachNumberTyped) {
  open();
  std::vector<unsigned long> seen;
  // Queued ahead of the command, which does not return until the search window is closed. The
  // action runs while that window is up and must close it itself.
  ITesting::queueModalActions({[&](IFrameWindow& w) {
    EXPECT_EQ(w.id(), 1400u);
    auto* entry = dynamic_cast<IEntryField*>(w.windowWithId(1402));
    ASSERT_NE(entry, nullptr);
    // The table has three records, so 99 finds none and the window stays on 3; the numbers seen
    // are 3, 3 and 2.
    for (const char* number : {"3", "99", "2"}) {
      entry->setText(number);
      // Command 1 searches and leaves the window open for the next number; command 2, sent after
      // the loop, ends it and is the result checked below.
      ITesting::sendCommand(w, 1);
      ITesting::processEventsFor(10);
      seen.push_back(current()->recNum);
    }
    EXPECT_TRUE(entry->hasFocus());
    ITesting::sendCommand(w, 2);
  }});
  command(KLVCMD_SEARCH_RECORD);
  EXPECT_EQ(seen, (std::vector<unsigned long>{3, 3, 2}));
  EXPECT_EQ(shown(0), IString("Charles Babbage"));
  auto modals = ITesting::shownModals();
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0].result, 2u);
}

TEST_F(ItemDbTest, CtrlSWithAnInvalidDateKeepsTheFocusAndSavesNothing) {
  open();
  field(3)->setFocus();
  field(3)->setText("45/45/45");
  ITesting::pressCharacter(*window, 's', IKeyboardEvent::ctrlFlag);
  ITesting::processEventsFor(30);
  EXPECT_EQ(messages(), std::vector<IString>{"This date is not valid."});
  EXPECT_TRUE(field(3)->hasFocus());
  // The birthday was never filled in, so an empty date on disk shows that the bad one was not
  // written.
  EXPECT_EQ(static_cast<KLVDate*>(stored(1)->fieldData(birthday))->code, KLVDate::emptyCode);
  // A valid one is saved, and the focus comes back to the field.
  field(3)->setText("");
  field(0)->setFocus();
  field(0)->setText("Ada King");
  ITesting::pressCharacter(*window, 's', IKeyboardEvent::ctrlFlag);
  ITesting::processEventsFor(30);
  EXPECT_EQ(IString(stored(1)->text(name)), IString("Ada King"));
  EXPECT_TRUE(field(0)->hasFocus());
}

TEST_F(ItemDbTest, QuitOnlyWindowsCloseAtOnce) {
  open(KLVBROWSE_CLOSE_AT_ONCE);
  field(0)->setText("Changed");
  // Has to be queued before showModally(), which returns only when the window has been dismissed.
  ITesting::queueModalActions({[](IFrameWindow& w) { ITesting::sendCommand(w, KLVCMD_SAVE); }});
  // The result is 2, the id the quit button has in such a window, although the command sent was
  // KLVCMD_SAVE. The changed name is dropped without a question.
  EXPECT_EQ(window->showModally(), 2u);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(IString(stored(1)->text(name)), IString("Ada Lovelace"));
  EXPECT_EQ(window->buttonBar->quit->id(), 2u);
  EXPECT_EQ(window->buttonBar->save, nullptr);
}

TEST_F(ItemDbTest, APictureOfTheRecordBrowseWindow) {
  open(0, 720);   // wider than the button bar, which the window would keep

  // The values are set in the record itself and not typed into the controls, so showItem() is
  // needed to bring them into the form. Nothing is saved.
  auto* rec = current();
  rec->text(phone) = "+44 20 7946 0018";
  static_cast<KLVDate*>(rec->fieldData(birthday))->setDateFromString("10-DEC-15", KLVDate::dayMonYear,
                                                                      KLVDate::twoDigits);
  static_cast<KLVMoney*>(rec->fieldData(balance))->amount = 1843.5;
  static_cast<KLVInt*>(rec->fieldData(active))->value = 1;
  rec->text(notes) = "Wrote the first published program\nfor the Analytical Engine.";
  window->showItem(rec, nullptr);
  ITesting::processEventsFor(50);
  EXPECT_EQ(IString(window->title()), IString("Items - Contact"));
  EXPECT_EQ(window->client()->size(), ISize(720, view->height())) << "fitted to the view";
  EXPECT_TRUE(ITesting::writePicture(*window, picturePath("record-browse.png").c_str()));
  EXPECT_TRUE(std::filesystem::exists(picturePath("record-browse.png")));
}

namespace {
// A dialog that steps the browse window through the table.
class StepDialog : public KLVDbSearchDlg {
public:
  using KLVDbSearchDlg::KLVDbSearchDlg;
  // Counts the calls and returns the count, which is nonzero from the first call on.
  int ok() override { return ++oks; }
  int oks = 0;
};

// Built at the first call and kept for the rest of the run, so that it outlives the dialogs made
// from it.
const IResourceLibrary& dialogLibrary() {
  static std::unique_ptr<IResourceLibrary> lib = IResourceLibrary::fromText(R"(
DIALOG 6000 "Step" 0 0 200 40
BEGIN
  CONTROL 1228 BUTTON "~First" 4 8 40 14 TABSTOP
  CONTROL 1230 BUTTON "~Previous" 48 8 40 14 TABSTOP
  CONTROL 1229 BUTTON "~Next" 92 8 40 14 TABSTOP
  CONTROL 1231 BUTTON "~Last" 136 8 40 14 TABSTOP
END
)");
  return *lib;
}

// A search without a stop key; the test sets the number of the record it is pinned to.
class PinnedSearch : public KLVDbSearch {
public:
  PinnedSearch() : KLVDbSearch(0) {}
  int hasStopKey() override { return 0; }
};
}  // namespace

TEST_F(ItemDbTest, TheRecordSearchDialogMovesTheBrowseWindow) {
  open();
  // The dialog starts from the record the window shows and moves that window, so both must be open
  // together.
  StepDialog dlg(window.get(), IResourceId(6000, dialogLibrary()), static_cast<KLVDbRec*>(current()), nullptr);
  struct Step {
    unsigned long command;
    unsigned long recNum;
  } steps[] = {{KLVCMD_LAST, 3}, {KLVCMD_NEXT, 3}, {KLVCMD_PREVIOUS, 2}, {KLVCMD_FIRST, 1}};
  for (const Step& s : steps) {
    ITesting::sendCommand(dlg, s.command);
    EXPECT_EQ(dlg.record->recNum, s.recNum) << s.command;
    // The dialog and the window share one record object; a move must replace it in both.
    EXPECT_EQ(window->curRec, dlg.record);
    EXPECT_EQ(info(), IString(("Record #" + std::to_string(s.recNum)).c_str()));
  }
  // One call for each of the four steps, the move past the last record included.
  EXPECT_EQ(dlg.oks, 4) << "the values are taken over before every move";
  EXPECT_TRUE(dlg.record->isInUse()) << "a move that finds nothing keeps the record and its lock";
  // Cancel with a table without a default search only dismisses.
  ITesting::sendCommand(dlg, 2);
  EXPECT_EQ(dlg.result(), 2u);

  // A search pinned to one record turns every move into that record.
  PinnedSearch pinned;
  pinned.pinnedRecNum = 2;
  // The window is back on record 1 after the last step. Without the pin, previous would stay on 1
  // and next would go from 2 to 3; with it, both give record 2.
  StepDialog pinnedDlg(window.get(), IResourceId(6000, dialogLibrary()), static_cast<KLVDbRec*>(current()), &pinned);
  ITesting::sendCommand(pinnedDlg, KLVCMD_PREVIOUS);
  EXPECT_EQ(pinnedDlg.record->recNum, 2u);
  ITesting::sendCommand(pinnedDlg, KLVCMD_NEXT);
  EXPECT_EQ(pinnedDlg.record->recNum, 2u);
}
