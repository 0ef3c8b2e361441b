// A small item database for the report tests: a "Client" type with a few
// records and "Order" records linked to them, report records built from
// section boxes and controls, an options view, and the texts a report drew.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <unistd.h>
#include "datadir_fixture.h"
#include "ipagerecord.h"
#include "klvitemsearch.h"
#include "recedit.h"
#include "reports.h"
#include "testing.h"
#include "picturepath.h"

namespace reportstest {

inline KLVInt I(long v) { return KLVInt(v, 32, 1, 0); }

// Client fields.
enum { F_TYPE = 1, F_NAME = 2, F_CITY = 3, F_AMOUNT = 4, F_QTY = 5, F_SINCE = 6, F_ADDRESSES = 7 };

// An options view offering label start values, dates and print check boxes.
class FakeOptions : public KLVRecView, public AReportOptions {
public:
  FakeOptions() : KLVRecView(1, nullptr, nullptr) {}
  int initControls(KLVViewWindow*) override { return 0; }
  bool integerValue(int id, long& value) override {
    auto it = ints.find(id);
    if (it == ints.end()) return false;
    value = it->second;
    return true;
  }
  bool dateValue(int id, KLVDate& date) override {
    auto it = dates.find(id);
    if (it == dates.end()) return false;
    date = KLVDate(it->second);
    return true;
  }
  std::vector<PrintCheckBox> printCheckBoxes() override { return boxes; }

