/*
 * Finds a resource statement by keyword and id; find() gives null when it is absent, which
 * statement() turns into an IAccessError.
 */
#include "iresid.h"

#include "iexcept.h"

const IResourceNode* IResourceId::find(const char* keyword) const {
  const IResourceScript* s = lib_->script();
  return s ? s->find(keyword, id_) : nullptr;
}

const IResourceNode& IResourceId::statement(const char* keyword) const {
  if (const IResourceNode* n = find(keyword)) return *n;
  throw IAccessError(IString("Resource ") + keyword + " " + IString(id_) + " not found in " + lib_->name());
}
