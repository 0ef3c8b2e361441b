#include "klvmodule.h"

#include "idll.h"
#include "ireslib.h"
#include "iexcept.h"
#include "klvdefs.h"
#include "klvprog.h"

namespace {
enum : unsigned long { MSG_LIBRARY_NOT_LOADED = 19010 };

// A library name is a bare name: a directory part, or an absolute path, could
// load a library from somewhere other than the program's own directory.
bool isBareName(const KLVString& name) {
  if (name.isEmpty()) return false;
  for (char c : name.std())
    if (c == '/' || c == '\0') return false;
  return true;
}
}  // namespace

KLVModule::~KLVModule() {
  if (isLoaded || library) unload();
}

int KLVModule::load() {
  if (isLoaded) return 0;
  if (!isBareName(libraryName)) return RC_LIBRARY_NOT_LOADED;
  try {
    auto* dll = new IDynamicLinkLibrary(libraryName);
    if (!dll->isLoaded()) {
      delete dll;
      return RC_LIBRARY_NOT_LOADED;
    }
    library = dll;
  } catch (const IException&) {
    return RC_LIBRARY_NOT_LOADED;
  }
  isLoaded = 1;
  return 0;
}

int KLVModule::unload() {
  delete library;
  library = nullptr;
  isLoaded = 0;
  return 0;
}

KLVModule::Entry KLVModule::entry(const KLVString& entryName) const {
  if (!library) return nullptr;
  return reinterpret_cast<Entry>(library->procAddress(entryName));
}

int KLVModule::bind(const KLVString& entryName, Entry& entry) {
  entry = nullptr;
  if (load() != 0) {
    // The callers ignore the result: without a message the user's command would
    // just do nothing.
    IString text = IResourceLibrary::user().loadString(MSG_LIBRARY_NOT_LOADED);
    size_t at = text.indexOf("%s");
    if (at) text = text.subString(1, at - 1) + libraryName + text.subString(at + 2);
    KLVMsg::userMsg(text, KLVStyle::failure, ownerWindow);
    return RC_LIBRARY_NOT_LOADED;
  }
  entry = this->entry(entryName);
  if (entry == nullptr) {
    pmassertFunction(__LINE__, "KLVMOD", "FPtr != NULL", nullptr, 1);
    unload();
    return RC_LIBRARY_NOT_LOADED;
  }
  return 0;
}

int KLVModule::callFunction(IWindow* ownerWindow, KLVString libraryName, KLVString entryName) {
  KLVModule module(KLVGetProgram(), ownerWindow, libraryName);
  Entry FPtr = nullptr;
  if (module.bind(entryName, FPtr) != 0) return RC_LIBRARY_NOT_LOADED;
  int result = FPtr(&module);
  module.unload();
  return result;
}