  std::map<int, long> ints;
  std::map<int, unsigned short> dates;   // date codes
  std::vector<PrintCheckBox> boxes;
};

class ReportDb {
public:
  ReportDb() {
    clientType = itemstest::DefineType(dir, "Client",
                                       {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Name"},
                                        {FIELD_TYPE_STRING, "City"}, {FIELD_TYPE_MONEY, "Amount"},
                                        {FIELD_TYPE_INT, "Qty"}, {FIELD_TYPE_DATE, "Since"}});
    orderType = itemstest::DefineType(dir, "Order", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Item"}});
  }

  // A saved client; its record number.
  unsigned long addClient(const std::string& name, const std::string& city, const char* amount, int qty,
                          const std::vector<unsigned long>& links = {}) {
    KLVItem* rec = dir.def(clientType)->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString n(name), c(city), a(amount), q(std::to_string(qty)), d("1/2/2020");
    rec->setFieldFromString(F_NAME, n);
    rec->setFieldFromString(F_CITY, c);
    rec->setFieldFromString(F_AMOUNT, a);
    rec->setFieldFromString(F_QTY, q);
    rec->setFieldFromString(F_SINCE, d);
    for (unsigned long l : links) rec->addLink(l, 0, "", 0);
    EXPECT_EQ(rec->save(), RC_OK);
    unsigned long num = rec->recNum;
    delete rec;
    return num;
  }

  unsigned long addOrder(const std::string& item) {
    KLVItem* rec = dir.def(orderType)->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString i(item);
    rec->setFieldFromString(2, i);
    EXPECT_EQ(rec->save(), RC_OK);
    unsigned long num = rec->recNum;
    delete rec;
    return num;
  }

  itemstest::DataDir dir;
  unsigned long clientType = 0;
  unsigned long orderType = 0;
};

// A report record under construction, in design units (3691 a metre, y up).
class ReportBuilder {
public:
  ReportBuilder(ReportDb& db, unsigned long recordType) : ReportBuilder(db.dir, recordType) {}
  ReportBuilder(itemstest::DataDir& dir, unsigned long recordType) {
    report = static_cast<AReportViewItem*>(dir.def(REPORT_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
    report->name = "Test report";
    report->recordType.value = static_cast<int32_t>(recordType);
  }
  ~ReportBuilder() { delete report; }

  AControlDefSubItem* control(int type, long x, long y, long w, long h, const char* text, long field = 0) {
    return report->setSubItem(newItem, I(type), "", I(x), I(y), I(w), I(h), I(field), text, I(0), I(0), I(0), I(0),
                              I(FIELD_TYPE_STRING), I(0), I(0), I(0), "", "", I(0));
  }
  AControlDefSubItem* section(const char* name, long x, long y, long w, long h) {
    return control(CONTROL_TYPE_SECTIONBOX, x, y, w, h, name);
  }
  AControlDefSubItem* text(long x, long y, const char* t) { return control(CONTROL_TYPE_TEXT, x, y, 100, 10, t); }
  AControlDefSubItem* field(long x, long y, long fieldNum, long w = 200, long h = 10) {
    return control(CONTROL_TYPE_DISPLAY_FIELD, x, y, w, h, "", fieldNum);
  }

  // Saves the record as it stands (stored coordinates); its number.
  unsigned long save() {
    EXPECT_EQ(report->KLVItem::save(), RC_OK);
    return report->recNum;
  }
  // The report record, read as the library reads it, for a report object.
  AReportViewItem* read() { return ReadReportRecord(save()); }

  AReportViewItem* report;
};

// A report that keeps the resolution of its job, so that tests can convert
// design distances as the job did after it has ended.
class ProbeReport : public AItemReport {
public:
  using AItemReport::AItemReport;
  int prepareReport() override {
    ppm(ppmH, ppmV);
    pageTop = printer->pageHeight;
    return AItemReport::prepareReport();
  }
  static long paper(long value, long ppm) {
    unsigned long s = 3 * static_cast<unsigned long>(ppm) / 2;
    return convertPixelsToLoMetrics(convertDesignUnitsToPixels(value, s), s);
  }
  long width(long value) const { return paper(value, ppmH); }
  long height(long value) const { return paper(value, ppmV); }
  long ppmH = 0, ppmV = 0, pageTop = 0;
};

// Prints the report over every client into a PDF file and gives what was drawn.
struct PrintResult {
  int rc = 0;
  std::vector<IPageRecorder::Entry> texts;
  long pages = 0;
  std::string pdf;
};

inline std::filesystem::path PictureDir() {
  return std::filesystem::path(TestPicturePath(""));
}

// A PDF file of this test process: test programs run side by side.
inline std::string TempPdf(const std::string& name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name)).string();
}

inline PrintResult PrintToPdf(AItemReport& report, const std::string& pdfName) {
  KLVPrinter pdf(IPrintQueues::pdfQueueName, "Letter", 0);
  PrintResult r;
  r.pdf = TempPdf(pdfName);
  pdf.outputFileName = r.pdf;
  IPageRecorder::start();
  r.rc = report.print(&pdf, "Item Report");
  IPageRecorder::stop();
  r.texts = IPageRecorder::entries();
  r.pages = report.pagesPrinted;
  return r;
}

// The texts drawn, in order.
inline std::vector<std::string> Texts(const PrintResult& r) {
  std::vector<std::string> out;
  for (auto& e : r.texts) out.push_back(e.text.std());
  return out;
}

inline const IPageRecorder::Entry* Find(const PrintResult& r, const std::string& text) {
  for (auto& e : r.texts)
    if (e.text.std() == text) return &e;
  return nullptr;
}

// The page count of a PDF file, by pdfinfo; -1 when it cannot be read.
inline int PdfPages(const std::string& path) {
  std::string cmd = "pdfinfo '" + path + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char line[256];
  int pages = -1;
  while (fgets(line, sizeof line, p))
    if (sscanf(line, "Pages: %d", &pages) == 1) break;
  pclose(p);
  return pages;
}

// Page 1 of the PDF as a PNG among the test pictures.
inline void PdfPicture(const std::string& pdf, const std::string& name) {
  std::string out = (PictureDir() / name).string();
  std::string cmd = "pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + pdf + "' '" + out + "' 2>/dev/null";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

}  // namespace reportstest
