// KLVSubRec: a record held in an array field of another record; its number is its
// position in the array, and saving and navigation go to the array.
// KLVRecArray: the value of an array field, at most 255 sub-records of one
// sub-record definition with an optional default position.
#pragma once
#include <typeinfo>
#include <vector>
#include "klvrec.h"

class KLVRecArray;

class KLVSubRec : public KLVRec {
public:
  KLVRecArray* ownerArray = nullptr;

  explicit KLVSubRec(KLVRecDef* definition = nullptr);
  ~KLVSubRec() override = default;

  KLVRec* getItem(ItemCmd cmd, int flag) override;
  KLVRec* getItem(unsigned long recNum, int flag) override;
  KLVRec* newEmptyRec() override { return new KLVSubRec; }
  // With a definition: a 4-byte body length, then the fields.
  int pack(KLVPackBuffer& buffer, int option) override;
  int unpack(KLVPackBuffer& buffer, int option) override;
  KLVRec* newRec(int cmd, unsigned long recNum, KLVRec* curRec, unsigned int options, KLVSearch* search,
                 unsigned long extra) override;
  int load(unsigned long) override { return RC_OK; }
  // Appends a new sub-record to its array (10012 when the array is full) and marks
  // the owning record changed.
  int save() override;
  unsigned long numRecs() override;
  KLVRec* constructRec(unsigned long extra, unsigned int options) override;
  // Of this class itself only: a derived class answers for its own state.
  bool refillsAsNew() const override;

private:
  friend class KLVRecArray;
  // unpack with a definition; refilled: the plan of the definition when the
  // array fills this sub-record again and left its stored texts to the read
  // (KLVRec::unpackPlanned).
  int unpackBody(KLVPackBuffer& buffer, int option, const KLVFieldPlan* refilled);
};

class KLVRecArray : public KLVArray {
public:
  KLVRec* parentRec;
  int keepsDefault;
  long defaultPos = 1;
  KLVSubRecDefRef recDef;

  KLVRecArray(KLVRec* parentRec, int keepsDefault);
  ~KLVRecArray() override;

  int destroyItem(void* item) override;
  int pack(KLVPackBuffer& buffer, int) override;
  int unpack(KLVPackBuffer& buffer, int) override;
  // The bytes an array takes whose every sub-record is stored behind its 4-byte
  // length (KLVSubRec::pack with a definition), counted from its count byte
  // without decoding: width. false when bytes (length of them) end before it.
  static bool storedLength(const unsigned char* bytes, unsigned long length, bool keepsDefault,
                           unsigned long& width);
  virtual KLVRec* constructRec(unsigned long extra, unsigned int options);
  // Navigation by the engine's commands 67 to 72 over the positions.
  virtual KLVRec* newRec(int cmd, unsigned long recNum, KLVRec* curRec, unsigned int options, KLVSearch* search,
                         unsigned long extra);
  // Appends rec, or a new sub-record when rec is null; null when the array is full.
  virtual KLVRec* addItem(KLVRec* rec);
  // The sub-record at the position chosen by cmd, or null.
  virtual KLVRec* getItem(int cmd, int recNum, int curPos);
  virtual KLVRec*& operator[](int elem);

  KLVRec* getItem(ItemCmd cmd, KLVSearch* search);
  KLVRec* getItem(unsigned long recNum, KLVSearch* search);
  // Removes the sub-records marked deleted: 0, or -11001 when there was none.
  int purgeDeleted();
  int copyRecArray(KLVRecArray* source, KLVString sourceSkip, KLVString destSkip);

  // Destroys every sub-record; the array is empty afterwards.
  void destroyAll() {
    // An item's link list is emptied twice for every row read, most often
    // holding nothing: no call then.
    if (numItems == 0 && !items && !keptSlots_ && setAside_.empty()) {
      keptRoom_ = slotRoom_ = 0;
      return;
    }
    destroyHeld();
  }
  // destroyAll for an array about to go, but the thread keeps a few of the
  // sub-records that a read of another array of the same definition may fill
  // again (an item made and destroyed for every find): given up together once
  // the definition list changes.
  void giveToPool();
  // Empties the array as destroyAll does, but keeps the sub-records that the
  // next read may fill again in place of new ones (a record read row after row
  // into one object); they are not reachable through the array. Without
  // inUseToo, those in use are destroyed.
  void setAside(bool inUseToo = true) {
    // Every read sets aside first, most often just after a reset did: nothing
    // held, nothing to do (a derived array's destroyAll would find nothing either).
    if (numItems == 0 && !items) {
      slotRoom_ = 0;
      return;
    }
    setAsideHeld(inUseToo);
  }
  // setAside for an array that its record's field objects, kept for the next
  // record of the definition, take along (KLVRec::keepFieldObjects): none in
  // use, and no record owns it until the next one takes it.
  void keepForNextRecord();
  // The sub-record at 1-based position pos (1 to numItems).
  KLVRec* item(int pos) { return slots()[pos - 1]; }

