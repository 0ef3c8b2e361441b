// The index an item search walks: its choice from the criteria record and the
// conditions, the start and stop values, and the walk of several indexes merged
// into one order (key order, then record order), one position per index.
#include <cstring>
#include <utility>
#include "klvcachedcast.h"
#include "klvindexctl.h"
#include "klvitemsearch.h"
#include "klvprog.h"

namespace {

// Each search's plan asks for both, a look-up's for every look-up: the casts
// are the kept ones.
KLVDb* ItemDb() {
  auto* general = KLVCachedCast<KLVItemDef>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  return general ? general->db : nullptr;
}

// The key builder of slot number index (1-based) when it is a B-tree item index.
AIndexKeyBuilder* Builder(KLVDb* db, int index) {
  if (!db || index < 1 || static_cast<unsigned int>(index) > db->numIndexes) return nullptr;
  INDEX_TAG& tag = db->indexTags[index - 1];
  if (tag.flags & INDEX_FLAG_QUICKLIST) return nullptr;
  return KLVCachedCast<AIndexKeyBuilder>(tag.indexObject);
}

// The indexes that serve records of type recType, in slot order.
template <typename Fn>
void ForEachQualifyingIndex(KLVDb* db, unsigned long recType, Fn fn) {
  for (unsigned int i = 1; db && i <= db->numIndexes; ++i) {
    AIndexKeyBuilder* builder = Builder(db, static_cast<int>(i));
    if (builder && builder->indexedRecType == recType && !builder->fields.empty() && fn(static_cast<int>(i), builder))
      return;
  }
}

// Merged order: key values, then the slot position (bytes 4-7). RC_BEFORE when
// a sorts after b.
int CompareMerged(const INDEX_ENTRY_E& a, const INDEX_ENTRY_E& b, const AIndexedFieldList& fields) {
  int rc = CompareIndexKey(&a, &b, fields, nullptr);
  if (rc != RC_EQUAL) return rc;
  uint32_t x = IndexGet32(a.entryBytes + 4), y = IndexGet32(b.entryBytes + 4);
  return x > y ? RC_BEFORE : x < y ? RC_AFTER : RC_EQUAL;
}

void Report(const char* expression) { pmassertFunction(__LINE__, __FILE_NAME__, expression, nullptr, 1); }

}  // namespace

// ---- start and stop values ----

KLVFieldInfo* KLVItemSearch::keepValue(unsigned long fieldNum, int type, void* value) {
  return keptValues_.add(fieldNum, type, value);
}

void KLVItemSearch::clearStartAndStopValues() {
  plan_.db = nullptr;
  startValues.clear();
  stopValues.clear();
  rangeTexts_.clear();
  prefixRange.fields = nullptr;
  provenCondition_ = -1;
  equalCondition_ = -1;
}

void KLVItemSearch::addStartValue(unsigned long fieldNum, int type, void* value) {
  plan_.db = nullptr;
  startValues.push_back(*keepValue(fieldNum, type, value));
}

void KLVItemSearch::addStopValue(unsigned long fieldNum, int type, void* value) {
  plan_.db = nullptr;
  stopValues.push_back(*keepValue(fieldNum, type, value));
}

void KLVItemSearch::useBlockValues(int block) {
  startValues = mergedIndexes[block].startValues;
  stopValues = mergedIndexes[block].stopValues;
}

void KLVItemSearch::resetMerged() {
  // A block is filled only as the count takes it in, and the count falls only
  // here: the blocks past it hold nothing since the last reset.
  for (int b = 0; b < numMergedIndexes && b < MAX_MERGED_INDEXES; ++b) mergedIndexes[b] = KLVMergedIndex();
  numMergedIndexes = 0;
  savedMergedIndex = 0;
  workingMergedIndex = 0;
  savedDirection = 0;
  workingDirection = 0;
}

// ---- the choice ----

