/*
 * Turns texts and choices into a contact search and decides, contact by contact, whether it
 * matches. The constructors store patterns, a Soundex code or sets of record numbers, and settle
 * which index is walked; action types and codes are looked up once by name, so later tests need
 * just a flag lookup. compareToRec applies the criteria that are filled, skips the empty ones and
 * rejects at the first that fails. For action searches it also leaves the number of the first
 * qualifying action in the contact's matchedAction.
 */
#include "klvcontsearch.h"
#include "code.h"
#include "contdb.h"
#include "klvfile.h"
#include "klvtextsvc.h"

namespace {
bool matches(const std::string& pattern, const KLVString& text) { return IsMatch(pattern.c_str(), text.c_str(), 0, 0) != 0; }
bool isDate(unsigned short code) { return code > 1; }

// The numbers of the names that begin with text, walked through the name index
// of a table, as a flag set and the lowest and highest number.
template <class Rec, class Search>
std::unique_ptr<KLVBitArray> namesBeginningWith(const char* text, uint16_t& low, uint16_t& high) {
  Rec walker;
  // One flag more than there are records, so a record number indexes the set directly: 6 records
  // need flags 0 to 6.
  auto set = std::make_unique<KLVBitArray>(static_cast<int>(walker.numRecs() + 1), 0);
  // With nothing found, high stays 0, which hasStopKey reads as no key; finding 2 and 5 gives low
  // 2 and high 5.
  low = 65535;
  high = 0;
  Search search(1, text);
  for (KLVRec* r = walker.newRec(DBCMD_FIRST, 0, nullptr, DBFLAG_KEEP_PASSED, &search, 0); r;) {
    unsigned long n = r->recNum;
    if (n < static_cast<unsigned long>(set->numItems)) set->setFlag(static_cast<int>(n));
    if (n < low) low = static_cast<uint16_t>(n);
    if (n > high) high = static_cast<uint16_t>(n);
    // The next record is fetched from the position of r, so r may be deleted only afterwards.
    KLVRec* next = walker.newRec(DBCMD_NEXT, 0, r, DBFLAG_KEEP_PASSED, &search, 0);
    delete r;
    r = next;
  }
  return set;
}
}  // namespace

int FwSetHolds(const KLVBitArray* set, unsigned long number) {
  return set && number < static_cast<unsigned long>(set->numItems) && set->testFlag(static_cast<int>(number));
}

AContactSearch::AContactSearch(const char* typeName, const char* text, int openOnly, KLVDate from, KLVDate to)
    : KLVDbSearch(4) {
  actionText = text ? text : "";
  openActions = openOnly;
  fromDate.code = from.code;
  toDate.code = to.code;
  actionTypeSet = namesBeginningWith<AAction, AActionSearch>(typeName ? typeName : "", actionFrom, actionTo);
}

AContactSearch::AContactSearch(const char* text, int selector, int single) : KLVDbSearch(1) {
  singleListing = single;
  if (!text) text = "";
  if (selector == 1) {
    idText = text;
  } else if (selector == 2) {
    setNameText(text);
    // setNameText must come first, since a text such as ?Smith fills soundex and then leads to
    // index 5 even for a single listing.
    indexNum = !soundex.empty() ? 5 : single ? 6 : 2;
  } else if (selector == 3) {
    setCodeName(text);
    indexNum = 3;
  }
}

AContactSearch::AContactSearch(int indexNumber, const char* id, const char* name, const char* codeName)
    : KLVDbSearch(indexNumber) {
  idText = id ? id : "";
  setNameText(name ? name : "");
  // A set counts as a criterion as soon as it exists, even with no flag set, so an empty name must
  // not create one.
  if (codeName && codeName[0]) setCodeName(codeName);
}

void AContactSearch::setNameText(const char* text) {
  if (text[0] == '?') {
    // A Soundex code has four characters plus the closing zero, such as S530 for both Smith and
    // Smyth.
    char code[5];
    ConvertStringToSoundex(text + 1, code);
    soundex = code;
  } else {
    nameText = text;
  }
}

