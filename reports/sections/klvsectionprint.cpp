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

// A control prints with the section that holds it whole, or the one where it
// starts (its lower left corner, where its text starts); the part outside is
// clipped away. Edges shared by two sections start the control in the lower.
bool PrintsInSection(const ADesignRect& section, const ADesignRect& control) {
  if (section.contains(control)) return true;
  // Half-open on both axes, so a shared edge never prints a control twice: a section from y 100 to
  // 200 takes a control whose lower edge is at 100, while one starting at 200 goes to the section
  // above.
  return section.left <= control.left && control.left < section.right && section.bottom <= control.bottom &&
         control.bottom < section.top;
}

// Control numbers count from 1. Without a report item the list just ends up empty, and the order
// is that of the definitions until orderControlList sorts it.
void AItemReport::collectSectionControls(AReportSection* section, AControlNumList& list) {
  list.clear();
  int32_t count = reportItem ? reportItem->controls.numItems : 0;
  for (int32_t num = 1; num <= count; ++num)
    if (AControlDefSubItem* c = controlDef(num); c && PrintsInSection(section->rect, ControlRect(c)))
      list.push_back({section, num});
}

// Narrows drawing only for a control that sticks out of its section. The control's font must be
// selected before the call, because the descent is read from the current font, and the caller
// clears the clip after drawing.
void AItemReport::clipToSection(const ADesignRect& section, const ADesignRect& control, long originX, long originY,
                                bool lineMode) {
  IPageSurface* ps = printer ? printer->hdcPrinter : nullptr;
  if (!ps) return;
  const bool wide = control.left < section.left || control.right > section.right;
  // In line mode and when wrapping, lines move on from the design: they keep
  // the page's height.
  const bool tall = !lineMode && (control.bottom < section.bottom || control.top > section.top);
  if (!wide && !tall) return;
  // Starts from the whole page, so that a control sticking out on one axis stays unclipped on the
  // other.
  long left = 0, right = printer->pageWidth, bottom = 0, top = printer->pageHeight;
  if (wide) {
    left = originX + convertDesignWidth(section.left);
    right = originX + convertDesignWidth(section.right);
  }
  if (tall) {
    top = originY;
    // The text's line stands on its box's lower edge: its descenders stay.
    const long descent = curFontNum < numFontsInList ? fontList[curFontNum].font.metrics.descent : 0;
    bottom = originY - convertDesignHeight(section.top - section.bottom) - descent;
  }
  ps->setClip(left, bottom, right, top);
}

void AItemReport::loadSectionControlList(AReportSection* section, AControlNumList& list) {
  AControlNumList all;
  collectSectionControls(section, all);
  orderControlList(all, list);
}

// The name and the size count only together: a control with a face but no positive size prints in
// the default face too.
void AItemReport::selectControlFont(AControlDefSubItem* c) {
  if (!c->fontName.isEmpty() && c->pointSize.value > 0)
    setReportFont(c->fontName.c_str(), static_cast<unsigned long>(c->pointSize.value));
  else
    setReportFont(defaultFace, defaultSize);
}

// The position moves even when the text is empty or there is no surface to draw on.
void AItemReport::drawTextAt(long px, long py, const KLVString& text) {
  setPos(px, py);
  if (printer && printer->hdcPrinter && !text.isEmpty()) printer->hdcPrinter->drawText(px, py, text.c_str());
}

// Turns design heights into line steps. A control is compared with the one that began the current
// line, not with its neighbour: with a threshold of 10, controls at 200, 193 and 188 put the third
// on a new line, as it is 12 below the first. However large the gap, the move is a single step.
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

