// Stored searches (type 11): a name and two lists of conditions, one that every
// record must match and one of which a record must match; their two views, the
// one-line description of a condition, and the item searches built from a
// stored search or from the search controls of a view.
#pragma once
#include "item.h"
#include "recedit.h"

class AGeneralItemView;
class KLVComboBox;
class KLVIntArray;
class KLVItemSearch;
class KLVSubItemList;

// View ids (= dialog template ids) of the stored search and of one condition.
enum : int {
  SEARCHITEM_VIEW_ID = 5410,
  SEARCHCONDITION_VIEW_ID = 5422,
};

// The command of the stored-search view that empties both condition lists.
enum : unsigned long { KLVCMD_CLEAR_SEARCH = 5432 };

class ASearchConditionSubItem : public KLVSubItem {
public:
  explicit ASearchConditionSubItem(KLVRecDef* definition = nullptr) : KLVSubItem(definition) {}
  KLVRec* newEmptyRec() override { return new ASearchConditionSubItem; }
  // A new condition starts as "equal to".
  int init(int cmd) override;

  KLVInt itemType{0, 32, 1, 0};
  KLVInt fieldNum{0, 32, 1, 0};
  KLVInt searchCommand{0, 32, 1, 0};
  KLVString value;
  KLVString internalValue;   // not stored
};

class ASearchItem : public KLVItem {
public:
  explicit ASearchItem(KLVRecDef* definition = nullptr) : KLVItem(definition) {}
  // The arrays of a new search take the prototype's condition definitions.
  KLVRec* newEmptyRec() override;

  KLVString name;
  KLVRecArray allOf{this, 0};
  KLVRecArray oneOf{this, 0};
};

// The stored search: the two condition lists with their "Add New" buttons.
// Its commands (1, and 5432 "Clear Search") go on to the window showing it,
// as every command the view window leaves alone does.
class ASearchItemView : public KLVRecView {
public:
  ASearchItemView(KLVModule* module, KLVRecDef* def) : KLVRecView(SEARCHITEM_VIEW_ID, module, def) {}
  int initControls(KLVViewWindow* window) override;
  int finishControls() override { return 0; }

  KLVSubItemList* allOfList = nullptr;   // go with the view window
  KLVSubItemList* oneOfList = nullptr;

private:
  KLVSubItemList* makeList(unsigned long id, unsigned long buttonId, unsigned long labelId);
};

// One condition: its type, the fields of that type and the commands that fit the field.
class ASearchConditionView : public KLVRecView, public ISelectHandler {
public:
  ASearchConditionView(KLVModule* module, KLVRecDef* def) : KLVRecView(SEARCHCONDITION_VIEW_ID, module, def) {}
  int initControls(KLVViewWindow* window) override;
  int finishControls() override { return 0; }
  // The field and command lists of the condition's type and field come first.
  int showItem(KLVRecBrowse* browse, KLVRec* rec, int fieldsOnly) override;

  KLVComboBox* typeCombo = nullptr;      // go with the view window
  KLVComboBox* fieldCombo = nullptr;
  KLVComboBox* commandCombo = nullptr;

protected:
  bool selected(IControlEvent& event) override;

private:
  void reloadFields();
  void reloadCommands();
};

KLVItemDef* ConstructSearchItemDef(KLVModule* module, unsigned long recType, KLVDb* db);
KLVSubItemDef* ConstructSearchConditionSubItemDef(KLVModule* module, unsigned long recType);
// The views of both definitions by view id; null for another id.
KLVRecView* MakeSearchView(KLVModule* module, int viewId, KLVRecDef* def, int viewFlag);

// "Any <type> with <field> <command> <value>", or "Any <type>" without a value.
void MakeDataStringForSearchCondition(KLVString& result, KLVRec* condition, KLVIntArray* fields, int shortForm);

// A new item search (the caller's) from a stored search; its advancedSearchItem
// is searchItem, which the search then owns.
KLVItemSearch* MakeSearchFromSearchItem(KLVRec* searchItem);
// A new item search (the caller's) from the view's advanced search, or else from
// its special and search controls; recType 0 takes the view's type list. When
// no control gives a value, the fields of the empty search fields order the
// records found, unless emptyFieldsOrder is false (a report orders its rows
// itself) and a type is known: then the search is the plain one of that type.
KLVItemSearch* MakeSearchFromFindView(AGeneralItemView* view, unsigned long recType, bool emptyFieldsOrder = true);
// The same for any view: null when it is no item view.
KLVItemSearch* MakeSearchFromAnyFindView(KLVRecView* view, unsigned long recType, bool emptyFieldsOrder = true);
