// Index files of a record table: the descriptor of one index, the 4096-byte
// blocks of its B+ tree, entry positions, the block manager and the tree.
//
// Index file, little-endian:
//   0-3 version 1, 4-7 root block, 8-11 first leaf, 12-15 first free block
//   16 + k x 4096: blocks
// Block: byte 0 flags, 1-2 entry count, 3... entries of entryLen bytes;
//   leaf: 4088 previous leaf, 4092 next leaf; interior: 4092 leftmost child
//   (entries may use 4088-4091); free: 4092 next free block.
// An entry is a 4-byte pointer followed by the key: in a leaf the offset of the
// record's slot in the data file, in an interior block the child whose keys are
// at or above the entry's key.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>
#include "klvfile.h"

class KLVDb;
class KLVRec;
class KLVDbSearch;
struct INDEX_TAG;
struct INDEX_ENTRY_E;

constexpr unsigned int MAX_INDEXES = 100;

// Descriptor flags.
enum : unsigned int {
  INDEX_FLAG_REBUILD = 0x08,
  INDEX_FLAG_MULTIKEY = 0x10,
  INDEX_FLAG_QUICKLIST = 0x20,
};

// Block flags (byte 0 of a block). BLOCK_DIRTY is only meaningful in memory.
enum : unsigned char {
  BLOCK_DIRTY = 0x01,
  BLOCK_INTERIOR = 0x02,
  BLOCK_FREE = 0x04,
};

// Commands of the block manager.
enum : int {
  BLOCKCMD_READ = 400,
  BLOCKCMD_WRITE = 401,
  BLOCKCMD_NEWINTERIOR = 402,
  BLOCKCMD_NEWLEAF = 403,
  BLOCKCMD_FREE = 404,
};

// Index commands: those of the index control, the entry operations and the key
// functions, and the navigation commands that walk an index.
enum : int {
  DBCMD_FIRST = 67,
  DBCMD_NEXT = 68,
  DBCMD_PREV = 69,
  DBCMD_LAST = 70,
  INDEXCMD_OPEN = 300,
  INDEXCMD_CLOSE = 301,
  INDEXCMD_ADD = 302,
  INDEXCMD_DELETE = 303,
  INDEXCMD_BUILDKEY = 304,
  INDEXCMD_COMPARE = 305,
  INDEXCMD_FIND = 306,
  INDEXCMD_INRANGE = 307,
  INDEXCMD_STARTKEY = 308,
  INDEXCMD_STOPKEY = 309,
  INDEXCMD_REBUILDALL = 311,
  INDEXCMD_REBUILD = 312,
  INDEXCMD_VERIFY = 313,
};

constexpr unsigned int INDEX_HEADER_SIZE = 16;
constexpr unsigned int INDEX_BLOCK_SIZE = 4096;
constexpr unsigned int INDEX_MAX_ENTRY_LEN = 260;
constexpr unsigned int INDEX_ENTRIES_START = 3;
constexpr unsigned int INDEX_PREV_LINK = 4088;
constexpr unsigned int INDEX_NEXT_LINK = 4092;   // next leaf, leftmost child or next free block

// The most entries a block of each kind holds.
inline unsigned int IndexLeafCapacity(unsigned int entryLen) { return entryLen ? 4085 / entryLen : 0; }
inline unsigned int IndexInteriorCapacity(unsigned int entryLen) { return entryLen ? 4089 / entryLen : 0; }
// A block's head: its kind and its count of entries. A block in use counts no
// more entries than its kind has room for; a free block's count means nothing.
constexpr unsigned int INDEX_BLOCK_HEAD_SIZE = INDEX_ENTRIES_START;
inline bool IndexBlockHeadFits(const unsigned char* head, unsigned int entryLen) {
  if (head[0] & BLOCK_FREE) return true;
  const unsigned int count = unsigned(head[1]) | unsigned(head[2]) << 8;
  return count <= (head[0] & BLOCK_INTERIOR ? IndexInteriorCapacity(entryLen) : IndexLeafCapacity(entryLen));
}

inline uint32_t IndexGet32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void IndexPut32(unsigned char* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}

// The key function of an index: role, command, table, descriptor, record, two
// entries a and b, the search and the key number. Commands 304 build key, 305
// compare (-10000 equal, -10001 b sorts after a, -10002 b sorts before a), 307 in
// range, 308 start key, 309 stop key.
using KLVIndexKeyFn = int (*)(int role, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec,
                              INDEX_ENTRY_E* a, INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum);
