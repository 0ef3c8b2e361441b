// KLVRecMap and KLVRecTypeMap: the old-to-new record numbers and record types of
// one copy run between item databases, and the conversions that rewrite the
// copied records by them. The REXX library KLVOOW01 fills the same structures
// for scripts and calls the conversions exported here, so the members keep
// their order and widths (pinned below).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include "klvprog.h"
#include "klvrexxglobals.h"

class KLVDb;
class KLVItem;
class KLVItemDef;
class KLVRec;
class KLVStatusWindow;
struct KLVRecMap;
struct KLVRecTypeMap;

// The exported conversions under the names the REXX library binds to; the
// member functions below call them.
extern "C" {
__attribute__((visibility("default"))) int KLVRecTypeMap_convertRecTypes(KLVRecTypeMap* map, KLVItemDef* def,
                                                                        KLVStatusWindow* status)
    __asm__("convertRecTypes__13KLVRecTypeMapFP10KLVItemDefP15KLVStatusWindow");
__attribute__((visibility("default"))) int KLVRecMap_convertRecNumsInDb(KLVRecMap* map, KLVItemDef* def, int after,
                                                                       int convertTypes)
    __asm__("convertRecNums__9KLVRecMapFP10KLVItemDefiT2");
__attribute__((visibility("default"))) int KLVRecMap_convertTypeWithoutLoading(KLVRecMap* map, KLVItemDef* def,
                                                                              unsigned long recNum)
    __asm__("convertTypeWithoutLoading__9KLVRecMapFP10KLVItemDefUl");
__attribute__((visibility("default"))) int KLVRecMap_convertRecNums(KLVRecMap* map, KLVRec* rec)
    __asm__("convertRecNums__9KLVRecMapFP6KLVRec");
}

namespace klvrecmap {
// Grows a zero-filled table of count + 1 elements of size bytes, now holding
// *have + 1, to need + 1 elements; *have becomes need. False when memory ran out
// (the table is then as it was).
inline bool Grow(void** table, uint32_t* have, uint32_t need, size_t size) {
  if (*table && need <= *have) return true;
  const size_t oldBytes = *table ? (static_cast<size_t>(*have) + 1) * size : 0;
  const size_t newBytes = (static_cast<size_t>(need) + 1) * size;
  if (RamControl(0, RAM_RESIZE, table, static_cast<unsigned int>(newBytes)) != RC_OK) return false;
  std::memset(static_cast<char*>(*table) + oldBytes, 0, newBytes - oldBytes);
  *have = need;
  return true;
}
// 0 stays 0, a value beyond the table or with a 0 entry stays, else its entry.
inline uint32_t Lookup(const int32_t* table, uint32_t max, uint32_t v) {
  if (v == 0 || v > max || !table) return v;
  return table[v] != 0 ? static_cast<uint32_t>(table[v]) : v;
}
}  // namespace klvrecmap

struct KLVRecMap {
  uint32_t max;          // highest old record number the table covers
  int32_t* table;        // max + 1 entries: the new number of old record n, 0 = none
  uint32_t len;          // highest record number the check list covers
  unsigned char* checkList;   // len + 1 bytes: 1 = record n is to be converted
  uint32_t skipType;     // records of this type are left alone; 0 = none

  // A map of size n with empty tables (RamControl, so either library may free it).
  void create(uint32_t n) {
    max = len = 0;
    table = nullptr;
    checkList = nullptr;
    skipType = 0;
    klvrecmap::Grow(reinterpret_cast<void**>(&table), &max, n, sizeof(int32_t));
    klvrecmap::Grow(reinterpret_cast<void**>(&checkList), &len, n, 1);
  }
  void release() {
    if (table) RamControl(0, RAM_FREE, reinterpret_cast<void**>(&table), 0);
    if (checkList) RamControl(0, RAM_FREE, reinterpret_cast<void**>(&checkList), 0);
    max = len = 0;
  }
  // table[oldNum] = newNum, the table grown as needed; with addToCheckList the
  // new record is marked for conversion. False when memory ran out.
  bool addMapping(uint32_t oldNum, uint32_t newNum, int addToCheckList) {
    if (!klvrecmap::Grow(reinterpret_cast<void**>(&table), &max, oldNum > max ? oldNum : max, sizeof(int32_t)))
      return false;
    table[oldNum] = static_cast<int32_t>(newNum);
    if (!addToCheckList) return true;
    if (!klvrecmap::Grow(reinterpret_cast<void**>(&checkList), &len, newNum > len ? newNum : len, 1)) return false;
    checkList[newNum] = 1;
    return true;
  }
  uint32_t lookup(uint32_t v) const { return klvrecmap::Lookup(table, max, v); }
  bool isInCheckList(uint32_t n) const {
    if (!ScriptCheck(n > 0, __LINE__, "impexp", "RecNum > 0")) return false;
    return n <= len && checkList && checkList[n] != 0;
  }

