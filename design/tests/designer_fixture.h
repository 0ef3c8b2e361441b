// What the test fixtures of both designers share: lengths at 1:1 with
// scaling off, the folder definition, message boxes answered and recorded,
// and one design window on a record of the designer's type, shown but not
// run modally.
#pragma once
#include <memory>
#include <vector>
#include <gtest/gtest.h>
#include "datadir_fixture.h"
#include "folder.h"
#include "itoolbar.h"
#include "klvdesignbrowse.h"
#include "klvitemsearch.h"
#include "testing.h"

namespace designtest {

// The ids of the windows on a tool bar, in their order.
inline std::vector<unsigned long> BarIds(IToolBar* bar) {
  std::vector<unsigned long> ids;
  for (IWindow* w : bar->windows()) ids.push_back(w->id());
  return ids;
}

class DesignerTest : public ::testing::Test {
protected:
  using MakeWindow = ADesignBrowse* (*)(KLVModule*, KLVRec*, unsigned int, KLVSearch*);
  DesignerTest(unsigned long recordType, MakeWindow make) : recordType(recordType), make(make) {}

  // The data directory of the derived fixture.
  virtual itemstest::DataDir& data() = 0;

  void SetUp() override {
    hScale = KLVSystemInfo::horizontalScale();
    vScale = KLVSystemInfo::verticalScale();
    KLVSystemInfo::setScaleFactors(1.0, 1.0);
    scaling = KLVSystemInfo::isScalingEnabled();
    KLVSystemInfo::enableScaling(0);
    itemstest::DataDir& dir = data();
    KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                              ConstructFolderItemDef(dir.module, FOLDER_ITEM_TYPE, dir.db, "folder.ico", "item.db"));
    ITesting::setMessageResponder(ITesting::answerDefault);
    ITesting::clearShownMessages();
    ITesting::clearShownModals();
  }
  void TearDown() override {
    close();
    ITesting::setModalHook(nullptr);
    KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)->deleteAnySubRecDefs();
    KLVSystemInfo::enableScaling(scaling);
    KLVSystemInfo::setScaleFactors(hScale, vScale);
  }

  // The designer on record recNum (0: a new one), shown.
  ADesignBrowse* openWindow(unsigned long recNum, unsigned int flags) {
    close();
    search = std::make_unique<KLVItemSearch>(0, recordType, "", nullptr, 0);
    KLVItemDef* def = data().def(recordType);
    KLVItem* rec = recNum ? def->getItem(recNum, search.get(), 0, 1) : def->getItem(newItem, nullptr, search.get(), 1, 0);
    EXPECT_NE(rec, nullptr);
    window = make(data().module, rec, flags, search.get());
    window->showItem(window->curRec, nullptr);
    window->show();
    ITesting::processEventsFor(10);
    return window;
  }

  void close() {
    delete window;
    window = nullptr;
    search.reset();
  }

  ADesignView* view() { return window ? window->designView() : nullptr; }

  unsigned long recordType;
  MakeWindow make;
  std::unique_ptr<KLVItemSearch> search;
  ADesignBrowse* window = nullptr;
  double hScale = 1.0, vScale = 1.0;
  int scaling = 1;
};

}  // namespace designtest
