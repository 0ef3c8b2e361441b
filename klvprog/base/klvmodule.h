// KLVModule: a library of the program loaded at run time by name and entered
// through exported functions that take the module first and return an int.
// Libraries are loaded from the program's own library directory only.
#pragma once
#include <cstdint>
#include "klvstring.h"

class KLVProgram;
class IWindow;
class IDynamicLinkLibrary;

class KLVModule {
public:
  KLVProgram* program;
  KLVString libraryName;      // a deliverable's name without directory or extension
  IWindow* ownerWindow;       // owns what the library shows; may be null
  IDynamicLinkLibrary* library = nullptr;   // while loaded
  int32_t isLoaded = 0;

  using Entry = int (*)(KLVModule*);
  // An entry as the function type it really has (entries differ in their
  // arguments after the module).
  template <class F>
  static F as(Entry entry) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(entry));
  }

  KLVModule(KLVProgram* program, IWindow* ownerWindow, KLVString libraryName)
      : program(program), libraryName(libraryName), ownerWindow(ownerWindow) {}
  // A module still loaded is unloaded.
  ~KLVModule();
  KLVModule(const KLVModule&) = delete;
  KLVModule& operator=(const KLVModule&) = delete;

  // 0, or 110022 when the library cannot be loaded (no message).
  int load();
  // Result 0.
  int unload();
  // Loads the library and finds the entry: 0, or 110022 when the library is
  // missing (with a message) or lacks the entry (with an assertion report; the
  // library is unloaded again).
  int bind(const KLVString& entryName, Entry& entry);
  // The entry of that exported name, or null (also while not loaded).
  Entry entry(const KLVString& entryName) const;

  // Loads the library for one call of entryName with a module of its own, then
  // unloads it: the entry's result, or 110022 when the library or the entry is
  // missing (the library with a message, the entry with an assertion report).
  static int callFunction(IWindow* ownerWindow, KLVString libraryName, KLVString entryName);
};
