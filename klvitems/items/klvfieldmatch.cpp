/*
 * Decides whether one record satisfies an item search, and finds a sub-record by the text one of
 * its fields shows. A record runs through a chain of filters and the first miss ends the work. The
 * list matchers test a condition on the record itself directly and hand one on another record type
 * to subRecTest, which calls a matcher again for the sub-records or links of that type. Values
 * travel as void pointers beside a field type that says which class to cast to, so the two must
 * agree. Lists on one thread share a spare pointer block, passed from a list that ends to one
 * being filled.
 */
#include "klvfieldmatch.h"
#include <utility>

#include "item.h"
#include "klvdate.h"
#include "klvduration.h"
#include "klvfile.h"
#include "klvformat.h"
#include "klvint.h"
#include "klvmoney.h"
#include "klvnumber.h"
#include "klvprog.h"
#include "klvrec.h"
#include "klvtextsvc.h"
#include "klvtime.h"

namespace {

// Conditions with this record type speak of links, which subRecTest takes from an item's linkList
// and not from an array field.
constexpr unsigned long kLinkRecType = 15;

// The caller passes its own line, so the report points at the switch that met the unexpected value
// and not at this helper.
void reportFalse(int line) { pmassertFunction(line, __FILE_NAME__, "FALSE", nullptr, 1); }

int noCase(const KLVString& a, const KLVString& b) { return IText::compareNoCase(a.std(), b.std()); }

// A three-way result of comparing v with c (<0, 0, >0).
template <class T>
int threeWay(T v, T c) {
  // Comparing instead of subtracting cannot overflow, and suits unsigned codes and doubles alike.
  return v < c ? -1 : (v > c ? 1 : 0);
}

// Amounts that CompareMoney takes as equal give 0 before the raw doubles are ordered, so the equal
// and or-equal comparisons agree with it.
int moneyOrder(double v, double c) { return CompareMoney(c, v) ? 0 : threeWay(v, c); }

// Turns a three-way order of record value against condition value into the answer for cmd. Record
// value 5 against condition value 3 gives order 1, so greater and greater-or-equal hold and the
// others do not. Starts-with and contains have to be handled or mapped before the call; here they
// are reported and fail.
int holdsOrder(int cmd, int order) {
  switch (cmd) {
    case SEARCH_EQUAL: return order == 0;
    case SEARCH_GREATER: return order > 0;
    case SEARCH_LESS: return order < 0;
    case SEARCH_GREATER_OR_EQUAL: return order >= 0;
    case SEARCH_LESS_OR_EQUAL: return order <= 0;
    default: reportFalse(__LINE__); return 0;
  }
}

// Comparisons 6 and 7 mean equality for every type but text.
int orderCommand(int cmd) { return cmd == SEARCH_STARTS_WITH || cmd == SEARCH_CONTAINS ? SEARCH_EQUAL : cmd; }

// Tells whether a condition's value counts as not filled in, which lets KLVFieldMatch::test pass
// it. Zero is the empty mark for numbers, so a condition for exactly 0 also holds for every filled
// field unless matchEmpty is set.
int isEmptyValue(int type, void* value) {
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: return static_cast<KLVInt*>(value)->value == 0;
    case FIELD_TYPE_DURATION: return static_cast<KLVDuration*>(value)->minutes == 0;
    case FIELD_TYPE_STRING: return static_cast<KLVString*>(value)->isEmpty();
    case FIELD_TYPE_DATE: return !IsValidDateCode(static_cast<KLVDate*>(value)->code);
    case FIELD_TYPE_TIME: return !IsValidTimeCode(static_cast<KLVTime*>(value)->code);
    case FIELD_TYPE_MONEY: return CompareMoney(static_cast<KLVMoney*>(value)->amount, 0.0);
    case FIELD_TYPE_NUMBER: return static_cast<KLVNumber*>(value)->value == 0.0;
    default: return 0;
  }
}

