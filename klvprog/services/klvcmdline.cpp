// Command line, environment, directories and file names.
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "klvcmdline.h"
#include "klvfileint.h"

namespace {
// Only a to z are folded; other bytes compare as they are, whatever the locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Compares at most n characters. Callers check first that the argument is long enough, and a zero
// byte found in both texts ends the comparison early as equal.
bool equalNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Copies text into a caller's 256-byte buffer, cut on a character boundary.
void putText(char* buffer, const std::string& text) {
  // At most 255 bytes are kept so that the closing zero still fits into 256.
  size_t n = IText::cutLength(text, 255);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}
}  // namespace

char* GetArgument(int argc, char** argv, const char* prefix, int valueOnly) {
  if (!argv || !prefix) return nullptr;
  size_t n = std::strlen(prefix);
  for (int i = 1; i < argc; ++i) {
    // The result points into argv itself, so it is no copy and nothing is to be freed. With prefix
    // "/f=" the argument "/F=abc" matches, and valueOnly returns "abc". An empty prefix matches
    // the first argument that is not null.
    if (argv[i] && std::strlen(argv[i]) >= n && equalNoCase(argv[i], prefix, n))
      return valueOnly ? argv[i] + n : argv[i];
  }
  return nullptr;
}

int IsArgument(int argc, char** argv, const char* name, int prefixOnly) {
  if (!argv || !name) return 0;
  size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    size_t len = std::strlen(argv[i]);
    // equalNoCase looks at n characters only, so a whole match also needs equal lengths: "/quiet"
    // is no match for "/q" unless prefixOnly is set.
    if (prefixOnly ? len >= n && equalNoCase(argv[i], name, n) : len == n && equalNoCase(argv[i], name, n)) return 1;
  }
  return 0;
}

KLVString GetEnvironmentVariable(const char* name) {
  // A variable that is not set and one set to empty text give the same result.
  const char* value = name ? std::getenv(name) : nullptr;
  return KLVString(value ? value : "");
}

int MakeDirectory(const char* path) {
  if (!path) return RC_FAILED;
  // mkdir makes the last directory of the path only. A missing parent gives RC_FAILED, and so does
  // a directory that exists already.
  return ::mkdir(KLVFileInternal::nativePath(path).c_str(), 0777) == 0 ? RC_OK : RC_FAILED;
}

int DoesDirectoryExist(const char* path) {
  std::string p = path ? path : "";
  // Null, empty text and a lone separator count as existing without asking the file system.
  if (p.empty() || (p.size() == 1 && isSeparator(p[0]))) return 1;
  // One trailing separator is dropped first, so that "c:\" becomes "c:" and passes the next test
  // as a bare drive, as "." and ".." do.
  if (p.size() > 1 && isSeparator(p.back())) p.pop_back();
  if (p.back() == ':' || p.back() == '.') return 1;
  struct stat st;
  return ::stat(KLVFileInternal::nativePath(p.c_str()).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

void GetDefaultDrive(KLVString& out) { out = KLVString(); }

void GetCurDirectory(KLVString& out, int trailingSeparator) {
  char buffer[4096];
  std::string dir = ::getcwd(buffer, sizeof buffer) ? buffer : "";
  // When getcwd fails, the text becomes "/". The root gets no second separator below, because its
  // length is 1.
  if (dir.empty() || dir[0] != '/') dir = "/" + dir;
  if (trailingSeparator && dir.size() > 1) dir += '/';
  out = KLVString(dir);
}

void GetCurDirectoryPath(KLVString& out, int trailingSeparator) {
  KLVString drive, dir;
  GetDefaultDrive(drive);
  GetCurDirectory(dir, trailingSeparator);
  out = KLVString(drive + dir);
}

int SetDefaultDrive(const char* path) {
  if (!path || !*path) return RC_NOTHING_TO_DO;
  // A single letter passes as well as "c:" or "c:\docs", while "cd" fails for want of the colon.
  if (std::strlen(path) >= 2 && path[1] != ':') return RC_DIRECTORY_NOT_SET;
  char c = path[0] >= 'A' && path[0] <= 'Z' ? char(path[0] - 'A' + 'a') : path[0];
  if (c < 'a' || c > 'z') return RC_DIRECTORY_NOT_SET;
  return RC_OK;   // no drives here: every valid letter names the one file system
}

int SetCurDirectory(const char* path) {
  if (!path) return RC_DIRECTORY_NOT_SET;
  return ::chdir(KLVFileInternal::nativePath(path).c_str()) == 0 ? RC_OK : RC_DIRECTORY_NOT_SET;
}

int SetDefaultDriveAndDirectory(const char* path) {
  if (!path) return RC_NOTHING_TO_DO;
  // The drive part is only checked here. A bad letter returns before the directory changes;
  // otherwise the whole path, drive included, goes to SetCurDirectory.
  if (std::strlen(path) > 1 && path[1] == ':') {
    int rc = SetDefaultDrive(path);
    if (rc != RC_OK) return rc;
  }
  return SetCurDirectory(path);
}

int FormatFileName(unsigned int, unsigned int operation, char* name, char* out, const char* extra) {
  if (!name) return RC_OK;
  switch (operation) {
    case FILENAME_REPLACE_EXTENSION:
    case FILENAME_ADD_EXTENSION: {
      std::string s = name;
      size_t i = s.size();
      while (i > 0 && s[i - 1] != '.' && !isSeparator(s[i - 1])) --i;
      // The scan back stops at the first dot or separator, so a dot in a directory name is not
      // taken for an extension: "dir.x/prog" stops behind the "/". For "prog.exe" i ends at 5, the
      // resize to 4 leaves "prog", and ".HLP" makes it "prog.HLP".
      bool hasExtension = i > 0 && s[i - 1] == '.';
      if (hasExtension && operation == FILENAME_ADD_EXTENSION) {
        if (out) putText(out, s);
        return RC_OK;
      }
      if (hasExtension) s.resize(i - 1);
      const char* ext = extra ? extra : "";
      if (*ext == '.') ++ext;
      s += '.';
      s += ext;
      putText(out ? out : name, s);
      return RC_OK;
    }
    case FILENAME_SEARCH_PATH: {
      std::string s = name;
      // A name with a drive or directory is not searched for and not looked up on disk, so RC_OK
      // does not tell that the file exists.
      if (s.find_first_of(":\\/") != std::string::npos) {
        if (out) putText(out, s);
        return RC_OK;
      }
      // The current directory first, then each directory of the variable.
      std::string dirs = ".";
      if (const char* value = std::getenv(extra ? extra : "PATH")) dirs += std::string(":") + value;
      size_t pos = 0;
      while (pos <= dirs.size()) {
        // Both ":" and ";" separate directories. For ".:/bin" the pieces end at 1 and 6; pos then
        // becomes 7, beyond the size of 6, which ends the loop.
        size_t end = dirs.find_first_of(":;", pos);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(pos, end - pos);
        pos = end + 1;
        if (dir.empty()) continue;
        if (dir == ".") {
          // The full current directory replaces ".", so the path found stays right after a later
          // change of directory.
          KLVString cwd;
          GetCurDirectory(cwd, 0);
          dir = cwd.std();
        }
        std::string full = dir + (dir.back() == '/' ? "" : "/") + s;
        struct stat st;
        // Directories and other special files of that name are passed over, and the search goes
        // on.
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
          putText(out ? out : name, full);
          return RC_OK;
        }
      }
      // Nothing was written: name and out still hold what the caller gave.
      return RC_OPEN_FAILED;
    }
    default:
      return RC_OK;
  }
}
