// View and report records: reading with scaling and linking, building controls
// by code, and the operations on control definitions.
#include "viewitem.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "controls.h"
#include "klvdbstrings.h"
#include "klvprog.h"

// Reads view and report records, brings them into screen form and offers the operations on their
// controls. A read goes through AItemViewItem::newRec, which scales the record and then, for a
// linked view, loads the item definition into defItem and copies field details into the controls.
// AItemViewItem::save goes the other way. The static disableAutoLink is shared by all views: while
// it is not 0, reads and saves leave the definition alone, so code that sets it has to put it
// back.
int32_t AItemViewItem::disableAutoLink = 0;
AControlDefSubItem* CurControlDefSubItem = nullptr;

namespace {

enum : unsigned long {
  VIEWSTR_NO_DEFINITION = 12190,      // %s view, %s definition number
  VIEWSTR_NO_FIELD = 12191,           // %s control, %s view, %s field number
  VIEWSTR_NO_SUBITEM_TYPE = 12192,    // %s control
  VIEWSTR_NO_VALUE_FIELD = 12193,     // %s value, %s control
};

// The two highest int32 values stand for a record's own flag fields. namesDefinitionField excludes
// them, so that linking does not look them up in the definition and report them as missing.
constexpr int32_t FLAG_BYTE_FIELD = 0x7FFFFFFF;
constexpr int32_t RAM_FLAGS_FIELD = 0x7FFFFFFE;

// The item-definition record with that number, or null. Number 0 gives a new
// one when newForZero is set: a new view starts with a new definition.
AItemDefItem* ReadDefinitionRecord(long recNum, bool newForZero) {
  // The caller owns the record that is returned. A null result covers a bad number, a missing
  // record and a record of another type alike.
  if (recNum < 0 || (recNum == 0 && !newForZero)) return nullptr;
  auto* defs = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(ITEMDEF_ITEM_TYPE, 0));
  if (!defs) return nullptr;
  KLVItem* rec = recNum == 0 ? defs->getItem(newItem, nullptr, nullptr, 0, 0)
                             : defs->getItem(static_cast<unsigned long>(recNum), nullptr, 0, 1);
  auto* defRec = dynamic_cast<AItemDefItem*>(rec);
  if (!defRec || defRec->recType() != ITEMDEF_ITEM_TYPE) {
    // Deletes rec and not defRec, which is null when the cast failed.
    delete rec;
    return nullptr;
  }
  return defRec;
}

