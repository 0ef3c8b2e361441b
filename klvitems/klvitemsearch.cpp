/*
 * Sets up an item search, tests single records against it and tells whether two searches are
 * alike. Conditions are appended to one of two lists, and compareToRec hands both to
 * MatchItemRecord with the text and the criteria record.
 */
#include "klvitemsearch.h"

namespace {

int sameCondition(KLVFieldMatch* a, KLVFieldMatch* b) {
  if (a->recType != b->recType || a->searchCmd != b->searchCmd || a->fieldNum != b->fieldNum || a->type != b->type)
    return 0;
  if (a->stored != b->stored || a->options != b->options || a->value != b->value ||
      a->specialFieldId != b->specialFieldId)
    return 0;
  return a->isDataSame(b) && a->name == b->name;
}

// Compares position by position, so the same conditions added in another order count as different
// lists.
int sameLists(KLVFieldMatchList& a, KLVFieldMatchList& b) {
  if (a.numItems != b.numItems) return 0;
  for (int i = 0; i < a.numItems; ++i)
    if (!sameCondition(a.match(i), b.match(i))) return 0;
  return 1;
}

}  // namespace

// With a record type given, index 0 becomes 1, while index 3 stays 3; without a type, index 0
// stays 0.
KLVItemSearch::KLVItemSearch(int indexNumber, unsigned long type, KLVString text, KLVRec* criteria,
                             unsigned long pinned)
    : KLVItemTypeSearch(indexNumber == 0 && type != 0 ? 1 : indexNumber, type), anyText(text), criteriaRec(criteria) {
  pinnedRecNum = static_cast<uint32_t>(pinned);
}

// Frees only the stored search's record; criteriaRec stays with whoever passed it in.
KLVItemSearch::~KLVItemSearch() { delete ownedRec; }

int KLVItemSearch::compareToRec(KLVRec* rec, void*) {
  // A null record counts as no match, so the matcher is never called with one.
  if (!rec) return MATCH_FAILED;
  return MatchItemRecord(rec, (options & SEARCH_SKIP_INACTIVE) != 0, recType, anyText, criteriaRec, allConditions,
                         anyConditions);
}

int KLVItemSearch::isSameSearch(KLVItemSearch* other) {
  if (!other) return 0;
  if (pinnedRecNum != other->pinnedRecNum || indexNum != other->indexNum || recType != other->recType ||
      !(anyText == other->anyText))
    return 0;
  return sameLists(allConditions, other->allConditions) && sameLists(anyConditions, other->anyConditions);
}

int KLVItemSearch::addFieldMatch(unsigned long type, unsigned long field, int cmd, KLVString value, int empty) {
  return allConditions.addFieldMatch(type, field, cmd, value, empty);
}

int KLVItemSearch::addOrFieldMatch(unsigned long type, unsigned long field, int cmd, KLVString value, int empty) {
  return anyConditions.addFieldMatch(type, field, cmd, value, empty);
}
