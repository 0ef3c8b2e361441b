// The table of contents a saved view generates for its item type.
#include <filesystem>
#include <fstream>
#include "controls.h"
#include "folder.h"
#include "klvcontents.h"
#include "klvfieldinfo.h"
#include "surface_fixture.h"

namespace {

// One field of a test item type. Fields are numbered from 1 in the order listed, and special goes
// into specialFieldId; the value 1 makes the field the searched one even when a string field comes
// before it.
struct Field {
  int type;
  const char* name;
  int special = 0;
};

class ContentsTest : public DesignerWindowTest {
protected:
  // Folders are created under the fixed record numbers 33 and 42 because the generated entries are
  // looked up there. Their definition has to be registered first, as dir->def is asked for it
  // right after.
  void SetUp() override {
    DesignerWindowTest::SetUp();
    KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                              ConstructFolderItemDef(dir->module, FOLDER_ITEM_TYPE, dir->db, "folder.ico", "item.db"));
    for (unsigned long n : {33ul, 42ul}) {
      std::unique_ptr<KLVItem> folder(dir->def(FOLDER_ITEM_TYPE)->getItem(::newItem, nullptr, nullptr, 0, 0));
      folder->recNum = n;
      ASSERT_EQ(folder->save(), RC_OK);
    }
  }
  void TearDown() override {
    // The folder definition was added by this class, so its sub-definitions are dropped before the
    // base class takes down the rest.
    KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)->deleteAnySubRecDefs();
    DesignerWindowTest::TearDown();
  }
  // Saves an item definition and returns its record number, which serves as the type number of its
  // items. The number is read after the save and before the record is deleted.
  unsigned long defineType(const char* name, const std::vector<Field>& fields) {
    auto* rec = static_cast<AItemDefItem*>(dir->def(ITEMDEF_ITEM_TYPE)->getItem(::newItem, nullptr, nullptr, 0, 0));
    rec->name = name;
    for (const Field& f : fields) {
      auto* d = static_cast<AFieldDefSubItem*>(rec->fieldDefs.addItem(nullptr));
      d->fieldType.value = f.type;
      d->name = f.name;
      d->specialFieldId.value = f.special;
    }
    EXPECT_EQ(rec->save(), RC_OK);
    const unsigned long type = rec->recNum;
    delete rec;
    return type;
  }
  // Generates the table of contents of a view named name of that type.
  int generate(unsigned long type, const char* name = "Clients", const char* icon = "") {
    // The view is only filled in and never saved by the test; SaveContentsView works from the
    // object in memory.
    std::unique_ptr<AItemViewItem> view(
        static_cast<AItemViewItem*>(dir->def(VIEW_ITEM_TYPE)->getItem(::newItem, nullptr, nullptr, 0, 0)));
    view->setViewInfo(name, 400, 300, static_cast<int32_t>(type), icon, 0);
    return SaveContentsView(nullptr, view.get());
  }
  template <class T>
  std::unique_ptr<T> record(unsigned long type, unsigned long recNum) {
    // The cast gives a null pointer when the record is of another class, which tests can assert
    // on.
    return std::unique_ptr<T>(dynamic_cast<T*>(dir->def(type)->getItem(recNum, nullptr, 0, 1)));
  }
  // The last record of a type whose name is that.
  unsigned long findNamed(unsigned long type, const char* name) {
    // Later matches overwrite earlier ones, so after a second generation the newest record is
    // returned; 0 means none. The scan starts at 51, so records below that are never reported, the
    // two folders among them.
    unsigned long found = 0;
    for (unsigned long n = 51; n <= dir->db->numRecs(); ++n) {
      std::unique_ptr<KLVRec> r(dir->def(type)->getItem(n, nullptr, 0, 1));
      // A record number can belong to another type than the one asked for, so the type in the
      // record itself decides.
      if (!r || !r->recDef || r->recDef->recType != type) continue;
      if (auto* d = dynamic_cast<AItemDefItem*>(r.get()); d && d->name == KLVString(name)) found = n;
      if (auto* v = dynamic_cast<AItemViewItem*>(r.get()); v && v->name == KLVString(name)) found = n;
      if (auto* i = dynamic_cast<AIndexItem*>(r.get()); i && i->name == KLVString(name)) found = n;
    }
    return found;
  }
  // Keeps the stored order, so a test can compare the whole layout at once. Record lists count
  // from 1.
  std::vector<int> controlTypes(AItemViewItem& v) {
    std::vector<int> types;
    for (int i = 1; i <= v.controls.numItems; ++i)
      types.push_back(static_cast<AControlDefSubItem*>(v.controls.item(i))->controlType.value);
    return types;
  }
  // Returns the first control of that type. Null means the view has none, which some tests expect.
  AControlDefSubItem* control(AItemViewItem& v, int type) {
    for (int i = 1; i <= v.controls.numItems; ++i)
      if (auto* c = static_cast<AControlDefSubItem*>(v.controls.item(i)); c->controlType.value == type) return c;
    return nullptr;
  }
};

