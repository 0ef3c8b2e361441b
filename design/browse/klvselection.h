// The selection list of the design surface: one entry for every window the
// user can pick (a control's main window, its headings and push buttons, the
// view frame), each with the eight slots of its sizing handles. An entry is
// selected while its first slot holds a handle.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class IWindow;

struct ADesignHandleSlot {
  unsigned long handle = 0;     // the sizing-handle window; 0 for none
  unsigned long handleId = 0;   // 17300 + the slot's position
  int32_t x = 0, y = 0;         // where the handle was last placed
};

struct ADesignSelectionEntry {
  enum : unsigned long { firstHandleId = 17300, handleCount = 8 };
  ADesignSelectionEntry(IWindow* window, IWindow* mainWindow);
  bool isSelected() const { return handles[0].handle != 0; }

  IWindow* window;       // the window it stands for
  IWindow* mainWindow;   // the main window of the control that owns it
  ADesignHandleSlot handles[handleCount];
};

// Ordered entries, owned by the list: an entry that leaves it is freed (its
// handles must be gone first). Not limited in size: a view of 255 compound
// controls has more than 255 windows.
class ADesignSelectionList {
public:
  int numItems() const { return static_cast<int>(entries_.size()); }
  bool isEmpty() const { return entries_.empty(); }
  // 1-based, null out of range.
  ADesignSelectionEntry* item(int position) const;
  ADesignSelectionEntry* first() const { return item(1); }
  ADesignSelectionEntry* last() const { return item(numItems()); }
  int positionOf(const ADesignSelectionEntry* entry) const;   // 0 when not in the list
  ADesignSelectionEntry* add(IWindow* window, IWindow* mainWindow);
  // Removes (and frees) every entry for which remove answers true; how many went.
  template <class Pred>
  int removeIf(Pred remove) {
    int before = numItems();
    std::erase_if(entries_, [&](const std::unique_ptr<ADesignSelectionEntry>& e) { return remove(*e); });
    return before - numItems();
  }
  void clear() { entries_.clear(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

private:
  std::vector<std::unique_ptr<ADesignSelectionEntry>> entries_;
};
