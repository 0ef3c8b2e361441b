// The report header, group breaks, sub-lists, the sections of the body pass,
// and the accumulators behind sub-totals and grand totals.
#include <algorithm>
#include "klvduration.h"
#include "klvitemreport.h"
#include "klvmoney.h"
#include "klvnumber.h"
#include "klvprog.h"

int AItemReport::printReportHeader() {
  if (!reportHeaderSection || reportHeaderSection->rect.isEmpty()) return 0;
  return printSection(reportHeaderSection, nullptr);
}

// Narrows the list to what the body pass prints. The three frames are recognised by their
// controls' default text, and a frame's rectangle is set only if its control is in the list.
int AItemReport::selectBodyPassSections(AControlNumList& list) {
  if (list.empty()) return 0;
  ADesignRect body, header, footer;
  int32_t count = reportItem->controls.numItems;
  for (int32_t num = 1; num <= count; ++num) {
    AControlDefSubItem* c = controlDef(num);
    if (!c) continue;
    ADesignRect* target = nullptr;
    const std::string& text = c->defaultValue.std();
    if (text == "Report Body") target = &body;
    else if (text == "Report Header") target = &header;
    else if (text == "Report Footer") target = &footer;
    if (!target) continue;
    if (AControlNumListItem* e = findControlNumListItem(list, num)) *target = e->section->rect;
  }
  AControlNumList kept;
  for (const AControlNumListItem& e : list) {
    const ADesignRect& r = e.section->rect;
    // The body frame itself stays, as does a section outside it that is neither header nor footer.
    // A section lying inside the body is dropped from the list.
    if (r == body || (!(r == header) && !(r == footer) && !body.contains(r))) kept.push_back(e);
  }
  list = kept;
  return 0;
}

// Works in three steps: mark the triggered breaks, print footers for the groups that end, then
// print the sections that open the new groups. Without a previous record every non-empty break is
// triggered and no footer prints.
int AItemReport::printBreaks(KLVRec* record, KLVRec* previous) {
  bool earlier = false;
  for (AReportSection* s : breakSections) {
    s->triggered = 0;
    if (s->rect.isEmpty()) continue;
    // A triggered break also triggers those after it, so the list must run from the outermost
    // group inwards. With breaks on state and then city, a new state starts a new city group even
    // if the city's name is the same.
    bool changed = !previous || earlier;
    if (!changed) {
      int32_t count = reportItem->controls.numItems;
      for (int32_t num = 1; num <= count && !changed; ++num) {
        AControlDefSubItem* c = controlDef(num);
        if (!c || c->controlType.value != CONTROL_TYPE_DISPLAY_FIELD || !PrintsInSection(s->rect, ControlRect(c)))
          continue;
        int32_t field = c->fieldNum.value;
        auto text = [field](KLVRec* r) {
          // A field number beyond the record's fields reads as empty text, so it causes no change
          // when both records lack it.
          return field > 0 && field > r->numFields() ? KLVString() : r->getField(field, 1, 0);
        };
        changed = text(record).std() != text(previous).std();
      }
    }
    if (changed) {
      s->triggered = 1;
      earlier = true;
    }
  }
  // Footers run backwards so that inner groups close before outer ones: city, then state. They
  // must come before the loop below, which opens the new groups from the outside in.
  if (previous)
    for (auto it = breakSections.rbegin(); it != breakSections.rend(); ++it)
      if ((*it)->triggered && printBreakFooter(*it) == RC_ABORTED) return RC_ABORTED;
  for (AReportSection* s : breakSections)
    if (s->triggered) {
      printSection(s, record);
      s->triggered = 0;
    }
  return 0;
}

