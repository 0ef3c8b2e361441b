// Records: binding to a definition, the field objects of fields without a member,
// initialisation of new records, the in-use and deleted marks, destruction.
#include "klvrec.h"
#include <array>
#include <atomic>
#include <climits>
#include <cstddef>
#include <new>
#include <type_traits>
#include <typeinfo>
#include "klvcachedcast.h"
#include "klvrecint.h"

using namespace KLVRecLayer;

KLVRec::KLVRec() = default;

KLVRec::~KLVRec() {
  if (isInUse()) KLVRec::unuse();
  releaseDefinition();
  while (saveHooks) {
    KLVSaveHook* next = saveHooks->next;
    delete saveHooks;
    saveHooks = next;
  }
}

void KLVRec::releaseDefinition() {
  deleteRamFieldData();
  if (recDef) {
    KLVRecDef* def = recDef;
    recDef = nullptr;
    KLVRecDef::release(def);
  }
}

void* KLVRec::fieldData(unsigned long fieldNum) {
  // Whoever has the object may change it.
  seal_ = 0;
  if (fieldNum < 1 || fieldNum > static_cast<unsigned long>(numFields())) return nullptr;
  return fieldValue(fieldInfo, this, static_cast<int>(fieldNum));
}

KLVRec* KLVRec::getItem(ItemCmd, int) { return nullptr; }
KLVRec* KLVRec::getItem(unsigned long, int) { return nullptr; }

int KLVRec::setItemDefAndInitItem(KLVRecDef* definition) {
  // A record bound again first lets go of its old definition and field objects.
  if (recDef) {
    releaseDefinition();
    fieldInfo = nullptr;
  }
  recDef = definition;
  flags = 0;
  seal_ = 0;
  if (!definition) return RC_OK;
  fieldInfo = definition->fieldInfo;
  createRamFieldData();
  controlTable = nullptr;
  KLVRecDef::retain(definition);
  return RC_OK;
}

namespace {
// Calls use with the value a field of a new record starts with (every field
// type but arrays); false for a type that has none.
template <class Use>
bool WithFirstValue(const KLVFieldDescriptor& d, Use use) {
  switch (d.type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: {
      int numBits, isSigned;
      intShape(d.options, numBits, isSigned);
      use(KLVInt(0, numBits, isSigned, static_cast<long>(d.value)));
      return true;
    }
    case FIELD_TYPE_STRING: use(KLVString()); return true;
    case FIELD_TYPE_DATE: use(KLVDate(static_cast<unsigned short>(KLVDate::emptyCode))); return true;
    case FIELD_TYPE_TIME: use(KLVTime(static_cast<unsigned short>(KLVTime::emptyCode))); return true;
    case FIELD_TYPE_MONEY: use(KLVMoney(0.0)); return true;
    case FIELD_TYPE_NUMBER: use(KLVNumber(0.0)); return true;
    case FIELD_TYPE_DURATION: use(KLVDuration(0L)); return true;
    default: return false;
  }
}
}  // namespace

KLVRecArray* KLVRec::newRecArray(const KLVFieldDescriptor& d, KLVRecDef* def, unsigned long listChanges) {
  auto* array = new KLVRecArray(this, (d.options & FIELDINFO_OPTIONS_USES_DEFAULTS) != 0);
  array->recDef = KLVCachedCast<KLVSubRecDef>(def);
  array->defCheckedAt_ = listChanges;
  return array;
}

KLVRecArray* KLVRec::newRecArray(const KLVFieldDescriptor& d) {
  const unsigned long changes = KLVRecDef::listChanges();   // before the look-up it stands for
  return newRecArray(d, KLVRecDef::getItemDef(d.value, 1), changes);
}

void KLVRec::resetRecArray(const KLVFieldDescriptor& d, void*& object, bool leave) {
  auto* array = static_cast<KLVRecArray*>(object);
  // A walk resets its record for every row: the array and its sub-records stay
  // while the list still names the array's definition for the field (asked
  // again only when the list has changed since).
  const unsigned long changes = KLVRecDef::listChanges();
  KLVRecDef* def = array->recDef.get();
  const bool bound = def && array->parentRec == this &&
                     array->keepsDefault == ((d.options & FIELDINFO_OPTIONS_USES_DEFAULTS) != 0);
  if (bound && array->defCheckedAt_ != changes) def = KLVRecDef::getItemDef(d.value, 1);
  if (bound && def == array->recDef.get()) {
    array->defCheckedAt_ = changes;
    // Left, the read fills the sub-records where they stand: none is set
    // aside and taken back.
    if (!leave) array->setAside();
    array->defaultPos = 1;
    return;
  }
  delete array;
  // The definition just looked up is the one a new array takes (asked once, as before).
  object = bound ? newRecArray(d, def, changes) : newRecArray(d);
}

