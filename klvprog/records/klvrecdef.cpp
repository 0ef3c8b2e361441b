// Record definitions, sub-record definitions and the process-wide definition list.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <vector>
#include "iapp.h"
#include "ithread.h"
#include "klvcachedcast.h"
#include "klvprog.h"
#include "klvrec.h"
#include "klvrecint.h"

using namespace KLVRecLayer;

std::atomic<unsigned long> KLVRecDef::numItemDefs{0};
KLVLoadItemDefFunction KLVRecDef::loadItemDefFPtr = nullptr;
std::atomic<unsigned long> KLVRecDef::listChanges_{0};

namespace {
// The list is shared by the loader threads and the main thread. Nothing is
// called out of this file while the mutex is held: definitions are deleted, hooks
// called and messages shown after it is released.
std::mutex listMutex;
std::condition_variable loadFinished;
KLVRecDef** defList = nullptr;                 // numItemDefs + 1 entries
std::vector<KLVRecDef*> retiredDefs;           // replaced, still used by records
std::map<unsigned long, unsigned long> loadingTypes;   // type -> thread loading it

// A place held for a definition built at its first use.
struct PendingDef {
  KLVString typeName;
  KLVItemDefMaker make;
  unsigned long serial;   // tells this maker from one set in its place while it ran
};
std::map<unsigned long, PendingDef> pendingDefs;   // type -> its maker, until built
unsigned long pendingSerial = 0;

// Grows the list to hold recType; mutex held.
bool growList(unsigned long recType) {
  unsigned long count = KLVRecDef::numItemDefs;
  if (defList && recType <= count) return true;
  // A type number read from damaged data must not make the size wrap.
  if (recType >= std::numeric_limits<unsigned int>::max() / sizeof(KLVRecDef*)) return false;
  unsigned long first = defList ? count + 1 : 0;
  void* block = defList;
  if (RamControl(0, RAM_RESIZE, &block, static_cast<unsigned int>((recType + 1) * sizeof(KLVRecDef*))) != RC_OK)
    return false;
  defList = static_cast<KLVRecDef**>(block);
  std::fill(defList + first, defList + recType + 1, nullptr);
  KLVRecDef::numItemDefs = recType;
  return true;
}

KLVRecDef* entry(unsigned long recType) {
  return defList && recType <= KLVRecDef::numItemDefs ? defList[recType] : nullptr;
}

// Takes the maker held for recType out of the list; mutex held.
KLVItemDefMaker takePending(unsigned long recType) {
  auto pending = pendingDefs.find(recType);
  if (pending == pendingDefs.end()) return {};
  KLVItemDefMaker make = std::move(pending->second.make);
  pendingDefs.erase(pending);
  return make;
}

// Records bound to def besides its own prototype.
int recordsInUse(KLVRecDef* def) {
  int bound = def->liveCount.load();
  if (def->prototypeRec && def->prototypeRec->recDef == def) --bound;
  return bound;
}

void showNoDefinition() { KLVMsg::userMsg("Unable to get ItemDef", KLVStyle::failure); }
}  // namespace

KLVRecDef::KLVRecDef(KLVModule* module, unsigned long recType, KLVRec* prototype, int numFields,
                     unsigned long defaultView, KLVString iconFileName, KLVString typeName)
    : recType(recType), prototypeRec(prototype), typeName(typeName), iconFileName(iconFileName),
      defaultView(defaultView), module(module) {
  initFieldInfo(numFields, prototype);
}

KLVRecDef::~KLVRecDef() {
  // The prototype reads the field table while it goes.
  delete prototypeRec;
  prototypeRec = nullptr;
  delete[] fieldInfo;
  fieldInfo = nullptr;
}

void KLVRecDef::setView(KLVViewFactory factory, KLVModule* of, int id) {
  viewFactory = factory;
  viewModule = of;
  viewId = id;
  viewFlag = 1;
}

int KLVRecDef::initFieldInfo(int numFields, KLVRec* prototype) {
  delete[] fieldInfo;
  fieldInfo = nullptr;
  if (numFields > 0) {
    fieldInfo = new KLVFieldDescriptor[numFields + 1]();
    fieldInfo[0].member = prototype;
    fieldInfo[0].idc = numFields;
    fieldList.reserve(numFields);
  }
  numRamFields = 0;
  fieldPlan_ = KLVFieldPlan();
  return RC_OK;
}

