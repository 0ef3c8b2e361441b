// Record look-up by name and the small edits of the upgrade steps.
#include "klvrecedit.h"

#include <memory>
#include "controls.h"
#include "function.h"
#include "item.h"
#include "klvprog.h"
#include "klvrecfuncs.h"
#include "klvrecsetters.h"
#include "viewitem.h"

// Asks the cheapest source first: the loaded definitions, then a search of the database, and a
// message only when both gave nothing and the mode is not silent.
unsigned long FindRecNum(RexxGlobals* g, KLVString name, int recType, int mode) {
  // Folding 3 into 0 leaves one silent mode to test below.
  if (mode == 3) mode = 0;
  unsigned long found = 0;
  // Applies to definitions alone; a number found here makes the database search unnecessary.
  if (recType == ITEMDEF_ITEM_TYPE) found = KLVRecDef::getDefTypeIfSet(name);
  // FindRecNumGivenName refuses any other type with its own report.
  if (!found && (recType == ITEMDEF_ITEM_TYPE || recType == VIEW_ITEM_TYPE || recType == REPORT_ITEM_TYPE))
    found = FindRecNumGivenName(g, static_cast<unsigned long>(recType), name, 1);
  if (found || mode == 0) return found;
  // Numbers past the required records have no symbol.
  KLVString type = recType > 0 && recType <= 56
                       ? KLVFunctionOptions::getRequiredItemName(static_cast<unsigned long>(recType), 1)
                       : KLVString(IString(recType));
  // The type appears by its name when it is 1 to 56 and otherwise as a plain number, so type 60
  // reads "(type 60)".
  KLVMsg::userMsg(KLVString("Error in FindRecNum when attempting to find the record# for '") + name + "' (type " +
                      type + ") . This change will not be made.",
                  KLVStyle::failure, nullptr);
  return 0;
}

bool IsNamedViewOf(int32_t viewNum, int32_t def, const char* name) {
  auto* views = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(VIEW_ITEM_TYPE, 0));
  // Numbers below 1 are refused before the cast to unsigned, which would turn -1 into a huge
  // record number.
  if (!views || viewNum <= 0) return false;
  // Read straight through the definition and owned here, so the check leaves "Cur" and "Prev" as
  // they are.
  std::unique_ptr<KLVItem> rec(views->getItem(static_cast<unsigned long>(viewNum), nullptr, 0, 0));
  auto* view = dynamic_cast<AItemViewItem*>(rec.get());
  // A report also passes the cast to AItemViewItem, so the type number is compared too. The test
  // of view comes first and keeps a null record from being used.
  return view && rec->recType() == VIEW_ITEM_TYPE && view->recDefNum.value == def &&
         IText::compareNoCase(view->name.std(), name) == 0;
}

namespace {
void Refuse(const KLVString& text) { KLVMsg::userMsg(text, KLVStyle::failure, nullptr); }

// Record recNum in "Cur" (the record there before moves to "Prev"), or null
// when none could be read.
KLVRec* LoadIntoCur(RexxGlobals* g, int recNum) {
  if (!RXCHECK(g != NULL)) return nullptr;
  GetRecByNum(g, static_cast<unsigned long>(recNum), 0, 0);
  // GetRecByNum gives back only a number, so the record is taken from the slot. The slot keeps it:
  // callers change it there and do not delete it.
  KLVRec* rec = g->curRec;
  // A deleted slot reads as a blank marked deleted: there is nothing to change.
  return rec && !(rec->flags & RECFLAG_DELETED) ? rec : nullptr;
}
}  // namespace

