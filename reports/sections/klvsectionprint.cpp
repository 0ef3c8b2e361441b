// Printing one band of a report for one record: the controls inside the band
// in print order, their places on the page, their texts and the line mode.
#include <algorithm>
#include <climits>
#include "klvcontacttext.h"
#include "recedit.h"
#include "klvdate.h"
#include "klvitemreport.h"
#include "klvprog.h"
#include "klvspecialfields.h"
#include "klvtime.h"

namespace {
const char* const defaultFace = "Times New Roman";
constexpr unsigned long defaultSize = 10;
constexpr long wrapIndent = 100;   // 10 mm further right after an automatic wrap
}  // namespace

void AItemReport::collectSectionControls(AReportSection* section, AControlNumList& list) {
  list.clear();
  int32_t count = reportItem ? reportItem->controls.numItems : 0;
  for (int32_t num = 1; num <= count; ++num)
    if (AControlDefSubItem* c = controlDef(num); c && section->rect.contains(ControlRect(c)))
      list.push_back({section, num});
}

void AItemReport::loadSectionControlList(AReportSection* section, AControlNumList& list) {
  AControlNumList all;
  collectSectionControls(section, all);
  orderControlList(all, list);
}

void AItemReport::selectControlFont(AControlDefSubItem* c) {
  if (!c->fontName.isEmpty() && c->pointSize.value > 0)
    setReportFont(c->fontName.c_str(), static_cast<unsigned long>(c->pointSize.value));
  else
    setReportFont(defaultFace, defaultSize);
}

void AItemReport::drawTextAt(long px, long py, const KLVString& text) {
  setPos(px, py);
  if (printer && printer->hdcPrinter && !text.isEmpty()) printer->hdcPrinter->drawText(px, py, text.c_str());
}

long AItemReport::lineModeY(int32_t controlY) {
  long threshold = convertDesignHeightUnscaled(4);
  if (lastDesignY < controlY && static_cast<long>(controlY) - lastDesignY > threshold) {
    moveUp(1);
    lastDesignY = controlY;
  } else if (lastDesignY > controlY && static_cast<long>(lastDesignY) - controlY > threshold) {
    moveDown(1);
    lastDesignY = controlY;
  }
  return y;
}

KLVString AItemReport::valueText(AReportSection* section, AControlDefSubItem* c, KLVRec* record, int& wrap, int& rc) {
  int32_t field = c->fieldNum.value;
  if (field != 0) {
    if (record) {
      // A field the record lacks prints empty (computed fields are negative).
      if (field > 0 && field > record->numFields()) return KLVString();
      return record->getField(field, 1, 0);
    }
    if (section == reportFooterSection) return getGrandTotalText(c);
    for (AReportSection* s : subTotalSections)
      if (s == section) return getSubTotalText(section, c);
    return KLVString();
  }
  switch (c->specialControlId.value) {
    case addressTextControlId: {
      if (!record) return KLVString();
      wrap = 1;
      // The current record of a data view: what its window shows, saved or not.
      if ((printFlags & REPORT_CURRENT_RECORD) && dataView && dataView->browse) return MakeAddressText(dataView);
      if ((printFlags & REPORT_CURRENT_RECORD) && currentRecord) return MakeAddressText(currentRecord);
      if (record->recType() == reportRecordType()) return MakeAddressText(record);
      KLVRec* address = record->findDefaultSubRec(reportRecordType());
      if (!address) {
        rc = RC_NO_DEFAULT_ADDRESS;
        return KLVString();
      }
      return MakeAddressText(address);
    }
    case addressDisplayControlId: return record ? MakeDataStringForAddress(record, nullptr, 0) : KLVString();
    case phoneDisplayControlId: return record ? MakeDataStringForPhone(record, nullptr, 0) : KLVString();
    case nameControlId: return record ? MakeIndividualName(record) : KLVString();
    case curDateControlId: {
      KLVDate today(1);
      today.initToSystemDate();
      return today.asString();
    }
    case curTimeControlId: {
      KLVTime now(0);
      now.initToSystemTime();
      return now.asString();
    }
    case curPageNumberControlId: return KLVString(IString(static_cast<int>(pageNumber)));
    case 0: {
      // A sub-list line's display field bound to nothing names the sub-record
      // itself: its title, else its data string (a disk label, say).
      if (!record || !isSubListSection(section)) return KLVString();
      KLVString title = record->getSpecialField(iconTextFieldId);
      return title.isEmpty() ? record->dataString(nullptr, 0) : title;
    }
    default: return KLVString();
  }
}