int KLVItemSearch::setBestIndex(KLVDb* db) {
  const bool retaken = std::exchange(retaken_, false);
  // Read before the look-ups the plan rests on.
  const unsigned long listChanges = KLVRecDef::listChanges();
  // While the definition list stands, item.db is the table the kept plan
  // was made for.
  const bool kept = retaken && plan_.db && plan_.listChanges == listChanges;
  KLVDb* itemDb = kept ? plan_.db : ItemDb();
  if (!db) db = itemDb;
  if (!db || db != itemDb) return RC_OK;
  if (kept && replanWithNewValue(db)) return RC_OK;
  // A plan replaces the one before: no blocks, values or positions of it remain.
  plan_.db = nullptr;
  resetMerged();
  clearStartAndStopValues();
  keptValues_.clear();
  std::memset(&savedEntry, 0, sizeof savedEntry);
  std::memset(&curEntry, 0, sizeof curEntry);
  positioned = 0;

  if (recType == 0 && criteriaRec) recType = criteriaRec->recType();
  int fallback = recType ? 1 : 0;
  int chosen = fallback;
  const bool hasAll = allConditions.numItems > 0, hasAny = anyConditions.numItems > 0;

  if (criteriaRec && !hasAll && !hasAny) {
    ForEachQualifyingIndex(db, recType, [&](int index, AIndexKeyBuilder* builder) {
      unsigned long field = builder->fields[0].fieldNum;
      if (field < 1 || field > static_cast<unsigned long>(criteriaRec->numFields())) return false;
      KLVFieldInfo* info = criteriaRec->getFieldInfo(field);
      if (!info->data || !info->isDataSet()) return false;
      if (info->type == FIELD_TYPE_STRING) {
        KLVString prefix = LiteralPrefix(*static_cast<KLVString*>(info->data));
        if (prefix.isEmpty()) return false;
        addStartValue(field, FIELD_TYPE_STRING, &prefix);
        addStopValue(field, FIELD_TYPE_STRING, &prefix);
      } else {
        int type = info->type;
        void* data = info->data;
        addStartValue(field, type, data);
        addStopValue(field, type, data);
      }
      chosen = index;
      return true;
    });
  } else if (!criteriaRec && hasAll && !hasAny) {
    if (recType == 0) {
      // Conditions that all name one item type search that type. A sub-record
      // type (links included) names the records' sub-records, not a type to walk.
      unsigned long common = allConditions.match(0)->recType;
      for (int i = 1; i < allConditions.numItems && common; ++i)
        if (allConditions.match(i)->recType != common) common = 0;
      if (common && dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(common, 0))) {
        recType = common;
        fallback = 1;
      }
    }
    if (recType == 0) {
      chosen = 0;
    } else {
      chosen = fallback;
      ForEachQualifyingIndex(db, recType, [&](int index, AIndexKeyBuilder* builder) {
        indexNum = index;
        // Slot 1 is the type index, which takes no values.
        if (index == 1) return false;
        keysFromConditions(*builder);
        if (startValues.empty() && stopValues.empty()) return false;
        chosen = index;
        return true;
      });
      if (chosen == fallback) clearStartAndStopValues();
      else if (retaken) notePlan(db, chosen, listChanges);   // a search made for one walk keeps none
    }
  } else if (!criteriaRec && hasAny) {
    chosen = chooseMergedIndexes(db, fallback);
  }
  indexNum = chosen;
  return RC_OK;
}

void KLVItemSearch::notePlan(KLVDb* db, int chosen, unsigned long listChanges) {
  plan_.db = nullptr;
  KLVIndirectFieldInfo* value = keptValues_.only();
  if (!value || allConditions.numItems != 1 || anyConditions.numItems != 0 || criteriaRec || numMergedIndexes != 0 ||
      startValues.size() > 1 || stopValues.size() > 1 || (startValues.empty() && stopValues.empty()) ||
      (!startValues.empty() && startValues[0].data != value->data) ||
      (!stopValues.empty() && stopValues[0].data != value->data))
    return;
  const AIndexKeyBuilder* builder = Builder(db, chosen);
  if (!builder) return;
  plan_.slots.clear();
  for (unsigned int i = 0; i < db->numIndexes; ++i)
    plan_.slots.emplace_back(db->indexTags[i].indexObject, db->indexTags[i].flags & INDEX_FLAG_QUICKLIST);
  plan_.listChanges = listChanges;
  plan_.builder = builder;
  plan_.index = chosen;
  plan_.value = value;
  plan_.start = !startValues.empty();
  plan_.stop = !stopValues.empty();
  plan_.db = db;
}

