/*
 * Sorts a report's section boxes into bands and drives the printing of records through them.
 * prepareReport has to run first: it leaves the ordered sectionList, the page scale and the label
 * start that the body pass relies on. printBody then fetches one record after another, keeps the
 * one before it for the breaks, and sends each through the sections in order. Design distances
 * pass through one fixed resolution and then the page scale, so sections and label cells grow or
 * shrink together. An abort code from a section ends the body pass.
 */
#include "klvitemreport.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <sstream>
#include "function.h"
#include "klvitemsearch.h"
#include "klvprog.h"
#include "klvviewoptions.h"
#include "recedit.h"

namespace {
constexpr unsigned long DESIGN_UNITS_PER_METRE = 3691;
constexpr long LAYOUT_PIXELS_PER_METRE = 47244;   // 1200 dpi

// Runs of blanks give no empty words. Only the blank separates, so a tab stays part of its word.
std::vector<std::string> words(const KLVString& text) {
  std::vector<std::string> out;
  std::istringstream in(text.std());
  std::string w;
  while (std::getline(in, w, ' '))
    if (!w.empty()) out.push_back(w);
  return out;
}
}  // namespace

int HasWord(const KLVString& text, const char* word) {
  for (const std::string& w : words(text))
    if (w == word) return 1;
  return 0;
}

// The comparison is case-sensitive and the first match wins. Headers and footers need the exact
// name, while the other kinds need just one word of it: "City Break" is a break, "Page Header 2"
// is no section, and "City Break SubTotal" is a break because that word is tested first.
SectionKind ClassifySectionName(const KLVString& name) {
  const std::string& n = name.std();
  if (n == "Report Header") return SECTION_REPORT_HEADER;
  if (n == "Page Header") return SECTION_PAGE_HEADER;
  if (HasWord(name, "Body")) return SECTION_BODY;
  if (n == "Page Footer") return SECTION_PAGE_FOOTER;
  if (n == "Report Footer") return SECTION_REPORT_FOOTER;
  if (HasWord(name, "SubList")) return SECTION_SUBLIST;
  if (HasWord(name, "Break")) return SECTION_BREAK;
  if (HasWord(name, "SubTotal")) return SECTION_SUBTOTAL;
  return SECTION_NONE;
}

// Width and height may be negative, so the edges are sorted here. As y grows upward, y 500 with
// height -200 gives bottom 300 and top 500.
ADesignRect ControlRect(AControlDefSubItem* c) {
  int32_t x = c->xPos.value, y = c->yPos.value, w = c->width.value, h = c->height.value;
  ADesignRect r;
  r.left = std::min(x, x + w);
  r.right = std::max(x, x + w);
  r.bottom = std::min(y, y + h);
  r.top = std::max(y, y + h);
  return r;
}

int IsCalendarReport(AReportViewItem* reportItem) {
  unsigned long type = reportItem ? static_cast<unsigned long>(reportItem->recordType.value) : 0;
  if (type == 0) return 0;
  return KLVFunctionOptions::getTypeName(type, 0, 1).std() == "Day" ? 1 : 0;
}

IString ReportPaper(AReportViewItem* reportItem) {
  if (!reportItem) return IString();
  // Avery's 5000 series are laser sheets of US Letter ("Avery 5160 ...").
  const std::string& name = reportItem->name.std();
  // "Avery 5160 Labels" yields "5160 ", four digits and a blank, and so Letter. "Avery 51605" has
  // a fifth digit and is passed over, and the search goes on to the next "Avery ".
  for (size_t at = name.find("Avery "); at != std::string::npos; at = name.find("Avery ", at + 1)) {
    const std::string stock = name.substr(at + 6, 5);
    if (stock.size() >= 4 && stock[0] == '5' && std::all_of(stock.begin(), stock.begin() + 4, ::isdigit) &&
        (stock.size() == 4 || !std::isdigit(static_cast<unsigned char>(stock[4]))))
      return "Letter";
  }
  return IString();
}