namespace {
// The field objects of a record (all but arrays, which come and go alone) live
// in one block after the table of pointers to them: a record is made and
// destroyed with one allocation, not one per field.
constexpr size_t kObjectAlign = alignof(std::max_align_t);
constexpr size_t RoundUp(size_t n) { return (n + kObjectAlign - 1) / kObjectAlign * kObjectAlign; }

// Calls use with a null pointer of the class of a field's object (every field
// type but arrays); false for a type that has none. The classes are those
// WithFirstValue makes.
template <class Use>
constexpr bool WithObjectClass(int type, Use use) {
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: use(static_cast<KLVInt*>(nullptr)); return true;
    case FIELD_TYPE_STRING: use(static_cast<KLVString*>(nullptr)); return true;
    case FIELD_TYPE_DATE: use(static_cast<KLVDate*>(nullptr)); return true;
    case FIELD_TYPE_TIME: use(static_cast<KLVTime*>(nullptr)); return true;
    case FIELD_TYPE_MONEY: use(static_cast<KLVMoney*>(nullptr)); return true;
    case FIELD_TYPE_NUMBER: use(static_cast<KLVNumber*>(nullptr)); return true;
    case FIELD_TYPE_DURATION: use(static_cast<KLVDuration*>(nullptr)); return true;
    default: return false;
  }
}

// The room a field's object takes in the block (its objects are checked
// against it); 0 for arrays and unknown types.
// A record made for every find asks twice for each field: by a table.
constexpr int kTypesWithObjects = FIELD_TYPE_SUBRECNUM + 1;
constexpr std::array<size_t, kTypesWithObjects> kRooms = [] {
  std::array<size_t, kTypesWithObjects> rooms{};
  for (int type = 0; type < kTypesWithObjects; ++type)
    WithObjectClass(type, [&](auto* none) { rooms[size_t(type)] = RoundUp(sizeof(*none)); });
  return rooms;
}();
size_t RoomOf(const KLVFieldDescriptor& d) {
  return d.type >= 0 && d.type < kTypesWithObjects ? kRooms[size_t(d.type)] : 0;
}
}  // namespace

int KLVRec::createRamFieldData() {
  seal_ = 0;
  int count = recDef ? recDef->numRamFields : 0;
  if (count <= 0) return RC_OK;
  // Those of a record of the definition that went, kept by the thread, are
  // put back as new ones start (keepFieldObjects).
  if (const KLVFieldPlan* plan = fieldInfo == recDef->fieldInfo ? recDef->fieldPlan() : nullptr) {
    if (void** kept = takeFieldBlock(recDef)) {
      ramFieldData = kept;
      for (const KLVFieldPlan::Field& f : plan->arrays) static_cast<KLVRecArray*>(kept[f.idc])->parentRec = this;
      resetByPlan(*plan, false, false);
      return RC_OK;
    }
  }
  const size_t table = RoundUp(static_cast<size_t>(count) * sizeof(void*));
  size_t size = table;
  for (int fieldNum = 1; fieldNum <= numFields(); ++fieldNum)
    if (!fieldInfo[fieldNum].member) size += RoomOf(fieldInfo[fieldNum]);
  void* block = nullptr;
  if (size > UINT_MAX || RamControl(0, RAM_ALLOCATE, &block, static_cast<unsigned int>(size)) != RC_OK)
    return RC_NO_MEMORY;
  ramFieldData = static_cast<void**>(block);
  unsigned char* room = static_cast<unsigned char*>(block) + table;
  int ramFieldNum = 0;
  for (int fieldNum = 1; fieldNum <= numFields(); ++fieldNum) {
    const KLVFieldDescriptor& d = fieldInfo[fieldNum];
    if (d.member) continue;
    const size_t taken = RoomOf(d);
    unsigned char* at = room;
    room += taken;
    if (!KLV_CHECK(ramFieldNum == d.idc && d.idc < count, kRecSource, "RamFieldNum == fieldInfo[FieldNum].idc")) {
      ++ramFieldNum;
      continue;
    }
    void* object = nullptr;
    if (d.type == FIELD_TYPE_ARRAY) object = newRecArray(d);
    else if (!WithFirstValue(d, [&](auto&& first) {
               using Value = std::decay_t<decltype(first)>;
               static_assert(alignof(Value) <= kObjectAlign);
               if (sizeof(Value) <= taken) object = new (at) Value(first);
             }) || !object)
      KLV_CHECK(false, kRecSource, "Illegal field type in createRamFieldData");
    ramFieldData[d.idc] = object;
    ++ramFieldNum;
  }
  return RC_OK;
}

