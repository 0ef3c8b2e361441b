// Index diagnostics of the item database: a modal dialog chooses the level;
// the work runs on a thread of its own while a modal progress window offers
// to abort it. Every level checks that each index can be read from end to end
// and rebuilds the ones that cannot; level 2 rebuilds every index; "Verify
// Indexes" (support technicians) compares the indexes with the records.
#pragma once
#include <atomic>
#include "controls.h"
#include "klvframe.h"

class KLVDb;
class KLVRec;
class ADiagnosticsProgress;

enum : unsigned long { DIAGNOSTICS_DIALOG_ID = 14390, DIAGNOSTICS_PROGRESS_ID = 14400 };
enum : int { RC_DIAGNOSTICS_ABORTED = 10015 };

class ADiagnosticsDialog : public KLVEntryWindow {
public:
  ADiagnosticsDialog(unsigned long id, IWindow* owner, void* data);
  // The OK button: 0 closes the dialog, anything else keeps it open.
  int runDiagnostics();
  int save(unsigned int) override { return runDiagnostics(); }

  ADiagnosticsProgress* progress = nullptr;
  std::atomic<int> aborted{0};
  std::atomic<int> running{0};
  std::atomic<int> result{0};
  KLVRadioButtonGroup* levelGroup;
  KLVCheckBox* verifyBox;
  int level = 1;
  int verify = 0;   // the box as it was at OK (the work thread reads no window)

private:
  // The work thread's body.
  void work();
  int workSteps();
};

class ADiagnosticsProgress : public KLVEntryWindow {
public:
  ADiagnosticsProgress(IWindow* owner, unsigned long id, ADiagnosticsDialog* dialog);
  int save(unsigned int) override { return 0; }

  ADiagnosticsDialog* dialog;
  KLVLabelText* text;

protected:
  int command(ICommandEvent& event) override;
};

// Opens the diagnostics dialog modally. 0.
int RunDiagnosticsDialog(IWindow* owner);

// The indexes of the table (not its quick lists) whose files cannot be walked
// from the first entry to the last: each is flagged for rebuilding. The number
// found. The caller keeps writers out.
int FlagUnreadableIndexes(KLVDb* db);
