// Record-number and record-type maps, and links between records. The maps are
// built here and handed to the import/export library's conversions.
#include <memory>
#include "item.h"
#include "klvprog.h"
#include "klvrecfuncs.h"
#include "klvrecmap.h"
#include "klvvdb.h"
#include "klvrexxfunctions.h"
#include "klvrexxglobals.h"

namespace {
constexpr unsigned long notEnoughMemory = 1105;

void NoMemory() { KLVMsg::userMsg(notEnoughMemory, KLVStyle::failure, nullptr); }

// Arguments 1 to count as numbers of the maps: false after the message of one
// that is no number; refused (negative) when refuse is set.
bool Counts(RexxCall& c, ULONG count, long* values, bool& refuse) {
  refuse = false;
  for (ULONG k = 1; k <= count; ++k) {
    if (!c.number(k, values[k - 1])) return false;
    if (values[k - 1] < 0) refuse = true;
  }
  return true;
}


// Where a conversion works: the run's input or output database, or null after
// the message while the one the script named could not be opened (never the
// item database in its place).
KLVItemDef* Side(RexxGlobals& g, int output, const KLVString& function) {
  if (KLVItemDef* def = RunItemDb(&g, output)) return def;
  KLVMsg::userMsg(KLVString("Error in ") + function + ".  The " + (output ? "output" : "input") +
                      " database is not open.",
                  KLVStyle::failure, nullptr);
  return nullptr;
}

// Replaces the map in place by a new one of size n; the old one stays when the
// new one cannot be had.
template <class Map>
void Init(Map*& member, long n) {
  auto map = std::make_unique<Map>();
  map->create(static_cast<uint32_t>(n));
  if (!map->table) {
    NoMemory();
    return;
  }
  if (member) member->release();
  delete member;
  member = map.release();
}

}  // namespace

REXX_FUNCTION(InitRecMap) {
  static const RexxRule rule{1, false, 1, true};
  return RunRexxFunction("InitRecMap", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long n[1];
    bool negative;
    if (!Counts(c, 1, n, negative)) return 0;
    if (negative) return REXX_REFUSED;
    Init(g.recMap, n[0]);
    return 0;
  });
}

REXX_FUNCTION(AddRecMapping) {
  static const RexxRule rule{2, false, 3, true};
  return RunRexxFunction("AddRecMapping", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long n[2];
    bool negative;
    if (!Counts(c, 2, n, negative)) return 0;
    if (negative || !g.recMap) return REXX_REFUSED;
    const bool check = !(c.has(3) && SameNoCase(c.arg(3), "DontAddToCheckList"));
    if (!g.recMap->addMapping(static_cast<uint32_t>(n[0]), static_cast<uint32_t>(n[1]), check ? 1 : 0)) NoMemory();
    return 0;
  });
}

REXX_FUNCTION(ConvertRecNumsUsingRecMap) {
  static const RexxRule rule{0, false, 0, true};
  return RunRexxFunction("ConvertRecNumsUsingRecMap", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals& g) -> APIRET {
                           KLVItemDef* def = Side(g, 1, c.name);
                           if (!def) return 0;
                           if (!g.recMap) return REXX_REFUSED;
                           g.recMap->convertRecNums(def, 1, 0);
                           return 0;
                         });
}

REXX_FUNCTION(SetSkipListForRecMap) {
  static const RexxRule rule{1, false, 1, true};
  return RunRexxFunction("SetSkipListForRecMap", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals& g) -> APIRET {
                           long n[1];
                           bool negative;
                           if (!Counts(c, 1, n, negative)) return 0;
                           if (negative || !g.recMap) return REXX_REFUSED;
                           g.recMap->skipType = static_cast<uint32_t>(n[0]);
                           return 0;
                         });
}

REXX_FUNCTION(ConvertRecsToNewType) {
  static const RexxRule rule{2, false, 2, true};
  return RunRexxFunction("ConvertRecsToNewType", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long n[2];
    bool negative;
    if (!Counts(c, 2, n, negative)) return 0;
    if (negative) return REXX_REFUSED;
    KLVItemDef* def = Side(g, 1, c.name);
    auto* vdb = def ? dynamic_cast<KLVVDb*>(def->db) : nullptr;
    if (!def) return 0;
    if (!vdb) return REXX_REFUSED;
    const auto from = static_cast<unsigned long>(n[0]), to = static_cast<unsigned long>(n[1]);
    for (unsigned long recNum = 1; recNum <= def->numRecs(); ++recNum) {
      unsigned long type = 0;
      int rc = vdb->getTypeWithoutLoading(recNum, type);
      if (rc == RC_OK && type == from) rc = vdb->saveTypeOnly(recNum, to, def->prototypeRec);
      if (rc != RC_OK) {
        // A database that fails here would fail again for every record.
        KLVMsg::userMsg(KLVString("Error in ConvertRecsToNewType.  The record type of record #") + IString(recNum) +
                            " can not be read or written.",
                        KLVStyle::failure, nullptr);
        break;
      }
    }
    return 0;
  });
}

REXX_FUNCTION(InitRecTypeMap) {
  static const RexxRule rule{1, false, 1, true};
  return RunRexxFunction("InitRecTypeMap", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long n[1];
    bool negative;
    if (!Counts(c, 1, n, negative)) return 0;
    if (negative) return REXX_REFUSED;
    Init(g.recTypeMap, n[0]);
    return 0;
  });
}

REXX_FUNCTION(AddRecTypeMapping) {
  static const RexxRule rule{2, false, 2, true};
  return RunRexxFunction("AddRecTypeMapping", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long n[2];
    bool negative;
    if (!Counts(c, 2, n, negative)) return 0;
    if (negative || !g.recTypeMap) return REXX_REFUSED;
    if (!g.recTypeMap->addMapping(static_cast<uint32_t>(n[0]), static_cast<uint32_t>(n[1]))) NoMemory();
    return 0;
  });
}

REXX_FUNCTION(ConvertRecTypesUsingMap) {
  static const RexxRule rule{0, false, 1, true};
  return RunRexxFunction("ConvertRecTypesUsingMap", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals& g) -> APIRET {
                           // The option counts only as the one argument.
                           const bool input = c.argc == 1 && SameNoCase(c.arg(1), "In");
                           KLVItemDef* def = Side(g, input ? 0 : 1, c.name);
                           if (!def) return 0;
                           if (!g.recTypeMap) return REXX_REFUSED;
                           g.recTypeMap->convertRecTypes(def, g.status);
                           return 0;
                         });
}

REXX_FUNCTION(AddLink) {
  static const RexxRule rule{1, false, 3, true};
  return RunRexxFunction("AddLink", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long recNum = 0;
    if (!c.number(1, recNum)) return 0;
    const bool thisRecOnly = c.has(2) && SameNoCase(c.arg(2), "ThisRecOnly");
    KLVString slot = "Cur";
    if (c.has(2) && !thisRecOnly) slot = c.arg(2);
    if (c.has(3)) slot = c.arg(3);
    // No record 0 exists to link to, and an empty slot has no link list.
    auto* item = dynamic_cast<KLVItem*>(g.GetRexxRec(slot));
    if (recNum <= 0 || !item) return REXX_REFUSED;
    // The link list reports a link to the record itself.
    item->addLink(static_cast<unsigned long>(recNum), thisRecOnly ? 0 : 1, "", 0);
    return 0;
  });
}
