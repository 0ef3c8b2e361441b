// Transfer between item databases through one record-number map per job.
#include "klvtransfer.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>
#include "folder.h"
#include "impexp.h"
#include "klvbulkwrites.h"
#include "klvfile.h"
#include "klvrecmap.h"
#include "klvstandardicons.h"
#include "klvtransferrefs.h"
#include "viewitem.h"

namespace {
const char* const copyMessage =
    "Unable copy system\\required.db.  The files 'required.db*' must exist in a subdirectory called 'system' in "
    "order to perform this export.";

IWindow* Owner(KLVModule* module) {
  return module ? module->ownerWindow : nullptr;
}

KLVItemDef* GeneralDef() { return dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0)); }

// The selection of a job, applied to each record read.
struct Selection {
  unsigned long type;
  int definitions, views, records;
  std::set<unsigned long> alongside;   // sub-record types that the chosen type uses

  // Whether a record of this stored type can be taken at all (views are decided
  // by their item type once read).
  bool mayTake(unsigned long recType) const {
    return (recType == ITEMDEF_ITEM_TYPE && definitions) || (recType == VIEW_ITEM_TYPE && views) ||
           (records && (type == 0 || type == recType));
  }
  // recType: the type the record is stored with, which a record read through
  // the copy of its definition no longer tells.
  bool takes(KLVItem* rec, unsigned long recType) const {
    if (recType == ITEMDEF_ITEM_TYPE && definitions &&
        (type == 0 || rec->recNum == type || alongside.count(rec->recNum)))
      return true;
    if (recType == VIEW_ITEM_TYPE && views) {
      auto* view = dynamic_cast<AItemViewItem*>(rec);
      const unsigned long viewType = view ? static_cast<uint32_t>(view->recDefNum.value) : 0;
      // A sub-record type's views go with it: they show its sub-records.
      if (type == 0 || (view && (viewType == type || alongside.count(viewType)))) return true;
    }
    return records && (type == 0 || type == recType);
  }
};

// The other database read through a definition of its own over a table that
// this job opened and closes again.
struct OtherDb {
  KLVVDb* table = nullptr;
  KLVItemDef* def = nullptr;
  ~OtherDb() {
    DeleteFolderItemDef(def);
    delete table;
  }
};

// Record n of the other table made as a record of def, whatever type its slot
// names: a copied definition reads the records of the type it was copied from.
// Owned by the caller.
KLVItem* LoadAs(KLVItemDef* def, KLVVDb* table, unsigned long n) {
  if (!def || !def->prototypeRec) return nullptr;
  auto* rec = dynamic_cast<KLVItem*>(def->prototypeRec->newEmptyRec());
  if (!rec) return nullptr;
  rec->setItemDefAndInitItem(def);
  rec->db = table;
  if (rec->load(n) != RC_OK) {
    delete rec;
    return nullptr;
  }
  return rec;
}

// The type of the receiving database that a copied definition stands for: one
// of the same name with the same fields (a sub-record type by what it became),
// or a built-in type of that name whatever its fields; 0 for none.
unsigned long MatchingType(KLVItemDef* general, AItemDefItem* source,
                           const std::map<unsigned long, unsigned long>& copiedDefs) {
  const unsigned long existing = KLVItemDef::getDefType(source->name);
  if (!existing) return 0;
  if (IsSystemItemType(existing)) return existing;
  std::unique_ptr<KLVItem> rec(general->getItem(existing, nullptr, 0, 0));
  auto* target = dynamic_cast<AItemDefItem*>(rec.get());
  if (!target || target->recType() != ITEMDEF_ITEM_TYPE) return existing;
  if (target->fieldDefs.numItems != source->fieldDefs.numItems) return 0;
  for (int i = 1; i <= source->fieldDefs.numItems; ++i) {
    auto* a = dynamic_cast<AFieldDefSubItem*>(source->fieldDefs.item(i));
    auto* b = dynamic_cast<AFieldDefSubItem*>(target->fieldDefs.item(i));
    if (!a || !b) return 0;
    uint32_t info = static_cast<uint32_t>(a->additionalInfo.value);
    if (a->fieldType.value == FIELD_TYPE_ARRAY) {
      const auto copied = copiedDefs.find(info);
      if (copied != copiedDefs.end()) info = static_cast<uint32_t>(copied->second);
    }
    // A record-number field's default names a record of its own database:
    // the numbers of two databases do not compare.
    const bool sameInfo =
        a->fieldType.value == FIELD_TYPE_RECNUM || info == static_cast<uint32_t>(b->additionalInfo.value);
    if (a->fieldType.value != b->fieldType.value || a->name != b->name || a->options.value != b->options.value ||
        !sameInfo || a->specialFieldId.value != b->specialFieldId.value)
      return 0;
  }
  return existing;
}

