// A record shown in an item window built from a stored view, as a user sees
// it: the special controls the window finds and its picture.
#pragma once
#include <memory>
#include <vector>
#include "itemview_fixture.h"

namespace impexptest {

inline void ShowStoredView(unsigned long viewNum, KLVRecDef* def, KLVRec* rec, const std::vector<int>& specials,
                           const char* picture) {
  KLVRecView* view = LoadItemView(viewNum, def);
  ASSERT_NE(view, nullptr);
  auto window = std::make_unique<KLVRecBrowse>(
      IResourceId(5000), nullptr, nullptr, IRectangle(IPoint(100, 100), ISize(640, 420)),
      IFrameWindow::defaultStyle(), "Item", rec,
      KLVBROWSE_CLIENT_CANVAS | KLVBROWSE_BUTTON_BAR | KLVBROWSE_FIT_FIRST_VIEW | KLVWIN_NO_COLORS, 0, view, nullptr,
      nullptr);
  window->showItem(rec, nullptr);
  window->show();
  ITesting::processEventsFor(20);
  auto* shown = dynamic_cast<AGeneralItemView*>(window->currentView());
  ASSERT_NE(shown, nullptr);
  for (int special : specials) EXPECT_NE(shown->findSpecialControl(special), nullptr) << special;
  EXPECT_TRUE(ITesting::writePicture(*window, itemviewtest::PicturePath(picture)));
}

}  // namespace impexptest
