// Saving views and reports: new records are named, coordinates go back to their
// stored form for the time of the save, and a view linked with its item
// definition first brings the definition's fields in step with its controls.
#include <string>
#include <vector>
#include "controls.h"
#include "klvdbstrings.h"
#include "klvprog.h"
#include "viewitem.h"

namespace {

enum : unsigned long {
  VSAVESTR_NO_FIELD_DEFINITION = 12163,   // %s control, %s view, %s field number
  VSAVESTR_FIELD_NOT_ADDED = 12164,       // %s definition, %s control
  VSAVESTR_NO_DEFINITION = 12165,         // %s view
};

bool IsPseudoField(int32_t n) {
  return n == static_cast<int32_t>(RECFLAGS_FIELDNUM) || n == static_cast<int32_t>(RAMFLAGS_FIELDNUM);
}

// A check box that sets one bit of a field shared by all such boxes of the view.
bool IsBitFlagCheckBox(const AControlDefSubItem& c) {
  return c.controlType.value == CONTROL_TYPE_CHECKBOX && c.additionalInfo1.value != 0;
}

// Whether a control (other than a bit-flag check box) shows a field of its own.
bool NeedsField(const AControlDefSubItem& c) {
  switch (c.controlType.value) {
    case CONTROL_TYPE_CHECKBOX:
      return !(c.options.value & 1) && c.specialControlId.value != showOnCalendarControlId;
    case CONTROL_TYPE_TEXT:
    case CONTROL_TYPE_CUSTOM_MLE:
    case CONTROL_TYPE_PUSHBUTTON:
    case CONTROL_TYPE_GROUPBOX:
    case CONTROL_TYPE_DISPLAY_FIELD:
    case CONTROL_TYPE_GRAPHIC_PUSHBUTTON:
    case CONTROL_TYPE_BITMAP:
    case CONTROL_TYPE_SEARCH_FIELD:
    case CONTROL_TYPE_SEARCH_COMBOBOX:
    case CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX:
    case CONTROL_TYPE_SEARCH_CHECKBOX:
    case CONTROL_TYPE_PRINT_CHECKBOX:
    case CONTROL_TYPE_SECTIONBOX:
      return false;
    case CONTROL_TYPE_ITEM_SELECTLIST:
      return c.fieldNum.value != 0;
    default:
      return true;
  }
}

AControlDefSubItem& Control(AItemViewItem& view, int pos) {
  return *static_cast<AControlDefSubItem*>(view.controls.item(pos));
}

// The screen coordinates of a view, put back exactly after the save: scaling
// there and back again would move a control by a pixel now and then.
class ScreenCoordinates {
public:
  explicit ScreenCoordinates(AItemViewItem& view) : view_(view) {
    values_ = {view.width.value, view.height.value};
    for (int i = 1; i <= view.controls.numItems; ++i) {
      AControlDefSubItem& c = Control(view, i);
      values_.insert(values_.end(), {c.xPos.value, c.yPos.value, c.width.value, c.height.value});
    }
  }
  ~ScreenCoordinates() {
    size_t k = 0;
    view_.width.value = values_[k++];
    view_.height.value = values_[k++];
    for (int i = 1; i <= view_.controls.numItems && k + 4 <= values_.size(); ++i) {
      AControlDefSubItem& c = Control(view_, i);
      c.xPos.value = values_[k++];
      c.yPos.value = values_[k++];
      c.width.value = values_[k++];
      c.height.value = values_[k++];
    }
  }

private:
  AItemViewItem& view_;
  std::vector<int32_t> values_;
};

// Brings an item definition's field list in step with the controls of a view.
class DefinitionLink {
public:
  DefinitionLink(AItemViewItem& view, AItemDefItem& def) : view_(view), def_(def) {}

  // The definition has no fields yet: every control that needs one gets a new one.
  int first(unsigned long predicted) {
    follow(predicted);
    for (int i = 1; i <= view_.controls.numItems; ++i) {
      AControlDefSubItem& c = Control(view_, i);
      if (c.flags & RECFLAG_DELETED) continue;
      if (IsBitFlagCheckBox(c)) {
        if (!IsPseudoField(c.fieldNum.value)) shareFlagField(c);
      } else if (NeedsField(c)) {
        addField(c);
      } else {
        dropField(c);
      }
    }
    return def_.save();
  }

  // Controls keep their fields; fields no control uses are marked for deletion
  // unless another view of the type may still show them.
  int existing(unsigned long predicted) {
    const bool otherViews = hasOtherViews();
    follow(predicted);
    if (!otherViews) {
      for (int n = 1; n <= def_.fieldDefs.numItems; ++n) setMark(FieldDefinition(&def_, n), 1);
    }
    for (int i = 1; i <= view_.controls.numItems; ++i) {
      AControlDefSubItem& c = Control(view_, i);
      if (c.flags & RECFLAG_DELETED) continue;   // removed from the view
      const int32_t n = c.fieldNum.value;
      if (IsBitFlagCheckBox(c)) {
        if (IsPseudoField(n)) continue;
        if (n == 0) shareFlagField(c);
        else keepField(c);
      } else if (NeedsField(c)) {
        if (n == 0) addField(c);
        else keepField(c);
      } else {
        dropField(c);
      }
    }
    return def_.save();
  }

private:
  // The definition takes the view's name and icon, and the view as its default.
  void follow(unsigned long predicted) {
    def_.name = view_.name;
    def_.iconFileName = view_.iconFileName;
    def_.defaultView.value = static_cast<int32_t>(predicted);
  }

