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

// The import of the other database: its definitions first, each after the
// sub-record types it uses (the copy names the numbers those have here, so
// that the records read through it find their sub-records' definitions; a
// definition that this database has already is mapped onto it), then its other
// records in their order. Each copy is converted as it is saved, so that every
// batch made safe holds records whose references name records here: a record
// that came across already by its number here, one that is still to come not
// yet (the copy is converted anew from its original once every record came),
// one that is not copied not at all.
struct Import {
  Import(KLVItemDef* general, OtherDb& other, KLVRecMap& map, Selection& selection, KLVUnmappedReferences& unmapped,
         int addIcons)
      : general(general), other(other), map(map), selection(selection), unmapped(unmapped), addIcons(addIcons),
        last(other.def->numRecs()) {}

  KLVItemDef* general;
  OtherDb& other;
  KLVRecMap& map;
  Selection& selection;
  KLVUnmappedReferences& unmapped;
  int addIcons;
  unsigned long last;
  Unreadable unreadable;
  std::map<unsigned long, unsigned long> copiedDefs;   // old to new definition numbers
  std::set<unsigned long> started;
  bool definitionsDone = false;
  unsigned long from = 57;   // the first record still to come
  bool writeFailed = false;
  struct Waiting {
    unsigned long oldNum, newNum, counted;
  };
  std::vector<Waiting> waiting;   // copies with references to records still to come

  unsigned long typeOf(unsigned long n) const {
    unsigned long recType = 0;
    return n >= 57 && n <= last && other.table->getTypeWithoutLoading(n, recType) == RC_OK ? recType : 0;
  }
  bool isDefinition(unsigned long n) const { return typeOf(n) == ITEMDEF_ITEM_TYPE; }
  // Whether record n of the other database may still come across.
  bool coming(unsigned long n) const {
    if (n < from) return false;
    const unsigned long recType = typeOf(n);
    if (recType == ITEMDEF_ITEM_TYPE) return !definitionsDone && selection.mayTake(recType);
    return recType && selection.mayTake(recType);
  }

