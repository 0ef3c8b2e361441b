// A data directory that cannot be written (a read-only medium): the user hears
// once which directory it is and that changes are not saved, and is not told
// that another user holds it; the program runs on the data, and what is saved
// fails without a further word.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <algorithm>
#include "folder_journey.h"
#include "roads_fixture.h"

using namespace maintest;

namespace {

const std::vector<std::string> kQuiet{"/NOMULTIUSER", "/REQUIRED_ONLY", "/NOLOGO"};
const char* const kTold = "cannot be written.  Changes will not be saved.";

// Makes the directory read-only while it lives: for root (whom folder rights do
// not stop) as a read-only mount of itself, else through the rights of the
// folder and its files. The current directory is entered again, so that it is
// the read-only one.
class ReadOnly {
public:
  explicit ReadOnly(const std::string& path) : path_(path) {
    if (::getuid() == 0) {
      mounted_ = ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
      if (mounted_ && ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        ::umount(path.c_str());
        mounted_ = false;
      }
      ok_ = mounted_;
    } else {
      for (auto& e : std::filesystem::recursive_directory_iterator(path))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
      std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
      ok_ = ::access(path.c_str(), W_OK) != 0;
    }
    std::filesystem::current_path(path);
  }
  ~ReadOnly() {
    std::filesystem::current_path("/");
    if (mounted_) {
      ::umount(path_.c_str());
    } else {
      std::filesystem::permissions(path_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
      for (auto& e : std::filesystem::recursive_directory_iterator(path_))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    }
    std::filesystem::current_path(path_);
  }
  bool ok() const { return ok_; }

private:
  std::string path_;
  bool mounted_ = false;
  bool ok_ = false;
};

// Every file of the directory with its bytes.
std::map<std::string, std::string> FilesOf(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[std::filesystem::relative(e.path(), dir).string()] = bytes.str();
  }
  return files;
}

// The user profile lies outside the data directory while it lives, as it does
// in use (the data directory's fixture keeps it inside).
class ProfileElsewhere {
public:
  ProfileElsewhere() : old_(std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "") {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorvale-profile-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
    setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
  }
  ~ProfileElsewhere() {
    setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

private:
  std::string old_, path_;
};

bool Holds(const std::vector<std::string>& rows, const std::string& text) {
  return std::find(rows.begin(), rows.end(), text) != rows.end();
}

}  // namespace

// The user looks at data on a read-only medium: the program starts, lists and
// opens the stored items, and a changed item that is saved changes no file,
// with one word said of it and no more.
TEST(ReadOnlyData, TheProgramShowsTheDataAndAChangedItemChangesNoFile) {
  ModuleData dir;
  ProfileElsewhere profile;
  // Written first: a Note made through the New Item folder's Create Another,
  // whose icon opens it afterwards.
  unsigned long noteNum = 0;
  RunResult first = RunWithModules(dir, [&](AMainWindow& w) {
    ITesting::sendCommand(w, 5110);
    AFolderWindow* templates = FindFolderIconGivenItemNum(&w, newItemFolderNum)->openWindow;
    ASSERT_NE(templates, nullptr);
    AFolderIcon* note = IconNamed(*templates, "Note");
    ASSERT_NE(note, nullptr);
    ITesting::clearShownModals();
    CreateNoteFromTemplate(*templates, note, "Shopping list");
    ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 5000);
    ITesting::processEventsFor(50);
    AFolderIcon* made = IconNamed(*templates, "Shopping list");
    ASSERT_NE(made, nullptr);
    noteNum = static_cast<unsigned long>(made->functionOptions.itemNum.value);
  });
  ASSERT_TRUE(first.started);
  ASSERT_NE(noteNum, 0u);