AItemReport::AItemReport(AReportViewItem* item) : reportItem(item) {}

AItemReport::~AItemReport() { delete reportItem; }

// ---------------------------------------------------------------------------
// Units

long AItemReport::convertLoMetricsToPixels(long value, unsigned long ppm) {
  // A metre has 10000 of these 0.1 mm units, so 254 of them at 47244 pixels per metre give 1200
  // pixels. Adding 0.5 before floor rounds halves upward for negative values too: -2.5 becomes -2.
  return static_cast<long>(std::floor(static_cast<double>(value) * ppm / 10000.0 + 0.5));
}

long AItemReport::convertPixelsToLoMetrics(long value, unsigned long ppm) {
  // The resolution is 0 while there is no printer; distances then come out as 0 instead of
  // dividing by zero.
  if (ppm == 0) return 0;
  return static_cast<long>(std::floor(static_cast<double>(value) * 10000.0 / ppm + 0.5));
}

long AItemReport::convertDesignUnitsToPixels(long value, unsigned long ppm) {
  return convertLoMetricsToPixels(convertPixelsToLoMetrics(value, DESIGN_UNITS_PER_METRE), ppm);
}

void AItemReport::ppm(long& horizontal, long& vertical) {
  // One resolution for the preview and the printed job, so that both lay out
  // the same pages.
  horizontal = vertical = printer ? LAYOUT_PIXELS_PER_METRE : 0;
}

// Goes to pixels at one and a half times the resolution and back, so the result lies on that pixel
// grid but is in 0.1 mm. At 47244 the grid is 70866: 100 design units become 271, then 1920
// pixels, then 271 again.
long AItemReport::designDistance(long value, long resolution) {
  unsigned long s = 3 * static_cast<unsigned long>(resolution) / 2;
  return convertPixelsToLoMetrics(convertDesignUnitsToPixels(value, s), s);
}

long AItemReport::scaled(long pageUnits) const {
  return pageScale == 1.0 ? pageUnits : std::lround(static_cast<double>(pageUnits) * pageScale);
}

long AItemReport::convertDesignWidth(long value) {
  long h, v;
  ppm(h, v);
  return scaled(designDistance(value, h));
}

long AItemReport::convertDesignHeight(long value) {
  long h, v;
  ppm(h, v);
  return scaled(designDistance(value, v));
}

long AItemReport::convertDesignHeightUnscaled(long value) {
  long h, v;
  ppm(h, v);
  return designDistance(value, v);
}

void AItemReport::fitReportWidthToPage() {
  // Reset first, so that the early return below leaves true size and a second call does not build
  // on an old scale.
  pageScale = fontScale = 1.0;
  // A label sheet keeps its cells' true size: they must meet the stock's.
  if (!printer || !reportItem || reportItem->width.value <= 0 || labelGridOn()) return;
  long h, v;
  ppm(h, v);
  // Measured without the page scale, which is only being worked out here.
  const long designed = designDistance(reportItem->width.value, h);
  const long printable = printer->pageWidth - leftMargin - rightMargin;
  // A design 1600 wide on 2000 printable units gives 1.25; a wider design gives a factor below 1.
  if (designed > 0 && printable > 0) pageScale = static_cast<double>(printable) / static_cast<double>(designed);
  // Texts keep their share of their boxes.
  fontScale = pageScale;
}

// Needs a current font, hence the assertion. Without a printer or its surface the width is 0.
long AItemReport::getTextWidth(const KLVString& text) {
  pmassert(curFontNum < numFontsInList);
  IPageSurface* ps = printer ? printer->hdcPrinter : nullptr;
  return ps ? ps->textWidth(text.c_str()) : 0;
}

// ---------------------------------------------------------------------------
// Helpers