bool KLVItemSearch::replanWithNewValue(KLVDb* db) {
  if (plan_.db != db || plan_.listChanges != KLVRecDef::listChanges() || db->numIndexes != plan_.slots.size() ||
      allConditions.numItems != 1 || anyConditions.numItems != 0 || criteriaRec)
    return false;
  for (unsigned int i = 0; i < db->numIndexes; ++i) {
    const INDEX_TAG& tag = db->indexTags[i];
    if (tag.indexObject != plan_.slots[i].first || (tag.flags & INDEX_FLAG_QUICKLIST) != plan_.slots[i].second)
      return false;
  }
  // An empty value gives no start or stop value: the plan differs.
  KLVFieldMatch* k = allConditions.match(0);
  if (!k->data || !k->isDataSet()) return false;
  KLVIndirectFieldInfo& kept = *plan_.value;
  if (k->type == FIELD_TYPE_STRING && kept.type == FIELD_TYPE_STRING && kept.data) {
    // In place: the start and stop values view the same text.
    *static_cast<KLVString*>(kept.data) = *static_cast<const KLVString*>(k->data);
  } else {
    kept.copyAndSetFieldData(k->data);
    if (plan_.start) startValues[0].data = kept.data;
    if (plan_.stop) stopValues[0].data = kept.data;
  }
  indexNum = plan_.index;
  positioned = 0;
  finishRange(*plan_.builder);
  rangeTexts_.clear();
  if ((k->searchCmd == SEARCH_EQUAL || k->searchCmd == SEARCH_STARTS_WITH) && k->type == FIELD_TYPE_STRING) {
    const KLVString& text = *static_cast<KLVString*>(k->data);
    // A range of the condition's text, kept whole, was found without wildcards.
    const KLVPrefixRange& range = prefixRange;
    const bool literal = (range.fields && range.condition == 0 && range.size == range.length) || IsLiteralText(text);
    if (literal) rangeTexts_.push_back({text.std(), k->fieldNum});
  }
  return true;
}

void KLVItemSearch::finishRange(const AIndexKeyBuilder& builder) {
  provenCondition_ = -1;
  equalCondition_ = -1;
  SetPrefixRange(*this, builder);
  const KLVPrefixRange& range = prefixRange;
  if (range.fields && range.condition >= 0 && range.texts[2] && range.size == range.length) {
    const int cmd = allConditions.match(range.condition)->searchCmd;
    if (cmd == SEARCH_STARTS_WITH) provenCondition_ = range.condition;
    else if (cmd == SEARCH_EQUAL && range.exact) equalCondition_ = range.condition;
  }
}

int KLVItemSearch::setStartAndStopKeysForIndex(KLVDb* db) {
  if (indexNum == 0 || indexNum == 1) return RC_OK;
  if (!db) db = ItemDb();
  if (!db) return RC_OK;
  if (static_cast<unsigned int>(indexNum) > db->numIndexes) {
    Report("indexNum <= Db->numIndexes");
    return RC_OK;
  }
  AIndexKeyBuilder* builder = Builder(db, indexNum);
  if (builder) keysFromConditions(*builder);
  return RC_OK;
}

