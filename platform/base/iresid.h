// IResourceId: a resource number and the resource library that holds it (the
// application's user resource library unless another is named).
#pragma once
#include "ireslib.h"

class IResourceId {
public:
  IResourceId(unsigned long id) : id_(id), lib_(&IResourceLibrary::user()) {}
  IResourceId(unsigned long id, const IResourceLibrary& library) : id_(id), lib_(&library) {}

  unsigned long id() const { return id_; }
  unsigned long asUnsignedLong() const { return id_; }
  operator unsigned long() const { return id_; }
  const IResourceLibrary& resourceLibrary() const { return *lib_; }

  // The statement with this keyword and id, or null.
  const IResourceNode* find(const char* keyword) const;
  // The same, raising IAccessError when the library has no such resource.
  const IResourceNode& statement(const char* keyword) const;

private:
  unsigned long id_;
  const IResourceLibrary* lib_;
};