void KLVFieldPlan::add(int fieldNum, const KLVFieldDescriptor& d) {
  ++declared;
  if (d.member) covered = false;
  if (d.type != FIELD_TYPE_STRING || !d.stored) readSetsAll = false;
  const Field field{fieldNum, d.idc, d.type};
  switch (d.type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: {
      Int shape{d.idc, 32, 1, static_cast<int32_t>(d.value), d.stored != 0};
      intShape(d.options, shape.numBits, shape.isSigned);
      ints.push_back(shape);
      break;
    }
    case FIELD_TYPE_STRING:
      texts.push_back(d.idc);
      if (!d.stored) unstoredTexts.push_back(d.idc);
      break;
    case FIELD_TYPE_ARRAY: arrays.push_back(field); break;
    case FIELD_TYPE_DATE:
    case FIELD_TYPE_TIME:
    case FIELD_TYPE_MONEY:
    case FIELD_TYPE_NUMBER:
    case FIELD_TYPE_DURATION: others.push_back(field); break;
    default: covered = false; break;
  }
  if (d.stored) storedFields.push_back(field);
}

void KLVFieldPlan::reserve(int fields) {
  if (fields <= 0) return;
  texts.reserve(static_cast<size_t>(fields));
  storedFields.reserve(static_cast<size_t>(fields));
}

int KLVRecDef::setField(int fieldNum, void* member, int type, int stored, unsigned int options, unsigned long value,
                        unsigned long specialFieldId, KLVString name, int markedForDeletion) {
  if (!KLV_CHECK(fieldList.numItems + 1 == fieldNum, kDefSource, "fieldList.numItems == FieldNum")) return RC_FAILED;
  if (!KLV_CHECK(fieldNum <= numFields(), kDefSource, "FieldNum <= numFields()")) return RC_FAILED;
  KLVFieldInfo* info = fieldList.newDescription();
  info->setFieldInfo(type, member, options, value, specialFieldId, stored, name, markedForDeletion);
  if (!fieldList.addItem(info)) {
    fieldList.discard(info);
    return RC_FAILED;
  }
  KLVFieldDescriptor& d = fieldInfo[fieldNum];
  d.member = member;
  d.type = type;
  d.idc = member ? 0 : numRamFields++;
  d.stored = stored;
  d.options = options;
  d.value = value;
  d.specialFieldId = specialFieldId;
  if (fieldNum == 1) fieldPlan_.reserve(numFields());
  fieldPlan_.add(fieldNum, d);
  return RC_OK;
}

int KLVRecDef::finishInit(int) {
  if (prototypeRec) prototypeRec->setItemDefAndInitItem(this);
  return RC_OK;
}

void* KLVRecDef::fieldObject(KLVRec* rec, int fieldNum) {
  if (!KLV_CHECK(fieldNum > 0 && fieldNum <= numFields(), kDefSource, "(FieldNum > 0) && (FieldNum <= numFields())"))
    return nullptr;
  // Every record of the type has the prototype's layout; whoever has the object may change it.
  rec->seal_ = 0;
  return fieldValue(fieldInfo, rec, fieldNum);
}

unsigned long KLVRecDef::numRecs() { return prototypeRec ? prototypeRec->numRecs() : 0; }

int KLVRecDef::deleteAnySubRecDefs() {
  if (!prototypeRec) return RC_OK;
  for (int i = 1; i <= numFields(); ++i) {
    if (fieldInfo[i].type != FIELD_TYPE_ARRAY) continue;
    auto* array = static_cast<KLVRecArray*>(fieldObject(prototypeRec, i));
    if (!array || !array->recDef || array->recDef->keptInDefList) continue;
    KLVSubRecDef* sub = array->recDef;
    {
      // One that the list holds (or held and still lets live) is the list's.
      std::lock_guard<std::mutex> lock(listMutex);
      if (entry(sub->recType) == sub || sub->retired_) continue;
    }
    sub->deleteAnySubRecDefs();
    array->recDef = nullptr;
    {
      std::lock_guard<std::mutex> lock(listMutex);
      if (recordsInUse(sub) > 0) {
        sub->retired_ = true;
        retiredDefs.push_back(sub);
        continue;
      }
    }
    delete sub;
  }
  return RC_OK;
}

