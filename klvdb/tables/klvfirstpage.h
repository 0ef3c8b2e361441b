// The first page of a file mapped into memory, shared with every other user of
// the file: stores into it reach the file as writes would. Only on a local file
// system, where every user sees the same pages.
#pragma once
#include <sys/mman.h>
#include <unistd.h>
#include <cstddef>
#include "klvfile.h"
#include "klvmapguard.h"

// The mapping and its size, or null when there is none (KLVUnmapGuarded ends it),
// of a file the caller found on a local file system.
inline unsigned char* MapLocalFirstPage(int handle, size_t& size) {
  size = 0;
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  // Guarded: another program may cut the file under the mapping.
  void* p = KLVMapGuarded(handle, page, PROT_READ | PROT_WRITE);
  if (!p) return nullptr;
  size = page;
  return static_cast<unsigned char*>(p);
}

inline unsigned char* MapFirstPage(int handle, size_t& size) {
  size = 0;
  return IsOnNetworkFileSystem(handle) ? nullptr : MapLocalFirstPage(handle, size);
}
