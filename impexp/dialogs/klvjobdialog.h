// The base of this library's job dialogs.
#pragma once
#include <functional>
#include <memory>
#include "klvframe.h"
#include "klvstring.h"

class IEditHandler;
class KLVEntryField;
class KLVModule;
class KLVStatusWindow;

// A job dialog: OK runs its checks and job under the wait pointer, Cancel
// closes it with 2, Help shows the program's help. The module is the one the
// library was entered with; its job runs for it.
class AImpExpJobDialog : public KLVEntryWindow {
public:
  AImpExpJobDialog(unsigned long id, KLVModule* module, IWindow* owner);
  ~AImpExpJobDialog() override;

protected:
  KLVModule* const module;
  int command(ICommandEvent& event) override;
  // Runs the checks and the job: 1 closes the dialog with 1, 0 keeps it open.
  virtual int process() = 0;
  // The message as an error of the dialog, the focus on the field; 0.
  int refuse(const char* message, IWindow* field);
  // Whether an output file may be written: not there, or the user's answer.
  // With append No keeps the file (the job adds to it); without, the question
  // is overwrite or cancel. keepsFieldNames: Yes keeps the file's first line,
  // the field names the job takes from it.
  int mayWrite(const KLVString& file, IWindow* field, bool append, bool keepsFieldNames = false);
  // The job under a status window with the text; the completion message when
  // it returned 0. The job's result.
  int runJob(const char* statusText, const char* doneText, const std::function<int()>& job);
  // The same for a job that is handed the status window, which shows its
  // progress; a command file run so says how far it is.
  int runJob(const char* statusText, const char* doneText, const std::function<int(KLVStatusWindow&)>& job);
  static KLVString text(KLVEntryField* field);
  // A delimiter field's text as typed, blanks kept; the word "Tab" is a tab.
  static KLVString delimiterText(KLVEntryField* field);
  // The delimiter field shows a tab typed or pasted into it as "Tab".
  void showTabInWords(KLVEntryField* field);
  static bool exists(const KLVString& file);

private:
  std::unique_ptr<IEditHandler> tabInWords_;
};
