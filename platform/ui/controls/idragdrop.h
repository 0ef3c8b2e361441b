// Drag and drop between the containers of this program. A dragged object
// travels as drag items: a type ("KLVFolderIcon", "KLVRec" ...), a name text
// and, when it comes from a container of this process, that container and
// object. The items carry this process's token; data without it (another
// program, another run) is never taken.
#pragma once
#include <string>
#include <vector>
#include "igeometry.h"
#include "istring.h"

class IContainer;
class ICnrObj;

enum IDMOperation : unsigned { dmNone = 0, dmCopy = 1, dmMove = 2 };

class IDMItem {
public:
  IString type;
  IString name;
  IContainer* sourceContainer = nullptr;   // null unless from a live container of this process
  ICnrObj* sourceObject = nullptr;         // held by sourceContainer
};

// A container's drag item provider: which drags start, which drops it takes.
class IDMProvider {
public:
  virtual ~IDMProvider() = default;
  // The items of a drag of obj out of the container; none: no drag.
  virtual std::vector<IDMItem> sourceItems(IContainer* source, ICnrObj* obj);
  // The operations the items allow (dmCopy | dmMove).
  virtual unsigned supportedOperations(const std::vector<IDMItem>& items);
  // Whether items passing over the container may be dropped there.
  virtual bool allowsDrop(IContainer* target, const std::vector<IDMItem>& items);
  // The drop: the object under the pointer (or null), the point in the
  // container's coordinates and the operation. True: handled.
  virtual bool drop(IContainer* target, std::vector<IDMItem>& items, ICnrObj* over, const IPoint& at,
                    unsigned operation);
};

namespace IDragData {
// The form the items travel in.
const char* mimeType();
std::string encode(const std::vector<IDMItem>& items);
// False and no items for data without this process's token or out of form;
// source objects no longer held by a live container are left out (null).
bool decode(const std::string& data, std::vector<IDMItem>& items);
}  // namespace IDragData