bool AItemReport::isSubListSection(AReportSection* section) const {
  return std::find(subListSections.begin(), subListSections.end(), section) != subListSections.end();
}

int AItemReport::printSection(AReportSection* section, KLVRec* record) {
  if (aborted) return RC_ABORTED;
  if (!section || section->rect.isEmpty()) return 0;
  const ADesignRect& sr = section->rect;
  bool lineMode = (section->options.value & 1) != 0;
  if (!(flags & (inPageFooter | pagingOff)) &&
      bottomMargin + pageBreakReserve + convertDesignHeight(sr.top - sr.bottom) >= y)
    nextPage();
  setReportFont(defaultFace, defaultSize);
  long originX = x, originY = y;
  lastDesignY = INT32_MAX;

  loadSectionControlList(section, sectionControlList);
  for (const AControlNumListItem& entry : sectionControlList) {
    pmassert(entry.controlNum > 0);
    AControlDefSubItem* c = controlDef(entry.controlNum);
    if (!c || !sr.contains(ControlRect(c))) continue;
    int type = c->controlType.value;
    if (type == CONTROL_TYPE_TEXT) {
      long py = lineMode ? lineModeY(c->yPos.value) : originY - convertDesignHeight(sr.top - c->yPos.value);
      long px = originX + convertDesignWidth(c->xPos.value);
      setPos(px, py);
      selectControlFont(c);
      drawTextAt(px, py, c->defaultValue);
      continue;
    }
    if (type != CONTROL_TYPE_DISPLAY_FIELD) continue;

    unsigned long switchType = record ? record->recType() : reportRecordType();
    if (isSwitchedOffByPrintCheckBox(switchType, c->fieldNum.value, c->specialControlId.value)) continue;
    int wrap = (c->options.value & 2) ? 1 : 0;
    int rc = 0;
    KLVString text = valueText(section, c, record, wrap, rc);
    if (rc) return rc;
    if ((c->options.value & 1) && text.isEmpty()) continue;

    long px = originX + convertDesignWidth(c->xPos.value);
    long py;
    if (lineMode) {
      py = lineModeY(c->yPos.value);
    } else if (wrap) {
      py = originY - convertDesignHeight(sr.top - c->yPos.value - c->height.value);
      setPos(px, py);
      selectControlFont(c);
      py -= lineHeight;
    } else {
      py = originY - convertDesignHeight(sr.top - c->yPos.value);
    }
    long headingWidth = 0;
    if (!c->additionalString.isEmpty()) {
      KLVString heading = c->additionalString + " ";
      headingWidth = getTextWidth(heading);
      text = heading + text;
    }
    setPos(px, py);
    selectControlFont(c);
    if (wrap) {
      if (printTextWithWordWrap(text.c_str(), static_cast<unsigned long>(px),
                                static_cast<unsigned long>(px + headingWidth + wrapIndent),
                                static_cast<unsigned long>(px + headingWidth)) == RC_ABORTED)
        return RC_ABORTED;
    } else {
      drawTextAt(px, py, text);
    }
    if (record) {
      for (AReportSection* s : subTotalSections) addToSubTotals(s, c, record);
      addToGrandTotals(c, record);
    }
  }
  x = leftMargin;
  if (!lineMode) setPos(leftMargin, originY - convertDesignHeight(sr.top - sr.bottom));
  return 0;
}
