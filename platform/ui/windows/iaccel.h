// IAcceleratorTable: keys that a frame turns into commands before the window
// with the focus sees them. Entries hold the window system's three 16-bit
// values: flags, key (a character, or a virtual key number) and command.
#pragma once
#include <cstddef>
#include <vector>
#include "ievent.h"

class IResourceId;

class IAcceleratorTable {
public:
  struct Entry {
    unsigned short flags = 0;
    unsigned short key = 0;
    unsigned short command = 0;
    friend bool operator==(const Entry& a, const Entry& b) {
      return a.flags == b.flags && a.key == b.key && a.command == b.command;
    }
  };
  enum : unsigned short {
    character = 0x0001, virtualKey = 0x0002, scanCode = 0x0004, shift = 0x0008, control = 0x0010,
    alt = 0x0020, loneKey = 0x0040, sysCommand = 0x0100, help = 0x0200
  };

  IAcceleratorTable() = default;
  explicit IAcceleratorTable(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  // The ACCELTABLE resource; IAccessError when the library has none with that id
  // or it holds an entry that cannot be read.
  explicit IAcceleratorTable(const IResourceId& id);

  const std::vector<Entry>& entries() const { return entries_; }
  size_t count() const { return entries_.size(); }

  // The first entry a key press matches, or null. Character entries compare
  // the character exactly and need Ctrl and Alt as the entry says (Shift only
  // when the entry asks for it); virtual-key entries need all three as given.
  const Entry* match(const IKeyboardEvent& key) const;

private:
  std::vector<Entry> entries_;
};
