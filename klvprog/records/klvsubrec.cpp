// Sub-records and record arrays: appending, navigation by the engine's commands,
// saving into the array, and removing the sub-records marked deleted.
#include <typeinfo>
#include <vector>
#include "klvcachedcast.h"
#include "klvprogram.h"
#include "klvrec.h"
#include "klvrecint.h"

using namespace KLVRecLayer;

namespace {
constexpr int maxSubRecs = 255;   // the count is one byte
constexpr unsigned long deletedRecordQuestion = 1124;
}  // namespace

KLVSubRec::KLVSubRec(KLVRecDef* definition) {
  if (definition) setItemDefAndInitItem(definition);
}

KLVRec* KLVSubRec::getItem(ItemCmd cmd, int) {
  if (!KLV_CHECK(recDef != nullptr, kRecSource, "recDef != NULL")) return nullptr;
  return subRecByCommand(cmd, ownerArray, this, nullptr);
}

KLVRec* KLVSubRec::getItem(unsigned long number, int) {
  if (!KLV_CHECK(recDef != nullptr, kRecSource, "recDef != NULL")) return nullptr;
  return subRecByNumber(number, ownerArray, nullptr);
}

KLVRec* KLVSubRec::newRec(int cmd, unsigned long number, KLVRec* curRec, unsigned int options, KLVSearch* search,
                          unsigned long extra) {
  return ownerArray ? ownerArray->newRec(cmd, number, curRec, options, search, extra) : nullptr;
}

int KLVSubRec::save() {
  if (!ownerArray) return RC_FAILED;
  if (recNum == 0 && !ownerArray->addItem(this)) return RC_FAILED;
  ramFlags &= static_cast<unsigned short>(~RECFLAG_CHANGED);
  // The owning record holds the bytes: it has to be saved for the change to last.
  if (ownerArray->parentRec) ownerArray->parentRec->ramFlags |= RECFLAG_CHANGED;
  if (ramFlags & RECFLAG_DEFAULT_ON_SAVE) ownerArray->defaultPos = static_cast<long>(recNum);
  ramFlags &= static_cast<unsigned short>(~RECFLAG_DEFAULT_ON_SAVE);
  return RC_OK;
}

unsigned long KLVSubRec::numRecs() { return ownerArray ? ownerArray->numItems : 0; }

KLVRec* KLVSubRec::constructRec(unsigned long, unsigned int) {
  if (!KLV_CHECK(recDef != nullptr, kRecSource, "recDef != NULL")) return nullptr;
  KLVRec* rec = recDef->prototypeRec ? recDef->prototypeRec->newEmptyRec() : this->newEmptyRec();
  rec->ramFlags |= RECFLAG_SUBREC;
  rec->setItemDefAndInitItem(recDef);
  return rec;
}

bool KLVSubRec::refillsAsNew() const { return typeid(*this) == typeid(KLVSubRec); }

KLVRecArray::KLVRecArray(KLVRec* parentRec, int keepsDefault) : parentRec(parentRec), keepsDefault(keepsDefault) {}

KLVRecArray::~KLVRecArray() { destroyAll(); }

void KLVRecArray::giveToPool() {
  // Only what setAside keeps, and only while the definition is known to be
  // the one the list holds: a replaced one is not kept alive by the pool.
  const unsigned long changes = KLVRecDef::listChanges();
  if (typeid(*this) != typeid(KLVRecArray) || !recDef || defCheckedAt_ != changes || keepsClosed()) {
    destroyAll();
    return;
  }
  auto pooled = [&](KLVRec* sub) {
    if (!keepable(sub) || !keepSubRec(sub, changes)) return false;
    static_cast<KLVSubRec*>(sub)->ownerArray = nullptr;
    return true;
  };
  for (int pos = 1; pos <= numItems; ++pos)
    if (!pooled(item(pos))) destroyItem(item(pos));
  removeAll();
  slotRoom_ = 0;
  for (KLVRec* sub : setAside_)
    if (!pooled(sub)) destroyItem(sub);
  setAside_.clear();
  KLVRec** held = static_cast<KLVRec**>(keptSlots_);
  for (unsigned i = 0; i < keptHeld_; ++i)
    if (!pooled(held[i])) destroyItem(held[i]);
  keptHeld_ = 0;
  destroyAll();
}

