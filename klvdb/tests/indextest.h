// Test support for the index files: a scratch directory, an index whose keys are
// 32-bit numbers with the slot offset as tie-breaker, a search with start and stop
// keys, and an independent reader of the file that checks the tree's invariants.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include "index.h"
#include "klvdbsearch.h"
#include "klvdefs.h"

namespace IndexTest {

// A directory removed with the object.
class ScratchDir {
public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "klvdb-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    if (made) path_ = made;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
private:
  std::string path_;
};

// A scratch directory in memory where there is one, for tests that reopen or
// save into a table hundreds of times; path ends with "/".
class FastDir {
public:
  FastDir() {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string tmpl = base + "/klvdb-XXXXXX";
    if (char* made = mkdtemp(tmpl.data())) path = std::string(made) + "/";
  }
  ~FastDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

inline std::vector<unsigned char> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}
inline void writeAll(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Entry layout of the test index: the pointer, the key as a big-endian 32-bit
// number, the tie-breaker (the record's slot offset, as the item indexes end
// their keys), then filler bytes that depend on the key, so that misplaced bytes
// show. In a leaf the pointer is the slot offset too; in an interior block it
// names a child, while key and tie-breaker stay those of the leaf entry.
struct Key {
  uint32_t key;
  uint32_t pointer;   // the slot offset: tie-breaker, and the pointer of a leaf entry
  friend bool operator<(const Key& a, const Key& b) {
    return a.key != b.key ? a.key < b.key : a.pointer < b.pointer;
  }
  friend bool operator==(const Key& a, const Key& b) { return a.key == b.key && a.pointer == b.pointer; }
};

inline void putBE(unsigned char* p, uint32_t v) {
  p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
inline uint32_t getBE(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void putKey(unsigned char* e, unsigned int len, Key k, uint32_t pointer) {
  IndexPut32(e, pointer);
  putBE(e + 4, k.key);
  putBE(e + 8, k.pointer);
  for (unsigned int i = 12; i < len; ++i) e[i] = uint8_t(k.key * 7 + i);
}
inline void putKey(unsigned char* e, unsigned int len, Key k) { putKey(e, len, k, k.pointer); }
inline Key getKey(const unsigned char* e) { return {getBE(e + 4), getBE(e + 8)}; }
inline INDEX_ENTRY_E makeEntry(unsigned int len, Key k) {
  INDEX_ENTRY_E e{};
  putKey(e.entryBytes, len, k);
  return e;
}
// The slot offset of record n of a table with 13-byte slots: tie-breakers as the
// item indexes make them.
inline uint32_t slot(uint32_t n) { return 4 + (n - 1) * 13; }

// Files written by hand from the layout.
constexpr uint32_t B0 = 16, B1 = 16 + 4096, B2 = 16 + 2 * 4096, B3 = 16 + 3 * 4096;
inline void putHeader(std::vector<unsigned char>& f, uint32_t root, uint32_t first, uint32_t free) {
  IndexPut32(f.data(), 1);
  IndexPut32(f.data() + 4, root);
  IndexPut32(f.data() + 8, first);
  IndexPut32(f.data() + 12, free);
}
// Blocks written by hand: a leaf with its entries and links, an interior block
// with its leftmost child and entries naming their children.
inline unsigned char* putBlockHead(std::vector<unsigned char>& f, uint32_t off, unsigned char flags, size_t count) {
  if (f.size() < off + 4096) f.resize(off + 4096, 0);
  unsigned char* b = f.data() + off;
  b[0] = flags;
  b[1] = uint8_t(count);
  b[2] = uint8_t(count >> 8);
  return b;
}
inline void putLeaf(std::vector<unsigned char>& f, uint32_t off, unsigned int len, const std::vector<Key>& entries,
                    uint32_t prev, uint32_t next, unsigned char flags = 0) {
  unsigned char* b = putBlockHead(f, off, flags, entries.size());
  for (size_t i = 0; i < entries.size(); ++i) putKey(b + 3 + i * len, len, entries[i]);
  IndexPut32(b + 4088, prev);
  IndexPut32(b + 4092, next);
}
struct Separator {
  Key key;
  uint32_t child;
};
inline void putInterior(std::vector<unsigned char>& f, uint32_t off, unsigned int len, uint32_t leftmost,
                        const std::vector<Separator>& entries) {
  unsigned char* b = putBlockHead(f, off, BLOCK_INTERIOR, entries.size());
  for (size_t i = 0; i < entries.size(); ++i) putKey(b + 3 + i * len, len, entries[i].key, entries[i].child);
  IndexPut32(b + 4092, leftmost);
}

// A search over [start, stop] that skips (walks on past) the keys in skip and ends
// the walk at a key in halt.
class TestSearch : public KLVDbSearch {
public:
  TestSearch() : KLVDbSearch(1) {}
  int hasStopKey() override { return hasStop; }
  bool hasStart = false, hasStop = false;
  uint32_t start = 0, stop = 0;
  std::set<uint32_t> skip, halt;
};

// The test index's order of two entries' bytes, the tie-breaker unless role bit 0.
inline int compareKeys(int role, const unsigned char* a, const unsigned char* b) {
  Key ka = getKey(a), kb = getKey(b);
  if (ka.key != kb.key) return kb.key > ka.key ? RC_AFTER : RC_BEFORE;
  if ((role & 1) || ka.pointer == kb.pointer) return RC_EQUAL;
  return kb.pointer > ka.pointer ? RC_AFTER : RC_BEFORE;
}
// keyFunction's compare in place (INDEX_TAG::compareInPlace).
inline int compareInPlace(const INDEX_TAG*, const unsigned char* a, const unsigned char* b) {
  return compareKeys(0, a, b);
}

inline int keyFunction(int role, int command, KLVDb*, INDEX_TAG* tag, KLVRec*, INDEX_ENTRY_E* a,
                       INDEX_ENTRY_E* b, KLVDbSearch* search, int) {
  auto* s = static_cast<TestSearch*>(search);
  switch (command) {
    case INDEXCMD_COMPARE:
      return compareKeys(role, a->entryBytes, b->entryBytes);
    case INDEXCMD_INRANGE: {
      if (!s) return RC_OK;
      uint32_t k = getKey(a->entryBytes).key;
      if (s->halt.count(k)) return RC_NOT_FOUND;
      if ((s->hasStart && k < s->start) || (s->hasStop && k > s->stop)) return RC_NOT_FOUND;
      return s->skip.count(k) ? RC_OUT_OF_RANGE : RC_OK;
    }
    case INDEXCMD_STARTKEY:
      if (!s || !s->hasStart) return RC_NOT_FOUND;
      putKey(a->entryBytes, tag->entryLen, {s->start, 0});   // below every real slot offset
      return RC_OK;
    case INDEXCMD_STOPKEY:
      return s && s->hasStop && getKey(a->entryBytes).key > s->stop ? RC_BEFORE : RC_OK;
    default:
      return RC_FAILED;
  }
}

// An index file of the test kind, empty (header 1, 0, 0, 0) unless the caller
// writes it first.
class Index {
public:
  Index(const ScratchDir& dir, unsigned int entryLen, const std::string& name = "test.dbi")
      : Index(dir.file(name), entryLen) {}
  // In memory where there is room, for an index of thousands of entries.
  Index(const FastDir& dir, unsigned int entryLen, const std::string& name) : Index(dir.path + name, entryLen) {}
  Index(const std::string& file, unsigned int entryLen) : path(file) {
    tag.entryLen = entryLen;
    tag.keyFn = keyFunction;
    tag.fileName = path.c_str();
    tag.name = "Test";
  }
  ~Index() { tag.file.close(); }
  int open(KLVFile::openModes mode = KLVFile::openCreate) { return tag.file.open(path.c_str(), mode); }
  void create() {
    ASSERT_EQ(open(), RC_FILE_CREATED);
    INDEX_HEADER h{1, 0, 0, 0};
    ASSERT_EQ(IndexWriteHeader(&tag, h), RC_OK);
  }
  int control(int command, INDEX_ENTRY_E* entry, INDEX_ENTRY_E* out = nullptr, KLVDbSearch* s = nullptr) {
    return IndexTreeControl(0, command, nullptr, &tag, nullptr, entry, out, s);
  }
  int add(Key k) { INDEX_ENTRY_E e = makeEntry(tag.entryLen, k); return control(INDEXCMD_ADD, &e); }
  int remove(Key k) { INDEX_ENTRY_E e = makeEntry(tag.entryLen, k); return control(INDEXCMD_DELETE, &e); }
  // Every key by first/next, or by last/previous.
  std::vector<Key> walk(bool forward, KLVDbSearch* s = nullptr, int* end = nullptr) {
    std::vector<Key> keys;
    INDEX_ENTRY_E cur{};
    int rc = control(forward ? DBCMD_FIRST : DBCMD_LAST, nullptr, &cur, s);
    while (rc == RC_FOUND && keys.size() < 1000000) {
      keys.push_back(getKey(cur.entryBytes));
      INDEX_ENTRY_E next{};
      rc = control(forward ? DBCMD_NEXT : DBCMD_PREV, &cur, &next, s);
      cur = next;
    }
    if (end) *end = rc;
    return keys;
  }
  std::vector<unsigned char> bytes() const { return readAll(path); }

  std::string path;
  INDEX_TAG tag;
};

// Checks the file against the keys it should hold, reading it without the code
// under test: one leaf depth, keys in order within every block and between the
// separators, counts within capacity and at least half full below the root, the
// leaf chain in key order both ways, and every block either in the tree or on the
// free list, never both. Empty text when all holds.
std::string checkTree(const std::vector<unsigned char>& file, unsigned int len, const std::set<Key>& want);

}  // namespace IndexTest