bool KLVRec::resetToNew() {
  if (!resettable()) return false;
  // A definition that its plan covers gave every field an object of its own
  // when the record was bound: nothing to check field by field.
  if (const KLVFieldPlan* plan = recDef->fieldPlan()) resetByPlan(*plan, false, false);
  else if (!resetFieldByField(false)) return false;
  leftForRead_ = false;
  resetMarks();
  return true;
}

bool KLVRec::resetToNewForRead() {
  if (!resettable()) return false;
  // Only the plan's read knows which texts it fills.
  const KLVFieldPlan* plan = recDef->fieldPlan();
  if (!plan) return resetToNew();
  resetByPlan(*plan, false, true);
  leftForRead_ = true;
  resetMarks();
  return true;
}

void KLVRec::clearScratch() {
  scratchFieldInfo_ = KLVFieldInfo();
  scratchFilled_ = false;
}

namespace {
// Integers are set in place to what a new one starts with.
void ResetInt(KLVInt& v, int numBits, int isSigned, int32_t first, bool toFirst) {
  v.numBits = numBits;
  v.isSigned = isSigned;
  v.defaultValue = first;
  v.value = toFirst ? first : 0;
  v.textValue = 0;
  const std::string& text = v.text.std();
  if (text.size() != 1 || text[0] != '0') v.text = "0";
}
}  // namespace

void KLVRec::resetOther(const KLVFieldDescriptor& d, void*& object, bool thenInit) {
  if (d.type == FIELD_TYPE_ARRAY) {
    resetRecArray(d, object, false);
    return;
  }
  WithFirstValue(d, [&](auto&& first) { *static_cast<std::decay_t<decltype(first)>*>(object) = first; });
  if (thenInit && d.stored) setMissingValue(d.type, object);
}

void KLVRec::resetByPlan(const KLVFieldPlan& plan, bool thenInit, bool leaveStored) {
  seal_ = 0;
  // init would then leave texts and the arrays just emptied as they are.
  for (const int idc : leaveStored ? plan.unstoredTexts : plan.texts)
    static_cast<KLVString*>(ramFieldData[idc])->std().clear();
  for (const KLVFieldPlan::Int& n : plan.ints)
    ResetInt(*static_cast<KLVInt*>(ramFieldData[n.idc]), n.numBits, n.isSigned, n.first, thenInit && n.stored);
  for (const KLVFieldPlan::Field& f : plan.arrays) {
    const KLVFieldDescriptor& d = fieldInfo[f.fieldNum];
    resetRecArray(d, ramFieldData[f.idc], leaveStored && d.stored);
  }
  for (const KLVFieldPlan::Field& f : plan.others) resetOther(fieldInfo[f.fieldNum], ramFieldData[f.idc], thenInit);
}

bool KLVRec::resetFieldByField(bool thenInit) {
  seal_ = 0;
  const int count = numFields();
  const int ramFields = recDef->numRamFields;
  for (int fieldNum = 1; fieldNum <= count; ++fieldNum) {
    const KLVFieldDescriptor& d = fieldInfo[fieldNum];
    if (d.member || d.idc < 0 || d.idc >= ramFields || !ramFieldData[d.idc]) return false;
  }
  for (int fieldNum = 1; fieldNum <= count; ++fieldNum) {
    const KLVFieldDescriptor& d = fieldInfo[fieldNum];
    void*& object = ramFieldData[d.idc];
    switch (d.type) {
      case FIELD_TYPE_INT:
      case FIELD_TYPE_RECNUM:
      case FIELD_TYPE_SUBRECNUM: {
        int numBits, isSigned;
        intShape(d.options, numBits, isSigned);
        ResetInt(*static_cast<KLVInt*>(object), numBits, isSigned, static_cast<int32_t>(d.value),
                 thenInit && d.stored);
        break;
      }
      case FIELD_TYPE_STRING: static_cast<KLVString*>(object)->std().clear(); break;
      default: resetOther(d, object, thenInit); break;
    }
  }
  return true;
}

int KLVRec::deleteRamFieldData() {
  seal_ = 0;
  if (!ramFieldData) return RC_OK;
  destroyFieldBlock(fieldInfo, ramFieldData);
  ramFieldData = nullptr;
  return RC_OK;
}

