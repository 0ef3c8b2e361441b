// Codes, action types and file types into "Code Type", "Action Type" and
// "File Type" items, with the tables from their Fernwick numbers.
#include <cstring>
#include <memory>
#include "action.h"
#include "code.h"
#include "item.h"
#include "klvcp850.h"
#include "klvdate.h"
#include "klvfwconvert.h"
#include "klvfwdataset.h"
#include "klvfwearlier.h"
#include "klvfwoptions.h"
#include "klvtime.h"
#include "klvtypes.h"

namespace {
KLVItemDef* Definition(unsigned long type) {
  return type ? dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)) : nullptr;
}

// A new item of the definition, its two texts set, saved: its record number
// (0 when it could not be made or saved). The item an earlier import made with
// the same texts is taken instead.
unsigned long SaveNamedItem(KLVItemDef* def, unsigned char flags, const KLVString& first, const KLVString& second,
                            FwEarlierItems& earlier) {
  std::unique_ptr<KLVItem> item(def ? def->getItem(newItem, nullptr, nullptr, 0, 0) : nullptr);
  if (!item) return 0;
  item->flags = flags;
  FwSetText(item.get(), 1, first);
  FwSetText(item.get(), 2, second);
  if (unsigned long before = earlier.take(item.get())) return before;
  return item->save() == RC_OK ? item->recNum : 0;
}

// Every live record of the fixed-slot table into an item of the type.
void ConvertNamedTable(KLVRec* through, unsigned long type, unsigned long& count, std::vector<unsigned long>& map) {
  count = through ? through->numRecs() : 0;
  map.assign(count + 1, 0);
  KLVItemDef* def = Definition(type);
  if (!through || !def) return;
  FwEarlierItems earlier(type, 1, 2);
  KLVRec* rec = through->newRec(DBCMD_FIRST, 0, nullptr, DBFLAG_KEEP_PASSED, nullptr, 0);
  while (rec) {
    auto* named = dynamic_cast<AFwNamedRec*>(rec);
    if (named && rec->recNum >= 1 && rec->recNum <= count)
      map[rec->recNum] = SaveNamedItem(def, rec->flags, named->name, named->description, earlier);
    KLVRec* next = through->newRec(DBCMD_NEXT, 0, rec, DBFLAG_KEEP_PASSED, nullptr, 0);
    delete rec;
    rec = next;
  }
}
}  // namespace

void FwSetText(KLVRec* rec, unsigned long field, const KLVString& cp850) {
  KLVString text = FwToUtf8(cp850);
  rec->setField(field, text);
}

void FwSetNumber(KLVRec* rec, unsigned long field, long value) {
  KLVInt number(value, 32, 1, 0);
  rec->setField(field, number);
}

void FwSetCode(KLVRec* rec, unsigned long field, uint16_t code) {
  if (field < 1 || field > static_cast<unsigned long>(rec->numFields())) return;
  void* data = rec->fieldData(field);
  if (!data) return;
  switch (rec->fieldInfo[field].type) {
    case FIELD_TYPE_DATE: static_cast<KLVDate*>(data)->code = code; break;
    case FIELD_TYPE_TIME: static_cast<KLVTime*>(data)->code = code; break;
    default: break;
  }
}

int ConvertFwCodes() {
  FwDataSet& d = FwData();
  ConvertNamedTable(d.codes, d.CodeDefinitionType, d.NumCodes, d.CodeMap);
  return RC_OK;
}

int ConvertFwActionTypes() {
  FwDataSet& d = FwData();
  ConvertNamedTable(d.actions, d.ActionDefinitionType, d.NumActions, d.ActionTypeMap);
  return RC_OK;
}

int ConvertFwFileTypes() {
  FwDataSet& d = FwData();
  d.NumFiles = FW_FILE_TYPES;
  d.FileTypeMap.assign(d.NumFiles + 1, 0);
  KLVItemDef* def = Definition(d.FileDefinitionType);
  if (!def || !d.options) return RC_OK;
  FwEarlierItems earlier(d.FileDefinitionType, 1, 2);
  for (unsigned long i = 1; i <= d.NumFiles; ++i) {
    const AContactFileType& t = d.options->fileTypes[i - 1];
    // Only the exact default text marks an unused type.
    if (std::strcmp(t.name.c_str(), "<Not Set>") == 0) continue;
    d.FileTypeMap[i] = SaveNamedItem(def, 0, t.name, t.program, earlier);
  }
  return RC_OK;
}
