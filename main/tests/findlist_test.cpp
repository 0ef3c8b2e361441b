// Find's List on the running program: the List button of the Find window
// opens the search results, listed.
#include <algorithm>
#include <string>
#include <vector>
#include "icontainer.h"
#include "ientryfd.h"
#include "klvfindwindow.h"
#include "klvselectrows.h"
#include "recedit.h"
#include "roads_fixture.h"

using namespace maintest;

TEST(FindList, ListOpensTheResultsOfTheSearch) {
  DataDirectory dir;
  bool resultsSeen = false;
  std::vector<std::string> rows;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    AFolderWindow* folder = OpenMainFolderIcon(w, "Find Items");
    ASSERT_NE(folder, nullptr);
    AFolderIcon* freeText = IconNamed(*folder->container, "Find Free Text");
    ASSERT_NE(freeText, nullptr);
    ITesting::clearShownMessages();
    ITesting::clearShownModals();
    ITesting::queueModalActions(
        {[&](IFrameWindow& find) {
           auto* window = dynamic_cast<KLVFindWindow*>(&find);
           ASSERT_TRUE(window && window->buttonBar && window->buttonBar->list);
           // The "Text:" field, not the type combination box's field.
           auto* text = dynamic_cast<IEntryField*>(FindDescendant(find, [](IWindow* c) {
             auto* e = dynamic_cast<IEntryField*>(c);
             return e && e->text().isEmpty();
           }));
           ASSERT_NE(text, nullptr);
           text->setFocus();
           for (char c : std::string("Folder")) ITesting::pressCharacter(*text, c);
           EXPECT_EQ(text->text(), "Folder");
           EXPECT_TRUE(ITesting::writePicture(find, (PictureDir() + "find-free-text.png").c_str()));
           ClickMiddle(*window->buttonBar->list);
           EXPECT_TRUE(ITesting::waitUntil([&] { return resultsSeen; }, 5000));
           ITesting::sendCommand(find, 2);
         },
         [&](IFrameWindow& results) {
           resultsSeen = true;
           auto* list = dynamic_cast<IContainer*>(
               FindDescendant(results, [](IWindow* c) { return dynamic_cast<IContainer*>(c) != nullptr; }));
           ASSERT_NE(list, nullptr);
           ITesting::waitUntil([&] { return list->objectAt(0) != nullptr; }, 5000);
           ITesting::processEventsFor(200);
           for (unsigned long n = 0; ICnrObj* obj = list->objectAt(n); ++n)
             if (auto* row = dynamic_cast<KLVSelectListObject*>(obj)) rows.push_back(row->text.std());
           EXPECT_TRUE(ITesting::writePicture(results, (PictureDir() + "find-results.png").c_str()));
           ITesting::sendCommand(results, 2);
         }});
    ASSERT_TRUE(OpenIcon(*folder->container, freeText));
    ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 10000);
    for (const auto& m : ITesting::shownMessages()) ADD_FAILURE() << m.text.std();
    ITesting::chooseSystemClose(*folder);
  });
  ASSERT_TRUE(r.started);
  ASSERT_TRUE(resultsSeen);
  // The records that hold the text (in any field), not every record.
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(rows.size(), 100u);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "ItemDef"), 0);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Folder"), 1);
}
