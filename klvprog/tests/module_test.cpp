/*
 * Checks how KLVModule finds a library by its bare name, looks up entries by their exported names
 * and unloads again. The tests either go through load, entry and unload one by one or let
 * callFunction do the whole round in one call. TypesReports collects what would be shown to the
 * user and is cleared before each test, so the counts belong to that test alone.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include "idll.h"
#include "klvmsgboxes.h"
#include "klvtypes.h"
#include "types_reports.h"

namespace fs = std::filesystem;

namespace {
// A copy of the test library planted under another name in a directory of its
// own, which the test makes the current directory.
class PlantedLibrary {
public:
  PlantedLibrary() {
    dir_ = fs::temp_directory_path() / ("klvmod-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    fs::path source = fs::path(IDynamicLinkLibrary::libraryDirectory().std()) / "libKLVTESTMOD.so";
    fs::copy_file(source, dir_ / "libKLVPLANTED.so", fs::copy_options::overwrite_existing);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  ~PlantedLibrary() {
    // The old current directory is restored first, so that the process is not left standing in a
    // directory that has been removed.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  std::string path() const { return (dir_ / "libKLVPLANTED.so").string(); }
  std::string dir() const { return dir_.string(); }
private:
  fs::path dir_, old_;
};
}  // namespace

class ModuleTest : public ::testing::Test {
protected:
  void SetUp() override { TypesReports::clear(); }
};

TEST_F(ModuleTest, LoadsByNameAndFindsEntriesByExportedName) {
  KLVModule module(nullptr, nullptr, "KLVTESTMOD");
  EXPECT_EQ(module.entry("ConvertData__FP9KLVModule"), nullptr);   // not loaded yet
  ASSERT_EQ(module.load(), 0);
  EXPECT_EQ(module.isLoaded, 1);
  ASSERT_NE(module.library, nullptr);
  KLVModule::Entry convert = module.entry("ConvertData__FP9KLVModule");
  ASSERT_NE(convert, nullptr);
  EXPECT_EQ(convert(&module), 7);
  EXPECT_EQ(module.entry("ConvertData"), nullptr);   // only the exported name
  EXPECT_EQ(module.unload(), 0);
  EXPECT_EQ(module.isLoaded, 0);
  EXPECT_EQ(module.library, nullptr);
}

TEST_F(ModuleTest, MissingLibrariesGive110022) {
  // The last two names carry a path to the library's name; they are refused with the same code as
  // a name that does not exist.
  for (const char* name : {"KLVNOSUCH", "", "../lib/KLVTESTMOD", "/usr/lib/KLVTESTMOD"}) {
    KLVModule module(nullptr, nullptr, name);
    EXPECT_EQ(module.load(), RC_LIBRARY_NOT_LOADED) << name;
    EXPECT_EQ(module.isLoaded, 0) << name;
    EXPECT_EQ(module.library, nullptr) << name;
  }
  EXPECT_TRUE(TypesReports::texts().empty());   // load itself shows nothing
}

TEST_F(ModuleTest, PlantedLibraryOutsideTheProgramDirectoryNeverLoads) {
  PlantedLibrary planted;
  // The names cover the bare name, a relative path, and full paths with and without the lib prefix
  // and .so ending. The copy has the same entries as the test library, so had it been loaded,
  // callFunction below would return 7.
  const std::string names[] = {"KLVPLANTED", "./KLVPLANTED", planted.path(), planted.dir() + "/KLVPLANTED"};
  for (const std::string& name : names) {
    KLVModule module(nullptr, nullptr, name);
    EXPECT_EQ(module.load(), RC_LIBRARY_NOT_LOADED) << name;
  }
  EXPECT_EQ(KLVModule::callFunction(nullptr, "KLVPLANTED", "ConvertData__FP9KLVModule"),
            RC_LIBRARY_NOT_LOADED);
}

TEST_F(ModuleTest, CallFunctionRunsTheEntryForOneCall) {
  EXPECT_EQ(KLVModule::callFunction(nullptr, "KLVTESTMOD", "ConvertData__FP9KLVModule"), 7);
  // EntryOwner answers 3 without an owner window and 2 with one, so the pair shows that
  // callFunction hands its first argument on to the module.
  EXPECT_EQ(KLVModule::callFunction(nullptr, "KLVTESTMOD", "EntryOwner__FP9KLVModule"), 3);
  IWindow* owner = GetCurWindow();
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(KLVModule::callFunction(owner, "KLVTESTMOD", "EntryOwner__FP9KLVModule"), 2);
  EXPECT_TRUE(TypesReports::texts().empty());
}

// Both failures return the same code and differ in what is reported: a missing entry fails a check
// in KLVMOD, while a missing library gives a message with its name.
TEST_F(ModuleTest, CallFunctionReportsWhatIsMissing) {
  EXPECT_EQ(KLVModule::callFunction(nullptr, "KLVTESTMOD", "NoSuchEntry__FP9KLVModule"),
            RC_LIBRARY_NOT_LOADED);
  EXPECT_TRUE(TypesReports::oneReport("FPtr != NULL", "KLVMOD"));

  // The report from the missing entry must go first, or the count of one below would include it.
  TypesReports::clear();
  EXPECT_EQ(KLVModule::callFunction(nullptr, "KLVNOSUCH", "ConvertData__FP9KLVModule"), RC_LIBRARY_NOT_LOADED);
  auto shown = TypesReports::texts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "The program library KLVNOSUCH could not be loaded.");
}
