// Kept blocks or pages of one file by their position: an ordered map for the
// walks over a range (what a write overlaps, what lies past a new end), with a
// flat hash table beside it for the look-ups of one position. The map's nodes
// lie each beside its block on a page of its own, so a search down the tree
// costs a cache and TLB miss a level; the table finds a node in one probe.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

template <class V>
class KLVPositionMap {
  using Tree = std::map<unsigned long, V>;

public:
  using iterator = typename Tree::iterator;
  using const_iterator = typename Tree::const_iterator;

  iterator begin() { return tree_.begin(); }
  iterator end() { return tree_.end(); }
  const_iterator begin() const { return tree_.begin(); }
  const_iterator end() const { return tree_.end(); }
  size_t size() const { return tree_.size(); }
  bool empty() const { return tree_.empty(); }
  iterator lower_bound(unsigned long key) { return tree_.lower_bound(key); }
  iterator upper_bound(unsigned long key) { return tree_.upper_bound(key); }

  iterator find(unsigned long key) {
    if (!slots_) return tree_.end();
    for (size_t i = home(key);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (!s.used) return tree_.end();
      if (s.key == key) return s.node;
    }
  }
  const_iterator find(unsigned long key) const { return const_cast<KLVPositionMap*>(this)->find(key); }
  size_t count(unsigned long key) const { return find(key) != end() ? 1 : 0; }

  template <class... Args>
  std::pair<iterator, bool> emplace(unsigned long key, Args&&... args) {
    if (iterator it = find(key); it != end()) return {it, false};
    reserveOneMore();
    iterator it = tree_.emplace(key, V(std::forward<Args>(args)...)).first;
    insertSlot(key, it);
    return {it, true};
  }
  V& operator[](unsigned long key) { return emplace(key).first->second; }

  iterator erase(iterator it) {
    removeSlot(it->first);
    return tree_.erase(it);
  }
  void clear() {
    tree_.clear();
    if (slots_)
      for (size_t i = 0; i <= mask_; ++i) slots_[i].used = false;
  }

private:
  struct Slot {
    unsigned long key;
    iterator node;
    bool used;
  };

  size_t home(unsigned long key) const {
    // Positions are mostly multiples of a block: the multiply spreads them.
    return size_t((std::uint64_t(key) * 0x9E3779B97F4A7C15ULL) >> 32) & mask_;
  }

  // At most half the slots used, so that a probe ends soon.
  void reserveOneMore() {
    const size_t capacity = slots_ ? mask_ + 1 : 0;
    if ((tree_.size() + 1) * 2 <= capacity) return;
    const size_t grown = capacity ? capacity * 2 : 16;
    std::unique_ptr<Slot[]> fresh(new Slot[grown]);
    for (size_t i = 0; i < grown; ++i) fresh[i].used = false;
    std::swap(slots_, fresh);
    mask_ = grown - 1;
    for (size_t i = 0; fresh && i < capacity; ++i)
      if (fresh[i].used) insertSlot(fresh[i].key, fresh[i].node);
  }

  void insertSlot(unsigned long key, iterator node) {
    size_t i = home(key);
    while (slots_[i].used) i = (i + 1) & mask_;
    slots_[i] = Slot{key, node, true};
  }

  // Linear probing without tombstones: the entries after the hole that could
  // not sit in their home while it was taken move back into it.
  void removeSlot(unsigned long key) {
    size_t i = home(key);
    while (!(slots_[i].used && slots_[i].key == key)) i = (i + 1) & mask_;
    for (size_t j = (i + 1) & mask_; slots_[j].used; j = (j + 1) & mask_) {
      const size_t h = home(slots_[j].key);
      // The entry at j stays when its home lies cyclically in (i, j].
      const bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
      if (stays) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    slots_[i].used = false;
  }

  Tree tree_;
  std::unique_ptr<Slot[]> slots_;
  size_t mask_ = 0;
};
