// The designer over a small data directory: view records built from tables of
// control definitions, opened in a design window that is shown but not run
// modally, and pictures of it.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "design.h"
#include "folder.h"
#include "itemview_fixture.h"
#include "klvitemsearch.h"
#include "testing.h"

namespace designtest {

using itemviewtest::Control;
using itemviewtest::PicturePath;

class DesignTest : public ::testing::Test {
protected:
  void SetUp() override {
    hScale = KLVSystemInfo::horizontalScale();
    vScale = KLVSystemInfo::verticalScale();
    KLVSystemInfo::setScaleFactors(1.0, 1.0);
    scaling = KLVSystemInfo::isScalingEnabled();
    KLVSystemInfo::enableScaling(0);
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

  // A stored view record of the controls (positions relative to its frame).
  unsigned long defineView(const std::vector<Control>& controls, int width = 500, int height = 300, int options = 0,
                           const char* name = "Test View") {
    return itemviewtest::DefineView(dir, controls, width, height, options, name);
  }

  KLVItemDef* viewDef() { return dir.def(VIEW_ITEM_TYPE); }

  // The designer on view recNum (0: a new view), shown.
  ADesignBrowse* open(unsigned long recNum, unsigned int flags = DESIGN_BROWSE_FLAGS) {
    close();
    search = std::make_unique<KLVItemSearch>(0, VIEW_ITEM_TYPE, "", nullptr, 0);
    KLVItem* rec = recNum ? viewDef()->getItem(recNum, search.get(), 0, 1)
                          : viewDef()->getItem(newItem, nullptr, search.get(), 1, 0);
    EXPECT_NE(rec, nullptr);
    window = NewDesignWindow(dir.module, rec, flags, search.get());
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
  AItemViewItem* record() { return dynamic_cast<AItemViewItem*>(window->curRec); }

  // A stored view record read afresh (stored coordinates: scaling is off).
  std::unique_ptr<AItemViewItem> reread(unsigned long recNum) {
    AItemViewItem::disableAutoLink = 1;
    auto* rec = dynamic_cast<AItemViewItem*>(viewDef()->getItem(recNum, nullptr, 0, 1));
    AItemViewItem::disableAutoLink = 0;
    return std::unique_ptr<AItemViewItem>(rec);
  }

  std::vector<std::string> shownTexts() {
    std::vector<std::string> texts;
    for (auto& m : ITesting::shownMessages()) texts.push_back(m.text.std());
    return texts;
  }

  itemstest::DataDir dir;
  std::unique_ptr<KLVItemSearch> search;
  ADesignBrowse* window = nullptr;
  double hScale = 1.0, vScale = 1.0;
  int scaling = 1;
};

}  // namespace designtest
