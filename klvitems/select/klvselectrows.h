// The rows of item select lists: a record row keeps the texts of its record
// (never the record), a heading row groups records; opening a row opens what it
// stands for. A browse handler brings records saved elsewhere back into a list.
#pragma once
#include <cstdint>
#include "klvframe.h"
#include "klvreccontainer.h"
#include "klvstring.h"

class KLVItemSelectList;
class KLVRec;

// A row of a record container: the record number (0 for a heading) and a
// second value, 1 in the rows of select lists.
class KLVRecCnrObject : public KLVCnrObj {
public:
  KLVRecCnrObject(unsigned long recNum, int32_t value) : KLVCnrObj(recNum), value(value) {}
  // Fills the row's texts from the record.
  virtual void setFromRecord(KLVRec* rec) = 0;
  void refreshFromRec(KLVRec* rec) override { setFromRecord(rec); }
  int32_t value;
};

// At most this many column texts (and columns) a row of a select list has.
constexpr int SELECT_LIST_MAX_COLUMNS = 6;

class KLVSelectListObject : public KLVRecCnrObject {
public:
  // A heading row: record number 0.
  KLVSelectListObject(const KLVString& text, const int& itemType, KLVItemSelectList* list);
  // A record row; the caller keeps the record. A folder row shows folderName
  // (the text of the icon that leads to the folder) when it is not empty.
  KLVSelectListObject(KLVRec* rec, KLVItemSelectList* list, const KLVString& folderName = KLVString());
  ~KLVSelectListObject() override = default;

  // Opens the record, folder or view the row stands for (the container the
  // user opened it in).
  virtual void open(IContainer* container);
  void setFromRecord(KLVRec* rec) override;

  IString columnText(unsigned long n) const override;

  KLVItemSelectList* list;
  KLVString text;
  int itemType = 0;
  KLVString itemTypeText;
  KLVString columnTexts[SELECT_LIST_MAX_COLUMNS];

private:
  void setText(const KLVString& t);
  KLVString folderName_;
};

// Passes every record saved in a window opened from a list to the list.
class KLVRecContainerBrowseHandler : public KLVBrowseHandler {
public:
  explicit KLVRecContainerBrowseHandler(KLVItemSelectList* list);
  int afterSave(KLVRec* record, int how, int wasNew) override;
  IGuard<KLVItemSelectList> list;   // null once the list's window went
};
