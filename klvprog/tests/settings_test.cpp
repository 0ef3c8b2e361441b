// Settings data files: the stored bytes, loading and making missing files,
// short files and open modes, the exchanged lock around a save, and the
// editing dialog (showing, reading back, change tests, OK and Cancel).
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "controls.h"
#include "file_fixtures.h"
#include "ireslib.h"
#include "klvfieldinfo.h"
#include "klvpack.h"
#include "klvsettings.h"
#include "klvtypes.h"
#include "testing.h"

using filetest::readBytes;
using filetest::writeBytes;

namespace {

// An array that stores its count and its items.
class StoredInts : public KLVIntArray {
public:
  StoredInts() : KLVIntArray(0, 0) {}
  // The count goes first as one byte, then each item as four bytes with the low byte first: a list
  // holding just 5 becomes 01 05 00 00 00, as sampleBytes expects.
  int pack(KLVPackBuffer& buffer, int) override {
    buffer.packByte(numItems);
    for (int i = 0; i < numItems; ++i) buffer.packLong(values()[i]);
    return 0;
  }
  int unpack(KLVPackBuffer& buffer, int) override {
    // Emptied first so that loading replaces the items instead of adding to them.
    removeAll();
    // Starts at zero, so the loop adds nothing if no count is delivered.
    unsigned char count = 0;
    buffer.unpackByte(count);
    for (int i = 0; i < count; ++i) {
      int32_t v = 0;
      buffer.unpackLong(v);
      addItem(&v);
    }
    return 0;
  }
};

// One byte; its default is 'D'.
class Letter : public KLVPackObject {
public:
  int pack(KLVPackBuffer& buffer, int) override { return buffer.packByte(static_cast<unsigned char>(c)); }
  int unpack(KLVPackBuffer& buffer, int) override {
    unsigned char b = 0;
    int rc = buffer.unpackByte(b);
    c = static_cast<char>(b);
    return rc;
  }
  // Gives a value that differs from both the constructed '?' and the sample's 'P', so a test can
  // tell which of the three steps last set the letter.
  int setToDefault() override {
    c = 'D';
    return 0;
  }
  char c = '?';
};

// Every kind of member, with an unstored integer, a duration and a header
// among them (none of the three reaches the file).
class Prefs : public KLVDataFile {
public:
  // The default size leaves room after the 36 packed bytes of the sample, and the default mode
  // lets save make the file.
  Prefs(const char* file = "prefs.dat", unsigned long size = 64, KLVFile::openModes mode = KLVFile::openCreate)
      : KLVDataFile(file, size, mode) {
    // The order of these calls is the order of the bytes in the file. Moving one changes what
    // sampleBytes must contain and makes files saved earlier load into the wrong members.
    memberTable.add(&small, FIELD_TYPE_INT);
    memberTable.add(&mid, FIELD_TYPE_RECNUM);
    memberTable.add(&big, FIELD_TYPE_SUBRECNUM);
    // The third argument of 0 keeps this member out of the file. It is also passed over when
    // defaults are set: its own default of 55 does not appear in the missing-file test.
    memberTable.add(&unstored, FIELD_TYPE_INT, 0);
    memberTable.add(&name, FIELD_TYPE_STRING);
    memberTable.add(&date, FIELD_TYPE_DATE);
    memberTable.add(&time, FIELD_TYPE_TIME);
    memberTable.add(&duration, FIELD_TYPE_DURATION);
    memberTable.add(&money, FIELD_TYPE_MONEY);
    memberTable.add(&number, FIELD_TYPE_NUMBER);
    memberTable.add(&list, FIELD_TYPE_ARRAY);
    memberTable.add(&header, FIELD_TYPE_HEADER);
    memberTable.add(&letter, FIELD_TYPE_PACK_OBJECT);
  }
  void setupDialog(KLVDataFileDialog*) override {}
  // Counts the call, lets the base class set the defaults, then returns initResult whatever the
  // base returned. A test can thus see whether load asked for defaults and can make that step
  // fail.
  int init() override {
    ++inits;
    KLVDataFile::init();
    return initResult;
  }