void AContactSearch::setCodeName(const char* codeName) {
  codeSet = namesBeginningWith<ACode, ACodeSearch>(codeName, codeFrom, codeTo);
}

int AContactSearch::hasStopKey() {
  switch (indexNum) {
    case 1: return !idText.empty();
    case 2:
    case 6: return !nameText.empty();
    case 3: return codeTo != 0;
    case 4: return actionTo != 0;
    default: return 0;
  }
}

int AContactSearch::compareToRec(KLVRec* rec, void* entry) {
  if (KLVDbSearch::compareToRec(rec, entry) == RC_NO_MATCH) return RC_NO_MATCH;
  auto* c = static_cast<AContact*>(rec);
  c->matchedAction = 0;
  const auto* current = static_cast<const INDEX_ENTRY_E*>(entry);
  const KLVString keyName = c->getKeyName();
  // An individual whose own name matches is listed once, through its "L" entry.
  if (indexNum == 6 && current && singleListing && current->entryBytes[4 + 86] == 'b') {
    // An entry marked 'b' goes on to the tests below only if a name is asked for and the contact's
    // own name does not match it.
    if (nameText.empty() || matches(nameText, keyName)) return RC_NO_MATCH;
  }
  if (kind != 0 && kind != 3 && kind != c->kind.value) return RC_NO_MATCH;
  if (!idText.empty() && !matches(idText, c->id)) return RC_NO_MATCH;
  if (!soundex.empty()) {
    char code[5];
    ConvertStringToSoundex(keyName.c_str(), code);
    if (FwCompareText(code, soundex.c_str()) != 0) return RC_NO_MATCH;
  } else if (!nameText.empty() && !matches(nameText, keyName)) {
    if (!c->isIndividual() || !matches(nameText, c->businessNameText())) return RC_NO_MATCH;
  }
  if (codeSet) {
    bool found = false;
    for (int i = 1; i <= c->codes.numItems && !found; ++i)
      found = FwSetHolds(codeSet.get(), static_cast<uint16_t>(c->codes.at(static_cast<unsigned long>(i))->code.value));
    if (!found) return RC_NO_MATCH;
  }
  if (!phoneText.empty()) {
    bool found = false;
    for (int i = 1; i <= c->phones.numItems && !found; ++i)
      found = matches(phoneText, c->phones.at(static_cast<unsigned long>(i))->phoneNumber);
    if (!found) return RC_NO_MATCH;
  }
  if (!cityText.empty() || !stateText.empty() || !zipText.empty()) {
    bool found = false;
    for (int i = 1; i <= c->addresses.numItems && !found; ++i) {
      AContactAddress* a = c->addresses.at(static_cast<unsigned long>(i));
      // The address texts must all match on one address; a city from the first and a zip from the
      // second do not add up.
      found = (cityText.empty() || matches(cityText, a->city)) && (stateText.empty() || matches(stateText, a->state)) &&
              (zipText.empty() || matches(zipText, a->zip));
    }
    if (!found) return RC_NO_MATCH;
  }
  if (actionTypeSet || openActions || !actionText.empty()) {
    unsigned long first = 1, last = static_cast<unsigned long>(c->actions.numItems);
    // An entry of index 4 stands for one action. Testing just that one keeps a contact with three
    // actions from matching on all three entries when one action qualifies.
    if (indexNum == 4 && current) first = last = FwGet16(current->entryBytes + 4 + 6);
    for (unsigned long n = first; n <= last; ++n) {
      AContactAction* a = c->actions.at(n);
      if (!a) continue;
      if (actionTypeSet && !FwSetHolds(actionTypeSet.get(), static_cast<uint16_t>(a->type.value))) continue;
      if (openActions && (a->completed.value & 1)) continue;
      if (!actionText.empty() && !matches(actionText, a->userName)) continue;
      // Both limits are inclusive, and a limit with code 0 or 1 is ignored.
      if (isDate(fromDate.code) && a->date.code < fromDate.code) continue;
      if (isDate(toDate.code) && a->date.code > toDate.code) continue;
      c->matchedAction = static_cast<uint32_t>(n);
      return RC_OK;
    }
    return RC_NO_MATCH;
  }
  return RC_OK;
}
