// Item views over a data directory: view records built from tables of control
// definitions, stored and loaded at scale 1, shown in record windows built
// directly, and pictures of them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "browse.h"
#include "datadir_fixture.h"
#include "idll.h"
#include "testing.h"
#include "picturepath.h"

namespace itemviewtest {

// One control definition; fields not named stay 0 or empty.
struct Control {
  int type;
  int x = 10, y = 10, width = 100, height = 20;
  const char* text = "";        // field 8
  int options = 0;              // field 10
  int info1 = 0;                // field 11
  int info2 = 0;                // field 12
  int special = 0;              // field 13
  const char* extraName = "";   // field 22
  const char* heading = "";     // field 24
  int fieldNum = 0;             // field 7
  int fieldType = 0;            // field 15
  int subItemType = 0;          // field 18
  KLVFunctionOptions functionOptions{1, 0, 0, 0, 0, 0, 0, 0};   // field 9
};

inline std::string PicturePath(const char* name) {
  return TestPicturePath(name);
}

// A record window on rec through view (null: its definition's), shown.
inline std::unique_ptr<KLVRecBrowse> OpenRecordWindow(KLVRec* rec, KLVRecView* view,
                                                     ISize size = ISize(600, 400)) {
  auto window = std::make_unique<KLVRecBrowse>(
      IResourceId(5000), nullptr, nullptr, IRectangle(IPoint(100, 100), size),
      IFrameWindow::defaultStyle(), "Item", rec,
      KLVBROWSE_CLIENT_CANVAS | KLVBROWSE_BUTTON_BAR | KLVBROWSE_FIT_FIRST_VIEW | KLVWIN_NO_COLORS, 0, view, nullptr,
      nullptr);
  window->showItem(rec, nullptr);
  window->show();
  ITesting::processEventsFor(10);
  return window;
}

// A stored view record of the controls; its record number.
inline unsigned long DefineView(itemstest::DataDir& dir, const std::vector<Control>& controls, int width = 500,
                                int height = 300, int flags = 0, const char* name = "Test View") {
  auto* view = static_cast<AItemViewItem*>(dir.def(VIEW_ITEM_TYPE)->getItem(::newItem, nullptr, nullptr, 0, 0));
  view->name = name;
  view->width.value = width;
  view->height.value = height;
  view->options.value = flags;
  for (const Control& c : controls) {
    auto* d = static_cast<AControlDefSubItem*>(view->controls.getItem(::newItem, nullptr));
    d->controlType.value = c.type;
    d->xPos.value = c.x;
    d->yPos.value = c.y;
    d->width.value = c.width;
    d->height.value = c.height;
    d->defaultValue = c.text;
    d->options.value = c.options;
    d->additionalInfo1.value = c.info1;
    d->additionalInfo2.value = c.info2;
    d->specialControlId.value = c.special;
    d->extraName = c.extraName;
    d->additionalString = c.heading;
    d->fieldNum.value = c.fieldNum;
    d->fieldType.value = c.fieldType;
    d->fieldAdditionalInfo.value = c.subItemType;
    d->functionOptions = c.functionOptions;
    EXPECT_EQ(d->save(), RC_OK);
  }
  EXPECT_EQ(view->KLVItem::save(), RC_OK);
  unsigned long recNum = view->recNum;
  delete view;
  return recNum;
}

class ItemViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    hScale = KLVSystemInfo::horizontalScale();
    vScale = KLVSystemInfo::verticalScale();
    KLVSystemInfo::setScaleFactors(1.0, 1.0);
    AItemViewItem::disableAutoLink = 1;
    ITesting::setMessageResponder(ITesting::answerDefault);
    ITesting::clearShownMessages();
  }
  void TearDown() override {
    windows.clear();
    for (KLVRec* rec : owned) delete rec;
    owned.clear();
    AItemViewItem::disableAutoLink = 0;
    KLVSystemInfo::setScaleFactors(hScale, vScale);
    KLVHeadingText::measureText = savedMeasure;
  }

  // A stored view record of the controls; its record number.
  unsigned long defineView(const std::vector<Control>& controls, int width = 500, int height = 300, int flags = 0) {
    return DefineView(dir, controls, width, height, flags, viewName);
  }

  KLVItem* newItem(unsigned long type) {
    KLVItem* rec = dir.def(type)->getItem(::newItem, nullptr, nullptr, 0, 0);
    owned.push_back(rec);
    return rec;
  }

  // A record window on rec through view number viewNum.
  KLVRecBrowse* open(KLVRec* rec, unsigned long viewNum) {
    KLVRecView* view = LoadItemView(viewNum, rec->recDef);
    EXPECT_NE(view, nullptr);
    windows.push_back(OpenRecordWindow(rec, view));
    return windows.back().get();
  }

  static AGeneralItemView* viewOf(KLVRecBrowse* window) {
    return dynamic_cast<AGeneralItemView*>(window->currentView());
  }

  std::vector<std::string> shownTexts() {
    std::vector<std::string> texts;
    for (auto& m : ITesting::shownMessages()) texts.push_back(m.text.std());
    return texts;
  }

  itemstest::DataDir dir;
  const char* viewName = "Test View";   // of the next view defined
  std::vector<std::unique_ptr<KLVRecBrowse>> windows;
  std::vector<KLVRec*> owned;
  double hScale = 1.0, vScale = 1.0;
  ISize (*savedMeasure)(IWindow*, const KLVString&) = KLVHeadingText::measureText;
};

}  // namespace itemviewtest