TEST_F(ContentsTest, AClientViewGetsItsWindowIconsAndIndex) {
  const unsigned long client =
      defineType("Client", {{FIELD_TYPE_INT, "Number"}, {FIELD_TYPE_STRING, "Name"}, {FIELD_TYPE_STRING, "City"}});
  ASSERT_EQ(generate(client), RC_OK);
  const unsigned long defNum = findNamed(ITEMDEF_ITEM_TYPE, "Clients Table of Contents");
  const unsigned long viewNum = findNamed(VIEW_ITEM_TYPE, "Clients Table of Contents");
  ASSERT_NE(defNum, 0u);
  ASSERT_NE(viewNum, 0u);
  auto def = record<AItemDefItem>(ITEMDEF_ITEM_TYPE, defNum);
  EXPECT_EQ(def->defaultView.value, static_cast<int32_t>(viewNum));
  auto view = record<AItemViewItem>(VIEW_ITEM_TYPE, viewNum);
  EXPECT_EQ(view->recDefNum.value, static_cast<int32_t>(defNum));
  // Scaling is off while the view's controls are checked and goes on again before the folders are
  // read.
  KLVSystemInfo::enableScaling(0);
  EXPECT_EQ(controlTypes(*view), (std::vector<int>{12, 21, 11, 19, 19, 19, 19, 2, 16}));
  AControlDefSubItem* search = control(*view, 21);
  EXPECT_EQ(search->defaultValue, KLVString("Name:"));
  EXPECT_EQ(search->functionOptions.itemType.value, static_cast<int32_t>(client));
  EXPECT_EQ(search->functionOptions.command.value, 6);
  // The searched field is given by number: Number is 1 and an integer, so Name, field 2, is the
  // first string.
  EXPECT_EQ(search->functionOptions.additionalInfo.value, 2);
  AControlDefSubItem* list = control(*view, 16);
  EXPECT_EQ(list->additionalInfo1.value, static_cast<int32_t>(client));
  EXPECT_EQ(list->specialControlId.value, 3);
  // The list shows just the searched field, and its column refers to the same field number 2.
  ASSERT_EQ(list->columns.numItems, 1);
  auto* column = static_cast<AFieldColumnInfoSubItem*>(list->columns.item(1));
  EXPECT_EQ(column->title, KLVString("Name"));
  EXPECT_EQ(column->fieldNum.value, 2);
  KLVSystemInfo::enableScaling(1);

  auto main = record<AFolder>(FOLDER_ITEM_TYPE, 33);
  // The entry is named after the item type, Client, and not after the view, Clients. It opens the
  // new definition, while the entry in folder 42 leads to the new view.
  AFolderSubItem* open = main->findFolderSubItemGivenName("Client");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->functionOptions.functionId.value, 9);
  EXPECT_EQ(open->functionOptions.itemType.value, static_cast<int32_t>(defNum));
  auto design = record<AFolder>(FOLDER_ITEM_TYPE, 42);
  AFolderSubItem* edit = design->findFolderSubItemGivenName("Client Table Of Contents");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->functionOptions.functionId.value, 11);
  EXPECT_EQ(edit->functionOptions.viewNum.value, static_cast<int32_t>(viewNum));

  // The index also takes its name from the item type and covers the searched field. Both the
  // record and its file in the data directory must exist.
  const unsigned long indexNum = findNamed(INDEX_ITEM_TYPE, "Client");
  ASSERT_NE(indexNum, 0u);
  auto index = record<AIndexItem>(INDEX_ITEM_TYPE, indexNum);
  EXPECT_EQ(index->recType.value, static_cast<int32_t>(client));
  ASSERT_EQ(index->fields.numItems, 1);
  EXPECT_EQ(static_cast<AIndexFieldSubItem*>(index->fields.item(1))->fieldNum.value, 2);
  EXPECT_TRUE(std::filesystem::exists(dir->path + "/Client.dbi"));
  // These settings are shared by the whole program, so generating must not leave them switched.
  EXPECT_EQ(AItemViewItem::disableAutoLink, 0);
  EXPECT_EQ(KLVSystemInfo::isScalingEnabled(), 1);

  // The generated window as the designer shows it.
  KLVItem* shownView = dir->def(VIEW_ITEM_TYPE)->getItem(viewNum, nullptr, 0, 1);
  ASSERT_NE(shownView, nullptr);
  window.reset(NewDesignWindow(module.get(), shownView, DESIGN_BROWSE_FLAGS, nullptr));
  window->sizeTo(ISize(760, 560));
  window->showItem(window->curRec, nullptr);
  window->show();
  // Pending events are processed first so that the window has painted itself before the picture is
  // written.
  ITesting::processEventsFor(10);
  EXPECT_TRUE(ITesting::writePicture(*window, PicturePath("table-of-contents.png")));
  window.reset();

  // A second time: everything anew, the index under the next free name.
  ASSERT_EQ(generate(client), RC_OK);
  EXPECT_NE(findNamed(INDEX_ITEM_TYPE, "Client1"), 0u);
}