// v (the record's) against c (the condition's), both of type.
int compareValues(int type, int cmd, void* v, void* c) {
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM:
      return holdsOrder(orderCommand(cmd), threeWay(static_cast<KLVInt*>(v)->value, static_cast<KLVInt*>(c)->value));
    case FIELD_TYPE_DURATION:
      return holdsOrder(orderCommand(cmd),
                        threeWay(static_cast<KLVDuration*>(v)->minutes, static_cast<KLVDuration*>(c)->minutes));
    case FIELD_TYPE_DATE:
      return holdsOrder(orderCommand(cmd), threeWay(static_cast<KLVDate*>(v)->code, static_cast<KLVDate*>(c)->code));
    case FIELD_TYPE_TIME:
      return holdsOrder(orderCommand(cmd), threeWay(static_cast<KLVTime*>(v)->code, static_cast<KLVTime*>(c)->code));
    case FIELD_TYPE_MONEY:
      return holdsOrder(orderCommand(cmd),
                        moneyOrder(static_cast<KLVMoney*>(v)->amount, static_cast<KLVMoney*>(c)->amount));
    case FIELD_TYPE_NUMBER:
      return holdsOrder(orderCommand(cmd),
                        threeWay(static_cast<KLVNumber*>(v)->value, static_cast<KLVNumber*>(c)->value));
    case FIELD_TYPE_STRING: {
      const KLVString& vs = *static_cast<KLVString*>(v);
      const KLVString& cs = *static_cast<KLVString*>(c);
      // The two text searches return before holdsOrder, which knows no order for them.
      if (cmd == SEARCH_STARTS_WITH)
        return IText::beginsNoCase(vs.std(), cs.std());
      if (cmd == SEARCH_CONTAINS) return TextContainsNoCase(vs, cs);
      return holdsOrder(cmd, noCase(vs, cs));
    }
    default: reportFalse(__LINE__); return 0;
  }
}

// Text fields of rec itself.
int ownTextContains(KLVRec* rec, const KLVString& text) {
  for (int i = 1; i <= rec->numFields(); ++i)
    if (rec->fieldInfo[i].type == FIELD_TYPE_STRING && TextContainsNoCase(*static_cast<KLVString*>(rec->fieldData(i)), text))
      return 1;
  return 0;
}

// Calls f for every live sub-record of the arrays of rec (of type subType, or
// all when subType is 0) until f gives 1. Result: 1 found; 0 arrays but none; -1 no such array.
template <class F>
int eachSubRec(KLVRec* rec, unsigned long subType, F f) {
  int sawArray = 0;
  for (int i = 1; i <= rec->numFields(); ++i) {
    if (rec->fieldInfo[i].type != FIELD_TYPE_ARRAY) continue;
    // For an array field, value is the type of the sub-records it holds.
    if (subType != 0 && rec->fieldInfo[i].value != subType) continue;
    auto* array = static_cast<KLVRecArray*>(rec->fieldData(i));
    // An array field without data is not counted as seen, so a record with no other arrays gives
    // -1 and not 0.
    if (!array) continue;
    sawArray = 1;
    for (int pos = 1; pos <= array->numItems; ++pos) {
      KLVRec* sub = array->item(pos);
      if (sub && !(sub->flags & RECFLAG_DELETED) && f(sub)) return 1;
    }
  }
  return sawArray ? 0 : -1;
}

using ListTest = int (*)(KLVFieldMatchList&, KLVRec*, unsigned long);

// A group of conditions on sub-record type t: one sub-record (or link) must pass.
int subRecTest(KLVFieldMatchList& list, KLVRec* rec, unsigned long t, ListTest test) {
  // Links come from the item's own list. A record that is no item fails, and so does an item
  // without live links, whereas a missing array of another type gives MATCH_NOT_APPLICABLE below.
  if (t == kLinkRecType) {
    auto* item = dynamic_cast<KLVItem*>(rec);
    if (!item) return MATCH_FAILED;
    KLVLinkList& links = item->linkList;
    for (int pos = 1; pos <= links.numItems; ++pos) {
      KLVRec* link = links.item(pos);
      if (link && !(link->flags & RECFLAG_DELETED) && test(list, link, t) == MATCH_OK) return MATCH_OK;
    }
    return MATCH_FAILED;
  }
  // Passing t on limits the nested call to conditions of this type, so they are weighed together
  // against one sub-record. Two conditions, one met by the first sub-record and the other by the
  // second, therefore fail under MatchAllConditions.
  int found = eachSubRec(rec, t, [&](KLVRec* sub) { return test(list, sub, t) == MATCH_OK; });
  return found > 0 ? MATCH_OK : (found == 0 ? MATCH_FAILED : MATCH_NOT_APPLICABLE);
}

