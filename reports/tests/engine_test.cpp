// The report object over a small item database: sections, order, places,
// labels, breaks and totals, as the texts land on PDF pages.
#include <cmath>
#include "report_fixture.h"

using namespace reportstest;

TEST(ReportSections, NamesChooseTheKind) {
  struct Case {
    const char* name;
    SectionKind kind;
  } cases[] = {
      {"Report Header", SECTION_REPORT_HEADER}, {"Page Header", SECTION_PAGE_HEADER},
      {"Report Body", SECTION_BODY},            {"Report Body - Continuation", SECTION_BODY},
      {"Client Body Break", SECTION_BODY},      {"Page Footer", SECTION_PAGE_FOOTER},
      {"Report Footer", SECTION_REPORT_FOOTER}, {"Address SubList", SECTION_SUBLIST},
      {"Client Break", SECTION_BREAK},          {"Client SubTotal", SECTION_SUBTOTAL},
      {"report header", SECTION_NONE},          {"Somebody", SECTION_NONE},
      {"ClientSubTotal", SECTION_NONE},         {"", SECTION_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifySectionName(c.name), c.kind) << c.name;
}

TEST(ReportUnits, DesignUnitsToPageUnits) {
  // Paper: 369 design units are 100.0 mm at 600 and 1200 dpi.
  for (unsigned long ppm : {23622ul, 47244ul}) {
    unsigned long s = 3 * ppm / 2;
    EXPECT_EQ(AItemReport::convertPixelsToLoMetrics(AItemReport::convertDesignUnitsToPixels(369, s), s), 1000) << ppm;
  }
  // Preview at 3780 px/m: 1.5 times the design distance.
  long preview = AItemReport::convertPixelsToLoMetrics(AItemReport::convertDesignUnitsToPixels(1000, 5670), 3780);
  EXPECT_GE(preview, 4063);
  EXPECT_LE(preview, 4064);
}

class ReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    ITesting::setMessageResponder(ITesting::answerDefault);
    ITesting::clearShownMessages();
  }
  void TearDown() override { ITesting::setMessageResponder(ITesting::answerDefault); }

  std::unique_ptr<ProbeReport> report(ReportBuilder& b) {
    auto r = std::make_unique<ProbeReport>(b.read());
    search = std::make_unique<KLVItemSearch>(0, db.clientType, "", nullptr, 0);
    r->search = search.get();
    return r;
  }

  ReportDb db;
  std::unique_ptr<KLVItemSearch> search;
};

TEST_F(ReportTest, BandsPrintTopFirstAtTheirDesignPlaces) {
  db.addClient("Ann", "Oslo", "10.50", 1);
  db.addClient("Bob", "Oslo", "4.25", 2);
  ReportBuilder b(db, db.clientType);
  b.section("Report Header", 0, 1000, 738, 74);
  b.text(37, 1030, "Clients");
  b.section("Report Body", 0, 900, 738, 37);
  // Equal y: definition order; higher y first whatever x.
  b.field(369, 910, F_NAME);
  b.field(37, 910, F_CITY);
  b.field(500, 920, F_QTY, 100);
  b.section("Report Footer", 0, 800, 738, 37);
  b.field(37, 805, F_QTY);
  auto r = report(b);
  PrintResult p = PrintToPdf(*r, "bands.pdf");
  ASSERT_EQ(p.rc, 0);
  EXPECT_EQ(Texts(p), (std::vector<std::string>{"Clients", "1", "Ann", "Oslo", "2", "Bob", "Oslo", "3"}));
  // 1000 page units from the left are 369 design units.
  const IPageRecorder::Entry* ann = Find(p, "Ann");
  ASSERT_NE(ann, nullptr);
  EXPECT_NEAR(ann->x, 1000, 1);
  EXPECT_EQ(ann->face.std(), "Times New Roman");
  EXPECT_EQ(ann->size, 100);
  // Lower edges 10 design units apart; the header's text 44 below its band's top.
  EXPECT_EQ(p.texts[1].y - ann->y, r->height(10));
  EXPECT_EQ(Find(p, "Clients")->y, r->pageTop - r->topMargin - r->height(44));
  EXPECT_EQ(PdfPages(p.pdf), 1);
}

