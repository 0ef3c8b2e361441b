// KLVSearch: the base of every search over records. Navigation asks it whether
// a record matches; the database engine's index cursor (KLVDbSearch) and the
// item searches derive from it. Header only: the core library and the windows
// hold searches without linking the engine.
#pragma once
#include <cstdint>

class KLVRec;

// Bits of KLVSearch::options.
enum : uint32_t {
  SEARCH_SKIP_INACTIVE = 0x0001,     // records whose stored flag has RECFLAG_INACTIVE do not match
  SEARCH_USE_RECNUM_LIST = 0x8000,   // walk the search's record-number list instead of an index
};

class KLVSearch {
public:
  KLVSearch() = default;
  virtual ~KLVSearch() = default;

  // 0 when the record matches, 10001 when the search skips it. entry is the index
  // position the record was reached through, or null.
  virtual int compareToRec(KLVRec* rec, void* entry) = 0;
  // How many records a walk through the navigating record finds, where that
  // is known without reading them (the entries of an index's range); -1 when
  // it is not.
  virtual long knownCount(KLVRec* /*navigating*/) { return -1; }

  uint32_t options = 0;
  uint32_t pinnedRecNum = 0;   // not 0: the search stands for this one record
};
