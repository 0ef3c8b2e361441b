// Item definitions over the shared item table, and their navigation.
#include <atomic>
#include <cctype>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include "item.h"
#include "klvcachedcast.h"
#include "klvdatastring.h"
#include "klvitempath.h"
#include "klvprog.h"
#include "klvprogram.h"

KLVItemDef::KLVItemDef(KLVModule* module, unsigned long type, KLVString fileName, KLVItem* prototype,
                       int numFields, unsigned long defaultView, KLVDb* table, KLVString iconFileName,
                       KLVString typeName, int withTypeIndex)
    : KLVRecDef(module, type, prototype, numFields, defaultView, iconFileName, typeName),
      dbFileName(table ? KLVString(table->fileName) : fileName),
      db(table),
      sharedDb(table ? 1 : 0),
      typeIndex(withTypeIndex),
      defaultSearch(new KLVItemTypeSearch(0, type)) {
  dataStringFunction = MakeDataStringFromFirstFiveFields;
}

KLVItemDef::~KLVItemDef() {
  // The prototype may still point at the table: let it go first.
  if (prototypeRec) {
    if (auto* rec = dynamic_cast<KLVDbRec*>(prototypeRec)) rec->db = sharedDb ? rec->db : nullptr;
  }
  if (!sharedDb) delete db;
  db = nullptr;
  delete defaultSearch;
}

int KLVItemDef::finishInit(int skipIndexOpen) {
  bool openIndexes = false;
  if (!db) {
    KLVProgram* program = KLVItemsProgram();
    KLVFile::openModes mode = program && program->isMultiUser() ? KLVFile::openSharedCreate : KLVFile::openCreate;
    db = new KLVVDb(IString(dbFileName).c_str(), mode);
    sharedDb = 0;
    db->numIndexes = 0;
    if (typeIndex) {
      typeIndexFileName_ = KLVItemPath::ReplaceExtension(IString(dbFileName).c_str(), ".dbi");
      INDEX_TAG& tag = db->indexTags[0];
      tag.flags = 0;
      tag.fileName = typeIndexFileName_.c_str();
      tag.name = "Item Type";
      tag.entryLen = ITEM_TYPE_INDEX_ENTRY_LEN;
      tag.keyFn = ItemTypeIndexKeyCallback;
      tag.compareInPlace = ItemTypeIndexCompare;
      tag.compareOf = ItemTypeIndexKeyCallback;
      tag.orderTextAt = tag.orderTexts = 0;   // a number orders its entries
      tag.indexObject = nullptr;
      tag.keyFieldsUpTo = 0;   // the type and the slot
      tag.keyFields.clear();
      db->numIndexes = 1;
    }
    openIndexes = skipIndexOpen == 0 && db->numIndexes > 0;
  }
  KLVRecDef::finishInit(0);
  if (openIndexes) IndexControl(0, INDEXCMD_OPEN, db, prototypeRec, 0);
  return RC_OK;
}

KLVItem* KLVItemDef::getItem(ItemCmd cmd, KLVItem* current, KLVSearch* search, int replace, int use) {
  unsigned int flags = use ? static_cast<unsigned int>(DBFLAG_USE) : 0u;
  flags |= replace ? static_cast<unsigned int>(DBFLAG_DELETE_PASSED) : static_cast<unsigned int>(DBFLAG_KEEP_PASSED);
  if (!search) search = defaultSearch;
  int command = 0;
  KLVRec* passed = nullptr;
  switch (static_cast<int>(cmd) & 0xFF) {
    case firstItem: command = DBCMD_FIRST; break;
    case prevItem: command = DBCMD_PREV; passed = current; break;
    case nextItem: command = DBCMD_NEXT; passed = current; break;
    case lastItem: command = DBCMD_LAST; break;
    case newItem: command = DBCMD_NEW; break;
    case firstOrNewItem: command = DBCMD_FIRST; flags |= DBFLAG_NEW_WHEN_NONE; break;
    case lastOrNewItem: command = DBCMD_LAST; flags |= DBFLAG_NEW_WHEN_NONE; break;
    default: break;
  }
  if (command == 0 || ((command == DBCMD_PREV || command == DBCMD_NEXT) && !current)) {
    KLVMsg::userMsg("Illegal Cmd", KLVStyle::failure, module ? module->ownerWindow : nullptr);
    return nullptr;
  }
  return static_cast<KLVItem*>(prototypeRec->newRec(command, 0, passed, flags, search, 0));
}

KLVItem* KLVItemDef::getItem(unsigned long recNum, KLVSearch* search, int use, int setPosition) {
  unsigned int flags = use ? static_cast<unsigned int>(DBFLAG_USE) : 0u;
  if (!setPosition) flags |= DBFLAG_KEEP_POSITION;
  if (!search) search = defaultSearch;
  return static_cast<KLVItem*>(prototypeRec->newRec(DBCMD_RECNUM, recNum, nullptr, flags, search, 0));
}