int KLVRecArray::destroyItem(void* item) {
  delete static_cast<KLVRec*>(item);
  return RC_OK;
}

void KLVRecArray::destroyHeld() {
  for (int pos = 1; pos <= numItems; ++pos) destroyItem(item(pos));
  removeAll();
  for (KLVRec* sub : setAside_) destroyItem(sub);
  setAside_.clear();
  KLVRec** held = static_cast<KLVRec**>(keptSlots_);
  for (unsigned i = 0; i < keptHeld_; ++i) destroyItem(held[i]);
  keptHeld_ = 0;
  if (keptSlots_) RamControl(0, RAM_FREE, &keptSlots_, 0);
  keptSlots_ = nullptr;
  keptRoom_ = slotRoom_ = 0;
}

const std::type_info* KLVRecArray::refillClass() const {
  // constructRec asks the prototype, whose class makes records of its own class
  // bound to its definition when that class refills as new.
  const KLVRec* proto = recDef ? recDef->prototypeRec : nullptr;
  return proto && proto->recDef == recDef.get() && recDef->fieldPlan() ? &typeid(*proto) : nullptr;
}

void KLVRecArray::keepForNextRecord() {
  setAside(false);
  parentRec = nullptr;
}

void KLVRecArray::setAsideHeld(bool inUseToo) {
  // A derived array may make, add and destroy its sub-records its own way.
  if (typeid(*this) != typeid(KLVRecArray)) {
    destroyAll();
    return;
  }
  // A record put back as new, most often read into next: its sub-records
  // stay in their slots, and the storage goes aside with them, where the
  // read asks each one whether it fills it again (none is asked here).
  if (inUseToo && numItems && items && !keptSlots_ && refillClass()) {
    keptSlots_ = items;
    keptRoom_ = slotRoom_ > numItems ? slotRoom_ : numItems;
    keptHeld_ = numItems;
    items = nullptr;
    numItems = 0;
    slotRoom_ = 0;
    return;
  }
  setAsideSlots(slots(), 0, numItems, inUseToo);
  keepStorage();
}

void KLVRecArray::releaseHeld() {
  if (!keptHeld_) return;
  const unsigned held = keptHeld_;
  keptHeld_ = 0;
  setAsideSlots(static_cast<KLVRec**>(keptSlots_), 0, static_cast<int>(held), true);
}

int KLVRecArray::takeHeldForRefill() {
  if (!keptHeld_ || items) return 0;
  const int held = static_cast<int>(keptHeld_);
  items = keptSlots_;
  slotRoom_ = keptRoom_;
  numItems = 0;
  keptSlots_ = nullptr;
  keptRoom_ = 0;
  keptHeld_ = 0;
  return held;
}

void KLVRecArray::setAsideSlots(KLVRec** slots, int from, int to, bool inUseToo) {
  const KLVRec* proto = recDef ? recDef->prototypeRec : nullptr;
  const bool sameCheck = setAside_.empty() || (setAsideDef_ == recDef.get() && setAsideProto_ == proto);
  const std::type_info* cls = refillClass();
  for (int i = from; i < to; ++i) {
    KLVRec* sub = slots[i];
    // Only reads take them again: records made new and filled one after the
    // other (an import's) would each leave theirs beside those before.
    if (setAside_.size() < kMostSetAside && (inUseToo ? refillableAs(sub, cls) : keepableAs(sub, cls)))
      setAside_.push_back(sub);
    else
      destroyItem(sub);
  }
  setAsideDef_ = sameCheck ? recDef.get() : nullptr;
  setAsideProto_ = sameCheck ? proto : nullptr;
}

void KLVRecArray::keepStorage() {
  // The storage goes with the array's sub-records; the next read fills it again.
  if (items && !keptSlots_) {
    keptSlots_ = items;
    keptRoom_ = slotRoom_ > numItems ? slotRoom_ : numItems;
    items = nullptr;
    numItems = 0;
  } else {
    removeAll();
  }
  slotRoom_ = 0;
}

int KLVRecArray::holdForRefill() {
  const int held = numItems;
  // The storage's room, which appendSlot fills again from its first slot.
  slotRoom_ = !items ? 0 : slotRoom_ > numItems ? slotRoom_ : numItems;
  numItems = 0;
  return held;
}