AControlDefSubItem* AItemReport::controlDef(int32_t controlNum) {
  if (!reportItem || controlNum < 1 || controlNum > reportItem->controls.numItems) return nullptr;
  return dynamic_cast<AControlDefSubItem*>(reportItem->controls.item(controlNum));
}

unsigned long AItemReport::reportRecordType() const {
  return reportItem ? static_cast<unsigned long>(reportItem->recordType.value) : 0;
}

void AItemReport::setOptionsView(KLVRecView* view) {
  optionsView = view;
  // What was read from an earlier view is dropped even when the new view is null or offers options
  // itself.
  viewOptions.reset();
  if (view && !dynamic_cast<AReportOptions*>(view)) viewOptions = std::make_unique<AViewOptions>(view);
}

AReportOptions* AItemReport::options() const {
  if (auto* own = dynamic_cast<AReportOptions*>(optionsView)) return own;
  return optionsView ? viewOptions.get() : nullptr;
}

void AItemReport::deleteRecord(KLVRec* record) {
  // A sub-record still in its array stays with the array.
  if (record && !(record->isSubRec() && record->recNum != 0)) delete record;
}

// The first box that matches decides, and a control without a matching box prints. The special
// control id counts only for field number 0, where the field alone cannot tell controls apart.
int AItemReport::isSwitchedOffByPrintCheckBox(unsigned long recordType, long fieldNum, long specialControlId) {
  AReportOptions* opts = options();
  if (!opts) return 0;
  for (const AReportOptions::PrintCheckBox& box : opts->printCheckBoxes()) {
    if (box.itemType != recordType && box.itemNumber != recordType) continue;
    if (box.fieldNum != fieldNum) continue;
    if (fieldNum == 0 && box.specialControlId != specialControlId) continue;
    return box.selected ? 0 : 1;
  }
  return 0;
}

// Returns the record itself when the section names no type or the record's own, else a linked
// record of that type, or null. A caller must delete the result only when it differs from the
// record passed in, as printBodySection does.
KLVRec* AItemReport::getRecordForSection(AReportSection* section, KLVRec* record) {
  if (!record) return nullptr;
  unsigned long type = section->recordType;
  if (type == 0 || type == record->recType()) return record;
  if (record->isSubRec()) return nullptr;
  auto* item = dynamic_cast<KLVItem*>(record);
  if (!item || !item->isItem()) return nullptr;
  return item->linkList.findLinkedRecGivenRecType(type);
}

// The greatest y is the topmost. Entries already set to 0 are passed over, and a number without a
// control definition sorts last. Controls at the same height keep their list order, since only a
// greater y replaces the best. Returns 0 once no entry is left, which ends the loop in
// orderControlList.
int32_t AItemReport::findTopmostControl(const AControlNumList& list) {
  int32_t best = 0, bestY = 0;
  for (const AControlNumListItem& e : list) {
    if (e.controlNum == 0) continue;
    AControlDefSubItem* c = controlDef(e.controlNum);
    int32_t y = c ? c->yPos.value : INT32_MIN;
    if (best == 0 || y > bestY) {
      best = e.controlNum;
      bestY = y;
    }
  }
  return best;
}

AControlNumListItem* AItemReport::findControlNumListItem(AControlNumList& list, int32_t controlNum) {
  for (AControlNumListItem& e : list)
    if (e.controlNum == controlNum) return &e;
  return nullptr;
}

// Moves the topmost entry over again and again: controls 1, 2 and 3 at y 100, 300 and 200 come out
// as 2, 3, 1. The source is used up, its numbers set to 0, and must not be the same list as the
// target, which is cleared first.
void AItemReport::orderControlList(AControlNumList& source, AControlNumList& target) {
  target.clear();
  while (int32_t next = findTopmostControl(source)) {
    AControlNumListItem* e = findControlNumListItem(source, next);
    pmassert(e != nullptr);
    if (!e) break;
    target.push_back(*e);
    e->controlNum = 0;
  }
}