// A report wider than the printable width is drawn smaller to fit it: its
// texts' fonts shrink with its distances, so each text keeps its share of its
// box; a report of no width keeps them at their size.
TEST_F(ReportTest, FontsShrinkWithTheReportsDistances) {
  db.addClient("Ann", "Oslo", "1", 1);
  for (long width : {0L, 1200L}) {
    ReportBuilder b(db, db.clientType);
    b.report->width.value = static_cast<int32_t>(width);
    b.section("Report Body", 0, 900, 738, 37);
    AControlDefSubItem* name = b.field(37, 910, F_NAME);
    name->fontName = "Times New Roman";
    name->pointSize.value = 20;
    auto r = report(b);
    PrintResult p = PrintToPdf(*r, "scaled.pdf");
    ASSERT_EQ(p.rc, 0);
    const IPageRecorder::Entry* ann = Find(p, "Ann");
    ASSERT_NE(ann, nullptr);
    if (width == 0) {
      EXPECT_EQ(r->pageScale, 1.0);
    } else {
      EXPECT_LT(r->pageScale, 0.8);
    }
    EXPECT_EQ(ann->size, std::lround(200 * r->pageScale)) << width;
    EXPECT_NEAR(ann->x - r->leftMargin, r->width(37) * r->pageScale, 2) << width;
  }
}

TEST_F(ReportTest, LineModeSharesLinesWithinFourDesignUnits) {
  db.addClient("Ann", "Oslo", "1", 1);
  ReportBuilder b(db, db.clientType);
  AControlDefSubItem* body = b.section("Report Body", 0, 0, 738, 200);
  body->options.value = 1;
  b.field(37, 100, F_NAME);
  b.field(300, 98, F_CITY);
  b.field(37, 60, F_QTY);
  auto r = report(b);
  PrintResult p = PrintToPdf(*r, "linemode.pdf");
  ASSERT_EQ(p.texts.size(), 3u);
  EXPECT_EQ(p.texts[0].y, p.texts[1].y);
  EXPECT_GT(p.texts[0].y - p.texts[2].y, 0);
  EXPECT_EQ(p.texts[0].y - p.texts[2].y, r->lineHeight);
}

// Labels 3 across, 10 down: the cell of each record from the drawn places.
struct Cell {
  int page, column, row;
  bool operator==(const Cell&) const = default;
};

class LabelTest : public ReportTest {
protected:
  std::vector<Cell> cells(long across, long down, std::map<int, long> start, int records) {
    for (int i = 0; i < records; ++i) db.addClient("N" + std::to_string(i), "C", "1", i);
    ReportBuilder b(db, db.clientType);
    AControlDefSubItem* body = b.section("Report Body", 0, 0, 246, 92);
    body->additionalInfo1.value = static_cast<int32_t>(across);
    body->additionalInfo2.value = static_cast<int32_t>(down);
    b.field(10, 60, F_NAME, 200);
    auto r = report(b);
    FakeOptions options;
    options.ints = start;
    r->optionsView = &options;
    PrintResult p = PrintToPdf(*r, "labels.pdf");
    lastPdf = p.pdf;
    std::vector<Cell> out;
    long pitchX = r->width(246), pitchY = r->height(92);
    long topY = r->pageTop - r->topMargin - r->height(92 - 60);
    for (auto& e : p.texts)
      out.push_back({e.page, static_cast<int>(std::lround(static_cast<double>(e.x - r->width(10)) / pitchX)) + 1,
                     static_cast<int>(std::lround(static_cast<double>(topY - e.y) / pitchY)) + 1});
    return out;
  }
  std::string lastPdf;
};

TEST_F(LabelTest, GridFromColumnTwoRowFour) {
  std::vector<Cell> c = cells(3, 10, {{20, 2}, {21, 4}}, 24);
  ASSERT_EQ(c.size(), 24u);
  EXPECT_EQ(c[0], (Cell{1, 2, 4}));
  EXPECT_EQ(c[1], (Cell{1, 3, 4}));
  EXPECT_EQ(c[2], (Cell{1, 1, 5}));
  // Row 10 column 3 is the 20th label from row 4 column 2; then a new page.
  EXPECT_EQ(c[19], (Cell{1, 3, 10}));
  EXPECT_EQ(c[20], (Cell{2, 1, 1}));
  EXPECT_EQ(PdfPages(lastPdf), 2);
  PdfPicture(lastPdf, "report-labels");
}

TEST_F(LabelTest, StartColumnOutsideTheGridIsClamped) {
  EXPECT_EQ(cells(3, 10, {{20, 0}}, 1).at(0), (Cell{1, 1, 1}));
}

TEST_F(LabelTest, StartColumnBeyondTheGridIsTheLastColumn) {
  EXPECT_EQ(cells(3, 10, {{20, 7}}, 1).at(0), (Cell{1, 3, 1}));
}