int KLVRecDef::conditionallyDelete() {
  {
    std::lock_guard<std::mutex> lock(listMutex);
    if (recType > numItemDefs) return 0;
    if (entry(recType) == this) return 0;
    // Records made from it keep it alive until the last of them goes.
    if (recordsInUse(this) > 0) {
      retired_ = true;
      retiredDefs.push_back(this);
      return 1;
    }
  }
  // The sub-record definitions its arrays made for themselves go with it.
  deleteAnySubRecDefs();
  delete this;
  return 1;
}

int KLVRecDef::initItemDefList(unsigned long count, KLVRecDef* definition) {
  if (definition) count = std::max(count, definition->numRecs());
  std::lock_guard<std::mutex> lock(listMutex);
  return growList(count) ? RC_OK : RC_NO_MEMORY;
}

int KLVRecDef::setItemDefList(unsigned long recType, KLVRecDef* definition) {
  KLVRecDef* toDelete = nullptr;
  KLVItemDefMaker dropped;   // what it holds goes after the mutex is released
  {
    std::lock_guard<std::mutex> lock(listMutex);
    if (!growList(recType)) return RC_NO_MEMORY;
    KLVRecDef* old = defList[recType];
    if (old && old != definition) {
      if (recordsInUse(old) > 0) {
        old->retired_ = true;
        retiredDefs.push_back(old);
      } else {
        toDelete = old;
      }
    }
    if (definition && definition->retired_) {
      definition->retired_ = false;
      std::erase(retiredDefs, definition);
    }
    defList[recType] = definition;
    dropped = takePending(recType);
    listChanges_.fetch_add(1, std::memory_order_release);
  }
  loadFinished.notify_all();
  delete toDelete;
  return RC_OK;
}

int KLVRecDef::setItemDefMaker(unsigned long recType, KLVString typeName, KLVItemDefMaker make) {
  if (!make) return setItemDefList(recType, nullptr);
  KLVItemDefMaker dropped;
  KLVRecDef* toDelete = nullptr;
  {
    std::lock_guard<std::mutex> lock(listMutex);
    if (!growList(recType)) return RC_NO_MEMORY;
    if (KLVRecDef* old = defList[recType]) {
      if (recordsInUse(old) > 0) {
        old->retired_ = true;
        retiredDefs.push_back(old);
      } else {
        toDelete = old;
      }
      defList[recType] = nullptr;
    }
    dropped = takePending(recType);
    pendingDefs[recType] = PendingDef{typeName, std::move(make), ++pendingSerial};
    listChanges_.fetch_add(1, std::memory_order_release);
  }
  delete toDelete;
  return RC_OK;
}

void KLVRecDef::release(KLVRecDef* def) {
  --def->liveCount;
  {
    std::lock_guard<std::mutex> lock(listMutex);
    if (!def->retired_ || recordsInUse(def) > 0) return;
    def->retired_ = false;
    std::erase(retiredDefs, def);
  }
  delete def;
}

namespace {
// The definitions the thread found in the list last, each with the list's
// count of changes then: a record read, made or bound asks for its own type's
// definition and its sub-records' and links' again and again, and a find and
// save of one record would take the list's mutex some ten times. An answer
// holds while the count stays the same (listChanges).
struct FoundDef {
  unsigned long recType = 0;
  unsigned long changes = 0;
  KLVRecDef* def = nullptr;
};
constexpr size_t kFoundDefs = 4;
struct FoundDefs {
  FoundDef found[kFoundDefs];
  size_t next = 0;
};
thread_local FoundDefs foundDefs;
}  // namespace