// ---------------------------------------------------------------------------
// The sequence

int AItemReport::prepareReport() {
  topMargin = 50;
  bottomMargin = 50;
  // The job placed the first page's position before these margins were set.
  if (printer && pageNumber == 1 && y == printer->pageHeight) y = printer->pageHeight - topMargin;
  AControlNumList local;
  int32_t count = reportItem ? reportItem->controls.numItems : 0;
  for (int32_t num = 1; num <= count; ++num) {
    AControlDefSubItem* c = controlDef(num);
    if (!c) continue;
    int type = c->controlType.value;
    if (type != CONTROL_TYPE_GROUPBOX && type != CONTROL_TYPE_SECTIONBOX) continue;
    SectionKind kind = ClassifySectionName(c->defaultValue);
    if (kind == SECTION_NONE) continue;
    auto owned = std::make_unique<AReportSection>();
    AReportSection* s = owned.get();
    s->kind = kind;
    s->rect = ControlRect(c);
    s->name = c->defaultValue;
    s->options.value = c->options.value;
    s->recordType = static_cast<uint32_t>(c->recordType.value);
    switch (kind) {
      // Where several boxes carry the same header or footer name, the pointer keeps the last one.
      case SECTION_REPORT_HEADER: reportHeaderSection = s; break;
      case SECTION_PAGE_HEADER: pageHeaderSection = s; break;
      case SECTION_PAGE_FOOTER: pageFooterSection = s; break;
      case SECTION_REPORT_FOOTER: reportFooterSection = s; break;
      case SECTION_BODY:
        // Label counts below 1 would place row 0 above the page: they count as 1.
        numberAcross = std::max<int32_t>(1, c->additionalInfo1.value);
        numberDown = std::max<int32_t>(1, c->additionalInfo2.value);
        break;
      case SECTION_SUBLIST:
        s->arrayField.value = c->additionalInfo1.value;
        subListSections.push_back(s);
        break;
      case SECTION_BREAK: breakSections.push_back(s); break;
      case SECTION_SUBTOTAL: subTotalSections.push_back(s); break;
      default: break;
    }
    // Moving the unique_ptr leaves the section object where it is, so the raw pointers stored
    // above stay valid for as long as sections_ owns it.
    sections_.push_back(std::move(owned));
    local.push_back({s, num});
  }
  selectBodyPassSections(local);
  orderControlList(local, sectionList);
  // Comes after the loop, because label counts decide whether the page is scaled, and before the
  // reserve below, whose height already uses the scale.
  fitReportWidthToPage();

  pageBreakReserve = pageFooterSection ? convertDesignHeight(pageFooterSection->rect.top - pageFooterSection->rect.bottom) : 0;
  for (AReportSection* s : subTotalSections) initSubTotals(s);
  initGrandTotals();

  labelColumn = labelRow = 1;
  AReportOptions* opts = options();
  if (opts && labelGridOn()) {
    long value = 0;
    if (opts->integerValue(labelStartColumnControlId, value)) labelColumn = static_cast<int32_t>(value);
    if (opts->integerValue(labelStartRowControlId, value)) labelRow = static_cast<int32_t>(value);
    // With the grid on, a body has set both counts to at least 1, so the bounds are in order. A
    // start column of 9 on a sheet 3 across becomes 3.
    labelColumn = std::clamp(labelColumn, 1, numberAcross);
    labelRow = std::clamp(labelRow, 1, numberDown);
  }
  // advanceLabelGrid steps before it places, so the start is put one column back: column 1 becomes
  // 0 here and is 1 again for the first label.
  --labelColumn;
  return 0;
}

