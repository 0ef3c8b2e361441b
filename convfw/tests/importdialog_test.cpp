// The path dialog of the import through the modal hook, its road from the
// Import/Export Data choice list, and the runs that import nothing: a
// database without the target types; the date format from the profile only.
#include <fstream>
#include <iterator>
#include <set>
#include "idll.h"
#include "import_fixture.h"
#include "iprofile.h"
#include "ireslib.h"
#include "klvfwimport.h"
#include "klvimpexpdialogs.h"
#include "picturepath.h"

using namespace FwImportTest;
using namespace FwFixture;

namespace {

std::string PictureDir() {
  return TestPicturePath("");
}

class ImportDialog : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    ITesting::clearShownModals();
  }
  // Types the path and presses OK; whether the dialog closed, with the messages shown.
  bool ok(AFwConvertDialog& d, const std::string& path, std::vector<std::string>& shown) {
    d.entryField->setText(path.c_str());
    ITesting::sendCommand(d, 1);
    shown = messages();
    EXPECT_EQ(dir->program.getWaitCount(), 0) << "the wait pointer stays on";
    return d.result() != 0;
  }
};

TEST_F(ImportDialog, RefusedPathsKeepItOpenAndAGoodOneImportsAndClosesIt) {
  writeStandardSet(fw);
  fs::create_directories(scratch.file("empty"));
  const unsigned long before = count();
  IResourceLibrary::setUserResourceLibrary("KLVOOR01");
  ITesting::queueModalActions({[&](IFrameWindow& f) {
    auto& d = dynamic_cast<AFwConvertDialog&>(f);
    EXPECT_EQ(IResourceLibrary::user().name(), "KLVOOV01");
    EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "fernwick-import.png").c_str()));
    struct Case {
      std::string path;
      const char* message;
    } cases[] = {
        {"", "You must enter a valid directory path."},
        {scratch.file("missing"), "This directory does not exist.  Enter a valid directory path."},
        {fw + "/contact.db", "This directory does not exist.  Enter a valid directory path."},
        {scratch.file("empty"), "No Fernwick data was found in this directory.  Enter a valid directory path."},
    };
    std::vector<std::string> shown;
    for (const Case& c : cases) {
      EXPECT_FALSE(ok(d, c.path, shown)) << c.path;
      EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.path;
      EXPECT_EQ(count(), before);
    }
    EXPECT_TRUE(ok(d, fw + "/", shown));
    EXPECT_EQ(shown, std::vector<std::string>{"Done importing from Fernwick."});
    EXPECT_EQ(d.result(), 1u);
  }});
  EXPECT_EQ(ConvertData(module.get()), 0);
  EXPECT_EQ(IResourceLibrary::user().name(), "KLVOOR01");
  EXPECT_EQ(itemsOfType(type("Individual"), before + 1).size(), 5u);
  ASSERT_EQ(ITesting::shownModals().size(), 1u);
  EXPECT_EQ(ITesting::shownModals()[0].id, 18300u);
  EXPECT_EQ(ITesting::shownModals()[0].title, "Import from Fernwick");
}