int UpdateItemName(RexxGlobals* g, int recNum, KLVString newName, KLVString reportTitle) {
  // Refused before LoadIntoCur, so the record in "Cur" stays where it is.
  if (recNum == 0) {
    Refuse(KLVString("Error in UpdateItemName when attempting to change the name to '") + newName +
           "'.  The record number is not set.  This change will not be made.");
    return RC_FAILED;
  }
  const KLVString failed = KLVString("Error in UpdateItemName when attempting to change the name of Record# ") +
                           IString(recNum) + " to '" + newName + "'.  ";
  KLVRec* rec = LoadIntoCur(g, recNum);
  auto* def = dynamic_cast<AItemDefItem*>(rec);
  auto* view = dynamic_cast<AItemViewItem*>(rec);
  // Type 0 for a missing record matches neither branch below, so it ends in the refusal at the
  // bottom.
  const unsigned long type = rec ? rec->recType() : 0;
  if (type == ITEMDEF_ITEM_TYPE && def) {
    def->name = newName;
  } else if ((type == VIEW_ITEM_TYPE || type == REPORT_ITEM_TYPE) && view) {
    // Changed in "Cur" ahead of the title check. When that check refuses, the return comes before
    // SaveRec, so the stored report keeps its old name while the copy in "Cur" has the new one.
    view->name = newName;
    if (type == REPORT_ITEM_TYPE && !reportTitle.isEmpty()) {
      // Control 2 is fetched only when there are at least two. An empty title skips this whole
      // step and the report is just renamed.
      auto* title = view->controls.numItems >= 2 ? dynamic_cast<AControlDefSubItem*>(view->controls.item(2)) : nullptr;
      if (!title || title->controlType.value != CONTROL_TYPE_TEXT) {
        Refuse(failed + "The report does not have the expected format.  This change will not be made.");
        return RC_FAILED;
      }
      title->defaultValue = reportTitle;
      // Puts the changed control into the report's array, which has to happen before SaveRec
      // writes the report.
      title->save();
    }
  } else {
    Refuse(failed + "The record type is not a Definition, View or Report.  This change will not be made.");
    return RC_FAILED;
  }
  // The empty text means the record keeps its number and replaces its stored self.
  SaveRec(g, "");
  return RC_OK;
}

int UpdateControlDef(RexxGlobals* g, int recNum, int position, KLVInt value, int controlType, int what) {
  const KLVString failed = KLVString("Error in UpdateControlDef when attempting to update control# ") +
                           IString(position);
  if (recNum == 0) {
    Refuse(failed + ". The record number is not set. The change will not be made.");
    return RC_FAILED;
  }
  KLVRec* rec = LoadIntoCur(g, recNum);
  auto* view = dynamic_cast<AItemViewItem*>(rec);
  if (!view || (rec->recType() != VIEW_ITEM_TYPE && rec->recType() != REPORT_ITEM_TYPE)) {
    Refuse(failed + ".  Record# " + IString(recNum) +
           " is not a View Item or Report Item.  The change will not be made.");
    return RC_FAILED;
  }
  // With five controls, positions 1 to 5 are fetched; 0 and 6 give null and end in the message
  // about the format.
  auto* control = position >= 1 && position <= view->controls.numItems
                      ? dynamic_cast<AControlDefSubItem*>(view->controls.item(position))
                      : nullptr;
  // The type the caller expects guards against changing the wrong control in a view whose layout
  // differs.
  if (!control || control->controlType.value != controlType) {
    Refuse(failed + " of record# " + IString(recNum) + ".  The view or report does not have the expected format.");
    return RC_FAILED;
  }
  // The meaning of value hangs on what; any other number leaves the control as it is, yet control
  // and record are still saved.
  if (what == 1) control->additionalInfo2.value = value.value;
  if (what == 2) control->width.value = value.value;
  control->save();
  SaveRec(g, "");
  return RC_OK;
}

int StringContainsNoCase(KLVString text, const char* part) {
  // The test of text comes first, so an empty text gives 0 even for an empty part. A null part
  // counts as an empty one.
  return !text.std().empty() && IText::containsNoCase(text.std(), part ? part : "") ? 1 : 0;
}

int StringStartsWithNoCase(KLVString text, KLVString prefix) {
  return IText::beginsNoCase(text.std(), prefix.std()) ? 1 : 0;
}

int SetFontInfoOfControl(AControlDefSubItem* control, KLVString fontName, KLVInt pointSize) {
  return SetControlFont(control, fontName, pointSize.value);
}

// Here recType becomes the item type and field the additional info of SetPrintCheckBox, each
// narrowed to 32 bits.
int SetPrintCheckBoxOptionsOfControl(AControlDefSubItem* control, unsigned long recType, unsigned long field,
                                     unsigned long specialControlId, unsigned long itemNum) {
  return SetPrintCheckBox(control, static_cast<int32_t>(recType), static_cast<int32_t>(field),
                          static_cast<int32_t>(specialControlId), static_cast<int32_t>(itemNum));
}
