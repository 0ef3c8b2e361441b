// The options window: a modeless frame with a two-page notebook in which the
// user edits the program's settings; Save stores and applies them, Cancel
// asks before it throws changes away.
#pragma once
#include "controls.h"
#include "klvframe.h"
#include "klvhandlers.h"
#include "klvprintcombo.h"

class IMultiCellCanvas;
class ISetCanvas;
class IPushButton;
class INotebook;
class KLVPrinter;
class KLVPrinterComboBox;
class AMainOptions;

enum : unsigned long { OPTIONS_WINDOW_ID = 14360 };

class AOptionsWindow : public KLVDialog {
public:
  // Builds and shows the window; it deletes itself when it closes.
  AOptionsWindow(unsigned long id, IWindow* unused);
  ~AOptionsWindow() override;

  // The controls into the options, applied at once and saved.
  void storeSettings();
  // Whether a control shows another value than the options hold.
  bool hasChanged();

  IMultiCellCanvas* canvas;
  INotebook* notebook;
  ISetCanvas* buttonCanvas;
  IPushButton* saveButton;
  IPushButton* cancelButton;
  IPushButton* helpButton;
  IFrameWindow* generalPage;
  IFrameWindow* preferencesPage;
  KLVPrinterComboBox* printerBox;
  KLVComboBox* experienceBox;
  KLVEntryField* directoryField;
  KLVRadioButtonGroup* reminderGroup;
  KLVComboBox* modemPortBox;
  KLVEntryField* modemPrefixField;
  KLVRadioButtonGroup* dateGroup;
  KLVRadioButtonGroup* yearGroup;
  KLVCheckBox* autoSaveBox;
  KLVMnemonicKeyHandler mnemonicHandler;

protected:
  int command(ICommandEvent& event) override;
  int systemCommand(ICommandEvent& event) override;
  void destroy() override;

private:
  void showSettings(AMainOptions& options);
  // The printer box's queue name; with no row chosen (the stored printer is
  // not among the queues now) the stored name stands.
  KLVString chosenPrinter(const AMainOptions& options);

  KLVPrinter* ownPrinter_ = nullptr;   // when the program has no default printer
};

// Opens a new options window without waiting. 0.
int OpenOptionsWindow();