// The user types whose records the array fields of type's definition hold,
// theirs in turn, and so on: read through general.
std::set<unsigned long> SubRecTypesOf(KLVItemDef* general, unsigned long type) {
  std::set<unsigned long> found;
  std::vector<unsigned long> todo{type};
  while (!todo.empty()) {
    const unsigned long n = todo.back();
    todo.pop_back();
    std::unique_ptr<KLVItem> rec(general->getItem(n, nullptr, 0, 0));
    if (!rec) continue;
    VisitSubRecTypes(rec.get(), [&](uint32_t sub, int) {
      if (sub && !IsSystemItemType(sub) && sub != type && found.insert(sub).second) todo.push_back(sub);
      return sub;
    });
  }
  return found;
}

// Saves rec, record n of the other database, here as a new record (with the
// standard icons when asked) and maps n to it; its number, 0 when refused.
unsigned SaveCopy(KLVItemDef* general, KLVItem* rec, unsigned long n, int addIcons, KLVRecMap& map,
                  bool& writeFailed) {
  int saved = RC_OK;
  const unsigned newNum = SaveRecToDb(general, rec, 1, saved);
  writeFailed = writeFailed || saved == RC_WRITE_FAILED;
  if (newNum == 0) return 0;
  if (addIcons) {
    rec->recNum = newNum;
    AddStandardIcons(rec);
    rec->recNum = n;
  }
  map.addMapping(static_cast<uint32_t>(n), newNum, 1);
  return newNum;
}

// Records of the other database that could not be read: how many, the first.
struct Unreadable {
  unsigned long count = 0, first = 0;
  void note(KLVVDb* table, unsigned long n) {
    // A deleted record is no loss.
    unsigned char image[KLVVDB_SLOT_SIZE] = {};
    if (table->readSlot(n, image) == RC_OK && (KLVSlot::status(image) & RECFLAG_DELETED)) return;
    if (!count++) first = n;
  }
};

// The import of the other database's definitions, each after the sub-record
// types it uses: the copy names the numbers those have here, so that the
// records read through it find their sub-records' definitions. A definition
// that this database has already is mapped onto it.
struct DefinitionImport {
  KLVItemDef* general;
  OtherDb& other;
  KLVRecMap& map;
  std::map<unsigned long, unsigned long>& copiedDefs;   // old to new definition numbers
  Unreadable& unreadable;
  int addIcons;
  bool writeFailed = false;
  std::set<unsigned long> started;
  // A copy's field whose sub-record type came across only after it (a type
  // that holds records of its own): new number, field, old type.
  std::vector<std::pair<std::pair<unsigned long, int>, unsigned long>> later;

  bool isDefinition(unsigned long n) const {
    unsigned long recType = 0;
    return n > 56 && n <= other.def->numRecs() && other.table->getTypeWithoutLoading(n, recType) == RC_OK &&
           recType == ITEMDEF_ITEM_TYPE;
  }

