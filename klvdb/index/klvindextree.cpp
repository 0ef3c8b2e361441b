// The B+ tree of an index file: find, the walks first/next/previous/last within a
// search's range, insert with splits, delete with merges or redistribution.
//
// Keys are opaque: every comparison and range test is a call of the index's key
// function, but for the texts its installer says the keys begin with
// (INDEX_TAG::orderTextAt), which settle most compares without one. The file
// may be damaged or hostile: every offset read from it is checked before a
// block is read there, descents are bounded in depth, and walks along the leaf
// chain check the back links and never visit a leaf twice.
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>
#include "index.h"
#include "klvdbsearch.h"
#include "klvdefs.h"
#include "klvprog.h"

namespace {

// No valid tree is this deep: even 15 entries a block, half full, reach every
// block a 32-bit offset can address in fewer levels.
constexpr int kMaxDepth = 32;

struct Level {
  INDEX_BLOCK_E block;
  unsigned int pos = 0;   // the child taken (interior) or the entry found (leaf)
};

struct Pending {
  bool has = false;
  unsigned int pos = 0;
  unsigned char bytes[INDEX_MAX_ENTRY_LEN];
};

// The leaves one walk has visited: a walk along the leaf chain never visits a
// leaf twice. Almost every step stays within one or two leaves, so the first few
// are kept in place and only a long run of leaves takes a hash set.
class Visited {
public:
  // The room is left as it is: only the first count_ places are read.
  explicit Visited(uint32_t first) : count_(1) { small_[0] = first; }
  // Whether offset is new to the walk; it is visited from now on.
  bool insert(uint32_t offset) {
    for (unsigned int i = 0; i < count_; ++i)
      if (small_[i] == offset) return false;
    if (count_ < kSmall) {
      small_[count_++] = offset;
      return true;
    }
    if (!more_) more_ = std::make_unique<std::unordered_set<uint32_t>>();
    return more_->insert(offset).second;
  }

private:
  static constexpr unsigned int kSmall = 8;
  uint32_t small_[kSmall];
  unsigned int count_;
  std::unique_ptr<std::unordered_set<uint32_t>> more_;   // made only past kSmall leaves
};

// The thread's block for calls that bring none. It also tells which block it
// holds as the kept blocks of the file gave it, under which of their versions:
// a walk's next step finds its leaf there while they are unchanged, without
// reading it again.
struct Scratch {
  INDEX_BLOCK_E block;
  bool busy = false;
  const KLVFile* file = nullptr;
  uint32_t offset = 0;
  unsigned int entryLen = 0;
  std::uint64_t version = 0;   // 0: the block holds nothing to use again
  // The walk step (KLVDbSearch::walkStep) under which version was last found
  // current for the block as it is, 0: none; any new block or version clears it.
  std::uint64_t checkedStep = 0;

  // Whether the block is the one at `at` of file f as its kept blocks gave it,
  // for entries of len bytes; under `version`, which the caller checks.
  bool names(const KLVFile* f, uint32_t at, unsigned int len) const {
    return version != 0 && file == f && offset == at && entryLen == len;
  }
};
constinit thread_local Scratch tScratch{};

// A block kept by the file, read in place (KLVFile::keptBlock): the accessors
// of INDEX_BLOCK_E over bytes that nobody changes while they are held.
struct BlockView {
  const unsigned char* data;
  uint32_t offset;

  bool isInterior() const { return data[0] & BLOCK_INTERIOR; }
  bool isFree() const { return data[0] & BLOCK_FREE; }
  bool isLeaf() const { return !(data[0] & (BLOCK_INTERIOR | BLOCK_FREE)); }
  unsigned int count() const { return unsigned(data[1]) | unsigned(data[2]) << 8; }
  const unsigned char* entry(unsigned int pos, unsigned int entryLen) const {
    return data + INDEX_ENTRIES_START + (pos - 1) * entryLen;
  }
  uint32_t link() const { return IndexGet32(data + INDEX_NEXT_LINK); }
};

// The thread's last header of an index file as the kept blocks gave it, and
// under which of their versions: a look-up takes it again, without a read,
// while they are unchanged (as Scratch does for a block).
struct KeptHeader {
  const KLVFile* file = nullptr;
  std::uint64_t version = 0;   // 0: nothing kept
  INDEX_HEADER header{};
};
constinit thread_local KeptHeader tHeader{};

// The thread's last blocks read in place, each with the version of the kept
// blocks a look-up saw before it took it: while that version stands, the file
// keeps the same bytes there (versions never come back), so the next look-up
// descends through the upper levels without asking the file again. Interior
// blocks are few and every look-up passes through them, leaves are many and
// each look-up meets one: the two are kept apart, so that leaves never push
// the interior blocks out.
struct KeptImages {
  struct Image {
    const KLVFile* file = nullptr;
    std::uint64_t version = 0;
    std::shared_ptr<const unsigned char[]> bytes;
    // An interior block's entries' first ordering words (Tree::order's), for
    // the ordering texts at wordsAt, wordsTexts of them, in entries of
    // wordsLen bytes: made at its kWordsAtUse-th use, as the bytes never
    // change, so that a descent halves over them alone.
    std::unique_ptr<uint64_t[]> words;
    unsigned int wordsAt = 0, wordsTexts = 0, wordsLen = 0;
    unsigned int uses = 0;
  };
  // A block taken once or twice between two writes of its file pays nothing
  // for its words.
  static constexpr unsigned int kWordsAtUse = 4;
  // Four places, looked through in one compare of their offsets.
  struct Four {
    uint32_t offsets[4] = {};   // looked through first, apart from the rest
    Image images[4];

    // The image kept of the block, an image looked at only where its offset is the block's.
    Image* find(const KLVFile& file, uint32_t offset, std::uint64_t version) {
#ifdef __SSE2__
      const __m128i want = _mm_set1_epi32(static_cast<int>(offset));
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets));
      auto same = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, want))));
      for (; same; same &= same - 1) {
        Image& image = images[__builtin_ctz(same)];
        if (image.version == version && image.file == &file) return &image;
      }
      return nullptr;
#else
      for (unsigned int i = 0; i < 4; ++i)
        if (offsets[i] == offset && images[i].version == version && images[i].file == &file) return &images[i];
      return nullptr;
