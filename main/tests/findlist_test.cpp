// Find's List on the running program: the List button of the Find window
// opens the search results, listed.
#include <algorithm>
#include <string>
#include <vector>
#include "recedit.h"
#include "roads_fixture.h"

using namespace maintest;

TEST(FindList, ListOpensTheResultsOfTheSearch) {
  DataDirectory dir;
  std::vector<std::string> rows;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    ITesting::clearShownMessages();
    rows = FreeTextList(w, "Folder", "find-free-text.png", "find-results.png");
    for (const auto& m : ITesting::shownMessages()) ADD_FAILURE() << m.text.std();
  });
  ASSERT_TRUE(r.started);
  // The records that hold the text (in any field), not every record.
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(rows.size(), 100u);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "ItemDef"), 0);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Folder"), 1);
}
