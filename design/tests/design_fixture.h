// The designer over a small data directory: view records built from tables of
// control definitions, opened in a design window that is shown but not run
// modally, and pictures of it.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "design.h"
#include "designer_fixture.h"
#include "itemview_fixture.h"
#include "klvitemsearch.h"
#include "testing.h"

namespace designtest {

using itemviewtest::Control;
using itemviewtest::PicturePath;

class DesignTest : public DesignerTest {
protected:
  DesignTest() : DesignerTest(VIEW_ITEM_TYPE, NewDesignWindow) {}
  itemstest::DataDir& data() override { return dir; }

  // A stored view record of the controls (positions relative to its frame).
  unsigned long defineView(const std::vector<Control>& controls, int width = 500, int height = 300, int options = 0,
                           const char* name = "Test View") {
    return itemviewtest::DefineView(dir, controls, width, height, options, name);
  }

  KLVItemDef* viewDef() { return dir.def(VIEW_ITEM_TYPE); }

  // The designer on view recNum (0: a new view), shown.
  ADesignBrowse* open(unsigned long recNum, unsigned int flags = DESIGN_BROWSE_FLAGS) {
    return openWindow(recNum, flags);
  }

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
};

}  // namespace designtest