#endif
    }
    void set(unsigned int i, const KLVFile& file, uint32_t offset, std::uint64_t version,
             const std::shared_ptr<const unsigned char[]>& bytes) {
      offsets[i] = offset;
      images[i] = Image{&file, version, bytes, nullptr, 0, 0, 0, 0};
    }
  };
  // The interior blocks: a table of sets of four by the block's offset, room
  // for the upper levels of an index of millions of entries (some hundreds
  // of blocks), where a ring the size of a smaller index's would be gone
  // through before a block came round again. A block taken anew where it is
  // (a newer version) takes its own place, so that it fills no set alone.
  // Each set is made at its first block: a thread that looks up in a small
  // index touches a few of them, not the pages of the whole table (each page
  // first touched costs a fault, as much as some thousand look-ups in kept blocks).
  struct Sets {
    static constexpr unsigned int kSets = 256;
    std::unique_ptr<Four> sets[kSets];
    unsigned char next[kSets] = {};
    // The files' blocks at one offset (the first blocks of every index) in sets of their own.
    static unsigned int setOf(const KLVFile& file, uint32_t offset) {
      const auto spread = static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(&file) / alignof(KLVFile) * 97);
      return (offset / INDEX_BLOCK_SIZE + spread) % kSets;
    }
    Image* find(const KLVFile& file, uint32_t offset, std::uint64_t version) {
      Four* set = sets[setOf(file, offset)].get();
      return set ? set->find(file, offset, version) : nullptr;
    }
    // Whether the image is kept now.
    bool put(const KLVFile& file, uint32_t offset, std::uint64_t version,
             const std::shared_ptr<const unsigned char[]>& bytes) {
      const unsigned int at = setOf(file, offset);
      std::unique_ptr<Four>& set = sets[at];
      if (!set) set.reset(new (std::nothrow) Four);
      if (!set) return false;
      unsigned int i = 0;
      while (i < 4 && !(set->offsets[i] == offset && set->images[i].file == &file)) ++i;
      if (i == 4) i = next[at]++ % 4;
      set->set(i, file, offset, version, bytes);
      return true;
    }
  };
  // Made at a thread's first look-up in kept blocks (some 2 KB, and each set
  // of four at its first block). Leaves have a table of their own: look-ups
  // of keys drawn from all over an index, with no write between them, find
  // their leaf kept here (most images lie in the file's mapping, so a place
  // costs its pointers only) instead of asking the file under its mutex.
  std::unique_ptr<Sets> interiors;
  std::unique_ptr<Sets> leaves;

  // The bytes, and with hold a copy of the pointer: a key function called
  // over them may look up another key on this thread, which may take their
  // place. A caller that compares in place, which looks nothing up, reads
  // them where they are kept without one (no count to raise and lower for
  // each level of a look-up). The words are read only by the compare in place.
  struct Taken {
    const unsigned char* data;
    std::shared_ptr<const unsigned char[]> bytes;   // held for the caller: with hold, or not kept here
    const uint64_t* words;   // an interior block's, when made (Image::words)
  };
  // With orderTexts, an interior block's words for the ordering texts at orderAt.
  Taken take(KLVFile& file, uint32_t offset, std::uint64_t version, unsigned int orderAt, unsigned int orderTexts,
             unsigned int entryLen, bool hold) {
    auto taken = [hold](const Image& image) {
      return Taken{image.bytes.get(), hold ? image.bytes : nullptr, image.words.get()};
    };
    if (interiors)
      if (Image* image = interiors->find(file, offset, version)) {
        if (orderTexts && !(image->words && image->wordsAt == orderAt && image->wordsTexts == orderTexts &&
                            image->wordsLen == entryLen))
          makeWords(*image, orderAt, orderTexts, entryLen);
        return taken(*image);
      }
    if (leaves)
      if (const Image* image = leaves->find(file, offset, version)) return taken(*image);
    std::shared_ptr<const unsigned char[]> bytes = file.keptBlock(offset, INDEX_BLOCK_SIZE);
    bool kept = false;
    if (bytes && (bytes[0] & BLOCK_INTERIOR)) {
      if (!interiors) interiors.reset(new (std::nothrow) Sets);
      kept = interiors && interiors->put(file, offset, version, bytes);
    } else if (bytes) {
      if (!leaves) leaves.reset(new (std::nothrow) Sets);
      kept = leaves && leaves->put(file, offset, version, bytes);
    }
    const unsigned char* data = bytes.get();
    return {data, hold || !kept ? std::move(bytes) : nullptr, nullptr};
  }

  // The words of an interior image at its kWordsAtUse-th use (for other texts
  // anew); a block whose count its room cannot hold gets none (the descent
  // refuses it).
  static void makeWords(Image& image, unsigned int orderAt, unsigned int orderTexts, unsigned int entryLen) {
    if (image.words || ++image.uses < kWordsAtUse) {
      if (!image.words) return;
      image.words.reset();
    }
    const unsigned char* data = image.bytes.get();
    const unsigned int count = unsigned(data[1]) | unsigned(data[2]) << 8;
    if (count == 0 || count > IndexInteriorCapacity(entryLen) || orderAt + 8 > entryLen) return;
    std::unique_ptr<uint64_t[]> words(new (std::nothrow) uint64_t[count]);
    if (!words) return;
    const unsigned char* entry = data + INDEX_ENTRIES_START + orderAt;
    for (unsigned int i = 0; i < count; ++i, entry += entryLen) {
      unsigned int texts = orderTexts;
      words[i] = IndexOrderWord(entry, texts);
    }
    image.words = std::move(words);
    image.wordsAt = orderAt;
    image.wordsTexts = orderTexts;
    image.wordsLen = entryLen;
  }
};
thread_local KeptImages tImages;

// Eight bytes of an entry with their ASCII letters in upper case, the first
// byte highest: as IndexOrderWord reads them, without clearing what follows
// the end of the texts.
[[gnu::always_inline]] inline uint64_t FoldedWord(const unsigned char* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  x = IndexUpperWord(x);
  if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
  return x;
}

class Tree {
public:
  Tree(KLVDb* db, INDEX_TAG* tag, KLVDbSearch* search, Scratch* scratch, bool keptOnly)
      : db_(db), tag_(tag), search_(search), scratch_(scratch), len_(tag->entryLen),
        inPlace_(tag->compareOf == tag->keyFn ? tag->compareInPlace : nullptr),
        orderAt_(inPlace_ && tag->orderTexts && tag->orderTextAt + 8 <= len_ ? tag->orderTextAt : 0),
        orderTexts_(orderAt_ ? tag->orderTexts : 0), orderWords_(orderAt_ + 16 <= len_ ? 2 : 1),
        keptOnly_(keptOnly) {}

  // leafInB false: a look-up alone, after which nobody reads b; a leaf the file
  // keeps is then searched where it lies, b left as it was (inPlace then set).
  // startKey: the probe starts a walk (first), and mostly lies in the first leaf.
  int find(INDEX_ENTRY_E* probe, INDEX_ENTRY_E* out, INDEX_BLOCK_E& b, bool leafInB = true,
           bool* inPlace = nullptr, bool startKey = false);
  int first(INDEX_ENTRY_E* out, INDEX_BLOCK_E& b);
  int step(INDEX_ENTRY_E* entry, INDEX_ENTRY_E* out, INDEX_BLOCK_E& b, bool forward);
  int last(INDEX_ENTRY_E* out, INDEX_BLOCK_E& b);
  int insert(INDEX_ENTRY_E* entry);
  int remove(INDEX_ENTRY_E* entry);

private:
  template <class Block>
  int compare(const Block& b, unsigned int pos, INDEX_ENTRY_E* probe);
  int keyCall(int command, INDEX_ENTRY_E* a) {
    return tag_->keyFn(0, command, db_, tag_, nullptr, a, nullptr, search_, 0);
  }
  template <class Block>
  [[gnu::always_inline]] void toEntry(const Block& b, unsigned int pos, INDEX_ENTRY_E* out) const {
    out->blockOffset = b.offset;
    out->position = int32_t(pos);
    IndexCopyBytes(out->entryBytes, b.entry(pos, len_), len_);
  }
  template <class Block>
  unsigned int capacity(const Block& b) const {
    return b.isInterior() ? IndexInteriorCapacity(len_) : IndexLeafCapacity(len_);
  }
  template <class Block>
  static uint32_t child(const Block& b, unsigned int pos, unsigned int len) {
    return pos == 0 ? b.link() : IndexGet32(b.entry(pos, len));
  }
  // A probe's ordering words (orderAt_), made once for the compares of a look-up.
  struct ProbeWords {
    uint64_t word[2] = {};
    // The same bytes in upper case, first byte highest, but nothing cleared
    // after the texts' end, and where in them the zero byte that ends the
    // last text lies (the words' size when they hold none): the first byte
    // where an entry's bytes differ from these places the two by itself up
    // to there, and past there the words are alike. An entry's bytes are
    // then only folded, not gone through for their texts' ends.
    uint64_t folded[2] = {};
    unsigned int end = 0;
  };
  ProbeWords probeWords(const INDEX_ENTRY_E* probe) const;
  // compare, settled by the ordering words where they differ.
  template <class Block>
  [[gnu::always_inline]] int order(const Block& b, unsigned int pos, INDEX_ENTRY_E* probe, const ProbeWords& words);
  // entryWords: the block's entries' first ordering words, when they are made (KeptImages::Image::words).
  template <class Block>
  unsigned int lowerBound(const Block& b, INDEX_ENTRY_E* probe, bool& equal, const ProbeWords* words = nullptr,
                          const uint64_t* entryWords = nullptr);
  template <class Block>
  unsigned int descendPos(const Block& b, INDEX_ENTRY_E* probe, const ProbeWords* words = nullptr,
                          const uint64_t* entryWords = nullptr);
  int readHeader(std::uint64_t version, INDEX_HEADER& header);
  enum KeptLevel { kNotKept, kInterior, kLeaf, kFoundInPlace };
  int levelInPlace(uint32_t offset, INDEX_ENTRY_E* probe, const ProbeWords& words, INDEX_BLOCK_E& b,
                   std::uint64_t version, KeptLevel& level, uint32_t& next, INDEX_ENTRY_E* inPlaceOut, int& inPlaceRc,
                   unsigned int& searched);
  bool plausible(const INDEX_BLOCK_E& b);
  bool inOrder(const INDEX_BLOCK_E& b);
  int read(INDEX_BLOCK_E& b, uint32_t offset);
  int read(INDEX_BLOCK_E& b, uint32_t offset, std::uint64_t version);
  bool notKept() { return keptOnly_ && tag_->file.keptBlocksVersion() == 0; }
  // Whether b is the thread's block holding the block at offset under version.
  bool scratchHolds(const INDEX_BLOCK_E& b, uint32_t offset, std::uint64_t version) const {
    return scratch_ && &b == &scratch_->block && scratch_->version == version &&
           scratch_->names(&tag_->file, offset, len_);
  }
  int readTreeBlock(INDEX_BLOCK_E& b, uint32_t offset);
  int readNeighbour(INDEX_BLOCK_E& b, bool forward, Visited& seen);
  // After the thread's block was read from the file, kept as read, and found
  // sound: it holds the kept block under the version its keeping left, so that
  // the steps after it take it there, not out of the file's mapping again
  // (whose first touch of a page costs a fresh process more than the read did).
  void holdSound(INDEX_BLOCK_E& b);
  int advance(INDEX_BLOCK_E& b, unsigned int& pos, bool forward, Visited& seen);
  int descend(uint32_t root, INDEX_ENTRY_E* probe, std::vector<Level>& path);
  int walk(INDEX_BLOCK_E& b, unsigned int pos, bool forward, INDEX_ENTRY_E* out,
           Visited& seen);
  int setRoot(bool changeFirstLeaf, uint32_t root);
  int split(INDEX_BLOCK_E& b, unsigned int a, const unsigned char* e, INDEX_BLOCK_E& n,
            unsigned char* separator);
  int rebalance(std::vector<Level>& path, size_t level, unsigned int& parentDelete,
                Pending& replacement, bool& xFreed);