  void setMark(AFieldDefSubItem* f, int32_t mark) {
    f->markedForDeletion.value = mark;
    f->save();
  }

  // A field definition made from the control's field attributes (fields 15 to 19).
  int32_t addField(AControlDefSubItem& c) {
    auto* f = dynamic_cast<AFieldDefSubItem*>(def_.fieldDefs.getItem(newItem, nullptr));
    if (f) {
      f->fieldType.value = c.fieldType.value;
      f->name = c.fieldName;
      f->options.value = c.fieldOptions.value;
      f->additionalInfo.value = c.fieldAdditionalInfo.value;
      f->specialFieldId.value = c.fieldSpecialId.value;
      if (f->save() != RC_OK) {
        delete f;
        f = nullptr;
      }
    }
    if (!f) {
      // The definition holds as many fields as it can: the control stays unbound.
      ShowDbFailure(VSAVESTR_FIELD_NOT_ADDED, {def_.name.std(), c.controlLabel().std()});
      dropField(c);
      return 0;
    }
    c.fieldNum.value = static_cast<int32_t>(f->recNum);
    c.save();
    return c.fieldNum.value;
  }

  // All bit-flag check boxes of one save share the field the first one gets.
  void shareFlagField(AControlDefSubItem& c) {
    if (!flagField_) {
      flagField_ = addField(c);
    } else if (c.fieldNum.value != flagField_) {
      c.fieldNum.value = flagField_;
      c.save();
    }
  }

  // A field still in use; a number the definition does not hold is stored
  // data gone wrong: reported, and the control keeps it.
  void keepField(AControlDefSubItem& c) {
    if (AFieldDefSubItem* f = FieldDefinition(&def_, c.fieldNum.value)) {
      setMark(f, 0);
      return;
    }
    ShowDbFailure(VSAVESTR_NO_FIELD_DEFINITION,
           {c.controlLabel().std(), view_.name.std(), std::to_string(c.fieldNum.value)});
  }

  void dropField(AControlDefSubItem& c) {
    if (c.fieldNum.value == 0) return;
    c.fieldNum.value = 0;
    c.save();
  }

  // Whether at least two views, this one counted, show the definition.
  bool hasOtherViews() {
    if (def_.recNum == 0 || !KLVRecDef::isItemDefSet(VIEW_ITEM_TYPE)) return false;
    auto* views = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(VIEW_ITEM_TYPE, 0));
    int count = view_.recNum == 0 ? 1 : 0;
    // Only the definition numbers are read: no view of the walk is linked.
    const int32_t keep = AItemViewItem::disableAutoLink;
    AItemViewItem::disableAutoLink = 1;
    KLVItemTypeSearch search(1, VIEW_ITEM_TYPE);
    KLVItem* rec = views->getItem(firstItem, nullptr, &search, 1, 0);
    while (rec && count < 2) {
      auto* view = dynamic_cast<AItemViewItem*>(rec);
      if (view && view->recDefNum.value == static_cast<int32_t>(def_.recNum)) ++count;
      rec = views->getItem(nextItem, rec, &search, 1, 0);
    }
    delete rec;
    AItemViewItem::disableAutoLink = keep;
    return count >= 2;
  }

  AItemViewItem& view_;
  AItemDefItem& def_;
  int32_t flagField_ = 0;
};

// A report, or a view saved without its definition: only its name is made here.
int SaveUnlinked(AItemViewItem& view) {
  const unsigned long predicted = view.recNum ? view.recNum : view.numRecs() + 1;
  const char* numbered = nullptr;
  if (view.name.isEmpty()) {
    AItemDefItem* def = view.defItem;
    if (view.isReport) numbered = "Report #";
    else if (def && !def->name.isEmpty()) view.name = def->name;
    else if (def && def->recNum) view.name = "Definition #" + std::to_string(def->recNum);
    else numbered = "View #";
    if (numbered) view.name = numbered + std::to_string(predicted);
  }
  int rc = view.KLVItem::save();
  // Another user appended a record first: the name follows the real number.
  if (numbered && rc == RC_OK && view.recNum != predicted) {
    view.name = numbered + std::to_string(view.recNum);
    rc = view.KLVItem::save();
  }
  return rc;
}

}  // namespace

int AItemViewItem::save() {
  ScreenCoordinates screen(*this);
  scaleCoordinates(1);
  if (disableAutoLink || autoLink != 1) return SaveUnlinked(*this);
  if (!defItem) {
    // Stored data that names a definition that is gone: the view itself is kept.
    ShowDbFailure(VSAVESTR_NO_DEFINITION, {name.std()});
    return SaveUnlinked(*this);
  }

  unsigned long predicted = recNum;
  if (!predicted) predicted = numRecs() + (defItem->recNum ? 1 : 2);
  DefinitionLink link(*this, *defItem);
  int rc = defItem->fieldDefs.numItems == 0 ? link.first(predicted) : link.existing(predicted);
  // A view stored against a definition that was not stored would name nothing.
  if (rc != RC_OK) return rc;
  recDefNum.value = static_cast<int32_t>(defItem->recNum);
  if (name.isEmpty()) name = defItem->name;

  disableAutoLink = 1;
  rc = KLVItem::save();
  disableAutoLink = 0;
  if (rc == RC_OK && recNum != predicted) {
    // Another user appended a record first: the definition names the real number.
    defItem->defaultView.value = static_cast<int32_t>(recNum);
    defItem->save();
  }
  return rc;
}

