/*
 * Supplies refusing defaults for a drop provider, the register of live containers, and the text
 * form in which drag items travel. encode writes the process token, a count and four
 * length-prefixed fields per item; decode reads them in the same order. Source addresses are
 * accepted only if the register knows the container and the container still holds the object. A
 * container therefore has to be reported through containerBorn, and through containerGone before
 * its address goes stale.
 */
#include "idragdrop.h"
#include <cstdint>
#include <mutex>
#include <random>
#include <set>
#include "icontainer.h"

std::vector<IDMItem> IDMProvider::sourceItems(IContainer*, ICnrObj*) { return {}; }
unsigned IDMProvider::supportedOperations(const std::vector<IDMItem>&) { return dmNone; }
bool IDMProvider::allowsDrop(IContainer*, const std::vector<IDMItem>&) { return false; }
bool IDMProvider::drop(IContainer*, std::vector<IDMItem>&, ICnrObj*, const IPoint&, unsigned) { return false; }

namespace IDragPrivate {
// The containers alive now (main thread; the lock only guards the set).
std::mutex liveMutex;
// Built on first use, so it exists however early a container registers. The reference comes back
// unlocked; callers take liveMutex first.
std::set<const IContainer*>& live() {
  static std::set<const IContainer*> containers;
  return containers;
}
void containerBorn(const IContainer* c) {
  std::lock_guard<std::mutex> g(liveMutex);
  live().insert(c);
}
void containerGone(const IContainer* c) {
  std::lock_guard<std::mutex> g(liveMutex);
  live().erase(c);
}
// Compares the address without following it, so a pointer to a destroyed container may be asked
// about.
bool isLive(const IContainer* c) {
  std::lock_guard<std::mutex> g(liveMutex);
  return live().count(c) != 0;
}
}  // namespace IDragPrivate

namespace {

// Made once per process from the system's random source.
const std::string& Token() {
  static const std::string token = [] {
    std::random_device random;
    std::string t;
    for (int i = 0; i < 4; ++i) {
      // Eight hex digits and the terminating null; four parts make a token of 32 characters.
      char part[9];
      std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
      t += part;
    }
    return t;
  }();
  return token;
}

// Fields are written as their length, a colon and their bytes.
void put(std::string& out, const std::string& field) {
  // The length in front lets a field hold colons or digits without escaping: "a:b" becomes
  // "3:a:b", and an empty field becomes "0:".
  out += std::to_string(field.size());
  out += ':';
  out += field;
}

// Reads one field and moves at past it, only on success. For "3:abc" from 0 the colon is at 1, the
// length is 3 and at becomes 5. At most 9 length digits are taken, which keeps the sum from
// overflowing.
bool take(const std::string& in, size_t& at, std::string& field) {
  size_t colon = in.find(':', at);
  if (colon == std::string::npos || colon == at || colon - at > 9) return false;
  size_t length = 0;
  for (size_t i = at; i < colon; ++i) {
    if (in[i] < '0' || in[i] > '9') return false;
    length = length * 10 + static_cast<size_t>(in[i] - '0');
  }
  // Compared with the bytes left after the colon, so substr cannot return a shortened field.
  if (length > in.size() - colon - 1) return false;
  field = in.substr(colon + 1, length);
  at = colon + 1 + length;
  return true;
}

// Accepts plain decimal digits only, no sign or blank. On a bad digit at has already passed the
// field, so the caller has to give up the whole data.
bool takeNumber(const std::string& in, size_t& at, uint64_t& value) {
  std::string field;
  if (!take(in, at, field) || field.empty() || field.size() > 20) return false;
  value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

const char* IDragData::mimeType() { return "application/x-quorvale-drag-items"; }

std::string IDragData::encode(const std::vector<IDMItem>& items) {
  std::string out;
  put(out, Token());
  put(out, std::to_string(items.size()));
  for (const IDMItem& item : items) {
    put(out, item.type.std());
    put(out, item.name.std());
    put(out, std::to_string(reinterpret_cast<uintptr_t>(item.sourceContainer)));
    put(out, std::to_string(reinterpret_cast<uintptr_t>(item.sourceObject)));
  }
  return out;
}

bool IDragData::decode(const std::string& data, std::vector<IDMItem>& items) {
  items.clear();
  size_t at = 0;
  std::string token;
  uint64_t count = 0;
  if (!take(data, at, token) || token != Token() || !takeNumber(data, at, count)) return false;
  std::vector<IDMItem> read;
  // The count reserves no memory. One that is too large ends in failure as soon as the fields run
  // out.
  for (uint64_t n = 0; n < count; ++n) {
    std::string type, name;
    uint64_t container = 0, object = 0;
    if (!take(data, at, type) || !take(data, at, name) || !takeNumber(data, at, container) ||
        !takeNumber(data, at, object))
      return false;
    IDMItem item;
    item.type = IString(type);
    item.name = IString(name);
    // Only objects a live container still holds are handed on.
    auto* c = reinterpret_cast<IContainer*>(static_cast<uintptr_t>(container));
    auto* o = reinterpret_cast<ICnrObj*>(static_cast<uintptr_t>(object));
    // The order matters: holds() follows c, so isLive must have confirmed it first. If a check
    // fails, the item keeps its type and name with both source pointers null.
    if (c && IDragPrivate::isLive(c) && o && c->holds(o)) {
      item.sourceContainer = c;
      item.sourceObject = o;
    }
    read.push_back(item);
  }
  // Bytes left over reject the data as a whole. The result is handed over only after this, so a
  // failure leaves items empty.
  if (at != data.size()) return false;
  items = std::move(read);
  return true;
}