// Such a condition searches sub-records too, so the list matchers use RecContainsText for it;
// KLVFieldMatch::test looks at rec's own text fields alone.
int anyFieldCondition(KLVFieldMatch* k) { return k->recType == 0 && k->fieldNum == 0; }

// Gives an empty text when the condition holds no text value. The static object keeps the returned
// reference valid after the call.
const KLVString& conditionText(KLVFieldMatch* k) {
  static const KLVString none;
  pmassertContinue(k->type == FIELD_TYPE_STRING);
  return k->type == FIELD_TYPE_STRING && k->data ? *static_cast<KLVString*>(k->data) : none;
}

int appliesHere(KLVFieldMatch* k, KLVRec* rec) { return k->recType == 0 || k->recType == rec->recType(); }

}  // namespace

int IsValidDateCode(unsigned short code) {
  if (code < KLVDate::firstCode) return 0;
  int day, month, year;
  KLVDate::partsOf(code, day, month, year);
  return year >= KLVDate::firstYear && year <= KLVDate::lastYear;
}

int IsValidTimeCode(unsigned short code) {
  if (code == 0) return 0;
  // A time code is the minutes since midnight plus 10, and 0 means no time. Code 580 gives offset
  // 570, which is 9 hours 30 minutes. Codes 1 to 9 leave a negative remainder and fail the minutes
  // check; the highest code accepted is 1509, for 24:59.
  int offset = static_cast<int>(code) - 10;
  int hours = offset / 60, minutes = offset % 60;
  return hours >= 0 && hours <= 24 && minutes >= 0 && minutes <= 59;
}

int TextContainsNoCase(const KLVString& hay, const KLVString& needle) {
  return !hay.std().empty() && IText::containsNoCase(hay.std(), needle.std()) ? 1 : 0;
}

int RecContainsText(KLVRec* rec, const KLVString& text, int withSubRecs) {
  if (ownTextContains(rec, text)) return 1;
  if (!withSubRecs) return 0;
  // The comparison with 0 is needed because eachSubRec gives -1, which is also true, for a record
  // without arrays.
  return eachSubRec(rec, 0, [&](KLVRec* sub) { return RecContainsText(sub, text, 1); }) > 0;
}

// ---- Conditions ----

KLVFieldMatch::KLVFieldMatch(unsigned long type, unsigned long field, int cmd, const KLVString& value, int empty)
    : recType(type), searchCmd(cmd), matchEmpty(empty) {
  fieldNum = field;
  // The parameter type is a record type and hides the member, hence this->type for the value type.
  // That has to be settled before setDataFromString, which picks the value class by it.
  if (field == RECNUM_FIELDNUM) {
    this->type = FIELD_TYPE_RECNUM;
  } else if (field == 0) {
    this->type = FIELD_TYPE_STRING;
  } else {
    KLVRecDef* def = KLVRecDef::getItemDef(type, 0);
    if (pmassertContinue(def != nullptr) == 0 && def && field <= static_cast<unsigned long>(def->numFields()))
      this->type = def->fieldInfo[field].type;
    else
      this->type = FIELD_TYPE_STRING;   // nothing to compare against: the test reports and fails
  }
  // A field type without a value class, such as an array, leaves data null, and test then fails
  // for every record.
  if (HasFieldValueClass(this->type)) setDataFromString(value);
}

KLVFieldMatch::KLVFieldMatch(unsigned long type, unsigned long field, int valueType, int cmd, void* value, int empty)
    : recType(type), searchCmd(cmd), matchEmpty(empty) {
  fieldNum = field;
  this->type = valueType == 0 ? FIELD_TYPE_STRING : valueType;
  if (value) copyAndSetFieldData(value);
}

