// KLVItemSearch: the search of the item database, with a record type, a text
// that must occur in the record, a criteria record and two condition lists.
#pragma once
#include "item.h"
#include "klvfieldmatch.h"

class KLVItemSearch : public KLVItemTypeSearch {
public:
  // Index 0 with a record type walks the type index (1) instead.
  KLVItemSearch(int indexNumber, unsigned long recType, KLVString anyText, KLVRec* criteriaRec,
                unsigned long pinnedRecNum);
  KLVItemSearch(const KLVItemSearch&) = delete;
  KLVItemSearch& operator=(const KLVItemSearch&) = delete;
  ~KLVItemSearch() override;

  // 0 when rec matches, 10001 when not.
  int compareToRec(KLVRec* rec, void* entry) override;
  // 1 when both searches ask for the same records.
  int isSameSearch(KLVItemSearch* other);
  // Conditions that must all hold, and conditions of which one must hold: 0, or
  // 10012 when the list is full.
  int addFieldMatch(unsigned long recType, unsigned long fieldNum, int searchCmd, KLVString value, int matchEmpty);
  int addOrFieldMatch(unsigned long recType, unsigned long fieldNum, int searchCmd, KLVString value, int matchEmpty);

  KLVFieldMatchList allConditions;
  KLVFieldMatchList anyConditions;
  KLVString anyText;
  KLVRec* criteriaRec;             // not owned
  KLVRec* ownedRec = nullptr;      // owned: the stored search this one was made from
};