  // Definition n of the other database, with the sub-record types it uses,
  // once; rec when it was read already.
  void take(unsigned long n, std::unique_ptr<KLVItem> rec = nullptr) {
    if (!started.insert(n).second) return;
    if (!rec) rec.reset(LoadRecFromDb(other.def, n));
    auto* def = dynamic_cast<AItemDefItem*>(rec.get());
    if (!def) {
      unreadable.note(other.table, n);
      return;
    }
    VisitSubRecTypes(def, [&](uint32_t sub, int) {
      if (isDefinition(sub)) take(sub);
      return sub;
    });
    if (const unsigned long existing = MatchingType(general, def, copiedDefs)) {
      map.addMapping(static_cast<uint32_t>(n), static_cast<uint32_t>(existing), 0);
      copiedDefs[n] = existing;
      return;
    }
    std::vector<std::pair<int, unsigned long>> unknown;
    VisitSubRecTypes(def, [&](uint32_t sub, int field) -> uint32_t {
      const auto copied = copiedDefs.find(sub);
      if (copied != copiedDefs.end()) return static_cast<uint32_t>(copied->second);
      if (started.count(sub)) unknown.emplace_back(field, sub);
      return sub;
    });
    const unsigned newNum = SaveCopy(general, rec.get(), n, addIcons, map, writeFailed);
    if (newNum == 0) return;
    copiedDefs[n] = newNum;
    for (const auto& [field, sub] : unknown) later.push_back({{newNum, field}, sub});
  }

  // The fields whose sub-record types came across after their definitions.
  void finish() {
    for (const auto& [at, sub] : later) {
      const auto copied = copiedDefs.find(sub);
      std::unique_ptr<KLVItem> rec(general->getItem(at.first, nullptr, 0, 0));
      if (copied == copiedDefs.end() || !rec) continue;
      VisitSubRecTypes(rec.get(), [&](uint32_t type, int field) {
        return field == at.second ? static_cast<uint32_t>(copied->second) : type;
      });
      int saved = RC_OK;
      SaveRecToDb(general, rec.get(), 0, saved);
      writeFailed = writeFailed || saved == RC_WRITE_FAILED;
    }
  }
};

// The last batch made safe: RC_WRITE_FAILED when it or an earlier one could
// not be, or a save could not write.
int BulkEnd(KLVBulkWrites& bulk, bool writeFailed) {
  const int rc = bulk.flush();
  return rc == RC_OK && (writeFailed || KLVBulkWrites::anyLost()) ? RC_WRITE_FAILED : rc;
}

struct MapHolder {
  KLVRecMap map;
  MapHolder() { map.create(100); }
  ~MapHolder() { map.release(); }
};
}  // namespace

bool CopyRequiredDatabase(const KLVString& target) {
  if (!KLVFileName("system/required.db").doesFileExist()) return false;
  // The companion files are named from the stem, as the engine looks for them.
  KLVString bodies = target, indexes = target;
  if (ReplaceFileExtension(bodies, ".dbv") != RC_OK || ReplaceFileExtension(indexes, ".dbi") != RC_OK) return false;
  const struct { const char* source; KLVString dest; } copies[] = {
      {"system/required.db", target}, {"system/required.dbv", bodies}, {"system/required.dbi", indexes}};
  for (const auto& c : copies) {
    // Only the record file must be there; the others count as copied when missing.
    if (c.dest != target && !KLVFileName(c.source).doesFileExist()) continue;
    if (!CopyOneFile(c.source, c.dest.c_str(), 0)) return false;
  }
  return true;
}