void KLVItemSearch::keysFromConditions(const AIndexKeyBuilder& index) {
  const AIndexKeyBuilder* builder = &index;
  clearStartAndStopValues();
  // Field i takes values only when every field before it holds one value, a
  // start and a stop; one value a side per field, so the values stay in place.
  auto put = [&](std::vector<KLVFieldInfo>& list, size_t i, const KLVFieldInfo& value) {
    if (list.size() > i) list.resize(i);
    list.push_back(value);
  };
  // The condition whose text the first field starts and stops at, -1 none.
  int firstText = -1;
  for (size_t i = 0; i < builder->fields.size(); ++i) {
    const AIndexedField& field = builder->fields[i];
    bool low = false, high = false;
    for (int n = 0; n < allConditions.numItems; ++n) {
      KLVFieldMatch* k = allConditions.match(n);
      if (k->fieldNum != field.fieldNum || k->recType != builder->indexedRecType || !k->data || !k->isDataSet() ||
          static_cast<unsigned long>(k->type) != field.fieldType)
        continue;
      if (k->searchCmd == SEARCH_EQUAL || k->searchCmd == SEARCH_STARTS_WITH) {
        // One copy of the value is both.
        const KLVFieldInfo& value = *keepValue(k->fieldNum, k->type, k->data);
        put(startValues, i, value);
        put(stopValues, i, value);
        low = high = true;
        if (i == 0 && k->type == FIELD_TYPE_STRING) firstText = n;
        break;
      }
      if (k->searchCmd == SEARCH_GREATER || k->searchCmd == SEARCH_GREATER_OR_EQUAL) {
        put(startValues, i, *keepValue(k->fieldNum, k->type, k->data));
        low = true;
      } else if (k->searchCmd == SEARCH_LESS || k->searchCmd == SEARCH_LESS_OR_EQUAL) {
        put(stopValues, i, *keepValue(k->fieldNum, k->type, k->data));
        high = true;
      }
    }
    if (!(low && high)) break;
  }
  finishRange(*builder);
  if (firstText >= 0) {
    KLVFieldMatch* k = allConditions.match(firstText);
    const KLVString& text = *static_cast<KLVString*>(k->data);
    // A range of this condition's text, kept whole, was found without wildcards.
    const KLVPrefixRange& range = prefixRange;
    if ((range.fields && range.condition == firstText && range.size == range.length) || IsLiteralText(text))
      rangeTexts_.push_back({text.std(), k->fieldNum});
  }
}

int KLVItemSearch::setBestIndex(unsigned long type, unsigned long fieldNum, KLVString startText, KLVString stopText,
                                KLVDb* db) {
  if (fieldNum == 0) return recType != 0;
  if (!db) db = ItemDb();
  resetMerged();
  clearStartAndStopValues();
  keptValues_.clear();
  indexNum = recType ? 1 : 0;
  KLVRecDef* def = KLVRecDef::getItemDef(type, 0);
  if (!def) {
    Report("RecDef != NULL");
    return RC_OK;
  }
  if (fieldNum > static_cast<unsigned long>(def->numFields())) return RC_OK;
  int fieldType = def->fieldInfo[fieldNum].type;
  ForEachQualifyingIndex(db, type, [&](int index, AIndexKeyBuilder* builder) {
    if (builder->fields[0].fieldNum != fieldNum) return false;
    startValues.push_back(*keptValues_.add(fieldNum, fieldType, startText));
    stopValues.push_back(*keptValues_.add(fieldNum, fieldType, stopText));
    indexNum = index;
    return true;
  });
  return RC_OK;
}

