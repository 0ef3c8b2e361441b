// dynamic_cast for casts asked again and again of objects of one class, such as
// a walk's search and records, row after row. The cast compares class names at
// each step of the class tree, since every library holds its own copy of a
// class's type information. Its result lies at the same distance from the
// object for every object of one class reached through the same base (the same
// class and the same distance from the whole object's start), so the thread
// keeps the last two answers of each kind of cast (a find through a search and
// a look-up by number through the table's own search take turns), until a
// library is let go.
#pragma once
#include <cstddef>
#include <typeinfo>
#include <utility>
#include "idll.h"

template <class To, class From>
To* KLVCachedCast(From* from) {
  if (!from) return nullptr;
  struct Last {
    const std::type_info* type = nullptr;
    std::ptrdiff_t top = 0;
    std::ptrdiff_t delta = 0;
    unsigned long unloads = 0;
    bool is = false;
  };
  // The answer used last first.
  thread_local Last last[2];
  char* at = reinterpret_cast<char*>(from);
  const std::type_info* type = &typeid(*from);
  const std::ptrdiff_t top = at - static_cast<char*>(dynamic_cast<void*>(from));
  const unsigned long unloads = IDynamicLinkLibrary::unloads();
  auto same = [&](const Last& l) { return type == l.type && top == l.top && unloads == l.unloads; };
  if (!same(last[0])) {
    if (same(last[1])) {
      std::swap(last[0], last[1]);
    } else {
      To* to = dynamic_cast<To*>(from);
      last[1] = last[0];
      last[0] = {type, top, to ? reinterpret_cast<char*>(to) - at : 0, unloads, to != nullptr};
    }
  }
  return last[0].is ? reinterpret_cast<To*>(at + last[0].delta) : nullptr;
}
