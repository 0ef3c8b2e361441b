// A run state over a data directory that has the built-in folders 33 to 50
// (empty), for the module builders, and the cross-reference checker that every
// module's tests run over the records it made.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "folder.h"
#include "impexp_fixture.h"
#include "viewitem.h"

namespace impexptest {

// What is wrong with the references of records from to to (0: the last): a
// default view that is no view of its definition; views, reports, lists,
// search controls, print check boxes and function options naming records of
// the wrong kind; bound and compared fields that do not exist (in a report
// section over linked records, fields of their type; negative numbers are
// computed fields and pass); report controls outside every section box; index names that are not 1 to 8 of
// [A-Za-z0-9_] or not unique. Empty when all hold.
std::vector<std::string> CheckReferences(unsigned long from, unsigned long to = 0);

// A folder icon's stored values.
struct Icon {
  std::string text, iconFile;
  int32_t bits, iconNum, iconId;
  std::vector<int32_t> fn;   // the eight function options
};

class ModuleRunTest : public ScriptRun {
protected:
  void SetUp() override;
  void TearDown() override;

  // A stored record, read as stored (no linking, no scaling).
  template <class T>
  std::unique_ptr<T> read(unsigned long n) {
    const int link = AItemViewItem::disableAutoLink;
    AItemViewItem::disableAutoLink = 1;
    KLVItem* rec = load(n);
    AItemViewItem::disableAutoLink = link;
    auto* typed = dynamic_cast<T*>(rec);
    if (!typed) delete rec;
    return std::unique_ptr<T>(typed);
  }
  // The icons of a built-in folder.
  std::vector<Icon> icons(unsigned long folder);
  unsigned long count() { return dir->db->numRecs(); }
  static AControlDefSubItem* control(AItemViewItem* view, int n) {
    return static_cast<AControlDefSubItem*>(view->controls.item(n));
  }
  static AFieldDefSubItem* field(AItemDefItem* def, int n) {
    return static_cast<AFieldDefSubItem*>(def->fieldDefs.item(n));
  }
};

}  // namespace impexptest
