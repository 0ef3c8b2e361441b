// The record views of folder records and of their icon sub-records, shown when
// such records are browsed as records (maintenance mode).
#include "folder.h"
#include "klvfolderviews.h"
#include "klvsubitemlist.h"

namespace {

// The first two are view ids and must equal the numbers that the view constructors pass to
// KLVRecView; the rest are controls of the folder view.
enum : unsigned long {
  folderViewId = 5290,
  iconViewId = 5271,
  iconsListId = 5296,
  iconsLabelId = 5295,
  addNewButtonId = 5297,
};

struct BoundField {
  unsigned long controlId, labelId;
  int fieldType;
  int fieldNum;
};

// Control slots are numbered on from first: four rows starting at 1 take slots 1 to 4, which
// leaves slot 5 for the list of icons.
void BindEntryFields(KLVRecView& view, KLVViewWindow* window, int first, std::initializer_list<BoundField> fields) {
  int num = first;
  for (const BoundField& f : fields)
    view.setRamControlInfo(num++, CONTROL_TYPE_ENTRY_FIELD, static_cast<int>(f.controlId), window,
                           static_cast<int>(f.labelId), f.fieldType, f.fieldNum, 0, 0, 0, 0);
}

// The eight integer fields of the function options, in member order.
constexpr unsigned long kOptionFields[8][2] = {{5283, 5282}, {5275, 5274}, {5273, 5272}, {5277, 5276},
                                               {5287, 5286}, {5289, 5288}, {5299, 5298}, {5324, 5323}};

// The order must match kOptionFields, since one index pairs a control with a value: n = 3 is
// itemNum, shown in control 5277. Callers keep n within 0 to 7.
KLVInt* OptionValue(KLVFunctionOptions& o, int n) {
  KLVInt* values[8] = {&o.functionId, &o.itemType,       &o.command,        &o.itemNum,
                       &o.viewNum,    &o.functionOption, &o.additionalInfo, &o.additionalInfo2};
  return values[n];
}

}  // namespace

int AFolderRecView::initControls(KLVViewWindow* window) {
  initControlInfo(5);
  BindEntryFields(*this, window, 1,
                  {{5310, 5308, FIELD_TYPE_INT, 2}, {5311, 5309, FIELD_TYPE_INT, 3}, {5292, 5291, FIELD_TYPE_INT, 4},
                   {5294, 5293, FIELD_TYPE_INT, 5}});
  // The template's list box marks where the list of icons goes.
  IRectangle rect(IPoint(0, 0), ISize(200, 60));
  // The rectangle is read before the mark is deleted, and the mark goes before the list is made
  // under the same id. Without a mark the list gets the 200 by 60 default.
  if (IWindow* mark = window->windowWithId(iconsListId)) {
    rect = mark->rect();
    delete mark;
  }
  iconsList = new KLVSubItemList(module, iconsListId, addNewButtonId, window, window, rect,
                                 IListBox::defaultStyle() | IWindow::tabStop, iconsLabelId, KLVLIST_KIND_LIST_HANDLE, 0,
                                 0, 0, 0, 0, 0);
  iconsList->setExtraName("Add New");
  setControlInfo(5, iconsList, CONTROL_TYPE_SUBITEMLIST, static_cast<int>(iconsListId), 6, 0, 0);
  // Slot 3 is the third row bound above, control 5292.
  if (KLVControlInfo* width = descriptor(3); width && width->control)
    window->initialFocusWindow = width->control->controlWindow();
  return 0;
}

// Only the six bound fields have control slots. The eight option fields have none, so showing,
// reading and comparing them is done by the overrides below.
int AFolderIconRecView::initControls(KLVViewWindow* window) {
  initControlInfo(6);
  BindEntryFields(*this, window, 1,
                  {{5313, 5312, FIELD_TYPE_INT, 2}, {5315, 5314, FIELD_TYPE_INT, 3}, {5285, 5284, FIELD_TYPE_STRING, 4},
                   {5317, 5316, FIELD_TYPE_INT, 6}, {5319, 5318, FIELD_TYPE_INT, 7}, {5281, 5280, FIELD_TYPE_STRING, 8}});
  for (int n = 0; n < 8; ++n)
    optionFields[n] = new KLVEntryField(kOptionFields[n][0], window, kOptionFields[n][1], FIELD_TYPE_INT, 0, 0);
  if (KLVControlInfo* text = descriptor(3); text && text->control)
    window->initialFocusWindow = text->control->controlWindow();
  return 0;
}

// A record that is not an AFolderSubItem leaves the option fields untouched and goes straight to
// the base class.
int AFolderIconRecView::showItem(KLVRecBrowse* browse, KLVRec* rec, int fieldsOnly) {
  if (auto* icon = dynamic_cast<AFolderSubItem*>(rec))
    for (int n = 0; n < 8; ++n)
      if (optionFields[n]) optionFields[n]->setValue(*OptionValue(icon->functionOptions, n));
  return KLVRecView::showItem(browse, rec, fieldsOnly);
}

// The reverse of showItem: the same index writes each option field into the record, then the base
// class reads the bound fields.
int AFolderIconRecView::loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) {
  if (auto* icon = dynamic_cast<AFolderSubItem*>(rec))
    for (int n = 0; n < 8; ++n)
      if (optionFields[n]) optionFields[n]->getValue(*OptionValue(icon->functionOptions, n));
  return KLVRecView::loadItemFromDisplay(browse, rec);
}

// The first differing option settles the answer: 12 shown against 10 stored returns 1 without
// asking the base class. A field whose getValue does not return 0 is not compared.
int AFolderIconRecView::hasItemChanged(KLVRecBrowse* browse, KLVRec* rec) {
  if (auto* icon = dynamic_cast<AFolderSubItem*>(rec)) {
    for (int n = 0; n < 8; ++n) {
      long shown = 0;
      if (optionFields[n] && optionFields[n]->getValue(shown) == 0 &&
          shown != OptionValue(icon->functionOptions, n)->value)
        return 1;
    }
  }
  return KLVRecView::hasItemChanged(browse, rec);
}

// The factory that SetFolderRecordView registers. An id other than the two above gives null.
KLVRecView* MakeFolderView(KLVModule* viewModule, int viewId, KLVRecDef* def, int) {
  switch (viewId) {
    case folderViewId: return new AFolderRecView(viewModule, def);
    case iconViewId: return new AFolderIconRecView(viewModule, def);
    default: return nullptr;
  }
}

void SetFolderRecordView(KLVRecDef* def, KLVModule* module, int viewId) {
  def->setView(MakeFolderView, module, viewId);
}