// Each case defines its own type and checks which field is searched. In the second case Code,
// field 2, wins over the earlier string Title because it is marked special. In the third the only
// string has no name, so its number makes the label.
TEST_F(ContentsTest, TheSearchFieldIsTheIconTextFieldElseTheFirstString) {
  struct Case {
    std::vector<Field> fields;
    int searched;   // 0: none
    const char* text;
  };
  const Case cases[] = {
      {{{FIELD_TYPE_INT, "A"}, {FIELD_TYPE_INT, "B"}, {FIELD_TYPE_STRING, "Title"}}, 3, "Title:"},
      {{{FIELD_TYPE_STRING, "Title"}, {FIELD_TYPE_INT, "Code", 1}}, 2, "Code:"},
      {{{FIELD_TYPE_INT, "A"}, {FIELD_TYPE_INT, "B"}, {FIELD_TYPE_INT, "C"}, {FIELD_TYPE_STRING, ""}}, 4, "Field #4:"},
      {{{FIELD_TYPE_INT, "A"}}, 0, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Type and view names differ per case, as findNamed would otherwise find records of an earlier
    // case.
    const std::string name = "Type" + std::to_string(++n);
    const unsigned long type = defineType(name.c_str(), c.fields);
    const std::string viewName = "View" + std::to_string(n);
    ASSERT_EQ(generate(type, viewName.c_str()), RC_OK);
    auto view = record<AItemViewItem>(VIEW_ITEM_TYPE, findNamed(VIEW_ITEM_TYPE, (viewName + " Table of Contents").c_str()));
    ASSERT_TRUE(view) << name;
    AControlDefSubItem* search = control(*view, 21);
    AControlDefSubItem* list = control(*view, 16);
    // Without a string or marked field there is no search control, no column and no index, yet the
    // view itself is still made.
    if (!c.searched) {
      EXPECT_EQ(search, nullptr) << name;
      EXPECT_EQ(list->columns.numItems, 0) << name;
      EXPECT_EQ(findNamed(INDEX_ITEM_TYPE, name.c_str()), 0u) << name;
      continue;
    }
    ASSERT_NE(search, nullptr) << name;
    EXPECT_EQ(search->defaultValue, KLVString(c.text)) << name;
    EXPECT_EQ(search->functionOptions.additionalInfo.value, c.searched) << name;
  }
}

// A missing icon file is no error: generating returns RC_OK, the user is told the full file name,
// and the view simply has no control of type 20.
TEST_F(ContentsTest, AMissingIconFileIsToldAndLeftOut) {
  const unsigned long type = defineType("Book", {{FIELD_TYPE_STRING, "Title"}});
  ASSERT_EQ(generate(type, "Books", "book"), RC_OK);
  auto shown = ITesting::shownMessages();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].text,
            IString("The icon file for this view ('ICONS.OS2\\book.ico') does not exist, it will not be set."));
  auto view = record<AItemViewItem>(VIEW_ITEM_TYPE, findNamed(VIEW_ITEM_TYPE, "Books Table of Contents"));
  EXPECT_EQ(control(*view, 20), nullptr);
}

