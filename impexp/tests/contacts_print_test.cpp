// The contacts module's reports printed into PDF files: label sheets from the
// chosen first label, the envelope, and the listing with its optional parts.
#include <gtest/gtest.h>
#include <algorithm>
#include "contacts_fixture.h"
#include "klvitemsearch.h"
#include "report_fixture.h"
#include "reports.h"

namespace {

using namespace impexptest;
using reportstest::FakeOptions;
using reportstest::PrintResult;

// Prints the module's stored reports to PDF and checks the recorded text entries: which texts
// appear, on which page and at what position. Each test calls build() first, because every report,
// view and type is addressed as an offset from n, the record count before the build. Contacts are
// added after that, and the listing tests call addLaterModules() in between, since "File" and
// "Action" must take n + 124 and n + 136 before a contact uses up those numbers. print() then runs
// one report over one record type, with FakeOptions in place of the options window.
class ContactsPrint : public Contacts {
protected:
  // Report n+k over every record of type n+type.
  PrintResult print(int k, int type, FakeOptions& options, const std::string& pdf) {
    AReportViewItem* record = ReadReportRecord(static_cast<unsigned long>(n + k));
    EXPECT_TRUE(record);
    AItemReport report(record);
    // The report holds only pointers to this local search and to the caller's options, so the
    // printing has to finish inside this function.
    KLVItemSearch search(0, static_cast<unsigned long>(n + type), "", nullptr, 0);
    report.search = &search;
    report.optionsView = &options;
    return reportstest::PrintToPdf(report, pdf);
  }
  // The places of the address blocks, by their first line (the name).
  static std::vector<const IPageRecorder::Entry*> blocks(const PrintResult& r) {
    // The entries point into r.texts, so the PrintResult has to outlive the returned vector.
    std::vector<const IPageRecorder::Entry*> out;
    // Matches the start of the text only: "Ann Lee07" counts, while "Ann Nowhere" does not and has
    // to be looked for separately.
    for (const auto& e : r.texts)
      if (e.text.std().rfind("Ann Lee", 0) == 0) out.push_back(&e);
    return out;
  }
  void addPeople(int count) {
    for (int i = 1; i <= count; ++i) {
      // The zero keeps text order equal to creation order: without it "Lee10" would sort before
      // "Lee2". This holds up to 99 people.
      const std::string last = "Lee" + std::string(i < 10 ? "0" : "") + std::to_string(i);
      addContact(16, {{3, "Ann"}, {5, last.c_str()}}, {"1 Main Street"});
    }
  }
};

TEST_F(ContactsPrint, ALabelSheetIsFullAfterItsLastLabel) {
  ASSERT_EQ(build(), 0);
  addPeople(31);
  FakeOptions none;
  PrintResult r = print(58, 16, none, "avery5160.pdf");   // 3 across, 10 down
  auto b = blocks(r);
  // Stops the test here if a block is missing, because the lines below index up to b[30].
  ASSERT_EQ(b.size(), 31u);
  // 3 across times 10 down makes 30 labels, so indexes 0 to 29 fill page 1 and the 31st person has
  // to open page 2.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(b[i]->page, 1) << i;
  EXPECT_EQ(b[30]->page, 2);
  // The new sheet starts again at the first label, so person 31 has the same x and y as person 1.
  EXPECT_EQ(b[30]->x, b[0]->x);
  EXPECT_EQ(b[30]->y, b[0]->y);
  EXPECT_EQ(b[30]->text, "Ann Lee31");
  EXPECT_EQ(reportstest::PdfPages(r.pdf), 2);
  reportstest::PdfPicture(r.pdf, "contacts-avery5160");
}

TEST_F(ContactsPrint, TheFirstLabelIsTheChosenOneWithinTheSheet) {
  ASSERT_EQ(build(), 0);
  addPeople(2);
  // Avery 5162: 2 across, 7 down.
  auto places = [&](long across, long down) {
    FakeOptions options;
    // Keys 20 and 21 carry the column and the row of the first label to print on.
    options.ints = {{20, across}, {21, down}};
    PrintResult r = print(60, 16, options, "avery5162.pdf");
    std::vector<std::pair<long, long>> out;
    for (auto* e : blocks(r)) out.push_back({e->x, e->y});
    // An ASSERT macro cannot be used in a lambda that returns a value, so this only records the
    // failure and the callers assert the size again before they index.
    EXPECT_EQ(out.size(), 2u);
    return out;
  };
  // Starting at column 2 of row 3 on a sheet two labels wide leaves no room beside the first
  // label, so the second person wraps to column 1 of row 4.
  const auto second = places(2, 3);
  ASSERT_EQ(second.size(), 2u);
  // The next record goes to the first column of the next row.
  EXPECT_LT(second[1].first, second[0].first);
  // y grows upwards on the page: a smaller value means a lower row.
  EXPECT_LT(second[1].second, second[0].second);
  EXPECT_EQ(places(5, 3), second);   // beyond the sheet: its last column
  const auto first = places(1, 1);
  EXPECT_EQ(places(0, 0), first);    // 0 counts as 1
  ASSERT_EQ(first.size(), 2u);
  // Column 1, row 1 lies to the left of and above column 2, row 3: smaller x, larger y.
  EXPECT_LT(first[0].first, second[0].first);
  EXPECT_GT(first[0].second, second[0].second);
  EXPECT_EQ(first[1].second, first[0].second);   // beside it on the top row
}

TEST_F(ContactsPrint, EnvelopesAndShippingLabelsPrintEachDefaultAddress) {
  ASSERT_EQ(build(), 0);
  addPeople(3);
  addContact(16, {{3, "Ann"}, {5, "Nowhere"}});   // no address: no envelope
  FakeOptions none;
  PrintResult envelopes = print(55, 16, none, "envelope.pdf");
  EXPECT_EQ(blocks(envelopes).size(), 3u);
  // blocks() would not count this name in any case, so its absence needs a check of its own.
  EXPECT_EQ(reportstest::Find(envelopes, "Ann Nowhere"), nullptr);
  reportstest::PdfPicture(envelopes.pdf, "contacts-standard-envelope");
  PrintResult labels = print(56, 16, none, "shipping.pdf");
  EXPECT_EQ(blocks(labels).size(), 3u);
  // Unlike the 31 labels above, three shipping labels have to fit on a single page.
  EXPECT_EQ(reportstest::PdfPages(labels.pdf), 1);
  reportstest::PdfPicture(labels.pdf, "contacts-shipping-label");
}

TEST_F(ContactsPrint, TheListingLeavesOutWhatItsClearedBoxesName) {
  ASSERT_EQ(build(), 0);
  addLaterModules();
  std::unique_ptr<KLVItem> action(
      dir->def(static_cast<unsigned long>(n + 136))->getItem(newItem, nullptr, nullptr, 0, 0));
  for (auto [field, text] : std::vector<std::pair<int, const char*>>{
           {1, "Call"}, {3, "03/04/2026"}, {7, "Ask about the order"}, {8, "Bring the catalogue"}}) {
    KLVString t(text);
    action->setFieldFromString(static_cast<unsigned long>(field), t);
  }
  // The Action has to be saved before the contact is added, because the contact links to it by its
  // record number.
  ASSERT_EQ(action->save(), RC_OK);
  addContact(16, {{1, "A1"}, {2, "Dr."}, {3, "Ann"}, {5, "Lee"}, {6, "Jr."}, {8, "Acme"}, {11, "Buyer"},
                  {15, "Likes tea"}},
             {"1 Main Street"}, {action->recNum});

  const auto T = static_cast<unsigned long>(n + 16), A = static_cast<unsigned long>(n + 136);
  // The listing window's boxes (type, field); all selected unless cleared.
  std::vector<std::pair<unsigned long, long>> all{{T, 1},  {T, 11}, {T, 7},  {T, 8},  {T, 9}, {T, 10},
                                                  {T, 12}, {T, 13}, {T, 14}, {T, 15}, {A, 0}, {A, 8}};
  auto text = [&](std::vector<std::pair<unsigned long, long>> cleared, const char* pdf) {
    FakeOptions o;
    for (auto& [type, field] : all) {
      // A box is selected unless its exact (type, field) pair is in cleared, so an empty list
      // prints everything.
      bool selected = std::find(cleared.begin(), cleared.end(), std::make_pair(type, field)) == cleared.end();
      o.boxes.push_back({type, 0, field, 0, selected});
    }
    PrintResult r = print(36, 16, o, pdf);
    std::string out;
    // The line break keeps neighbouring texts apart, so a search cannot match across the end of
    // one and the start of the next.
    for (const std::string& t : reportstest::Texts(r)) out += t + "\n";
    reportstest::PdfPicture(r.pdf, std::string("contacts-") + pdf);
    return out;
  };
  // The contact has no phone, so "Phone -" is missing even from the full listing. It is skipped
  // there and checked only in the cleared one.
  const char* parts[] = {"A1", "Acme", "Buyer", "Likes tea", "Phone -", "Address -", "Call", "Ask about the order",
                         "Bring the catalogue"};
  std::string full = text({}, "individual-listing-set.pdf");
  EXPECT_NE(full.find("Dr. Ann Lee, Jr."), std::string::npos) << full;
  EXPECT_NE(full.find("Individual Listing Report"), std::string::npos);
  for (const char* p : parts)
    if (std::string(p) != "Phone -") {
      EXPECT_NE(full.find(p), std::string::npos) << p << "\n" << full;
    }

  // No box stands for the name, so it has to remain even when every box is cleared.
  std::string bare = text(all, "individual-listing-cleared.pdf");
  EXPECT_NE(bare.find("Dr. Ann Lee, Jr."), std::string::npos);
  for (const char* p : parts) EXPECT_EQ(bare.find(p), std::string::npos) << p << "\n" << bare;

  // Field 0 of the Action type switches the whole action band, whereas field 8 below switches only
  // the action's notes and leaves its summary.
  std::string noActions = text({{A, 0}}, "individual-listing-no-actions.pdf");
  for (const char* p : {"Call", "Ask about the order", "Bring the catalogue"})
    EXPECT_EQ(noActions.find(p), std::string::npos) << p;
  EXPECT_NE(noActions.find("Likes tea"), std::string::npos);
  std::string noNotes = text({{A, 8}}, "individual-listing-no-action-notes.pdf");
  EXPECT_NE(noNotes.find("Ask about the order"), std::string::npos);
  EXPECT_EQ(noNotes.find("Bring the catalogue"), std::string::npos);
}

TEST_F(ContactsPrint, TheBusinessListingNamesTheBusiness) {
  ASSERT_EQ(build(), 0);
  addLaterModules();
  addContact(37, {{1, "B7"}, {2, "Acme Ltd"}, {3, "Tools"}, {7, "Closed on Mondays"}}, {"2 Mill Lane"});
  FakeOptions none;
  PrintResult r = print(52, 37, none, "business-listing.pdf");
  std::vector<std::string> t = reportstest::Texts(r);
  // Compares whole texts, so the name has to be printed as an entry of its own and not as part of
  // a longer line.
  EXPECT_NE(std::find(t.begin(), t.end(), "Acme Ltd"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "Business Listing Report"), t.end());
  reportstest::PdfPicture(r.pdf, "contacts-business-listing");
}

}  // namespace
