// What a thread keeps for each table it is saving into, kept in a short list
// that is searched in place: a save finds and lets go of its entries without
// an allocation, as it would with a map node made and freed every time. An
// entry given up is cleared and taken again by the next table.
#pragma once

#include <deque>

class KLVDb;

template <class Value>
class KLVPerTable {
public:
  Value* find(const KLVDb* db) {
    for (Entry& e : entries_)
      if (e.db == db) return &e.value;
    return nullptr;
  }
  // The table's entry, made when it has none. References stay valid while
  // the entry lives (a deque keeps its elements in place as it grows).
  Value& operator[](const KLVDb* db) {
    if (Value* found = find(db)) return *found;
    for (Entry& e : entries_)
      if (!e.db) {
        e.db = db;
        return e.value;
      }
    entries_.emplace_back();
    entries_.back().db = db;
    return entries_.back().value;
  }
  // The same, for entries that stay when their table's work ends: an entry
  // idle says is back to how a new one starts is taken over by the next table
  // before one is added, so that tables coming and going leave no trail.
  template <class Idle>
  Value& kept(const KLVDb* db, Idle idle) {
    if (Value* found = find(db)) return *found;
    for (Entry& e : entries_)
      if (!e.db || idle(e.value)) {
        e.db = db;
        return e.value;
      }
    entries_.emplace_back();
    entries_.back().db = db;
    return entries_.back().value;
  }
  void erase(const KLVDb* db) {
    for (Entry& e : entries_)
      if (e.db == db) {
        e.db = nullptr;
        e.value = Value();
        return;
      }
  }

private:
  struct Entry {
    const KLVDb* db = nullptr;
    Value value{};
  };
  std::deque<Entry> entries_;
};