// The menu's choice loads the library by name and shows its dialog; Cancel
// imports nothing and says nothing.
TEST_F(ImportDialog, TheChoiceListReachesTheDialogAndCancelImportsNothing) {
  writeStandardSet(fw);
  const unsigned long before = count();
  ITesting::queueModalActions({[](IFrameWindow& f) {
                                 auto& d = dynamic_cast<AImportExportDialog&>(f);
                                 d.list->select(d.list->locateText("Import Fernwick V1.x Data", true));
                                 ITesting::sendCommand(d, 1);
                               },
                               [&](IFrameWindow& f) {
                                 EXPECT_EQ(IResourceLibrary::user().name(), "KLVOOV01");
                                 ITesting::sendCommand(f, 2);
                               }});
  EXPECT_EQ(ImportExportData(module.get()), 0);
  std::vector<unsigned long> ids;
  for (const auto& m : ITesting::shownModals()) ids.push_back(m.id);
  EXPECT_EQ(ids, (std::vector<unsigned long>{18100, 18300}));
  EXPECT_EQ(count(), before);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// Without every target type nothing is imported and the missing one is named.
TEST_F(ImportDialog, ADatabaseWithoutTheTargetTypesImportsNothing) {
  writeStandardSet(fw);
  dir.reset();
  dir = std::make_unique<itemstest::DataDir>();   // the required records only
  module = std::make_unique<KLVModule>(&dir->program, nullptr, "KLVOOV01");
  const unsigned long before = count();
  ITesting::queueModalActions({[&](IFrameWindow& f) {
    std::vector<std::string> shown;
    EXPECT_TRUE(ok(dynamic_cast<AFwConvertDialog&>(f), fw, shown));
    EXPECT_EQ(shown, std::vector<std::string>{
                         "The item type 'Individual' is missing from this database.  Nothing was imported from Fernwick."});
  }});
  EXPECT_EQ(ConvertData(module.get()), 0);
  EXPECT_EQ(count(), before);
  EXPECT_EQ(tmpEntries(), std::vector<std::string>{});
}

// The options file holds no date format: the program's changes only with one
// in the profile.
TEST_F(ImportDialog, TheDateFormatComesFromTheFernwickOptions) {
  writeContacts(fw, {});
  // Without an options file the options' own format is 1.
  struct Case {
    long profile;   // 0: no entry
    int start, want;
  } cases[] = {{0, 2, 1}, {1, 0, 1}, {2, 1, 2}, {3, 1, 0}};
  for (const Case& c : cases) {
    fs::remove_all(scratch.file("config"));
    if (c.profile) IProfile::userProfile().addOrReplaceElementWithKey("Date Format", c.profile, "Fernwick");
    KLVDate::setDefaultFormat(KLVDate::Formats(c.start));
    ASSERT_EQ(ConvertFwData(module.get(), fw.c_str()), 0);
    EXPECT_EQ(KLVDate::defaultFormat(), KLVDate::Formats(c.want)) << c.profile;
  }
}

// The menu's road into the loaded library, as the program takes it: the format
// the import sets from the profile is the one the core then shows dates in.
TEST_F(ImportDialog, TheLoadedImportSetsTheFormatTheCoreShowsDatesIn) {
  writeStandardSet(fw);
  IProfile::userProfile().addOrReplaceElementWithKey("Date Format", 2L, "Fernwick");
  KLVDate::setDefaultFormat(KLVDate::yearMonthDay);
  const unsigned long before = count();
  std::vector<std::string> shown;
  ITesting::queueModalActions({[](IFrameWindow& f) {
                                 auto& d = dynamic_cast<AImportExportDialog&>(f);
                                 d.list->select(d.list->locateText("Import Fernwick V1.x Data", true));
                                 ITesting::sendCommand(d, 1);
                               },
                               [&](IFrameWindow& f) {
                                 // The library's own dialog, whose classes are its own.
                                 IWindow* path = f.windowWithId(FW_IMPORT_PATH);
                                 ASSERT_NE(path, nullptr);
                                 path->setText((fw + "/").c_str());
                                 ITesting::sendCommand(f, 1);
                                 shown = messages();
                               }});
  EXPECT_EQ(ImportExportData(module.get()), 0);
  EXPECT_EQ(shown, std::vector<std::string>{"Done importing from Fernwick."});
  EXPECT_EQ(KLVDate::defaultFormat(), KLVDate::Formats(2));
  // The imported actions' dates as the core's records give them: dd/mm/yy.
  std::set<std::string> dayMonthYear;
  for (unsigned code : {kDay1, kDay2, kDay3})
    dayMonthYear.insert(KLVDate(static_cast<unsigned short>(code)).asString(KLVDate::Formats(2), KLVDate::defaultYearFormat()).std());
  const std::vector<unsigned long> actions = itemsOfType(type("Action"), before + 1);
  ASSERT_EQ(actions.size(), 4u);
  for (unsigned long n : actions) {
    const std::string date = item(n)->getField(3, 0, 0).std();
    EXPECT_EQ(dayMonthYear.count(date), 1u) << date;
  }
}

}  // namespace

// A contact file cut short imports what it can and names the damage instead of
// saying it is done; the Fernwick directory stays as it was.
TEST_F(ImportDialog, ACutContactFileNamesTheDamageAndTheContactsConverted) {
  writeStandardSet(fw);
  const std::string bodies = fw + "/contact.dbv";
  fs::resize_file(bodies, fs::file_size(bodies) - 10);
  auto bytes = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(fw)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  };
  const auto before = bytes();
  const unsigned long first = count() + 1;
  std::vector<std::string> shown;
  ITesting::queueModalActions({[&](IFrameWindow& f) { ok(dynamic_cast<AFwConvertDialog&>(f), fw + "/", shown); }});
  EXPECT_EQ(ConvertData(module.get()), 0);
  const size_t converted =
      itemsOfType(type("Individual"), first).size() + itemsOfType(type("Business"), first).size();
  EXPECT_GT(converted, 0u);
  // The last contact lost its body.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "The Fernwick file 'contact.db' (with 'contact.dbv') is damaged at contact #8: " +
                          std::to_string(converted) + " contacts were converted before it.");
  EXPECT_EQ(bytes(), before);
}
