/*
 * Builds a table of contents for an item type as a chain of stored records, each needing the
 * number of the one before. The definition is saved first, then the view that uses it, then the
 * folder icons that open them, and last an index on the search field. The first failure ends the
 * chain with a message and leaves the earlier records stored. Callers reach it through a function
 * pointer on ADesignBrowse, which is set when this code is loaded.
 */
#include "klvcontents.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <filesystem>
#include "controls.h"
#include "folder.h"
#include "function.h"
#include "imsgbox.h"
#include "item.h"
#include "klvdesignbrowse.h"
#include "klvfieldinfo.h"
#include "klvfile.h"
#include "klvprog.h"
#include "klvsubrec.h"
#include "klvvdb.h"
#include "viewitem.h"

namespace {
constexpr unsigned long mainFolder = 33, searchDesignFolder = 42;
// The first suffix names the definition and view records, the second the icon in the design
// folder; they differ in the capital of "Of".
constexpr const char* contentsSuffix = " Table of Contents";
constexpr const char* iconSuffix = " Table Of Contents";

// The switches that building records by code turns off, restored however it ends.
class BuildingSwitches {
public:
  // The previous values are not remembered and the destructor sets fixed ones. Two of these must
  // therefore not be nested, or the inner one would turn the switches back on too early.
  BuildingSwitches() {
    AItemViewItem::disableAutoLink = 1;
    KLVSystemInfo::enableScaling(0);
  }
  ~BuildingSwitches() {
    KLVSystemInfo::enableScaling(1);
    AItemViewItem::disableAutoLink = 0;
  }
};

// The caller owns the result. Null means that the definition was not found, no item was made or
// the item was of another class, in which case it is deleted here.
template <class T>
T* newRecordOfType(unsigned long type) {
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0));
  KLVItem* item = def ? def->getItem(newItem, nullptr, nullptr, 0, 0) : nullptr;
  auto* rec = dynamic_cast<T*>(item);
  if (!rec) delete item;
  return rec;
}

// A save counts only if it also left the record with a number, since the records that follow refer
// to it by that number.
bool saved(KLVRec* rec) { return rec && rec->save() == RC_OK && rec->recNum != 0; }

int refuse(const char* what) {
  KLVMsg::userMsg(IString("The table of contents could not be made: the ") + what + " could not be saved.",
                  IMessageBox::okButton | IMessageBox::informationIcon, nullptr);
  return RC_FAILED;
}

// A path the user typed (it holds a directory) is used as it is; a plain name
// is looked up in the icon directory.
KLVString checkedIconFile(KLVString icon) {
  if (icon.isEmpty()) return icon;
  std::string name = icon.std();
  std::string native = name;
  // Only this copy gets forward slashes, because the file system library may not take a backslash
  // as a separator. Otherwise "my.dir\view" would seem to have an extension and get no ".ico". The
  // name itself keeps what the user typed.
  std::replace(native.begin(), native.end(), '\\', '/');
  if (std::filesystem::path(native).extension().empty()) name += ".ico";
  const bool typedPath = name.find('\\') != std::string::npos || name.find('/') != std::string::npos;
  // "truck" is tested as "ICONS.OS2\truck.ico" but returned as "truck.ico", without the directory.
  const std::string tested = typedPath ? name : "ICONS.OS2\\" + name;
  if (!KLVFileName(tested.c_str()).doesFileExist()) {
    KLVMsg::userMsg(IString("The icon file for this view ('") + tested + "') does not exist, it will not be set.",
                    IMessageBox::okButton | IMessageBox::informationIcon, nullptr);
    return KLVString();
  }
  return KLVString(name.c_str());
}

struct SearchField {
  int32_t number = 0;
  KLVString name;
};

// The first field whose specialFieldId is 1 wins; without one, the first string field is taken.
// With strings at 2 and 3 and the special field at 4 the answer is 4, and without the special
// field it is 2. Numbers count from 1, so 0 means that there is no field to search.
SearchField findSearchField(AItemDefItem* type) {
  SearchField found;
  if (!type) return found;
  int32_t firstString = 0;
  for (int32_t n = 1; n <= type->fieldDefs.numItems; ++n) {
    auto* f = dynamic_cast<AFieldDefSubItem*>(type->fieldDefs.item(n));
    if (!f) continue;
    if (f->specialFieldId.value == 1) {
      found.number = n;
      break;
    }
    if (!firstString && f->fieldType.value == FIELD_TYPE_STRING) firstString = n;
  }
  if (!found.number) found.number = firstString;
  if (found.number) {
    // The cast needs no test, since the number comes from an item that passed the dynamic_cast in
    // the loop.
    auto* f = static_cast<AFieldDefSubItem*>(type->fieldDefs.item(found.number));
    found.name = f->name.isEmpty() ? KLVString((IString("Field #") + IString(found.number)).c_str()) : f->name;
  }
  return found;
}

KLVInt I(int32_t v) { return KLVInt(v, 32, 1, 0); }

