// Field conditions of item searches and the matching of one record against a
// search's type, free text, criteria record and condition lists.
#pragma once
#include <optional>
#include "klvarrays.h"
#include "klvfieldvalue.h"
#include "klvstring.h"

class KLVRec;

// Search comparisons.
enum : int {
  SEARCH_EQUAL = 1,
  SEARCH_GREATER = 2,
  SEARCH_LESS = 3,
  SEARCH_GREATER_OR_EQUAL = 4,
  SEARCH_LESS_OR_EQUAL = 5,
  SEARCH_STARTS_WITH = 6,
  SEARCH_CONTAINS = 7,
};

// Results of matching.
enum : int {
  MATCH_OK = 0,
  MATCH_FAILED = 10001,
  MATCH_NOT_APPLICABLE = 110021,   // no condition of the list spoke of the record
};

// One condition: the base's fieldNum is the field (0 any text field,
// RECNUM_FIELDNUM the record number) and its value the comparison value.
class KLVFieldMatch : public KLVIndirectFieldInfo {
public:
  unsigned long recType = 0;   // 0: the searched record itself, whatever its type
  int searchCmd = SEARCH_EQUAL;
  int matchEmpty = 0;          // 0: an empty value holds for every record

  // The value text is converted to the value type of the field in recType's
  // definition (a missing definition is reported; the condition then holds a text).
  KLVFieldMatch(unsigned long recType, unsigned long fieldNum, int searchCmd, const KLVString& value, int matchEmpty);
  // Copies a value object of valueType (0 means text).
  KLVFieldMatch(unsigned long recType, unsigned long fieldNum, int valueType, int searchCmd, void* value,
                int matchEmpty);
  ~KLVFieldMatch() override = default;

  // The condition on rec itself: MATCH_OK or MATCH_FAILED.
  int test(KLVRec* rec);
};

// Owns its conditions; at most 255.
class KLVFieldMatchList : public KLVPtrArray {
public:
  KLVFieldMatchList() : KLVPtrArray(0, 0) {}
  ~KLVFieldMatchList() override;
  int destroyItem(void* item) override;
  int pack(KLVPackBuffer&, int) override { return 0; }
  int unpack(KLVPackBuffer&, int) override { return 0; }

  // 0; 10012 when the list is full (the condition is not kept).
  int addFieldMatch(unsigned long recType, unsigned long fieldNum, int searchCmd, const KLVString& value, int matchEmpty);
  KLVFieldMatch* match(int index) { return static_cast<KLVFieldMatch*>(pointers()[index]); }

private:
  // The first condition made while none is here, in place: a look-up's
  // search holds one, and makes and drops it every time.
  std::optional<KLVFieldMatch> inPlace_;
};

// 1 when text occurs, ignoring case, in a text field of rec; with withSubRecs
// also in the text fields of its sub-records, at any depth (links excepted).
int RecContainsText(KLVRec* rec, const KLVString& text, int withSubRecs);
// 1 when needle occurs in hay, ignoring case; an empty hay never holds it.
int TextContainsNoCase(const KLVString& hay, const KLVString& needle);

// The filled-in fields of criteria against rec: MATCH_OK or MATCH_FAILED.
int MatchCriteriaRec(KLVRec* rec, KLVRec* criteria);
// Every applicable condition holds. subRecType 0 at the top level; a group of
// conditions on a sub-record type holds when one sub-record satisfies them all.
int MatchAllConditions(KLVFieldMatchList& conditions, KLVRec* rec, unsigned long subRecType);
// At least one condition holds.
int MatchAnyCondition(KLVFieldMatchList& conditions, KLVRec* rec, unsigned long subRecType);

// The matching of a record by an item search, in order: inactive records when
// skipInactive, the type (0 any), the free text, the criteria record (or null),
// then the two lists (each only when not empty). The all-of condition at
// provenCondition (-1 none), one on rec itself that the caller knows rec to
// hold, is not tested. MATCH_OK or MATCH_FAILED.
int MatchItemRecord(KLVRec* rec, int skipInactive, unsigned long recType, const KLVString& anyText,
                    KLVRec* criteria, KLVFieldMatchList& allConditions, KLVFieldMatchList& anyConditions,
                    int provenCondition = -1);

// Dates and times that hold a value, as the matching sees them.
int IsValidDateCode(unsigned short code);
int IsValidTimeCode(unsigned short code);

// The first live sub-record of rec's array of type subRecType whose field
// carrying specialId (an integer field) shows text; null when none.
KLVRec* FindSubRecGivenType(KLVRec* rec, unsigned long subRecType, unsigned long specialId, const KLVString& text);
