// The options file contacts.dbo, fLabel.dbo and the profile settings: a new
// file with the defaults byte for byte, the cancelled question, reading back,
// damaged counts and texts, and options too long for the file.
#include <cstdlib>
#include "fwfixture.h"
#include "iprofile.h"
#include "klvdate.h"
#include "klvfwoptions.h"

using namespace FwFixture;

namespace {
class OptionsTest : public DataSetTest {
protected:
  void SetUp() override {
    DataSetTest::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    oldConfig_ = old ? old : "";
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
  static IString text(unsigned long id) { return IResourceLibrary("KLVOOV01").loadString(id); }
  // The packed lists: label formats, then file types.
  static Bytes packedDefaults() {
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
      o.text(f.name).u8(f.c1).u8(f.c2);
      for (unsigned m : f.m) o.u16(m);
    }
    o.u8(10);
    for (int i = 0; i < 10; ++i) o.text("<Not Set>").text("");
    return o.b;
  }
  std::string oldConfig_;
  bool hadConfig_ = false;
  KLVDate::Formats oldDateFormat_{};
};
}  // namespace

TEST_F(OptionsTest, AMissingFileIsMadeWithTheDefaults) {
  ITesting::queueResponses({IMessageBox::ok});
  AContactOptions options("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
  EXPECT_EQ(options.load(), 0);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], text(FW_MSG_NEW_OPTIONS));
  EXPECT_NE(text(FW_MSG_NEW_OPTIONS), IString(""));
  Bytes file = readFile(dir.file("contacts.dbo"));
  ASSERT_EQ(file.size(), 836u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 31),
            (Out().u8(0x0C).text("Avery 5160/5260 Address").u8(3).u8(10).u16(86).u16(165).b));
  Bytes packed = packedDefaults();
  EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<long>(packed.size())), packed);
  EXPECT_EQ(Bytes(file.begin() + static_cast<long>(packed.size()), file.end()), Bytes(836 - packed.size(), 0));
  Bytes types = Out().u8(10).b;
  for (int i = 0; i < 10; ++i) types = types + Out().text("<Not Set>").u8(0).b;
  EXPECT_EQ(Bytes(packed.end() - static_cast<long>(types.size()), packed.end()), types);
  EXPECT_EQ(readFile(dir.file("fLabel.dbo")), Bytes(24, 1));
  IProfile profile = IProfile::userProfile();
  for (const char* key : {"Modem Port", "Experience Level", "Date Format"})
    EXPECT_EQ(profile.integerWithKey(key, "Fernwick", -1), 1) << key;
  EXPECT_EQ(KLVDate::defaultFormat(), KLVDate::Formats(1));
  // Read back by a second object.
  AContactOptions again("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
  EXPECT_EQ(again.load(), 0);
  EXPECT_STREQ(again.labelFormats[2].name.c_str(), "Avery 5162/5262 Address");
  EXPECT_EQ(again.labelFormats[4].measures[4].value, 1257);
  EXPECT_STREQ(again.fileTypes[9].name.c_str(), "<Not Set>");
  EXPECT_EQ(again.dateFormat.value, 1);
}

TEST_F(OptionsTest, CancellingTheQuestionWritesNothing) {
  ITesting::queueResponses({IMessageBox::cancel});
  AContactOptions options("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
  EXPECT_EQ(options.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("contacts.dbo")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("fLabel.dbo")));
  EXPECT_STREQ(options.labelFormats[0].name.c_str(), "");
  EXPECT_STREQ(options.fileTypes[0].name.c_str(), "");
}

TEST_F(OptionsTest, TheProfileOverridesWhatIsAbove0) {
  IProfile profile = IProfile::userProfile();
  profile.addOrReplaceElementWithKey("Date Format", 2L, "Fernwick");
  profile.addOrReplaceElementWithKey("Modem Port", 0L, "Fernwick");
  profile.addOrReplaceElementWithKey("Default Printer", IString("Office"), "Fernwick");
  writeFile(dir.file("contacts.dbo"), packedDefaults() + Bytes(836 - packedDefaults().size(), 0));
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
         Out o;
         o.u8(12).text("Only").u8(1).u8(1);
         for (int m = 0; m < 6; ++m) o.u16(m);
         o.b.resize(836, 'x');
         return o.b;
       }(), "", ""},
  };
  for (const Case& c : cases) {
    Bytes bytes = c.bytes;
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
  ITesting::clearShownMessages();
  options.fileTypes[3].program = std::string(700, 'p').c_str();
  EXPECT_EQ(options.save(0), RC_FAILED);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], text(FW_MSG_OPTIONS_TOO_LONG));
  EXPECT_EQ(readFile(dir.file("contacts.dbo")), before);
  // Texts of 634 characters in all still fit.
  options.fileTypes[3].program = std::string(634 - (packedDefaults().size() - 202), 'p').c_str();
  EXPECT_EQ(options.save(0), 0);
  EXPECT_EQ(readFile(dir.file("contacts.dbo")).size(), 836u);
}