  // Sets values that differ from the constructed ones and from the defaults, so that a load, a
  // reset and an untouched member can be told apart. The integers have different bytes so that
  // their order shows in the file: 0x1234 must appear as 34 12.
  void setSample() {
    small.value = 0x2A;
    mid.value = 0x1234;
    big.value = 0x01020304;
    unstored.value = 99;
    name = "Ab";
    date.code = 0x0A0B;
    time.code = 700;
    duration.minutes = 90;
    money.amount = 1.5;
    number.value = -2.0;
    // Emptied first, so that calling this again still leaves a single item.
    list.removeAll();
    int32_t five = 5;
    list.addItem(&five);
    letter.c = 'P';
  }

  // The second number is the width in bits and so the bytes taken in the file: 8 gives one, 16
  // two, 32 four. The last is the default that a missing file brings in, here 7, and 300 and
  // 100000 in the two below. The first is the value at construction.
  KLVInt small{0, 8, 0, 7};
  KLVInt mid{0, 16, 0, 300};
  KLVInt big{0, 32, 1, 100000};
  KLVInt unstored{0, 32, 1, 55};
  KLVString name{"keep"};
  KLVDate date{KLVDate::firstCode};
  KLVTime time{KLVTime::firstCode};
  KLVDuration duration{0};
  KLVMoney money{3.0};
  KLVNumber number{4.0};
  StoredInts list;
  KLVInt header{0, 32, 1, 0};
  Letter letter;
  int inits = 0;
  int initResult = 0;
};

// The packed sample: 36 bytes, then zeros up to 64.
std::string sampleBytes() {
  // Written out by hand rather than produced by the packing code, so that a change of the stored
  // format shows up as a difference. The numbers are doubles with the low byte first: 1.5 is 3FF8
  // followed by zeros, and so ends in F8 3F.
  const unsigned char packed[] = {
      0x2A,                                             // 8-bit integer
      0x34, 0x12,                                       // 16-bit
      0x04, 0x03, 0x02, 0x01,                           // 32-bit
      'A',  'b',  0x00,                                 // text
      0x0B, 0x0A,                                       // date code
      0xBC, 0x02,                                       // time code 700
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,   // 1.5
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,   // -2.0
      0x01, 0x05, 0x00, 0x00, 0x00,                     // the array's own packing
      'P',                                              // the object's own packing
  };
  // The length is passed because the data contain zero bytes; building from a plain character
  // pointer would stop at the one that ends the text.
  std::string bytes(reinterpret_cast<const char*>(packed), sizeof packed);
  bytes.resize(64, '\0');
  return bytes;
}

class SettingsFileTest : public filetest::ProgramDir {
protected:
  void SetUp() override {
    ProgramDir::SetUp();
    start(0);
  }
};

TEST_F(SettingsFileTest, SavedBytesAreTheStoredMembersInOrderPaddedToTheSize) {
  Prefs p;
  p.setSample();
  EXPECT_EQ(p.save(0), 0);
  EXPECT_EQ(readBytes(path("prefs.dat")), sampleBytes());
  EXPECT_FALSE(p.file.isOpen) << "a file that save opened is closed again";

  // A fresh object starts with zeros in the integers, so the values checked below must have come
  // from the file. Its unstored member stays at the constructed 0, not at the default 55, because
  // loading an existing file does not call init.
  Prefs back;
  EXPECT_EQ(back.load(), 0);
  EXPECT_EQ(back.small.value, 0x2A);
  EXPECT_EQ(back.mid.value, 0x1234);
  EXPECT_EQ(back.big.value, 0x01020304);
  EXPECT_EQ(back.unstored.value, 0) << "not stored: untouched";
  EXPECT_EQ(back.name, KLVString("Ab"));
  EXPECT_EQ(back.date.code, 0x0A0B);
  EXPECT_EQ(back.time.code, 700);
  EXPECT_EQ(back.duration.minutes, 0);
  EXPECT_EQ(back.money.amount, 1.5);
  EXPECT_EQ(back.number.value, -2.0);
  ASSERT_EQ(back.list.numItems, 1);
  EXPECT_EQ(back.list.values()[0], 5);
  EXPECT_EQ(back.letter.c, 'P');
  EXPECT_EQ(back.inits, 0);
  EXPECT_FALSE(back.file.isOpen);
}

// Members that would pack beyond the file's size are refused whole with a
// message; a cut copy would not load back.
TEST_F(SettingsFileTest, PackedDataBeyondTheSizeAreRefused) {
  // The first two members take 1 + 2 = 3 bytes and fit into 5; the four of the third bring it to
  // 7. The refusal comes before the file is made, which is why no file may exist afterwards.
  Prefs p("small.dat", 5);
  p.setSample();
  ITesting::clearShownMessages();
  EXPECT_EQ(p.save(1), RC_WRITE_FAILED);
  EXPECT_FALSE(std::filesystem::exists(path("small.dat")));
  ASSERT_EQ(ITesting::shownMessages().size(), 1u);
  EXPECT_EQ(ITesting::shownMessages()[0].text.std(),
            "The settings do not fit into the file 'small.dat' of 5 bytes.  They were not saved.");
}

TEST_F(SettingsFileTest, MissingFileIsMadeFromTheDefaults) {
  Prefs p;
  // Sample values are put in first so that each member the defaults reach visibly changes, and
  // each one they pass over visibly keeps its value.
  p.setSample();
  p.name = "kept";
  // With no file to read, load calls init, writes the resulting members to a new file and reports
  // success.
  EXPECT_EQ(p.load(), 0);
  EXPECT_EQ(p.inits, 1);
  EXPECT_EQ(p.small.value, 7);
  EXPECT_EQ(p.mid.value, 300);
  EXPECT_EQ(p.big.value, 100000);
  EXPECT_EQ(p.unstored.value, 99) << "not stored: not initialised";
  EXPECT_EQ(p.name, KLVString("kept")) << "texts keep their value";
  EXPECT_EQ(p.date.code, KLVDate::emptyCode);
  EXPECT_EQ(p.time.code, KLVTime::emptyCode);
  EXPECT_EQ(p.duration.minutes, 90);
  EXPECT_EQ(p.money.amount, 0.0);
  EXPECT_EQ(p.number.value, 0.0);
  EXPECT_EQ(p.list.numItems, 0);
  EXPECT_EQ(p.letter.c, 'D');

  std::string bytes = readBytes(path("prefs.dat"));
  ASSERT_EQ(bytes.size(), 64u);
  // 7 is one byte, 300 is 0x012C and gives 2C 01, and 100000 is 0x000186A0, whose lowest byte A0
  // comes next.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x07\x2C\x01\xA0", 4));

  Prefs again;
  EXPECT_EQ(again.load(), 0);
  EXPECT_EQ(again.inits, 0) << "the file now exists";
  EXPECT_EQ(again.mid.value, 300);
  EXPECT_EQ(again.name, KLVString("kept"));
  EXPECT_EQ(again.letter.c, 'D');
}

TEST_F(SettingsFileTest, FailingInitIsReturnedAndNoFileIsMade) {
  Prefs p;
  // A result other than zero from init must end the load before anything is written; otherwise the
  // next load would find a file and take half-made settings as stored ones.
  p.initResult = RC_FAILED;
  EXPECT_EQ(p.load(), RC_FAILED);
  EXPECT_FALSE(std::filesystem::exists(path("prefs.dat")));
}

TEST_F(SettingsFileTest, ShortFileFailsAndLeavesTheMembers) {
  // One byte short of the full size. The packed sample needs just 36 bytes, so all members could
  // still be read from this file: it is the length of the file that is checked, not whether the
  // members fit.
  writeBytes(path("prefs.dat"), sampleBytes().substr(0, 63));
  Prefs p;
  p.setSample();
  p.small.value = 1;
  p.name = "before";
  EXPECT_EQ(p.load(), RC_READ_FAILED);
  // The members keep what they had, so nothing is unpacked until the whole file has been read.
  EXPECT_EQ(p.small.value, 1);
  EXPECT_EQ(p.name, KLVString("before"));
  EXPECT_FALSE(p.file.isOpen) << "closed after the failed read too";
}

TEST_F(SettingsFileTest, SaveThatCannotOpenFails) {
  // The creating mode makes a missing file but not a missing directory.
  Prefs p("no-such-dir/prefs.dat");
  EXPECT_EQ(p.save(0), RC_WRITE_FAILED);
  Prefs readOnly("absent.dat", 64, KLVFile::openReadWrite);   // does not create
  EXPECT_EQ(readOnly.save(0), RC_WRITE_FAILED);
}

// load opens sharing when the saving mode shares, else denying others: with
// another holder of the file open for shared writing only the first succeeds.
TEST_F(SettingsFileTest, LoadOpensInTheSharingKindOfTheSavingMode) {
  writeBytes(path("prefs.dat"), sampleBytes());
  KLVFile other;
  // This second holder stays open through all the cases. Opens that deny others must fail against
  // it, while sharing opens may join it.
  ASSERT_EQ(other.open(KLVString("prefs.dat"), KLVFile::openSharedReadWrite), 0);
  struct Case {
    KLVFile::openModes mode;
    int result;
  } cases[] = {
      {KLVFile::openSharedRead, 0},   {KLVFile::openSharedReadWrite, 0}, {KLVFile::openSharedCreate, 0},
      {KLVFile::openRead, RC_READ_FAILED}, {KLVFile::openReadWrite, RC_READ_FAILED}, {KLVFile::openCreate, RC_READ_FAILED},
  };
  for (const Case& c : cases) {
    // A new object for each mode, so that the value 0 after a failed load shows that nothing was
    // unpacked, and 0x2A shows that the sample was.
    Prefs p("prefs.dat", 64, c.mode);
    EXPECT_EQ(p.load(), c.result) << "mode " << int(c.mode);
    EXPECT_EQ(p.small.value, c.result == 0 ? 0x2A : 0) << "mode " << int(c.mode);
  }
  other.close();
}

TEST_F(SettingsFileTest, AFileTheCallerOpenedStaysOpen) {
  writeBytes(path("prefs.dat"), sampleBytes());
  Prefs p("prefs.dat", 64, KLVFile::openSharedReadWrite);
  // Opened by the test, not by load or save. Both must use the open file as it is and leave
  // closing to the caller, unlike the earlier tests, where they open and close it themselves.
  ASSERT_EQ(p.file.open(KLVString("prefs.dat"), KLVFile::openSharedReadWrite), 0);
  EXPECT_EQ(p.load(), 0);
  EXPECT_EQ(p.letter.c, 'P');
  EXPECT_TRUE(p.file.isOpen);
  p.small.value = 0x11;
  EXPECT_EQ(p.save(0), 0);
  EXPECT_TRUE(p.file.isOpen);
  p.file.close();
  // The first byte has changed, so save writes from the start of the file even though load has
  // just read through the same open file.
  EXPECT_EQ(readBytes(path("prefs.dat"))[0], '\x11');
}

// With the exchange flag, the caller's shared whole-file lock becomes exclusive
// for the write and shared again after it; while another user shares the file
// the user is asked to retry or cancel.
class SettingsLockTest : public SettingsFileTest {
protected:
  // Sets up two users of one file, p and other, each with a shared lock on the whole of it. Shared
  // locks can stand side by side, so both calls succeed, but neither holder can make its lock
  // exclusive while the other one remains.
  void SetUp() override {
    SettingsFileTest::SetUp();
    writeBytes(path("prefs.dat"), sampleBytes());
    p = std::make_unique<Prefs>("prefs.dat", 64, KLVFile::openSharedReadWrite);
    p->flags = DATAFILE_EXCHANGE_LOCK;
    ASSERT_EQ(p->file.open(KLVString("prefs.dat"), KLVFile::openSharedReadWrite), 0);
    ASSERT_EQ(filetest::lock(p->file, KLVFILE_ALL, 0, KLVFile::sharedLock), 0);
    ASSERT_EQ(worker.run([this] {
      other.open(KLVString(path("prefs.dat")), KLVFile::openSharedReadWrite);
      return filetest::lock(other, KLVFILE_ALL, 0, KLVFile::sharedLock);
    }), 0);
    // Differs from the sample's first byte 0x2A, so a look at the file tells whether save wrote.
    p->small.value = 0x77;
    ITesting::clearShownMessages();
  }
  void TearDown() override {
    // The retry test's responder refers to local variables of that test, so it must be taken out
    // before a later message could call it.
    ITesting::setMessageResponder(ITesting::answerDefault);
    // The second user's file is opened, locked and closed through the worker, so that the same
    // party that took the lock gives it up.
    worker.run([this] { return other.close(); });
    p->file.close();
    p.reset();
    SettingsFileTest::TearDown();
  }
  // Counts the settings question alone, by how the text begins. The lock layer shows a message of
  // its own in these tests, which must not be added in.
  int dataFileMessages() {
    int n = 0;
    for (auto& m : ITesting::shownMessages()) n += m.text.std().find("Unable to update the datafile.") == 0;
    return n;
  }
  std::unique_ptr<Prefs> p;
  filetest::Worker worker;
  KLVFile other;
};

TEST_F(SettingsLockTest, CancelWhileSharedGivesLockRefusedAndWritesNothing) {
  // The lock layer's own question first (Ignore), then the settings question.
  ITesting::queueResponses({IMessageBox::ignore, IMessageBox::cancel});
  EXPECT_EQ(p->save(0), RC_LOCK_REFUSED);
  EXPECT_EQ(dataFileMessages(), 1);
  EXPECT_EQ(readBytes(path("prefs.dat")), sampleBytes());
  EXPECT_TRUE(filetest::lockedByOthers(path("prefs.dat"), 0, 1, F_WRLCK)) << "the shared lock is kept";
  // The probe above would also be stopped by the other user's shared lock, so the file is asked
  // here whether it still holds its own.
  EXPECT_TRUE(p->file.holdsWholeFileLock());
}

TEST_F(SettingsLockTest, RetryAfterTheOtherUserLetGoWritesAndSharesAgain) {
  int asked = 0;
  // Answers by text, since two different questions arrive here. The lock layer's gets Ignore,
  // which lets the settings question follow.
  ITesting::setMessageResponder([&](const ITesting::ShownMessage& m) {
    if (m.text.std().find("Unable to update the datafile.") != 0) return IMessageBox::ignore;
    ++asked;
    // The wait matters: the other lock must be gone before Retry is answered, or the second
    // attempt might find the file still shared and ask again, and asked would no longer be 1.
    worker.start([this] { return filetest::unlock(other, KLVFILE_ALL, 0, KLVFile::sharedLock); }).wait();
    return IMessageBox::retry;
  });
  EXPECT_EQ(p->save(0), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(readBytes(path("prefs.dat"))[0], '\x77');
  // Shared again: another reader may lock, a writer may not.
  EXPECT_FALSE(filetest::lockedByOthers(path("prefs.dat"), 0, 1, F_RDLCK));
  // The other user has let go by now, so what stops a writer here is the lock of p itself, turned
  // back from exclusive to shared.
  EXPECT_TRUE(filetest::lockedByOthers(path("prefs.dat"), 0, 1, F_WRLCK));
  EXPECT_TRUE(p->file.holdsWholeFileLock());
}

// ---- the dialog ----------------------------------------------------------

const char* dialogScript = R"(
DIALOG 910 "Options" 20 20 220 150
BEGIN
  CONTROL 911 ENTRYFIELD "" 60 130 100 10 TABSTOP
  CONTROL 912 ENTRYFIELD "" 60 116 60 10 TABSTOP
  CONTROL 913 ENTRYFIELD "" 60 102 60 10 TABSTOP
  CONTROL 914 MLE "" 60 60 120 36 TABSTOP
  CONTROL 915 RADIOBUTTON "~One" 8 40 40 10 TABSTOP GROUP
  CONTROL 916 RADIOBUTTON "~Two" 50 40 40 10
  CONTROL 917 CHECKBOX "~Flag" 100 40 40 10 TABSTOP
  CONTROL 1 BUTTON "~OK" 20 8 50 14 TABSTOP GROUP DEFAULT
  CONTROL 2 BUTTON "~Cancel" 80 8 50 14 TABSTOP
END
)";

// The script is turned into a library on the first call and kept until the program ends, so the
// reference stays valid for each dialog that is made from it.
const IResourceLibrary& lib() {
  static std::unique_ptr<IResourceLibrary> l = IResourceLibrary::fromText(dialogScript);
  return *l;
}

// Settings shown in the dialog: a text, a number, an amount, a note, a choice
// of two buttons and a flag.
class DialogPrefs : public KLVDataFile {
public:
  DialogPrefs() : KLVDataFile("dialog.dat", 64, KLVFile::openCreate) {
    // The position of a member in this list, counted from 1, is the number by which setupDialog
    // ties a control to it. Title is 1 and flag is 6, so inserting a member means renumbering the
    // controls after it.
    memberTable.add(&title, FIELD_TYPE_STRING);
    memberTable.add(&count, FIELD_TYPE_INT);
    memberTable.add(&amount, FIELD_TYPE_MONEY);
    memberTable.add(&note, FIELD_TYPE_STRING);
    memberTable.add(&choice, FIELD_TYPE_INT);
    memberTable.add(&flag, FIELD_TYPE_INT);
  }
  // Creates the controls anew for each dialog and ties them to the members. They go when the
  // dialog does, while the pointers kept here are not cleared, so tests may use these pointers
  // just inside the action passed to edit.
  void setupDialog(KLVDataFileDialog* d) override {
    titleField = new KLVEntryField(911, d, 0, FIELD_TYPE_STRING, 0, 0);
    countField = new KLVEntryField(912, d, 0, FIELD_TYPE_INT, 0, 0);
    amountField = new KLVEntryField(913, d, 0, FIELD_TYPE_MONEY, 0, 0);
    noteField = new KLVMultiLineEntryField(914, d, 0, 0, 0);
    // The group object is itself the first button, 915, and its buttons list starts with the
    // second, 916. The stored value counts from 1: 1 is the group's own button, 2 is buttons[0],
    // and 0 means none.
    choiceGroup = new KLVRadioButtonGroup(915, d, 916, 0, 0, 0);
    flagBox = new KLVCheckBox(917, d, 0, 0, 0);
    controlTable.add(titleField, CONTROL_TYPE_ENTRY_FIELD, 1);
    controlTable.add(countField, CONTROL_TYPE_ENTRY_FIELD, 2);
    controlTable.add(amountField, CONTROL_TYPE_ENTRY_FIELD, 3);
    controlTable.add(noteField, CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 4);
    controlTable.add(choiceGroup, CONTROL_TYPE_RADIOBUTTONGROUP, 5);
    controlTable.add(flagBox, CONTROL_TYPE_CHECKBOX, 6);
  }
  // Returning 1 marks the command as handled, so the dialog does not act on it. With
  // swallowedCommand at its initial 0, the OK and Cancel commands, 1 and 2, pass through.
  int dialogCommand(ICommandEvent& event, KLVDataFileDialog*) override {
    return event.commandId() == swallowedCommand ? 1 : 0;
  }

