// The listing reports of the Software and Inventory modules over three
// records each: what a cleared print check box and an empty field leave out.
#include <gtest/gtest.h>
#include <algorithm>
#include "klvmodules.h"
#include "modules_fixture.h"
#include "report_fixture.h"

namespace {

using namespace impexptest;

// Builds a module, stores three records of its main type, prints its listing report to a PDF and
// counts texts in the result. Records go in through the same calls a script uses, with add
// returning the new record number; print then runs the report over the whole type with a chosen
// set of check boxes. Each test prints twice over the same records, first with the boxes selected
// and then with some or all cleared, so a difference in the counts comes from the boxes alone.
class CatalogReports : public ModuleRunTest {
protected:
  void SetUp() override {
    ModuleRunTest::SetUp();
    SetAutoLinkAndScaling("OFF");
  }
  // A stored record of type with the fields given as texts, and sub-records
  // of its array field holding one text in subField each.
  unsigned long add(unsigned long type, std::vector<std::pair<unsigned long, const char*>> fields,
                    unsigned long arrayField = 0, unsigned long subField = 0, std::vector<const char*> subs = {}) {
    // Record number 0 with a type starts a new record, which the SetField calls fill and the
    // SaveRec at the end stores.
    GetRecByNum(g, 0, static_cast<int>(type), 0);
    for (const auto& [f, text] : fields) SetField(g, f, text, "", "");
    for (const char* s : subs) {
      // "SubRec" names the sub-record in all three calls. It has to be saved into the array field
      // before the parent is stored below, or the parent would go out without it.
      GetSubRec(g, arrayField, 0, "");
      SetField(g, subField, s, "", "SubRec");
      SaveRecToOutputDb(g, 0, "SubRec");
    }
    return SaveRec(g, "");
  }
  // Prints report over every record of type with the print check boxes given.
  reportstest::PrintResult print(unsigned long reportNum, unsigned long type,
                                 std::vector<reportstest::FakeOptions::PrintCheckBox> boxes, const char* pdf) {
    AItemReport report(ReadReportRecord(reportNum));
    KLVItemSearch search(0, type, "", nullptr, 0);
    // The report holds pointers to two locals, search and options, so printing has to finish
    // inside this method.
    report.search = &search;
    reportstest::FakeOptions options;
    options.boxes = std::move(boxes);
    report.optionsView = &options;
    return reportstest::PrintToPdf(report, pdf);
  }
  // Counts the texts that contain the string, not the matches in them: a text holding it twice
  // counts once, and a longer word around it counts too.
  static long occurrences(const reportstest::PrintResult& r, const std::string& text) {
    const auto texts = reportstest::Texts(r);
    return std::count_if(texts.begin(), texts.end(),
                         [&](const std::string& t) { return t.find(text) != std::string::npos; });
  }
};

TEST_F(CatalogReports, SoftwareListing) {
  // Taken before the build, since the module's records are numbered on from here: with n = 100 the
  // definition is 101 and the report 111.
  const unsigned long n = count();
  BuildSoftwareModule(g);
  const unsigned long type = n + 1, report = n + 11;
  // The gaps give the counts below: Editor and Compiler have a version, Editor and Atlas a note,
  // and both disk labels belong to Editor.
  add(type, {{1, "Editor"}, {2, "2.1"}, {6, "Site licence"}}, 8, 2, {"Setup", "Fonts"});
  add(type, {{1, "Atlas"}, {6, "Maps of 1990"}});
  add(type, {{1, "Compiler"}, {2, "9"}});
  // Takes away what has been reported so far, so that the check at the end is about the printing.
  messages();

  const auto all = print(report, type, {{type, 0, 6, 0, true}, {type, 0, 8, 0, true}}, "software-listing.pdf");
  ASSERT_EQ(all.rc, 0);
  EXPECT_EQ(occurrences(all, "Software Listing Report"), 1);
  EXPECT_EQ(occurrences(all, "Version:"), 2);   // Atlas has none
  EXPECT_EQ(occurrences(all, "Note:"), 2);
  EXPECT_EQ(occurrences(all, "Disk Label:"), 2);
  // Each line names its disk label.
  const auto texts = reportstest::Texts(all);
  // An exact match, unlike occurrences: heading and label have to come out as one text.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Disk Label: Setup"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Disk Label: Fonts"), 1);
  reportstest::PdfPicture(all.pdf, "software-listing");

  // Version has no box here, so its two lines stay while the note and the labels go.
  const auto bare = print(report, type, {{type, 0, 6, 0, false}, {type, 0, 8, 0, false}}, "software-bare.pdf");
  ASSERT_EQ(bare.rc, 0);
  EXPECT_EQ(occurrences(bare, "Editor"), 1);
  EXPECT_EQ(occurrences(bare, "Note:"), 0);
  EXPECT_EQ(occurrences(bare, "Disk Label:"), 0);
  EXPECT_EQ(occurrences(bare, "Version:"), 2);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(CatalogReports, InventoryListing) {
  const unsigned long n = count();
  BuildInventoryModule(g);
  const unsigned long category = n + 1, type = n + 4, report = n + 12;
  // The category is stored first because field 3 of an item holds its record number, passed to
  // SetField as decimal text.
  const unsigned long tools = add(category, {{1, "Tools"}});
  const std::string toolsNum = std::to_string(tools);
  add(type, {{1, "Drill"}, {3, toolsNum.c_str()}, {4, "Ann"}, {12, "SN-1"}, {13, "Bosch"}});
  add(type, {{1, "Ladder"}, {4, "Bob"}, {19, "Aluminium, three metres"}});
  add(type, {{1, "Lamp"}});
  messages();

  std::vector<reportstest::FakeOptions::PrintCheckBox> boxes;
  // Gives 18 boxes. Skipping 3 shifts the positions: boxes[0] is field 2, boxes[1] is field 4.
  for (long f = 2; f <= 20; ++f)
    if (f != 3) boxes.push_back({type, 0, f, 0, true});
  const auto all = print(report, type, boxes, "inventory-listing.pdf");
  ASSERT_EQ(all.rc, 0);
  EXPECT_EQ(occurrences(all, "Inventory Listing Report"), 1);
  EXPECT_EQ(occurrences(all, "Item:"), 3);
  EXPECT_EQ(occurrences(all, "Bought By:"), 2);   // the lamp has no purchaser
  EXPECT_EQ(occurrences(all, "Serial #:"), 1);
  EXPECT_EQ(occurrences(all, "Manufacturer Bosch"), 1);   // a heading without a colon
  reportstest::PdfPicture(all.pdf, "inventory-listing");

  boxes[1].selected = false;   // field 4, "Bought By"
  const auto without = print(report, type, boxes, "inventory-nobuyer.pdf");
  ASSERT_EQ(without.rc, 0);
  EXPECT_EQ(occurrences(without, "Bought By:"), 0);
  // The value has to go with its heading; the serial number shows that other fields are untouched.
  EXPECT_EQ(occurrences(without, "Ann"), 0);
  EXPECT_EQ(occurrences(without, "Serial #:"), 1);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

}  // namespace