  KLVDb* db_;
  INDEX_TAG* tag_;
  KLVDbSearch* search_;
  Scratch* scratch_;        // the thread's block when this call uses it, else null
  unsigned int len_;
  KLVIndexCompareFn inPlace_;   // the key function's compare on entries where they lie, or null
  unsigned int orderAt_;        // the ordering texts' place in an entry (INDEX_TAG::orderTextAt), 0 none
  unsigned int orderTexts_;     // and how many there are
  unsigned int orderWords_;     // the words of eight bytes of them an entry holds, one or two
  bool keptOnly_;               // INDEXTREE_KEPT_ONLY
  bool fromFile_ = false;   // the block read last came from the file
  std::uint64_t keptAsRead_ = 0;   // and the version it was kept under (KLVFile::lastReadWasFromFile), 0: none
  unsigned long fileSize_ = 0;   // the file's size as plausible last saw it; 0: not yet
};

// The key function's answer for the block entry at pos against the probe:
// RC_EQUAL, RC_BEFORE (the probe sorts before the entry) or RC_AFTER.
template <class Block>
int Tree::compare(const Block& b, unsigned int pos, INDEX_ENTRY_E* probe) {
  int r;
  if (inPlace_) {
    r = inPlace_(tag_, b.entry(pos, len_), probe->entryBytes);
  } else {
    INDEX_ENTRY_E a;
    toEntry(b, pos, &a);
    r = tag_->keyFn(0, INDEXCMD_COMPARE, db_, tag_, nullptr, &a, probe, search_, 0);
  }
  return r == RC_EQUAL || r == RC_BEFORE ? r : RC_AFTER;
}

Tree::ProbeWords Tree::probeWords(const INDEX_ENTRY_E* probe) const {
  ProbeWords words;
  if (!orderAt_) return words;
  const unsigned char* at = probe->entryBytes + orderAt_;
  words.end = 8 * orderWords_;
  unsigned int texts = orderTexts_;
  bool ended = false;
  for (unsigned int w = 0; w < orderWords_; ++w) {
    words.folded[w] = FoldedWord(at + 8 * w);
    if (ended) continue;
    // The zero bytes by their high bits, the first byte's lowest (as IndexOrderWord finds them).
    constexpr uint64_t high = 0x8080808080808080ull;
    uint64_t x;
    std::memcpy(&x, at + 8 * w, 8);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    for (uint64_t zero = ~(((x & ~high) + ~high) | x) & high; zero; zero &= zero - 1)
      if (--texts == 0) {
        words.end = 8 * w + unsigned(__builtin_ctzll(zero)) / 8;
        ended = true;
        break;
      }
  }
  // IndexOrderWord's words: the bytes from the end on cleared.
  for (unsigned int w = 0; w < orderWords_; ++w) {
    const unsigned int from = 8 * w;
    words.word[w] = words.end >= from + 8 ? words.folded[w]
                    : words.end <= from   ? 0
                                          : words.folded[w] & (~uint64_t(0) << (64 - 8 * (words.end - from)));
  }
  return words;
}

// With ordering texts, an entry whose texts differ from the probe's in their
// first sixteen bytes is placed by those alone: the key function is asked only
// about the few entries that begin as the probe does.
template <class Block>
inline int Tree::order(const Block& b, unsigned int pos, INDEX_ENTRY_E* probe, const ProbeWords& words) {
  if (orderAt_) {
    const unsigned char* at = b.entry(pos, len_) + orderAt_;
    uint64_t word = FoldedWord(at);
    unsigned int w = 0;
    // Alike up to the probe's end of texts: the rest is cleared in both.
    if (word == words.folded[0]) {
      if (words.end < 8 || orderWords_ < 2) return compare(b, pos, probe);
      word = FoldedWord(at + 8);
      w = 1;
      if (word == words.folded[1]) return compare(b, pos, probe);
    }
    // Before the end the bytes alike are the same texts, ended alike: the
    // first byte that differs orders the cleared words as it orders these.
    const unsigned int differs = 8 * w + unsigned(__builtin_clzll(word ^ words.folded[w])) / 8;
    if (differs <= words.end) return word < words.folded[w] ? RC_AFTER : RC_BEFORE;
  }
  return compare(b, pos, probe);
}

// The first position k (1 to count + 1) whose entry the probe does not sort
// after, found by halving: entries are kept in key order. equal tells whether
// the entry there is the probe.
// Each step first asks for the entries the next step may compare, both of
// them: a block just met is seldom in the cache, and the halving would else
// wait for one line after the other.
template <class Block>
unsigned int Tree::lowerBound(const Block& b, INDEX_ENTRY_E* probe, bool& equal, const ProbeWords* words,
                              const uint64_t* entryWords) {
  unsigned int lo = 1, hi = b.count() + 1;
  equal = false;
  auto ask = [&](unsigned int pos) {
    const unsigned char* at = b.entry(pos, len_);
    __builtin_prefetch(at);
    __builtin_prefetch(at + len_ - 1);
  };
  const ProbeWords own = words ? ProbeWords() : probeWords(probe);
  const ProbeWords& use = words ? *words : own;
  // Kept words lie together: only an entry whose word is the probe's is read.
  const uint64_t* const kept = orderAt_ ? entryWords : nullptr;
  while (lo < hi) {
    const unsigned int mid = lo + (hi - lo) / 2;
    int r;
    if (kept) {
      const uint64_t word = kept[mid - 1];
      r = word < use.word[0] ? RC_AFTER : word > use.word[0] ? RC_BEFORE : order(b, mid, probe, use);
    } else {
      if (mid > lo) ask(lo + (mid - lo) / 2);
      if (hi > mid + 1) ask(mid + 1 + (hi - mid - 1) / 2);
      r = order(b, mid, probe, use);
    }
    if (r == RC_AFTER) {
      lo = mid + 1;
    } else {
      hi = mid;
      equal = r == RC_EQUAL;
    }
  }
  return lo;
}

// Position rule of an interior block: k - 1 for the first entry k after the probe,
// k for an equal entry, the count when the probe sorts after every entry.
template <class Block>
unsigned int Tree::descendPos(const Block& b, INDEX_ENTRY_E* probe, const ProbeWords* words,
                              const uint64_t* entryWords) {
  bool equal = false;
  const unsigned int k = lowerBound(b, probe, equal, words, entryWords);
  return equal ? k : k - 1;
}