bool IsItemDatabaseSound(const KLVString& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  KLVString body = file;
  if (ReplaceFileExtension(body, ".dbv") != RC_OK || !fs::is_regular_file(file.c_str(), ec) ||
      !fs::is_regular_file(body.c_str(), ec))
    return false;
  const auto slots = fs::file_size(file.c_str(), ec);
  if (ec) return false;
  const auto bodies = fs::file_size(body.c_str(), ec);
  if (ec || bodies < KLVDB_HEADER_SIZE || slots < KLVDB_HEADER_SIZE ||
      (slots - KLVDB_HEADER_SIZE) % KLVVDB_SLOT_SIZE != 0)
    return false;
  std::ifstream in(file.c_str(), std::ios::binary);
  unsigned char header[KLVDB_HEADER_SIZE] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != 1 || header[1] || header[2] ||
      header[3])
    return false;
  // Every record that is not deleted must find its body inside the body file.
  unsigned char slot[KLVVDB_SLOT_SIZE];
  while (in.read(reinterpret_cast<char*>(slot), sizeof slot)) {
    if (KLVSlot::status(slot) & RECFLAG_DELETED) continue;
    const uint64_t offset = KLVSlot::offset(slot), length = KLVSlot::length(slot);
    if (length && (offset < KLVDB_HEADER_SIZE || offset + length > bodies)) return false;
  }
  return in.eof();
}

bool IsItemDatabaseFile(const KLVString& file) {
  std::ifstream in(file.c_str(), std::ios::binary);
  unsigned char header[4] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  if (header[0] != 1 || header[1] != 0 || header[2] != 0 || header[3] != 0) return false;
  KLVString body = file;
  if (ReplaceFileExtension(body, ".dbv") != RC_OK) return false;
  return KLVFileName(body).doesFileExist() != 0;
}

int ImportFromDbFile(KLVModule* module, KLVString file, int type, int addIcons, int importDefinitions,
                     int importViews, int importRecords, unsigned long* dropped) {
  if (dropped) *dropped = 0;
  if (!IsItemDatabaseFile(file)) {
    KLVMsg::userMsg(KLVString("The file '") + file + "' is not a Quorvale database.  Nothing was imported.",
                    KLVStyle::failure, Owner(module));
    return RC_FAILED;
  }
  KLVItemDef* general = GeneralDef();
  if (!general) return RC_FAILED;
  // The import only reads the other file: it opens it for reading.
  KLVBulkWrites bulk;
  OtherDb other;
  other.table = new KLVVDb(file.c_str(), KLVFile::openSharedRead);
  other.def = ConstructFolderItemDef(module, GENERAL_ITEM_TYPE, other.table, "", file);
  MapHolder holder;
  KLVRecMap& map = holder.map;
  Selection selection{static_cast<unsigned long>(type < 0 ? 0 : type), importDefinitions, importViews,
                      importRecords, {}};
  Unreadable unreadable;
  std::map<unsigned long, unsigned long> copiedDefs;   // old to new definition numbers
  std::vector<unsigned long> retyped;                  // new numbers saved with the other database's type
  DefinitionImport definitions{general, other, map, copiedDefs, unreadable, addIcons, false, {}, {}};
  bool writeFailed = false;
  // Records 1 to 56 are the required records that every item database has.
  const unsigned long last = other.def->numRecs();
  for (unsigned long n = 57; n <= last; ++n) {
    unsigned long recType = 0;
    if (other.table->getTypeWithoutLoading(n, recType) != RC_OK || !selection.mayTake(recType)) continue;
    // A sub-record type came along with the first definition that uses it.
    if (recType == ITEMDEF_ITEM_TYPE && definitions.started.count(n)) continue;
    // A user type's records are read through the copy of their definition when
    // it came across: its number here may name another type, or none.
    const auto copied = copiedDefs.find(recType);
    KLVItemDef* copiedDef = copied != copiedDefs.end()
                                ? dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(copied->second, 0))
                                : nullptr;
    std::unique_ptr<KLVItem> rec(copiedDef ? LoadAs(copiedDef, other.table, n) : LoadRecFromDb(other.def, n));
    if (!rec) {
      unreadable.note(other.table, n);
      continue;
    }
    if (!selection.takes(rec.get(), recType)) continue;
    if (recType == ITEMDEF_ITEM_TYPE) {
      definitions.take(n, std::move(rec));
      // The views of the sub-record types that came along follow them.
      selection.alongside.insert(definitions.started.begin(), definitions.started.end());
      continue;
    }
    // Saved with its type here when that is known by now, so that a batch made
    // safe holds records of their own types; the others are retyped once
    // every definition came across.
    const bool typeKnown = IsSystemItemType(recType) || copied != copiedDefs.end();
    if (copied != copiedDefs.end()) rec->recordType.value = static_cast<int32_t>(copied->second);
    const unsigned newNum = SaveCopy(general, rec.get(), n, addIcons, map, writeFailed);
    if (newNum == 0) continue;
    if (!typeKnown) retyped.push_back(newNum);
  }
  definitions.finish();
  writeFailed = writeFailed || definitions.writeFailed;
  for (unsigned long n : retyped) map.convertTypeWithoutLoading(general, n);
  KLVUnmappedReferences unmapped(map, other.table, dynamic_cast<KLVVDb*>(general->db));
  ConvertRecNumsInDb(&map, general, 0, 0, [&unmapped, &map](KLVRec* rec) {
    const bool dropped = unmapped.drop(rec) != 0;
    // The sub-record types of a copied definition follow the map already.
    const bool followed = VisitDefinitionRefs(rec, [&map](uint32_t value, KLVDefRef kind, int) {
      if (kind == KLVDefRef::subRecType) return value;
      return kind == KLVDefRef::listedType && IsSystemItemType(value) ? value : map.lookup(value);
    });
    return dropped || followed;
  });
  if (dropped) *dropped = unmapped.dropped();
  // Safe before the user hears of it; a batch that could not be made safe fails the import.
  const int rc = BulkEnd(bulk, writeFailed);
  if (unreadable.count)
    KLVMsg::userMsg(KLVString(IString(unreadable.count)) + " record(s) of the import file, the first Record #" +
                        IString(unreadable.first) + ", could not be read and were not imported.",
                    KLVStyle::failure, Owner(module));
  return rc;
}