// The compare of a key function (305, role 0) of two entries' bytes where they
// lie, for a key function whose compare reads nothing else: the same answer for
// the same bytes. The tree compares a block's entries with it without copying
// them into entries first.
using KLVIndexCompareFn = int (*)(const INDEX_TAG* tag, const unsigned char* a, const unsigned char* b);

// The object an installer hangs on its index (for item indexes their key builder);
// the table deletes it. The engine calls the quick-list update for quick lists.
class KLVIndexObject {
public:
  virtual ~KLVIndexObject() = default;
  // 0, RC_NOT_QUICKLIST when neither record belongs to the list, or the failure
  // of reading or writing the list.
  virtual int quickListUpdate(KLVRec* newRec, KLVRec* oldRec) = 0;
  // A rebuild brackets its run of updates with begin 1 and begin 0; between the
  // two the object may keep the list in memory. 0, or the failure of the write.
  virtual int quickListBatch(int /*begin*/) { return 0; }
};

struct INDEX_TAG {
  unsigned int flags = 0;
  KLVFile file;
  const char* fileName = nullptr;   // owned by the installer
  const char* name = nullptr;       // display name for messages, owned by the installer
  unsigned int entryLen = 0;        // pointer included
  KLVIndexKeyFn keyFn = nullptr;
  // keyFn's compare in place, set by the installer with the key function it
  // belongs to: used only while keyFn is still compareOf.
  KLVIndexCompareFn compareInPlace = nullptr;
  KLVIndexKeyFn compareOf = nullptr;
  // Where each entry's bytes begin texts that order the entries before
  // anything else their compare reads, and how many (0: none), set with
  // compareInPlace and used on the same terms: a zero byte ends each text, the
  // next begins after it, ASCII letters of either case are alike, and two
  // entries whose texts differ in their first sixteen bytes (or to the end of
  // the entry) so sort by compareInPlace. A descent then settles most of its
  // compares on those bytes alone (IndexOrderWord).
  unsigned int orderTextAt = 0;
  unsigned int orderTexts = 0;
  KLVIndexObject* indexObject = nullptr;   // owned by the table
  // The last field (by number) whose value the key function reads from a
  // record, besides its type, flag byte and slot; 0: none of them. -1: not
  // said, which has every save decode the whole stored copy it replaces.
  int keyFieldsUpTo = -1;
  // The fields (by number, none above keyFieldsUpTo) that the key function
  // reads, when it names them one by one; empty: every field up to
  // keyFieldsUpTo. Memory only: a save whose stored bytes of these fields are
  // the packed ones leaves the index alone, whatever other fields changed.
  std::vector<int> keyFields;
};

// One block in memory: the image, the working copies of the leaf links and the
// block's own file offset.
struct INDEX_BLOCK_E {
  unsigned char data[INDEX_BLOCK_SIZE];
  uint32_t prevLeaf;
  uint32_t nextLeaf;
  uint32_t offset;

  unsigned char flags() const { return data[0]; }
  bool isInterior() const { return data[0] & BLOCK_INTERIOR; }
  bool isFree() const { return data[0] & BLOCK_FREE; }
  bool isLeaf() const { return !(data[0] & (BLOCK_INTERIOR | BLOCK_FREE)); }
  void setDirty() { data[0] |= BLOCK_DIRTY; }
  unsigned int count() const { return unsigned(data[1]) | unsigned(data[2]) << 8; }
  void setCount(unsigned int n) { data[1] = uint8_t(n); data[2] = uint8_t(n >> 8); }
  // Entry at a 1-based position.
  unsigned char* entry(unsigned int pos, unsigned int entryLen) {
    return data + INDEX_ENTRIES_START + (pos - 1) * entryLen;
  }
  const unsigned char* entry(unsigned int pos, unsigned int entryLen) const {
    return data + INDEX_ENTRIES_START + (pos - 1) * entryLen;
  }
  uint32_t link() const { return IndexGet32(data + INDEX_NEXT_LINK); }   // leftmost child / next free
  void setLink(uint32_t v) { IndexPut32(data + INDEX_NEXT_LINK, v); }
};

// An entry with its position: block offset (0 = no known position), 1-based
// position in that block, and the entry's bytes.
struct INDEX_ENTRY_E {
  uint32_t blockOffset;
  int32_t position;
  unsigned char entryBytes[INDEX_MAX_ENTRY_LEN];