  const auto before = FilesOf(dir.path);
  ReadOnly readOnly(dir.path);
  if (!readOnly.ok()) GTEST_SKIP() << "the directory cannot be made read-only here";
  std::vector<std::string> listed;
  unsigned long shownNumber = 0;
  std::string shownTitle;
  RunResult run = RunWithModules(dir, [&](AMainWindow& w) {
    EXPECT_TRUE(ITesting::writePicture(w, (PictureDir() + "readonly-main-window.png").c_str()));
    listed = FreeTextList(w, "Shopping", "readonly-find.png", "readonly-find-list.png");

    // The Note opens from its icon; a change is typed and saved.
    ITesting::sendCommand(w, 5110);
    AFolderWindow* templates = FindFolderIconGivenItemNum(&w, newItemFolderNum)->openWindow;
    ASSERT_NE(templates, nullptr);
    AFolderIcon* made = IconNamed(*templates, "Shopping list");
    ASSERT_NE(made, nullptr);
    ITesting::clearShownModals();
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      if (KLVRec* rec = ShownRecord(f)) shownNumber = rec->recNum;
      if (auto* item = dynamic_cast<KLVItem*>(ShownRecord(f))) shownTitle = item->titleString(0).std();
      EXPECT_TRUE(TypeInto(f, kNoteSummaryField, "Shopping list for Monday"));
      ITesting::sendCommand(f, KLVCMD_SAVE);
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "readonly-note-after-save.png").c_str()));
      if (f.isModal()) f.dismiss(2);
    }});
    OpenIcon(*templates, made);
    ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 10000);
  });
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(Holds(listed, "Shopping list")) << listed.size() << " rows";
  EXPECT_EQ(shownNumber, noteNum);
  EXPECT_EQ(shownTitle, "Shopping list");
  int told = 0;
  for (const auto& m : run.messages) {
    if (m.text.std().find(kTold) != std::string::npos) ++told;
    else ADD_FAILURE() << "also said: " << m.text.std();
  }
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(FilesOf(dir.path) == before) << "a file of the read-only directory changed";
}

TEST(ReadOnlyData, TheUserIsToldOnceThatChangesAreNotSaved) {
  DataDirectory dir;
  ASSERT_TRUE(dir.run(kQuiet).started);
  ReadOnly readOnly(dir.path);
  if (!readOnly.ok()) GTEST_SKIP() << "the directory cannot be made read-only here";
  RunResult run = dir.run(kQuiet);
  int told = 0;
  for (const auto& m : run.messages) {
    const std::string text = m.text.std();
    if (text.find(kTold) == std::string::npos) continue;
    ++told;
    EXPECT_NE(text.find("'" + std::filesystem::canonical(dir.path).string() + "'"), std::string::npos) << text;
  }
  EXPECT_EQ(told, 1);
  // Nobody else has the directory: the user is not sent to wait for one.
  EXPECT_FALSE(Shown(run, "Another user is using the program"));
}

// Every way of starting runs on the read-only data: one user, several users
// with the platform's locks, several users with the lock file (which cannot
// hold locks there). Nobody can change the files, so nothing is locked.
TEST(ReadOnlyData, EveryStartModeRunsOnTheDataAndSaysItOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool lockFile;
  };
  const Case cases[] = {{"one user", {"/NOMULTIUSER", "/NOLOGO"}, false},
                        {"several users", {"/NOLOGO"}, false},
                        {"several users, lock file", {"/NOLOGO"}, true}};
  struct UserId {
    UserId() { setenv("USER_ID", "tester", 1); }
    ~UserId() { unsetenv("USER_ID"); }
  } userId;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleData dir;
    ProfileElsewhere profile;
    if (c.lockFile) std::ofstream("lockfile.dbt").flush();
    ASSERT_TRUE(dir.run(c.options).started);
    const auto before = FilesOf(dir.path);
    ReadOnly readOnly(dir.path);
    if (!readOnly.ok()) GTEST_SKIP() << "the directory cannot be made read-only here";
    bool opened = false;
    RunResult run = dir.run(c.options, [&](AMainWindow& w) {
      AFolderWindow* folder = OpenFolder(w, newItemFolderNum);
      opened = folder && IconNamed(*folder, "Note");
    });
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(opened);
    int told = 0;
    for (const auto& m : run.messages) {
      if (m.text.std().find(kTold) != std::string::npos) ++told;
      else ADD_FAILURE() << "also said: " << m.text.std();
    }
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(FilesOf(dir.path) == before);
  }
}
