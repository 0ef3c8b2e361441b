// Controls that show an item's sub-records (an ARRAY field) and let the user
// open or add them in place: the sub-item list with its "Add New" button, the
// list box with a title, the sub-item combo box, the name block with its
// "Edit" button, and two combo boxes that refill a companion control. A small
// browse handler refreshes the control after each save in the window it opened.
#pragma once
#include "klvframe.h"
#include "klvviewcontrols.h"

class KLVRecArray;
class KLVSearch;
class KLVSubRec;

// Opens a modal Browse SubItems window on sub-record recNum of array (cmd
// newItem: on a new one) owned by the record window of ownerView; the window
// takes handler into its chain. Installed by the item window launchers; while
// none is installed nothing opens and the handler is freed.
using KLVBrowseSubItemsFunction = int (*)(KLVModule* module, KLVRecArray* array, int cmd, unsigned long recNum,
                                          KLVBrowseHandler* handler, KLVSearch* search, unsigned int flags,
                                          KLVRecView* ownerView, int ownedByView);
extern KLVBrowseSubItemsFunction BrowseSubItemsFPtr;
int KLVBrowseSubItems(KLVModule* module, KLVRecArray* array, int cmd, unsigned long recNum, KLVBrowseHandler* handler,
                      KLVRecView* ownerView);

// The record view of the view window that holds a control (null when none).
KLVRecView* KLVViewOfWindow(IWindow* window);

// The list of sub-records in array order, the heading above it and, for the
// sub-item list, the push button above its right end.
class KLVSubItemList : public KLVListBox, public ICommandHandler, public ISelectHandler {
public:
  KLVSubItemList(KLVModule* module, unsigned long id, unsigned long secondId, IWindow* parent, IWindow* owner,
                 const IRectangle& rect, const IListBox::Style& style, unsigned long labelId, unsigned int listType,
                 unsigned long headingId1, unsigned long headingId2, unsigned long headingId3,
                 unsigned long headingId4, unsigned long headingId5, int notifyFlag);

  int setHeading(KLVString text);
  int setExtraName(KLVString name);
  int loadItemList(KLVRecArray* array);
  // Adds, replaces or removes the line of one sub-record (lines ascend by record number).
  int updateItemList(KLVSubRec* rec);
  // Destroys every sub-record of the array (null: the shown one) and empties the list.
  int deleteItemList(KLVRecArray* array);
  int loadFieldArrayDefault(KLVInt subItemType);

  int setGeneralValue(void* value, int fieldType) override;
  int getGeneralValue(void* value, int fieldType) override;
  int hasGeneralValueChanged(void* value, int fieldType) override;

  KLVPushButton* addNewButton = nullptr;   // goes with its window
  KLVHeadingText* heading = nullptr;       // goes with its window
  KLVModule* module;
  KLVRecArray* itemArray = nullptr;        // the shown record's
  KLVIntArray fieldArray{0, 0};

protected:
  // Without a push button: the list box with a title.
  KLVSubItemList(KLVModule* module, unsigned long id, unsigned long secondId, IWindow* parent, IWindow* owner,
                 const IRectangle& rect, const IListBox::Style& style, unsigned long labelId, unsigned int listType,
                 int notifyFlag);
  bool enter(IControlEvent& event) override;
  int command(ICommandEvent& event) override;
  // The heading's rectangle above the list, height high.
  virtual IRectangle headingRect(int height);
  virtual const char* valueOperationName() const { return "KLVSubItemList"; }

  IRectangle listRect_;
};

class KLVListBoxWithTitle : public KLVSubItemList {
public:
  KLVListBoxWithTitle(KLVModule* module, unsigned long id, unsigned long secondId, IWindow* parent, IWindow* owner,
                      const IRectangle& rect, const IListBox::Style& style, unsigned long labelId,
                      unsigned int listType, unsigned long headingId1, unsigned long headingId2,
                      unsigned long headingId3, unsigned long headingId4, unsigned long headingId5, int notifyFlag);

protected:
  IRectangle headingRect(int height) override;
  const char* valueOperationName() const override { return "KLVListBoxWithTitle"; }
};

class KLVSubItemComboBox : public KLVComboBox, public ICommandHandler {
public:
  KLVSubItemComboBox(KLVModule* module, unsigned long id, unsigned long secondId, IWindow* parent, IWindow* owner,
                     const IRectangle& rect, const IComboBox::Style& style, unsigned long labelId,
                     unsigned int comboType, int notifyFlag, int limit);

  int setGeneralValue(void* value, int fieldType) override;
  int getGeneralValue(void* value, int fieldType) override;
  int hasGeneralValueChanged(void* value, int fieldType) override;

  KLVPushButton* addNewButton = nullptr;
  KLVModule* module;
  KLVRecArray* itemArray = nullptr;

protected:
  int command(ICommandEvent& event) override;
};

// The name block of the shown record (name, job title, business), read only,
// with an "Edit" button that runs the control's function options.
class KLVCustomMLE : public KLVMultiLineEntryField, public ICommandHandler {
public:
  KLVCustomMLE(KLVModule* module, unsigned long id, unsigned long secondId, IWindow* parent, IWindow* owner,
               const IRectangle& rect, const IMultiLineEdit::Style& style, unsigned long labelId,
               unsigned int fieldType, int notifyFlag, int limit, KLVRecView* view);
  using IWindow::disable;
  using IWindow::enable;
  using IWindow::isEnabled;

  int setHeading(KLVString text);
  int setExtraName(KLVString name);
  int setGeneralValue(void* value, int fieldType) override;
  int getGeneralValue(void*, int) override { return 0; }
  int hasGeneralValueChanged(void*, int) override { return 0; }

  KLVPushButton* editButton = nullptr;
  KLVHeadingText* heading = nullptr;
  KLVModule* module;
  KLVRecView* view;
  KLVFunctionOptions functionOptions{1, 0, 0, 0, 0, 0, 0, 0};

protected:
  int command(ICommandEvent& event) override;

private:
  IRectangle rect_;
};

// A combo box whose choice empties a companion sub-item list.
class KLVComboBoxWithSubItemList : public KLVComboBox {
public:
  using KLVComboBox::KLVComboBox;
  int resetFieldArray();

  KLVSubItemList* subItemList = nullptr;
  KLVInt* selector = nullptr;
};

// A combo box of item types that refills the companion combo box of field names.
class KLVRecTypeComboBoxWithFieldList : public KLVComboBox {
public:
  KLVRecTypeComboBoxWithFieldList(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                  const IComboBox::Style& style, unsigned long labelId, unsigned int comboType,
                                  int notifyFlag, int limit, unsigned long fieldNameControlId, int editHandling);
  KLVComboBox* getFieldNameComboBox();

  uint32_t fieldNameControlId;
  KLVComboBox* fieldNameComboBox = nullptr;

protected:
  bool selected(IControlEvent& event) override;
};

class KLVSubItemListBrowseHandler : public KLVBrowseHandler {
public:
  explicit KLVSubItemListBrowseHandler(KLVSubItemList* list) { window = list; }
  int afterSave(KLVRec* record, int how, int wasNew) override;
};

class KLVSubItemComboBoxBrowseHandler : public KLVBrowseHandler {
public:
  explicit KLVSubItemComboBoxBrowseHandler(KLVSubItemComboBox* combo) { window = combo; }
  int afterSave(KLVRec* record, int how, int wasNew) override;
};
