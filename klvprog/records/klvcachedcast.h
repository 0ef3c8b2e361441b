// dynamic_cast for casts asked again and again of objects of one class, such as
// a walk's search and records, row after row. The cast compares class names at
// each step of the class tree, since every library holds its own copy of a
// class's type information. Its result lies at the same distance from the
// object for every object of one class reached through the same base (the same
// class and the same distance from the whole object's start), so the thread
// keeps the last answer of each kind of cast, until a library is let go.
#pragma once
#include <cstddef>
#include <typeinfo>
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
  thread_local Last last;
  char* at = reinterpret_cast<char*>(from);
  const std::type_info* type = &typeid(*from);
  const std::ptrdiff_t top = at - static_cast<char*>(dynamic_cast<void*>(from));
  const unsigned long unloads = IDynamicLinkLibrary::unloads();
  if (type != last.type || top != last.top || unloads != last.unloads) {
    To* to = dynamic_cast<To*>(from);
    last = {type, top, to ? reinterpret_cast<char*>(to) - at : 0, unloads, to != nullptr};
  }
  return last.is ? reinterpret_cast<To*>(at + last.delta) : nullptr;
}