TEST_F(LabelTest, CountsBelowOneCountAsOne) {
  // Three across and "0 down": one row a page, never a row 0 above the page.
  std::vector<Cell> c = cells(3, 0, {}, 4);
  EXPECT_EQ(c, (std::vector<Cell>{{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {2, 1, 1}}));
}

TEST_F(ReportTest, BreaksCloseInnerGroupsFirstAndOpenOuterFirst) {
  db.addClient("Ann", "Oslo", "10.00", 1);
  db.addClient("Bob", "Oslo", "5.00", 2);
  db.addClient("Cid", "Rome", "1.50", 3);
  ReportBuilder b(db, db.clientType);
  // A: city; B: name. Both are breaks, with a sub-total of each.
  b.section("City Break", 0, 2000, 738, 37);
  b.field(0, 2010, F_CITY);
  b.section("Name Break", 0, 1900, 738, 37);
  b.field(0, 1910, F_NAME);
  b.section("Report Body", 0, 1800, 738, 37);
  b.field(100, 1810, F_AMOUNT);
  b.field(400, 1810, F_SINCE);
  b.section("City SubTotal", 0, 1700, 738, 37);
  b.text(0, 1710, "city total");
  b.field(200, 1710, F_AMOUNT);
  b.section("Name SubTotal", 0, 1600, 738, 37);
  b.text(0, 1610, "name total");
  b.field(200, 1610, F_SINCE);
  b.section("Report Footer", 0, 1500, 738, 37);
  b.field(200, 1510, F_AMOUNT);
  auto r = report(b);
  PrintResult p = PrintToPdf(*r, "breaks.pdf");
  ASSERT_EQ(p.rc, 0);
  std::string d = KLVDate("1/2/2020").asString().std();
  std::vector<std::string> want = {
      "Oslo", "Ann", "10.00", d,
      // Only the name changed: the name's sub-total (a DATE field counts records), its header.
      "name total", "1", "Bob", "5.00", d,
      // The city changed: name footer, city footer (money in format 0), city and name headers.
      "name total", "1", "city total", "15.00", "Rome", "Cid", "1.50", d,
      // The end of the report: every sub-total from the last to the first, then the grand total.
      "name total", "1", "city total", "1.50", "16.50"};
  EXPECT_EQ(Texts(p), want);
  PdfPicture(p.pdf, "report-breaks");
}

TEST_F(ReportTest, EmptyReportShowsAMoneyTotalAsZero) {
  ReportBuilder b(db, db.clientType);
  b.section("Report Header", 0, 1000, 738, 37);
  b.text(0, 1010, "Title");
  b.section("Client SubTotal", 0, 900, 738, 37);
  b.text(0, 910, "sub");
  b.section("Report Footer", 0, 800, 738, 37);
  b.field(0, 810, F_AMOUNT);
  auto r = report(b);
  PrintResult p = PrintToPdf(*r, "empty.pdf");
  EXPECT_EQ(Texts(p), (std::vector<std::string>{"Title", "0"}));
}

TEST_F(ReportTest, StoredDataThatDoesNotFitPrintsNothingInstead) {
  unsigned long order = db.addOrder("Lamp");
  db.addClient("Ann", "Oslo", "2.00", 1, {order});
  db.addClient("Bob", "Oslo", "3.00", 2);
  ReportBuilder b(db, db.clientType);
  b.section("Report Body", 0, 900, 738, 37);
  b.field(0, 905, F_NAME);
  b.field(300, 905, 40);   // a field the record lacks
  b.field(500, 905, F_AMOUNT);
  // A SubList on a field that is no array, and one of the linked orders.
  AControlDefSubItem* bad = b.section("Name SubList", 0, 800, 738, 37);
  bad->additionalInfo1.value = F_NAME;
  b.text(0, 805, "never");
  AControlDefSubItem* orders = b.section("Order SubList", 0, 700, 738, 37);
  orders->recordType.value = static_cast<int32_t>(db.orderType);
  b.field(100, 705, 2);
  b.section("Report Footer", 0, 600, 738, 37);
  b.field(0, 605, 40);
  b.field(300, 605, F_AMOUNT);
  auto r = report(b);
  PrintResult p = PrintToPdf(*r, "stored.pdf");
  ASSERT_EQ(p.rc, 0);
  EXPECT_EQ(Texts(p), (std::vector<std::string>{"Ann", "2.00", "Lamp", "Bob", "3.00", "0", "5.00"}));
}

TEST_F(ReportTest, MissingDefaultAddressSkipsOnlyThatRecordsSections) {
  db.addClient("Ann", "Oslo", "1", 1);
  db.addClient("Bob", "Oslo", "1", 2);
  // The report prints Order records' addresses: clients have none.
  ReportBuilder b(db, db.orderType);
  AControlDefSubItem* body = b.section("Report Body", 0, 0, 246, 92);
  body->additionalInfo1.value = 3;
  b.field(10, 70, F_NAME);
  AControlDefSubItem* address = b.field(10, 40, 0);
  address->specialControlId.value = addressTextControlId;
  // The last Body in design order gives the label counts.
  b.section("Second Body", 0, 200, 246, 92)->additionalInfo1.value = 3;
  b.field(10, 210, F_CITY);
  auto r = report(b);
  PrintResult p = PrintToPdf(*r, "address.pdf");
  ASSERT_EQ(p.rc, 0);
  // The second body (printed first) and the name print; the address ends each record.
  EXPECT_EQ(Texts(p), (std::vector<std::string>{"Oslo", "Ann", "Oslo", "Bob"}));
  // The grid stays on: the second record is one label to the right.
  ASSERT_EQ(p.texts.size(), 4u);
  EXPECT_EQ(p.texts[2].x - p.texts[0].x, r->width(246));
}

TEST_F(ReportTest, PageHeaderTallerThanThePagePrintsOnce) {
  for (int i = 0; i < 3; ++i) db.addClient("N" + std::to_string(i), "C", "1", i);
  ReportBuilder b(db, db.clientType);
  b.section("Page Header", 0, 5000, 738, 1500);   // 406 mm: more than a Letter page
  b.text(0, 6400, "head");
  b.section("Report Body", 0, 100, 738, 1100);      // one record a page
  b.field(0, 1150, F_NAME);
  auto r = report(b);
  PrintResult p = PrintToPdf(*r, "tallheader.pdf");
  ASSERT_EQ(p.rc, 0);
  int heads = 0;
  for (auto& t : Texts(p)) heads += t == "head";
  EXPECT_EQ(heads, static_cast<int>(p.pages) - 1);
  EXPECT_GT(p.pages, 1);
}

TEST_F(ReportTest, AnUnreadableReportRecordGivesANoticeWithItsNumber) {
  KLVModule module(nullptr, nullptr, "KLVOOT01");
  KLVItemSearch clients(0, db.clientType, "", nullptr, 0);
  EXPECT_EQ(PrintItemReport(&module, 999999, nullptr, &clients, 1, nullptr, nullptr), 0);
  auto shown = ITesting::shownMessages();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().text.std(), "Unable to read report #999999.");
}

