/*
 * Holds what the named record classes share: finding data files whatever the letter case of their
 * names, building and freeing field tables, comparing text, and moving key text and record bodies
 * to and from bytes. The data directory is one process-wide value, and file paths are built from
 * it at the time of each call, so it has to be set before the first table is opened. Unpacking
 * walks the field table in order and checks the remaining bytes before it reads a number, text,
 * date or time.
 */
#include "klvfwcommon.h"
#include <dirent.h>
#include <strings.h>
#include <cstring>
#include "klvpack.h"
#include "klvtypes.h"

namespace {
// A static inside the function is built on first use, so it is ready even for code that runs
// during static initialization.
std::string& directory() {
  static std::string dir;
  return dir;
}
// Only A to Z are folded, whatever the locale; accented letters and other bytes compare as they
// are.
int fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
}  // namespace

// A null or relative path is refused and leaves the earlier directory in place. Trailing slashes
// go, so "/data//" becomes "/data", while "/" alone stays.
int SetFwDataDirectory(const char* path) {
  if (!path || path[0] != '/') return RC_FAILED;
  directory() = path;
  while (directory().size() > 1 && directory().back() == '/') directory().pop_back();
  return RC_OK;
}

const std::string& FwDataDirectory() { return directory(); }

// If the directory holds "ACTION.DB", asking for "action.db" gives the path of that file. With no
// match the name is used as given, so the path can serve for a new file.
std::string FwFilePath(const char* name) {
  const std::string& dir = directory();
  std::string found = FwFindEntry(dir.empty() ? "/" : dir, name);
  return dir + "/" + (found.empty() ? std::string(name) : found);
}

std::string FwFindEntry(const std::string& dir, const char* name) {
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, name) == 0) {
        found = name;
        break;
      }
      // The first match that differs only in case is remembered, but the scan goes on because an
      // exact match takes precedence.
      if (found.empty() && FwCompareText(e->d_name, name) == 0) found = e->d_name;
    }
    closedir(d);
  }
  return found;
}

void FwClassState::release() {
  delete[] fieldTable;
  fieldTable = nullptr;
  releaseDisplay();
}

void FwClassState::releaseDisplay() {
  // The entries are a separate array and must go before the struct that points to them. The
  // controls they refer to are not deleted here.
  if (displayTable) delete[] displayTable->entries;
  delete displayTable;
  displayTable = nullptr;
}

// Row 0 is a header with the field count, so field n sits at index n and three fields take four
// rows. The caller owns the array and must free it with delete[].
KLVFieldDescriptor* FwMakeFieldTable(void* ref, std::initializer_list<FwField> rows) {
  auto* table = new KLVFieldDescriptor[rows.size() + 1]();
  table[0] = {ref, FIELD_TYPE_HEADER, static_cast<int>(rows.size()), 1, 0, 0, 0};
  size_t i = 1;
  for (const FwField& f : rows) table[i++] = {f.member, f.type, 0, f.stored, 0, 0, 0};
  return table;
}

int FwCompareText(const char* a, const char* b) { return FwCompareText(a, b, SIZE_MAX); }

// Stops at the first difference, at a shared end of text or after n characters; "Ab" against "aC"
// gives -1, and n of 0 counts as equal.
int FwCompareText(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    int ca = fold(static_cast<unsigned char>(a[i]));
    int cb = fold(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

// The room includes the closing zero and must be at least 1: "Smith" in a room of 4 is stored as
// "Smi". Bytes after the zero are left untouched.
void FwPutKeyText(unsigned char* to, const char* text, size_t room) {
  size_t n = std::strlen(text);
  if (n > room - 1) n = room - 1;
  std::memcpy(to, text, n);
  to[n] = 0;
}

std::string FwKeyText(const unsigned char* p, size_t room) {
  const void* zero = std::memchr(p, 0, room);
  // Text that fills the whole room without a zero is returned at full length, and nothing past the
  // room is read.
  size_t n = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - p) : room;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// The low byte comes first, so 300 is stored as 44, 1.
uint16_t FwGet16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void FwPut16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

bool FwHasBytes(const KLVPackBuffer& buffer, size_t n) {
  // The offset is compared with the size first, so the subtraction cannot go below zero. With 10
  // bytes and offset 8, asking for 2 succeeds and for 3 fails.
  return buffer.buffer && buffer.curOffset <= buffer.bufferSize && buffer.bufferSize - buffer.curOffset >= n;
}

bool FwHasText(const KLVPackBuffer& buffer) {
  if (!FwHasBytes(buffer, 1)) return false;
  return std::memchr(buffer.buffer + buffer.curOffset, 0, buffer.bufferSize - buffer.curOffset) != nullptr;
}

int FwUnpackFields(KLVRec* rec, KLVPackBuffer& buffer) {
  bool atEnd = false;
  for (int n = 1; n <= rec->numFields(); ++n) {
    const KLVFieldDescriptor& d = rec->fieldInfo[n];
    if (!d.stored) continue;
    void* data = rec->fieldData(static_cast<unsigned long>(n));
    if (!data) continue;
    // Only a body that ends exactly between two fields counts as shorter. If a 32-bit number has 2
    // bytes left the read fails, and the fields before it keep their new values.
    if (!atEnd && !FwHasBytes(buffer, 1)) atEnd = true;
    if (atEnd) {
      // A shorter body: what it does not hold keeps its default.
      switch (d.type) {
        case FIELD_TYPE_INT: static_cast<KLVInt*>(data)->value = static_cast<KLVInt*>(data)->defaultValue; break;
        case FIELD_TYPE_STRING: *static_cast<KLVString*>(data) = ""; break;
        case FIELD_TYPE_DATE: static_cast<KLVDate*>(data)->code = KLVDate::emptyCode; break;
        case FIELD_TYPE_TIME: static_cast<KLVTime*>(data)->code = KLVTime::emptyCode; break;
        case FIELD_TYPE_ARRAY: static_cast<KLVRecArray*>(data)->destroyAll(); break;
        default: break;
      }
      continue;
    }
    int rc = RC_OK;
    switch (d.type) {
      case FIELD_TYPE_INT: {
        auto* v = static_cast<KLVInt*>(data);
        uint32_t raw = 0;
        if (!FwHasBytes(buffer, static_cast<size_t>(v->numBits / 8))) return RC_READ_FAILED;
        rc = buffer.unpackInt(raw, v->numBits / 8);
        v->value = static_cast<int32_t>(raw);
        break;
      }
      case FIELD_TYPE_STRING:
        // The closing zero must lie within the buffer before the string is unpacked, or the read
        // could run past its end.
        if (!FwHasText(buffer)) return RC_READ_FAILED;
        rc = buffer.unpackString(*static_cast<KLVString*>(data));
        break;
      case FIELD_TYPE_DATE:
        if (!FwHasBytes(buffer, 2)) return RC_READ_FAILED;
        rc = buffer.unpackCode(static_cast<KLVDate*>(data)->code);
        break;
      case FIELD_TYPE_TIME:
        if (!FwHasBytes(buffer, 2)) return RC_READ_FAILED;
        rc = buffer.unpackCode(static_cast<KLVTime*>(data)->code);
        break;
      case FIELD_TYPE_ARRAY: rc = static_cast<KLVRecArray*>(data)->unpack(buffer, 1); break;
      default: return RC_READ_FAILED;
    }
    if (rc != RC_OK) return RC_READ_FAILED;
  }
  return RC_OK;
}