  uint32_t pointer() const { return IndexGet32(entryBytes); }
  void setPointer(uint32_t v) { IndexPut32(entryBytes, v); }
};

// Entry bytes copied and compared in place: a walk does both a few times a row
// on entries of a dozen to a few dozen bytes, where a library call or a string
// instruction costs more than the work.
[[gnu::always_inline]] inline void IndexCopyBytes(unsigned char* to, const unsigned char* from, unsigned int len) {
  if (len >= 64) {
    std::memcpy(to, from, len);
    return;
  }
  // The length taken apart by its bits: fixed-size moves and no loop, which the
  // compiler would turn back into a call.
  unsigned int at = 0;
  if (len & 32) std::memcpy(to + at, from + at, 32), at += 32;
  if (len & 16) std::memcpy(to + at, from + at, 16), at += 16;
  if (len & 8) std::memcpy(to + at, from + at, 8), at += 8;
  if (len & 4) std::memcpy(to + at, from + at, 4), at += 4;
  if (len & 2) std::memcpy(to + at, from + at, 2), at += 2;
  if (len & 1) to[at] = from[at];
}
[[gnu::always_inline]] inline bool IndexSameBytes(const unsigned char* a, const unsigned char* b, unsigned int len) {
  if (len >= 64) return std::memcmp(a, b, len) == 0;
  uint64_t differ = 0;
  unsigned int at = 0;
  for (; at + 8 <= len; at += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    differ |= x ^ y;
  }
  if (len & 4) {
    uint32_t x, y;
    std::memcpy(&x, a + at, 4);
    std::memcpy(&y, b + at, 4);
    differ |= x ^ y;
    at += 4;
  }
  if (len & 2) {
    uint16_t x, y;
    std::memcpy(&x, a + at, 2);
    std::memcpy(&y, b + at, 2);
    differ |= uint16_t(x ^ y);
    at += 2;
  }
  if (len & 1) differ |= uint8_t(a[at] ^ b[at]);
  return differ == 0;
}

// Eight bytes of ordering texts (INDEX_TAG::orderTextAt) as one number, the
// first byte highest: ASCII letters in upper case, and zeros from the zero
// byte that ends the last of `texts` texts on. `texts` comes back less the
// texts that end within them. Two runs of texts whose numbers differ sort as
// the numbers do; equal numbers with texts left go on in the next eight bytes.
// Eight bytes with their ASCII lower-case letters in upper case.
[[gnu::always_inline]] inline uint64_t IndexUpperWord(uint64_t x) {
  constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
  const uint64_t low7 = x & ~high;
  const uint64_t fromA = low7 + ones * (0x80 - 'a');       // high bit: at least 'a'
  const uint64_t pastZ = low7 + ones * (0x80 - 'z' - 1);   // high bit: past 'z'
  return x - ((fromA & ~pastZ & ~x & high) >> 2);          // ASCII only
}

[[gnu::always_inline]] inline uint64_t IndexOrderWord(const unsigned char* p, unsigned int& texts) {
  constexpr uint64_t high = 0x8080808080808080ull;
  if (texts == 0) return 0;
  uint64_t x;
  std::memcpy(&x, p, 8);
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  x = IndexUpperWord(x);
  // Each zero byte flagged by its high bit, exactly; taken from the lowest.
  for (uint64_t zero = ~(((x & ~high) + ~high) | x) & high; zero; zero &= zero - 1) {
    if (texts == 1) {
      texts = 0;
      return __builtin_bswap64(x & (((zero & (0 - zero)) >> 7) - 1));
    }
    --texts;
  }
  return __builtin_bswap64(x);
}

// IndexCopyBytes and IndexSameBytes as a walk's step in a leaf uses them, once
// or twice a row, on entries of 8 to 64 bytes (the type index's 12, the item
// index's 39): the first and the last half, or word, of the entry, which
// overlap, in two moves or a few words and no branch on the length's bits.
[[gnu::always_inline]] inline void IndexCopyStepBytes(unsigned char* to, const unsigned char* from,
                                                      unsigned int len) {
  if (len < 8 || len > 64) return IndexCopyBytes(to, from, len);
  if (len <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + len - 8, from + len - 8, 8);
  } else if (len <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + len - 16, from + len - 16, 16);
  } else {
    std::memcpy(to, from, 32);
    std::memcpy(to + len - 32, from + len - 32, 32);
  }
}
[[gnu::always_inline]] inline bool IndexSameStepBytes(const unsigned char* a, const unsigned char* b,
                                                      unsigned int len) {
  if (len < 8 || len > 64) return IndexSameBytes(a, b, len);
  auto differ = [&](unsigned int at) {
    uint64_t x, y;
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    return x ^ y;
  };
  uint64_t d = differ(0) | differ(len - 8);
  if (len > 16) d |= differ(8) | differ(len - 16);
  if (len > 32) d |= differ(16) | differ(24) | differ(len - 24) | differ(len - 32);
  return d == 0;
}

