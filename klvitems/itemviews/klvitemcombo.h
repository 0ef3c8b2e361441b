// The item combo box: the items of one type, one line each (short data string,
// record number as handle) in text order, optionally behind an "<Any Type>"
// line with handle 0, with an "Add New" button above it. The list comes from
// the type's quick list when it has one, else from a loader thread while the
// window is already in use; values set meanwhile survive the load.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include "klvbackground.h"
#include "klvframe.h"
#include "klvviewcontrols.h"

class KLVItemComboBox;
class KLVItemDef;
class KLVSearch;

// Opens a modal Browse Items window of def (cmd newItem: on a new item) owned by
// the record window of ownerView; the window takes handler into its chain.
// Installed by the item window launchers; while none is installed nothing opens.
using KLVBrowseItemsFunction = int (*)(KLVModule* module, KLVItemDef* def, KLVRecView* view, int cmd,
                                       KLVBrowseHandler* handler, KLVSearch* search, unsigned int flags,
                                       KLVRecView* ownerView, int ownedByView);
extern KLVBrowseItemsFunction BrowseItemsFPtr;

class KLVItemComboBoxButton : public KLVPushButton, public KLVDestroyHandler {
public:
  KLVItemComboBoxButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                        KLVItemComboBox* comboBox);
  using IWindow::disable;
  using IWindow::enable;
  using IWindow::isEnabled;
  KLVItemComboBox* comboBox;   // null once forgotten

protected:
  void destroy() override;
};

class KLVItemComboBox : public KLVComboBox,
                        public ICommandHandler,
                        public IFocusHandler,
                        public KLVDestroyHandler {
public:
  KLVItemComboBox(KLVModule* module, unsigned long id, unsigned long buttonId, unsigned long itemType, IWindow* parent,
                  IWindow* owner, const IRectangle& rect, const IComboBox::Style& style, unsigned long labelId,
                  unsigned int comboType, int notifyFlag, int limit, int selectHandling);
  ~KLVItemComboBox() override;

  // Fills the list (from the quick list, in the background, or at once). 0.
  int loadItemList(int withAnyEntry, int selectFirst);

  int setGeneralValue(void* value, int fieldType) override;
  int getGeneralValue(void* value, int fieldType) override;
  int hasGeneralValueChanged(void* value, int fieldType) override;

  // A box with "Add New" keeps a text that names no item and, when the user
  // leaves it, makes it a new item of the type (first field = the text) and
  // selects its line; a text naming a line apart from letter case selects it.
  // Nothing to take: 0; else the result of the save.
  int takeTypedText();

  // "<Any " type name ">".
  KLVString anyItemLine() const;

  int loadInBackground = 0;
  KLVBackgroundThread loader;
  int withAnyEntry = 0;
  int selectFirst = 0;
  uint32_t listedRecNum = 0xFFFFFFFFu;
  int valueSet = 0;
  KLVString pendingText;
  std::atomic<int> loadDone{1};
  int listPrepared = 0;
  std::mutex listLock;     // lines, listedRecNum, valueSet, pendingText, listPrepared
  std::mutex buttonLock;   // addNewButton
  KLVItemComboBoxButton* addNewButton = nullptr;
  uint32_t itemType;
  KLVModule* module;

  // Called on the loader thread after each item it read, before its line is
  // handed over; lets a test pace the loader. Null in the program.
  static std::function<void(unsigned long recNum)> loaderStepHook;

protected:
  int command(ICommandEvent& event) override;
  bool lostFocus(IControlEvent& event) override;
  void destroy() override;

private:
  int loadQuickList(int withAnyEntry, int selectFirst);
  void backgroundLoadItemList();
  // Empties the list and adds the any-item line when asked.
  void prepareList(int withAny);
  void selectLine(unsigned long index);
  void stopLoader();
};

class KLVItemComboBoxBrowseHandler : public KLVBrowseHandler {
public:
  explicit KLVItemComboBoxBrowseHandler(KLVItemComboBox* combo) { window = combo; }
  int afterSave(KLVRec* record, int how, int wasNew) override;
};
