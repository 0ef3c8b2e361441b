// An item search that counts the records the engine reads (decoded and handed
// to compare, or passed over on their stored bytes) and those it decodes.
#pragma once
#include "klvitemsearch.h"

namespace itemstest {

class CountingSearch : public KLVItemSearch {
public:
  using KLVItemSearch::KLVItemSearch;
  int compareToRec(KLVRec* rec, void* entry) override {
    ++reads;
    ++decoded;
    return KLVItemSearch::compareToRec(rec, entry);
  }
  bool mayMatchStored(KLVRec* navigating, unsigned long type, unsigned int status, const unsigned char* body,
                      unsigned long length) override {
    const bool may = KLVItemSearch::mayMatchStored(navigating, type, status, body, length);
    ++storedTests;
    if (!may) ++reads;
    return may;
  }
  long reads = 0;
  long decoded = 0;
  long storedTests = 0;   // records tested on their stored bytes
};

// The same search with the stored-bytes test turned off: every record decoded.
class DecodedSearch : public CountingSearch {
public:
  using CountingSearch::CountingSearch;
  bool prepareStoredTest() override { return false; }
};

}  // namespace itemstest
