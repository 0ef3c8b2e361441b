// Copying one file, and every file of a directory that matches a pattern.
#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <string>
#include <vector>
#include "klvfile.h"
#include "klvfileint.h"
#include "klvprog.h"
#include "klvtextsvc.h"

namespace {
constexpr int FALSE = 0;

std::string upperText(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// Splits after the last separator: the directory part keeps it.
void splitPath(const std::string& path, std::string& dir, std::string& namePart) {
  size_t at = path.find_last_of("\\/");
  if (at == std::string::npos) {
    dir.clear();
    namePart = path;
  } else {
    dir = path.substr(0, at + 1);
    namePart = path.substr(at + 1);
  }
}

// Plain files of dir whose names match the pattern, in name order. Hidden files
// (names beginning with ".") and directories are left out.
std::vector<std::string> findFiles(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> found;
  std::string native = KLVFileInternal::nativePath(dir.empty() ? "." : dir.c_str());
  DIR* d = ::opendir(native.c_str());
  if (!d) return found;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    if (!IsMatch(pattern.c_str(), e->d_name, 1, 0)) continue;
    struct stat st;
    std::string full = native + (native.back() == '/' ? "" : "/") + e->d_name;
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found.push_back(e->d_name);
  }
  ::closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}
}  // namespace

int CopyOneFile(const char* source, const char* destination, int copyMode) {
  if (!source || !destination) return 0;
  if (copyMode == 0) return KLVFileInternal::platformCopy(source, destination) ? 1 : 0;
  KLVFile file;
  if (file.open(source, KLVFile::openSharedReadWrite) > 0) return 0;
  int copied = file.copyFile(destination, copyMode);
  file.close();
  return copied;
}

int CopyFiles(const char* sourcePattern, const char* destination, int failWhenNone, int copyMode) {
  std::string srcDir, srcName, dstDir, dstName;
  splitPath(sourcePattern ? sourcePattern : "", srcDir, srcName);
  std::string dest = destination ? destination : "";
  if (!dest.empty() && dest.back() == ':') dest += ".\\";
  splitPath(dest, dstDir, dstName);

  // "*.A" to "*.B": each found name keeps its stem and takes the new extension.
  bool renaming = srcName.find("*.") != std::string::npos && dstName.find("*.") != std::string::npos;
  std::string srcExt, dstExt;
  if (renaming) {
    srcExt = upperText(srcName.substr(srcName.find("*.") + 1));
    dstExt = dstName.substr(dstName.find("*.") + 1);
  }

  std::vector<std::string> found = findFiles(srcDir, srcName);
  if (found.empty()) return failWhenNone ? 0 : 1;
  for (const std::string& name : found) {
    std::string source = srcDir + name;
    std::string target = dstDir;
    if (renaming) {
      std::string upper = upperText(name);
      size_t at = upper.find(srcExt);
      if (at == std::string::npos) {
        pmassert(FALSE);
        return 0;
      }
      target += upper.substr(0, at) + dstExt;
    } else {
      target += dstName.empty() ? name : dstName;
    }
    if (!CopyOneFile(source.c_str(), target.c_str(), copyMode)) return 0;
  }
  return 1;
}
