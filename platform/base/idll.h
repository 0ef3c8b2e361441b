// IDynamicLinkLibrary: a shared library loaded by name from the program's own
// library directory (never from the data or the current directory).
#pragma once
#include "istring.h"

class IDynamicLinkLibrary {
public:
  // name without directory or extension ("KLVOOX01"), or an absolute path.
  explicit IDynamicLinkLibrary(const IString& name);
  ~IDynamicLinkLibrary();
  IDynamicLinkLibrary(const IDynamicLinkLibrary&) = delete;
  IDynamicLinkLibrary& operator=(const IDynamicLinkLibrary&) = delete;

  bool isLoaded() const { return handle_ != nullptr; }
  void* procAddress(const IString& entryName) const;  // null when missing
  const IString& fileName() const { return path_; }
  const IString& errorText() const { return error_; }

  // The directory that holds the program's libraries (where this platform library lives).
  static IString libraryDirectory();
  static IString fileNameFor(const IString& name);
  // How many libraries were let go so far: what was kept of a class's type
  // information (its address) may name another class after one.
  static unsigned long unloads();

private:
  void* handle_ = nullptr;
  IString path_;
  IString error_;
};
