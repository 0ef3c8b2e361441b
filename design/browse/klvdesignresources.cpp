#include "klvdesignresources.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include "iexcept.h"
#include "ireslib.h"
#include "klvdesignbuild.h"
#include "klvmodule.h"

const IResourceLibrary& DesignResources(KLVModule* module) {
  // A module without a library of its own (the designer's classes linked in)
  // still finds the designer's resources by the library's name.
  const IString name = module && module->isLoaded && !module->libraryName.isEmpty()
                           ? IString(module->libraryName.std())
                           : IString(DesignBuild.libraryName);
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<IResourceLibrary>> libraries;
  std::lock_guard lock(mutex);
  auto& lib = libraries[name.std()];
  if (!lib) {
    try {
      lib = std::make_unique<IResourceLibrary>(name);
    } catch (const IException&) {
      return IResourceLibrary::user();
    }
  }
  return lib->isLoaded() ? *lib : IResourceLibrary::user();
}
