// The options file contacts.dbo, fLabel.dbo and the profile settings: a new
// file with the defaults byte for byte, the cancelled question, reading back,
// damaged counts and texts, options too long for the file, editing under the
// file's lock and the lists an editor offers.
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>
#include "controls.h"
#include "fwfixture.h"
#include "iframe.h"
#include "iprofile.h"
#include "klvdate.h"
#include "klvfwoptions.h"

using namespace FwFixture;

namespace {
// Gives each test an XDG_CONFIG_HOME inside its own directory and saves the process-wide date
// format, which loading the options changes. TearDown puts both back, so the next test starts from
// the state this one found.
class OptionsTest : public DataSetTest {
protected:
  void SetUp() override {
    DataSetTest::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The text is copied before setenv runs, because the pointer from getenv may stop being valid
    // once the environment changes.
    oldConfig_ = old ? old : "";
    // An unset variable and an empty one both leave oldConfig_ empty. This flag tells them apart,
    // so that TearDown knows whether to set the variable or unset it.
    hadConfig_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    oldDateFormat_ = KLVDate::defaultFormat();
  }
  void TearDown() override {
    if (hadConfig_) setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    KLVDate::setDefaultFormat(oldDateFormat_);
    DataSetTest::TearDown();
  }
  // Expected messages are loaded by id, so a changed wording in the resource library does not
  // break the tests.
  static IString text(unsigned long id) { return IResourceLibrary("KLVOOV01").loadString(id); }
  // The packed lists: label formats, then file types.
  static Bytes packedDefaults() {
    // The result is 548 bytes: 2 counts, 268 for the label names with their closing zeros, 12
    // times 14 for the numbers behind them and 10 times 11 for the file types. Tests that write it
    // to disk pad it with 288 zeros to 836.
    Out o;
    o.u8(12);
    struct F { const char* name; unsigned c1, c2, m[6]; };
    const F formats[] = {{"Avery 5160/5260 Address", 3, 10, {86, 165, 678, 343, 785, 419}},
                         {"Avery 5161/5261 Address", 2, 10, {79, 165, 1019, 343, 1143, 419}},
                         {"Avery 5162/5262 Address", 2, 7, {79, 249, 1019, 511, 1143, 587}},
                         {"Avery 4013 Address", 1, 12, {135, 38, 947, 201, 0, 292}},
                         {"Avery 4143 Address", 2, 12, {216, 38, 1156, 201, 1257, 292}},
                         {"Avery 4145 Address", 1, 6, {165, 38, 978, 201, 0, 292}},
                         {"Avery 4146 Address", 1, 4, {135, 38, 1074, 328, 0, 419}},
                         {"Avery 4162/4163 Address", 1, 6, {135, 38, 947, 201, 0, 292}},
                         {"User Defined Labels - 1", 0, 0, {}}, {"User Defined Labels - 2", 0, 0, {}},
                         {"User Defined Labels - 3", 0, 0, {}}, {"User Defined Labels - 4", 0, 0, {}}};
    for (const F& f : formats) {
      // Behind each name and its zero come two single bytes and six 16-bit values. A row with {}
      // for m packs six zeros.
      o.text(f.name).u8(f.c1).u8(f.c2);
      for (unsigned m : f.m) o.u16(m);
    }
    o.u8(10);
    // A file type is two texts. The empty second one is a lone zero byte, so an entry takes 10 + 1
    // bytes.
    for (int i = 0; i < 10; ++i) o.text("<Not Set>").text("");
    return o.b;
  }
  std::string oldConfig_;
  bool hadConfig_ = false;
  KLVDate::Formats oldDateFormat_{};
};
}  // namespace