// Whether a block just read from the file can be part of a valid tree: its
// links and children name blocks inside the file. Blocks kept in memory were
// checked when they were read.
bool Tree::plausible(const INDEX_BLOCK_E& b) {
  if (b.isFree() || !fromFile_) return true;
  auto within = [&](unsigned long size) {
    auto inside = [&](uint32_t at) {
      return IndexIsBlockOffset(at) && static_cast<unsigned long long>(at) + INDEX_BLOCK_SIZE <= size;
    };
    if (b.isLeaf()) return (!b.prevLeaf || inside(b.prevLeaf)) && (!b.nextLeaf || inside(b.nextLeaf));
    for (unsigned int pos = 0; pos <= b.count(); ++pos)
      if (!inside(child(b, pos, len_))) return false;
    return true;
  };
  // The size seen by this operation's first block: a block within it is
  // within the file still. Looked at again only for a block that reaches
  // past it (the operation's own writes grow the file).
  if (fileSize_ && within(fileSize_)) return true;
  {
    IResourceLock guard(tag_->file.positionLock);
    if (tag_->file.setFilePos(KLVFILE_END, &fileSize_) != RC_OK) {
      fileSize_ = 0;
      return false;
    }
  }
  return within(fileSize_);
}

// Whether the keys of a block just read from the file are in order: halving
// over keys out of order finds the wrong place, and says nothing. A leaf's
// entries are all different (the tie-breaker tells equal keys apart); an
// interior block's separators only must not fall. Blocks kept in memory were
// checked when they were read, so a look-up pays this only once per block.
// The key function's compare in place takes the entries where they lie.
bool Tree::inOrder(const INDEX_BLOCK_E& b) {
  if (!fromFile_ || b.isFree()) return true;
  const bool leaf = b.isLeaf();
  const unsigned int count = b.count();
  // The answer for an entry and the one after it.
  auto follows = [leaf](int r) { return r == RC_AFTER || (!leaf && r == RC_EQUAL); };
  if (inPlace_) {
    const unsigned char* before = b.entry(1, len_);
    for (unsigned int pos = 2; pos <= count; ++pos, before += len_)
      if (!follows(inPlace_(tag_, before, before + len_))) return false;
    return true;
  }
  // Each entry is copied out once: it is the one after in one comparison and
  // the one before in the next.
  INDEX_ENTRY_E entries[2];
  if (count >= 2) toEntry(b, 1, &entries[1]);
  for (unsigned int pos = 2; pos <= count; ++pos) {
    INDEX_ENTRY_E& before = entries[(pos - 1) & 1];
    INDEX_ENTRY_E& after = entries[pos & 1];
    toEntry(b, pos, &after);
    if (!follows(tag_->keyFn(0, INDEXCMD_COMPARE, db_, tag_, nullptr, &before, &after, nullptr, 0))) return false;
  }
  return true;
}

// The block at offset into b. The thread's block already holds it when the
// kept blocks gave it there and have not changed since: the same read would
// give the same bytes.
int Tree::read(INDEX_BLOCK_E& b, uint32_t offset) {
  const bool scratch = scratch_ && &b == &scratch_->block;
  return read(b, offset, scratch ? tag_->file.keptBlocksVersion() : 0);
}

// The same under the version of the kept blocks the caller took.
int Tree::read(INDEX_BLOCK_E& b, uint32_t offset, std::uint64_t version) {
  keptAsRead_ = 0;
  Scratch* kept = scratch_ && &b == &scratch_->block ? scratch_ : nullptr;
  if (!kept) version = 0;
  if (version != 0 && scratchHolds(b, offset, version)) {
    fromFile_ = false;
    return RC_OK;
  }
  // Without the lock nothing comes from the file, a neighbouring leaf on a
  // walk's way neither: read under the lock, as the caller does next, it is kept.
  if (keptOnly_ && !tag_->file.keptBlock(offset, INDEX_BLOCK_SIZE)) return RC_INDEX_NOT_KEPT;
  if (kept) {
    kept->version = 0;
    kept->checkedStep = 0;
  }
  int rc = IndexBlockControl(0, BLOCKCMD_READ, tag_, &b, offset);
  std::uint64_t keptAs = 0;
  fromFile_ = KLVFile::lastReadWasFromFile(&keptAs) != 0;
  if (rc == RC_OK && kept) keptAsRead_ = keptAs;
  // Only a copy of a kept block, and only when nothing changed them meanwhile.
  if (rc == RC_OK && version != 0 && !fromFile_ && tag_->file.keptBlocksVersion() == version) {
    kept->file = &tag_->file;
    kept->offset = offset;
    kept->entryLen = len_;
    kept->version = version;
  }
  return rc;
}

void Tree::holdSound(INDEX_BLOCK_E& b) {
  const std::uint64_t version = std::exchange(keptAsRead_, 0);
  if (!fromFile_ || version == 0 || !scratch_ || &b != &scratch_->block) return;
  scratch_->file = &tag_->file;
  scratch_->offset = b.offset;
  scratch_->entryLen = len_;
  scratch_->version = version;
  scratch_->checkedStep = 0;
}

// A block that belongs to the tree: not free, plausible, its keys in order.
int Tree::readTreeBlock(INDEX_BLOCK_E& b, uint32_t offset) {
  int rc = read(b, offset);
  if (rc != RC_OK) return rc;
  if (b.isFree() || !plausible(b) || !inOrder(b)) return RC_READ_FAILED;
  holdSound(b);
  return RC_OK;
}

// The index file's header; the thread's last one while the kept blocks that
// gave it are unchanged (version, taken before: 0 reads it).
int Tree::readHeader(std::uint64_t version, INDEX_HEADER& header) {
  KeptHeader& kept = tHeader;
  if (version != 0 && kept.version == version && kept.file == &tag_->file) {
    header = kept.header;
    return RC_OK;
  }
  if (keptOnly_ && !tag_->file.keptBlock(0, INDEX_HEADER_SIZE)) return RC_INDEX_NOT_KEPT;
  int rc = IndexReadHeader(tag_, header);
  if (rc != RC_OK || version == 0) return rc;
  // Only a copy of a kept block, and only when nothing changed them meanwhile.
  const bool keep = !KLVFile::lastReadWasFromFile() && tag_->file.keptBlocksVersion() == version;
  kept.file = keep ? &tag_->file : nullptr;
  kept.version = keep ? version : 0;
  kept.header = header;
  return RC_OK;
}

// One level of a look-up's descent where the file keeps the block at offset,
// which is refused as readTreeBlock refuses a kept block. An interior block is
// read in place (level kInterior, next the child to go on with); a leaf is
// copied into b as read gives it (kLeaf). kNotKept: the block is to be read.
// version: the kept blocks' as the look-up began. With inPlaceOut, a leaf that
// holds an entry at or after the probe gives it there where it lies (level
// kFoundInPlace, inPlaceRc RC_FOUND or RC_BEFORE), b untouched; past its last
// entry the look-up goes on in b, from the copy, searched its position past
// the last entry (else 0).
int Tree::levelInPlace(uint32_t offset, INDEX_ENTRY_E* probe, const ProbeWords& words, INDEX_BLOCK_E& b,
                       std::uint64_t version, KeptLevel& level, uint32_t& next, INDEX_ENTRY_E* inPlaceOut,
                       int& inPlaceRc, unsigned int& searched) {
  level = kNotKept;
  Scratch* kept = scratch_ && &b == &scratch_->block ? scratch_ : nullptr;
  if (scratchHolds(b, offset, version)) return RC_OK;   // read takes it
  if (!IndexIsBlockOffset(offset)) return RC_READ_FAILED;
  const KeptImages::Taken image = tImages.take(tag_->file, offset, version, orderAt_, orderTexts_, len_, !inPlace_);
  if (!image.data) return RC_OK;
  const BlockView view{image.data, offset};
  if (view.isFree() || view.count() > capacity(view)) return RC_READ_FAILED;
  fromFile_ = false;
  if (view.isInterior()) {
    next = child(view, descendPos(view, probe, &words, image.words), len_);
    level = kInterior;
    return RC_OK;
  }
  if (inPlaceOut) {
    bool equal = false;
    const unsigned int k = lowerBound(view, probe, equal, &words);
    if (k <= view.count()) {
      toEntry(view, k, inPlaceOut);
      inPlaceRc = equal ? RC_FOUND : RC_BEFORE;
      level = kFoundInPlace;
      return RC_OK;
    }
    searched = k;
  }
  if (kept) {
    kept->version = 0;
    kept->checkedStep = 0;
  }
  // Its head and entries and its links alone: the thread's block (or the
  // look-up's own) is read only there, and never written to the file, so
  // the room between keeps what it held.
  std::memcpy(b.data, view.data, INDEX_ENTRIES_START + view.count() * len_);
  std::memcpy(b.data + INDEX_PREV_LINK, view.data + INDEX_PREV_LINK, INDEX_BLOCK_SIZE - INDEX_PREV_LINK);
  b.offset = offset;
  b.data[0] &= ~BLOCK_DIRTY;
  b.prevLeaf = IndexGet32(b.data + INDEX_PREV_LINK);
  b.nextLeaf = IndexGet32(b.data + INDEX_NEXT_LINK);
  if (kept && tag_->file.keptBlocksVersion() == version) {
    kept->file = &tag_->file;
    kept->offset = offset;
    kept->entryLen = len_;
    kept->version = version;
  }
  level = kLeaf;
  return RC_OK;
}

