// Item windows over a data directory with the calendar's types and folders:
// types with special fields, views from control tables, and the launchers run
// with a modal hook that inspects the window and closes it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "calendar_fixture.h"
#include "folder.h"
#include "itemview_fixture.h"
#include "klvbrowsehooks.h"
#include "klvitembrowse.h"
#include "klvitemwindows.h"
#include "klvwindowentries.h"
#include "testing.h"

namespace itemwindowstest {

using itemviewtest::Control;

struct Field {
  int type;
  const char* name;
  unsigned long special = 0;
};

class ItemWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    hScale = KLVSystemInfo::horizontalScale();
    vScale = KLVSystemInfo::verticalScale();
    KLVSystemInfo::setScaleFactors(1.0, 1.0);
    AItemViewItem::disableAutoLink = 1;
    KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                              ConstructFolderItemDef(dir().module, FOLDER_ITEM_TYPE, dir().db, "folder.ico", "item.db"));
    ITesting::setMessageResponder(ITesting::answerDefault);
    ITesting::clearShownMessages();
    ITesting::clearShownModals();
  }
  void TearDown() override {
    ITesting::setModalHook(nullptr);
    for (KLVRec* rec : owned) delete rec;
    owned.clear();
    KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)->deleteAnySubRecDefs();
    AItemViewItem::disableAutoLink = 0;
    KLVSystemInfo::setScaleFactors(hScale, vScale);
  }

  itemstest::DataDir& dir() { return cal.dir; }

  // A user type whose fields carry special field ids.
  unsigned long defineType(const char* name, const std::vector<Field>& fields) {
    auto* rec = static_cast<AItemDefItem*>(dir().def(ITEMDEF_ITEM_TYPE)->getItem(::newItem, nullptr, nullptr, 0, 0));
    rec->name = name;
    for (const Field& f : fields) {
      auto* d = static_cast<AFieldDefSubItem*>(rec->fieldDefs.addItem(nullptr));
      d->fieldType.value = f.type;
      d->name = f.name;
      d->specialFieldId.value = static_cast<int32_t>(f.special);
    }
    EXPECT_EQ(rec->save(), RC_OK);
    unsigned long type = rec->recNum;
    delete rec;
    return type;
  }

  unsigned long defineView(const std::vector<Control>& controls) { return itemviewtest::DefineView(dir(), controls); }

  KLVItem* newItem(unsigned long type) {
    KLVItem* rec = dir().def(type)->getItem(::newItem, nullptr, nullptr, 0, 0);
    owned.push_back(rec);
    return rec;
  }
  unsigned long saved(unsigned long type, const std::function<void(KLVItem*)>& fill) {
    KLVItem* rec = dir().def(type)->getItem(::newItem, nullptr, nullptr, 0, 0);
    fill(rec);
    EXPECT_EQ(rec->save(), RC_OK);
    unsigned long n = rec->recNum;
    delete rec;
    return n;
  }
  KLVItem* read(unsigned long recNum) {
    KLVItem* rec = dir().general->getItem(recNum, nullptr, 0, 0);
    if (rec) owned.push_back(rec);
    return rec;
  }

  // Runs the launcher; inside its modal loop the window (an item window) is
  // handed to look, and then closed unless look closed it.
  void runWindow(const std::function<void()>& launch, const std::function<void(KLVItemBrowse&)>& look) {
    bool seen = false;
    ITesting::queueModalActions({[&](IFrameWindow& frame) {
      seen = true;
      auto* window = dynamic_cast<KLVItemBrowse*>(&frame);
      ASSERT_NE(window, nullptr);
      look(*window);
      if (frame.isModal()) frame.dismiss(2);
    }});
    launch();
    EXPECT_TRUE(seen);
  }

  std::vector<std::string> shownTexts() {
    std::vector<std::string> texts;
    for (auto& m : ITesting::shownMessages()) texts.push_back(m.text.std());
    return texts;
  }

  itemstest::CalendarData cal;
  std::vector<KLVRec*> owned;
  double hScale = 1.0, vScale = 1.0;
};

}  // namespace itemwindowstest