int ExportToDbFile(KLVModule* module, KLVString file, int type, int exportDefinition, int exportViews,
                   int exportRecords, unsigned long* dropped) {
  if (dropped) *dropped = 0;
  KLVString target = file;
  if (ReplaceFileExtension(target, ".db") != RC_OK || !CopyRequiredDatabase(target)) {
    KLVMsg::userMsg(copyMessage, KLVStyle::failure, Owner(module));
    return RC_FAILED;
  }
  KLVItemDef* general = GeneralDef();
  if (!general) return RC_FAILED;
  // The records go where the required files were copied to.
  KLVBulkWrites bulk;
  OtherDb other;
  other.def = ConstructFolderItemDef(module, GENERAL_ITEM_TYPE, nullptr, "", target);
  MapHolder holder;
  KLVRecMap& map = holder.map;
  Selection selection{static_cast<unsigned long>(type < 0 ? 0 : type), exportDefinition, exportViews,
                      exportRecords, {}};
  // A type goes with the definitions of its sub-records, or the copy has none for them.
  if (selection.type && exportDefinition) selection.alongside = SubRecTypesOf(general, selection.type);
  bool writeFailed = false;
  for (KLVItem* rec = general->getItem(firstItem, nullptr, nullptr, 0, 0); rec;
       rec = general->getItem(nextItem, rec, nullptr, 1, 0)) {
    if (!selection.takes(rec, rec->recType())) continue;
    int saved = RC_OK;
    const unsigned newNum = SaveRecToDb(other.def, rec, 1, saved);
    writeFailed = writeFailed || saved == RC_WRITE_FAILED;
    if (newNum) map.addMapping(static_cast<uint32_t>(rec->recNum), newNum, 1);
  }
  KLVUnmappedReferences unmapped(map, dynamic_cast<KLVVDb*>(general->db), dynamic_cast<KLVVDb*>(other.def->db));
  ConvertRecNumsInDb(&map, other.def, 1, 1, [&unmapped](KLVRec* rec) { return unmapped.drop(rec) != 0; });
  if (dropped) *dropped = unmapped.dropped();
  return BulkEnd(bulk, writeFailed);
}
