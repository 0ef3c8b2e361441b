// A data directory that cannot be written (a read-only medium): the user hears
// once which directory it is and that changes are not saved, and is not told
// that another user holds it.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include "program_fixture.h"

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

}  // namespace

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
