// The library's entry: the path dialog of the Fernwick import and the driver
// that runs the conversions on the data set.
#pragma once
#include "klvframe.h"
#include "klvstring.h"

class KLVEntryField;
class KLVModule;

enum : unsigned long {
  FW_IMPORT_DIALOG = 18300,
  FW_IMPORT_PATH_LABEL = 18304,
  FW_IMPORT_PATH = 18305,
};

// The only entry: shows the path dialog, which runs the import; always 0.
extern "C" __attribute__((visibility("default"))) int ConvertData(KLVModule* module)
    __asm__("ConvertData__FP9KLVModule");

// Opens the data set on path, converts codes, action types, file types and
// contacts, and closes it: 0, or the data set's positive result when nothing
// was converted.
int ConvertFwData(KLVModule* module, KLVString path);

class AFwConvertDialog : public KLVEntryWindow {
public:
  AFwConvertDialog(unsigned long id, IWindow* owner);
  // The dialog holds no record: nothing to save.
  int save(unsigned int) override { return 0; }

  KLVEntryField* entryField;
  KLVString path;

protected:
  // OK checks the path and runs the import; Cancel closes; 1202 shows help.
  int command(ICommandEvent& event) override;

private:
  int refuse(const char* message);
};
