// Data directories with view and report records, for the tests of display texts
// and of saving views: user types defined by their records, items and views
// built control by control.
#pragma once

#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "datadir_fixture.h"
#include "viewitem.h"

namespace viewtest {

// Types 3 and 9 join the start-up here while the shared fixture does not build them.
class ViewDir : public itemstest::DataDir {
public:
  ViewDir() {
    if (!KLVRecDef::isItemDefSet(VIEW_ITEM_TYPE)) {
      KLVRecDef::setItemDefList(VIEW_ITEM_TYPE, ConstructItemViewItemDef(module, VIEW_ITEM_TYPE, db));
      added_.push_back(VIEW_ITEM_TYPE);
    }
    if (!KLVRecDef::isItemDefSet(REPORT_ITEM_TYPE)) {
      KLVRecDef::setItemDefList(REPORT_ITEM_TYPE, ConstructReportItemDef(module, REPORT_ITEM_TYPE, db));
      added_.push_back(REPORT_ITEM_TYPE);
    }
  }
  ~ViewDir() {
    for (unsigned long type : added_) def(type)->deleteAnySubRecDefs();
  }

  template <class T>
  T* make(unsigned long type) {
    return dynamic_cast<T*>(def(type)->getItem(newItem, nullptr, nullptr, 0, 0));
  }
  template <class T>
  T* read(unsigned long type, unsigned long recNum) {
    return dynamic_cast<T*>(def(type)->getItem(recNum, nullptr, 0, 0));
  }

private:
  std::vector<unsigned long> added_;
};

struct FieldSpec {
  int type;
  const char* name;
};

// A saved definition record with these fields; its number is the type.
inline unsigned long DefineType(ViewDir& dir, const char* name, const std::vector<FieldSpec>& fields) {
  auto* rec = dir.make<AItemDefItem>(ITEMDEF_ITEM_TYPE);
  rec->name = name;
  for (const FieldSpec& f : fields) {
    auto* sub = static_cast<AFieldDefSubItem*>(rec->fieldDefs.addItem(nullptr));
    sub->fieldType.value = f.type;
    sub->name = f.name;
  }
  EXPECT_EQ(rec->save(), RC_OK);
  unsigned long type = rec->recNum;
  delete rec;
  return type;
}

struct ControlSpec {
  int controlType;
  int32_t fieldNum = 0;
  int32_t fieldType = 0;          // fields 15 and 16: what a new field becomes
  const char* fieldName = "";
  int32_t additionalInfo1 = 0;
  int32_t options = 0;
  int32_t specialControlId = 0;
};

inline AControlDefSubItem* AddControl(AItemViewItem& view, const ControlSpec& s) {
  auto* c = static_cast<AControlDefSubItem*>(view.controls.getItem(newItem, nullptr));
  c->controlType.value = s.controlType;
  c->fieldNum.value = s.fieldNum;
  c->fieldType.value = s.fieldType;
  c->fieldName = s.fieldName;
  c->additionalInfo1.value = s.additionalInfo1;
  c->options.value = s.options;
  c->specialControlId.value = s.specialControlId;
  EXPECT_EQ(c->save(), RC_OK);
  return c;
}

inline AControlDefSubItem* ControlAt(AItemViewItem& view, int pos) {
  return static_cast<AControlDefSubItem*>(view.controls.item(pos));
}

// Saves a view as builders do, without touching its item definition.
inline unsigned long SaveUnlinked(AItemViewItem& view) {
  AItemViewItem::disableAutoLink = 1;
  EXPECT_EQ(view.save(), RC_OK);
  AItemViewItem::disableAutoLink = 0;
  return view.recNum;
}

}  // namespace viewtest
