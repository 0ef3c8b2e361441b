// A one-line list of n items printed into the PDF queue: the time for the
// whole job, against the goal of 15 s for 10,000 items.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include "datadir_fixture.h"
#include "klvitemsearch.h"
#include "reports.h"

namespace {
KLVInt I(long v) { return KLVInt(v, 32, 1, 0); }
}  // namespace

void RunReportBench(int n) {
  itemstest::DataDir dir;
  unsigned long type = itemstest::DefineBookType(dir);
  for (int i = 0; i < n; ++i) {
    KLVItem* rec = dir.def(type)->getItem(newItem, nullptr, nullptr, 0, 0);
    // Page counts run from 100 to 499 and repeat every 400 items, so item 401 is "Book 401" with
    // 101 pages.
    KLVString title("Book " + std::to_string(i)), pages(std::to_string(100 + i % 400));
    rec->setFieldFromString(2, title);
    rec->setFieldFromString(3, pages);
    rec->save();
    delete rec;
  }
  auto* report = static_cast<AReportViewItem*>(dir.def(REPORT_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
  report->recordType.value = static_cast<int32_t>(type);
  auto control = [&](int kind, long x, long y, long w, long h, const char* text, long field) {
    report->setSubItem(newItem, I(kind), "", I(x), I(y), I(w), I(h), I(field), text, I(0), I(0), I(0), I(0),
                       I(FIELD_TYPE_STRING), I(0), I(0), I(0), "", "", I(0));
  };
  // Both fields start at y 104 and are 12 high, so they end at 116, inside the body box that spans
  // 100 to 120. Their columns, 20 to 320 and 400 to 500, do not overlap.
  control(CONTROL_TYPE_SECTIONBOX, 0, 100, 738, 20, "Report Body", 0);
  control(CONTROL_TYPE_DISPLAY_FIELD, 20, 104, 300, 12, "", 2);
  control(CONTROL_TYPE_DISPLAY_FIELD, 400, 104, 100, 12, "", 3);
  // The qualified call runs KLVItem's own save even if the report class overrides it. The number
  // is taken before the object is deleted, because the job reads the report back by that number.
  report->KLVItem::save();
  unsigned long reportNum = report->recNum;
  delete report;

  KLVItemSearch search(0, type, "", nullptr, 0);
  AItemReport job(ReadReportRecord(reportNum));
  job.search = &search;
  KLVPrinter pdf(IPrintQueues::pdfQueueName, "Letter", 0);
  pdf.outputFileName = (std::filesystem::path(dir.path) / "list.pdf").string();
  // The clock starts once items, report and printer are set up, so only the print call is timed.
  auto t0 = std::chrono::steady_clock::now();
  int rc = job.print(&pdf, "Item Report");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("report: one-line list of %d items into the PDF queue, %ld pages: %.2f s (goal 15 s, %.2f of it)%s\n",
              n, job.pagesPrinted, seconds, seconds / 15.0, rc ? " FAILED" : "");
}
