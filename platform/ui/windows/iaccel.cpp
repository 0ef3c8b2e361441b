/*
 * Builds a table of keyboard accelerators from a resource statement and finds the entry a key
 * press matches. The constructor turns flag and key names into numbers through two lookup maps,
 * and match() then compares numbers alone. Entries keep script order, so the earlier of two that
 * fit the same press wins.
 */
#include "iaccel.h"

#include <map>
#include <string>
#include "iexcept.h"
#include "iresid.h"

namespace {
// Virtual key names of the script.
const std::map<std::string, unsigned short>& keyNames() {
  using K = IKeyboardEvent;
  static const std::map<std::string, unsigned short> m = {
      {"BACKSPACE", K::backSpace}, {"TAB", K::tab}, {"BACKTAB", K::backTab}, {"NEWLINE", K::newLine},
      {"ESC", K::esc}, {"SPACE", K::space}, {"PAGEUP", K::pageUp}, {"PAGEDOWN", K::pageDown},
      {"END", K::end}, {"HOME", K::home}, {"LEFT", K::left}, {"UP", K::up}, {"RIGHT", K::right},
      {"DOWN", K::down}, {"INSERT", K::insert}, {"DELETE", K::deleteKey}, {"ENTER", K::enter},
      {"F1", K::f1}, {"F2", K::f2}, {"F3", K::f3}, {"F4", K::f4}, {"F5", K::f5}, {"F6", K::f6},
      {"F7", K::f7}, {"F8", K::f8}, {"F9", K::f9}, {"F10", K::f10}, {"F11", K::f11}, {"F12", K::f12}};
  return m;
}

const std::map<std::string, unsigned short>& flagNames() {
  using A = IAcceleratorTable;
  static const std::map<std::string, unsigned short> m = {
      {"CHAR", A::character}, {"VIRTUALKEY", A::virtualKey}, {"SCANCODE", A::scanCode}, {"SHIFT", A::shift},
      {"CONTROL", A::control}, {"ALT", A::alt}, {"LONEKEY", A::loneKey}, {"SYSCOMMAND", A::sysCommand},
      {"HELP", A::help}};
  return m;
}
}  // namespace

// ACCELTABLE id
// BEGIN
//   KEY "s" 1258 CHAR CONTROL       (a character)
//   KEY F1 1302 VIRTUALKEY          (a virtual key by name)
// END
IAcceleratorTable::IAcceleratorTable(const IResourceId& id) {
  const IResourceNode& n = id.statement("ACCELTABLE");
  for (const IResourceNode& c : n.children) {
    long cmd = c.number(2, -1);
    // The range is checked before the cast to 16 bits, where 65537 would otherwise wrap to 1. One
    // bad entry throws and abandons the whole table.
    if (c.keyword() != "KEY" || c.tokens.size() < 3 || cmd < 0 || cmd > 0xFFFF)
      throw IAccessError(IString("Malformed accelerator at line ") + IString(c.line));
    Entry e;
    e.command = static_cast<unsigned short>(cmd);
    // Flags are gathered before the key is read, because VIRTUALKEY decides how the key token is
    // understood. VIRTUALKEY SHIFT gives 0x0002 | 0x0008 = 0x000A.
    for (size_t i = 3; i < c.tokens.size(); ++i) {
      auto f = flagNames().find(c.tokens[i]);
      if (f == flagNames().end()) throw IAccessError(IString("Unknown accelerator flag ") + c.tokens[i]);
      e.flags |= f->second;
    }
    const std::string& key = c.tokens[1];
    if (e.flags & virtualKey) {
      auto k = keyNames().find(key);
      if (k == keyNames().end()) throw IAccessError(IString("Unknown virtual key ") + key);
      e.key = k->second;
    } else {
      if (key.size() != 1) throw IAccessError(IString("Accelerator key must be one character: ") + key);
      // Set even when the script leaves out CHAR, since match() passes over entries with neither
      // this bit nor virtualKey.
      e.flags |= character;
      e.key = static_cast<unsigned char>(key[0]);
    }
    entries_.push_back(e);
  }
}

// The result points into entries_, so it lasts only as long as the table does.
const IAcceleratorTable::Entry* IAcceleratorTable::match(const IKeyboardEvent& k) const {
  if (k.isUpTransition()) return nullptr;
  for (const Entry& e : entries_) {
    bool ctrl = (e.flags & control) != 0, altKey = (e.flags & alt) != 0, sh = (e.flags & shift) != 0;
    // Ctrl and Alt must agree both ways: an entry without CONTROL is refused while Ctrl is down.
    if (ctrl != k.isCtrlDown() || altKey != k.isAltDown()) continue;
    if (e.flags & virtualKey) {
      if (sh == k.isShiftDown() && k.isVirtual() && k.virtualKey() == e.key) return &e;
    } else if (e.flags & character) {
      if (sh && !k.isShiftDown()) continue;
      if (k.isCharacter() && static_cast<unsigned char>(k.character()) == e.key) return &e;
    }
  }
  return nullptr;
}