KLVRecDef* KLVRecDef::getItemDef(unsigned long recType, int subRecDef) {
  FoundDefs& kept = foundDefs;
  const unsigned long changes = listChanges();
  for (const FoundDef& f : kept.found)
    if (f.def && f.recType == recType && f.changes == changes) return f.def;
  std::unique_lock<std::mutex> lock(listMutex);
  if (KLVRecDef* def = entry(recType)) {   // the usual case: loaded long ago
    // The count as it stands under the mutex, where every change of an entry counts.
    kept.found[kept.next] = {recType, listChanges_.load(std::memory_order_relaxed), def};
    kept.next = (kept.next + 1) % kFoundDefs;
    return def;
  }
  const unsigned long me = IThread::currentId();
  for (;;) {
    if (KLVRecDef* def = entry(recType)) return def;
    auto loading = loadingTypes.find(recType);
    if (loading == loadingTypes.end()) break;
    if (loading->second == me) {
      // The loader of this type asked for it again: it cannot be had yet.
      lock.unlock();
      showNoDefinition();
      return nullptr;
    }
    // Another thread is loading it. The main thread goes on serving its windows
    // meanwhile, since the loader may be showing a message.
    if (IThread::isMainThread()) {
      lock.unlock();
      IApplication::processMsgs();
      lock.lock();
      loadFinished.wait_for(lock, std::chrono::milliseconds(10));
    } else {
      loadFinished.wait(lock);
    }
  }

  KLVRecDef* loaded = nullptr;
  // A place held for a built-in definition is built first; else the hook loads it.
  KLVItemDefMaker make;
  unsigned long serial = 0;
  if (auto pending = pendingDefs.find(recType); pending != pendingDefs.end()) {
    make = pending->second.make;
    serial = pending->second.serial;
  }
  KLVLoadItemDefFunction hook = make ? nullptr : loadItemDefFPtr;
  if (make || hook) {
    loadingTypes[recType] = me;
    lock.unlock();
    loaded = make ? make() : hook(recType, subRecDef);
    lock.lock();
    loadingTypes.erase(recType);
    KLVRecDef* unused = nullptr;
    KLVItemDefMaker done;
    if (loaded && !growList(recType)) {
      unused = loaded;
      loaded = nullptr;
    } else if (loaded) {
      // Entered by setItemDefList while the maker or hook ran (a maker may enter
      // its own definition): that one stays.
      if (KLVRecDef* held = defList[recType]) {
        if (held != loaded) unused = loaded;
        loaded = held;
      } else {
        defList[recType] = loaded;
        listChanges_.fetch_add(1, std::memory_order_release);
      }
      // The maker that ran is done with, unless another was set in its place meanwhile.
      auto pending = pendingDefs.find(recType);
      if (make && pending != pendingDefs.end() && pending->second.serial == serial) done = takePending(recType);
    }
    lock.unlock();
    loadFinished.notify_all();
    delete unused;
  } else {
    lock.unlock();
  }
  if (!loaded) showNoDefinition();
  return loaded;
}

bool KLVRecDef::listHeld(const KLVRecDef* def, unsigned long changes) {
  if (!def) return false;
  FoundDefs& kept = foundDefs;
  for (const FoundDef& f : kept.found)
    if (f.def == def && f.recType == def->recType && f.changes == changes) return true;
  std::lock_guard<std::mutex> lock(listMutex);
  if (listChanges_.load(std::memory_order_relaxed) != changes || entry(def->recType) != def) return false;
  kept.found[kept.next] = {def->recType, changes, const_cast<KLVRecDef*>(def)};
  kept.next = (kept.next + 1) % kFoundDefs;
  return true;
}

KLVRecDef* KLVRecDef::builtItemDef(unsigned long recType) {
  std::lock_guard<std::mutex> lock(listMutex);
  return entry(recType);
}

int KLVRecDef::isItemDefSet(unsigned long recType) {
  std::lock_guard<std::mutex> lock(listMutex);
  return entry(recType) || pendingDefs.count(recType) ? 1 : 0;
}

unsigned long KLVRecDef::getDefTypeIfSet(KLVString typeName) {
  std::lock_guard<std::mutex> lock(listMutex);
  for (unsigned long i = 1; defList && i <= numItemDefs; ++i)
    if (defList[i] && IText::compareNoCase(defList[i]->typeName.std(), typeName.std()) == 0) return i;
  // One not built yet is found by the name it will have.
  for (const auto& [type, pending] : pendingDefs)
    if (type >= 1 && IText::compareNoCase(pending.typeName.std(), typeName.std()) == 0) return type;
  return 0;
}