// Fills a row from left to right, then the next row, then a new page. With 3 across and 10 down,
// column 3 of row 1 leads to column 1 of row 2, and column 3 of row 10 to column 1, row 1 of the
// next page.
void AItemReport::advanceLabelGrid(AReportSection* body) {
  if (labelColumn < numberAcross) {
    ++labelColumn;
  } else if (labelRow < numberDown) {
    ++labelRow;
    labelColumn = 1;
  } else {
    nextPage();
    labelColumn = labelRow = 1;
  }
  long px = leftMargin + convertDesignWidth(body->rect.right - body->rect.left) * (labelColumn - 1);
  // Cells adjoin, each as large as the body box. The page's y counts up from the bottom edge, so a
  // lower row gets a smaller y.
  long py = printer->pageHeight - topMargin - convertDesignHeight(body->rect.top - body->rect.bottom) * (labelRow - 1);
  setPos(px, py);
}

int AItemReport::printReport() { return KLVReport::printReport(); }

int AItemReport::printBodySection(AReportSection* section, KLVRec* record, bool place) {
  // The grid moves before the record is looked up, so a record without a linked one of the
  // section's type still takes a cell.
  if (place && labelGridOn()) advanceLabelGrid(section);
  KLVRec* r = getRecordForSection(section, record);
  if (!r) return 0;
  int rc = printSection(section, r);
  if (r != record) deleteRecord(r);
  return rc;
}

int AItemReport::bodySections(KLVRec* record, KLVRec* previous, bool& gridOn, bool& breakDone) {
  // Only the first body steps the label grid; further bodies of the same record do not move to a
  // new cell.
  bool firstBody = true;
  for (const AControlNumListItem& entry : sectionList) {
    AReportSection* s = entry.section;
    // printBreaks is called once per record, at the first break section, however many there are.
    if (HasWord(s->name, "Break") && !breakDone) {
      breakDone = true;
      if (printBreaks(record, previous) == RC_ABORTED) return RC_ABORTED;
    }
    if (HasWord(s->name, "Body")) {
      int rc = printBodySection(s, record, firstBody && gridOn);
      firstBody = false;
      if (rc == RC_ABORTED) return rc;
      // Only this record's remaining sections are skipped; the label grid
      // goes on for the records after it.
      if (rc == RC_NO_DEFAULT_ADDRESS) return 0;
    }
    if (HasWord(s->name, "SubList"))
      if (printSubList(record, s) == RC_ABORTED) return RC_ABORTED;
  }
  return 0;
}

// Holds at most the current and the previous record. The previous one stays alive through the
// sections because the breaks are given both, and it is deleted only afterwards.
int AItemReport::printBody() {
  if (IsCalendarReport(reportItem)) return printCalendarBody();
  subTotalsPending = 0;
  setReportFont("Courier", 12);
  unsigned long navType = KLVRecDef::isItemDefSet(FOLDER_ITEM_TYPE) ? FOLDER_ITEM_TYPE : GENERAL_ITEM_TYPE;
  auto* nav = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(navType, 0));
  if (!nav) return 0;
  KLVRec* previous = nullptr;
  bool gridOn = true;
  KLVItem* record = nav->getItem(firstItem, nullptr, search, 0, 0);
  // A search that finds nothing leaves this 0, and no sub-totals print at the end.
  if (record) subTotalsPending = 1;
  while (record) {
    KLVItem* next = nullptr;
    if (!record->isItem()) {
      // A record without definition is skipped.
      next = nav->getItem(nextItem, record, search, 0, 0);
      deleteRecord(record);
      record = next;
      continue;
    }
    bool breakDone = false;
    if (bodySections(record, previous, gridOn, breakDone) == RC_ABORTED) {
      deleteRecord(record);
      deleteRecord(previous);
      return RC_ABORTED;
    }
    deleteRecord(previous);
    // The record passes to previous without being deleted, so it can still serve as the starting
    // point for the next fetch.
    previous = record;
    record = nav->getItem(nextItem, record, search, 0, 0);
  }
  if (subTotalsPending == 1) printAllSubTotals();
  deleteRecord(previous);
  return 0;
}

