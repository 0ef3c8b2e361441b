// The rebuilt print windows as a user sees them (the rebuilt table of
// contents has the layout of a new database's, which its own test shows), and
// the rebuilt listing reports printed over a few linked records.
#include <gtest/gtest.h>
#include <algorithm>
#include "klvitemsearch.h"
#include "klvupgrade106.h"
#include "report_fixture.h"
#include "reports.h"
#include "storedview_fixture.h"
#include "upgrade_fixture.h"

namespace {

using namespace impexptest;
using reportstest::FakeOptions;
using reportstest::PrintResult;

class UpgradedListings : public AgedData {
protected:
  void SetUp() override {
    AgedData::SetUp();
    ASSERT_EQ(UpgradeDataBefore106(g, "", nullptr, nullptr, 103), RC_OK);
    EXPECT_EQ(messages(), std::vector<std::string>{});
  }
  // A stored record of the type with its fields, linked both ways to links.
  unsigned long add(unsigned long type, std::vector<std::pair<int, const char*>> fields,
                    std::vector<unsigned long> links = {}) {
    std::unique_ptr<KLVItem> rec(dir->def(type)->getItem(newItem, nullptr, nullptr, 0, 0));
    EXPECT_TRUE(rec);
    if (!rec) return 0;
    for (auto& [f, text] : fields) {
      KLVString t(text);
      rec->setFieldFromString(static_cast<unsigned long>(f), t);
    }
    for (unsigned long l : links) rec->addLink(l, 1, "", 0);
    EXPECT_EQ(rec->save(), RC_OK);
    return rec->recNum;
  }
  std::vector<std::string> print(const char* report, unsigned long type, const std::string& pdf) {
    AReportViewItem* record = ReadReportRecord(find(report, REPORT_ITEM_TYPE));
    EXPECT_TRUE(record);
    AItemReport printed(record);
    KLVItemSearch search(0, type, "", nullptr, 0);
    printed.search = &search;
    FakeOptions all;
    printed.optionsView = &all;
    PrintResult r = reportstest::PrintToPdf(printed, pdf);
    reportstest::PdfPicture(r.pdf, "upgrade-report-" + pdf.substr(0, pdf.size() - 4));
    return reportstest::Texts(r);
  }
  static bool has(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }
};

TEST_F(UpgradedListings, TheRebuiltWindowsOpen) {
  struct Window {
    const char* name;
    const char* picture;
    std::vector<int> specials;   // special control ids the window finds
  } windows[] = {
      {"Individual Listing", "upgrade-individual-listing.png", {10, 43}},
      {"Business Listing", "upgrade-business-listing.png", {10, 43}},
      {"To Do Listing", "upgrade-todo-listing.png", {10, 43}},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.picture);
    const unsigned long viewNum = find(w.name, VIEW_ITEM_TYPE);
    KLVItemDef* def = dir->def(static_cast<unsigned long>(layout(viewNum).definition));
    ASSERT_NE(def, nullptr);
    std::unique_ptr<KLVItem> rec(def->getItem(newItem, nullptr, nullptr, 0, 0));
    ShowStoredView(viewNum, def, rec.get(), w.specials, w.picture);
  }
  messages();
}

TEST_F(UpgradedListings, TheRebuiltReportsPrintLinkedRecords) {
  const unsigned long individual = find("Individual", 1), business = find("Business", 1), action = find("Action", 1);
  const unsigned long call = add(action, {{3, "03/04/2026"}, {7, "Ask about the order"}, {8, "Bring the catalogue"}});
  add(individual, {{1, "A1"}, {3, "Ann"}, {5, "Lee"}, {8, "Acme Ltd"}, {11, "Buyer"}, {15, "Likes tea"}}, {call});
  add(business, {{1, "B7"}, {2, "Acme Ltd"}, {3, "Tools"}, {7, "Closed on Mondays"}}, {call});
  messages();

  const auto people = print("Individual Listing", individual, "individual-listing.pdf");
  for (const char* part : {"Individual Listing Report", "Ann Lee", "Acme Ltd", "Buyer", "Likes tea",
                           "Ask about the order", "Bring the catalogue"})
    EXPECT_TRUE(has(people, part)) << part;
  const auto companies = print("Business Listing", business, "business-listing.pdf");
  for (const char* part : {"Business Listing Report", "Acme Ltd", "Tools", "Closed on Mondays", "Ask about the order"})
    EXPECT_TRUE(has(companies, part)) << part;
  // An action prints the first individual and business linked to it.
  const auto actions = print("To Do Listing", action, "todo-listing.pdf");
  for (const char* part : {"To Do Listing Report", "Ask about the order", "Ann Lee", "Acme Ltd", "Bring the catalogue"})
    EXPECT_TRUE(has(actions, part)) << part;
  messages();
}

}  // namespace
