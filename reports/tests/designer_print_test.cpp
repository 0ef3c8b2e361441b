// The report designer as its users meet it: loaded beside the form designer,
// each with its own classes, and a designed report that prints where the
// designer showed it. Pictures of both to look at.
#include <filesystem>
#include "itoolbar.h"
#include "klvdesignview.h"
#include "repdesign_fixture.h"

namespace reportstest {

namespace {
struct Opened {
  std::string title;
  std::vector<unsigned long> palette;
};

// Runs one designer entry; the window records itself and quits.
Opened RunEntry(const std::function<void()>& entry) {
  Opened seen;
  ITesting::queueModalActions({[&](IFrameWindow& w) {
    seen.title = w.title().std();
    if (auto* bar = dynamic_cast<IToolBar*>(w.windowWithId(DESIGN_PALETTE_TOOLBAR_ID)))
      for (IWindow* b : bar->windows()) seen.palette.push_back(b->id());
    w.dismiss(2);
  }});
  entry();
  return seen;
}
}  // namespace

TEST_F(ReportDesignTest, BothDesignersRunTheirOwnClassesInOneProcess) {
  KLVModule forms(nullptr, nullptr, "KLVOOD01"), reports(nullptr, nullptr, "KLVOOT01");
  ASSERT_EQ(forms.load(), 0);
  ASSERT_EQ(reports.load(), 0);
  auto browseViews =
      KLVModule::as<int (*)(KLVModule*, KLVItemDef*, ItemCmd)>(forms.entry("BrowseViews__FP9KLVModuleP10KLVItemDef7ItemCmd"));
  auto designReports = KLVModule::as<int (*)(KLVModule*, ItemCmd)>(reports.entry("DesignReports__FP9KLVModule7ItemCmd"));
  ASSERT_NE(browseViews, nullptr);
  ASSERT_NE(designReports, nullptr);
  auto form = [&] { browseViews(&forms, db.dir.def(VIEW_ITEM_TYPE), newItem); };
  auto report = [&] { designReports(&reports, newItem); };

  const Opened first = RunEntry(form), second = RunEntry(report), third = RunEntry(form);
  EXPECT_EQ(first.title.rfind("Design Views", 0), 0u) << first.title;
  EXPECT_EQ(second.title.rfind("Design Reports", 0), 0u) << second.title;
  EXPECT_EQ(third.title, first.title);
  ASSERT_FALSE(first.palette.empty());
  EXPECT_EQ(first.palette.front(), 17103ul);
  EXPECT_EQ(std::count(first.palette.begin(), first.palette.end(), 19103ul), 0);
  EXPECT_EQ(second.palette,
            (std::vector<unsigned long>{19103, 19104, 19105, 19107, 19109, 19108, 19106, 19110, 19111, 19112}));
  EXPECT_EQ(third.palette, first.palette);
  // Each library's units: 1000 tenths of a millimetre.
  auto metric = [](KLVModule& m) {
    return KLVModule::as<long (*)(long, unsigned long)>(m.entry("ConvertLoMetricsToPixels__FlUl"))(1000, 3691);
  };
  EXPECT_EQ(metric(forms), 369);
  EXPECT_EQ(metric(reports), 369);
  reports.unload();
  forms.unload();
}

TEST_F(ReportDesignTest, ATextPrintsWhereTheDesignerShowsIt) {
  db.addClient("Ann Archer", "Oslo", "10.50", 1);
  db.addClient("Bob Baker", "Bergen", "4.25", 2);
  open(0);
  window->sizeTo(ISize(760, 520));
  ITesting::processEventsFor(20);
  record()->name = "Client Labels";
  record()->recordType.value = static_cast<int32_t>(db.clientType);
  auto place = [&](unsigned long tool, const IRectangle& r) {
    ITesting::sendCommand(*window, tool);
    window->newControlRect = r;
    ITesting::sendCommand(*window, DESIGN_CMD_CREATE_CONTROL);
    return view()->numControlDefs();
  };
  // Bands from the frame's left edge, top down: labels two across in the body
  // (label sheets start at the top margin), each with a text one inch in (94
  // pixels at 3691 a metre) and a field.
  // The frame grows and moves its windows as they come: each place is taken
  // from where the report header stands now, as the user sees it.
  const IRectangle f = view()->viewFrameRect;
  const int header = place(19105, IRectangle(IPoint(f.left(), f.top() - 60), ISize(600, 60)));
  auto at = [&](long dx, long dyFromTop, const ISize& size) {
    const IRectangle h = view()->mainWindowOf(header)->rect();
    return IRectangle(IPoint(h.left() + dx, h.top() - dyFromTop), size);
  };
  const int body = place(19109, at(0, 160, ISize(300, 100)));
  place(19106, at(0, 220, ISize(600, 60)));
  const int label = place(19103, at(94, 110, ISize(60, 15)));
  const int field = place(19104, at(160, 110, ISize(130, 15)));
  view()->controlDef(body)->additionalInfo1.value = 2;   // across
  view()->controlDef(body)->additionalInfo2.value = 8;   // down
  view()->controlDef(field)->fieldNum.value = F_NAME;
  for (int n : {body, field}) view()->updateControl(view()->viewWindow, static_cast<unsigned long>(n));
  window->surfaceHandler->deselectAll(view());
  window->surfaceHandler->selectControlWindows(view(), view()->mainWindowOf(label));
  window->updateSelectionStatus();
  ITesting::processEventsFor(20);
  EXPECT_EQ(window->statusUpperText().std().substr(0, 6), "(1.00,") << window->statusUpperText().std();
  ASSERT_TRUE(ITesting::writePicture(*window, itemviewtest::PicturePath("report-designer.png").c_str()));

  ITesting::sendCommand(*window, KLVCMD_SAVE);
  KLVItemSearch reports(0, REPORT_ITEM_TYPE, "", nullptr, 0);
  std::unique_ptr<KLVItem> saved(reportDef()->getItem(lastItem, nullptr, &reports, 0, 0));
  ASSERT_NE(saved, nullptr);
  close();

  auto r = std::make_unique<ProbeReport>(ReadReportRecord(saved->recNum));
  KLVItemSearch clients(0, db.clientType, "", nullptr, 0);
  r->search = &clients;
  PrintResult p = PrintToPdf(*r, "designed.pdf");
  ASSERT_EQ(p.rc, 0);
  const IPageRecorder::Entry* name = Find(p, "Name:");
  ASSERT_NE(name, nullptr);
  // 1.00 inch on the status line: 25.4 mm right of the left margin on paper.
  EXPECT_NEAR(name->x - r->leftMargin, 254, 2);
  // The second label stands one body width (300 pixels) to the right.
  const IPageRecorder::Entry* bob = Find(p, "Bob Baker");
  const IPageRecorder::Entry* ann = Find(p, "Ann Archer");
  ASSERT_NE(bob, nullptr);
  ASSERT_NE(ann, nullptr);
  EXPECT_EQ(bob->y, ann->y);
  EXPECT_NEAR(bob->x - ann->x, 813, 2);
  PdfPicture(p.pdf, "report-designed");
}

}  // namespace reportstest
