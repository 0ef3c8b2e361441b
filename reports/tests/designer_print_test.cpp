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
  const IRectangle f = view()->viewFrameRect;
  auto place = [&](unsigned long tool, const IRectangle& r) {
    ITesting::sendCommand(*window, tool);
    window->newControlRect = r;
    ITesting::sendCommand(*window, DESIGN_CMD_CREATE_CONTROL);
    return view()->numControlDefs();
  };
  // Bands from the frame's left edge, top down; a text one inch in (94 pixels
  // at 3691 a metre) and a display field in the body.
  const long left = f.left(), top = f.top();
  place(19107, IRectangle(IPoint(left, top - 60), ISize(560, 60)));
  place(19109, IRectangle(IPoint(left, top - 160), ISize(560, 100)));
  place(19106, IRectangle(IPoint(left, top - 220), ISize(560, 60)));
  const int label = place(19103, IRectangle(IPoint(left + 94, top - 110), ISize(60, 15)));
  const int field = place(19104, IRectangle(IPoint(left + 170, top - 110), ISize(150, 15)));
  view()->controlDef(field)->fieldNum.value = F_NAME;
  view()->updateControl(view()->viewWindow, static_cast<unsigned long>(field));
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
  EXPECT_NE(Find(p, "Ann Archer"), nullptr);
  EXPECT_NE(Find(p, "Bob Baker"), nullptr);
  PdfPicture(p.pdf, "report-designed");
}

}  // namespace reportstest
