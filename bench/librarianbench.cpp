// The Librarian contents window's search over n issues (default 100,000):
// typing in its "Issue:" field asks for the issues whose issue text starts
// with what was typed, and the list shows the first rows. Timed for the first
// 20 rows through the module's index "LibIssu", beside the same search read
// by a walk over every record. Goal: the first rows within 0.5 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "benchfolders.h"
#include "datadir_fixture.h"
#include "folder.h"
#include "iapp.h"
#include "impexp.h"
#include "item.h"
#include "klvdeffuncs.h"
#include "klvitemsearch.h"
#include "klvmodules.h"
#include "klvrecfuncs.h"
#include "klvrexxglobals.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string IssueText(int i) {
  static const char* words[] = {"Spring", "Summer", "Autumn", "Winter", "Annual", "Special", "Holiday", "Review"};
  return std::string(words[i % 8]) + " " + std::to_string(i / 8);
}

// The rows a list would show first, up to limit.
long FirstRows(KLVItemDef* def, KLVItemSearch& search, long limit) {
  long found = 0;
  for (KLVItem* rec = def->getItem(firstItem, nullptr, &search, 1, 0); rec;
       rec = def->getItem(nextItem, rec, &search, 1, 0)) {
    if (++found == limit) {
      delete rec;
      break;
    }
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  IApplication::initialize(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;

  FoldersDir folders;
  itemstest::DataDir& dir = folders.dir;
  RexxGlobals* g = folders.g;
  SetAutoLinkAndScaling("OFF");
  const unsigned long base = NumRecs(g, "");
  if (BuildLibrarianModule(g) != RC_OK) std::abort();
  SetAutoLinkAndScaling("ON");
  const unsigned long issueType = base + 4;
  // The index opens as the database's indexes open after the module addition.
  auto* index = dynamic_cast<AIndexItem*>(dir.def(INDEX_ITEM_TYPE)->getItem(base + 11, nullptr, 0, 0));
  if (!index || index->openIndex(0, 1) != RC_OK) std::abort();
  delete index;

  KLVItemDef* issues = dir.def(issueType);
  auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) {
    KLVItem* issue = issues->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString text(IssueText(i).c_str());
    issue->setField(3, text);
    if (issue->save() != RC_OK) std::abort();
    delete issue;
  }
  const double saves = Seconds(t0);

  // "Winter 12" and on, as a user types it; every prefix has matches.
  const char* typed[] = {"w", "wi", "winter", "winter 1", "winter 12", "winter 123"};
  double indexed = 0, walked = 0;
  for (const char* text : typed) {
    t0 = Clock::now();
    KLVItemSearch byIndex(0, issueType, "", nullptr, 0);
    byIndex.addFieldMatch(issueType, 3, SEARCH_STARTS_WITH, text, 0);
    byIndex.setBestIndex(nullptr);
    const long a = FirstRows(issues, byIndex, 20);
    indexed = std::max(indexed, Seconds(t0));
    t0 = Clock::now();
    KLVItemSearch byWalk(0, issueType, "", nullptr, 0);
    byWalk.addFieldMatch(issueType, 3, SEARCH_STARTS_WITH, text, 0);
    const long b = FirstRows(issues, byWalk, 20);
    walked = std::max(walked, Seconds(t0));
    if (a != b || a == 0) std::abort();
  }
  std::printf("%d issues saved in %.2f s\n", n, saves);
  std::printf("  first 20 rows, slowest of %zu keystrokes: through LibIssu %.3f s, by a walk %.3f s\n",
              sizeof typed / sizeof *typed, indexed, walked);
  std::printf("  LibIssu/0.5 s %.2f (goal below 1.00); walk/LibIssu %.1f\n", indexed / 0.5, walked / indexed);
  return 0;
}
