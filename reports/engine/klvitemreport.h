// The item report: turns a "Report" record into pages. Its section boxes cut
// the design into named bands (report and page headers and footers, bodies,
// breaks, sub-lists, sub-totals); the report prints the text controls and
// display fields of each band over the records of an item search, or for the
// current record of a data view, through the page engine of the core library.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "klvreportoptions.h"
#include "controls.h"
#include "print.h"
#include "viewitem.h"

class KLVDate;
class KLVItem;
class KLVItemSearch;
class KLVRecView;

constexpr int RC_NO_DEFAULT_ADDRESS = -10009;
constexpr unsigned int REPORT_PREVIEW = 0x1;
constexpr unsigned int REPORT_CURRENT_RECORD = 0x2;


// Special control ids that reports read.
enum : int {
  labelStartColumnControlId = 20,
  labelStartRowControlId = 21,
  addressTextControlId = 35,
  addressDisplayControlId = 36,
  phoneDisplayControlId = 37,
  nameControlId = 38,
  curDateControlId = 39,
  curTimeControlId = 40,
  curPageNumberControlId = 41,
  startDateControlId = 50,
  endDateControlId = 51,
  printRemindersControlId = 52,
  personControlId = 56,
};

enum SectionKind : int {
  SECTION_NONE = -1,
  SECTION_REPORT_HEADER = 0,
  SECTION_PAGE_HEADER = 1,
  SECTION_BODY = 2,
  SECTION_PAGE_FOOTER = 3,
  SECTION_REPORT_FOOTER = 4,
  SECTION_SUBLIST = 5,
  SECTION_BREAK = 6,
  SECTION_SUBTOTAL = 7,
};

// The kind a section box of that name makes.
SectionKind ClassifySectionName(const KLVString& name);
// 1 when the text holds the word as a whole blank-separated word.
int HasWord(const KLVString& text, const char* word);

// A design rectangle: left, bottom, right, top.
struct ADesignRect {
  int32_t left = 0, bottom = 0, right = 0, top = 0;
  bool isEmpty() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
  bool contains(const ADesignRect& r) const {
    return left <= r.left && bottom <= r.bottom && r.right <= right && r.top <= top;
  }
  bool operator==(const ADesignRect&) const = default;
};
ADesignRect ControlRect(AControlDefSubItem* control);
// Whether a control of that box prints with the section of that box.
bool PrintsInSection(const ADesignRect& section, const ADesignRect& control);

// One accumulator of a sub-total or of the grand totals.
struct ATotalEntry {
  int32_t fieldNum = 0;
  int32_t fieldType = 0;   // of the last value added; 0 until then
  double sum = 0.0;
};

class AReportSection {
public:
  SectionKind kind = SECTION_NONE;
  ADesignRect rect;
  KLVString name;
  KLVInt options{0, 32, 1, 0};
  uint32_t recordType = 0;
  int32_t triggered = 0;              // Break
  std::vector<ATotalEntry> totals;    // SubTotal
  KLVInt arrayField{0, 32, 1, 0};     // SubList
};

struct AControlNumListItem {
  AReportSection* section = nullptr;
  int32_t controlNum = 0;
};
using AControlNumList = std::vector<AControlNumListItem>;

class AItemReport : public KLVReport {
public:
  explicit AItemReport(AReportViewItem* reportItem);
  ~AItemReport() override;

  int printReport() override;
  int printReportHeader() override;
  int printBody() override;
  int printReportFooter() override;
  int printPageHeader() override;
  int printPageFooter() override;
  int prepareReport() override;
  int finishReport() override { return 0; }
  // The print window's options view (null for none); called on the window's
  // thread, which reads its controls once.
  void setOptionsView(KLVRecView* view);

  virtual int printBreaks(KLVRec* record, KLVRec* previous);
  virtual int printSubList(KLVRec* record, AReportSection* section);
  virtual int printBreakFooter(AReportSection* breakSection);
  virtual int printAllSubTotals();
  virtual int printSubTotalSection(AReportSection* section);

  // The body pass of a calendar report: one pass per day of the options
  // view's date range, each day's events and reminders under it.
  int printCalendarBody();

  // One band for one record (null: headers, footers and totals).
  int printSection(AReportSection* section, KLVRec* record);

  // Units.
  static long convertLoMetricsToPixels(long value, unsigned long pixelsPerMetre);
  static long convertPixelsToLoMetrics(long value, unsigned long pixelsPerMetre);
  static long convertDesignUnitsToPixels(long value, unsigned long pixelsPerMetre);
  // Design distances on the page: their true size at the layout resolution,
  // times the page scale (not the line-mode threshold, which is unscaled).
  long convertDesignWidth(long value);
  long convertDesignHeight(long value);
  long convertDesignHeightUnscaled(long value);
  // The report's width (its field 3) is the printable width of the page, a
  // label sheet apart: the page scale. Called once the sections are known.
  void fitReportWidthToPage();
  long getTextWidth(const KLVString& text);

