// The passes of the upgrade of data before version 1.05 over small records:
// which controls and icons change, and that a record with nothing to change
// is not written at all.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include "folder.h"
#include "klvupgrade105.h"
#include "modules_fixture.h"

namespace {

using namespace impexptest;

// Every file of the data directory with its bytes.
std::map<std::string, std::string> DirectoryBytes() {
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path())) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out[entry.path().filename().string()] = bytes.str();
  }
  return out;
}

struct Ctl {
  int type;
  const char* text;
  int functionId, command, option;
};

class UpgradePasses : public ModuleRunTest {
protected:
  void SetUp() override {
    ModuleRunTest::SetUp();
    SetAutoLinkAndScaling("OFF");
  }
  unsigned long view(const char* name, std::vector<Ctl> controls, bool report = false) {
    if (report)
      SetNewReport(g, name, I(800), I(600), I(0), "", I(0), I(0));
    else
      SetNewView(g, name, I(400), I(300), I(0), "", I(0));
    for (const Ctl& c : controls) {
      AddControlDef(g, I(c.type), "", I(10), I(10), I(50), I(20), I(0), c.text, I(0), I(0), I(0), I(0), I(0), I(0),
                    I(0), I(0), "", "", I(0));
      SetControlFunctionOptions(g, c.functionId, 0, c.command, 0, 0, c.option, 0, 0);
    }
    return SaveRec(g, "");
  }
  std::vector<std::vector<int32_t>> controlsOf(unsigned long n) {
    std::vector<std::vector<int32_t>> out;
    std::unique_ptr<AItemViewItem> v(read<AItemViewItem>(n));
    for (int k = 1; v && k <= v->controls.numItems; ++k) {
      AControlDefSubItem* c = control(v.get(), k);
      out.push_back({c->controlType.value, c->functionOptions.functionOption.value});
    }
    return out;
  }
  std::vector<std::string> textsOf(unsigned long n) {
    std::vector<std::string> out;
    std::unique_ptr<AItemViewItem> v(read<AItemViewItem>(n));
    for (int k = 1; v && k <= v->controls.numItems; ++k) out.push_back(control(v.get(), k)->defaultValue.std());
    return out;
  }
};

TEST_F(UpgradePasses, ReportGroupBoxesBecomeSectionBoxes) {
  const unsigned long mixed = view("Old Report", {{12, "A", 1, 0, 0}, {26, "B", 1, 0, 0}, {12, "C", 1, 0, 0}, {2, "D", 1, 0, 0}}, true);
  const unsigned long done = view("New Report", {{26, "A", 1, 0, 0}}, true);
  // A view's group box stays one.
  const unsigned long window = view("Window", {{12, "Box", 1, 0, 0}});

  EXPECT_EQ(ConvertReportGroupBoxes(), 1);
  EXPECT_EQ(controlsOf(mixed), (std::vector<std::vector<int32_t>>{{26, 0}, {26, 0}, {26, 0}, {2, 0}}));
  EXPECT_EQ(controlsOf(done), (std::vector<std::vector<int32_t>>{{26, 0}}));
  EXPECT_EQ(controlsOf(window), (std::vector<std::vector<int32_t>>{{12, 0}}));

  const auto before = DirectoryBytes();
  EXPECT_EQ(ConvertReportGroupBoxes(), 0);
  EXPECT_EQ(DirectoryBytes(), before);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(UpgradePasses, IconFilesLoseTheIconsFolderOnly) {
  GetRecByNum(g, 0, FOLDER_ITEM_TYPE, 0);
  const char* files[] = {"ICONS\\Folder.ico", "myicons\\x.ico", "icons/x.ico", "icons\\", "Icons\\Sub\\y.ico", ""};
  for (const char* f : files) AddFolderIcon(g, "Icon", f, 0, 0);
  const unsigned long folder = SaveRec(g, "");
  GetRecByNum(g, 0, FOLDER_ITEM_TYPE, 0);
  AddFolderIcon(g, "Plain", "plain.ico", 0, 0);
  SaveRec(g, "");

  EXPECT_EQ(StripFolderIconFolders(), 1);
  std::vector<std::string> got;
  for (const Icon& i : icons(folder)) got.push_back(i.iconFile);
  EXPECT_EQ(got, (std::vector<std::string>{"Folder.ico", "myicons\\x.ico", "icons/x.ico", "", "Sub\\y.ico", ""}));

  const auto before = DirectoryBytes();
  EXPECT_EQ(StripFolderIconFolders(), 0);
  EXPECT_EQ(DirectoryBytes(), before);
}

TEST_F(UpgradePasses, ContentsButtonsStayOpenAndBitmapsLoseTheIconsFolder) {
  const int GP = CONTROL_TYPE_GRAPHIC_PUSHBUTTON, BM = CONTROL_TYPE_BITMAP;
  const std::vector<Ctl> buttons{{GP, "add.bmp", viewItemFunction, newItem, 0},
                                 {GP, "add2.bmp", viewItemFunction, newItem, 4},
                                 {GP, "add3.bmp", viewItemFunction, newItem, 3},
                                 {GP, "first.bmp", viewItemFunction, firstItem, 0},
                                 {GP, "browse.bmp", browseItemsFunction, newItem, 0},
                                 {CONTROL_TYPE_PUSHBUTTON, "Add", viewItemFunction, newItem, 0}};
  struct Case {
    const char* name;
    std::vector<int32_t> options;   // of the six buttons afterwards
  } cases[] = {
      {"Contacts Contents", {4, 4, 7, 0, 0, 0}},
      {"My contents", {4, 4, 7, 0, 0, 0}},
      {"Listing", {0, 4, 3, 0, 0, 0}},
  };
  std::vector<unsigned long> views;
  for (const Case& c : cases) views.push_back(view(c.name, buttons));
  // Both kinds of change in one view, and a view with nothing to change.
  const unsigned long both = view("Other Contents", {{GP, "ICONS\\add.ico", viewItemFunction, newItem, 0},
                                                     {BM, "icons\\individ.ico", 1, 0, 0},
                                                     {CONTROL_TYPE_TEXT, "icons\\label", 1, 0, 0}});
  const unsigned long bitmaps = view("Plain Window", {{BM, "icons\\individ.ico", 1, 0, 0},
                                                      {GP, "icons\\", 1, 0, 0},
                                                      {BM, "myicons\\x.ico", 1, 0, 0}});
  view("Untouched", {{CONTROL_TYPE_TEXT, "icons\\label", 1, 0, 0}, {GP, "b.bmp", viewItemFunction, newItem, 0}});

  // Each view that changed is written once.
  EXPECT_EQ(ConvertViewButtonsAndBitmaps(), 4);
  for (size_t k = 0; k < views.size(); ++k) {
    std::vector<int32_t> options;
    for (const auto& c : controlsOf(views[k])) options.push_back(c[1]);
    EXPECT_EQ(options, cases[k].options) << cases[k].name;
  }
  EXPECT_EQ(textsOf(both), (std::vector<std::string>{"add.ico", "individ.ico", "icons\\label"}));
  EXPECT_EQ(controlsOf(both)[0][1], 4);
  EXPECT_EQ(textsOf(bitmaps), (std::vector<std::string>{"individ.ico", "", "myicons\\x.ico"}));
  EXPECT_EQ(controlsOf(bitmaps)[1][1], 0);

  // Nothing is left to change: no byte of the database moves.
  const auto before = DirectoryBytes();
  EXPECT_EQ(ConvertViewButtonsAndBitmaps(), 0);
  EXPECT_EQ(DirectoryBytes(), before);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

}  // namespace
