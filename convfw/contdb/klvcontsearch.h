// The contact search: a walk over one of contact.db's indexes within the range
// its criteria select, each contact reached then tested against every
// criterion. The filter notes which action satisfied the action criteria.
#pragma once
#include <memory>
#include <string>
#include "klvbitarray.h"
#include "klvdate.h"
#include "klvdbsearch.h"

class AContact;

class AContactSearch : public KLVDbSearch {
public:
  // Action search: the action types whose names begin with typeName, the user
  // name pattern, open actions only, and the date limits; walks index 4.
  AContactSearch(const char* typeName, const char* actionText, int openOnly, KLVDate from, KLVDate to);
  // Quick search: selector 1 the id, 2 the name ("?" first: its Soundex), 3 a
  // code name.
  AContactSearch(const char* text, int selector, int singleListing);
  // Criteria search over the index given.
  AContactSearch(int indexNumber, const char* idText, const char* nameText, const char* codeName);

  // 10001 when the contact fails a criterion, else 0.
  int compareToRec(KLVRec* rec, void* entry) override;
  int hasStopKey() override;

  int kind = 3;   // 0 or 3 any, 1 individuals, 2 businesses
  std::string idText, nameText, soundex;
  int singleListing = 0;
  uint16_t codeFrom = 0, codeTo = 0;
  std::unique_ptr<KLVBitArray> codeSet;
  std::string phoneText, cityText, stateText, zipText;
  uint16_t actionFrom = 0, actionTo = 0;
  int openActions = 0;
  std::string actionText;
  KLVDate fromDate{KLVDate::emptyCode};
  KLVDate toDate{KLVDate::emptyCode};
  std::unique_ptr<KLVBitArray> actionTypeSet;

  // The name text, or with a leading "?" the Soundex of the rest.
  void setNameText(const char* text);
  void setCodeName(const char* codeName);
};

// Whether a flag set holds a number: numbers outside the set are not in it.
int FwSetHolds(const KLVBitArray* set, unsigned long number);
