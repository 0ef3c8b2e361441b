// Item searches built from a stored search or from the search controls of a view.
#include <string>
#include "browse.h"
#include "klvfieldmatch.h"
#include "klvfieldvalue.h"
#include "klvitemsearch.h"
#include "klvprog.h"
#include "klvsearchcontrols.h"
#include "klvsearchitem.h"

namespace {
// Special controls of find forms and print windows besides those of function.h.
enum : int {
  // MakeSearchFromFindView reads recNumControl and anyTextControl before its walk over the
  // controls, which therefore passes them by.
  recNumControl = 9,
  anyTextControl = 11,
  reportListControl = 15,
};

constexpr const char* kToDoContents = "To Do Table of Contents";

// Goes through 32 bits first, so a stored -1 becomes 4294967295 and no wider number where unsigned
// long has 64 bits.
unsigned long U32(const KLVInt& v) { return static_cast<unsigned long>(static_cast<uint32_t>(v.value)); }

template <class Fn>
void ForEachCondition(KLVRecArray& array, Fn fn) {
  // Sub-items count from 1. Deleted conditions can still be in the array and must not affect the
  // search; null and other kinds fail the cast.
  for (int n = 1; n <= array.numItems; ++n) {
    auto* c = dynamic_cast<ASearchConditionSubItem*>(array.item(n));
    if (c && !(c->flags & RECFLAG_DELETED)) fn(c);
  }
}

// The value a condition compares with, in the field's stored form.
KLVString Internal(ASearchConditionSubItem* c) {
  // Stored back into the condition too, so building a search changes the item it is built from.
  c->internalValue =
      GetInternalValueFromDisplayString(U32(c->itemType), c->fieldNum.value, c->value, c->searchCommand.value);
  return c->internalValue;
}

// The one type all conditions speak of (links aside), or 0.
unsigned long CommonType(ASearchItem* item) {
  unsigned long candidate = 0;
  bool none = false;
  auto look = [&](ASearchConditionSubItem* c) {
    const unsigned long type = U32(c->itemType);
    if (type == LINK_ITEM_TYPE) return;
    // Types 5 and 5 give 5; 5 and 7 give 0. A condition without a type also rules out a common
    // one, while links alone leave candidate at 0.
    if (type == 0 || (candidate != 0 && type != candidate)) none = true;
    else candidate = type;
  };
  ForEachCondition(item->allOf, look);
  ForEachCondition(item->oneOf, look);
  return none ? 0 : candidate;
}

KLVString ControlText(KLVControl* control) {
  IWindow* window = control ? control->controlWindow() : nullptr;
  // An absent control reads as an empty text, so results of findSpecialControl can be passed in
  // unchecked.
  return window ? KLVString(window->text()) : KLVString();
}

unsigned long ComboValue(KLVControl* control) {
  unsigned long value = 0;
  if (auto* combo = dynamic_cast<KLVComboBox*>(control)) {
    unsigned long i = combo->selection();
    if (i != IBaseListControl::notFound) value = combo->itemHandle(i);
  }
  return value;
}

// A record number typed by the user, read as an unsigned number from its
// leading digits; none past 32 bits.
unsigned long RecordNumber(const KLVString& text) {
  unsigned long long n = 0;
  for (char c : text.std()) {
    if (c < '0' || c > '9') break;
    n = n * 10 + static_cast<unsigned>(c - '0');
    // Tested after each digit: "4294967296" passes the limit at its last digit and gives 0, while
    // "42abc" gives 42. This also keeps n far below its 64-bit limit.
    if (n > 0xFFFFFFFFull) return 0;
  }
  return static_cast<unsigned long>(n);
}

KLVString Decimal(unsigned long value) { return KLVString(std::to_string(value)); }

}  // namespace

KLVItemSearch* MakeSearchFromSearchItem(KLVRec* rec) {
  auto* search = new KLVItemSearch(0, 0, "", nullptr, 0);
  search->advancedSearchItem = rec;
  if (auto* item = dynamic_cast<ASearchItem*>(rec)) {
    ForEachCondition(item->allOf, [&](ASearchConditionSubItem* c) {
      search->addFieldMatch(U32(c->itemType), U32(c->fieldNum), c->searchCommand.value, Internal(c), 0);
    });
    ForEachCondition(item->oneOf, [&](ASearchConditionSubItem* c) {
      search->addOrFieldMatch(U32(c->itemType), U32(c->fieldNum), c->searchCommand.value, Internal(c), 0);
    });
    // Only when the conditions agree on one type can the search be held to it; otherwise recType
    // stays 0 and the type is open.
    if (unsigned long type = CommonType(item)) {
      search->recType = type;
      search->indexNum = 1;
    }
  }
  // Comes last, when the conditions are all in the search.
  search->setBestIndex(nullptr);
  return search;
}

