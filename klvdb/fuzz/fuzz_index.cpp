// Fuzz target: the index block reader and the B+ tree on an index file made of the
// input. Whatever the file holds, every operation must end (with a result code)
// without reading or writing outside a block or the file.
//
// Input: byte 0 chooses the entry length (12, 13, 39, 260), byte 1 the number of
// operations (0-31), then 3 bytes per operation (operation, 16-bit key), then the
// index file itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include "index.h"
#include "klvdbsearch.h"
#include "klvdefs.h"

namespace {

// Keys compare as their bytes after the pointer; searches skip odd keys when asked.
class FuzzSearch : public KLVDbSearch {
public:
  FuzzSearch() : KLVDbSearch(1) {}
  int hasStopKey() override { return stop != 0; }
  uint16_t start = 0, stop = 0;
  bool skipOdd = false;
};

uint16_t keyOf(const unsigned char* e) { return uint16_t(e[4] << 8 | e[5]); }

int keyFn(int role, int command, KLVDb*, INDEX_TAG* tag, KLVRec*, INDEX_ENTRY_E* a, INDEX_ENTRY_E* b,
          KLVDbSearch* search, int) {
  auto* s = static_cast<FuzzSearch*>(search);
  switch (command) {
    case INDEXCMD_COMPARE: {
      int r = std::memcmp(a->entryBytes + 4, b->entryBytes + 4, (role & 1) ? 2 : tag->entryLen - 4);
      return r == 0 ? RC_EQUAL : r < 0 ? RC_AFTER : RC_BEFORE;
    }
    case INDEXCMD_INRANGE:
      if (!s) return RC_OK;
      if (s->stop && keyOf(a->entryBytes) > s->stop) return RC_NOT_FOUND;
      return s->skipOdd && (keyOf(a->entryBytes) & 1) ? RC_OUT_OF_RANGE : RC_OK;
    case INDEXCMD_STARTKEY:
      if (!s || !s->start) return RC_NOT_FOUND;
      std::memset(a->entryBytes, 0, tag->entryLen);
      a->entryBytes[4] = uint8_t(s->start >> 8);
      a->entryBytes[5] = uint8_t(s->start);
      return RC_OK;
    case INDEXCMD_STOPKEY:
      return s && s->stop && keyOf(a->entryBytes) > s->stop ? RC_BEFORE : RC_OK;
    default:
      return RC_FAILED;
  }
}

std::string scratchFile() {
  static std::string path = [] {
    char dir[] = "/tmp/klvdb-fuzz-XXXXXX";
    return std::string(mkdtemp(dir) ? dir : "/tmp") + "/fuzz.dbi";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const unsigned int lengths[] = {12, 13, 39, 260};
  const unsigned int len = lengths[data[0] & 3];
  const size_t ops = data[1] & 31;
  if (size < 2 + 3 * ops) return 0;
  const uint8_t* op = data + 2;
  const uint8_t* file = op + 3 * ops;
  const size_t fileSize = size - 2 - 3 * ops;

  const std::string path = scratchFile();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(file, 1, fileSize, f);
    std::fclose(f);
  }
  INDEX_TAG tag;
  tag.entryLen = len;
  tag.keyFn = keyFn;
  if (IsError(tag.file.open(path.c_str(), KLVFile::openCreate))) return 0;

  INDEX_ENTRY_E current{};
  FuzzSearch search;
  for (size_t i = 0; i < ops; ++i, op += 3) {
    const uint16_t key = uint16_t(op[1] << 8 | op[2]);
    INDEX_ENTRY_E e{};
    IndexPut32(e.entryBytes, 4 + key);
    e.entryBytes[4] = op[1];
    e.entryBytes[5] = op[2];
    INDEX_ENTRY_E out{};
    search.start = key & 0x0F00 ? key : 0;
    search.stop = key & 0x00F0 ? key | 0x8000 : 0;
    search.skipOdd = key & 1;
    KLVDbSearch* s = (op[0] & 0x80) ? &search : nullptr;
    int rc = 0;
    switch (op[0] % 8) {
      case 0: rc = IndexTreeControl(0, INDEXCMD_FIND, nullptr, &tag, nullptr, &e, &out, s); break;
      case 1: rc = IndexTreeControl(0, DBCMD_FIRST, nullptr, &tag, nullptr, nullptr, &out, s); break;
      case 2: rc = IndexTreeControl(0, DBCMD_LAST, nullptr, &tag, nullptr, nullptr, &out, s); break;
      case 3: rc = IndexTreeControl(0, DBCMD_NEXT, nullptr, &tag, nullptr, &current, &out, s); break;
      case 4: rc = IndexTreeControl(0, DBCMD_PREV, nullptr, &tag, nullptr, &current, &out, s); break;
      case 5: case 6: rc = IndexTreeControl(0, INDEXCMD_ADD, nullptr, &tag, nullptr, &e, nullptr, s); break;
      case 7: rc = IndexTreeControl(0, INDEXCMD_DELETE, nullptr, &tag, nullptr, &e, nullptr, s); break;
    }
    if (rc == RC_FOUND || rc == RC_BEFORE || rc == RC_AFTER) current = out;
  }
  tag.file.close();
  return 0;
}
