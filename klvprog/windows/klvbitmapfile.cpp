// Icons and bitmaps loaded from files of the icon folder.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "controls.h"
#include "ibitmapfile.h"
#include "klvfile.h"
#include "klvgraphics.h"
#include "klvprog.h"

namespace {
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool isFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The path with each part that does not exist as written replaced by the entry of
// its folder whose name differs only in the case of its letters; the path as written
// when no such entry exists.
std::string findWithoutCase(const std::string& path) {
  if (path.empty() || exists(path)) return path;
  std::string found = path[0] == '/' ? "/" : "";
  size_t start = path[0] == '/' ? 1 : 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    std::string exact = found + part;
    if (!exists(exact)) {
      DIR* dir = ::opendir(found.empty() ? "." : found.c_str());
      if (!dir) return path;
      std::string match;
      while (dirent* e = ::readdir(dir)) {
        if (IText::compareNoCase(e->d_name, part) == 0) {
          match = e->d_name;
          break;
        }
      }
      ::closedir(dir);
      if (match.empty()) return path;
      exact = found + match;
    }
    found = exact + (end < path.size() ? "/" : "");
  }
  return found;
}

// The folder of the running program, with a trailing slash; empty when unknown.
std::string programFolder() {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  std::string exe(path, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

// The name as the system looks for it, and the file it names here: a bare name
// in the icon folder of the data directory, else in the one the program ships
// beside itself.
KLVFileName iconFile(const KLVString& fileName, KLVString& lookedFor) {
  bool hasFolder = fileName.indexOf('\\') != 0 || fileName.indexOf('/') != 0;
  lookedFor = hasFolder ? fileName : KLVString("ICONS.OS2\\") + fileName;
  std::string native = lookedFor.std();
  for (char& c : native)
    if (c == '\\') c = '/';
  std::string found = findWithoutCase(native);
  if (!hasFolder && !exists(found)) {
    std::string shipped = findWithoutCase(programFolder() + native);
    if (exists(shipped)) found = shipped;
  }
  return KLVFileName(KLVString(found));
}

void showCannotLoad(const KLVString& lookedFor) {
  KLVMsg::userMsg(KLVString("Unable to load bitmap or icon file '") + lookedFor +
                      "'.  It cannot be read or holds no picture.  It will not be loaded.",
                  KLVStyle::failure, nullptr);
}

// The file's bytes, or the handle that stands for a missing file.
bool readPictureFile(const KLVString& fileName, std::string& bytes) {
  KLVString lookedFor;
  KLVFileName file = iconFile(fileName, lookedFor);
  // A folder of that name is no picture file either.
  if (!file.doesFileExist() || isFolder(file.std())) {
    KLVMsg::userMsg(KLVString("Unable to find bitmap or icon file '") + lookedFor + "'.  It will not be loaded.",
                    KLVStyle::failure, nullptr);
    return false;
  }
  // A file that cannot be opened or read is the user's data, not an internal
  // error: the picture is not loaded and the user is told. Pictures are only
  // read, and every window of every user reads the same shipped ones: the open
  // shares the file (a deny-others open failed while another reader had it).
  KLVFile f;
  bool read = f.open(file, KLVFile::openSharedRead) == 0;
  unsigned long size = 0;
  read = read && f.setFilePos(KLVFILE_END, &size) == 0;
  if (read) {
    bytes.assign(size, '\0');
    read = size == 0 || f.readBlock(0, size, bytes.data()) == 0;
  }
  if (f.isOpen) f.close();
  if (!read) showCannotLoad(lookedFor);
  return read;
}

IBitmapHandle loadPicture(const KLVString& fileName, long background) {
  std::string bytes;
  if (!readPictureFile(fileName, bytes)) return IBitmapHandle();
  IBitmapHandle bitmap;
  IBitmapFile::Result r = IBitmapFile::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                              background, IBitmapFile::screen(), bitmap);
  if (r != IBitmapFile::Result::loaded) {
    KLVString lookedFor;
    iconFile(fileName, lookedFor);
    showCannotLoad(lookedFor);
    return IBitmapHandle();
  }
  return bitmap;
}
}  // namespace

IBitmapHandle LoadIconFile(const KLVString fileName) { return loadPicture(fileName, 0); }

IBitmapHandle LoadBitmapFile(const KLVString fileName, long backgroundColor) {
  return loadPicture(fileName, backgroundColor);
}

int KLVBitmapControl::replaceBitmap(KLVString fileName) {
  setBitmap(LoadBitmapFile(fileName, 0));
  return 0;
}

int KLVGraphicPushButton::replaceBitmap(KLVString fileName) {
  setGraphic(LoadBitmapFile(fileName, 0));
  return 0;
}
