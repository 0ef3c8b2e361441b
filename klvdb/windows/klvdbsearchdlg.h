// KLVDbSearchDlg: the base of a dialog that moves a record browse window from
// record to record with its first, next, previous and last buttons, taking
// over the dialog's values (its OK operation) before every move.
#pragma once
#include "klvframe.h"

class KLVDbRec;
class KLVDbSearch;
class KLVRecBrowse;

class KLVDbSearchDlg : public KLVDialog {
public:
  // owner: the record browse window whose record the dialog keeps in step.
  KLVDbSearchDlg(IWindow* owner, const IResourceId& dialog, KLVDbRec* rec, KLVDbSearch* search);
  ~KLVDbSearchDlg() override;

  int save(unsigned int) override { return 0; }
  // Takes the dialog's values over; the derived dialog provides it.
  virtual int ok() = 0;

  KLVDbRec* record;          // not owned
  KLVRecBrowse* browse;      // the owner window
  KLVDbSearch* search;
  int searchSupplied;        // 1: the caller's search, kept; 0: the dialog's own, deleted with it

protected:
  int command(ICommandEvent& event) override;

private:
  int move(unsigned long command);
};
