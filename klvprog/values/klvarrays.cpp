/*
 * Implements growable arrays of integers and of pointers over one block of memory that the base
 * class resizes through RamControl. Adding an item first gains a slot from the base, then fills
 * it; setting an item looks it up and appends it only when it is not held. Positions passed to
 * getItem or kept in curPos and defaultPos count from 1, while operator[] counts from 0. The item
 * count must always match the block, so each resize failure that loses the block also clears the
 * count.
 */
#include "klvarrays.h"

#include "klvdefs.h"
#include "klvprog.h"

namespace {
enum : int { firstCmd = 67, nextCmd = 68, previousCmd = 69, lastCmd = 70 };

// A negative index is reported with the same text as one too high. The report does not replace the
// callers' own fallback, which they return on false.
bool checkIndex(int elem, int count) {
  if (elem >= 0 && elem < count) return true;
  pmassertFunction(__LINE__, "KLVTYPES", "elem < numItems", nullptr, 1);
  return false;
}

// Position (1-based) of the first item equal to the given one, 0 when none.
template <typename T>
int positionOf(const T* items, int count, T wanted) {
  for (int i = 0; i < count; ++i)
    if (items[i] == wanted) return i + 1;
  return 0;
}

// setItem once the item's position is known (0: not held, append it with the
// virtual addItem). A refused item leaves the positions alone.
template <typename Array>
void* settle(Array& array, int position, void* item, int makeCurrent, int makeDefault) {
  // Success is judged by the count, not by addItem's return value. Without either flag the current
  // and default positions keep their values.
  if (!position) {
    int before = array.numItems;
    array.addItem(item);
    if (array.numItems == before) return nullptr;   // a null pointer is a valid item
    position = array.numItems;
  }
  if (makeCurrent) array.curPos = position;
  if (makeDefault) array.defaultPos = position;
  return item;
}
}  // namespace

// Frees the block only. Where the items themselves need destroyItem, destroyAllItems has to be
// called first.
KLVArray::~KLVArray() { removeAll(); }

int KLVArray::destroyItem(void*) { return 0; }

// The new last slot is left for the caller to fill. At maxItems nothing changes; with 3 items of 4
// bytes, 16 bytes are requested.
int KLVArray::addSlot(size_t itemBytes) {
  if (numItems >= maxItems) return RC_FAILED;
  void* p = items;
  int rc = RamControl(0, RAM_RESIZE, &p, static_cast<unsigned int>((numItems + 1) * itemBytes));
  if (rc != 0 || !p) {
    // The memory service may have dropped the block; the count follows it.
    items = p;
    if (!items) numItems = 0;
    return rc ? rc : RC_NO_MEMORY;
  }
  items = p;
  ++numItems;
  return 0;
}

int KLVArray::resizeStorage(unsigned count, size_t itemBytes) {
  if (count > static_cast<unsigned>(maxItems)) return RC_FAILED;
  if (count == 0) {
    removeAll();
    return 0;
  }
  void* p = items;
  int rc = RamControl(0, RAM_RESIZE, &p, static_cast<unsigned int>(count * itemBytes));
  // Taken over before the result is checked, since a resize may have moved or dropped the block
  // and the old address would then be stale.
  items = p;
  if (rc != 0 || !p) {
    if (!items) numItems = 0;
    return rc ? rc : RC_NO_MEMORY;
  }
  // The count is narrowed to a byte, so maxItems has to stay within 255.
  numItems = static_cast<unsigned char>(count);
  return 0;
}

void KLVArray::removeAll() {
  if (items) RamControl(0, RAM_FREE, &items, 0);
  items = nullptr;
  numItems = 0;
}

// Does no range check; callers must. With 3 items and current 3, next gives 4, and last in an
// empty array gives 0; getItem answers both with null.
int KLVArray::chosenPosition(int cmd, int position, int current, int count) {
  switch (cmd) {
    case firstCmd: return 1;
    case lastCmd: return count;
    case nextCmd: return current + 1;
    case previousCmd: return current - 1;
    default: return position;
  }
}

// Integer arrays.

KLVIntArray::KLVIntArray(unsigned char count, int v) : value(v) {
  if (count > 0) resizeStorage(count, sizeof(int32_t));   // zero-filled by the first allocation
}

int KLVIntArray::destroyItem(void*) { return 0; }
int KLVIntArray::pack(KLVPackBuffer&, int) { return 0; }
int KLVIntArray::unpack(KLVPackBuffer&, int) { return 0; }

// Copies the integer, so the caller keeps its own; the pointer returned is the caller's, not the
// slot's.
void* KLVIntArray::addItem(void* item) {
  if (!item || addSlot(sizeof(int32_t)) != 0) return nullptr;
  values()[numItems - 1] = *static_cast<int32_t*>(item);
  return item;
}

// The result points into the block, so adding or removing items can invalidate it.
void* KLVIntArray::getItem(int cmd, int position, int current) {
  int p = chosenPosition(cmd, position, current, numItems);
  if (p < 1 || p > numItems) return nullptr;
  return values() + (p - 1);
}

int32_t KLVIntArray::operator[](int elem) {
  if (!checkIndex(elem, numItems)) return 0;
  return values()[elem];
}

// Compares values but returns the caller's pointer, so the result says only whether the value is
// held.
void* KLVIntArray::findItem(void* item) {
  if (!item) return nullptr;
  return positionOf(values(), numItems, *static_cast<int32_t*>(item)) ? item : nullptr;
}

void* KLVIntArray::setItem(void* item, int makeCurrent, int makeDefault) {
  if (!item) return nullptr;
  return settle(*this, positionOf(values(), numItems, *static_cast<int32_t*>(item)), item, makeCurrent, makeDefault);
}

// Pointer arrays.

KLVPtrArray::KLVPtrArray(unsigned char count, int v) : value(v) {
  if (count > 0) resizeStorage(count, sizeof(void*));
}

int KLVPtrArray::destroyItem(void*) { return 0; }
int KLVPtrArray::pack(KLVPackBuffer&, int) { return 0; }
int KLVPtrArray::unpack(KLVPackBuffer&, int) { return 0; }

// Null is stored like any other pointer, so a null result does not prove failure; numItems does.
void* KLVPtrArray::addItem(void* item) {
  if (addSlot(sizeof(void*)) != 0) return nullptr;
  pointers()[numItems - 1] = item;
  return item;
}

void* KLVPtrArray::getItem(int cmd, int position, int current) {
  int p = chosenPosition(cmd, position, current, numItems);
  if (p < 1 || p > numItems) return nullptr;
  return pointers()[p - 1];
}

void*& KLVPtrArray::operator[](int elem) {
  if (!checkIndex(elem, numItems)) {
    // The reference returned needs something to refer to. Resetting it on each bad index keeps a
    // value written through an earlier one from showing up, and each thread has its own.
    static thread_local void* none;
    none = nullptr;
    return none;
  }
  return pointers()[elem];
}

// Pointers are compared by address. A search for null gives null whether or not one is held.
void* KLVPtrArray::findItem(void* item) {
  return positionOf(pointers(), numItems, item) ? item : nullptr;
}

void* KLVPtrArray::setItem(void* item, int makeCurrent, int makeDefault) {
  return settle(*this, positionOf(pointers(), numItems, item), item, makeCurrent, makeDefault);
}

void KLVPtrArray::destroyAllItems() {
  // Must run before removeAll, which frees the block these pointers are read from. A pointer added
  // twice is passed twice.
  for (int i = 0; i < numItems; ++i) destroyItem(pointers()[i]);
  removeAll();
}
