// Data directories for the tests of display texts and of saving views: records
// read and made by type, views built control by control.
#pragma once

#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "datadir_fixture.h"
#include "viewitem.h"

namespace viewtest {

// The data directory with typed access to new and stored records.
class ViewDir : public itemstest::DataDir {
public:
  template <class T>
  T* make(unsigned long type) {
    return dynamic_cast<T*>(def(type)->getItem(newItem, nullptr, nullptr, 0, 0));
  }
  template <class T>
  T* read(unsigned long type, unsigned long recNum) {
    return dynamic_cast<T*>(def(type)->getItem(recNum, nullptr, 0, 0));
  }
};

using itemstest::DefineType;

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