// One block per one-of condition, each over the first index of the condition's
// type that indexes exactly the condition's field, with the condition's own
// start and stop values. Any condition that no index serves (and that no
// unbounded block of its type covers) leaves the search without an index.
int KLVItemSearch::chooseMergedIndexes(KLVDb* db, int fallback) {
  bool bounded[MAX_MERGED_INDEXES] = {};
  if (!mergedIndexes) mergedIndexes = std::make_unique<KLVMergedIndex[]>(MAX_MERGED_INDEXES);
  auto noIndex = [&] {
    resetMerged();
    clearStartAndStopValues();
    return 0;
  };
  auto unboundedBlockOf = [&](unsigned long type) {
    for (int b = 0; b < numMergedIndexes; ++b)
      if (mergedIndexes[b].recType == type && !bounded[b]) return true;
    return false;
  };
  for (int n = 0; n < anyConditions.numItems; ++n) {
    KLVFieldMatch* k = anyConditions.match(n);
    if (k->recType == 0) return noIndex();
    const bool valueSet = k->data && k->isDataSet();
    int found = 0;
    clearStartAndStopValues();
    ForEachQualifyingIndex(db, k->recType, [&](int index, AIndexKeyBuilder* builder) {
      if (builder->fields.size() != 1 || builder->fields[0].fieldNum != k->fieldNum) return false;
      if (valueSet) {
        KLVString prefix;
        void* value = k->data;
        if (k->type == FIELD_TYPE_STRING) {
          prefix = LiteralPrefix(*static_cast<KLVString*>(k->data));
          if (prefix.isEmpty()) return false;
          value = &prefix;
        }
        int cmd = k->searchCmd;
        if (cmd == SEARCH_EQUAL || cmd == SEARCH_STARTS_WITH || cmd == SEARCH_GREATER || cmd == SEARCH_GREATER_OR_EQUAL)
          addStartValue(k->fieldNum, k->type, value);
        if (cmd == SEARCH_EQUAL || cmd == SEARCH_STARTS_WITH || cmd == SEARCH_LESS || cmd == SEARCH_LESS_OR_EQUAL)
          addStopValue(k->fieldNum, k->type, value);
      }
      found = index;
      return true;
    });
    if (!found) {
      if (unboundedBlockOf(k->recType)) continue;   // that block delivers every record of the type
      return noIndex();
    }
    if (!valueSet && unboundedBlockOf(k->recType)) continue;
    if (numMergedIndexes == MAX_MERGED_INDEXES) return noIndex();
    KLVMergedIndex& block = mergedIndexes[numMergedIndexes];
    block.indexNum = found;
    block.recType = static_cast<uint32_t>(k->recType);
    block.startValues = startValues;
    block.stopValues = stopValues;
    bounded[numMergedIndexes] = valueSet;
    ++numMergedIndexes;
  }
  clearStartAndStopValues();
  if (numMergedIndexes == 0) return fallback;
  // The merged order compares entries of different indexes: only keys of one type
  // can be compared.
  unsigned long keyType = Builder(db, mergedIndexes[0].indexNum)->fields[0].fieldType;
  for (int b = 1; b < numMergedIndexes; ++b)
    if (Builder(db, mergedIndexes[b].indexNum)->fields[0].fieldType != keyType) return noIndex();
  useBlockValues(0);
  return mergedIndexes[0].indexNum;
}

// ---- positions of a merged walk ----

void KLVItemSearch::savePosition() {
  IndexCopyEntry(savedEntry, curEntry, entryLen);
  for (int b = 0; b < numMergedIndexes; ++b) {
    mergedIndexes[b].savedValid = mergedIndexes[b].curValid;
    mergedIndexes[b].savedEntry = mergedIndexes[b].curEntry;
  }
  savedMergedIndex = workingMergedIndex;
  savedDirection = workingDirection;
}

void KLVItemSearch::restorePosition() {
  IndexCopyEntry(curEntry, savedEntry, entryLen);
  for (int b = 0; b < numMergedIndexes; ++b) {
    mergedIndexes[b].curValid = mergedIndexes[b].savedValid;
    mergedIndexes[b].curEntry = mergedIndexes[b].savedEntry;
  }
  workingMergedIndex = savedMergedIndex;
  workingDirection = savedDirection;
}

