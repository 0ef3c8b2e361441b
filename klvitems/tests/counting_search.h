// An item search that counts the records the engine reads and hands it to compare.
#pragma once
#include "klvitemsearch.h"

namespace itemstest {

class CountingSearch : public KLVItemSearch {
public:
  using KLVItemSearch::KLVItemSearch;
  int compareToRec(KLVRec* rec, void* entry) override {
    ++reads;
    return KLVItemSearch::compareToRec(rec, entry);
  }
  long reads = 0;
};

}  // namespace itemstest