  int convertRecNums(KLVItemDef* def, int after, int convertTypes) {
    return KLVRecMap_convertRecNumsInDb(this, def, after, convertTypes);
  }
  int convertTypeWithoutLoading(KLVItemDef* def, unsigned long recNum) {
    return KLVRecMap_convertTypeWithoutLoading(this, def, recNum);
  }
  // 1 when anything in the record changed, else 0.
  int convertRecNums(KLVRec* rec) { return KLVRecMap_convertRecNums(this, rec); }
};

struct KLVRecTypeMap {
  uint32_t max;      // highest old type the table covers
  int32_t* table;    // max + 1 entries: the new type of old type t, 0 = none

  void create(uint32_t n) {
    max = 0;
    table = nullptr;
    klvrecmap::Grow(reinterpret_cast<void**>(&table), &max, n, sizeof(int32_t));
  }
  void release() {
    if (table) RamControl(0, RAM_FREE, reinterpret_cast<void**>(&table), 0);
    max = 0;
  }
  bool addMapping(uint32_t oldType, uint32_t newType) {
    if (!klvrecmap::Grow(reinterpret_cast<void**>(&table), &max, oldType > max ? oldType : max, sizeof(int32_t)))
      return false;
    table[oldType] = static_cast<int32_t>(newType);
    return true;
  }
  uint32_t lookup(uint32_t v) const { return klvrecmap::Lookup(table, max, v); }

  int convertRecTypes(KLVItemDef* def, KLVStatusWindow* status) {
    return KLVRecTypeMap_convertRecTypes(this, def, status);
  }
};

// Both libraries read and write the members directly: their places are fixed.
static_assert(offsetof(KLVRecMap, max) == 0 && offsetof(KLVRecMap, table) == 8 && offsetof(KLVRecMap, len) == 16 &&
                  offsetof(KLVRecMap, checkList) == 24 && offsetof(KLVRecMap, skipType) == 32 &&
                  sizeof(KLVRecMap) == 40,
              "KLVRecMap layout is shared with the REXX library");
static_assert(offsetof(KLVRecTypeMap, max) == 0 && offsetof(KLVRecTypeMap, table) == 8 && sizeof(KLVRecTypeMap) == 16,
              "KLVRecTypeMap layout is shared with the REXX library");
static_assert(sizeof(uint32_t) == 4 && sizeof(int32_t) == 4 && sizeof(void*) == 8, "64-bit layout");

// A record type by the map: a system type stays.
uint32_t MapRecType(const KLVRecMap& map, uint32_t type);

// KLVRecMap::convertRecNums over def's database, with a step of the caller's
// on each loaded record before its conversion, whose true has the record saved
// even when the conversion changed nothing. The exported conversion passes none.
// With convertTypes the sub-record types of a copied definition follow the map
// too, as the records' own types do.
int ConvertRecNumsInDb(KLVRecMap* map, KLVItemDef* def, int after, int convertTypes,
                       const std::function<bool(KLVRec*)>& beforeConversion);

// The sub-record type of each array field that rec, a definition record,
// defines, given in turn to visit with the field's place; a type visit
// changes is stored back. Whether any changed.
bool VisitSubRecTypes(KLVRec* rec, const std::function<uint32_t(uint32_t type, int field)>& visit);

// What a definition holds of the numbers of its database as plain integers,
// which no record-number pass follows: an array field's sub-record type, a
// record-number field's default record (of an item definition), and the type
// a select list lists (a control of a view or report).
enum class KLVDefRef { subRecType, defaultRecord, listedType };
// Each such number of rec (0s too), given in turn to visit with its kind and
// place (the field's or the control's 1-based position); a number visit
// changes is stored back. Whether any changed.
bool VisitDefinitionRefs(KLVRec* rec, const std::function<uint32_t(uint32_t value, KLVDefRef kind, int place)>& visit);
// Those numbers of rec mapped: the types as record types are (a system type
// stays), the default records as record numbers. Whether any changed.
bool ConvertDefinitionRefs(const KLVRecMap& map, KLVRec* rec);

// Saves rec, an item loaded through its definition, into dest's database: as a
// new record with asNew, else under its own number. The record's number after
// the save, 0 when the save was refused. The record keeps its own number and
// database afterwards.
unsigned SaveRecToDb(KLVItemDef* dest, KLVRec* rec, int asNew);
// The same, with the save's result in rc (0 when it went through).
unsigned SaveRecToDb(KLVItemDef* dest, KLVRec* rec, int asNew, int& rc);

// Record n of table read through the type definition typeDef, as if that
// type's records lived there (a record takes its database from its type's
// definition). Not in use, owned by the caller; null when it cannot be read.
KLVItem* LoadRecThrough(KLVItemDef* typeDef, KLVDb* table, unsigned long n);
// Record n of def's database as a record of its stored type, through that
// type's definition; null when it cannot be read.
KLVItem* LoadRecFromDb(KLVItemDef* def, unsigned long n);