int KLVItemSearch::setCurIndexEntryFromRec(KLVDbRec* rec, unsigned int lock) {
  if (numMergedIndexes == 0) return KLVDbSearch::setCurIndexEntryFromRec(rec, lock);
  if (!rec) {
    pmassertFunction(__LINE__, __FILE_NAME__, "Rec != NULL", nullptr, 0);
    return RC_FAILED;
  }
  KLVDb* db = rec->db;
  savedMergedIndex = 0;
  savedDirection = 0;   // placed on a record: the next move places every index
  bool error = false;
  for (int b = 0; b < numMergedIndexes; ++b) {
    KLVMergedIndex& block = mergedIndexes[b];
    block.savedValid = 0;
    if (block.recType != rec->recType()) continue;
    if (!db || !Builder(db, block.indexNum)) {
      error = true;
      continue;
    }
    INDEX_TAG* tag = &db->indexTags[block.indexNum - 1];
    INDEX_ENTRY_E key{};
    if (tag->keyFn(KEYROLE_CURRENT, INDEXCMD_BUILDKEY, db, tag, rec, &key, nullptr, nullptr, keyNum ? keyNum : 1) !=
        RC_OK) {
      error = true;
      continue;
    }
    INDEX_ENTRY_E found{};
    if (IndexFindRebuilding(lock, db, static_cast<unsigned int>(block.indexNum - 1), &key, &found, this, rec) !=
        RC_FOUND) {
      error = true;
      continue;
    }
    block.savedEntry = found;
    block.savedValid = 1;
    savedMergedIndex = b + 1;
  }
  if (savedMergedIndex) savedEntry = mergedIndexes[savedMergedIndex - 1].savedEntry;
  entryLen = INDEX_MAX_ENTRY_LEN;   // placed whole
  return error ? RC_FAILED : RC_OK;
}

int KLVItemSearch::moveBlock(int b, int command, KLVDb* db) {
  KLVMergedIndex& block = mergedIndexes[b];
  useBlockValues(b);
  int rc = IndexEntryControl(1, command, db, &db->indexTags[block.indexNum - 1], nullptr, &block.curEntry, nullptr,
                             this);
  block.curValid = rc == RC_FOUND;
  return rc;
}

// Places block b on its first entry after the anchor (direction 1) or its last
// entry before it (-1), in merged order: the index's result.
int KLVItemSearch::placeBlock(int b, int direction, const INDEX_ENTRY_E& anchor, KLVDb* db) {
  KLVMergedIndex& block = mergedIndexes[b];
  INDEX_TAG* tag = &db->indexTags[block.indexNum - 1];
  useBlockValues(b);
  INDEX_ENTRY_E edge{};
  block.curValid = 0;
  int rc = IndexEntryControl(1, direction > 0 ? DBCMD_FIRST : DBCMD_LAST, db, tag, nullptr, &edge, nullptr, this);
  if (rc != RC_FOUND) return rc;
  int side = CompareMerged(edge, anchor, Builder(db, block.indexNum)->fields);
  if (side == (direction > 0 ? RC_BEFORE : RC_AFTER)) {
    // The whole range lies beyond the anchor.
    block.curEntry = edge;
    block.curValid = 1;
    return rc;
  }
  INDEX_ENTRY_E probe = anchor;
  probe.blockOffset = 0;   // a position in another index's file means nothing here
  probe.position = 0;
  rc = IndexEntryControl(1, direction > 0 ? DBCMD_NEXT : DBCMD_PREV, db, tag, nullptr, &probe, nullptr, this);
  if (rc == RC_FOUND) {
    block.curEntry = probe;
    block.curValid = 1;
  }
  return rc;
}

namespace {
bool IsIndexDamage(int rc) { return rc == RC_READ_FAILED || rc == RC_QUICKLIST_ENTRY; }
}  // namespace

int KLVItemSearch::moveInIndex(int command, KLVDb* db, unsigned long& recNum) {
  walkedDb_ = db;
  if (numMergedIndexes == 0) return KLVDbSearch::moveInIndex(command, db, recNum);
  return moveMergedBlocks(command, db, recNum);
}