namespace {
std::atomic<unsigned long> definitionSaveCount{0};
std::atomic<unsigned long> definitionWalkCount{0};

// Names found missing, with what the answer was drawn from: callers such as
// every quick-list save of a database without the calendar ask again and
// again, and each answer would walk the definition records. It holds while no
// definition record was saved and the list stands: a data directory closed and
// another opened (an export opened itself) changes the list, and its records
// are not those the answer was drawn from. Nor may another user of the
// table (another process on the same files) have saved since; this process's
// own saves are those counted above when they saved a definition.
struct MissingSince {
  unsigned long saves;
  unsigned long listChanges;
  bool marked = false;
  KLVChangeCounter::Seen tableWrites;
  std::uint64_t tableData = 0;
  std::uint64_t tableBodies = 0;
};

// What the table's users have written, as its shared change counters tell:
// every save begins a run of writes, which puts a new value into the mark
// (mapped: a load from memory, no system call), and the mark tells whether
// every run since was one of this process's own that kept the others out.
// Where the counters are read from the file (a network file system) there is
// no such mark: the data and body files' counters, raised before each write
// of them by every user, this one included, tell it instead. Files open for
// one user have no counters: nobody else writes them.
void NoteTableWrites(KLVDb* db, MissingSince& since) {
  if (!db || !db->changes.isOpen()) return;
  if (db->changes.isMapped() && db->changes.see(KLVDB_WRITES_BEGUN_SLOT, since.tableWrites)) {
    since.marked = true;
    return;
  }
  db->changes.read(KLVDB_DATA_COUNTER_SLOT, since.tableData);
  db->changes.read(KLVDB_BODY_COUNTER_SLOT, since.tableBodies);
}

// Whether an answer drawn as then still holds now (both noted just now).
bool StillHolds(KLVDb* db, const MissingSince& then, const MissingSince& now) {
  if (then.saves != now.saves || then.listChanges != now.listChanges || then.marked != now.marked ||
      then.tableData != now.tableData || then.tableBodies != now.tableBodies)
    return false;
  return !then.marked || db->changes.ownRunsSince(KLVDB_WRITES_BEGUN_SLOT, then.tableWrites);
}

std::mutex missingMutex;
std::map<std::string, MissingSince> missingNames;

std::string NameKey(const KLVString& name) {
  std::string key = name.std();
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}
}

unsigned long KLVItemDef::definitionSaves() { return definitionSaveCount.load(); }
void KLVItemDef::noteDefinitionSaved() { ++definitionSaveCount; }
unsigned long KLVItemDef::definitionWalks() { return definitionWalkCount.load(); }

unsigned long KLVItemDef::getDefType(KLVString name) {
  if (unsigned long type = KLVRecDef::getDefTypeIfSet(name)) return type;
  auto* defs = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(ITEMDEF_ITEM_TYPE, 0));
  if (!defs) return 0;
  const std::string key = NameKey(name);
  // Before the walk it stands for: a change meanwhile makes the answer stale.
  MissingSince since{definitionSaves(), KLVRecDef::listChanges(), false, {}, 0, 0};
  NoteTableWrites(defs->db, since);
  {
    std::lock_guard<std::mutex> lock(missingMutex);
    auto known = missingNames.find(key);
    if (known != missingNames.end() && StillHolds(defs->db, known->second, since)) return 0;
  }
  // The definition records alone, through the "Item Type" index when the table
  // has it, not every record of the table.
  const bool typeIndex = defs->db && defs->db->numIndexes > 0 && defs->db->indexTags[0].keyFn == ItemTypeIndexKeyCallback;
  KLVItemTypeSearch search(typeIndex ? 1 : 0, ITEMDEF_ITEM_TYPE);
  ++definitionWalkCount;
  for (KLVItem* rec = defs->getItem(firstItem, nullptr, &search, 1, 0); rec;) {
    auto* defRec = dynamic_cast<AItemDefItem*>(rec);
    if (defRec && IText::compareNoCase(defRec->name.c_str(), name.c_str()) == 0) {
      unsigned long type = rec->recNum;
      delete rec;
      return type;
    }
    rec = defs->getItem(nextItem, rec, &search, 1, 0);
  }
  std::lock_guard<std::mutex> lock(missingMutex);
  missingNames[key] = since;
  return 0;
}

KLVSubItemDef::KLVSubItemDef(KLVModule* module, unsigned long type, KLVSubRec* prototype, int numFields,
                             unsigned long defaultView, KLVString iconFileName, KLVString typeName)
    : KLVSubRecDef(module, type, prototype, numFields, defaultView, iconFileName, typeName) {
  dataStringFunction = MakeDataStringFromFirstFiveFields;
}

bool KLVItemTypeSearch::entryFitsRecord(KLVRec* rec, void* entry) const {
  auto* dbRec = KLVCachedCast<KLVDbRec>(rec);
  if (!entry || !dbRec || !dbRec->db || indexNum <= 0 || unsigned(indexNum) > dbRec->db->numIndexes) return true;
  const INDEX_TAG& tag = dbRec->db->indexTags[indexNum - 1];
  if (tag.flags & INDEX_FLAG_QUICKLIST) return true;
  const unsigned char* bytes = static_cast<INDEX_ENTRY_E*>(entry)->entryBytes;
  // An item index's entry holds its record's slot twice, as its pointer and
  // as the tie-breaker of equal keys, and names a record of the index's type
  // (the type index: of the entry's type). An entry that does not is damage.
  if (tag.keyFn == ItemTypeIndexKeyCallback)
    return IndexGet32(bytes) == IndexGet32(bytes + 8) && IndexGet32(bytes + 4) == rec->recType();
  if (tag.keyFn == ItemIndexKeyCallback) {
    auto* builder = static_cast<AIndexKeyBuilder*>(tag.indexObject);
    return IndexGet32(bytes) == IndexGet32(bytes + 4) && (!builder || builder->indexedRecType == rec->recType());
  }
  return true;
}

int KLVItemTypeSearch::compareToRec(KLVRec* rec, void* entry) {
  if (int rc = KLVDbSearch::compareToRec(rec, entry)) return rc;
  if (!entryFitsRecord(rec, entry)) return RC_READ_FAILED;
  if (recType && (!rec || rec->recType() != recType)) return RC_NO_MATCH;
  return RC_OK;
}
