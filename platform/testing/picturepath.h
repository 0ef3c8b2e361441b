// Where a test puts a picture (or a dump) written for people to look at: name
// in the folder $QUORVALE_PICTURES, else in quorvale-pictures/<the build's
// path> under the system's temporary folder, made when missing. The build
// itself is left as it was built.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string TestPicturePath(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir;
  if (const char* set = std::getenv("QUORVALE_PICTURES"); set && *set) {
    dir = set;
  } else {
    // The test programs lie in the build's bin/.
    std::string build = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path().relative_path().string();
    std::replace(build.begin(), build.end(), '/', '-');
    dir = fs::temp_directory_path(ec) / "quorvale-pictures" / build;
  }
  fs::create_directories(dir, ec);
  return (dir / name).string();
}
