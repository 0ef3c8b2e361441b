/*
 * Keeps short texts in fixed-size slots of one buffer and stores them in a file as a two-byte
 * count followed by the slots. Positions count from 1. Appending, replacing and removing change
 * memory alone, so writeList must follow for a change to last. The combo box shows such a list and
 * uses the positions as row handles.
 */
#include "klvdeflist.h"

#include <cstring>

#include "klvdefs.h"
#include "klvfile.h"
#include "klvprog.h"

int KLVDefineableList::defaultList() {
  data.clear();
  count = 0;
  loaded_ = true;
  return 0;
}

int KLVDefineableList::readList() {
  data.clear();
  count = 0;
  loaded_ = false;
  KLVFile file;
  // Any failed open gives an empty list and 0, so the caller cannot tell it from a file without
  // entries.
  if (IsError(file.open(fileName, KLVFile::openRead))) return defaultList();
  unsigned char head[2] = {0, 0};
  int rc = file.readBlock(0, 2, head);
  pmassert(rc == RC_OK);
  // The count is one byte; the high byte of the stored word is always 0.
  count = head[0];
  data.assign(static_cast<size_t>(count) * entrySize, 0);
  if (count) {
    rc = file.readBlock(2, static_cast<unsigned long>(data.size()), data.data());
    pmassert(rc == RC_OK);
  }
  file.close();
  loaded_ = true;
  return 0;
}

int KLVDefineableList::writeList() {
  KLVFile file;
  int rc = file.open(fileName, KLVFile::openCreate);
  if (IsError(rc)) return rc;
  unsigned char head[2] = {count, 0};
  file.writeBlock(0, 2, head);
  if (count) file.writeBlock(2, static_cast<unsigned long>(count) * entrySize, data.data());
  file.close();
  return 0;
}

KLVString KLVDefineableList::text(unsigned position) const {
  if (position < 1 || position > count) return KLVString();
  const char* slot = data.data() + (position - 1) * entrySize;
  return KLVString(IString(slot, strnlen(slot, entrySize - 1)));
}

// Checks no range: append and replace settle the position first. The slot is zeroed so that
// nothing of a longer old text remains.
void KLVDefineableList::putText(unsigned position, const KLVString& text) {
  char* slot = data.data() + (position - 1) * entrySize;
  size_t n = IText::cutLength(std::string_view(text.c_str(), text.length()), maxTextLength);
  std::memset(slot, 0, entrySize);
  std::memcpy(slot, text.c_str(), n);
}

int KLVDefineableList::append(const KLVString& text) {
  if (count >= maxCount) return RC_FAILED;
  data.resize(static_cast<size_t>(count + 1) * entrySize, 0);
  ++count;
  putText(count, text);
  return 0;
}

int KLVDefineableList::replace(unsigned position, const KLVString& text) {
  if (position < 1 || position > count) return RC_FAILED;
  putText(position, text);
  return 0;
}

int KLVDefineableList::remove(unsigned position) {
  if (position < 1 || position > count) return RC_FAILED;
  // Later entries move down: removing position 2 of 3 erases the second slot, and the old third
  // entry becomes the second.
  data.erase(data.begin() + (position - 1) * entrySize, data.begin() + position * entrySize);
  --count;
  return 0;
}

int KLVDefineableComboBox::loadItemList() {
  int value = 0;
  getValue(value);
  removeAll();
  if (list && list->count == 0) list->readList();
  unsigned n = list ? list->count : 0;
  for (unsigned i = 1; i <= n; ++i) addAsLastWithHandle(list->text(i).c_str(), i);
  // The value was read before the rows were cleared and may now lie past the end: 5 with 3 rows
  // becomes 3.
  if (value > static_cast<int>(n)) value = static_cast<int>(n);
  setValue(value);
  return 0;
}