AControlDefSubItem* addControl(AItemViewItem* view, int32_t type, int32_t x, int32_t y, int32_t w, int32_t h,
                               KLVString text, int32_t options = 0, int32_t info1 = 0, int32_t info2 = 0,
                               int32_t special = 0) {
  return view->setSubItem(newItem, I(type), KLVString(), I(x), I(y), I(w), I(h), I(0), text, I(options), I(info1),
                          I(info2), I(special), I(0), I(0), I(0), I(0), KLVString(), KLVString(), I(0));
}

// Takes the result of addControl directly, so a control that could not be made counts as a failure
// too. The list must hold at least eight values, as they are read without a check of its length.
bool withOptions(AControlDefSubItem* c, std::initializer_list<int> o) {
  if (!c) return false;
  auto v = o.begin();
  return c->setFunctionOptions(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) == RC_OK;
}

bool addIcon(unsigned long folder, const KLVString& text, const KLVString& iconFile, const KLVFunctionOptions& o) {
  AFolderIcon icon(text, iconFile, 0, 0, 1);
  icon.functionOptions = o;
  return AddToFolder(nullptr, folder, &icon, 0, 1, 1) == 0;
}

// Derived from where the general item type's database file lies. An empty answer makes
// FreeIndexName use the current directory.
std::string dataDirectoryOfItems() {
  auto* general = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  if (!general || !general->db) return std::string();
  return std::filesystem::path(general->db->fileName).parent_path().string();
}
}  // namespace

KLVString FreeIndexName(const KLVString& typeName, const std::string& dataDirectory) {
  std::string base;
  // "Sales Orders 2" becomes "SalesOrders2" and is then cut to "SalesOrd". The cast matters for
  // accented letters: isalnum is undefined for negative char values.
  for (char c : typeName.std())
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') base += c;
  if (base.empty()) base = "Index";
  base = base.substr(0, 8);
  const std::string directory = dataDirectory.empty() ? std::string("./") : dataDirectory + "/";
  KLVFileName name((directory + base).c_str());
  const int rc = name.makeUniqueName(".dbi", 0, [](const KLVString& candidate) {
    // Only the existence of an index record counts here, so the one found is deleted at once.
    AIndexItem* existing = FindIndexItemGivenName(candidate, 0);
    const bool taken = existing != nullptr;
    delete existing;
    return taken;
  });
  if (rc != RC_OK) return KLVString();
  return name.fileNamePart();
}