  KLVString title{"Home"};
  KLVInt count{12, 32, 1, 0};
  KLVMoney amount{1.5};
  // Holds a carriage return on purpose: the control shows the text with a bare line feed, and that
  // difference must not count as a change.
  KLVString note{"a\r\nb"};
  KLVInt choice{2, 32, 1, 0};
  KLVInt flag{1, 32, 1, 0};
  unsigned long swallowedCommand = 0;

  KLVEntryField* titleField = nullptr;
  KLVEntryField* countField = nullptr;
  KLVEntryField* amountField = nullptr;
  KLVMultiLineEntryField* noteField = nullptr;
  KLVRadioButtonGroup* choiceGroup = nullptr;
  KLVCheckBox* flagBox = nullptr;
};

class SettingsDialogTest : public SettingsFileTest {
protected:
  void SetUp() override {
    SettingsFileTest::SetUp();
    ITesting::clearShownModals();
  }
  // Runs the dialog; action sees it while it is shown.
  void edit(std::function<void(IFrameWindow&)> action) {
    ITesting::queueModalActions({[action](IFrameWindow& w) { action(w); }});
    EXPECT_EQ(prefs.edit(nullptr, IResourceId(910, lib())), 0);
  }
  // Gives the result with which the latest dialog closed, 1 after OK and 2 after Cancel, or 0 if
  // none was shown.
  unsigned long lastResult() {
    auto shown = ITesting::shownModals();
    return shown.empty() ? 0 : shown.back().result;
  }
  DialogPrefs prefs;
};

TEST_F(SettingsDialogTest, MembersAreShownAndReadBack) {
  edit([this](IFrameWindow& w) {
    EXPECT_EQ(prefs.titleField->text().std(), "Home");
    EXPECT_EQ(prefs.countField->text().std(), "12");
    EXPECT_EQ(prefs.amountField->text().std(), "1.50");
    EXPECT_EQ(prefs.noteField->text().std(), "a\nb");
    // The member holds 2, so the second button is on and the first, the group itself, is off.
    EXPECT_FALSE(prefs.choiceGroup->isSelected());
    EXPECT_TRUE(prefs.choiceGroup->buttons[0]->isSelected());
    EXPECT_TRUE(prefs.flagBox->isSelected());
    // Showing the members must not count as editing them, although "1.50" stands for 1.5 and the
    // note has lost its carriage return.
    EXPECT_EQ(prefs.hasDataChanged(nullptr), 0);

    prefs.titleField->setValue("Office");
    prefs.countField->setValue("34");
    prefs.amountField->setValue("2.25");
    prefs.noteField->setText("x\ny");
    prefs.choiceGroup->select();
    prefs.flagBox->deselect();
    ITesting::sendCommand(w, 1);
  });
  EXPECT_EQ(lastResult(), 1u);
  EXPECT_EQ(prefs.title, KLVString("Office"));
  EXPECT_EQ(prefs.count.value, 34);
  EXPECT_EQ(prefs.amount.amount, 2.25);
  // What was typed is stored with the bare line feed; no carriage return is put back.
  EXPECT_EQ(prefs.note.std(), "x\ny");
  EXPECT_EQ(prefs.choice.value, 1);
  EXPECT_EQ(prefs.flag.value, 0);
  EXPECT_EQ(prefs.controlTable.numEntries(), 0) << "the controls went with the dialog";

  // Read by a separate object, so the values must have come from the file that OK wrote.
  DialogPrefs saved;
  EXPECT_EQ(saved.load(), 0);
  EXPECT_EQ(saved.title, KLVString("Office"));
  EXPECT_EQ(saved.count.value, 34);
}

TEST_F(SettingsDialogTest, RadioValueWithoutAButtonSelectsNoneAndNoneReadsBackAsZero) {
  // With two buttons, only 1 and 2 have one to select; 0, 3 and 7 show none. None reads back as 0,
  // which equals the member in the first case and differs from 3 and 7, so those two count as
  // changed without any edit.
  for (int value : {0, 3, 7}) {
    prefs.choice.value = value;
    edit([&](IFrameWindow& w) {
      EXPECT_FALSE(prefs.choiceGroup->isSelected()) << value;
      EXPECT_FALSE(prefs.choiceGroup->buttons[0]->isSelected()) << value;
      EXPECT_EQ(prefs.hasDataChanged(nullptr), value == 0 ? 0 : 1) << "none selected reads as 0, not " << value;
      ITesting::sendCommand(w, 1);
    });
    EXPECT_EQ(prefs.choice.value, 0);
  }
}

// What the change test makes of an edit in each control.
TEST_F(SettingsDialogTest, ChangeTestByControl) {
  // Each row makes one edit to a freshly shown dialog. Text is compared with regard to case, so
  // "home" differs from "Home". Amounts are compared as rounded to two places: 1.504 becomes 1.50
  // and equals 1.5, while 1.52 does not. A line end added after the last line of the note does
  // count.
  struct Case {
    const char* what;
    std::function<void(DialogPrefs&)> edit;
    int changed;
  } cases[] = {
      {"nothing", [](DialogPrefs&) {}, 0},
      {"text", [](DialogPrefs& p) { p.titleField->setValue("home"); }, 1},
      {"number", [](DialogPrefs& p) { p.countField->setValue("13"); }, 1},
      {"same amount after rounding", [](DialogPrefs& p) { p.amountField->setValue("1.504"); }, 0},
      {"other amount", [](DialogPrefs& p) { p.amountField->setValue("1.52"); }, 1},
      {"note without its carriage return", [](DialogPrefs& p) { p.noteField->setText("a\nb"); }, 0},
      {"note with another line", [](DialogPrefs& p) { p.noteField->setText("a\nc"); }, 1},
      {"note with a trailing line end", [](DialogPrefs& p) { p.noteField->setText("a\nb\n"); }, 1},
      {"choice", [](DialogPrefs& p) { p.choiceGroup->select(); }, 1},
      {"flag", [](DialogPrefs& p) { p.flagBox->deselect(); }, 1},
  };
  for (const Case& c : cases) {
    edit([&](IFrameWindow& w) {
      c.edit(prefs);
      EXPECT_EQ(prefs.hasDataChanged(nullptr), c.changed) << c.what;
      // The flag makes the test report a change even in the row where nothing was edited. It is
      // set after the plain check, and cleared again because all rows share the same prefs.
      prefs.flags = DATAFILE_FORCE_CHANGED;
      EXPECT_EQ(prefs.hasDataChanged(nullptr), 1) << c.what << ", forced";
      prefs.flags = 0;
      // Closes without storing the edit, so the next row starts from the original members.
      w.dismiss(2);
    });
  }
}

// OK whose save fails keeps the dialog open, with what was entered, and says so.
TEST_F(SettingsDialogTest, OkWhoseSaveFailsKeepsTheDialogOpen) {
  ITesting::clearShownMessages();
  bool stillOpen = false;
  edit([&](IFrameWindow& w) {
    prefs.titleField->setValue("Office");
    // Makes writes fail from the first one on; -1 below lifts this, so that the second OK can
    // succeed with the text that was kept.
    KLVFileTesting::failWritesAfter(0);
    ITesting::sendCommand(w, 1);
    KLVFileTesting::failWritesAfter(-1);
    // Gives a close that is still pending the time to happen, so that a visible window really
    // means the dialog stayed.
    ITesting::processEventsFor(10);
    stillOpen = w.isVisible();
    EXPECT_EQ(prefs.titleField->text().std(), "Office");
    ITesting::sendCommand(w, 1);   // room again: OK saves and closes
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(lastResult(), 1u);
  std::vector<std::string> texts;
  for (const auto& m : ITesting::shownMessages()) texts.push_back(m.text.std());
  // The file layer reports the failed write first, then the dialog explains what to do. The second
  // OK, which succeeds, adds no message.
  ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
  EXPECT_EQ(texts[0].rfind("Unable to write to the file", 0), 0u);
  EXPECT_EQ(texts[1], "Unable to save the settings.  The dialog stays open: select OK to try again or CANCEL to leave "
                      "without saving.");
  DialogPrefs saved;
  EXPECT_EQ(saved.load(), 0);
  EXPECT_EQ(saved.title, KLVString("Office"));
}

TEST_F(SettingsDialogTest, CancelWithoutChangesClosesWithoutAsking) {
  edit([](IFrameWindow& w) { ITesting::sendCommand(w, 2); });
  // The command closes the dialog at once, and neither a question nor a file results from it.
  EXPECT_EQ(lastResult(), 2u);
  EXPECT_TRUE(ITesting::shownMessages().empty());
  EXPECT_FALSE(std::filesystem::exists(path("dialog.dat")));
}

TEST_F(SettingsDialogTest, CancelWithChangesAsks) {
  // Cancel as the answer returns to the dialog, No closes it with the result of Cancel, and Yes
  // saves and closes with the result of OK.
  struct Case {
    IMessageBox::Response answer;
    unsigned long result;   // 0: still open
    const char* title;      // the member afterwards
  } cases[] = {
      {IMessageBox::cancel, 0, "Home"},
      {IMessageBox::no, 2, "Home"},
      {IMessageBox::yes, 1, "Changed"},
  };
  for (const Case& c : cases) {
    // Member and file are put back before each pass, so a save in one case cannot pass for a save
    // in another.
    prefs.title = "Home";
    std::filesystem::remove(path("dialog.dat"));
    ITesting::clearShownMessages();
    bool stillOpen = false;
    edit([&](IFrameWindow& w) {
      prefs.titleField->setValue("Changed");
      // Queued before the command, because the question comes up while the command is being
      // handled.
      ITesting::queueResponses({c.answer});
      ITesting::sendCommand(w, 2);
      ITesting::processEventsFor(10);
      stillOpen = w.isVisible();
      // After the answer Cancel nothing else would close the dialog. The result 9 is neither that
      // of OK nor that of Cancel, and it is left out of the check below, where 0 stands for "still
      // open".
      if (stillOpen) w.dismiss(9);
    });
    auto shown = ITesting::shownMessages();
    ASSERT_EQ(shown.size(), 1u) << c.answer;
    EXPECT_EQ(shown[0].text.std(),
              "This record has been changed.  Do you want to save it?  If you select No your changes will be lost.");
    EXPECT_EQ(stillOpen, c.result == 0) << c.answer;
    if (c.result) {
      EXPECT_EQ(lastResult(), c.result) << c.answer;
    }
    EXPECT_EQ(prefs.title, KLVString(c.title)) << c.answer;
    EXPECT_EQ(std::filesystem::exists(path("dialog.dat")), c.answer == IMessageBox::yes) << c.answer;
  }
}

TEST_F(SettingsDialogTest, CommandsTheObjectHandlesDoNotReachTheDialog) {
  // Makes dialogCommand claim the OK command, so that the dialog neither stores the entered text
  // nor saves nor closes.
  prefs.swallowedCommand = 1;
  bool stillOpen = false;
  edit([&](IFrameWindow& w) {
    prefs.titleField->setValue("Changed");
    ITesting::sendCommand(w, 1);
    ITesting::processEventsFor(10);
    stillOpen = w.isVisible();
    // The test has to close the dialog itself, since its OK was taken away; the entered title is
    // dropped with it.
    w.dismiss(2);
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(prefs.title, KLVString("Home"));
  EXPECT_FALSE(std::filesystem::exists(path("dialog.dat")));
}

}  // namespace