// Replaces the leaf in b by its next (forward) or previous neighbour. The
// neighbour must be a leaf with entries whose link back names b, and must not
// have been visited in this walk.
int Tree::readNeighbour(INDEX_BLOCK_E& b, bool forward, Visited& seen) {
  const uint32_t from = b.offset;
  const uint32_t to = forward ? b.nextLeaf : b.prevLeaf;
  if (to == 0) return RC_NOT_FOUND;
  if (!seen.insert(to)) return RC_QUICKLIST_ENTRY;
  int rc = read(b, to);
  if (rc != RC_OK) return rc;
  if (!b.isLeaf() || b.count() == 0 || (forward ? b.prevLeaf : b.nextLeaf) != from)
    return RC_QUICKLIST_ENTRY;   // inconsistent leaf chain
  if (!plausible(b) || !inOrder(b)) return RC_READ_FAILED;
  holdSound(b);
  return RC_OK;
}

// One entry on from pos in the given direction, into the neighbouring leaf past
// the end of this one.
int Tree::advance(INDEX_BLOCK_E& b, unsigned int& pos, bool forward, Visited& seen) {
  if (forward && pos < b.count()) {
    ++pos;
    return RC_OK;
  }
  if (!forward && pos > 1) {
    --pos;
    return RC_OK;
  }
  int rc = readNeighbour(b, forward, seen);
  if (rc != RC_OK) return rc;
  pos = forward ? 1 : b.count();
  return RC_OK;
}

// Descends from root by the position rule, keeping every block of the way.
int Tree::descend(uint32_t root, INDEX_ENTRY_E* probe, std::vector<Level>& path) {
  path.clear();
  uint32_t offset = root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    path.emplace_back();
    Level& level = path.back();
    int rc = readTreeBlock(level.block, offset);
    if (rc != RC_OK) return rc;
    if (level.block.isLeaf()) return RC_OK;
    level.pos = descendPos(level.block, probe);
    offset = child(level.block, level.pos, len_);
  }
  return RC_READ_FAILED;
}

int Tree::find(INDEX_ENTRY_E* probe, INDEX_ENTRY_E* out, INDEX_BLOCK_E& b, bool leafInB, bool* inPlace,
               bool startKey) {
  // One look at the version of the kept blocks for the whole look-up: the
  // header kept under it, and each level read where the file keeps it.
  std::uint64_t version = tag_->file.keptBlocksVersion();
  if (keptOnly_ && version == 0) return RC_INDEX_NOT_KEPT;
  // The remembered position is only a hint: it is trusted when that block is still
  // a leaf and the entry there, within the block's count, is the probe. The same
  // bytes are the same entry (they hold its pointer) without asking the key function.
  // Without the lock it is looked at only where the file keeps that block.
  const bool hint = probe->blockOffset != 0 && probe->position >= 1 &&
                    (!keptOnly_ || scratchHolds(b, probe->blockOffset, version) ||
                     tag_->file.keptBlock(probe->blockOffset, INDEX_BLOCK_SIZE));
  if (hint && read(b, probe->blockOffset, version) == RC_OK && b.isLeaf() && unsigned(probe->position) <= b.count() &&
      (IndexSameBytes(b.entry(unsigned(probe->position), len_), probe->entryBytes, len_) ||
       compare(b, unsigned(probe->position), probe) == RC_EQUAL)) {
    toEntry(b, unsigned(probe->position), out);
    return RC_FOUND;
  }
  // A block the hint's read brought from the file is kept now, under a new version.
  if (hint && fromFile_) version = tag_->file.keptBlocksVersion();
  // The thread's leaf, unchanged since it was read, answers as the descent
  // would where it must end there: the probe within its entries, or before the
  // first leaf's or after the last leaf's (in a fresh process the interior
  // blocks' first touch in the mapping costs more than the halving).
  // A look-up of another key mostly ends in another leaf: the leaf's ends
  // tell so first.
  const ProbeWords words = probeWords(probe);
  if (version != 0 && b.isLeaf() && b.count() > 0 && scratchHolds(b, b.offset, version) &&
      (b.prevLeaf == 0 || order(b, 1, probe, words) != RC_BEFORE) &&
      (b.nextLeaf == 0 || order(b, b.count(), probe, words) != RC_AFTER)) {
    const unsigned int n = b.count();
    bool equal = false;
    const unsigned int k = lowerBound(b, probe, equal, &words);
    if ((k > 1 || equal || b.prevLeaf == 0) && (k <= n || b.nextLeaf == 0)) {
      toEntry(b, k <= n ? k : n, out);
      return k > n ? RC_AFTER : equal ? RC_FOUND : RC_BEFORE;
    }
  }
  INDEX_HEADER header;
  if (int rc = readHeader(version, header); rc != RC_OK) return rc == RC_INDEX_NOT_KEPT ? rc : RC_READ_FAILED;
  if (header.root == 0) return RC_NOT_FOUND;
  // A walk's start where the file keeps no root (a fresh process's first list,
  // mostly from the start of a type's keys): the first leaf, which the header
  // names, answers as the descent would where the probe sorts before its last
  // entry, for one read where the descent makes one for each level. Else (or
  // a first leaf that does not read as one) the descent goes on as ever, the
  // leaf it read kept.
  if (startKey && !keptOnly_ && header.firstLeaf != 0 && header.firstLeaf != header.root &&
      !tag_->file.keptBlock(header.root, INDEX_BLOCK_SIZE)) {
    if (readTreeBlock(b, header.firstLeaf) == RC_OK && b.isLeaf() && b.prevLeaf == 0 && b.count() > 0 &&
        (b.nextLeaf == 0 || order(b, b.count(), probe, words) != RC_AFTER)) {
      const unsigned int n = b.count();
      bool equal = false;
      const unsigned int k = lowerBound(b, probe, equal, &words);
      toEntry(b, k <= n ? k : n, out);
      return k > n ? RC_AFTER : equal ? RC_FOUND : RC_BEFORE;
    }
    if (fromFile_) version = tag_->file.keptBlocksVersion();
  }
  uint32_t offset = header.root;
  unsigned int searched = 0;   // the leaf's position, when its search in place ran past its end
  for (int depth = 0;; ++depth) {
    if (depth == kMaxDepth) return RC_READ_FAILED;
    KeptLevel level = kNotKept;
    searched = 0;
    if (version != 0) {
      int found = RC_OK;
      int rc =
          levelInPlace(offset, probe, words, b, version, level, offset, leafInB ? nullptr : out, found, searched);
      if (rc != RC_OK) return rc;
      if (level == kFoundInPlace) {
        if (inPlace) *inPlace = true;
        return found;
      }
      if (level == kLeaf) break;
      if (level == kInterior) continue;
    }
    if (keptOnly_ && !scratchHolds(b, offset, version)) return RC_INDEX_NOT_KEPT;
    int rc = readTreeBlock(b, offset);
    if (rc != RC_OK) return rc;
    if (b.isLeaf()) break;
    offset = child(b, descendPos(b, probe, &words), len_);
  }
  const unsigned int n = b.count();
  bool equal = false;
  const unsigned int k = searched ? searched : lowerBound(b, probe, equal, &words);
  if (k <= n) {
    toEntry(b, k, out);
    return equal ? RC_FOUND : RC_BEFORE;
  }
  if (b.nextLeaf != 0) {
    Visited seen(b.offset);
    int rc = readNeighbour(b, true, seen);
    if (rc != RC_OK) return rc;
    toEntry(b, 1, out);
    return RC_BEFORE;
  }
  if (n == 0) return RC_NOT_FOUND;
  toEntry(b, n, out);
  return RC_AFTER;
}

