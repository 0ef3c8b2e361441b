// Item views with the stored-search type (11) over a data directory, a user
// type "Book" (1 Type, 2 Title, 3 Pages) and "Person" (1 Name), and the
// control definitions of search controls.
#pragma once

#include <string>
#include "itemview_fixture.h"
#include "klvitemsearch.h"
#include "klvsearchcontrols.h"
#include "klvsearchitem.h"

namespace searchtest {

using itemviewtest::Control;

// A search field (21) on type and field, with a command and an optional second type and field.
inline Control SearchField(int y, unsigned long type, int field, int command, unsigned long type2 = 0,
                           int field2 = 0, int option = 0) {
  Control c{CONTROL_TYPE_SEARCH_FIELD};
  c.y = y;
  c.options = option;
  // The call is positional: the first type sits in slot two, but its field only in slot seven, and
  // the second pair in slots four and eight. Swapping two numbers still compiles and makes the
  // control search another field.
  c.functionOptions = KLVFunctionOptions(1, static_cast<int>(type), command, static_cast<int>(type2), 0, 0, field,
                                         field2);
  return c;
}

// A search check box (24): mask, option word (2 inverts), search kind (field 12).
inline Control SearchBox(int y, unsigned long type, int field, int mask, int optionWord, int kind) {
  Control c{CONTROL_TYPE_SEARCH_CHECKBOX};
  c.y = y;
  c.text = "Box";
  c.info1 = mask;
  c.options = optionWord;
  c.info2 = kind;
  c.functionOptions = KLVFunctionOptions(1, static_cast<int>(type), 0, 0, 0, 0, field, 0);
  return c;
}

// A search combo box on one type and field. Command, second type and second field stay 0, and the
// option goes into the control's own option word, as it does for a search field.
inline Control SearchCombo(int y, unsigned long type, int field, int option) {
  Control c{CONTROL_TYPE_SEARCH_COMBOBOX};
  c.y = y;
  c.options = option;
  c.functionOptions = KLVFunctionOptions(1, static_cast<int>(type), 0, 0, 0, 0, field, 0);
  return c;
}

// A control that the view's code finds by its special number instead of by a field, such as the
// loading text (42) and the advanced-search button (43).
inline Control Special(int type, int special, int y, const char* text = "") {
  Control c{type};
  c.y = y;
  c.special = special;
  c.text = text;
  return c;
}

// "type/field/command/value/matchEmpty" of each condition, joined by "; ".
inline std::string Describe(KLVFieldMatchList& list) {
  std::string out;
  for (int i = 0; i < list.numItems; ++i) {
    KLVFieldMatch* m = list.match(i);
    std::string value;
    // The condition's field type decides how its untyped data is cast. Missing data and other
    // field types leave the value empty, so a text such as "7/2/6//0" does not tell the two apart.
    if (m->type == FIELD_TYPE_STRING && m->data) value = static_cast<KLVString*>(m->data)->std();
    else if ((m->type == FIELD_TYPE_INT || m->type == FIELD_TYPE_RECNUM) && m->data)
      value = std::to_string(static_cast<KLVInt*>(m->data)->value);
    if (!out.empty()) out += "; ";
    out += std::to_string(m->recType) + "/" + std::to_string(m->fieldNum) + "/" + std::to_string(m->searchCmd) + "/" +
           value + "/" + std::to_string(m->matchEmpty);
  }
  return out;
}

// Gives each test the stored-search definition and the two user types. Tests must use the numbers
// in book and person, which are known only once SetUp has run.
class SearchTest : public itemviewtest::ItemViewTest {
protected:
  void SetUp() override {
    // The base set-up comes first, because the definitions below are made in its data directory
    // and database.
    ItemViewTest::SetUp();
    KLVRecDef::setItemDefList(SEARCH_ITEM_TYPE, ConstructSearchItemDef(dir.module, SEARCH_ITEM_TYPE, dir.db));
    book = itemstest::DefineBookType(dir);
    person = itemstest::DefineType(dir, "Person", {{FIELD_TYPE_STRING, "Name"}});
  }
  void TearDown() override {
    ItemViewTest::TearDown();
    // The base teardown has run by now, with the search type's sub-definitions still in place;
    // they are dropped last.
    KLVRecDef::getItemDef(SEARCH_ITEM_TYPE, 0)->deleteAnySubRecDefs();
  }

  // Makes a new stored search in memory with only its name set. Nothing here saves it, and its
  // condition lists are filled through addCondition.
  ASearchItem* newSearch(const char* name) {
    auto* s = static_cast<ASearchItem*>(dir.def(SEARCH_ITEM_TYPE)->getItem(::newItem, nullptr, nullptr, 0, 0));
    s->name = name;
    return s;
  }
  // Appends a condition to one of a stored search's lists and fills in the entry the list returns.
  // The value is given as text even where the field is a number.
  static ASearchConditionSubItem* addCondition(KLVRecArray& list, unsigned long type, int field, int command,
                                               const char* value) {
    auto* c = static_cast<ASearchConditionSubItem*>(list.addItem(nullptr));
    c->itemType.value = static_cast<int32_t>(type);
    c->fieldNum.value = field;
    c->searchCommand.value = command;
    c->value = value;
    return c;
  }

  unsigned long book = 0;
  unsigned long person = 0;
};

}  // namespace searchtest