int KLVItemSearch::moveMergedBlocks(int command, KLVDb* db, unsigned long& recNum) {
  if (!db) return RC_NOT_FOUND;
  // The walk's own index, back after a step that named a damaged one.
  indexNum = mergedIndexes[0].indexNum;
  for (int b = 0; b < numMergedIndexes; ++b)
    if (!Builder(db, mergedIndexes[b].indexNum)) return RC_NOT_FOUND;
  // A block that meets damage leaves every block where it stood and names its
  // index as the walk's: the navigation rebuilds that index, tells the user and
  // takes the same step again, rather than the block ending without a word.
  int damaged = -1;
  auto step = [&](int b, int rc) {
    if (damaged < 0 && IsIndexDamage(rc)) damaged = b;
  };
  const int before = workingMergedIndex;
  std::vector<std::pair<int32_t, INDEX_ENTRY_E>> stood(static_cast<size_t>(numMergedIndexes));
  for (int b = 0; b < numMergedIndexes; ++b) stood[size_t(b)] = {mergedIndexes[b].curValid, mergedIndexes[b].curEntry};
  bool forward;
  switch (command) {
    case DBCMD_FIRST:
    case DBCMD_LAST:
      forward = command == DBCMD_FIRST;
      for (int b = 0; b < numMergedIndexes; ++b) step(b, moveBlock(b, command, db));
      break;
    case DBCMD_NEXT:
    case DBCMD_PREV: {
      forward = command == DBCMD_NEXT;
      const int direction = forward ? 1 : -1;
      if (workingMergedIndex > 0 && direction != workingDirection) {
        // The other blocks stand beyond the record in the old direction (or
        // anywhere, after a record reached by number): every block is placed
        // around the record again.
        const INDEX_ENTRY_E anchor = mergedIndexes[workingMergedIndex - 1].curEntry;
        for (int b = 0; b < numMergedIndexes; ++b) step(b, placeBlock(b, direction, anchor, db));
      } else if (workingMergedIndex > 0) {
        step(workingMergedIndex - 1, moveBlock(workingMergedIndex - 1, command, db));
      }
      break;
    }
    default:
      Report("FALSE");
      return RC_NOT_FOUND;
  }
  if (damaged >= 0) {
    for (int b = 0; b < numMergedIndexes; ++b) {
      mergedIndexes[b].curValid = stood[size_t(b)].first;
      mergedIndexes[b].curEntry = stood[size_t(b)].second;
    }
    workingMergedIndex = before;
    indexNum = mergedIndexes[damaged].indexNum;
    return RC_READ_FAILED;
  }
  workingDirection = forward ? 1 : -1;

  int chosen = -1;
  for (int j = 0; j < numMergedIndexes; ++j) {
    if (!mergedIndexes[j].curValid) continue;
    if (chosen < 0) {
      chosen = j;
      continue;
    }
    const bool chosenAfter = CompareMerged(mergedIndexes[chosen].curEntry, mergedIndexes[j].curEntry,
                                           Builder(db, mergedIndexes[chosen].indexNum)->fields) == RC_BEFORE;
    if (forward ? chosenAfter : !chosenAfter) chosen = j;
  }
  if (chosen < 0) {
    workingMergedIndex = 0;
    return RC_NOT_FOUND;
  }
  workingMergedIndex = chosen + 1;
  curEntry = mergedIndexes[chosen].curEntry;
  entryLen = INDEX_MAX_ENTRY_LEN;   // the merged blocks' entries are kept whole
  recNum = db->recNumAt(curEntry.pointer());
  positioned = 1;
  useBlockValues(chosen);
  return RC_FOUND;
}

// A record that an earlier block's range holds was delivered by that block.
int KLVItemSearch::mergedDuplicate(KLVRec* rec) {
  if (workingMergedIndex <= 0) {
    Report("workingMergedIndex > 0");
    return MATCH_OK;
  }
  auto* dbRec = dynamic_cast<KLVDbRec*>(rec);
  KLVDb* db = dbRec ? dbRec->db : nullptr;
  int result = MATCH_OK;
  for (int b = 0; db && b < workingMergedIndex - 1 && result == MATCH_OK; ++b) {
    if (!Builder(db, mergedIndexes[b].indexNum)) continue;
    INDEX_TAG* tag = &db->indexTags[mergedIndexes[b].indexNum - 1];
    INDEX_ENTRY_E key{};
    if (tag->keyFn(KEYROLE_CURRENT, INDEXCMD_BUILDKEY, db, tag, rec, &key, nullptr, nullptr, 1) != RC_OK) continue;
    useBlockValues(b);
    if (tag->keyFn(KEYROLE_CURRENT, INDEXCMD_INRANGE, db, tag, nullptr, &key, nullptr, this, 1) == RC_OK)
      result = MATCH_FAILED;
  }
  useBlockValues(workingMergedIndex - 1);
  return result;
}