// A field number takes precedence over a special control id. Without a record, a field can only be
// a total, of the report footer or of a subtotal section. An address is the one value that changes
// wrap or rc; the caller sets both beforehand.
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
      // An address wraps even if the control's own wrap option is off.
      wrap = 1;
      // The current record of a data view: what its window shows, saved or not.
      if ((printFlags & REPORT_CURRENT_RECORD) && dataView && dataView->browse) return MakeAddressText(dataView);
      if ((printFlags & REPORT_CURRENT_RECORD) && currentRecord) return MakeAddressText(currentRecord);
      // A record of the report's own type is the address itself; another type must supply a
      // default sub-record of that type.
      if (record->recType() == reportRecordType()) return MakeAddressText(record);
      KLVRec* address = record->findDefaultSubRec(reportRecordType());
      if (!address) {
        // This makes printSection stop at once. Controls earlier in print order are already on the
        // page by then, and later ones are not printed.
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

// Prints one section with its top left corner at the current position. A null or empty section
// returns 0 and moves nothing; an abort or a missing default address returns its code before the
// position is moved to the section's end.
int AItemReport::printSection(AReportSection* section, KLVRec* record) {
  if (aborted) return RC_ABORTED;
  if (!section || section->rect.isEmpty()) return 0;
  const ADesignRect& sr = section->rect;
  bool lineMode = (section->options.value & 1) != 0;
  // y falls towards the foot of the page. With a margin of 100, a reserve of 50 and a section 300
  // high, a new page starts once y is 450 or less. Page footers stand inside the space kept free
  // here, so they must not trigger a break.
  if (!(flags & (inPageFooter | pagingOff)) &&
      bottomMargin + pageBreakReserve + convertDesignHeight(sr.top - sr.bottom) >= y)
    nextPage();
  setReportFont(defaultFace, defaultSize);
  // Taken after the possible page break, since the section's controls are placed from this corner.
  long originX = x, originY = y;
  // Above any design position, so the first control in line mode steps down onto a line of its
  // own.
  lastDesignY = INT32_MAX;

  loadSectionControlList(section, sectionControlList);
  for (const AControlNumListItem& entry : sectionControlList) {
    pmassert(entry.controlNum > 0);
    AControlDefSubItem* c = controlDef(entry.controlNum);
    if (!c || !PrintsInSection(sr, ControlRect(c))) continue;
    int type = c->controlType.value;
    if (type == CONTROL_TYPE_TEXT) {
      // Design y grows upwards: in a section whose top is 900, a control at 840 prints 60 design
      // units below the origin.
      long py = lineMode ? lineModeY(c->yPos.value) : originY - convertDesignHeight(sr.top - c->yPos.value);
      long px = originX + convertDesignWidth(c->xPos.value);
      setPos(px, py);
      selectControlFont(c);
      clipToSection(sr, ControlRect(c), originX, originY, lineMode);
      drawTextAt(px, py, c->defaultValue);
      if (printer && printer->hdcPrinter) printer->hdcPrinter->clearClip();
      continue;
    }
    if (type != CONTROL_TYPE_DISPLAY_FIELD) continue;

    unsigned long switchType = record ? record->recType() : reportRecordType();
    // A field skipped here, or below for being empty, also stays out of the totals, which are
    // added at the end of the loop.
    if (isSwitchedOffByPrintCheckBox(switchType, c->fieldNum.value, c->specialControlId.value)) continue;
    int wrap = (c->options.value & 2) ? 1 : 0;
    int rc = 0;
    KLVString text = valueText(section, c, record, wrap, rc);
    if (rc) return rc;
    // Tested before the heading is added, so a field with this option loses its heading along with
    // its value.
    if ((c->options.value & 1) && text.isEmpty()) continue;

    long px = originX + convertDesignWidth(c->xPos.value);
    long py;
    if (lineMode) {
      py = lineModeY(c->yPos.value);
    } else if (wrap) {
      // Wrapped text hangs from the box's top edge and grows downwards. With a section top of 900
      // and a box at 800 that is 60 high, the edge is 40 below the origin, and the first line
      // stands one line height lower. That height is read after the control's font is selected.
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
    clipToSection(sr, ControlRect(c), originX, originY, lineMode || wrap);
    int drawn = 0;
    // With px at 200 and a heading 120 wide, an automatically wrapped line continues at 420, clear
    // of the heading.
    if (wrap)
      drawn = printTextWithWordWrap(text.c_str(), static_cast<unsigned long>(px),
                                    static_cast<unsigned long>(px + headingWidth + wrapIndent),
                                    static_cast<unsigned long>(px + headingWidth));
    else
      drawTextAt(px, py, text);
    // Cleared before the abort check, so that no clip outlives its control.
    if (printer && printer->hdcPrinter) printer->hdcPrinter->clearClip();
    if (drawn == RC_ABORTED) return RC_ABORTED;
    if (record) {
      // Adds to every subtotal section, whichever section is being printed. Footers come without a
      // record and so never add totals to totals.
      for (AReportSection* s : subTotalSections) addToSubTotals(s, c, record);
      addToGrandTotals(c, record);
    }
  }
  x = leftMargin;
  // Outside line mode the next section starts at this one's designed lower edge, however many
  // lines a wrapped text took. In line mode y stays where the last line left it.
  if (!lineMode) setPos(leftMargin, originY - convertDesignHeight(sr.top - sr.bottom));
  return 0;
}