// From the candidate at pos of b: the range test, stepping on in the given
// direction while it answers "outside, keep walking".
int Tree::walk(INDEX_BLOCK_E& b, unsigned int pos, bool forward, INDEX_ENTRY_E* out,
               Visited& seen) {
  for (;;) {
    if (pos < 1 || pos > b.count()) return RC_NO_FIELD;
    INDEX_ENTRY_E candidate;
    toEntry(b, pos, &candidate);
    int r = keyCall(INDEXCMD_INRANGE, &candidate);
    if (r == RC_OK) {
      IndexCopyEntry(*out, candidate, len_);
      return RC_FOUND;
    }
    if (r != RC_OUT_OF_RANGE) return RC_NOT_FOUND;
    int rc = advance(b, pos, forward, seen);
    if (rc != RC_OK) return rc;
  }
}

int Tree::first(INDEX_ENTRY_E* out, INDEX_BLOCK_E& b) {
  if (search_) {
    out->blockOffset = 0;
    out->position = 0;
    if (keyCall(INDEXCMD_STARTKEY, out) == RC_OK) {
      // Start keys sort below every real entry with their value, so the find
      // lands on the first entry at or after it. A find by a field mostly
      // takes that one: it is tested where the kept leaf holds it, and the leaf
      // is copied into b only for a walk on past it.
      INDEX_ENTRY_E start;   // its entry's bytes alone, not the whole room
      IndexCopyEntry(start, *out, len_);
      bool inPlace = false;
      int rc = find(out, out, b, false, &inPlace, true);
      if (rc == RC_BEFORE && inPlace) {
        const int r = keyCall(INDEXCMD_INRANGE, out);
        if (r == RC_OK) return RC_FOUND;
        if (r != RC_OUT_OF_RANGE) return RC_NOT_FOUND;
        IndexCopyEntry(*out, start, len_);
        rc = find(out, out, b);
      }
      if (rc != RC_BEFORE) return IsError(rc) && rc != RC_NOT_FOUND ? rc : RC_NOT_FOUND;
      Visited seen(b.offset);
      return walk(b, unsigned(out->position), true, out, seen);
    }
  }
  if (notKept()) return RC_INDEX_NOT_KEPT;
  INDEX_HEADER header;
  if (int rc = readHeader(0, header); rc != RC_OK) return rc == RC_INDEX_NOT_KEPT ? rc : RC_READ_FAILED;
  if (header.firstLeaf == 0) return RC_NOT_FOUND;
  int rc = readTreeBlock(b, header.firstLeaf);
  if (rc != RC_OK) return rc;
  if (!b.isLeaf()) return RC_READ_FAILED;
  if (b.count() == 0) return RC_NOT_FOUND;
  Visited seen(b.offset);
  return walk(b, 1, true, out, seen);
}

// Next and previous from the current entry. When the current entry is gone (another
// user deleted it), the entry that now follows it is next and the one before it is
// previous, so no entry is passed over.
int Tree::step(INDEX_ENTRY_E* entry, INDEX_ENTRY_E* out, INDEX_BLOCK_E& b, bool forward) {
  if (!entry) return RC_NOTHING_TO_DO;
  INDEX_ENTRY_E located;
  int found = find(entry, &located, b);
  if (found == RC_READ_FAILED || found == RC_QUICKLIST_ENTRY || found == RC_INDEX_NOT_KEPT) return found;
  if (IsError(found)) return RC_RELOCATE_FAILED;
  unsigned int pos = unsigned(located.position);
  if (pos < 1 || pos > b.count()) return RC_NO_FIELD;
  Visited seen(b.offset);
  const bool onLocated = found == RC_BEFORE ? forward : found == RC_AFTER ? !forward : false;
  if (!onLocated) {
    if (found == RC_AFTER) return RC_NOT_FOUND;   // forward from beyond the last entry
    int rc = advance(b, pos, forward, seen);
    if (rc != RC_OK) return rc;
  }
  return walk(b, pos, forward, out, seen);
}

int Tree::last(INDEX_ENTRY_E* out, INDEX_BLOCK_E& b) {
  if (notKept()) return RC_INDEX_NOT_KEPT;
  INDEX_HEADER header;
  if (int rc = readHeader(0, header); rc != RC_OK) return rc == RC_INDEX_NOT_KEPT ? rc : RC_READ_FAILED;
  if (header.root == 0) return RC_NOT_FOUND;
  const bool stopKey = search_ && search_->hasStopKey();
  uint32_t offset = header.root;
  unsigned int pos = 0;
  for (int depth = 0;; ++depth) {
    if (depth == kMaxDepth) return RC_READ_FAILED;
    int rc = readTreeBlock(b, offset);
    if (rc != RC_OK) return rc;
    const unsigned int n = b.count();
    unsigned int i = n + 1;   // the first entry beyond the stop key, found by halving
    if (stopKey) {
      unsigned int lo = 1;
      while (lo < i) {
        const unsigned int mid = lo + (i - lo) / 2;
        INDEX_ENTRY_E e;
        toEntry(b, mid, &e);
        if (keyCall(INDEXCMD_STOPKEY, &e) == RC_BEFORE) i = mid;
        else lo = mid + 1;
      }
    }
    if (b.isLeaf()) {
      if (i == 1) return RC_NOT_FOUND;
      pos = i - 1;
      break;
    }
    offset = child(b, i - 1, len_);
  }
  Visited seen(b.offset);
  return walk(b, pos, false, out, seen);
}

// Root and first leaf in the header, read again first: allocating and freeing
// blocks change the free-list head in between.
int Tree::setRoot(bool changeFirstLeaf, uint32_t root) {
  INDEX_HEADER header;
  if (IndexReadHeader(tag_, header) != RC_OK) return RC_READ_FAILED;
  header.root = root;
  if (changeFirstLeaf) header.firstLeaf = root;
  return IndexWriteHeader(tag_, header);
}

// Splits the full block b for entry e going in at position a (1 to count + 1) into
// b and the new block n; the separator for the parent goes to separator.
// Of the count + 1 entries in order, b keeps the first floor(count / 2) + 1; in a
// leaf n takes the rest and the separator is n's first key, in an interior block
// the next entry moves up (its child becomes n's leftmost) and n takes the rest.
int Tree::split(INDEX_BLOCK_E& b, unsigned int a, const unsigned char* e, INDEX_BLOCK_E& n,
                unsigned char* separator) {
  const unsigned int count = b.count();
  const unsigned int c = count / 2 + 1;
  unsigned char all[INDEX_BLOCK_SIZE + INDEX_MAX_ENTRY_LEN];
  std::memcpy(all, b.entry(1, len_), (a - 1) * len_);
  std::memcpy(all + (a - 1) * len_, e, len_);
  std::memcpy(all + a * len_, b.entry(a, len_), (count - a + 1) * len_);
  auto at = [&](unsigned int pos) { return all + (pos - 1) * len_; };

  std::memcpy(b.entry(1, len_), at(1), c * len_);
  b.setCount(c);
  b.setDirty();
  if (b.isInterior()) {
    const unsigned int rest = count - c;   // entries c + 2 .. count + 1
    std::memcpy(n.entry(1, len_), at(c + 2), rest * len_);
    n.setCount(rest);
    n.setLink(IndexGet32(at(c + 1)));
    std::memcpy(separator, at(c + 1), len_);
  } else {
    const unsigned int rest = count + 1 - c;   // entries c + 1 .. count + 1
    std::memcpy(n.entry(1, len_), at(c + 1), rest * len_);
    n.setCount(rest);
    std::memcpy(separator, at(c + 1), len_);
    n.prevLeaf = b.offset;
    n.nextLeaf = b.nextLeaf;
  }
  // The new block is written before anything links to it, so that a failed or
  // interrupted split leaves at most a block nobody names.
  n.setDirty();
  IndexPut32(separator, n.offset);
  int rc = IndexBlockControl(0, BLOCKCMD_WRITE, tag_, &n, 0);
  if (rc != RC_OK) return rc;
  const uint32_t oldNext = b.nextLeaf;
  if (!b.isInterior()) b.nextLeaf = n.offset;
  rc = IndexBlockControl(0, BLOCKCMD_WRITE, tag_, &b, 0);
  if (rc != RC_OK || b.isInterior() || oldNext == 0) return rc;
  auto next = std::make_unique<INDEX_BLOCK_E>();
  rc = readTreeBlock(*next, oldNext);
  if (rc != RC_OK) return rc;
  if (!next->isLeaf()) return RC_QUICKLIST_ENTRY;
  next->prevLeaf = n.offset;
  next->setDirty();
  return IndexBlockControl(0, BLOCKCMD_WRITE, tag_, next.get(), 0);
}