// A copy of the position and the first len bytes of an entry (its index's entry
// length): walks copy entries once a row, and the whole room is 268 bytes.
[[gnu::always_inline]] inline void IndexCopyEntry(INDEX_ENTRY_E& to, const INDEX_ENTRY_E& from, unsigned int len) {
  to.blockOffset = from.blockOffset;
  to.position = from.position;
  IndexCopyStepBytes(to.entryBytes, from.entryBytes, len < INDEX_MAX_ENTRY_LEN ? len : INDEX_MAX_ENTRY_LEN);
}

// Whether an offset can name a block: at 16 + k x 4096. Offsets read from a file
// are checked with this before a block is read there.
inline bool IndexIsBlockOffset(uint32_t offset) {
  return offset >= INDEX_HEADER_SIZE && (offset - INDEX_HEADER_SIZE) % INDEX_BLOCK_SIZE == 0;
}

// The 16-byte header of an index file.
struct INDEX_HEADER {
  uint32_t version;
  uint32_t root;
  uint32_t firstLeaf;
  uint32_t freeHead;
};
int IndexReadHeader(INDEX_TAG* tag, INDEX_HEADER& header);    // 0 or 110012
int IndexParseHeader(const unsigned char* raw, INDEX_HEADER& header);   // the same of bytes read
int IndexWriteHeader(INDEX_TAG* tag, const INDEX_HEADER& header);   // 0 or 110011

// Block manager: 400 read, 401 write (only when dirty), 402 new interior block,
// 403 new leaf, 404 free. The offset is only used by 400. Results 0, 110012, 110011.
// A read refuses what no valid file holds: an offset that is not a block
// boundary, a short read, an entry count above the block's capacity.
int IndexBlockControl(unsigned int unused, int command, INDEX_TAG* tag, INDEX_BLOCK_E* block,
                      uint32_t offset);

// Options of IndexTreeControl.
enum : unsigned int {
  // For a caller that reads without the file's lock, where nothing read from
  // the file is kept: a look-up or walk that would start reading the file
  // (nothing kept that it could use, or its header or a level of its descent
  // not kept) gives RC_INDEX_NOT_KEPT at once instead. The caller reads under
  // the lock then, which keeps what it reads.
  INDEXTREE_KEPT_ONLY = 1,
};
constexpr int RC_INDEX_NOT_KEPT = 120010;

// The B+ tree: 306 find, 67 first, 68 next, 69 previous, 70 last, 302 add,
// 303 delete. scratch and out may be null. Callers hold the index file's lock.
int IndexTreeControl(unsigned int options, int command, KLVDb* db, INDEX_TAG* tag,
                     INDEX_BLOCK_E* scratch, INDEX_ENTRY_E* entry, INDEX_ENTRY_E* out,
                     KLVDbSearch* search);
// A walk's look at the entries a step in a kept leaf meets, before the step
// ends at one: true when the walk is done with its record (passed it over as
// the walk would after the step), which then stands where the search stands;
// false to end the step at it. A walk that scans records the stored bytes rule
// out goes through them without a whole step each.
class KLVLeafPassOver {
public:
  virtual bool passOver(const INDEX_ENTRY_E& candidate) = 0;

protected:
  ~KLVLeafPassOver() = default;
};

// A walk's step (68 next, 69 previous) within the leaf the thread's block holds
// as the kept blocks gave it and under their current version: true with *rc the
// step's result when it ends in that leaf, false when the whole step must run
// (another leaf, another version, the entry not where its position says). The
// caller needs no lock for the index file, or holds it. passOver, when given
// (out null), sees each entry in range first; the entry it last passed over is
// where the step goes on from, in the leaf or the whole way.
bool IndexStepInKeptLeaf(int command, KLVDb* db, INDEX_TAG* tag, INDEX_ENTRY_E* entry, INDEX_ENTRY_E* out,
                         KLVDbSearch* search, int* rc, KLVLeafPassOver* passOver = nullptr);