int KLVRecArray::appendSlot() {
  if (!items && keptSlots_) {
    releaseHeld();
    items = keptSlots_;
    slotRoom_ = keptRoom_;
    keptSlots_ = nullptr;
    keptRoom_ = 0;
  }
  if (items && numItems < slotRoom_) {
    ++numItems;
    return RC_OK;
  }
  slotRoom_ = 0;
  return addSlot(sizeof(KLVRec*));
}

KLVSubRec* KLVRecArray::takeRefillableAsking(bool checked) {
  while (!setAside_.empty()) {
    KLVRec* sub = setAside_.back();
    setAside_.pop_back();
    if (checked || refillable(sub)) return static_cast<KLVSubRec*>(sub);
    destroyItem(sub);
  }
  // Else one that another array of the definition gave up.
  const KLVRec* proto = recDef ? recDef->prototypeRec : nullptr;
  if (!proto || proto->recDef != recDef.get() || typeid(*this) != typeid(KLVRecArray)) return nullptr;
  KLVRec* sub = takeSubRec(recDef.get(), proto);
  if (!sub) return nullptr;
  static_cast<KLVSubRec*>(sub)->ownerArray = this;
  if (refillable(sub)) return static_cast<KLVSubRec*>(sub);
  destroyItem(sub);
  return nullptr;
}

KLVRec* KLVRecArray::constructRec(unsigned long extra, unsigned int options) {
  if (!KLV_CHECK(recDef != nullptr, kRecSource, "recDef != NULL")) return nullptr;
  return recDef->prototypeRec ? recDef->prototypeRec->constructRec(extra, options) : nullptr;
}

KLVRec* KLVRecArray::makeItem() {
  KLVRec* rec = constructRec(0, 0);
  if (!rec) return nullptr;
  // A read of a new record makes each of its sub-records here: the kept cast.
  if (KLVSubRec* sub = KLVCachedCast<KLVSubRec>(rec)) sub->ownerArray = this;
  rec->recNum = 0;
  rec->init(NAV_NEW);
  rec->ramFlags |= RECFLAG_SUBREC;
  return rec;
}

KLVRec* KLVRecArray::addItem(KLVRec* rec) {
  if (numItems >= maxSubRecs) return nullptr;
  slotRoom_ = 0;   // the storage is grown to the count from here
  const bool made = !rec;
  if (made && !(rec = makeItem())) return nullptr;
  KLVSubRec* sub = KLVCachedCast<KLVSubRec>(rec);
  if (addSlot(sizeof(KLVRec*)) != RC_OK) {
    if (made) delete rec;
    return nullptr;
  }
  slots()[numItems - 1] = rec;
  rec->recNum = numItems;
  if (sub) sub->ownerArray = this;
  return rec;
}

KLVRec* KLVRecArray::addItemInRoom() {
  KLVRec* rec = makeItem();
  if (!rec) return nullptr;
  if (appendSlot() != RC_OK) {
    delete rec;
    return nullptr;
  }
  slots()[numItems - 1] = rec;
  rec->recNum = numItems;
  if (KLVSubRec* sub = KLVCachedCast<KLVSubRec>(rec)) sub->ownerArray = this;
  return rec;
}

KLVRec* KLVRecArray::getItem(int cmd, int recNum, int curPos) {
  int pos = chosenPosition(cmd, recNum, curPos, numItems);
  return pos >= 1 && pos <= numItems ? item(pos) : nullptr;
}

KLVRec*& KLVRecArray::operator[](int elem) {
  static KLVRec* none = nullptr;
  if (!KLV_CHECK(elem >= 0 && elem < numItems, kRecSource, "elem < numItems")) {
    none = nullptr;
    return none;
  }
  return slots()[elem];
}

KLVRec* KLVRecArray::getItem(ItemCmd cmd, KLVSearch* search) {
  if (!KLV_CHECK(recDef != nullptr, kRecSource, "recDef != NULL")) return nullptr;
  return subRecByCommand(cmd, this, nullptr, search);
}

KLVRec* KLVRecArray::getItem(unsigned long number, KLVSearch* search) {
  if (!KLV_CHECK(recDef != nullptr, kRecSource, "recDef != NULL")) return nullptr;
  return subRecByNumber(number, this, search);
}