int Tree::insert(INDEX_ENTRY_E* entry) {
  INDEX_HEADER header;
  if (IndexReadHeader(tag_, header) != RC_OK) return RC_READ_FAILED;
  if (header.root == 0) {
    auto leaf = std::make_unique<INDEX_BLOCK_E>();
    int rc = IndexBlockControl(0, BLOCKCMD_NEWLEAF, tag_, leaf.get(), 0);
    if (rc != RC_OK) return rc;
    rc = IndexBlockControl(0, BLOCKCMD_WRITE, tag_, leaf.get(), 0);
    if (rc != RC_OK) return rc;
    rc = setRoot(true, leaf->offset);
    if (rc != RC_OK) return rc;
    header.root = leaf->offset;
  }
  std::vector<Level> path;
  path.reserve(8);
  int rc = descend(header.root, entry, path);
  if (rc != RC_OK) return rc;

  bool equal = false;
  unsigned int a = lowerBound(path.back().block, entry, equal);
  if (equal) return RC_OK;   // already there: nothing to write

  unsigned char e[INDEX_MAX_ENTRY_LEN];
  std::memcpy(e, entry->entryBytes, len_);
  for (size_t level = path.size() - 1;; --level) {
    INDEX_BLOCK_E& b = path[level].block;
    const unsigned int count = b.count();
    if (count < capacity(b)) {
      std::memmove(b.entry(a + 1, len_), b.entry(a, len_), (count - a + 1) * len_);
      std::memcpy(b.entry(a, len_), e, len_);
      b.setCount(count + 1);
      b.setDirty();
      return IndexBlockControl(0, BLOCKCMD_WRITE, tag_, &b, 0);
    }
    auto nb = std::make_unique<INDEX_BLOCK_E>();
    rc = IndexBlockControl(0, b.isInterior() ? BLOCKCMD_NEWINTERIOR : BLOCKCMD_NEWLEAF, tag_, nb.get(), 0);
    if (rc != RC_OK) return rc;
    unsigned char separator[INDEX_MAX_ENTRY_LEN];
    rc = split(b, a, e, *nb, separator);
    if (rc != RC_OK) return rc;
    if (level == 0) {
      auto root = std::make_unique<INDEX_BLOCK_E>();
      rc = IndexBlockControl(0, BLOCKCMD_NEWINTERIOR, tag_, root.get(), 0);
      if (rc != RC_OK) return rc;
      root->setLink(b.offset);
      std::memcpy(root->entry(1, len_), separator, len_);
      root->setCount(1);
      root->setDirty();
      rc = IndexBlockControl(0, BLOCKCMD_WRITE, tag_, root.get(), 0);
      if (rc != RC_OK) return rc;
      return setRoot(false, root->offset);
    }
    std::memcpy(e, separator, len_);
    a = path[level - 1].pos + 1;
  }
}

// Rebalances the underfull block at path[level] with a neighbour under the same
// parent: merges them when they fit into one block, else moves entries across.
// A merge leaves the parent's separator of the right block to delete; moving
// entries leaves a new separator to write into the parent.
int Tree::rebalance(std::vector<Level>& path, size_t level, unsigned int& parentDelete,
                    Pending& replacement, bool& xFreed) {
  INDEX_BLOCK_E& x = path[level].block;
  INDEX_BLOCK_E& p = path[level - 1].block;
  const unsigned int a = path[level - 1].pos;
  const unsigned int pc = p.count();
  if (pc == 0 || a > pc) return RC_READ_FAILED;
  const bool xIsLeft = a < pc;
  const unsigned int sepPos = xIsLeft ? a + 1 : a;
  auto sibling = std::make_unique<INDEX_BLOCK_E>();
  int rc = readTreeBlock(*sibling, child(p, xIsLeft ? a + 1 : a - 1, len_));
  if (rc != RC_OK) return rc;
  if (sibling->isInterior() != x.isInterior()) return RC_READ_FAILED;
  INDEX_BLOCK_E& left = xIsLeft ? x : *sibling;
  INDEX_BLOCK_E& right = xIsLeft ? *sibling : x;
  const unsigned int l = left.count(), r = right.count();
  const bool interior = x.isInterior();
  const unsigned int cap = capacity(x);

  if (interior ? l + r < cap : l + r <= cap) {
    if (interior) {
      unsigned char* sep = left.entry(l + 1, len_);
      std::memcpy(sep, p.entry(sepPos, len_), len_);
      IndexPut32(sep, right.link());
      std::memcpy(left.entry(l + 2, len_), right.entry(1, len_), r * len_);
      left.setCount(l + 1 + r);
    } else {
      if (right.prevLeaf != left.offset) return RC_QUICKLIST_ENTRY;   // inconsistent leaf chain
      std::memcpy(left.entry(l + 1, len_), right.entry(1, len_), r * len_);
      left.setCount(l + r);
      left.nextLeaf = right.nextLeaf;
      if (right.nextLeaf != 0) {
        auto next = std::make_unique<INDEX_BLOCK_E>();
        rc = readTreeBlock(*next, right.nextLeaf);
        if (rc != RC_OK) return rc;
        if (!next->isLeaf()) return RC_QUICKLIST_ENTRY;
        next->prevLeaf = left.offset;
        next->setDirty();
        rc = IndexBlockControl(0, BLOCKCMD_WRITE, tag_, next.get(), 0);
        if (rc != RC_OK) return rc;
      }
    }
    left.setDirty();
    rc = IndexBlockControl(0, BLOCKCMD_FREE, tag_, &right, 0);
    if (rc != RC_OK) return rc;
    parentDelete = sepPos;
    xFreed = !xIsLeft;
    return IndexBlockControl(0, BLOCKCMD_WRITE, tag_, &left, 0);
  }

  const unsigned int k = (l > r ? l - r : r - l) / 2;
  if (k == 0) return RC_OK;
  if (!interior) {
    if (l > r) {
      std::memmove(right.entry(k + 1, len_), right.entry(1, len_), r * len_);
      std::memcpy(right.entry(1, len_), left.entry(l - k + 1, len_), k * len_);
      left.setCount(l - k);
      right.setCount(r + k);
    } else {
      std::memcpy(left.entry(l + 1, len_), right.entry(1, len_), k * len_);
      std::memmove(right.entry(1, len_), right.entry(k + 1, len_), (r - k) * len_);
      left.setCount(l + k);
      right.setCount(r - k);
    }
    std::memcpy(replacement.bytes, right.entry(1, len_), len_);
  } else {
    unsigned char sep[INDEX_MAX_ENTRY_LEN];
    std::memcpy(sep, p.entry(sepPos, len_), len_);
    IndexPut32(sep, right.link());
    if (l > r) {
      // The separator comes down in front of the right block, k - 1 entries follow
      // it across, and left's entry l - k + 1 goes up.
      std::memmove(right.entry(k + 1, len_), right.entry(1, len_), r * len_);
      std::memcpy(right.entry(k, len_), sep, len_);
      std::memcpy(right.entry(1, len_), left.entry(l - k + 2, len_), (k - 1) * len_);
      std::memcpy(replacement.bytes, left.entry(l - k + 1, len_), len_);
      left.setCount(l - k);
      right.setCount(r + k);
    } else {
      std::memcpy(left.entry(l + 1, len_), sep, len_);
      std::memcpy(left.entry(l + 2, len_), right.entry(1, len_), (k - 1) * len_);
      std::memcpy(replacement.bytes, right.entry(k, len_), len_);
      std::memmove(right.entry(1, len_), right.entry(k + 1, len_), (r - k) * len_);
      left.setCount(l + k);
      right.setCount(r - k);
    }
    right.setLink(IndexGet32(replacement.bytes));
  }
  IndexPut32(replacement.bytes, right.offset);
  replacement.pos = sepPos;
  replacement.has = true;
  left.setDirty();
  right.setDirty();
  return IndexBlockControl(0, BLOCKCMD_WRITE, tag_, sibling.get(), 0);
}