int KLVFieldMatch::test(KLVRec* rec) {
  if (pmassertContinue(rec != nullptr) || !rec) return MATCH_FAILED;
  if (fieldNum == 0) {
    const KLVString& text = conditionText(this);
    return text.isEmpty() || ownTextContains(rec, text) ? MATCH_OK : MATCH_FAILED;
  }
  // The record number is no field, so it is wrapped in a local KLVInt that has to live until
  // compareValues has read it through v.
  KLVInt recNumber(static_cast<long>(rec->recNum), 32, 0, 0);
  void* v;
  if (fieldNum == RECNUM_FIELDNUM) {
    v = &recNumber;
  } else {
    // compareValues casts both values by the condition's type, so a field of another type would be
    // read as the wrong class. The bound comes first because the same number indexes fieldInfo.
    if (fieldNum > static_cast<unsigned long>(rec->numFields()) ||
        rec->fieldInfo[fieldNum].type != type) {
      pmassertFunction(__LINE__, __FILE_NAME__, "FieldMatch->type == Rec->fieldInfo[FieldMatch->fieldNum].type",
                       nullptr, 1);
      return MATCH_FAILED;
    }
    v = rec->fieldData(fieldNum);
  }
  if (!data || !v) return MATCH_FAILED;
  // Unless matchEmpty is set, an empty value asks for nothing and holds. A missing value object
  // has already failed above.
  if (!matchEmpty && isEmptyValue(type, data)) return MATCH_OK;
  return compareValues(type, searchCmd, v, data) ? MATCH_OK : MATCH_FAILED;
}

namespace {

// The storage of a list's pointers, given back as a list ends and taken by
// the next one the thread fills: a look-up makes and drops a search, and its
// one condition, each time, and would otherwise allocate and free it anew.
struct SpareMatchRoom {
  void* block = nullptr;
  ~SpareMatchRoom() {
    // Lists may still end on this thread after this. The flag is a plain bool without a
    // destructor, so it can still be read then, and it keeps them away from the freed block.
    closed = true;
    if (block) RamControl(0, RAM_FREE, &block, 0);
  }
  // Set while the thread's room goes at its end: nothing is taken or given then.
  static inline thread_local bool closed = false;
};
thread_local SpareMatchRoom spareMatchRoom;

}  // namespace

// The conditions go first, while pointers() still reads the block and this class's destroyItem can
// still be reached; a base destructor would no longer dispatch to it. If the thread's spare place
// is free, the block moves there and items is cleared, so that removeAll does not get it too.
KLVFieldMatchList::~KLVFieldMatchList() {
  // A block that held a pointer has room for one.
  const bool roomForOne = items && numItems > 0;
  for (int i = 0; i < numItems; ++i) destroyItem(pointers()[i]);
  if (roomForOne && !SpareMatchRoom::closed) {
    SpareMatchRoom& spare = spareMatchRoom;
    if (!spare.block) {
      spare.block = items;
      items = nullptr;
    }
  }
  removeAll();
}

// The condition in inPlace_ is part of the list object and has to end by reset; deleting it would
// free memory that did not come from new.
int KLVFieldMatchList::destroyItem(void* item) {
  if (inPlace_ && item == &*inPlace_) inPlace_.reset();
  else delete static_cast<KLVFieldMatch*>(item);
  return 0;
}

int KLVFieldMatchList::addFieldMatch(unsigned long type, unsigned long field, int cmd, const KLVString& value, int empty) {
  KLVFieldMatch* k = inPlace_ ? new KLVFieldMatch(type, field, cmd, value, empty)
                              : &inPlace_.emplace(type, field, cmd, value, empty);
  // A spare block comes from a list that held at least one pointer, so storing one here stays
  // within it. The exchange empties the spare place, so two lists never own the same block.
  if (!items && numItems == 0 && !SpareMatchRoom::closed && spareMatchRoom.block) {
    // The first pointer goes into the spare block as it is: no resize.
    items = std::exchange(spareMatchRoom.block, nullptr);
    pointers()[0] = k;
    numItems = 1;
    return 0;
  }
  if (!addItem(k)) {
    // The list did not take the condition, so it is ended here, whether in place or on the heap.
    destroyItem(k);
    return RC_FAILED;
  }
  return 0;
}

// ---- Lists ----