TEST_F(OptionsTest, AMissingFileIsMadeWithTheDefaults) {
  // Answers the question that load() asks when the file is missing; ok lets it write the defaults.
  ITesting::queueResponses({IMessageBox::ok});
  AContactOptions options("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
  EXPECT_EQ(options.load(), 0);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], text(FW_MSG_NEW_OPTIONS));
  // If the resource were missing, both sides of the comparison above could be empty and it would
  // prove nothing.
  EXPECT_NE(text(FW_MSG_NEW_OPTIONS), IString(""));
  Bytes file = readFile(dir.file("contacts.dbo"));
  ASSERT_EQ(file.size(), 836u);
  // The start is spelled out by hand as well: 1 byte of count, 24 of name and zero, 2 single bytes
  // and two 16-bit values make 31.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 31),
            (Out().u8(0x0C).text("Avery 5160/5260 Address").u8(3).u8(10).u16(86).u16(165).b));
  Bytes packed = packedDefaults();
  EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<long>(packed.size())), packed);
  EXPECT_EQ(Bytes(file.begin() + static_cast<long>(packed.size()), file.end()), Bytes(836 - packed.size(), 0));
  // Builds the file types a second way, 1 + 10 * 11 = 111 bytes, to check the tail of what
  // packedDefaults() returns.
  Bytes types = Out().u8(10).b;
  for (int i = 0; i < 10; ++i) types = types + Out().text("<Not Set>").u8(0).b;
  EXPECT_EQ(Bytes(packed.end() - static_cast<long>(types.size()), packed.end()), types);
  EXPECT_EQ(readFile(dir.file("fLabel.dbo")), Bytes(24, 1));
  IProfile profile = IProfile::userProfile();
  // The fallback of -1 keeps a key that was not written apart from one that holds 1.
  for (const char* key : {"Modem Port", "Experience Level", "Date Format"})
    EXPECT_EQ(profile.integerWithKey(key, "Fernwick", -1), 1) << key;
  // load() also sets the format for the whole process, which is why the fixture saves and restores
  // it.
  EXPECT_EQ(KLVDate::defaultFormat(), KLVDate::Formats(1));
  // Read back by a second object.
  AContactOptions again("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
  EXPECT_EQ(again.load(), 0);
  EXPECT_STREQ(again.labelFormats[2].name.c_str(), "Avery 5162/5262 Address");
  // Both indexes count from 0: the fifth format is Avery 4143, and its fifth measure is 1257.
  EXPECT_EQ(again.labelFormats[4].measures[4].value, 1257);
  EXPECT_STREQ(again.fileTypes[9].name.c_str(), "<Not Set>");
  EXPECT_EQ(again.dateFormat.value, 1);
}

TEST_F(OptionsTest, CancellingTheQuestionWritesNothing) {
  ITesting::queueResponses({IMessageBox::cancel});
  AContactOptions options("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
  // A cancelled question still gives 0, so the result alone does not tell a caller that nothing
  // was loaded; the empty names below do.
  EXPECT_EQ(options.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("contacts.dbo")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("fLabel.dbo")));
  EXPECT_STREQ(options.labelFormats[0].name.c_str(), "");
  EXPECT_STREQ(options.fileTypes[0].name.c_str(), "");
}