// Names keep only plain characters and at most 8 of them: My Client List becomes MyClient. A
// numbered name cuts the base to 6, which leaves room for two digits, so the next one is MyClie1.
TEST_F(ContentsTest, IndexNamesArePlainAndFreeInTheDataDirectory) {
  const std::string data = dir->path;
  auto touch = [&](const std::string& name) { std::ofstream(data + "/" + name) << "x"; };
  EXPECT_EQ(FreeIndexName("My Client List", data), KLVString("MyClient"));
  EXPECT_EQ(FreeIndexName("../etc/x y", data), KLVString("etcxy"));
  // Nothing usable is left of this name, so the fixed name Index stands in.
  EXPECT_EQ(FreeIndexName("***", data), KLVString("Index"));
  touch("MyClient.dbi");
  EXPECT_EQ(FreeIndexName("My Client List", data), KLVString("MyClie1"));
  // With MyClie1 taken by an index record, the search goes on to 2.
  std::unique_ptr<AIndexItem> taken(itemstest::MakeIndexRecord(*dir, "MyClie1", 0, {2}, 0));
  EXPECT_EQ(FreeIndexName("My Client List", data), KLVString("MyClie2"));
  touch("Gadget.dbi");
  // Together with Gadget.dbi this takes the plain name and all numbers from 1 to 99. The search
  // ends there and an empty name reports that none is free.
  for (int n = 1; n <= 99; ++n) touch("Gadget" + std::to_string(n) + ".dbi");
  EXPECT_EQ(FreeIndexName("Gadget", data), KLVString());

  // No free name: the table of contents is made without an index, and the user told.
  const unsigned long type = defineType("Gadget", {{FIELD_TYPE_STRING, "Label"}});
  // Earlier messages are cleared so that the last one shown must come from this generation.
  ITesting::clearShownMessages();
  ASSERT_EQ(generate(type, "Gadgets"), RC_OK);
  EXPECT_NE(findNamed(VIEW_ITEM_TYPE, "Gadgets Table of Contents"), 0u);
  auto shown = ITesting::shownMessages();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().text, IString("No index was made for the table of contents: every index name for this type is taken."));
  // The view was made and RC_OK returned, but no index record may be left behind under the type's
  // name.
  EXPECT_EQ(findNamed(INDEX_ITEM_TYPE, "Gadget"), 0u);
}

}  // namespace