namespace {

// MatchAllConditions with the condition at skip (one on rec itself, -1 none)
// taken as holding.
int matchAll(KLVFieldMatchList& list, KLVRec* rec, unsigned long s, int skip) {
  // At the top level (s is 0) a list without conditions holds. In a nested call, seen records
  // whether any condition spoke of s.
  int seen = s == 0;
  unsigned long lastType = 0;
  for (int i = 0; i < list.numItems; ++i) {
    KLVFieldMatch* k = list.match(i);
    if (i == skip || (s != 0 && k->recType != s)) continue;
    seen = 1;
    if (appliesHere(k, rec)) {
      if (!anyFieldCondition(k)) {
        int rc = k->test(rec);
        if (rc != MATCH_OK) return rc;
      } else {
        const KLVString& text = conditionText(k);
        if (!text.isEmpty() && !RecContainsText(rec, text, 1)) return MATCH_FAILED;
      }
    } else if (k->recType != lastType) {
      // One call covers all conditions of this type, so lastType skips those that follow directly.
      // Types 30, 30, 41 need two calls; in the order 30, 41, 30 the first type is tested twice
      // with the same result.
      int rc = subRecTest(list, rec, k->recType, MatchAllConditions);
      if (rc != MATCH_OK) return rc;
      lastType = k->recType;
    }
  }
  return seen ? MATCH_OK : MATCH_NOT_APPLICABLE;
}

}  // namespace

int MatchAllConditions(KLVFieldMatchList& list, KLVRec* rec, unsigned long s) { return matchAll(list, rec, s, -1); }

int MatchAnyCondition(KLVFieldMatchList& list, KLVRec* rec, unsigned long s) {
  unsigned long lastType = 0;
  for (int i = 0; i < list.numItems; ++i) {
    KLVFieldMatch* k = list.match(i);
    if (s != 0 && k->recType != s) continue;
    if (appliesHere(k, rec)) {
      if (!anyFieldCondition(k)) {
        if (k->test(rec) == MATCH_OK) return MATCH_OK;
      } else {
        const KLVString& text = conditionText(k);
        // Unlike in matchAll, an empty free text gives no hit; otherwise it would make the whole
        // list hold for every record.
        if (!text.isEmpty() && RecContainsText(rec, text, 1)) return MATCH_OK;
      }
    } else if (k->recType != lastType) {
      // One sub-record that meets one condition of its type is enough, and MATCH_NOT_APPLICABLE
      // counts as a miss.
      if (subRecTest(list, rec, k->recType, MatchAnyCondition) == MATCH_OK) return MATCH_OK;
      lastType = k->recType;
    }
  }
  return MATCH_FAILED;
}

// ---- Criteria records ----

