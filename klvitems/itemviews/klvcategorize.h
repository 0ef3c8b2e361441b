// Filing a record in a folder: the Categorize window lists the folders; Save
// saves the record in its item window and adds an icon that opens it to the
// chosen folder. Records and the new-folder bitmap travel between windows as
// drag items whose name text is "number\1type\1title\1".
#pragma once
#include "idragdrop.h"
#include "idragsource.h"
#include "klvframe.h"
#include "klvstring.h"

class IBitmapControl;
class IMultiCellCanvas;
class IPushButton;
class ISetCanvas;
class KLVHeadingText;
class KLVItemBrowse;
class KLVRec;
class KLVRecContainer;

enum : unsigned long {
  CATEGORIZE_FOLDER_LIST_ID = 5331,
  CATEGORIZE_NEW_FOLDER_BITMAP = 5113,
};

// The items of a drag out of a view window: the record its record window shows.
class KLVRecDragItemProvider : public IDMSourceProvider {
public:
  std::vector<IDMItem> sourceItems(IWindow* viewWindow) override;
  unsigned supportedOperations(const std::vector<IDMItem>& items) override;
};

// The item of a drag of the new-folder bitmap.
class KLVNewFolderItemProvider : public IDMSourceProvider {
public:
  std::vector<IDMItem> sourceItems(IWindow*) override;
  unsigned supportedOperations(const std::vector<IDMItem>& items) override;
};

class KLVCategorizeWindow : public KLVFrameWindow, public ICommandHandler {
public:
  // Result of the modal run: 1 after a save, 2 after Cancel or a failed save.
  KLVCategorizeWindow(unsigned long resourceId, IWindow* owner, KLVRec* record);
  ~KLVCategorizeWindow() override;

  IMultiCellCanvas* canvas;
  ISetCanvas* buttonCanvas;
  ISetCanvas* newFolderCanvas;
  IPushButton* saveButton;
  IPushButton* cancelButton;
  KLVHeadingText* prompt;
  KLVHeadingText* caption1;
  KLVHeadingText* caption2;
  KLVRecContainer* folderList;
  IBitmapControl* newFolderBitmap;
  KLVRec* record;   // the item window's, not owned

protected:
  int command(ICommandEvent& event) override;

private:
  void save();
  KLVRec* folderPrototype_ = nullptr;   // fetches the folders of the plain list
  KLVNewFolderItemProvider newFolderProvider_;
};

// Files the saved record in the folder: one save long, at the head of the
// item window's chain.
class KLVCategorizeHandler : public KLVBrowseHandler {
public:
  KLVCategorizeHandler(IWindow* itemWindow, unsigned long folderNum) : folderRecNum(folderNum) { window = itemWindow; }
  int afterSave(KLVRec* record, int how, int wasNew) override;

  unsigned long folderRecNum;
  int reserved = 0;
};

// A dragged record: its number, its item type and its title.
class KLVRecDragItem {
public:
  explicit KLVRecDragItem(KLVRec* record);
  IDMItem item() const;
  // Copy when the drag is allowed, none otherwise.
  unsigned supportedOperations() const;

  int dragAllowed = 1;
  uint32_t itemNum = 0;
  KLVString text;
};

// The new-folder bitmap's drag item: record 0 of type 5 titled "New Folder".
class KLVNewFolderDragItem {
public:
  KLVNewFolderDragItem();
  IDMItem item() const;
  unsigned supportedOperations() const { return dmCopy; }

  int dragAllowed = 1;
  uint32_t itemNum = 0;
  KLVString text;
};

// "number\1type\1title\1", the name text of a record drag item.
KLVString RecordDragText(unsigned long recNum, unsigned long itemType, const KLVString& title);
// The record number a dropped name text carries (the digits before the first
// \1), 0 when it names none.
unsigned long RecordNumOfDragText(const KLVString& text);