// Prints the section once per sub-record, from one of two sources: linked items of the section's
// record type when it has no array field, otherwise the items of that array field. Other section
// kinds and empty input give 0; only an abort gives RC_ABORTED.
int AItemReport::printSubList(KLVRec* record, AReportSection* section) {
  if (!isSubListSection(section)) return 0;
  if (section->rect.isEmpty() || !record) return 0;
  bool defaultOnly = false;
  int32_t count = reportItem->controls.numItems;
  for (int32_t num = 1; num <= count; ++num)
    if (AControlDefSubItem* c = controlDef(num); c && ControlRect(c) == section->rect) {
      // The first control with exactly the section's rectangle decides. Special control id 1
      // limits an array to its default item; linked items are not affected.
      defaultOnly = c->specialControlId.value == 1;
      break;
    }
  int32_t arrayField = section->arrayField.value;
  if (arrayField == 0 && section->recordType != 0) {
    if (isSwitchedOffByPrintCheckBox(section->recordType, 0, 0)) return 0;
    auto* item = dynamic_cast<KLVItem*>(record);
    if (!item || record->isSubRec()) return 0;
    KLVLinkSubItem* link = nullptr;
    // link keeps the position between calls, so it must live outside the loop.
    for (KLVItem* linked = item->linkList.getLinkedItem(firstItem, &link, section->recordType); linked;
         linked = item->linkList.getLinkedItem(nextItem, &link, section->recordType)) {
      int rc = printSection(section, linked);
      // Deleted before the abort check, so that an abort does not leave the linked record behind.
      // Array items below are not deleted, as they belong to the record's array.
      deleteRecord(linked);
      if (rc == RC_ABORTED) return RC_ABORTED;
    }
    return 0;
  }
  if (arrayField == 0) return 0;
  if (isSwitchedOffByPrintCheckBox(reportRecordType(), arrayField, 0)) return 0;
  // A SubList on a field that is no array prints nothing.
  if (arrayField < 1 || arrayField > record->numFields() || record->fieldInfo[arrayField].type != FIELD_TYPE_ARRAY)
    return 0;
  // The type check above is what makes this cast valid.
  auto* array = static_cast<KLVRecArray*>(record->fieldData(static_cast<unsigned long>(arrayField)));
  if (!array) return 0;
  for (int32_t pos = 1; pos <= array->numItems; ++pos) {
    // Positions count from 1: with defaultPos 2 and three items, just the second prints.
    if (defaultOnly && pos != array->defaultPos) continue;
    KLVRec* sub = array->item(pos);
    if (sub && printSection(section, sub) == RC_ABORTED) return RC_ABORTED;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Totals

namespace {
// Starts the totals afresh with one zero entry per display field control in the rectangle. A field
// shown by two controls gets two entries.
void buildTotals(AItemReport& report, const ADesignRect& rect, std::vector<ATotalEntry>& totals) {
  totals.clear();
  int32_t count = report.reportItem->controls.numItems;
  for (int32_t num = 1; num <= count; ++num) {
    AControlDefSubItem* c = report.controlDef(num);
    if (c && c->controlType.value == CONTROL_TYPE_DISPLAY_FIELD && PrintsInSection(rect, ControlRect(c)))
      totals.push_back({c->fieldNum.value, 0, 0.0});
  }
}
}  // namespace

void AItemReport::initSubTotals(AReportSection* section) { buildTotals(*this, section->rect, section->totals); }

void AItemReport::initGrandTotals() {
  grandTotals.clear();
  if (reportFooterSection) buildTotals(*this, reportFooterSection->rect, grandTotals);
}

// Adds one record's value to every entry of the control's field. A null record, a field number
// outside the record or a field without data adds nothing.
void AItemReport::addToTotals(std::vector<ATotalEntry>& totals, AControlDefSubItem* c, KLVRec* record) {
  if (!record) return;
  int32_t field = c->fieldNum.value;
  // Only plain fields of the record add to a total.
  if (field < 1 || field > record->numFields()) return;
  int type = record->fieldInfo[field].type;
  void* data = record->fieldData(static_cast<unsigned long>(field));
  if (!data) return;
  // Types without a case below count 1 each, so the total of such a field is the number of records
  // that had data: three records give 3, whereas integers 5 and 7 give 12.
  double value = 1;
  switch (type) {
    case FIELD_TYPE_INT: value = static_cast<KLVInt*>(data)->value; break;
    case FIELD_TYPE_MONEY: value = static_cast<KLVMoney*>(data)->amount; break;
    case FIELD_TYPE_NUMBER: value = static_cast<KLVNumber*>(data)->value; break;
    case FIELD_TYPE_DURATION: value = static_cast<KLVDuration*>(data)->minutes; break;
    default: break;
  }
  for (ATotalEntry& e : totals)
    if (e.fieldNum == field) {
      e.sum += value;
      // The type is remembered here because totalText has no record to ask when it formats the
      // sum.
      e.fieldType = type;
    }
}

void AItemReport::addToSubTotals(AReportSection* section, AControlDefSubItem* c, KLVRec* record) {
  addToTotals(section->totals, c, record);
}

void AItemReport::addToGrandTotals(AControlDefSubItem* c, KLVRec* record) { addToTotals(grandTotals, c, record); }

// Uses the first entry of the control's field; duplicates hold the same sum, as addToTotals feeds
// them alike. A control without an entry gives empty text.
KLVString AItemReport::totalText(const std::vector<ATotalEntry>& totals, AControlDefSubItem* c) {
  for (const ATotalEntry& e : totals) {
    if (e.fieldNum != c->fieldNum.value) continue;
    switch (e.fieldType) {
      case FIELD_TYPE_INT: {
        KLVInt total(static_cast<long>(static_cast<int32_t>(e.sum)), 32, 1, 0);
        return total.asString();
      }
      case FIELD_TYPE_MONEY: return KLVMoney(e.sum).asKLVString(KLVMoney::moneyPlain);
      case FIELD_TYPE_DURATION: {
        KLVString text;
        // The sum is in minutes, as addToTotals collected it.
        KLVDuration::makeFormattedString(text, static_cast<int>(e.sum), KLVDuration::defaultFormat());
        return text;
      }
      // Plain numbers and the counts of other field types are both formatted here.
      default: return KLVNumber(e.sum).asKLVString(KLVNumber::plain, 0);
    }
  }
  return KLVString();
}

KLVString AItemReport::getSubTotalText(AReportSection* section, AControlDefSubItem* c) {
  return totalText(section->totals, c);
}

KLVString AItemReport::getGrandTotalText(AControlDefSubItem* c) { return totalText(grandTotals, c); }
