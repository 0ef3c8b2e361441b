// What a thread keeps of the records that went for the next records of the
// same definitions: a find makes and destroys an item every time, and the next
// item takes its field objects, arrays and sub-records again in place of
// making new ones, or the item itself is kept whole for the next one. Every
// kind follows one set of rules: only of a definition
// the list held when they were kept, let go of all together at the next put
// or take once the list has changed, and at the thread's end.
#include <typeinfo>
#include <vector>
#include "klvrec.h"
#include "klvrecint.h"

using namespace KLVRecLayer;

namespace {

// A record's field objects with their definition, which they keep alive
// (the definition tells how to end them).
struct FieldBlock {
  KLVRecDef* def;
  void** block;
};

void letGo(KLVRec* sub) { delete sub; }
void letGo(const FieldBlock& kept) {
  destroyFieldBlock(kept.def->fieldInfo, kept.block);
  KLVRecDef::release(kept.def);
}

// Drops of any kind going on in the thread.
thread_local int lettingGo = 0;

// At most most of them, each of a definition the list held at changes_.
template <class Kept, size_t most>
class Keep {
public:
  bool put(const Kept& kept, unsigned long changes) {
    if (changes != changes_) {
      drop();
      changes_ = changes;
    }
    if (kept_.size() >= most) return false;
    kept_.push_back(kept);
    return true;
  }
  // The last one put that fits; false when none.
  template <class Fits>
  bool take(Fits fits, Kept& out) {
    if (kept_.empty()) return false;
    if (KLVRecDef::listChanges() != changes_) {
      drop();
      return false;
    }
    for (size_t i = kept_.size(); i-- > 0;) {
      if (!fits(kept_[i])) continue;
      out = kept_[i];
      kept_.erase(kept_.begin() + static_cast<long>(i));
      return true;
    }
    return false;
  }
  void drop() {
    // Letting one go may end the last user of a definition, and with it
    // records that keep their own here; a record let go of is not kept
    // again meanwhile (keepsClosed).
    std::vector<Kept> gone;
    gone.swap(kept_);
    ++lettingGo;
    for (const Kept& kept : gone) letGo(kept);
    --lettingGo;
  }

private:
  std::vector<Kept> kept_;
  unsigned long changes_ = 0;
};

struct Keeps {
  Keep<KLVRec*, 8> subRecs;
  Keep<FieldBlock, 4> blocks;
  // Records kept whole: each holds its field objects and sub-records, which
  // go first when it goes.
  Keep<KLVRec*, 4> wholes;
  ~Keeps() {
    closed = true;
    wholes.drop();
    blocks.drop();
    subRecs.drop();
  }
  // Set while the thread's keeps go at its end: nothing is put or taken then.
  static inline thread_local bool closed = false;
};
thread_local Keeps keeps;

}  // namespace

bool KLVRecLayer::keepsClosed() { return Keeps::closed || lettingGo > 0; }

bool KLVRecLayer::keepSubRec(KLVRec* sub, unsigned long changes) {
  return !keepsClosed() && keeps.subRecs.put(sub, changes);
}

bool KLVRecLayer::keepWholeRec(KLVRec* rec, unsigned long changes) {
  return !keepsClosed() && keeps.wholes.put(rec, changes);
}

KLVRec* KLVRecLayer::takeWholeRec(const KLVRecDef* def, const std::type_info& cls, std::uint64_t seal) {
  KLVRec* rec = nullptr;
  if (Keeps::closed) return nullptr;
  keeps.wholes.take(
      [&](KLVRec* kept) { return kept->recDef == def && typeid(*kept) == cls && (!seal || kept->sealedAs(seal)); },
      rec);
  return rec;
}

KLVRec* KLVRecLayer::takeSubRec(const KLVRecDef* def, const KLVRec* proto) {
  KLVRec* sub = nullptr;
  if (Keeps::closed) return nullptr;
  keeps.subRecs.take([&](KLVRec* kept) { return kept->recDef == def && typeid(*kept) == typeid(*proto); }, sub);
  return sub;
}

bool KLVRecLayer::keepFieldBlock(KLVRecDef* def, void** block, unsigned long changes) {
  if (keepsClosed() || !keeps.blocks.put(FieldBlock{def, block}, changes)) return false;
  KLVRecDef::retain(def);
  return true;
}

void** KLVRecLayer::takeFieldBlock(const KLVRecDef* def) {
  FieldBlock kept{nullptr, nullptr};
  if (Keeps::closed || !keeps.blocks.take([&](const FieldBlock& b) { return b.def == def; }, kept)) return nullptr;
  // The record that takes the block holds the definition from here; the
  // list still holds it (it has not changed since), so this is never its
  // last user and needs none of release's look at the list.
  --kept.def->liveCount;
  return kept.block;
}

void KLVRecLayer::dropKept() {
  if (Keeps::closed) return;
  // The records kept whole first: letting one go gives up nothing for keeping.
  keeps.wholes.drop();
  keeps.blocks.drop();
  keeps.subRecs.drop();
}
