// The fixed-slot Fernwick tables: code.db and action.db hold records of a name
// and a description in 103-byte slots with one index of names (entry length 40:
// the slot offset, the name in 32 bytes, the slot offset again); link.db is
// opened the same way. Their searches walk names by prefix.
#pragma once
#include <string>
#include "klvfwcommon.h"
#include "klvvdb.h"

constexpr unsigned int FW_NAMED_SLOT_SIZE = 103;
constexpr unsigned int FW_NAME_KEY_ROOM = 32;

// A fixed-slot table of the data directory with one index; the index file's name
// is kept by the caller (indexPath) for as long as the table lives.
KLVDb* FwOpenFixedTable(const char* fileName, unsigned int slotSize, const char* indexFile, std::string& indexPath,
                        const char* indexName, unsigned int entryLen, unsigned int indexFlags, KLVIndexKeyFn keyFn);

// A record of name and description.
class AFwNamedRec : public KLVDbRec {
public:
  KLVString name;
  KLVString description;
  int unpack(KLVPackBuffer& buffer, int withFlagByte) override;
};

// A walk over the names that begin with a text (empty: every name).
class AFwNameSearch : public KLVDbSearch {
public:
  AFwNameSearch(int indexNumber, const char* text) : KLVDbSearch(indexNumber), nameText(text ? text : "") {}
  int hasStopKey() override { return indexNum == 1 && !nameText.empty(); }
  std::string nameText;
};

// The key routine of a name index (the search is an AFwNameSearch).
int FwNameKeyControl(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                     INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum);
// The range test of a text key against a prefix: -10001 below it, -10002 past
// it, 0 inside; 309 asks only whether it is past.
int FwPrefixRange(int command, const char* key, const std::string& prefix);