int Tree::remove(INDEX_ENTRY_E* entry) {
  INDEX_HEADER header;
  if (IndexReadHeader(tag_, header) != RC_OK) return RC_READ_FAILED;
  if (header.root == 0) return RC_OK;   // nothing to delete
  std::vector<Level> path;
  path.reserve(8);
  int rc = descend(header.root, entry, path);
  if (rc != RC_OK) return rc;

  bool equal = false;
  unsigned int del = lowerBound(path.back().block, entry, equal);
  if (!equal) return RC_OK;   // not there

  int result = RC_OK;
  Pending firstKey, replacement;
  for (size_t level = path.size() - 1;; --level) {
    INDEX_BLOCK_E& b = path[level].block;
    if (replacement.has) {
      std::memcpy(b.entry(replacement.pos, len_), replacement.bytes, len_);
      b.setDirty();
    }
    if (firstKey.has) {
      if (firstKey.pos != 0) {
        if (!(replacement.has && replacement.pos == firstKey.pos)) {
          std::memcpy(b.entry(firstKey.pos, len_), firstKey.bytes, len_);
          b.setDirty();
        }
        firstKey.has = false;
      } else if (level > 0) {
        // The subtree is this block's leftmost child, so no key here names it:
        // the key belongs to whichever ancestor names this block.
        IndexPut32(firstKey.bytes, b.offset);
        firstKey.pos = path[level - 1].pos;
      } else {
        firstKey.has = false;
      }
    }
    replacement.has = false;

    if (del != 0) {
      const unsigned int n = b.count();
      if (del > n) return RC_READ_FAILED;
      if (level == 0 && n == 1) {
        // The tree loses a level.
        rc = b.isInterior() ? setRoot(false, b.link()) : setRoot(true, 0);
        if (rc != RC_OK) return rc;
        rc = IndexBlockControl(0, BLOCKCMD_FREE, tag_, &b, 0);
        return rc != RC_OK ? rc : result;
      }
      if (b.isLeaf() && del == 1 && level > 0 && n >= 2) {
        std::memcpy(firstKey.bytes, b.entry(2, len_), len_);
        IndexPut32(firstKey.bytes, b.offset);
        firstKey.pos = path[level - 1].pos;
        firstKey.has = true;
      }
      std::memmove(b.entry(del, len_), b.entry(del + 1, len_), (n - del) * len_);
      b.setCount(n - 1);
      b.setDirty();
      del = 0;
    }
    if (level == 0) {
      rc = IndexBlockControl(0, BLOCKCMD_WRITE, tag_, &b, 0);
      return rc != RC_OK ? rc : result;
    }
    bool xFreed = false;
    if (b.count() < capacity(b) / 2) {
      rc = rebalance(path, level, del, replacement, xFreed);
      if (rc == RC_QUICKLIST_ENTRY) {
        result = rc;   // no merge; the entry is still deleted
      } else if (rc != RC_OK) {
        return rc;
      }
    }
    if (!xFreed) {
      rc = IndexBlockControl(0, BLOCKCMD_WRITE, tag_, &b, 0);
      if (rc != RC_OK) return rc;
    }
  }
}

struct ScratchUse {
  ScratchUse() { tScratch.busy = true; }
  ~ScratchUse() { tScratch.busy = false; }
  ScratchUse(const ScratchUse&) = delete;
  ScratchUse& operator=(const ScratchUse&) = delete;
};

}  // namespace

bool IndexStepInKeptLeaf(int command, KLVDb* db, INDEX_TAG* tag, INDEX_ENTRY_E* entry, INDEX_ENTRY_E* out,
                         KLVDbSearch* search, int* rc, KLVLeafPassOver* passOver) {
  // The same trust as the whole step's: its look-up of the entry takes the
  // thread's block when these hold, and its walk tests the same entries in the
  // same order. Only a leaf's end and the first sight of a leaf go the long way.
  if ((command != DBCMD_NEXT && command != DBCMD_PREV) || !entry || tScratch.busy) return false;
  const Scratch& kept = tScratch;
  const unsigned int len = tag->entryLen;
  if (!kept.names(&tag->file, entry->blockOffset, len)) return false;
  const INDEX_BLOCK_E& b = kept.block;
  const unsigned int count = b.count();
  if (!b.isLeaf() || entry->position < 1 || unsigned(entry->position) > count ||
      !IndexSameStepBytes(b.entry(unsigned(entry->position), len), entry->entryBytes, len))
    return false;
  // Once a walk step: within it the leaf stays what the kept blocks gave
  // (KLVDbSearch::walkCover).
  auto current = [&] { return search && search->walkCover == &tag->file ? search->walkStep : 0; };
  std::uint64_t step = current();
  if (step == 0 || kept.checkedStep != step) {
    if (tag->file.keptBlocksVersion() != kept.version) return false;
    tScratch.checkedStep = step;
  }
  ScratchUse use;   // a key function that comes back in takes a block of its own
  const bool forward = command == DBCMD_NEXT;
  if (out) passOver = nullptr;
  INDEX_ENTRY_E candidate;
  candidate.blockOffset = b.offset;
  // The entry passed over last becomes the search's as the step leaves: the
  // whole step, or the end of the range, goes on from there.
  unsigned int passed = 0;
  auto leave = [&](bool result) {
    if (passed) {
      entry->blockOffset = b.offset;
      entry->position = int32_t(passed);
      IndexCopyStepBytes(entry->entryBytes, b.entry(passed, len), len);
    }
    return result;
  };
  for (unsigned int pos = unsigned(entry->position);;) {
    if (forward ? pos >= count : pos <= 1) return leave(false);
    pos = forward ? pos + 1 : pos - 1;
    candidate.position = int32_t(pos);
    IndexCopyStepBytes(candidate.entryBytes, b.entry(pos, len), len);
    const int r = tag->keyFn(0, INDEXCMD_INRANGE, db, tag, nullptr, &candidate, nullptr, search, 0);
    if (r == RC_OUT_OF_RANGE) continue;
    if (r != RC_OK) {
      *rc = RC_NOT_FOUND;
      return leave(true);
    }
    if (passOver && passOver->passOver(candidate)) {
      passed = pos;
      // The walk's next lock step may stand elsewhere, or read the kept
      // blocks under a later version: the leaf is trusted as at the start.
      const std::uint64_t now = current();
      if (now == 0 || now != step) {
        if (now == 0 || tag->file.keptBlocksVersion() != kept.version) return leave(false);
        step = now;
        tScratch.checkedStep = now;
      }
      continue;
    }
    INDEX_ENTRY_E& to = out ? *out : *entry;
    to.blockOffset = candidate.blockOffset;
    to.position = candidate.position;
    IndexCopyStepBytes(to.entryBytes, candidate.entryBytes, len);
    *rc = RC_FOUND;
    return true;
  }
}

int IndexTreeControl(unsigned int options, int command, KLVDb* db, INDEX_TAG* tag, INDEX_BLOCK_E* scratch,
                     INDEX_ENTRY_E* entry, INDEX_ENTRY_E* out, KLVDbSearch* search) {
  pmassert(tag != nullptr && tag->keyFn != nullptr);
  pmassert(tag->entryLen >= 4 && tag->entryLen <= INDEX_MAX_ENTRY_LEN);
  // Without a block of the caller's the thread's scratch block serves: a walk
  // steps through here once per row. A key function that comes back in while
  // it is in use gets a block of its own.
  std::unique_ptr<INDEX_BLOCK_E> own;
  std::optional<ScratchUse> use;
  if (!scratch) {
    if (!tScratch.busy) {
      use.emplace();
      scratch = &tScratch.block;
    } else {
      own = std::make_unique<INDEX_BLOCK_E>();
      scratch = own.get();
    }
  }
  if (!out) out = entry;
  Tree tree(db, tag, search, use ? &tScratch : nullptr, (options & INDEXTREE_KEPT_ONLY) != 0);
  switch (command) {
    case INDEXCMD_FIND: return entry ? tree.find(entry, out, *scratch, false) : RC_NOTHING_TO_DO;
    case DBCMD_FIRST: return out ? tree.first(out, *scratch) : RC_NOTHING_TO_DO;
    case DBCMD_NEXT: return tree.step(entry, out, *scratch, true);
    case DBCMD_PREV: return tree.step(entry, out, *scratch, false);
    case DBCMD_LAST: return out ? tree.last(out, *scratch) : RC_NOTHING_TO_DO;
    case INDEXCMD_ADD: return entry ? tree.insert(entry) : RC_NOTHING_TO_DO;
    case INDEXCMD_DELETE: return entry ? tree.remove(entry) : RC_NOTHING_TO_DO;
    default: return RC_UNKNOWN_COMMAND;
  }
}