namespace {

// 1 when criteria field c (of criteria's type) rules rec's field r out.
int criteriaFieldFails(int type, void* c, void* r) {
  // An empty criteria value rules nothing out. With a criteria number of 3, a record's 3 passes
  // and its 4 is ruled out; with 0 both pass.
  switch (type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: {
      int32_t cv = static_cast<KLVInt*>(c)->value;
      return cv != 0 && cv != static_cast<KLVInt*>(r)->value;
    }
    case FIELD_TYPE_DURATION: {
      int32_t cv = static_cast<KLVDuration*>(c)->minutes;
      return cv != 0 && cv != static_cast<KLVDuration*>(r)->minutes;
    }
    case FIELD_TYPE_STRING: {
      const KLVString& cs = *static_cast<KLVString*>(c);
      return !cs.isEmpty() && !IsMatch(cs.c_str(), static_cast<KLVString*>(r)->c_str(), 0, 0);
    }
    case FIELD_TYPE_DATE: {
      unsigned short cv = static_cast<KLVDate*>(c)->code;
      return IsValidDateCode(cv) && cv != static_cast<KLVDate*>(r)->code;
    }
    case FIELD_TYPE_TIME: {
      unsigned short cv = static_cast<KLVTime*>(c)->code;
      return IsValidTimeCode(cv) && cv != static_cast<KLVTime*>(r)->code;
    }
    case FIELD_TYPE_MONEY: {
      double cv = static_cast<KLVMoney*>(c)->amount;
      // CompareMoney is true for equal amounts, so this reads: filled in, and different.
      return !CompareMoney(cv, 0.0) && !CompareMoney(cv, static_cast<KLVMoney*>(r)->amount);
    }
    case FIELD_TYPE_NUMBER: {
      double cv = static_cast<KLVNumber*>(c)->value;
      return cv != 0.0 && cv != static_cast<KLVNumber*>(r)->value;
    }
    case FIELD_TYPE_ARRAY: {
      auto* ca = static_cast<KLVRecArray*>(c);
      auto* ra = static_cast<KLVRecArray*>(r);
      // Each criteria sub-record needs a match among the record's, found through MatchCriteriaRec
      // and so at any depth. One of the record's may serve several of the criteria's.
      for (int i = 1; i <= ca->numItems; ++i) {
        KLVRec* want = ca->item(i);
        if (!want) continue;
        int found = 0;
        for (int j = 1; j <= ra->numItems && !found; ++j)
          if (ra->item(j) && MatchCriteriaRec(ra->item(j), want) == MATCH_OK) found = 1;
        if (!found) return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

// Records of one type pair their fields by number; otherwise the partner is found by the special
// id in the criteria's definition. A criteria field with id 0, without a partner or with one of
// another type is then passed over and not counted as a miss.
int MatchCriteriaRec(KLVRec* rec, KLVRec* criteria) {
  int sameType = rec->recType() == criteria->recType();
  for (int i = 1; i <= criteria->numFields(); ++i) {
    int type = criteria->fieldInfo[i].type;
    unsigned long r = static_cast<unsigned long>(i);
    if (!sameType) {
      unsigned long id = criteria->fieldInfo[i].specialFieldId;
      if (id == 0) continue;
      r = rec->findSpecialFieldNum(id);
      if (r == 0 || r > static_cast<unsigned long>(rec->numFields()) || rec->fieldInfo[r].type != type) continue;
    } else if (i > rec->numFields()) {
      continue;
    }
    void* c = criteria->fieldData(i);
    void* v = rec->fieldData(r);
    if (c && v && criteriaFieldFails(type, c, v)) return MATCH_FAILED;
  }
  return MATCH_OK;
}

int MatchItemRecord(KLVRec* rec, int skipInactive, unsigned long recType, const KLVString& anyText,
                    KLVRec* criteria, KLVFieldMatchList& allConditions, KLVFieldMatchList& anyConditions,
                    int provenCondition) {
  if (skipInactive && (rec->flags & RECFLAG_INACTIVE)) return MATCH_FAILED;
  if (recType != 0 && rec->recType() != recType) return MATCH_FAILED;
  if (!anyText.isEmpty() && !RecContainsText(rec, anyText, 1)) return MATCH_FAILED;
  if (criteria && MatchCriteriaRec(rec, criteria) != MATCH_OK) return MATCH_FAILED;
  // When the sole condition is the proven one the call is saved; matchAll would skip it and return
  // MATCH_OK as well.
  const bool onlyProven = allConditions.numItems == 1 && provenCondition == 0;
  if (allConditions.numItems && !onlyProven && matchAll(allConditions, rec, 0, provenCondition) != MATCH_OK)
    return MATCH_FAILED;
  if (anyConditions.numItems && MatchAnyCondition(anyConditions, rec, 0) != MATCH_OK) return MATCH_FAILED;
  return MATCH_OK;
}

KLVRec* FindSubRecGivenType(KLVRec* rec, unsigned long subRecType, unsigned long specialId, const KLVString& text) {
  KLVRecArray* array = rec->findRecArray(subRecType);
  if (!array || array->numItems == 0) return nullptr;
  KLVRec* first = array->item(1);
  // The field number is looked up once, in the first sub-record, and used for all of them. If that
  // one is null or lacks the special id, the search ends with null.
  unsigned long f = first ? first->findSpecialFieldNum(specialId) : 0;
  if (f == 0) return nullptr;
  for (int pos = 1; pos <= array->numItems; ++pos) {
    KLVRec* sub = array->item(pos);
    if (!sub || (sub->flags & RECFLAG_DELETED) || !sub->recDef) continue;
    // The cast below needs an integer field at f. A sub-record without one ends the search instead
    // of being skipped.
    if (f > static_cast<unsigned long>(sub->numFields()) || !IsIntFieldType(sub->fieldInfo[f].type)) {
      pmassertFunction(__LINE__, __FILE_NAME__, "(FieldNum > 0) && (FieldNum <= numFields())", nullptr, 1);
      return nullptr;
    }
    KLVInt& value = *static_cast<KLVInt*>(sub->fieldData(f));
    if (GetDisplayStringForRecNumField(sub->recDef, static_cast<int>(f), value) == text) return sub;
  }
  return nullptr;
}