TEST_F(OptionsTest, TheProfileOverridesWhatIsAbove0) {
  // The profile entries are written before load(), which takes them over into the options.
  IProfile profile = IProfile::userProfile();
  profile.addOrReplaceElementWithKey("Date Format", 2L, "Fernwick");
  profile.addOrReplaceElementWithKey("Modem Port", 0L, "Fernwick");
  profile.addOrReplaceElementWithKey("Default Printer", IString("Office"), "Fernwick");
  writeFile(dir.file("contacts.dbo"), packedDefaults() + Bytes(836 - packedDefaults().size(), 0));
  // The name differs in case from the file on disk. Were it not found, load() would ask its
  // question and the check for no messages would fail.
  AContactOptions options("CONTACTS.DBO", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
  EXPECT_EQ(options.load(), 0);
  EXPECT_TRUE(messages().empty()) << "the file is found without regard to case";
  EXPECT_EQ(options.dateFormat.value, 2);
  EXPECT_EQ(options.modemPort.value, 0);
  EXPECT_STREQ(options.defaultPrinter.c_str(), "Office");
}

TEST_F(OptionsTest, CountsAndTextsPastTheRoomAreReadOnlyAsFarAsTheyHold) {
  struct Case { const char* what; Bytes bytes; const char* lastFormat; const char* firstType; } cases[] = {
      {"13 label formats, 11 file types", [] {
         // F12 is the last format with a place, at index 11. F13 has none but must still be read
         // past, or the file types would start inside its bytes and T1 would not come first.
         Out o;
         o.u8(13);
         for (int i = 1; i <= 13; ++i) {
           o.text("F" + std::to_string(i)).u8(1).u8(2);
           for (int m = 0; m < 6; ++m) o.u16(m);
         }
         o.u8(11);
         for (int i = 1; i <= 11; ++i) o.text("T" + std::to_string(i)).text("");
         return o.b;
       }(), "F12", "T1"},
      {"a text that runs to the end of the file", [] {
         // After the first format the file is all x, with no zero to end the second name. Reading
         // must stop at byte 836 and leave the later entries empty.
         Out o;
         o.u8(12).text("Only").u8(1).u8(1);
         for (int m = 0; m < 6; ++m) o.u16(m);
         o.b.resize(836, 'x');
         return o.b;
       }(), "", ""},
  };
  for (const Case& c : cases) {
    Bytes bytes = c.bytes;
    // Pads the first case to the file's size with zeros; the second already has 836 bytes and
    // stays as it is.
    bytes.resize(836, 0);
    writeFile(dir.file("contacts.dbo"), bytes);
    AContactOptions options("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
    EXPECT_EQ(options.load(), 0) << c.what;
    EXPECT_STREQ(options.labelFormats[11].name.c_str(), c.lastFormat) << c.what;
    EXPECT_STREQ(options.fileTypes[0].name.c_str(), c.firstType) << c.what;
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(OptionsTest, OptionsTooLongForTheFileAreRefused) {
  ITesting::queueResponses({IMessageBox::ok});
  AContactOptions options("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
  options.load();
  Bytes before = readFile(dir.file("contacts.dbo"));
  // Drops the question from load(), so that the count below covers save() alone.
  ITesting::clearShownMessages();
  // 548 bytes of defaults and 700 more make 1248, well past 836.
  options.fileTypes[3].program = std::string(700, 'p').c_str();
  EXPECT_EQ(options.save(0), RC_FAILED);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], text(FW_MSG_OPTIONS_TOO_LONG));
  // A refused save leaves the old file as it was, byte for byte.
  EXPECT_EQ(readFile(dir.file("contacts.dbo")), before);
  // Texts of 634 characters in all still fit.
  options.fileTypes[3].program = std::string(634 - (packedDefaults().size() - 202), 'p').c_str();
  EXPECT_EQ(options.save(0), 0);
  EXPECT_EQ(readFile(dir.file("contacts.dbo")).size(), 836u);
}

namespace {
// Tries to lock the file whole from a thread of its own, as another user
// would; the lock is let go at once. 0 when it was free.
int LockElsewhere(const std::string& path) {
  // Stays -1 when the file cannot be opened, so that a failed open is not taken for a free lock.
  int rc = -1;
  // Capturing by reference is sound because join() ends the thread before rc is read or goes out
  // of scope.
  std::thread([&] {
    KLVFile f;
    if (IsError(f.open(KLVString(path.c_str()), KLVFile::openSharedReadWrite))) return;
    rc = f.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0);
    if (rc == 0) f.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 0);
    f.close();
  }).join();
  return rc;
}

// Refused locks answer soon while it lives.
struct ShortLockWaits {
  ShortLockWaits() { KLVFileTesting::setLockWaits(150, 30); }
  // Runs even when an ASSERT leaves the test early, so the short waits do not reach later tests.
  ~ShortLockWaits() { KLVFileTesting::setLockWaits(0, 0); }
};

// Another user holding the file locked whole until the object goes.
class OtherUser {
public:
  // Returns once the thread has reported its lock attempt, so a test can rely on the file being
  // held from the next line on. Check lockResult first: 0 means the lock was obtained.
  explicit OtherUser(const std::string& path) {
    thread_ = std::thread([this, path] {
      KLVFile f;
      int rc = f.open(KLVString(path.c_str()), KLVFile::openSharedReadWrite);
      if (!IsError(rc)) rc = f.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0);
      // Reported on failure too; otherwise the constructor would wait forever.
      locked_.set_value(rc);
      release_.get_future().wait();
      if (rc == 0) f.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 0);
      f.close();
    });
    lockResult = locked_.get_future().get();
  }
  ~OtherUser() {
    // The release must come before join(), since the thread waits for it before it unlocks and
    // ends.
    release_.set_value();
    thread_.join();
  }
  int lockResult = -1;

private:
  std::promise<int> locked_;
  std::promise<void> release_;
  // Started in the constructor's body, when both promises exist, and joined in the destructor
  // before they go.
  std::thread thread_;
};
}  // namespace

