// The report designer over the report tests' small database: report records
// built from controls and sections, opened in a report design window that is
// shown but not run modally.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "designer_fixture.h"
#include "itemview_fixture.h"
#include "klvdesignreports.h"
#include "report_fixture.h"

namespace reportstest {

class ReportDesignTest : public designtest::DesignerTest {
protected:
  ReportDesignTest() : DesignerTest(REPORT_ITEM_TYPE, NewReportDesignWindow) {}
  itemstest::DataDir& data() override { return db.dir; }

  void SetUp() override {
    DesignerTest::SetUp();
    // The two report folders, empty, in place of their reserved records.
    for (unsigned long n : {45ul, 47ul}) {
      std::unique_ptr<KLVItem> folder(db.dir.def(FOLDER_ITEM_TYPE)->getItem(::newItem, nullptr, nullptr, 0, 0));
      folder->recNum = n;
      EXPECT_EQ(folder->save(), RC_OK);
    }
  }

  KLVItemDef* reportDef() { return db.dir.def(REPORT_ITEM_TYPE); }

  // The report designer on report recNum (0: a new report), shown.
  ADesignBrowse* open(unsigned long recNum, unsigned int flags = REPORT_DESIGN_BROWSE_FLAGS) {
    return openWindow(recNum, flags);
  }

  AReportViewItem* record() { return dynamic_cast<AReportViewItem*>(window->curRec); }

  // A stored report record read afresh (stored coordinates: scaling is off).
  std::unique_ptr<AReportViewItem> reread(unsigned long recNum) {
    return std::unique_ptr<AReportViewItem>(
        dynamic_cast<AReportViewItem*>(reportDef()->getItem(recNum, nullptr, 0, 1)));
  }

  // The icons of a folder record: text, function and item number of each.
  struct Icon {
    std::string text;
    int function, itemNum;
    int itemType = 0;
    bool operator==(const Icon&) const = default;
  };
  std::vector<Icon> icons(unsigned long folderNum) {
    std::unique_ptr<KLVItem> rec(db.dir.def(FOLDER_ITEM_TYPE)->getItem(folderNum, nullptr, 0, 0));
    std::vector<Icon> out;
    auto* folder = dynamic_cast<AFolder*>(rec.get());
    if (!folder) return out;
    for (int i = 1; i <= folder->icons.numItems; ++i)
      if (auto* icon = dynamic_cast<AFolderSubItem*>(folder->icons.item(i)))
        out.push_back({icon->text.std(), icon->functionOptions.functionId.value, icon->functionOptions.itemNum.value,
                       icon->functionOptions.itemType.value});
    return out;
  }

  ReportDb db;
};

}  // namespace reportstest
