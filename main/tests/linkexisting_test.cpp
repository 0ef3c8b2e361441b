// Link Existing on the running program: from an item window's links, the
// Link Existing window offers the item types, choosing one fills the field
// names, and Refresh List lists the records of that type.
#include <algorithm>
#include "function.h"
#include "klvselectrows.h"
#include "klvitembrowse.h"
#include "klvsubitemlist.h"
#include "roads_fixture.h"

using namespace maintest;

// Three windows open one from another, and the queued actions run in that order: the item window,
// its links, then the linking window. Each leaves what it saw in the locals declared here, and the
// checks come after the run. An ASSERT inside an action returns from that lambda only, so these
// later checks are what show how far the road got.
TEST(LinkExisting, TheTypeListOffersTheItemTypesAndChoosingOneFillsTheFieldNames) {
  DataDirectory dir;
  bool linksSeen = false, linkSeen = false;
  unsigned long types = 0, fieldNames = 0;
  std::vector<KLVSelectListObject*> rows;
  std::vector<std::string> rowTexts;
  // Texts and types are copied while the linking window is open; the checks after the run read
  // these copies and not the row pointers.
  std::vector<int> rowTypes;
  unsigned long linkedRecNum = 0;
  std::vector<unsigned long> linksShown;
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
           // A failed cast gives null, and the && stops before linksButton is read through it.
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
           // The new link is in this window's list of links at once.
           if (auto* list = dynamic_cast<IContainer*>(
                   FindDescendant(links, [](IWindow* c) { return dynamic_cast<IContainer*>(c) != nullptr; }))) {
             // The result of the wait is not checked here: a list that stays empty leaves
             // linksShown empty, and the search at the end of the test fails.
             ITesting::waitUntil([&] { return list->objectAt(0) != nullptr; }, 3000);
             // Two passes, children first and then the top-level rows, so the new link is found
             // whether the list groups its rows under headings or not. A number collected twice
             // does no harm, as it is only searched for.
             for (unsigned long n = 0; ICnrObj* obj = list->objectAt(n); ++n)
               for (unsigned long c = 0; ICnrObj* child = list->childAt(obj, c); ++c)
                 if (auto* row = dynamic_cast<KLVSelectListObject*>(child)) linksShown.push_back(row->recNum);
             for (unsigned long n = 0; ICnrObj* obj = list->objectAt(n); ++n)
               if (auto* row = dynamic_cast<KLVSelectListObject*>(obj)) linksShown.push_back(row->recNum);
           }
           EXPECT_TRUE(ITesting::writePicture(links, (PictureDir() + "links-after-link-existing.png").c_str()));
           ITesting::sendCommand(links, KLVCMD_QUIT);
         },
         [&](IFrameWindow& link) {
           linkSeen = true;
           auto* type = dynamic_cast<KLVRecTypeComboBoxWithFieldList*>(FindDescendant(
               link, [](IWindow* c) { return dynamic_cast<KLVRecTypeComboBoxWithFieldList*>(c) != nullptr; }));
           ASSERT_NE(type, nullptr);
           types = type->count();
           ASSERT_GT(types, 0u);
           // The count stands for "not found", since valid indexes end one below it: with 12 types
           // and no "Folder", folders stays 12 and the ASSERT_LT below stops the action before
           // select.
           unsigned long folders = types;
           for (unsigned long i = 0; i < types; ++i)
             if (type->itemText(i) == "Folder") folders = i;
           ASSERT_LT(folders, types);
           type->select(folders);
           // The choice gets time to take effect before the field names are counted.
           ITesting::processEventsFor(100);
           KLVComboBox* names = type->getFieldNameComboBox();
           ASSERT_NE(names, nullptr);
           fieldNames = names->count();
           // Refresh List lists the records of that type by their text.
           IWindow* refresh = ButtonRunning(link, refreshListFunction);
           ASSERT_NE(refresh, nullptr);
           ClickMiddle(*refresh);
           auto* list = dynamic_cast<IContainer*>(
               FindDescendant(link, [](IWindow* c) { return dynamic_cast<IContainer*>(c) != nullptr; }));
           ASSERT_NE(list, nullptr);
           ITesting::waitUntil([&] { return list->objectAt(0) != nullptr; }, 5000);
           // The wait above ends at the first row; this gives the others time to arrive before
           // they are collected.
           ITesting::processEventsFor(200);
           for (unsigned long n = 0; ICnrObj* obj = list->objectAt(n); ++n)
             if (auto* row = dynamic_cast<KLVSelectListObject*>(obj)) rows.push_back(row);
           EXPECT_TRUE(ITesting::writePicture(link, (PictureDir() + "link-existing.png").c_str()));
           for (KLVSelectListObject* row : rows) {
             rowTexts.push_back(row->text.std());
             rowTypes.push_back(row->itemType);
           }
           // Link Selected Record links the chosen row's record to the shown one.
           if (!rows.empty()) {
             // The row is made both selected and current, and its number is noted before the
             // click, to be looked for later in the links window.
             list->setSelected(rows.front());
             list->setCursor(rows.front());
             linkedRecNum = rows.front()->recNum;
             IWindow* linkButton = ButtonRunning(link, linkSelectedFunction);
             ASSERT_NE(linkButton, nullptr);
             ClickMiddle(*linkButton);
             ITesting::processEventsFor(100);
           }
           ITesting::sendCommand(link, KLVCMD_QUIT);
         }});
    ASSERT_TRUE(OpenIcon(*folder->container, browseAll));
    // The list of modals was cleared above, so entry 0 is the item window, the outermost of the
    // three. The empty test guards the index until it opens.
    ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 15000);
    // No message is expected on this road, so each one shown is reported as a failure with its
    // text.
    for (const auto& m : ITesting::shownMessages()) ADD_FAILURE() << m.text.std();
    ITesting::chooseSystemClose(*folder);
  });
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(linksSeen);
  EXPECT_TRUE(linkSeen);
  EXPECT_GT(types, 10u);
  EXPECT_GT(fieldNames, 0u);
  // Without a row the loop over the types below would check nothing and pass.
  ASSERT_FALSE(rowTexts.empty());
  ASSERT_NE(linkedRecNum, 0u);
  EXPECT_NE(std::find(linksShown.begin(), linksShown.end(), linkedRecNum), linksShown.end());
  // Only records of the chosen type.
  for (size_t i = 0; i < rowTexts.size(); ++i) EXPECT_EQ(rowTypes[i], static_cast<int>(FOLDER_ITEM_TYPE)) << rowTexts[i];
}