int KLVRecDef::finishDefList() {
  // What the thread keeps of records that went holds definitions: let go of
  // first, so that they go with the list.
  dropKept();
  KLVRecDef** list;
  unsigned long count;
  std::vector<KLVRecDef*> retired;
  std::map<unsigned long, PendingDef> neverBuilt;   // nothing to tear down: makers only
  {
    std::lock_guard<std::mutex> lock(listMutex);
    list = defList;
    count = numItemDefs;
    defList = nullptr;
    numItemDefs = 0;
    neverBuilt.swap(pendingDefs);
    listChanges_.fetch_add(1, std::memory_order_release);
    retired.swap(retiredDefs);
    for (KLVRecDef* def : retired) def->retired_ = false;
  }
  std::vector<KLVRecDef*> all(retired);
  // The general definition owns the item database that the others use: it goes last.
  for (unsigned long i = 1; list && i <= count; ++i)
    if (list[i]) all.push_back(list[i]);
  if (list && list[0]) all.push_back(list[0]);
  // The prototypes go first: their arrays let go of definitions that are still whole.
  for (KLVRecDef* def : all) {
    delete def->prototypeRec;
    def->prototypeRec = nullptr;
  }
  // One that records still use goes with the last of them.
  std::vector<KLVRecDef*> unused;
  {
    std::lock_guard<std::mutex> lock(listMutex);
    for (KLVRecDef* def : all) {
      if (def->liveCount > 0) {
        def->retired_ = true;
        retiredDefs.push_back(def);
      } else {
        unused.push_back(def);
      }
    }
  }
  for (KLVRecDef* def : unused) delete def;
  if (list) {
    void* block = list;
    RamControl(0, RAM_FREE, &block, 0);
  }
  return RC_OK;
}

KLVSubRecDef::KLVSubRecDef(KLVModule* module, unsigned long recType, KLVSubRec* prototype, int numFields,
                           unsigned long defaultView, KLVString iconFileName, KLVString typeName)
    : KLVRecDef(module, recType, prototype, numFields, defaultView, iconFileName, typeName) {}

KLVSubRec* KLVRecLayer::subRecByNumber(unsigned long recNum, KLVRecArray* array, KLVSearch* search) {
  if (!array) return nullptr;
  // A sub-record taken by its number, as an edit of a record's phone or address does each time.
  return KLVCachedCast<KLVSubRec>(array->newRec(NAV_BY_NUMBER, recNum, nullptr, 0, search, 0));
}

KLVSubRec* KLVRecLayer::subRecByCommand(ItemCmd cmd, KLVRecArray* array, KLVSubRec* current, KLVSearch* search) {
  int navCmd;
  unsigned int options = 0;
  KLVSubRec* passed = nullptr;
  switch (cmd & 0xFF) {
    case firstItem: navCmd = NAV_FIRST; break;
    case prevItem: navCmd = NAV_PREVIOUS; passed = current; break;
    case nextItem: navCmd = NAV_NEXT; passed = current; break;
    case lastItem: navCmd = NAV_LAST; break;
    case newItem: navCmd = NAV_NEW; break;
    case firstOrNewItem: navCmd = NAV_FIRST; options = NAVOPT_NEW_WHEN_NONE; break;
    case lastOrNewItem: navCmd = NAV_LAST; options = NAVOPT_NEW_WHEN_NONE; break;
    default:
      KLVMsg::userMsg("Illegal Cmd in KLVSubRecDef::getItem", KLVStyle::failure);
      return nullptr;
  }
  if ((navCmd == NAV_PREVIOUS || navCmd == NAV_NEXT) && !current) {
    KLVMsg::userMsg("Illegal Cmd", KLVStyle::failure);
    return nullptr;
  }
  if (!array) return nullptr;
  return dynamic_cast<KLVSubRec*>(array->newRec(navCmd, 0, passed, options, search, 0));
}

KLVSubRec* KLVSubRecDef::getItem(unsigned long recNum, KLVRecArray* array, KLVSearch* search) {
  return subRecByNumber(recNum, array, search);
}

KLVSubRec* KLVSubRecDef::getItem(ItemCmd cmd, KLVRecArray* array, KLVSubRec* current, KLVSearch* search) {
  return subRecByCommand(cmd, array, current, search);
}
