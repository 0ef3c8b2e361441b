// Drags that start from a window which is not a container (a record's view
// window, a bitmap): mouse button 1 pressed on the window and moved starts a
// drag of the items its provider gives, carried like a container's (IDragData).
#pragma once
#include <string>
#include <vector>
#include "idragdrop.h"

class IWindow;

class IDMSourceProvider {
public:
  virtual ~IDMSourceProvider() = default;
  // The items of a drag out of the window; none: no drag.
  virtual std::vector<IDMItem> sourceItems(IWindow* source) = 0;
  // The operations the items allow (dmCopy | dmMove).
  virtual unsigned supportedOperations(const std::vector<IDMItem>& items) = 0;
};

namespace IDragSource {
// Drags start from the window through the provider (not owned; null: no
// drags any more). The provider must outlive the window or be taken back.
void setProvider(IWindow& window, IDMSourceProvider* provider);
IDMSourceProvider* provider(const IWindow& window);
// The data a drag out of the window carries now (empty: none would start).
std::string dragData(IWindow& window);
}  // namespace IDragSource
