#include "klvitemsearch.h"
#include <cstring>
#include <memory>
#include "klvcachedcast.h"
#include "klvfieldvalue.h"
#include "klvprog.h"

namespace {

int sameCondition(KLVFieldMatch* a, KLVFieldMatch* b) {
  if (a->recType != b->recType || a->searchCmd != b->searchCmd || a->fieldNum != b->fieldNum || a->type != b->type)
    return 0;
  if (a->stored != b->stored || a->options != b->options || a->value != b->value ||
      a->specialFieldId != b->specialFieldId)
    return 0;
  return a->isDataSame(b) && a->name == b->name;
}

int sameLists(KLVFieldMatchList& a, KLVFieldMatchList& b) {
  if (a.numItems != b.numItems) return 0;
  for (int i = 0; i < a.numItems; ++i)
    if (!sameCondition(a.match(i), b.match(i))) return 0;
  return 1;
}

// Calls use with each text that every match holds: the free text, and each
// all-of condition that applies to every record (any text field), or to every
// record of the search's type (a text field that equals, starts with or
// contains a value), with the field it must lie in (0: any).
template <class Use>
void ForEachStoredText(KLVItemSearch& search, Use use) {
  if (!search.anyText.isEmpty()) use(search.anyText.std(), 0UL);
  for (int i = 0; i < search.allConditions.numItems; ++i) {
    KLVFieldMatch* k = search.allConditions.match(i);
    if (k->type != FIELD_TYPE_STRING || !k->data || k->fieldNum == RECNUM_FIELDNUM) continue;
    const KLVString& value = *static_cast<KLVString*>(k->data);
    if (value.isEmpty()) continue;
    if (k->recType == 0 && k->fieldNum == 0) {
      use(value.std(), 0UL);
    } else if (search.recType != 0 && k->recType == search.recType && k->fieldNum != 0 &&
               (k->searchCmd == SEARCH_EQUAL || k->searchCmd == SEARCH_STARTS_WITH ||
                k->searchCmd == SEARCH_CONTAINS)) {
      use(value.std(), static_cast<unsigned long>(k->fieldNum));
    }
  }
}

// The vectors a search fills with its start and stop values and the texts its
// range holds, given back empty with their room as a search ends and taken by
// the next one the thread makes: a look-up makes and drops a search each time,
// and would otherwise allocate each of them anew.
struct SpareValueRoom {
  std::vector<KLVFieldInfo> start, stop;
  std::vector<KLVStoredText> rangeTexts;
  ~SpareValueRoom() { closed = true; }
  // Set while the thread's room goes at its end: nothing is taken or given then.
  static inline thread_local bool closed = false;
};
thread_local SpareValueRoom spareValueRoom;

template <class T>
void GiveBack(std::vector<T>& from, std::vector<T>& spare) {
  from.clear();
  if (spare.capacity() < from.capacity()) spare.swap(from);
}

}  // namespace

KLVItemSearch::KLVItemSearch(int indexNumber, unsigned long type, KLVString text, KLVRec* criteria,
                             unsigned long pinned)
    : KLVItemTypeSearch(indexNumber == 0 && type != 0 ? 1 : indexNumber, type), anyText(text), criteriaRec(criteria) {
  pinnedRecNum = static_cast<uint32_t>(pinned);
  if (!SpareValueRoom::closed) {
    SpareValueRoom& spare = spareValueRoom;
    startValues.swap(spare.start);
    stopValues.swap(spare.stop);
    rangeTexts_.swap(spare.rangeTexts);
  }
}

KLVItemSearch::~KLVItemSearch() {
  delete advancedSearchItem;
  if (SpareValueRoom::closed) return;
  SpareValueRoom& spare = spareValueRoom;
  GiveBack(startValues, spare.start);
  GiveBack(stopValues, spare.stop);
  GiveBack(rangeTexts_, spare.rangeTexts);
}

int KLVItemSearch::compareToRec(KLVRec* rec, void* entry) {
  if (!rec) return MATCH_FAILED;
  // The entry of a merged walk comes from one of the merged indexes.
  if (numMergedIndexes == 0 && !entryFitsRecord(rec, entry)) return RC_READ_FAILED;
  const int candidate = provenCondition_ >= 0 ? provenCondition_ : equalCondition_;
  const int proven = candidate >= 0 && entryProvesCondition(rec, entry, candidate) ? candidate : -1;
  int rc = MatchItemRecord(rec, (options & SEARCH_SKIP_INACTIVE) != 0, recType, anyText, criteriaRec, allConditions,
                           anyConditions, proven);
  if (rc != MATCH_OK) return rc;
  if (checkMergedDuplicates && numMergedIndexes > 0 && entry) return mergedDuplicate(rec);
  return MATCH_OK;
}

