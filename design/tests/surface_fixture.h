// A data directory with the designer's resources at hand, and a design window
// on a view record of given controls.
#pragma once
#include <memory>
#include <vector>
#include <gtest/gtest.h>
#include "datadir_fixture.h"
#include "design.h"
#include "itemview_fixture.h"
#include "klvsurface.h"
#include "testing.h"

using itemviewtest::Control;
using itemviewtest::DefineView;
using itemviewtest::OpenRecordWindow;
using itemviewtest::PicturePath;

// Sets up a data directory, the loaded design module and, once a test calls openDesign, a browse
// window on a freshly stored view record. The accessors reach through that window to its view,
// surface handler and record, so they may be used only after openDesign. Control numbers count
// from 1.
class DesignerWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = std::make_unique<itemstest::DataDir>();
    module = std::make_unique<KLVModule>(&dir->program, nullptr, "KLVOOD01");
    ASSERT_EQ(module->load(), 0);
    ITesting::clearShownMessages();
  }
  void TearDown() override {
    // The order is the reverse of the building: the window was made from the module, and the
    // module holds a pointer to the directory's program.
    window.reset();
    module.reset();
    dir.reset();
  }
  // The design window on a stored view of the controls, shown.
  void openDesign(const std::vector<Control>& controls, int width = 400, int height = 250) {
    const unsigned long recNum = DefineView(*dir, controls, width, height, 0, "Clients");
    KLVItem* rec = dir->def(VIEW_ITEM_TYPE)->getItem(recNum, nullptr, 0, 1);
    // A failed ASSERT leaves only openDesign, so the calling test would still run on, without a
    // new window.
    ASSERT_NE(rec, nullptr);
    window.reset(NewDesignWindow(module.get(), rec, DESIGN_BROWSE_FLAGS, nullptr));
    window->showItem(window->curRec, nullptr);
    window->show();
    ITesting::processEventsFor(10);
  }
  ADesignView* view() const { return window->designView(); }
  ADesignSurfaceInput* surface() const { return dynamic_cast<ADesignSurfaceInput*>(window->surfaceHandler); }
  AItemViewItem* viewRecord() const { return dynamic_cast<AItemViewItem*>(window->curRec); }
  IWindow* controlWindow(int n) const { return view()->mainWindowOf(n); }
  AControlDefSubItem* definition(int n) const { return view()->controlDef(n); }

  std::unique_ptr<itemstest::DataDir> dir;
  std::unique_ptr<KLVModule> module;
  std::unique_ptr<ADesignBrowse> window;
};