  // Record n of the other database as it is copied: a definition with the
  // numbers its sub-record types have here (so far), a record of a copied type
  // read through the copy and of its type here. Null when it cannot be read.
  std::unique_ptr<KLVItem> read(unsigned long n, std::vector<std::pair<int, unsigned long>>* unknown = nullptr) {
    const unsigned long recType = typeOf(n);
    const auto copied = copiedDefs.find(recType);
    KLVItemDef* copiedDef = copied != copiedDefs.end()
                                ? dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(copied->second, 0))
                                : nullptr;
    std::unique_ptr<KLVItem> rec(copiedDef ? LoadAs(copiedDef, other.table, n) : LoadRecFromDb(other.def, n));
    if (!rec) return nullptr;
    if (copiedDef) rec->recordType.value = static_cast<int32_t>(copied->second);
    if (recType == ITEMDEF_ITEM_TYPE) subRecTypes(rec.get(), unknown);
    return rec;
  }
  void subRecTypes(KLVItem* def, std::vector<std::pair<int, unsigned long>>* unknown) {
    VisitSubRecTypes(def, [&](uint32_t sub, int field) -> uint32_t {
      const auto copied = copiedDefs.find(sub);
      if (copied != copiedDefs.end()) return static_cast<uint32_t>(copied->second);
      if (unknown && started.count(sub)) unknown->emplace_back(field, sub);
      return sub;
    });
  }

  // The references of rec, a copy not yet saved, converted by the map so far
  // (waiting ones left out with waits); the drops counted.
  unsigned long convert(KLVItem* rec, bool waits, bool& waited) {
    if (waits) unmapped.setComing([this](unsigned long n) { return coming(n); });
    else unmapped.setComing(nullptr);
    const unsigned long counted = unmapped.drop(rec);
    waited = unmapped.waited();
    KLVRecMap_convertRecNums(&map, rec);
    // A copied definition's sub-record types follow the map already.
    VisitDefinitionRefs(rec, [this](uint32_t value, KLVDefRef kind, int) {
      if (kind == KLVDefRef::subRecType) return value;
      return kind == KLVDefRef::listedType ? MapRecType(map, value) : map.lookup(value);
    });
    return counted;
  }

  // rec, record n of the other database, converted and saved here as a new
  // record; noted to be converted anew when a reference waits.
  unsigned save(KLVItem* rec, unsigned long n, bool waits = false) {
    bool waited = false;
    const unsigned long counted = convert(rec, true, waited);
    const unsigned newNum = SaveCopy(general, rec, n, addIcons, map, writeFailed);
    if (newNum && (waited || waits)) waiting.push_back({n, newNum, counted});
    return newNum;
  }

  // Definition n of the other database, with the sub-record types it uses,
  // once; rec when it was read already.
  void take(unsigned long n, std::unique_ptr<KLVItem> rec = nullptr) {
    if (!started.insert(n).second) return;
    if (!rec) rec = read(n);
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
    // A sub-record type that comes across only after it (one that uses this
    // type in turn) is named once the copy is converted anew.
    std::vector<std::pair<int, unsigned long>> unknown;
    subRecTypes(def, &unknown);
    const unsigned newNum = save(def, n, !unknown.empty());
    if (newNum) copiedDefs[n] = newNum;
  }

  void run() {
    for (unsigned long n = 57; n <= last; ++n) {
      const unsigned long recType = typeOf(n);
      if (recType != ITEMDEF_ITEM_TYPE || !selection.mayTake(recType) || started.count(n)) continue;
      std::unique_ptr<KLVItem> rec(read(n));
      if (!rec) unreadable.note(other.table, n);
      else if (selection.takes(rec.get(), recType)) take(n, std::move(rec));
    }
    definitionsDone = true;
    // The views of the sub-record types that came along follow them.
    selection.alongside.insert(started.begin(), started.end());
    for (unsigned long n = 57; n <= last; ++n) {
      const unsigned long recType = typeOf(n);
      if (!recType || recType == ITEMDEF_ITEM_TYPE || !selection.mayTake(recType)) continue;
      from = n;
      std::unique_ptr<KLVItem> rec(read(n));
      if (!rec) {
        unreadable.note(other.table, n);
        continue;
      }
      if (selection.takes(rec.get(), recType)) save(rec.get(), n);
    }
    from = last + 1;
    // Every record came across: the copies that wait are converted anew from
    // their originals, and saved in their places.
    for (const Waiting& w : waiting) {
      std::unique_ptr<KLVItem> rec(read(w.oldNum));
      if (!rec) continue;
      unmapped.uncount(w.counted);
      bool waited = false;
      convert(rec.get(), false, waited);
      rec->recNum = w.newNum;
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

// Views are copied as they are stored: not linked with the definitions they
// are read and saved through, which are those of the database they come from.
struct UnlinkedViews {
  int kept = AItemViewItem::disableAutoLink;
  UnlinkedViews() { AItemViewItem::disableAutoLink = 1; }
  ~UnlinkedViews() { AItemViewItem::disableAutoLink = kept; }
  UnlinkedViews(const UnlinkedViews&) = delete;
  UnlinkedViews& operator=(const UnlinkedViews&) = delete;
};

struct MapHolder {
  KLVRecMap map;
  MapHolder() { map.create(100); }
  ~MapHolder() { map.release(); }
};
// The files of an export: the target's, and those the export is made in
// beside them (the target's name with ".part" before its extension), each a
// record file with its bodies, indexes, journal and change counters.
struct ExportFiles {
  explicit ExportFiles(const KLVString& target) : target(target), made(PartName(target)) {}
  KLVString target, made;

  static KLVString PartName(const KLVString& target) {
    const std::string name = target.std();
    return KLVString((name.size() > 3 ? name.substr(0, name.size() - 3) : name) + ".part.db");
  }
  static std::vector<std::string> Companions(const KLVString& db) {
    std::vector<std::string> out{db.std()};
    for (const char* ext : {".dbv", ".dbi", ".dbj", ".dbc"}) {
      KLVString other = db;
      if (ReplaceFileExtension(other, ext) == RC_OK) out.push_back(other.std());
    }
    return out;
  }
  void removeMade() const {
    std::error_code ec;
    for (const std::string& f : Companions(made)) std::filesystem::remove(f, ec);
  }
  // The made files under the target's names, the record file last: until it is
  // there the target is no database; an earlier one's record file, journal and
  // counters go first, so that none of them is read with the new files. The
  // made journal is empty by now, its counters of no use to anybody.
  bool takeTargetName() const {
    namespace fs = std::filesystem;
    const std::vector<std::string> from = Companions(made), to = Companions(target);
    if (from.size() != 5 || to.size() != 5) return false;
    std::error_code ec;
    for (size_t i : {size_t(0), size_t(3), size_t(4)}) {
      fs::remove(to[i], ec);
      if (ec) return false;
    }
    for (size_t i : {size_t(1), size_t(2), size_t(0)}) {
      if (!fs::exists(from[i], ec)) continue;
      fs::rename(from[i], to[i], ec);
      if (ec) return false;
    }
    fs::remove(from[3], ec);
    fs::remove(from[4], ec);
    return true;
  }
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
  UnlinkedViews unlinked;
  // The import only reads the other file: it opens it for reading.
  KLVBulkWrites bulk;
  OtherDb other;
  other.table = new KLVVDb(file.c_str(), KLVFile::openSharedRead);
  other.def = ConstructFolderItemDef(module, GENERAL_ITEM_TYPE, other.table, "", file);
  MapHolder holder;
  Selection selection{static_cast<unsigned long>(type < 0 ? 0 : type), importDefinitions, importViews,
                      importRecords, {}};
  KLVUnmappedReferences unmapped(holder.map, other.table, dynamic_cast<KLVVDb*>(general->db));
  // Records 1 to 56 are the required records that every item database has.
  Import import(general, other, holder.map, selection, unmapped, addIcons);
  import.run();
  if (dropped) *dropped = unmapped.dropped();
  // Safe before the user hears of it; a batch that could not be made safe fails the import.
  const int rc = BulkEnd(bulk, import.writeFailed);
  if (import.unreadable.count)
    KLVMsg::userMsg(KLVString(IString(import.unreadable.count)) + " record(s) of the import file, the first Record #" +
                        IString(import.unreadable.first) + ", could not be read and were not imported.",
                    KLVStyle::failure, Owner(module));
  return rc;
}

int ExportToDbFile(KLVModule* module, KLVString file, int type, int exportDefinition, int exportViews,
                   int exportRecords, unsigned long* dropped) {
  if (dropped) *dropped = 0;
  KLVString target = file;
  if (ReplaceFileExtension(target, ".db") != RC_OK) {
    KLVMsg::userMsg(copyMessage, KLVStyle::failure, Owner(module));
    return RC_FAILED;
  }
  // The export is made under a name of its own and takes the target's name only
  // once it is whole and converted: a job killed on the way leaves no database
  // there that names records by the numbers of this one.
  const ExportFiles files(target);
  files.removeMade();
  if (!CopyRequiredDatabase(files.made)) {
    files.removeMade();
    KLVMsg::userMsg(copyMessage, KLVStyle::failure, Owner(module));
    return RC_FAILED;
  }
  KLVItemDef* general = GeneralDef();
  if (!general) return RC_FAILED;
  int rc = RC_OK;
  {
    UnlinkedViews unlinked;
    KLVBulkWrites bulk;
    OtherDb other;
    other.def = ConstructFolderItemDef(module, GENERAL_ITEM_TYPE, nullptr, "", files.made);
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
    rc = BulkEnd(bulk, writeFailed);
    // The other database closes here: its files are written and its journal emptied.
  }
  if (rc == RC_OK && !files.takeTargetName()) rc = RC_WRITE_FAILED;
  if (rc != RC_OK) files.removeMade();
  return rc;
}
