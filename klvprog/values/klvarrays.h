// The small arrays of the core library: a one-byte item count, so at most 255
// items, and storage from RamControl that grows by one item at a time.
// KLVIntArray holds 32-bit integers, KLVPtrArray pointers that it does not own;
// owning lists derive from KLVPtrArray and destroy their items (destroyItem,
// destroyAllItems from their destructor).
#pragma once
#include <cstddef>
#include <cstdint>

class KLVPackBuffer;

class KLVArray {
public:
  static constexpr int maxItems = 255;

  unsigned char numItems = 0;
  void* items = nullptr;   // numItems consecutive items; null when empty

  KLVArray() = default;
  KLVArray(const KLVArray&) = delete;
  KLVArray& operator=(const KLVArray&) = delete;
  // Frees the storage. A base destructor cannot reach an override of
  // destroyItem, so classes that own their items destroy them in their own.
  virtual ~KLVArray();
  virtual int destroyItem(void* item);   // the base does nothing; 0
  virtual int pack(KLVPackBuffer& buffer, int option) = 0;
  virtual int unpack(KLVPackBuffer& buffer, int option) = 0;

  // Frees the storage; the count becomes 0 (items are not destroyed).
  void removeAll();

protected:
  // One more item of itemBytes at the end (not cleared), the count raised:
  // 0; 10012 when 255 items are held already (the count would wrap); 11000
  // when the storage cannot grow. On failure nothing changes.
  int addSlot(size_t itemBytes);
  // The storage for count items (for arrays that shrink or are read back).
  int resizeStorage(unsigned count, size_t itemBytes);
  // The 1-based position a navigation command chooses: 67 first, 70 last,
  // 68 next after current, 69 previous, any other the given position.
  static int chosenPosition(int cmd, int position, int current, int count);
};

class KLVIntArray : public KLVArray {
public:
  int32_t value;           // kept as given
  int32_t defaultPos = 0;  // 1-based, 0 none
  int32_t curPos = 0;
  int32_t itemSize = 4;

  // count items of 0.
  KLVIntArray(unsigned char count, int value);
  ~KLVIntArray() override = default;
  int destroyItem(void* item) override;
  // Not stored: nothing is written or read.
  int pack(KLVPackBuffer& buffer, int option) override;
  int unpack(KLVPackBuffer& buffer, int option) override;
  // Appends the integer item points at; returns item, or null when refused.
  virtual void* addItem(void* item);
  // The address of the integer at the chosen position, or null.
  virtual void* getItem(int cmd, int position, int current);
  // The integer at 0-based index elem (reported when there is none: 0).
  virtual int32_t operator[](int elem);

  // item when an element equals the integer it points at, else null.
  void* findItem(void* item);
  // Finds the integer (appending it when missing) and makes its position the
  // current and/or the default one. Returns item, or null when refused.
  void* setItem(void* item, int makeCurrent, int makeDefault);

  int32_t* values() { return static_cast<int32_t*>(items); }
};

class KLVPtrArray : public KLVArray {
public:
  int32_t value;
  int32_t defaultPos = 0;
  int32_t curPos = 0;
  int32_t itemSize = 0;

  // count null pointers.
  KLVPtrArray(unsigned char count, int value);
  ~KLVPtrArray() override = default;
  int destroyItem(void* item) override;   // does not own its items
  int pack(KLVPackBuffer& buffer, int option) override;
  int unpack(KLVPackBuffer& buffer, int option) override;
  // Appends the pointer; returns it, or null when refused.
  virtual void* addItem(void* item);
  // The pointer at the chosen position, or null.
  virtual void* getItem(int cmd, int position, int current);
  // The pointer at 0-based index elem, by reference (reported when there is
  // none: a null pointer that belongs to no item).
  virtual void*& operator[](int elem);

  void* findItem(void* item);
  void* setItem(void* item, int makeCurrent, int makeDefault);

  void** pointers() { return static_cast<void**>(items); }

protected:
  // destroyItem for every item, first to last; then the array is empty.
  void destroyAllItems();
};
