#include "idll.h"

#include <dlfcn.h>
#include <atomic>
#include <string>

IString IDynamicLinkLibrary::libraryDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&IDynamicLinkLibrary::libraryDirectory), &info) && info.dli_fname) {
    std::string p = info.dli_fname;
    size_t slash = p.rfind('/');
    if (slash != std::string::npos) return IString(p.substr(0, slash));
  }
  return IString(".");
}

IString IDynamicLinkLibrary::fileNameFor(const IString& name) {
  if (!name.isEmpty() && name[0] == '/') return name;
  return libraryDirectory() + "/lib" + name + ".so";
}

IDynamicLinkLibrary::IDynamicLinkLibrary(const IString& name) : path_(fileNameFor(name)) {
  // Only names without a directory part, or absolute paths, are accepted: a
  // relative path would be resolved against the current directory.
  if (name.isEmpty() || (name[0] != '/' && name.indexOf('/') != 0)) {
    error_ = "invalid library name";
    return;
  }
  int mode = RTLD_NOW | RTLD_LOCAL;
#if defined(__SANITIZE_ADDRESS__)
  // Kept mapped after the last close, so that a leak report made at the end
  // can still name the library (and its dependencies) that allocated.
  mode |= RTLD_NODELETE;
#endif
  handle_ = dlopen(path_.c_str(), mode);
  if (!handle_) {
    const char* e = dlerror();
    error_ = e ? e : "cannot load";
  }
}

namespace {
std::atomic<unsigned long> unloadCount{0};
}

IDynamicLinkLibrary::~IDynamicLinkLibrary() {
  if (!handle_) return;
  dlclose(handle_);
  unloadCount.fetch_add(1, std::memory_order_release);
}

unsigned long IDynamicLinkLibrary::unloads() { return unloadCount.load(std::memory_order_acquire); }

void* IDynamicLinkLibrary::procAddress(const IString& entryName) const {
  if (!handle_) return nullptr;
  return dlsym(handle_, entryName.c_str());
}
