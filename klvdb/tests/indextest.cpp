/*
 * Reads the raw bytes of an index file and returns a text naming the first broken rule, or an
 * empty one. A recursive descent from the root checks each block it reaches and gathers the blocks
 * seen, the leaves from left to right and their keys. The descent has to come first, because the
 * key comparison, the leaf links and the free list are then judged against what it gathered.
 */
#include "indextest.h"

#include <map>
#include <optional>
#include <sstream>

namespace IndexTest {
namespace {

struct Checker {
  const std::vector<unsigned char>& file;
  unsigned int len;
  std::set<uint32_t> inTree;
  std::vector<uint32_t> leaves;
  std::vector<Key> keys;
  int leafDepth = -1;
  std::ostringstream err;

  const unsigned char* block(uint32_t off) const { return file.data() + off; }
  // The sum is taken in 64 bits, so an offset near the top of the 32-bit range cannot wrap round
  // and pass.
  bool validOffset(uint32_t off) const {
    return IndexIsBlockOffset(off) && uint64_t(off) + INDEX_BLOCK_SIZE <= file.size();
  }

  // Keys must lie in lo <= key < hi, where an absent bound means no limit. On false, err holds the
  // reason and the callers stop at once.
  bool visit(uint32_t off, int depth, std::optional<Key> lo, std::optional<Key> hi, bool isRoot) {
    if (!validOffset(off)) { err << "bad block offset " << off; return false; }
    // Recorded before descending, so a block that is its own descendant ends here instead of
    // recursing without end.
    if (!inTree.insert(off).second) { err << "block " << off << " reached twice"; return false; }
    const unsigned char* b = block(off);
    if (b[0] & (BLOCK_FREE | BLOCK_DIRTY)) { err << "tree block " << off << " flags " << int(b[0]); return false; }
    const bool interior = b[0] & BLOCK_INTERIOR;
    const unsigned int n = b[1] | b[2] << 8;
    const unsigned int cap = interior ? IndexInteriorCapacity(len) : IndexLeafCapacity(len);
    // Must precede the loop that reads the entries, which relies on n staying within the block.
    if (n > cap) { err << "block " << off << " count " << n << " above " << cap; return false; }
    // The half is rounded down: a capacity of 104 asks for 52 entries, one of 15 for 7.
    if (!isRoot && n < cap / 2) { err << "block " << off << " count " << n << " underfull"; return false; }
    if (isRoot && n == 0) { err << "empty root"; return false; }
    std::vector<Key> k;
    for (unsigned int i = 1; i <= n; ++i) k.push_back(getKey(b + INDEX_ENTRIES_START + (i - 1) * len));
    for (unsigned int i = 0; i < n; ++i) {
      if (i > 0 && !(k[i - 1] < k[i])) { err << "block " << off << " out of order at " << i + 1; return false; }
      if ((lo && k[i] < *lo) || (hi && !(k[i] < *hi))) { err << "block " << off << " key outside its separators"; return false; }
    }
    if (!interior) {
      if (leafDepth < 0) leafDepth = depth;
      if (depth != leafDepth) { err << "leaf " << off << " at depth " << depth << ", others at " << leafDepth; return false; }
      leaves.push_back(off);
      keys.insert(keys.end(), k.begin(), k.end());
      return true;
    }
    for (unsigned int c = 0; c <= n; ++c) {
      // n entries have n + 1 children; the leftmost is kept where a leaf has its next link.
      uint32_t child = c == 0 ? IndexGet32(b + INDEX_NEXT_LINK) : IndexGet32(b + INDEX_ENTRIES_START + (c - 1) * len);
      // With separators 60 and 110 in the root, the children get the ranges below 60, 60 up to
      // 110, and 110 onwards.
      std::optional<Key> clo = c == 0 ? lo : std::optional<Key>(k[c - 1]);
      std::optional<Key> chi = c == n ? hi : std::optional<Key>(k[c]);
      if (!visit(child, depth + 1, clo, chi, false)) return false;
    }
    return true;
  }
};

}  // namespace

std::string checkTree(const std::vector<unsigned char>& file, unsigned int len, const std::set<Key>& want) {
  Checker c{file, len, {}, {}, {}, -1, {}};
  // The first test also keeps the unsigned subtraction from wrapping on a short file.
  if (file.size() < INDEX_HEADER_SIZE || (file.size() - INDEX_HEADER_SIZE) % INDEX_BLOCK_SIZE != 0)
    return "file size " + std::to_string(file.size());
  if (IndexGet32(file.data()) != 1) return "version is not 1";
  const uint32_t root = IndexGet32(file.data() + 4), firstLeaf = IndexGet32(file.data() + 8);
  if (root == 0) {
    if (firstLeaf != 0) return "empty tree with a first leaf";
  } else if (!c.visit(root, 0, std::nullopt, std::nullopt, true)) {
    return c.err.str();
  }
  // An empty tree gathers no keys, so it passes only if want is empty too.
  if (!std::equal(c.keys.begin(), c.keys.end(), want.begin(), want.end())) {
    std::ostringstream o;
    o << "tree holds " << c.keys.size() << " keys, expected " << want.size();
    return o.str();
  }
  // The leaf chain, both ways.
  if (!c.leaves.empty()) {
    if (firstLeaf != c.leaves.front()) return "first leaf is not the leftmost leaf";
    for (size_t i = 0; i < c.leaves.size(); ++i) {
      const unsigned char* b = c.block(c.leaves[i]);
      uint32_t prev = IndexGet32(b + INDEX_PREV_LINK), next = IndexGet32(b + INDEX_NEXT_LINK);
      if (prev != (i == 0 ? 0 : c.leaves[i - 1])) return "previous link of leaf " + std::to_string(c.leaves[i]);
      if (next != (i + 1 == c.leaves.size() ? 0 : c.leaves[i + 1])) return "next link of leaf " + std::to_string(c.leaves[i]);
    }
  }
  // The free list: only free blocks, none in the tree, no cycle; with the tree it
  // accounts for every block of the file.
  std::set<uint32_t> freeBlocks;
  // The link is read only after the body has checked the offset.
  for (uint32_t off = IndexGet32(file.data() + 12); off != 0; off = IndexGet32(c.block(off) + INDEX_NEXT_LINK)) {
    if (!c.validOffset(off)) return "bad free-list offset " + std::to_string(off);
    if (c.inTree.count(off)) return "block " + std::to_string(off) + " both used and free";
    if (!freeBlocks.insert(off).second) return "free list runs in a cycle";
    if (!(c.block(off)[0] & BLOCK_FREE)) return "free-list block " + std::to_string(off) + " not marked free";
  }
  const size_t blocks = (file.size() - INDEX_HEADER_SIZE) / INDEX_BLOCK_SIZE;
  // The two sets share no block, so equal totals leave none unaccounted for.
  if (c.inTree.size() + freeBlocks.size() != blocks)
    return std::to_string(blocks - c.inTree.size() - freeBlocks.size()) + " blocks lost";
  return "";
}

}  // namespace IndexTest