bool KLVItemSearch::entryProvesCondition(KLVRec* rec, void* entry, int condition) {
  // The walk's own entry, of the index the range was made for, whose range
  // test it passed (every entry a step hands out does).
  const KLVPrefixRange& range = prefixRange;
  if (entry != static_cast<void*>(&curEntry) || numMergedIndexes != 0 || criteriaRec || !range.fields ||
      !walkedDb_ || indexNum <= 0 || static_cast<unsigned int>(indexNum) > walkedDb_->numIndexes)
    return false;
  const INDEX_TAG& tag = walkedDb_->indexTags[indexNum - 1];
  if ((tag.flags & INDEX_FLAG_QUICKLIST) || tag.keyFn != ItemIndexKeyCallback || !tag.indexObject ||
      &static_cast<const AIndexKeyBuilder*>(tag.indexObject)->fields != range.fields)
    return false;
  // The condition with the text the range was set up from (a text may be
  // edited in place).
  if (allConditions.numItems != range.conditions) return false;
  KLVFieldMatch* k = allConditions.match(condition);
  const bool equal = k->searchCmd == SEARCH_EQUAL;
  if ((k->searchCmd != SEARCH_STARTS_WITH && !(equal && range.exact)) || k->type != FIELD_TYPE_STRING ||
      k->data != range.texts[2])
    return false;
  const KLVString& text = *static_cast<const KLVString*>(k->data);
  if (text.size() != range.size ||
      !IndexSameBytes(reinterpret_cast<const unsigned char*>(text.c_str()), range.raw, range.seen))
    return false;
  // A field of another type than the condition's fails the test, with a report.
  if (k->fieldNum > static_cast<unsigned long>(rec->numFields()) || rec->fieldInfo[k->fieldNum].type != k->type)
    return false;
  // The key holds the field whole only when the field is no longer than the
  // text the key was found equal to.
  if (!equal) return true;
  const auto* field = static_cast<const KLVString*>(rec->fieldData(k->fieldNum));
  return field && field->size() == range.size;
}

bool KLVItemSearch::prepareStoredTest() {
  // Each navigation asks again, and the conditions seldom change between two:
  // the texts kept are gathered afresh only when they differ.
  auto inRange = [&](const std::string& text, unsigned long fieldNum) {
    for (const KLVStoredText& held : rangeTexts_)
      if (held.fieldNum == fieldNum && held.text == text) return true;
    return false;
  };
  size_t count = 0;
  bool same = true;
  ForEachStoredText(*this, [&](const std::string& text, unsigned long fieldNum) {
    if (inRange(text, fieldNum)) return;
    same = same && count < storedTexts_.size() && storedTexts_[count].fieldNum == fieldNum &&
           storedTexts_[count].text == text;
    ++count;
  });
  if (!same || count != storedTexts_.size()) {
    storedTexts_.clear();
    ForEachStoredText(*this, [&](const std::string& text, unsigned long fieldNum) {
      if (!inRange(text, fieldNum)) storedTexts_.push_back({text, fieldNum});
    });
    storedText_.setTexts(storedTexts_);
  }
  return !storedText_.empty();
}

int KLVItemSearch::isSameSearch(KLVItemSearch* other) {
  if (!other) return 0;
  if (pinnedRecNum != other->pinnedRecNum || indexNum != other->indexNum || recType != other->recType ||
      !(anyText == other->anyText))
    return 0;
  if (numMergedIndexes != other->numMergedIndexes) return 0;
  for (int i = 0; i < numMergedIndexes; ++i)
    if (mergedIndexes[i].indexNum != other->mergedIndexes[i].indexNum ||
        mergedIndexes[i].recType != other->mergedIndexes[i].recType)
      return 0;
  return sameLists(allConditions, other->allConditions) && sameLists(anyConditions, other->anyConditions);
}

int KLVItemSearch::addFieldMatch(unsigned long type, unsigned long field, int cmd, const KLVString& value, int empty) {
  return allConditions.addFieldMatch(type, field, cmd, value, empty);
}

int KLVItemSearch::addOrFieldMatch(unsigned long type, unsigned long field, int cmd, const KLVString& value, int empty) {
  return anyConditions.addFieldMatch(type, field, cmd, value, empty);
}

// ---- lookups ----