TEST_F(ReportTest, PrintCheckBoxOffDropsItsFieldOnly) {
  db.addClient("Ann", "Oslo", "1", 7);
  ReportBuilder b(db, db.clientType);
  b.section("Report Body", 0, 900, 738, 37);
  b.field(0, 905, F_NAME);
  b.field(300, 905, F_CITY);
  auto r = report(b);
  FakeOptions options;
  options.boxes = {{db.clientType, 0, F_CITY, 0, false}, {db.clientType, 0, F_NAME, 0, true}};
  r->optionsView = &options;
  PrintResult p = PrintToPdf(*r, "switch.pdf");
  EXPECT_EQ(Texts(p), (std::vector<std::string>{"Ann"}));
}

// The report's width is the printable width: a listing made for one paper
// fills another as it filled its own; a label sheet keeps its cells' true size.
TEST_F(ReportTest, TheReportsWidthSpansThePrintableWidth) {
  db.addClient("Ann", "Oslo", "1", 1);
  struct Case {
    long reportWidth;
    long across;       // label columns (1: no grid)
    double scale;      // of the page units of a design distance; 0: the page's width over the report's
  } cases[] = {{0, 1, 1.0}, {800, 1, 0}, {600, 1, 0}, {800, 3, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.reportWidth) + " x" + std::to_string(c.across));
    ReportBuilder b(db, db.clientType);
    b.report->width.value = static_cast<int32_t>(c.reportWidth);
    AControlDefSubItem* body = b.section("Report Body", 0, 800, 738, 37);
    body->additionalInfo1.value = static_cast<int32_t>(c.across);
    b.field(369, 810, F_NAME);
    auto r = report(b);
    PrintResult p = PrintToPdf(*r, "width.pdf");
    ASSERT_EQ(p.rc, 0);
    const IPageRecorder::Entry* ann = Find(p, "Ann");
    ASSERT_NE(ann, nullptr);
    KLVPrinter letter(IPrintQueues::pdfQueueName, "Letter", 0);
    const double scale = c.scale > 0 ? c.scale
                                     : static_cast<double>(letter.pageWidth) /
                                           static_cast<double>(ProbeReport::paper(c.reportWidth, r->ppmH));
    EXPECT_NEAR(ann->x, r->width(369) * scale, 1.5);
  }
}

TEST(ReportPaper, LabelSheetsOfKnownStockNameTheirPaper) {
  struct Case {
    const char* name;
    const char* paper;
  } cases[] = {{"Avery 5160 Address Laser Label", "Letter"}, {"Avery 5962 Address Laser Label", "Letter"},
               {"Avery 4144 Address Label", ""},          {"Dennison Label 37-100", ""},
               {"Shipping Label", ""},                    {"Avery 51600 Label", ""},
               {"Individual Listing", ""}};
  for (const Case& c : cases) {
    AReportViewItem report;
    report.name = c.name;
    EXPECT_EQ(ReportPaper(&report).std(), c.paper) << c.name;
  }
  EXPECT_EQ(ReportPaper(nullptr).std(), "");
}