  // The storage of the sub-record pointers.
  KLVRec** slots() { return static_cast<KLVRec**>(items); }

private:
  friend class KLVRec;
  // Whether sub that the array held may be filled again by a read: exactly what
  // constructRec makes (the prototype's class, bound to recDef as it binds
  // it, without save hooks), a class whose state the plan of recDef and the
  // array put back whole.
  bool refillable(KLVRec* sub) const { return refillableAs(sub, refillClass()); }
  // One the thread may keep for another array once this one goes: refillable, not in use.
  bool keepable(KLVRec* sub) const { return keepableAs(sub, refillClass()); }
  // What refillable asks of the array alone, asked once for all its
  // sub-records: the prototype's class when recDef is bound to its prototype
  // and covered by its plan, else null (none is refillable).
  const std::type_info* refillClass() const;
  // refillable and keepable with refillClass() asked before.
  bool refillableAs(KLVRec* sub, const std::type_info* cls) const {
    return refillableOfClass(sub, cls) && sub->refillsAsNew();
  }
  // refillableAs for a class cls known to refill as new (each class answers
  // for itself alone: its prototype was asked).
  bool refillableOfClass(KLVRec* sub, const std::type_info* cls) const {
    return cls && sub->recDef == recDef.get() && static_cast<KLVSubRec*>(sub)->ownerArray == this &&
           typeid(*sub) == *cls && sub->resettable();
  }
  bool keepableAs(KLVRec* sub, const std::type_info* cls) const {
    return !(sub->ramFlags & RECFLAG_INUSE) && refillableAs(sub, cls);
  }
  // A sub-record for unpack to fill again: set aside (refillable as setAside
  // found them when checked) or else given up by another array of the
  // definition; null when none is left.
  KLVSubRec* takeRefillable(bool checked) {
    if (!checked || setAside_.empty()) return takeRefillableAsking(checked);
    KLVRec* sub = setAside_.back();
    setAside_.pop_back();
    return static_cast<KLVSubRec*>(sub);
  }
  // The same when those set aside are to be asked one by one, or none is left.
  KLVSubRec* takeRefillableAsking(bool checked);
  // destroyAll when the array holds sub-records or their storage.
  void destroyHeld();
  // setAside when the array holds sub-records or their storage.
  void setAsideHeld(bool inUseToo);
  // The sub-records of slots from to to (0-based, to excluded) set aside or
  // destroyed as setAside(inUseToo) does; their slots are left as they are.
  void setAsideSlots(KLVRec** slots, int from, int to, bool inUseToo);
  // The storage of an array emptied kept for the next read (or freed when
  // some is kept already); no slot is held afterwards.
  void keepStorage();
  // For a read that fills the sub-records held again in their slots: the
  // count becomes 0, the storage's room the slots appendSlot fills from the
  // first; the count held before, whose sub-records stay in the slots.
  int holdForRefill();
  // What addItem(nullptr) makes and adds, made by KLVRecArray's own
  // constructRec, in the storage's room while there is some.
  KLVRec* makeItem();
  KLVRec* addItemInRoom();

  // One more slot at the end, in the room of the storage kept by setAside
  // while there is some (a read appends as many as the last one held).
  int appendSlot();
  // For a read into an array that setAside emptied in place: the kept
  // storage back as the array's, its sub-records standing in their slots as
  // holdForRefill leaves them; the count they fill (0 when none is kept).
  int takeHeldForRefill();
  // The sub-records setAside left in the kept storage's slots set aside one
  // by one (or destroyed), before the storage serves as empty room again.
  void releaseHeld();

  std::vector<KLVRec*> setAside_;   // owned, at most kMostSetAside
  static constexpr size_t kMostSetAside = 64;
  // The definition and its prototype that setAside found setAside_ refillable
  // for: while the array still has them, unpack need not ask again (a
  // sub-record set aside is reachable by nobody and does not change).
  const KLVRecDef* setAsideDef_ = nullptr;
  const KLVRec* setAsideProto_ = nullptr;
  void* keptSlots_ = nullptr;       // the slot storage setAside took from the array, of keptRoom_ slots
  unsigned keptRoom_ = 0;
  // Sub-records left standing in the first slots of keptSlots_ (owned): an
  // array emptied for the next read keeps them where that read fills them
  // again, unasked until then.
  unsigned keptHeld_ = 0;
  unsigned slotRoom_ = 0;           // slots the storage holds while appendSlot fills it
  // The definition list's change count when recDef was found to be the one
  // that the field's definition number names (KLVRec::resetToNew).
  unsigned long defCheckedAt_ = 0;
};