  int isSwitchedOffByPrintCheckBox(unsigned long recordType, long fieldNum, long specialControlId);
  KLVRec* getRecordForSection(AReportSection* section, KLVRec* record);
  int32_t findTopmostControl(const AControlNumList& list);
  AControlNumListItem* findControlNumListItem(AControlNumList& list, int32_t controlNum);
  void orderControlList(AControlNumList& source, AControlNumList& target);
  void collectSectionControls(AReportSection* section, AControlNumList& list);
  // Clips the surface to the section as placed at originX, originY, in the
  // directions in which the control's box reaches out of it.
  void clipToSection(const ADesignRect& section, const ADesignRect& control, long originX, long originY,
                     bool lineMode);
  void loadSectionControlList(AReportSection* section, AControlNumList& list);
  int selectBodyPassSections(AControlNumList& list);

  void initSubTotals(AReportSection* section);
  void initGrandTotals();
  void addToSubTotals(AReportSection* section, AControlDefSubItem* control, KLVRec* record);
  void addToGrandTotals(AControlDefSubItem* control, KLVRec* record);
  KLVString getSubTotalText(AReportSection* section, AControlDefSubItem* control);
  KLVString getGrandTotalText(AControlDefSubItem* control);

  // The control definition by its 1-based number, or null.
  AControlDefSubItem* controlDef(int32_t controlNum);
  // The record type of the report definition (field 7).
  unsigned long reportRecordType() const;
  // The options view as the report reads it: the view itself when it offers
  // options, else what setOptionsView read of its controls; null for none.
  AReportOptions* options() const;
  void advanceLabelGrid(AReportSection* body);
  int labelGridOn() const { return numberAcross > 1 || numberDown > 1; }
  // The layout's resolution in pixels per metre, the same on the preview and on paper.
  void ppm(long& horizontal, long& vertical);
  double pageScale = 1.0;

  KLVRec* currentRecord = nullptr;   // not owned
  int32_t subTotalsPending = 0;
  AControlNumList sectionControlList;
  AControlNumList sectionList;
  AReportViewItem* reportItem;       // owned
  KLVItemSearch* search = nullptr;   // not owned
  AReportSection* reportHeaderSection = nullptr;
  AReportSection* pageHeaderSection = nullptr;
  AReportSection* pageFooterSection = nullptr;
  AReportSection* reportFooterSection = nullptr;
  std::vector<AReportSection*> breakSections, subTotalSections, subListSections;
  std::vector<ATotalEntry> grandTotals;
  int32_t lastDesignY = 0;
  uint32_t printFlags = 0;
  KLVRecView* optionsView = nullptr;
  std::unique_ptr<AReportOptions> viewOptions;   // read from optionsView's controls
  KLVRecView* dataView = nullptr;
  int32_t numberAcross = 0, numberDown = 0;
  int32_t labelColumn = 1, labelRow = 1;

protected:
  std::vector<std::unique_ptr<AReportSection>> sections_;

private:
  static long designDistance(long value, long resolution);
  long scaled(long pageUnits) const;
  void deleteRecord(KLVRec* record);
  int bodySections(KLVRec* record, KLVRec* previous, bool& gridOn, bool& breakDone);
  // A body band for the record (or the record its type links to), first
  // placed in the label grid when place is set.
  int printBodySection(AReportSection* section, KLVRec* record, bool place);
  int calendarDaySections(KLVItem* day, bool& stopped);
  int printDayEvents(KLVItem* day, KLVDate& date, bool reminders);
  KLVString valueText(AReportSection* section, AControlDefSubItem* control, KLVRec* record, int& wrap, int& rc);
  bool isSubListSection(AReportSection* section) const;
  long lineModeY(int32_t controlY);
  void selectControlFont(AControlDefSubItem* control);
  void drawTextAt(long px, long py, const KLVString& text);
  void addToTotals(std::vector<ATotalEntry>& totals, AControlDefSubItem* control, KLVRec* record);
  KLVString totalText(const std::vector<ATotalEntry>& totals, AControlDefSubItem* control);
};

// The report for the current record of a data view.
class AItemRecordReport : public AItemReport {
public:
  using AItemReport::AItemReport;
  int printReport() override;
};

// The paper a report is made for, as a form name: a label sheet of a known
// stock names its sheet's paper; empty where the report names none.
IString ReportPaper(AReportViewItem* reportItem);

// 1 when the report's record type is the calendar's "Day" type.
int IsCalendarReport(AReportViewItem* reportItem);