int SaveContentsView(ADesignBrowse*, AItemViewItem* view) {
  if (!view) return RC_FAILED;
  KLVRecDef* defsDef = KLVRecDef::getItemDef(1, 0);
  KLVRecDef* viewsDef = KLVRecDef::getItemDef(3, 0);
  if (!defsDef || !viewsDef) return RC_FAILED;
  // The definition the view carries, unless it is not (yet) the stored one.
  AItemDefItem* type = view->defItem;
  std::unique_ptr<AItemDefItem> loadedType;
  // The carried definition is used only if its number matches the view's. Otherwise the stored one
  // is loaded and owned by loadedType, while a carried one still belongs to the view. type may
  // stay null, and then there is no search field.
  if ((!type || type->recNum != static_cast<unsigned long>(view->recDefNum.value)) && view->recDefNum.value > 0) {
    auto* defs = dynamic_cast<KLVItemDef*>(defsDef);
    loadedType.reset(dynamic_cast<AItemDefItem*>(defs ? defs->getItem(view->recDefNum.value, nullptr, 0, 1) : nullptr));
    type = loadedType.get();
  }
  const int32_t itemType = view->recDefNum.value;

  std::unique_ptr<AItemDefItem> contentsDef;
  std::unique_ptr<AItemViewItem> contentsView;
  int32_t contentsType = 0, contentsViewNum = 0;
  SearchField search;
  KLVString icon;
  {
    BuildingSwitches switches;
    icon = checkedIconFile(view->iconFileName);
    // The definition names its default view but is saved before that view exists, so the view's
    // number is predicted. With 40 definitions the guess is 42; if the view then gets 17, the
    // definition is corrected and saved a second time below.
    const int32_t expected = static_cast<int32_t>(defsDef->numRecs()) + 2;
    search = findSearchField(type);
    const KLVString contentsName((view->name.std() + contentsSuffix).c_str());

    contentsDef.reset(newRecordOfType<AItemDefItem>(1));
    if (!contentsDef) return refuse("definition");
    contentsDef->setDefInfo(contentsName, expected, KLVString(), 0, 0);
    if (!saved(contentsDef.get())) return refuse("definition");
    contentsType = static_cast<int32_t>(contentsDef->recNum);

    contentsView.reset(newRecordOfType<AItemViewItem>(3));
    if (!contentsView) return refuse("view");
    contentsView->setViewInfo(contentsName, 620, 355, contentsType, KLVString(), 0);
    AItemViewItem* v = contentsView.get();
    // Heights count from the lower edge: the search box at 275 is near the top of the 355 high
    // view, and the four buttons go down from 195 to 30 in steps of 55. Once ok is false, no
    // further control is added.
    bool ok = addControl(v, CONTROL_TYPE_GROUPBOX, 9, 275, 591, 58, "Search For") != nullptr;
    if (ok && !icon.isEmpty()) ok = addControl(v, CONTROL_TYPE_BITMAP, 14, 283, 32, 32, icon) != nullptr;
    if (ok && search.number)
      ok = withOptions(addControl(v, CONTROL_TYPE_SEARCH_FIELD, 173, 291, 261, 15,
                                  KLVString((search.name.std() + ":").c_str()), 1, 2),
                       {0, itemType, 6, 0, 0, 0, search.number, 0});
    ok = ok && withOptions(addControl(v, CONTROL_TYPE_PUSHBUTTON, 461, 287, 126, 26, "Ad~vanced Search", 3, 0, 0, 43),
                           {32, 0, 0, 0, 0, 0, 0, 0});
    ok = ok && withOptions(addControl(v, CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 10, 195, 150, 45, "", 0, 5100, 65),
                           {1, itemType, 5, 0, 0, 3, 0, 0});
    ok = ok && withOptions(addControl(v, CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 10, 140, 150, 45, "", 0, 5101, 66),
                           {2, itemType, 6, 0, 0, 3, 0, 0});
    ok = ok && withOptions(addControl(v, CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 10, 85, 150, 45, "", 0, 5102, 70),
                           {8, itemType, 5, 0, 0, 0, 0, 0});
    ok = ok && withOptions(addControl(v, CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 10, 30, 150, 45, "", 1, 5103, 82),
                           {28, 0, 0, 0, 0, 0, 0, 0});
    ok = ok && addControl(v, CONTROL_TYPE_TEXT, 170, 253, 434, 15, "Table of Contents:", 0, 0, 0, 42) != nullptr;
    // A null list stands both for an earlier failure and for a list that could not be made, so one
    // test covers the two.
    AControlDefSubItem* list =
        ok ? addControl(v, CONTROL_TYPE_ITEM_SELECTLIST, 170, 19, 434, 228, "", 25, itemType, 0, 3) : nullptr;
    ok = list != nullptr;
    if (ok && search.number) {
      auto* column = dynamic_cast<AFieldColumnInfoSubItem*>(list->columns.getItem(newItem, nullptr));
      ok = column != nullptr;
      if (ok) {
        column->fieldNum.value = search.number;
        column->width.value = 0;
        column->title = search.name;
        // The column is saved before the list that holds it, and the list before the view.
        ok = column->save() == RC_OK && list->save() == RC_OK;
      }
    }
    if (!ok) return refuse("view's controls");
    if (!saved(v)) return refuse("view");
    contentsViewNum = static_cast<int32_t>(v->recNum);
    if (contentsViewNum != expected) {
      contentsDef->defaultView.value = contentsViewNum;
      if (contentsDef->save() != RC_OK) return refuse("definition");
    }
  }

  const KLVString typeName =
      type && !type->name.isEmpty() ? type->name : KLVString((IString("Definition #") + IString(itemType)).c_str());
  // The icons come only now, when both records they open have their numbers. The second is not
  // tried if the first fails.
  bool ok = addIcon(mainFolder, typeName, icon, KLVFunctionOptions(9, contentsType, 0, 0, 0, 0, 0, 0));
  ok = ok && addIcon(searchDesignFolder, KLVString((typeName.std() + iconSuffix).c_str()), icon,
                     KLVFunctionOptions(11, 3, 0, 0, contentsViewNum, 0, 0, 0));
  if (!ok) return refuse("folder icon");
  if (!search.number) return RC_OK;

  const KLVString indexName = FreeIndexName(type ? type->name : KLVString(), dataDirectoryOfItems());
  // The contents view works without an index, so running out of names gives a message but still
  // counts as success.
  if (indexName.isEmpty()) {
    KLVMsg::userMsg(IString("No index was made for the table of contents: every index name for this type is taken."),
                    IMessageBox::okButton | IMessageBox::informationIcon, nullptr);
    return RC_OK;
  }
  std::unique_ptr<AIndexItem> index;
  {
    BuildingSwitches switches;
    index.reset(newRecordOfType<AIndexItem>(13));
    if (!index) return refuse("index");
    index->name = indexName;
    index->recType.value = itemType;
    index->isQuickList.value = 0;
    auto* field = dynamic_cast<AIndexFieldSubItem*>(index->fields.getItem(newItem, nullptr));
    if (!field) return refuse("index");
    field->fieldNum.value = search.number;
    // The field goes into the index before the index itself is saved.
    if (field->save() != RC_OK || !saved(index.get())) return refuse("index");
  }
  index->openIndex(0, 1);
  return RC_OK;
}

namespace {
// The constant exists only so that its initialiser runs at load time and installs the function.
const bool installed = [] {
  ADesignBrowse::SaveContentsViewFPtr = SaveContentsView;
  return true;
}();
}  // namespace