unsigned long LookupRecNumGivenFieldString(const char* text, unsigned long recType, unsigned long fieldNum,
                                           int create) {
  if (!text || !*text) return 0;
  auto* def = KLVCachedCast<KLVItemDef>(KLVRecDef::getItemDef(recType, 0));
  if (!def) return 0;
  KLVItemSearch search(0, recType, "", nullptr, 0);
  search.addFieldMatch(recType, fieldNum, SEARCH_EQUAL, text, 0);
  search.setBestIndex(recType, fieldNum, text, text, def->db);
  unsigned long found = 0;
  KLVItem* item = def->getItem(firstItem, nullptr, &search, 0, 0);
  if (item) {
    found = item->recNum;
  } else if (create) {
    item = def->getItem(newItem, nullptr, nullptr, 0, 0);
    if (item) {
      KLVString value(text);
      item->setField(fieldNum, value);
      if (item->save() == RC_OK) found = item->recNum;
    }
  }
  if (item && item->isInUse()) item->unuse();
  delete item;
  return found;
}

bool KLVItemSearch::retakeLookUp(unsigned long type, unsigned long field, int cmd, const KLVString& value, int empty,
                                 KLVRecDef* typeDef) {
  if (allConditions.numItems != 1 || anyConditions.numItems != 0 || criteriaRec || advancedSearchItem ||
      !anyText.isEmpty() || recType != type || pinnedRecNum != 0 || options != 0 || keyNum != 0 ||
      recNumList.numItems != 0)
    return false;
  KLVFieldMatch* k = allConditions.match(0);
  if (k->recType != type || k->fieldNum != field || k->searchCmd != cmd || k->matchEmpty != empty)
    return false;
  // The field's type as a new condition would take it from the definition
  // now (a definition may have changed since).
  KLVRecDef* def = field == 0 || field == RECNUM_FIELDNUM ? nullptr : typeDef ? typeDef : KLVRecDef::getItemDef(type, 0);
  if (!def || field > static_cast<unsigned long>(def->numFields()) || def->fieldInfo[field].type != k->type ||
      !HasFieldValueClass(k->type))
    return false;
  // A text held already takes the new one in its room.
  if (k->type == FIELD_TYPE_STRING && k->data) *static_cast<KLVString*>(k->data) = value;
  else k->setDataFromString(value);
  // As a new search stands before its plan, but for the start and stop
  // values: the plan that follows either puts the new value into them, where
  // nothing they rest on changed, or makes them afresh.
  resetMerged();
  prefixRange.fields = nullptr;
  provenCondition_ = -1;
  equalCondition_ = -1;
  retaken_ = true;
  std::memset(&savedEntry, 0, sizeof savedEntry);
  std::memset(&curEntry, 0, sizeof curEntry);
  indexNum = recType != 0 ? 1 : 0;
  positioned = 0;
  entryLen = INDEX_MAX_ENTRY_LEN;
  listPosition = 0;
  walkedDb_ = nullptr;
  return true;
}

namespace {

// The search of the thread's last look-up by a field, kept for the next one:
// scripts and imports find record after record of one type by one field, and
// would make and drop the same search, its condition and its lists' room each
// time. Busy while a look-up runs: one made within it has a search of its own.
struct KeptLookUp {
  std::unique_ptr<KLVItemSearch> search;
  bool busy = false;
};
thread_local KeptLookUp keptLookUp;

}  // namespace

KLVItem* FindRecGivenFieldData(unsigned long recType, int fieldNum, KLVString text, int searchCmd, int matchEmpty) {
  // Scripts and imports find record after record of one type: the kept cast.
  auto* def = KLVCachedCast<KLVItemDef>(KLVRecDef::getItemDef(recType, 0));
  if (!def) return nullptr;
  const auto field = static_cast<unsigned long>(fieldNum);
  KeptLookUp& kept = keptLookUp;
  if (kept.busy) {
    KLVItemSearch search(0, recType, "", nullptr, 0);
    search.addFieldMatch(recType, field, searchCmd, text, matchEmpty);
    search.setBestIndex(nullptr);
    return def->getItem(firstItem, nullptr, &search, 0, 0);
  }
  if (!kept.search || !kept.search->retakeLookUp(recType, field, searchCmd, text, matchEmpty, def)) {
    kept.search.reset();
    kept.search = std::make_unique<KLVItemSearch>(0, recType, "", nullptr, 0);
    kept.search->addFieldMatch(recType, field, searchCmd, text, matchEmpty);
  }
  KLVItemSearch& search = *kept.search;
  search.setBestIndex(nullptr);
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
  } busy(kept.busy);
  return def->getItem(firstItem, nullptr, &search, 0, 0);
}
