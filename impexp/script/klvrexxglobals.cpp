// The run state of the built-in script functions and its slot rules.
#include "klvrexxglobals.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "folder.h"
#include "item.h"
#include "klvprog.h"
#include "klvrecmap.h"

namespace {
// A null b counts as empty text, so a null name matches only an entry whose own name is empty.
bool SameName(const KLVString& a, const char* b) { return IText::compareNoCase(a.std(), b ? b : "") == 0; }

// The array holding rec when rec is one of its live entries, else null.
KLVRecArray* HoldingArray(KLVRec* rec) {
  auto* sub = dynamic_cast<KLVSubRec*>(rec);
  // A plain record, a sub-record tied to no array and one numbered 0 are ruled out before any
  // search.
  if (!sub || !sub->ownerArray || rec->recNum == 0) return nullptr;
  KLVRecArray* array = sub->ownerArray;
  // Entries count from 1, and the match is by pointer, not by number: another object with the same
  // number does not count as held.
  for (int i = 1; i <= array->numItems; ++i)
    if (array->item(i) == rec) return array;
  return nullptr;
}

bool OwnedBy(KLVRec* sub, KLVRec* owner) {
  auto* s = dynamic_cast<KLVSubRec*>(sub);
  return s && owner && s->ownerArray && s->ownerArray->parentRec == owner;
}
}  // namespace

void ReleaseRexxRec(KLVRec* rec) {
  // A blank stand-in for a deleted sub-record carries a number but no array holds it.
  if (rec && !(rec->isSubRec() && HoldingArray(rec))) delete rec;
}

bool ScriptCheck(bool ok, int line, const char* source, const char* expression) {
  if (ok) return true;
  KLVMsg::userMsg(IString("Assertion Error.\nLine ") + IString(line) + "\nFile " + source + "\nExpression " +
                      expression,
                  KLVStyle::failure, nullptr);
  return false;
}

// Reading stops at the first character that is no digit, so "12abc" gives 12. The clamp makes the
// result the same where long has 64 bits: "3000000000" gives 2147483647.
long DecimalValue(const KLVString& text) {
  long value = std::strtol(text.c_str(), nullptr, 10);
  return std::clamp(value, static_cast<long>(INT32_MIN), static_cast<long>(INT32_MAX));
}

RexxColumn::RexxColumn(unsigned long fieldNum, unsigned long subFieldNum, unsigned long subRecPos,
                       KLVString columnName, KLVString variableName)
    : columnName(columnName), variableName(variableName), fieldNum(fieldNum), subFieldNum(subFieldNum),
      subRecPos(subRecPos) {
  // The parameter hides the member of the same name, hence this->. "Zip/Postal Code" becomes
  // "ZipPostalCode"; a name passed in is kept as it is.
  if (this->variableName.isEmpty()) {
    std::string name = columnName.std();
    std::erase_if(name, [](char c) { return c == ' ' || c == '-' || c == '/'; });
    this->variableName = name;
  }
}

RexxGlobals::RexxGlobals(IWindow* ownerWindow, KLVSearch* search)
    : ownerWindow(ownerWindow), defaultType(0), search(search) {
  // The cast also yields null for a null search, so without a search by item type the default
  // stays 0.
  if (auto* typed = dynamic_cast<KLVItemTypeSearch*>(search)) defaultType = typed->recType;
}

RexxGlobals::~RexxGlobals() {
  columnList.clear();
  // Sub-records go before the records: the release looks into the owner's array, which must still
  // exist then.
  ReleaseRexxRec(subRec);
  ReleaseRexxRec(prevSubRec);
  delete curRec;
  delete prevRec;
  delete tempRec;
  // One database open on both sides has one definition.
  if (inputItemDef != outputItemDef) DeleteFolderItemDef(inputItemDef);
  DeleteFolderItemDef(outputItemDef);
  if (recMap) recMap->release();
  if (recTypeMap) recTypeMap->release();
  delete recMap;
  delete recTypeMap;
}

