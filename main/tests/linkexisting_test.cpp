// Link Existing on the running program: from an item window's links, the
// Link Existing window offers the item types, and choosing one fills the
// field names.
#include "function.h"
#include "klvitembrowse.h"
#include "klvsubitemlist.h"
#include "roads_fixture.h"

using namespace maintest;

TEST(LinkExisting, TheTypeListOffersTheItemTypesAndChoosingOneFillsTheFieldNames) {
  DataDirectory dir;
  bool linksSeen = false, linkSeen = false;
  unsigned long types = 0, fieldNames = 0;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* folder = OpenMainFolderIcon(w, "Maintenance");
    ASSERT_NE(folder, nullptr);
    AFolderIcon* browseAll = IconNamed(*folder->container, "Browse All Items");
    ASSERT_NE(browseAll, nullptr);
    ITesting::clearShownMessages();
    ITesting::clearShownModals();
    ITesting::queueModalActions(
        {[&](IFrameWindow& browse) {
           auto* window = dynamic_cast<KLVItemBrowse*>(&browse);
           ASSERT_TRUE(window && window->linksButton);
           ClickMiddle(*window->linksButton);
           EXPECT_TRUE(ITesting::waitUntil([&] { return linkSeen; }, 5000));
           ITesting::processEventsFor(50);
           ITesting::sendCommand(browse, KLVCMD_QUIT);
         },
         [&](IFrameWindow& links) {
           linksSeen = true;
           IWindow* button = ButtonRunning(links, showDialogFunction);
           ASSERT_NE(button, nullptr);
           ClickMiddle(*button);
           EXPECT_TRUE(ITesting::waitUntil([&] { return linkSeen; }, 5000));
           ITesting::processEventsFor(50);
           ITesting::sendCommand(links, KLVCMD_QUIT);
         },
         [&](IFrameWindow& link) {
           linkSeen = true;
           auto* type = dynamic_cast<KLVRecTypeComboBoxWithFieldList*>(FindDescendant(
               link, [](IWindow* c) { return dynamic_cast<KLVRecTypeComboBoxWithFieldList*>(c) != nullptr; }));
           ASSERT_NE(type, nullptr);
           types = type->count();
           ASSERT_GT(types, 0u);
           type->select(types - 1);
           ITesting::processEventsFor(100);
           KLVComboBox* names = type->getFieldNameComboBox();
           ASSERT_NE(names, nullptr);
           fieldNames = names->count();
           EXPECT_TRUE(ITesting::writePicture(link, (PictureDir() + "link-existing.png").c_str()));
           ITesting::sendCommand(link, KLVCMD_QUIT);
         }});
    ASSERT_TRUE(OpenIcon(*folder->container, browseAll));
    ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 15000);
    for (const auto& m : ITesting::shownMessages()) ADD_FAILURE() << m.text.std();
    ITesting::chooseSystemClose(*folder);
  });
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(linksSeen);
  EXPECT_TRUE(linkSeen);
  EXPECT_GT(types, 10u);
  EXPECT_GT(fieldNames, 0u);
}