namespace {
// A new sub-record that belongs to nobody until it is saved.
KLVRec* makeNewSubRec(KLVRecArray* array, KLVRec* curRec, unsigned long extra, unsigned int options) {
  KLVRec* rec = array->constructRec(extra, options);
  if (!rec) return nullptr;
  if (rec->ramFlags & RECFLAG_DISCARD) {
    delete rec;
    return nullptr;
  }
  if (auto* sub = dynamic_cast<KLVSubRec*>(rec)) sub->ownerArray = array;
  rec->ramFlags &= static_cast<unsigned short>(~RECFLAG_CHANGED);
  rec->recNum = 0;
  rec->init(NAV_NEW);
  rec->ramFlags |= RECFLAG_SUBREC;
  // A new sub-record handed out before and never added goes.
  if (curRec && curRec->recNum == 0) delete curRec;
  return rec;
}

bool acceptDeleted(unsigned int options) {
  if (options & NAVOPT_ASK_DELETED) {
    KLVProgram* program = KLVGetProgram();
    return KLVMsg::userMsg(deletedRecordQuestion, KLVStyle::question, program ? program->getMainWindow() : nullptr) ==
           KLVPrompt::yes;
  }
  return (options & NAVOPT_ALLOW_DELETED) != 0;
}
}  // namespace

KLVRec* KLVRecArray::newRec(int cmd, unsigned long recNum, KLVRec* curRec, unsigned int options, KLVSearch*,
                            unsigned long extra) {
  if (!KLV_CHECK(recDef != nullptr, kRecSource, "recDef != NULL")) return nullptr;
  if (cmd == NAV_NEW || (cmd == NAV_BY_NUMBER && recNum == 0)) return makeNewSubRec(this, curRec, extra, options);
  int command = cmd;
  int position = curRec ? static_cast<int>(curRec->recNum) : 0;
  for (;;) {
    KLVRec* sub = getItem(command, static_cast<int>(recNum), position);
    if (!sub) return (options & NAVOPT_NEW_WHEN_NONE) ? makeNewSubRec(this, curRec, extra, options) : nullptr;
    if ((sub->flags & RECFLAG_DELETED) && !acceptDeleted(options)) {
      if (command == NAV_BY_NUMBER)
        return (options & NAVOPT_NEW_WHEN_NONE) ? makeNewSubRec(this, curRec, extra, options) : nullptr;
      // First and last walk on past deleted sub-records.
      position = static_cast<int>(sub->recNum);
      if (command == NAV_FIRST) command = NAV_NEXT;
      if (command == NAV_LAST) command = NAV_PREVIOUS;
      continue;
    }
    sub->ramFlags &= static_cast<unsigned short>(~RECFLAG_CHANGED);
    sub->init(cmd);
    sub->ramFlags |= RECFLAG_SUBREC;
    if (curRec && curRec->recNum == 0 && curRec != sub) delete curRec;
    return sub;
  }
}

int KLVRecArray::purgeDeleted() {
  const int count = numItems;
  std::vector<int> newPos(static_cast<size_t>(count) + 1, 0);
  int kept = 0;
  KLVRec** s = slots();
  for (int pos = 1; pos <= count; ++pos) {
    KLVRec* sub = s[pos - 1];
    if (sub->flags & RECFLAG_DELETED) {
      destroyItem(sub);
      continue;
    }
    s[kept++] = sub;
    sub->recNum = static_cast<unsigned long>(kept);
    newPos[pos] = kept;
  }
  if (kept == count) return RC_NOTHING_TO_PURGE;
  resizeStorage(static_cast<unsigned>(kept), sizeof(KLVRec*));
  slotRoom_ = 0;
  if (keepsDefault && defaultPos >= 1 && defaultPos <= count && newPos[defaultPos] == 0) {
    // The default went: the nearest kept sub-record takes over, the following one first.
    long moved = 0;
    for (int pos = static_cast<int>(defaultPos) + 1; pos <= count && !moved; ++pos) moved = newPos[pos];
    for (int pos = static_cast<int>(defaultPos) - 1; pos >= 1 && !moved; --pos) moved = newPos[pos];
    defaultPos = moved ? moved : 1;
  } else if (keepsDefault && defaultPos >= 1 && defaultPos <= count) {
    defaultPos = newPos[defaultPos];
  }
  return RC_OK;
}
