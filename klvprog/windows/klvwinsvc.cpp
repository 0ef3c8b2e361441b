// Window services of the core library: text to the clipboard, accelerator
// tables loaded and merged.
#include <cstring>
#include <memory>
#include "iaccel.h"
#include "iclipbrd.h"
#include "iexcept.h"
#include "iresid.h"
#include "iwindow.h"
#include "klvprog.h"
#include "klvwinsvc.h"

namespace {
enum : unsigned int { opClipboardText = 60, opSetTable = 46, opAddTable = 47 };

// A table in its buffer form: the entry count, then the entries.
using Entry = IAcceleratorTable::Entry;
// The entries follow directly, so the address one header further on is that of the first entry.
struct TableHeader {
  unsigned short count;
  unsigned short codePage;
};

// Allocates the buffer, which the caller must free with RamControl. The extra entries get room but
// are not counted: 5 entries with extra 3 give space for 8 and a count of 5.
int copyToBuffer(const IAcceleratorTable& t, void** buffer, size_t extra) {
  size_t bytes = sizeof(TableHeader) + (t.count() + extra) * sizeof(Entry);
  int rc = RamControl(0, RAM_ALLOCATE, buffer, static_cast<unsigned int>(bytes));
  if (rc) return rc;
  auto* h = static_cast<TableHeader*>(*buffer);
  h->count = static_cast<unsigned short>(t.count());
  if (t.count()) std::memcpy(h + 1, t.entries().data(), t.count() * sizeof(Entry));
  return 0;
}
}  // namespace

int ClipboardControl(unsigned int, unsigned int operation, IString text) {
  if (operation == opClipboardText) IClipboard::setText(text);
  return 0;
}

int AcceleratorTableControl(unsigned int, unsigned int operation, IWindow* window, unsigned short tableId) {
  // Any other operation does nothing and returns 0, even without a window.
  if (operation != opSetTable && operation != opAddTable) return 0;
  if (!window) return RC_NOT_FOUND;
  int result = 0;
  std::unique_ptr<IAcceleratorTable> loaded;
  try {
    // A table that cannot be loaded throws here, before the window's present table is touched.
    loaded = std::make_unique<IAcceleratorTable>(IResourceId(tableId));
  } catch (const IException&) {
    return RC_NOT_FOUND;
  }
  const IAcceleratorTable* present = window->acceleratorTable();
  // Adding to a window that has no table is the same as setting one.
  if (operation == opSetTable || !present) {
    window->setAcceleratorTable(loaded.get());
    return 0;
  }
  // The present entries first, then the loaded ones, as one new table.
  void* merged = nullptr;
  void* added = nullptr;
  // Reserves room for the loaded entries, which the copy below appends.
  if ((result = copyToBuffer(*present, &merged, loaded->count())) != 0) return result;
  if ((result = copyToBuffer(*loaded, &added, 0)) != 0) {
    RamControl(0, RAM_FREE, &merged, 0);
    return result;
  }
  auto* m = static_cast<TableHeader*>(merged);
  auto* a = static_cast<TableHeader*>(added);
  // The old count is the write position, so it is raised only afterwards: 5 present and 3 loaded
  // entries fill indexes 5 to 7 and give 8.
  std::memcpy(static_cast<void*>(reinterpret_cast<Entry*>(m + 1) + m->count), a + 1, a->count * sizeof(Entry));
  m->count = static_cast<unsigned short>(m->count + a->count);
  auto* first = reinterpret_cast<Entry*>(m + 1);
  // The vector holds its own copy of the entries, so the table does not depend on the buffers
  // freed below.
  IAcceleratorTable table(std::vector<Entry>(first, first + m->count));
  window->setAcceleratorTable(&table);
  RamControl(0, RAM_FREE, &merged, 0);
  RamControl(0, RAM_FREE, &added, 0);
  return 0;
}