KLVItemSearch* MakeSearchFromFindView(AGeneralItemView* view, unsigned long recType, bool emptyFieldsOrder) {
  if (!view) return nullptr;
  // A stored advanced search takes precedence: the controls of the view are not read at all then.
  if (auto* advanced = dynamic_cast<KLVItemSearch*>(view->advancedSearch)) {
    pmassertContinue(advanced->advancedSearchItem != nullptr);
    if (advanced->advancedSearchItem) {
      KLVItemSearch* search = MakeSearchFromSearchItem(advanced->advancedSearchItem);
      search->advancedSearchItem = nullptr;   // the view's advanced search keeps it
      return search;
    }
  }
  // A type given by the caller outranks the view's type list.
  if (recType == 0)
    if (KLVControl* types = view->findSpecialControl(typeListControlId)) recType = ComboValue(types);
  const unsigned long recNum = RecordNumber(ControlText(view->findSpecialControl(recNumControl)));
  const KLVString anyText = ControlText(view->findSpecialControl(anyTextControl));

  // s gathers what the user asked for; t, made only when a search field is empty, gathers the
  // empty fields and serves as a fallback at the end.
  auto* s = new KLVItemSearch(0, recType, anyText, nullptr, recNum);
  KLVItemSearch* t = nullptr;
  bool typeFixed = false;   // a search field over two types clears the type for good
  bool given = false;
  // Later controls overwrite the type set by earlier ones, even when they hold no value, until a
  // field over two types clears it.
  auto setType = [&](unsigned long type) {
    if (!typeFixed) s->recType = type;
  };
  AItemViewItem* viewItem = view->viewItem;
  const int n = viewItem ? viewItem->controls.numItems : 0;
  for (int pos = 1; pos <= n; ++pos) {
    auto* def = static_cast<AControlDefSubItem*>(viewItem->controls.item(pos));
    KLVControlInfo* info = view->descriptor(pos);
    if (!def || !info || !info->control) continue;
    switch (def->specialControlId.value) {
      case typeListControlId: case recNumControl: case outputDeviceControlId: case anyTextControl:
      case reportListControl:
        continue;
      default:
        break;
    }
    KLVControl* control = info->control;
    if (auto* field = dynamic_cast<KLVSearchField*>(control)) {
      const KLVString text = ControlText(field);
      if (text.isEmpty()) {
        if (!t) t = new KLVItemSearch(0, field->searchType, anyText, nullptr, recNum);
        t->recType = 0;
        t->addOrFieldMatch(field->searchType, field->searchField, field->searchCommand, "", 0);
        if (field->secondItemType != 0)
          t->addOrFieldMatch(field->secondItemType, field->secondFieldNum, field->searchCommand, "", 0);
      } else if (field->secondItemType != 0) {
        // The text may be in either type's field, so both go in as alternatives; a plain match on
        // each would ask for both at once.
        s->addOrFieldMatch(field->searchType, field->searchField, field->searchCommand, text, 0);
        s->addOrFieldMatch(field->secondItemType, field->secondFieldNum, field->searchCommand, text, 0);
        given = true;
      } else {
        s->addFieldMatch(field->searchType, field->searchField, field->searchCommand, text, 0);
        given = true;
      }
      if (field->secondItemType != 0) {
        s->recType = 0;
        typeFixed = true;
      } else {
        setType(field->searchType);
      }
    } else if (auto* combo = dynamic_cast<KLVSearchComboBox*>(control)) {
      // 0 stands for no selection or a line with handle 0: no condition is added then, though the
      // type still counts.
      if (unsigned long value = combo->searchValue()) {
        s->addFieldMatch(combo->searchType, combo->searchField, combo->searchCommand, Decimal(value), 0);
        given = true;
      }
      setType(combo->searchType);
    } else if (auto* items = dynamic_cast<KLVSearchItemComboBox*>(control)) {
      if (unsigned long value = items->searchValue()) {
        s->addFieldMatch(items->searchType, items->searchField, items->searchCommand, Decimal(value), 0);
        given = true;
      }
      setType(items->searchType);
    } else if (auto* box = dynamic_cast<KLVSearchCheckBox*>(control)) {
      // With option 3 an unticked box asks for nothing; with other options it adds a condition,
      // unticked as well.
      if (box->searchOption != 3 || box->isSelected()) {
        s->addFieldMatch(box->searchType, box->searchField, box->searchCommand,
                         Decimal(static_cast<uint32_t>(box->searchValue())), 1);
        given = true;
      }
      setType(box->searchType);
    }
  }
  KLVItemSearch* result = s;
  if (t) {
    // Nothing asked for: a list takes the empty fields' order, a print the
    // records of the type it prints (a field over two types left the type
    // open), which the report orders itself.
    const bool nothingAsked = !given && !(viewItem && viewItem->name == kToDoContents);
    const unsigned long printedType = recType ? recType : s->recType;
    // With nothing filled in, emptyFieldsOrder returns t; without it a printed type of 5 returns s
    // held to type 5, and an open type returns t again.
    if (nothingAsked && (emptyFieldsOrder || printedType == 0)) {
      delete s;
      result = t;
    } else {
      delete t;
      if (nothingAsked) s->recType = printedType;
    }
  }
  result->setBestIndex(nullptr);
  return result;
}

KLVItemSearch* MakeSearchFromAnyFindView(KLVRecView* view, unsigned long recType, bool emptyFieldsOrder) {
  // Gives null for a view that is not a general item view, so callers must test the result.
  auto* general = dynamic_cast<AGeneralItemView*>(view);
  return general ? MakeSearchFromFindView(general, recType, emptyFieldsOrder) : nullptr;
}