// True for "12"; false for an empty text, "-3", " 3" or "3a". The caller can therefore convert the
// text without checking for signs or leftovers.
bool IsDecimalDigits(const KLVString& text) {
  const char* s = text.c_str();
  if (!*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// Sub-records of a new object take the sub-record definitions of the object it was made from.
void TakeArrayDefinition(KLVRecArray& target, KLVRecArray& source) { target.recDef = source.recDef.get(); }

}  // namespace

AFieldDefSubItem* FieldDefinition(AItemDefItem* defRec, int32_t fieldNum) {
  // Accepting a null defRec lets callers chain lookups and test the last result alone, as
  // loadValuesIntoFieldArray does.
  if (!defRec || fieldNum < 1 || fieldNum > defRec->fieldDefs.numItems) return nullptr;
  return dynamic_cast<AFieldDefSubItem*>(defRec->fieldDefs.item(fieldNum));
}

// ---- Views and reports ----

AItemViewItem::AItemViewItem(KLVRecDef* definition) : KLVItem(nullptr) {
  // The base class gets null and the definition is applied here, because the members of this class
  // do not exist yet while the base constructor runs.
  if (definition) setItemDefAndInitItem(definition);
}

AItemViewItem::~AItemViewItem() { delete defItem; }

KLVRec* AItemViewItem::newEmptyRec() {
  auto* rec = new AItemViewItem;
  TakeArrayDefinition(rec->controls, controls);
  return rec;
}

KLVRec* AItemViewItem::newRec(int cmd, unsigned long recNum, KLVRec* passed, unsigned int flags, KLVSearch* search,
                              unsigned long extra) {
  KLVRec* result = KLVItem::newRec(cmd, recNum, passed, flags, search, extra);
  auto* view = dynamic_cast<AItemViewItem*>(result);
  if (!view || (view->recType() != VIEW_ITEM_TYPE && view->recType() != REPORT_ITEM_TYPE)) return result;

  // Scaling comes before the link test, so reports and unlinked views are in screen units too.
  // save() relies on this when it scales back.
  view->scaleCoordinates(0);

  if (disableAutoLink || view->autoLink != 1) return result;
  // Frees the definition of an earlier link before the pointer is overwritten.
  delete view->defItem;
  // Number 0 yields a new definition. While that has no fields, save() creates them from the
  // controls.
  view->defItem = ReadDefinitionRecord(view->recDefNum.value, true);
  // A view naming a definition that is gone is stored data: report it and show
  // the view without field details rather than end the program.
  if (!view->defItem) {
    ShowDbFailure(VIEWSTR_NO_DEFINITION, {view->name.c_str(), std::to_string(view->recDefNum.value)});
    view->ramFlags &= static_cast<unsigned short>(~RECFLAG_CHANGED);
    return result;
  }
  // The view does not store its icon name. It is taken from the definition here and written back
  // to it on a linked save.
  view->iconFileName = view->defItem->iconFileName;
  for (int n = 1; n <= view->controls.numItems; ++n) {
    auto* c = static_cast<AControlDefSubItem*>(view->controls.item(n));
    if (!c->namesDefinitionField()) continue;
    const int32_t fieldNum = c->fieldNum.value;
    AFieldDefSubItem* f = FieldDefinition(view->defItem, fieldNum);
    if (!f) {
      ShowDbFailure(VIEWSTR_NO_FIELD, {c->controlLabel().c_str(), view->name.c_str(), std::to_string(fieldNum)});
      // A control whose field is missing keeps its number and its present details; the remaining
      // controls are still linked.
      continue;
    }
    c->takeFieldDetails(f);
  }
  // Values filled in by scaling and linking are not edits, so the changed bit is cleared; the
  // other bits of ramFlags stay as they are.
  view->ramFlags &= static_cast<unsigned short>(~RECFLAG_CHANGED);
  return result;
}

// Works in place, so a second call in the same direction scales twice. A round trip can be off by
// a pixel through rounding, which is why save() restores the screen values from a copy. The second
// argument of scaleSigned is 1 for horizontal and 0 for vertical values.
void AItemViewItem::scaleCoordinates(int inverse) {
  width.value = KLVSystemInfo::scaleSigned(width.value, 1, inverse);
  height.value = KLVSystemInfo::scaleSigned(height.value, 0, inverse);
  for (int n = 1; n <= controls.numItems; ++n) {
    auto* c = static_cast<AControlDefSubItem*>(controls.item(n));
    c->xPos.value = KLVSystemInfo::scaleSigned(c->xPos.value, 1, inverse);
    c->width.value = KLVSystemInfo::scaleSigned(c->width.value, 1, inverse);
    c->yPos.value = KLVSystemInfo::scaleSigned(c->yPos.value, 0, inverse);
    c->height.value = KLVSystemInfo::scaleSigned(c->height.value, 0, inverse);
  }
}

AControlDefSubItem* AItemViewItem::setSubItem(ItemCmd cmd, KLVInt controlType, KLVString name, KLVInt xPos,
                                              KLVInt yPos, KLVInt width, KLVInt height, KLVInt fieldNum,
                                              KLVString defaultValue, KLVInt options, KLVInt additionalInfo1,
                                              KLVInt additionalInfo2, KLVInt specialControlId, KLVInt fieldType,
                                              KLVInt fieldOptions, KLVInt fieldAdditionalInfo,
                                              KLVInt fieldSpecialId, KLVString additionalString,
                                              KLVString additionalString2, KLVInt recordType) {
  auto* c = dynamic_cast<AControlDefSubItem*>(controls.getItem(cmd, nullptr));
  if (!c) return nullptr;
  c->controlType.value = controlType.value;
  c->name = name;
  // The name serves twice: when a save creates a field for this control, the new field definition
  // is named after fieldName.
  c->fieldName = name;
  c->xPos.value = xPos.value;
  c->yPos.value = yPos.value;
  // The parameters width and height hide the view's members of the same name; the view's own size
  // is untouched.
  c->width.value = width.value;
  c->height.value = height.value;
  c->fieldNum.value = fieldNum.value;
  c->defaultValue = defaultValue;
  c->options.value = options.value;
  c->additionalInfo1.value = additionalInfo1.value;
  c->additionalInfo2.value = additionalInfo2.value;
  c->specialControlId.value = specialControlId.value;
  c->fieldType.value = fieldType.value;
  c->fieldOptions.value = fieldOptions.value;
  c->fieldAdditionalInfo.value = fieldAdditionalInfo.value;
  c->fieldSpecialId.value = fieldSpecialId.value;
  c->additionalString = additionalString;
  c->additionalString2 = additionalString2;
  c->recordType.value = recordType.value;
  if (c->save() != RC_OK) {
    // A new control the full array could not take belongs to nobody.
    if (c->recNum == 0) delete c;
    return nullptr;
  }
  return c;
}

unsigned long AItemViewItem::findDefaultRecTypeForPointInSection(const IPoint& point) {
  // A plain view has one type for its whole area, that of its definition; 0 means there is no
  // stored definition.
  if (!isReport) return defItem && defItem->recNum ? defItem->recNum : 0;
  // The cast rests on isReport, which the AReportViewItem constructor sets.
  unsigned long result = static_cast<unsigned long>(static_cast<AReportViewItem*>(this)->recordType.value);
  for (int n = 1; n <= controls.numItems; ++n) {
    auto* c = static_cast<AControlDefSubItem*>(controls.item(n));
    if (c->controlType.value != CONTROL_TYPE_SECTIONBOX) continue;
    const long left = c->xPos.value, bottom = c->yPos.value;
    const long right = left + c->width.value, top = bottom + c->height.value;
    // Left and bottom edges belong to the section, right and top edges do not. With xPos 10 and
    // width 100, x from 10 to 109 is inside and 110 falls to a neighbour.
    if (point.x() >= left && point.y() >= bottom && point.x() < right && point.y() < top) {
      // A section with type 0 keeps the report's own type, yet still ends the search: the first
      // section box that holds the point decides.
      if (c->recordType.value != 0) result = static_cast<unsigned long>(c->recordType.value);
      break;
    }
  }
  return result;
}

// The definition is held back from the base constructor until the report's own members exist. With
// autoLink 0 a report is scaled on reading but gets no defItem, and its save takes the unlinked
// path.
AReportViewItem::AReportViewItem(KLVRecDef* definition) : AItemViewItem(nullptr) {
  autoLink = 0;
  isReport = 1;
  if (definition) setItemDefAndInitItem(definition);
}

KLVRec* AReportViewItem::newEmptyRec() {
  auto* rec = new AReportViewItem;
  TakeArrayDefinition(rec->controls, controls);
  return rec;
}

// ---- Control definitions ----

AControlDefSubItem::AControlDefSubItem(KLVRecDef* definition) : KLVSubItem(nullptr) {
  if (definition) setItemDefAndInitItem(definition);
}

KLVRec* AControlDefSubItem::newEmptyRec() {
  auto* rec = new AControlDefSubItem;
  TakeArrayDefinition(rec->values, values);
  TakeArrayDefinition(rec->columns, columns);
  return rec;
}

KLVString AControlDefSubItem::controlLabel() {
  if (name.length() > 0) return name;
  return KLVString("<Control #" + std::to_string(recNum) + ">");
}

bool AControlDefSubItem::namesDefinitionField() const {
  const int32_t n = fieldNum.value;
  return n > 0 && n != FLAG_BYTE_FIELD && n != RAM_FLAGS_FIELD;
}

void AControlDefSubItem::takeFieldDetails(AFieldDefSubItem* f) {
  fieldType.value = f->fieldType.value;
  fieldName = f->name;
  fieldOptions.value = f->options.value;
  fieldAdditionalInfo.value = f->additionalInfo.value;
  fieldSpecialId.value = f->specialFieldId.value;
  // Names the KLVSubRec version of save explicitly, so an override in a more derived class is not
  // run.
  KLVSubRec::save();
}

AFieldColumnInfoSubItem* AControlDefSubItem::addColumnInfo(KLVInt field, KLVInt columnWidth, KLVString title,
                                                           KLVString text, KLVInt dataStringFunction) {
  // The count of a list is one stored byte.
  if (columns.numItems >= 255) return nullptr;
  KLVRec* rec = columns.getItem(newItem, nullptr);
  auto* column = dynamic_cast<AFieldColumnInfoSubItem*>(rec);
  if (!column) {
    delete rec;
    return nullptr;
  }
  column->fieldNum.value = field.value;
  column->width.value = columnWidth.value;
  column->title = title;
  column->text = text;
  column->dataStringFunctionId.value = dataStringFunction.value;
  if (column->save() != RC_OK) {
    // Record number 0 means the array did not take the column, so it is freed here; otherwise it
    // is left alone.
    if (column->recNum == 0) delete column;
    return nullptr;
  }
  return column;
}

int AControlDefSubItem::loadValuesIntoFieldArray(KLVModule*, KLVIntArray* out) {
  // Emptied first, so a failed lookup leaves no old numbers behind.
  out->removeAll();
  auto* view = ownerArray ? dynamic_cast<AItemViewItem*>(ownerArray->parentRec) : nullptr;
  // The path runs from the control to its view, to the view's definition, to the control's field,
  // whose additionalInfo is the number of the sub-item definition. Definitions are read afresh
  // instead of using defItem, so this also works for an unlinked view, and both must be deleted
  // here. A null at one step carries through to the single test of subDef.
  AItemDefItem* viewDef = view ? ReadDefinitionRecord(view->recDefNum.value, false) : nullptr;
  AFieldDefSubItem* field = FieldDefinition(viewDef, fieldNum.value);
  AItemDefItem* subDef = field ? ReadDefinitionRecord(field->additionalInfo.value, false) : nullptr;
  if (!subDef) {
    ShowDbFailure(VIEWSTR_NO_SUBITEM_TYPE, {controlLabel().c_str()});
    delete viewDef;
    return RC_NOT_FOUND;
  }
  for (int n = 1; n <= values.numItems; ++n) {
    auto* v = static_cast<AValueSubItem*>(values.item(n));
    int32_t number = 0;
    if (IsDecimalDigits(v->value)) {
      // The cap keeps large numbers within int32: "99999999999" becomes 2147483647.
      number = static_cast<int32_t>(std::min<unsigned long>(std::strtoul(v->value.c_str(), nullptr, 10), INT32_MAX));
    } else {
      // Names are compared without regard to case and the first match ends the loop. With fields
      // Name and City, the text "city" gives 2.
      for (int f = 1; f <= subDef->fieldDefs.numItems && number == 0; ++f) {
        auto* fd = static_cast<AFieldDefSubItem*>(subDef->fieldDefs.item(f));
        if (IText::compareNoCase(fd->name.c_str(), v->value.c_str()) == 0) number = f;
      }
    }
    // A value naming no field stays in its place as field 0 (no field), reported.
    if (number == 0) ShowDbFailure(VIEWSTR_NO_VALUE_FIELD, {v->value.c_str(), controlLabel().c_str()});
    // One entry per value, found or not, so entry n of the result still belongs to value n.
    out->addItem(&number);
  }
  delete subDef;
  delete viewDef;
  return RC_OK;
}

int AControlDefSubItem::loadValuesIntoComboBox(KLVComboBox* combo, int selectFirst) {
  combo->removeAll();
  // The type list replaces the control's own values, and selectFirst has no effect on this path.
  if (specialControlId.value == typeListControlId) {
    KLVFunctionOptions::loadTypeList(combo, 1, nullptr);
    return RC_OK;
  }
  for (int n = 1; n <= values.numItems; ++n) {
    auto* v = static_cast<AValueSubItem*>(values.item(n));
    // Handle 0: the entry's position is what gets stored.
    const unsigned long handle = v->handle.value ? static_cast<uint32_t>(v->handle.value) : static_cast<unsigned long>(n);
    combo->addAsLastWithHandle(v->value.c_str(), handle);
  }
  combo->defaultValue = static_cast<int32_t>(values.defaultPos);
  // Combo box positions start at 0, while the values array counts from 1. An empty list selects
  // nothing.
  if (selectFirst && values.numItems > 0) combo->select(0);
  return RC_OK;
}

void MakeDataStringForControlDefinition(KLVString& result, KLVRec* rec, KLVIntArray*, int) {
  auto* c = dynamic_cast<AControlDefSubItem*>(rec);
  // A null record or one of another class gives an empty text.
  if (!c) {
    result = KLVString("");
    return;
  }
  result = KLVString(std::string(c->controlLabel().c_str()) + " (" +
                     KLVFunctionOptions::getControlTypeName(static_cast<unsigned long>(c->controlType.value), 0).c_str() +
                     ")");
}