// Prints the bodies and sub-lists for currentRecord alone, without a search and without breaks.
// The record is not owned and so not deleted. Every way out goes through finishReport, even a
// failed prepareReport, and a missing default address ends the report with 0 rather than as an
// error.
int AItemRecordReport::printReport() {
  if (int rc = prepareReport()) {
    finishReport();
    return rc;
  }
  setReportFont("Courier", 12);
  bool firstBody = true;
  for (const AControlNumListItem& entry : sectionList) {
    AReportSection* s = entry.section;
    if (HasWord(s->name, "Body")) {
      if (firstBody && labelGridOn()) advanceLabelGrid(s);
      firstBody = false;
      int rc = currentRecord ? printSection(s, currentRecord) : 0;
      if (rc == RC_ABORTED || rc == RC_NO_DEFAULT_ADDRESS) {
        finishReport();
        return rc == RC_ABORTED ? rc : 0;
      }
    }
    if (HasWord(s->name, "SubList") && currentRecord && printSubList(currentRecord, s) == RC_ABORTED) {
      finishReport();
      return RC_ABORTED;
    }
  }
  finishReport();
  return 0;
}

int AItemReport::printReportFooter() {
  if (!reportFooterSection || reportFooterSection->rect.isEmpty()) return 0;
  return printSection(reportFooterSection, nullptr);
}

int AItemReport::printPageHeader() {
  if (!pageHeaderSection || pageHeaderSection->rect.isEmpty()) return 0;
  // No page break while the page header prints: a header taller than the page
  // prints once instead of starting page after page.
  unsigned char saved = flags;
  flags |= pagingOff;
  int rc = printSection(pageHeaderSection, nullptr);
  // Puts back only the paging bit as it was before, so other flags changed while printing are
  // kept, and paging that was already off stays off.
  flags = static_cast<unsigned char>((flags & ~pagingOff) | (saved & pagingOff));
  return rc;
}

int AItemReport::printPageFooter() {
  int rc = 0;
  if (pageFooterSection && !pageFooterSection->rect.isEmpty()) {
    unsigned char saved = flags;
    flags |= pagingOff;
    rc = printSection(pageFooterSection, nullptr);
    flags = static_cast<unsigned char>((flags & ~pagingOff) | (saved & pagingOff));
  }
  // Set with or without a footer section, so whatever follows starts from the same font.
  setReportFont("Courier", 12);
  return rc;
}

// Drops the last word of the break's name and prints each sub-total whose name starts with the
// rest. "Customer City Break" matches "Customer City SubTotal" but not "Customer SubTotal". A
// break named by a single word leaves nothing to compare and matches them all.
int AItemReport::printBreakFooter(AReportSection* breakSection) {
  std::vector<std::string> breakWords = words(breakSection->name);
  size_t n = breakWords.empty() ? 0 : breakWords.size() - 1;
  for (AReportSection* s : subTotalSections) {
    std::vector<std::string> w = words(s->name);
    if (w.size() < n) continue;
    if (std::equal(breakWords.begin(), breakWords.begin() + static_cast<long>(n), w.begin())) printSubTotalSection(s);
  }
  return 0;
}

int AItemReport::printAllSubTotals() {
  // Runs from the last sub-total box in the control list back to the first; only an abort stops
  // it.
  for (auto it = subTotalSections.rbegin(); it != subTotalSections.rend(); ++it)
    if (printSubTotalSection(*it) == RC_ABORTED) return RC_ABORTED;
  return 0;
}

int AItemReport::printSubTotalSection(AReportSection* section) {
  if (!section || section->rect.isEmpty()) return 0;
  int rc = printSection(section, nullptr);
  // The sums start again from zero for the next group only after a print that returned 0; with
  // another code they are kept. The entries themselves stay in place.
  if (rc == 0)
    for (ATotalEntry& e : section->totals) e.sum = 0.0;
  return rc;
}