KLVRec* RexxGlobals::GetRexxRec(const KLVString& slot) {
  if (SameName(slot, "Prev")) return prevRec;
  if (SameName(slot, "PrevSubRec")) return prevSubRec;
  if (SameName(slot, "SubRec")) return subRec;
  if (SameName(slot, "Temp")) return tempRec;
  return curRec;
}

void RexxGlobals::releaseSubRecsOf(KLVRec* owner) {
  // A sub-record may not outlive the record whose array it stands in.
  for (KLVRec** slot : {&prevSubRec, &subRec}) {
    // Tested for each slot on its own, since the two sub-records may belong to different owners.
    if (OwnedBy(*slot, owner)) {
      ReleaseRexxRec(*slot);
      *slot = nullptr;
    }
  }
}

// Takes over Rec whatever the result, so after RC_FAILED the caller must not touch it again.
int RexxGlobals::UpdateRexxRecSlots(KLVRec* Rec, const KLVString& slot) {
  const bool toSubRec = SameName(slot, "SubRec");
  if (toSubRec || SameName(slot, "PrevSubRec")) {
    if (!RXCHECK((Rec == NULL) || (Rec->isSubRec ()))) {
      ReleaseRexxRec(Rec);
      return RC_FAILED;
    }
    ReleaseRexxRec(prevSubRec);
    // With A in SubRec and B in PrevSubRec, storing C into SubRec releases B, moves A to
    // PrevSubRec and puts C in its place. Storing into PrevSubRec leaves SubRec alone.
    prevSubRec = toSubRec ? subRec : Rec;
    if (toSubRec) subRec = Rec;
    return RC_OK;
  }
  KLVRec* rec = Rec;
  if (SameName(slot, "Prev")) {
    if (prevRec) {
      releaseSubRecsOf(prevRec);
      delete prevRec;
    }
    prevRec = rec;
    return RC_OK;
  }
  if (SameName(slot, "Temp")) {
    if (tempRec) {
      releaseSubRecsOf(tempRec);
      delete tempRec;
    }
    tempRec = rec;
    return RC_OK;
  }
  // Any other slot name lands here. With A current and B previous, storing C deletes B and makes A
  // previous; a null record shifts them the same way. A's sub-records stay valid because A only
  // moves.
  if (prevRec) {
    releaseSubRecsOf(prevRec);
    delete prevRec;
  }
  prevRec = curRec;
  curRec = rec;
  return RC_OK;
}

int RexxGlobals::SetDefaultType(unsigned long type) {
  defaultType = type;
  return RC_OK;
}

int RexxGlobals::SetDefaultDelimiter(const char* text) {
  delimiter = text ? text : "";
  return RC_OK;
}

int RexxGlobals::SetDefaultQuoteChar(char quote) {
  quoteChar = quote;
  return RC_OK;
}

KLVString RexxGlobals::GetRexxVariable(const char* name) {
  for (const RexxVariable& v : variableList)
    if (SameName(v.name, name)) return v.value;
  return KLVString();
}

int RexxGlobals::GetRexxVariable(const char* name, char* buffer, unsigned int size) {
  if (!buffer || size == 0) return RC_NOT_FOUND;
  buffer[0] = '\0';
  for (const RexxVariable& v : variableList) {
    if (!SameName(v.name, name)) continue;
    // One byte is kept for the terminator: "Hello" in a buffer of 4 becomes "Hel", still with
    // RC_OK.
    size_t n = std::min<size_t>(v.value.length(), size - 1);
    std::memcpy(buffer, v.value.c_str(), n);
    buffer[n] = '\0';
    return RC_OK;
  }
  return RC_NOT_FOUND;
}

int RexxGlobals::SetRexxVariable(const char* name, const char* value) {
  return SetRexxVariable(&variableList, name ? name : "", value ? value : "");
}

int RexxGlobals::SetRexxVariable(RexxItemList* list, KLVString name, KLVString value) {
  // A known name gets the new value in place and keeps its first spelling, so repeated sets add no
  // second entry.
  for (RexxVariable& v : *list) {
    if (SameName(v.name, name.c_str())) {
      v.value = value;
      return RC_OK;
    }
  }
  list->push_back(RexxVariable{name, value});
  return RC_OK;
}