TEST_F(OptionsTest, AnEditHoldsTheFileLockedUntilItEnds) {
  ShortLockWaits waits;
  writeFile(dir.file("contacts.dbo"), packedDefaults() + Bytes(836 - packedDefaults().size(), 0));
  AContactOptions options("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
  EXPECT_EQ(options.beginEdit(), 0);
  EXPECT_EQ(options.editing, 1);
  EXPECT_EQ(options.readOnly, 0);
  EXPECT_STREQ(options.labelFormats[0].name.c_str(), "Avery 5160/5260 Address") << "loaded";
  // The lock taken by beginEdit() outlasts the loading; a second opener is refused for as long as
  // the edit runs.
  EXPECT_EQ(LockElsewhere(dir.file("contacts.dbo")), RC_LOCK_REFUSED);
  // What an editor changes is saved while the lock is held.
  options.fileTypes[0].name = "Letter";
  EXPECT_EQ(options.save(0), 0);
  options.endEdit();
  EXPECT_EQ(options.editing, 0);
  EXPECT_EQ(LockElsewhere(dir.file("contacts.dbo")), 0);
  // A fresh object has to read the name from disk, which shows that the save reached the file.
  AContactOptions again("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
  again.load();
  EXPECT_STREQ(again.fileTypes[0].name.c_str(), "Letter");
  EXPECT_TRUE(messages().empty());
}

TEST_F(OptionsTest, AnEditOfAFileInUseAsksAndAMissingFileFails) {
  ShortLockWaits waits;
  writeFile(dir.file("contacts.dbo"), packedDefaults() + Bytes(836 - packedDefaults().size(), 0));
  struct Case {
    std::vector<IMessageBox::Response> answers;
    // Yes tries the lock again and, as it is still held, asks again; no then goes on read only
    // with result 0. Cancel gives up with the lock's error. In neither case does editing become 1.
    int result, readOnly;
  } cases[] = {{{IMessageBox::yes, IMessageBox::no}, 0, 1}, {{IMessageBox::cancel}, RC_LOCK_REFUSED, 0}};
  for (const Case& c : cases) {
    // Made anew in each pass; its destructor frees the file at the end of the pass, before the
    // next one locks it.
    OtherUser other(dir.file("contacts.dbo"));
    ASSERT_EQ(other.lockResult, 0);
    ITesting::clearShownMessages();
    ITesting::queueResponses(c.answers);
    AContactOptions options("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
    EXPECT_EQ(options.beginEdit(), c.result);
    EXPECT_EQ(options.readOnly, c.readOnly);
    EXPECT_EQ(options.editing, 0);
    // One question per answer: two for yes and no, one for cancel.
    EXPECT_EQ(messages(), std::vector<IString>(c.answers.size(), text(FW_MSG_OPTIONS_IN_USE)));
    EXPECT_STREQ(options.labelFormats[0].name.c_str(), "") << "not loaded";
  }
  // Yes once the other user is gone: the edit goes ahead.
  {
    // Held by pointer so that the responder can end the other user in the middle of beginEdit().
    auto other = std::make_unique<OtherUser>(dir.file("contacts.dbo"));
    ITesting::clearShownMessages();
    AContactOptions options("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
    ITesting::setMessageResponder([&](const ITesting::ShownMessage&) {
      // The destructor joins the thread, so the file is unlocked before yes is returned and the
      // next try finds it free.
      other.reset();
      return IMessageBox::yes;
    });
    EXPECT_EQ(options.beginEdit(), 0);
    EXPECT_EQ(options.editing, 1);
    EXPECT_EQ(messages().size(), 1u);
    // The responder refers to the local other, so it is replaced before that goes out of scope.
    ITesting::setMessageResponder(ITesting::answerDefault);
  }

  std::filesystem::remove(dir.file("contacts.dbo"));
  ITesting::clearShownMessages();
  // Even with openSharedCreate an edit does not make the file; that is left to load() and its
  // question.
  AContactOptions missing("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
  EXPECT_EQ(missing.beginEdit(), RC_OPEN_FAILED2);
  EXPECT_EQ(messages(), std::vector<IString>{text(FW_MSG_OPTIONS_OPEN)});
  EXPECT_FALSE(std::filesystem::exists(dir.file("contacts.dbo")));
}

TEST_F(OptionsTest, TheComboBoxesListTheNamesInOrderWithTheFirstSelected) {
  AContactOptions options("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
  // Fills the lists in memory, so this test needs neither a file nor an answer to the question.
  options.useDefaults();
  options.fileTypes[1].name = "Letter";
  IFrameWindow frame(0x1000, nullptr, nullptr);
  auto* box = new KLVComboBox(0x1001, &frame, &frame, IRectangle(0, 0, 100, 100), IComboBox::defaultStyle(), 0,
                              KLVLIST_KIND_COMBO_POSITION, 0, 0, 0, 0);
  auto entries = [&] {
    std::vector<std::string> out;
    for (unsigned long i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).std());
    return out;
  };
  // Shows that filling replaces the old entries rather than adding to them.
  box->addAsLast("Left over");
  options.fillFileTypeComboBox(box);
  std::vector<std::string> types(10, "<Not Set>");
  types[1] = "Letter";
  EXPECT_EQ(entries(), types);
  EXPECT_EQ(box->selection(), 0u);
  // Moves the selection away from 0, so that the check after the next fill cannot pass by
  // accident.
  box->select(3);
  options.fillLabelFormatComboBox(box);
  const std::vector<std::string> formats{
      "Avery 5160/5260 Address", "Avery 5161/5261 Address", "Avery 5162/5262 Address", "Avery 4013 Address",
      "Avery 4143 Address",      "Avery 4145 Address",      "Avery 4146 Address",      "Avery 4162/4163 Address",
      "User Defined Labels - 1", "User Defined Labels - 2", "User Defined Labels - 3", "User Defined Labels - 4"};
  EXPECT_EQ(entries(), formats);
  EXPECT_EQ(box->selection(), 0u);
}