void KLVRecLayer::destroyFieldBlock(const KLVFieldDescriptor* table, void** block) {
  const int count = table ? table[0].idc : 0;
  for (int fieldNum = 1; fieldNum <= count; ++fieldNum) {
    const KLVFieldDescriptor& d = table[fieldNum];
    if (d.member) continue;
    void* object = block[d.idc];
    if (!object) continue;
    // The objects stand in the block: they are ended there, and go with it.
    if (d.type == FIELD_TYPE_ARRAY) {
      delete static_cast<KLVRecArray*>(object);
    } else if (!WithObjectClass(d.type, [&](auto* none) {
                 using Value = std::remove_pointer_t<decltype(none)>;
                 static_cast<Value*>(object)->~Value();
               })) {
      KLV_CHECK(false, kRecSource, "Illegal field type in createRamFieldData");
    }
    block[d.idc] = nullptr;
  }
  void* memory = block;
  RamControl(0, RAM_FREE, &memory, 0);
}

bool KLVRec::keepFieldObjects(unsigned long listedAt) {
  // Only objects bound as the definition's plan binds them, of a definition
  // the list still holds (found there at listedAt).
  const KLVFieldPlan* plan = recDef && fieldInfo == recDef->fieldInfo && ramFieldData ? recDef->fieldPlan() : nullptr;
  if (!plan || listedAt != KLVRecDef::listChanges() || keepsClosed()) return false;
  for (const KLVFieldPlan::Field& f : plan->arrays) {
    auto* array = static_cast<KLVRecArray*>(ramFieldData[f.idc]);
    if (!array || typeid(*array) != typeid(KLVRecArray) || array->parentRec != this) return false;
  }
  if (!keepFieldBlock(recDef, ramFieldData, listedAt)) return false;
  seal_ = 0;
  for (const KLVFieldPlan::Field& f : plan->arrays) static_cast<KLVRecArray*>(ramFieldData[f.idc])->keepForNextRecord();
  ramFieldData = nullptr;
  return true;
}

bool KLVRec::keepWhole(unsigned long listedAt) {
  // Only a record its definition's plan puts back whole, of a definition the
  // list still holds (found there at listedAt).
  const KLVFieldPlan* plan = resettable() ? recDef->fieldPlan() : nullptr;
  if (!plan || listedAt != KLVRecDef::listChanges() || keepsClosed()) return false;
  for (const KLVFieldPlan::Field& f : plan->arrays) {
    auto* array = static_cast<KLVRecArray*>(ramFieldData[f.idc]);
    if (!array || typeid(*array) != typeid(KLVRecArray) || array->parentRec != this) return false;
  }
  // Put back as new only when taken again: a record taken for a read leaves
  // its texts and sub-records for that read to fill in place.
  return keepWholeRec(this, listedAt);
}

KLVRec* KLVRec::takeKept(const KLVRecDef* def, const std::type_info& cls, bool forRead) {
  KLVRec* rec = takeWholeRec(def, cls);
  if (!rec) return nullptr;
  // keepWhole made resetToNew's checks, and the list has not changed since.
  const KLVFieldPlan& plan = *rec->recDef->fieldPlan();
  rec->resetByPlan(plan, false, forRead);
  rec->leftForRead_ = forRead;
  rec->resetMarks();
  return rec;
}

namespace {
// Unique in the process: an item sealed on one thread may go on another.
std::atomic<std::uint64_t> lastSeal{0};
}  // namespace

std::uint64_t KLVRec::sealFields() {
  seal_ = lastSeal.fetch_add(1, std::memory_order_relaxed) + 1;
  return seal_;
}

KLVRec* KLVRec::takeKeptSealed(const KLVRecDef* def, const std::type_info& cls, std::uint64_t seal) {
  if (seal == 0) return nullptr;
  KLVRec* rec = takeWholeRec(def, cls, seal);
  if (!rec) return nullptr;
  rec->seal_ = 0;
  rec->leftForRead_ = false;
  rec->resetMarks();
  return rec;
}

int KLVRec::init(int cmd) {
  if (cmd != NAV_NEW) return RC_OK;
  seal_ = 0;
  flags = 0;
  const int count = numFields();
  for (int fieldNum = 1; fieldNum <= count; ++fieldNum) {
    const KLVFieldDescriptor& d = fieldInfo[fieldNum];
    // Texts keep theirs (setMissingValue leaves them): the usual field costs no call.
    if (!d.stored || d.type == FIELD_TYPE_STRING) continue;
    void* data = fieldValue(fieldInfo, this, fieldNum);
    if (!data) continue;
    switch (d.type) {
      case FIELD_TYPE_UINT8: *static_cast<unsigned char*>(data) = 0; break;
      case FIELD_TYPE_UINT16: *static_cast<unsigned short*>(data) = 0; break;
      default: setMissingValue(d.type, data); break;
    }
  }
  return RC_OK;
}

int KLVRec::deleteAndSave() {
  flags |= RECFLAG_DELETED;
  return save();
}

int KLVRec::undeleteAndSave() {
  flags &= static_cast<unsigned char>(~RECFLAG_DELETED);
  return save();
}
