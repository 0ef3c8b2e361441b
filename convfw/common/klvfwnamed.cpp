/*
 * Opens a fixed-slot table with one index, reads its records and orders its names. A record's name
 * is copied into a key when the index asks for one; compares and prefix tests then work on the
 * keys alone, without the record. A search narrows the walk by its text; with no search or an
 * empty text the whole index is in range.
 */
#include "klvfwnamed.h"
#include <cstring>
#include "klvpack.h"

KLVDb* FwOpenFixedTable(const char* fileName, unsigned int slotSize, const char* indexFile, std::string& indexPath,
                        const char* indexName, unsigned int entryLen, unsigned int indexFlags, KLVIndexKeyFn keyFn) {
  auto* db = new KLVDb(FwFilePath(fileName).c_str(), slotSize, KLVFile::openSharedCreate);
  indexPath = FwFilePath(indexFile);
  db->numIndexes = 1;
  INDEX_TAG& tag = db->indexTags[0];
  tag.flags = indexFlags;
  // The tag borrows the characters of indexPath, so assigning to that string later would pull the
  // file name from under the open table.
  tag.fileName = indexPath.c_str();
  tag.name = indexName;
  tag.entryLen = entryLen;
  tag.keyFn = keyFn;
  return db;
}

int AFwNamedRec::unpack(KLVPackBuffer& buffer, int withFlagByte) {
  if (withFlagByte == 1) {
    if (!FwHasBytes(buffer, 1)) return RC_READ_FAILED;
    buffer.unpackByte(flags);
  }
  return FwUnpackFields(this, buffer);
}

int FwPrefixRange(int command, const char* key, const std::string& prefix) {
  // With prefix "ba", "az" is below, "bat" is inside because only its first two characters count
  // in the second test, and "bc" is past. An empty prefix compares no characters, so every key is
  // inside.
  if (command == INDEXCMD_INRANGE && FwCompareText(key, prefix.c_str()) < 0) return FW_FIRST_BEFORE;
  if (FwCompareText(key, prefix.c_str(), prefix.size()) > 0) return FW_FIRST_AFTER;
  return RC_OK;
}

int FwNameKeyControl(int flags, int command, KLVDb*, INDEX_TAG*, KLVRec* rec, INDEX_ENTRY_E* a, INDEX_ENTRY_E* b,
                     KLVDbSearch* search, int) {
  auto* s = static_cast<AFwNameSearch*>(search);
  unsigned char* key = a->entryBytes + 4;
  switch (command) {
    case INDEXCMD_BUILDKEY: {
      auto* r = static_cast<AFwNamedRec*>(rec);
      a->blockOffset = 0;
      a->position = 0;
      uint32_t slot = static_cast<uint32_t>(r->slotOffset());
      std::memset(a->entryBytes, 0, 40);
      IndexPut32(a->entryBytes, slot);
      FwPutKeyText(key, r->name.c_str(), FW_NAME_KEY_ROOM);
      IndexPut32(key + 32, slot);
      return RC_OK;
    }
    case INDEXCMD_COMPARE: {
      const unsigned char* other = b->entryBytes + 4;
      int cmp = FwCompareText(FwKeyText(key, FW_NAME_KEY_ROOM).c_str(), FwKeyText(other, FW_NAME_KEY_ROOM).c_str());
      if (cmp != 0) return FwOrderOfText(cmp);
      // Bit 0 leaves the slot offset out, so different records of one name compare equal.
      if (flags & 1) return FW_EQUAL;
      return FwOrder(IndexGet32(key + 32), IndexGet32(other + 32));
    }
    case INDEXCMD_INRANGE:
    case INDEXCMD_STOPKEY:
      if (!s) return RC_OK;
      return FwPrefixRange(command, FwKeyText(key, FW_NAME_KEY_ROOM).c_str(), s->nameText);
    case INDEXCMD_STARTKEY:
      a->blockOffset = 0;
      a->position = 0;
      std::memset(a->entryBytes, 0, 40);
      if (!s || s->nameText.empty()) return RC_NO_START_KEY;
      // The trailing slot offset stays 0, so the start key sorts no later than any entry of the
      // same text.
      FwPutKeyText(key, s->nameText.c_str(), FW_NAME_KEY_ROOM);
      return RC_OK;
    default: return RC_UNKNOWN_COMMAND;
  }
}
