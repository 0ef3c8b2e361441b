// The options window.
#include "imsgbox.h"
#include "klvoptionswindow.h"
#include "ibuttons.h"
#include "iguicolor.h"
#include "ihelp.h"
#include "klvfieldinfo.h"
#include "imcanvas.h"
#include "inotebook.h"
#include "klvmainoptions.h"
#include "klvmainprogram.h"
#include "klvprog.h"
#include "klvwinsvc.h"
#include "print.h"

namespace {

enum : unsigned long {
  cmdSave = 1,
  cmdCancel = 2,
  cmdHelpButton = 1202,
  cmdGeneralHelp = 1302,
  cmdToolBarHelp = 1404,
  notebookId = 14379,
  buttonCanvasId = 14388,
  generalPageId = 14378,
  preferencesPageId = 14380,
  printerBoxId = 14367,
  printerLabelId = 14366,
  experienceBoxId = 14368,
  experienceLabelId = 14369,
  directoryFieldId = 14372,
  modemPortBoxId = 14385,
  modemPortLabelId = 14384,
  modemPrefixFieldId = 14387,
  autoSaveBoxId = 14389,
  changedQuestion = 1132,
};

// The chosen position is what gets saved as ExperienceLevel, so reordering these entries would
// change the meaning of saved settings. The diagnostics dialog compares the same setting with 4,
// the place of "Support Technician" counted from one.
const char* const kExperienceLevels[] = {"Beginner", "Intermediate", "Advanced", "Support Technician"};
// Unlike the experience level, the port is saved as its text: choosing the third entry stores
// "COM2". Renaming an entry would leave saved settings without a match.
const char* const kModemPorts[] = {"NONE", "COM1", "COM2", "COM3", "COM4"};

// Null while there is no MainProgram, and possibly null with one, so each caller tests the result
// before using it.
AMainOptions* Options() { return MainProgram ? static_cast<AMainOptions*>(MainProgram->getOptions()) : nullptr; }

IWindow* Owner() { return MainProgram ? MainProgram->getOwnerWindow() : nullptr; }

KLVString Text(KLVEntryField* field) {
  KLVString text;
  field->getValue(text);
  return text;
}

KLVString Text(KLVComboBox* box) {
  KLVString text;
  box->getValue(text);
  return text;
}

int Position(KLVComboBox* box) {
  int value = 0;
  box->getValue(value);
  return value;
}

void GeneralHelp() {
  IHelpWindow* help = MainProgram ? MainProgram->getHelpWindow() : nullptr;
  if (help) help->showHelp(IHelpWindow::general);
}

// The canvas is the button's parent and lays it out; owner is the window that receives its
// command, here the options window with its command().
IPushButton* MakeButton(unsigned long id, ISetCanvas* canvas, IWindow* owner, const char* text) {
  auto* button = new IPushButton(id, canvas, owner);
  button->setText(text);
  button->setAutoDeleteObject(true);
  return button;
}

}  // namespace

// The second parameter is ignored: the desktop is the parent and the program's owner window the
// owner. The default placing and centering are turned off because the constructor centers the
// window itself, once its contents are built.
AOptionsWindow::AOptionsWindow(unsigned long id, IWindow*)
    : KLVDialog(IResourceId(id), IWindow::desktopWindow(), Owner(), IRectangle(),
                IFrameWindow::defaultStyle() & ~IFrameWindow::shellPosition & ~IFrameWindow::maximizeButton, "Options",
                KLVWIN_HELP_BUTTON | KLVWIN_NO_CENTER, 0) {
  // The object is deleted along with its window, which OpenOptionsWindow relies on, as it keeps no
  // pointer.
  setAutoDeleteObject(true);
  AcceleratorTableControl(0, 46, this, static_cast<unsigned short>(id));

  canvas = new IMultiCellCanvas(IFrameWindow::clientId, this, this);
  canvas->setAutoDeleteObject(true);
  canvas->setBackgroundColor(IGUIColor(IGUIColor::dialogBgnd));
  // Columns 1 and 3 and rows 1 and 4 are empty margins of 8; the notebook stands in column 2, row
  // 2, with the buttons below it in row 3.
  canvas->setColumnWidth(1, 8).setColumnWidth(3, 8).setRowHeight(1, 8).setRowHeight(4, 8);
  notebook = new INotebook(notebookId, canvas, canvas);
  notebook->setAutoDeleteObject(true);
  buttonCanvas = new ISetCanvas(buttonCanvasId, canvas, canvas);
  buttonCanvas->setAutoDeleteObject(true);
  canvas->addToCell(notebook, 2, 2).addToCell(buttonCanvas, 2, 3);
  saveButton = MakeButton(cmdSave, buttonCanvas, this, "~Save");
  cancelButton = MakeButton(cmdCancel, buttonCanvas, this, "~Cancel");
  helpButton = MakeButton(cmdHelpButton, buttonCanvas, this, "~Help");

  generalPage = new IFrameWindow(IResourceId(generalPageId), notebook, notebook);
  generalPage->setAutoDeleteObject(true);
  preferencesPage = new IFrameWindow(IResourceId(preferencesPageId), notebook, notebook);
  preferencesPage->setAutoDeleteObject(true);
  notebook->addLastPage(generalPage, "~General");
  notebook->addLastPage(preferencesPage, "~Preferences");
  // Both tabs get one size, measured from the two labels in a single string plus 6 each way: a
  // text of 120 by 16 gives tabs of 126 by 22. This string has to follow when a label changes.
  ISize tab = KLVWindow::getTextSize(notebook, "General_ Preferences_");
  notebook->setMajorTabSize(ISize(tab.width() + 6, tab.height() + 6));
  notebook->setPageBackgroundColor(IGUIColor(IGUIColor::dialogBgnd));
  notebook->setMajorTabBackgroundColor(IGUIColor(IGUIColor::dialogBgnd));

  KLVPrinter* printer = MainProgram ? MainProgram->getDefaultPrinter() : nullptr;
  // Only a printer made here goes into ownPrinter_, which the destructor deletes; the program's
  // default printer is used but not owned.
  if (!printer) printer = ownPrinter_ = new KLVPrinter(nullptr, nullptr, 0);
  printerBox = new KLVPrinterComboBox(printer, printerBoxId, generalPage, printerLabelId, KLVLIST_KIND_COMBO_POSITION);
  experienceBox = new KLVComboBox(experienceBoxId, generalPage, experienceLabelId, KLVLIST_KIND_COMBO_POSITION, 0, 0, 0, 0);
  experienceBox->listOnly = 1;
  directoryField = new KLVEntryField(directoryFieldId, generalPage, 0, FIELD_TYPE_STRING, 0, 255);
  reminderGroup = new KLVRadioButtonGroup(14374, generalPage, 14375, 14376, 14377, 0);
  modemPortBox = new KLVComboBox(modemPortBoxId, generalPage, modemPortLabelId, KLVLIST_KIND_COMBO_POSITION, 0, 0, 0, 0);
  modemPortBox->listOnly = 1;
  modemPrefixField = new KLVEntryField(modemPrefixFieldId, generalPage, 0, FIELD_TYPE_STRING, 0, 256);
  dateGroup = new KLVRadioButtonGroup(14362, preferencesPage, 14363, 14364, 14401, 0);
  yearGroup = new KLVRadioButtonGroup(14402, preferencesPage, 14403, 14404, 0, 0);
  autoSaveBox = new KLVCheckBox(autoSaveBoxId, preferencesPage, 0, 0, 0);

  // The lists are filled before showSettings() runs, as it selects entries that must already be
  // there.
  experienceBox->removeAll();
  for (const char* level : kExperienceLevels) experienceBox->addAsLast(level);
  modemPortBox->removeAll();
  for (const char* port : kModemPorts) modemPortBox->addAsLast(port);
  // Without options the window still opens, but no saved values are shown and storeSettings() does
  // nothing.
  if (AMainOptions* options = Options()) {
    printer->loadPrinterList(printerBox->handle(), options->DefaultPrinter.c_str(), KLVPRT_KEEP_UNSELECTED);
    showSettings(*options);
  }

  // The handler is attached to the notebook, so destroy() has to detach it while the notebook
  // still exists.
  mnemonicHandler.startHandling(notebook, this, nullptr, 0);
  canvas->sizeTo(canvas->minimumSize());
  setClient(canvas);
  KLVWindow::centerWindow(this);
  show();
  activate();
  // The tool bar's help button comes first in the tab order; the window
  // starts at its first field.
  printerBox->setFocus();
}

AOptionsWindow::~AOptionsWindow() { delete ownPrinter_; }

void AOptionsWindow::destroy() {
  // Before the notebook goes with the window's children.
  mnemonicHandler.stopHandlingEventsFor(notebook);
  KLVDialog::destroy();
}

// This method, storeSettings() and hasChanged() cover the same settings. A new one belongs in all
// three, or it would be shown but not saved, or lost on Cancel without a question.
void AOptionsWindow::showSettings(AMainOptions& options) {
  experienceBox->setValue(static_cast<int>(options.ExperienceLevel.value));
  directoryField->setValue(options.BackupDirectory);
  reminderGroup->setValue(options.BackupReminderFrequency.value);
  modemPortBox->setValue(options.DefaultModemPort);
  modemPrefixField->setValue(options.DefaultModemPrefix);
  dateGroup->setValue(options.DateFormat.value);
  yearGroup->setValue(options.YearFormat.value);
  autoSaveBox->select(options.AutoSave.value != 0);
}

// An empty box means no printer was picked, so the saved name stands. That way an empty list
// neither wipes the setting nor makes hasChanged() report a change.
KLVString AOptionsWindow::chosenPrinter(const AMainOptions& options) {
  KLVString name;
  printerBox->getValue(name);
  return name.isEmpty() ? options.DefaultPrinter : name;
}

void AOptionsWindow::storeSettings() {
  AMainOptions* options = Options();
  if (!options) return;
  // Taken before the next line overwrites the setting, as it is needed to tell whether the printer
  // changed.
  const KLVString printerBefore = options->DefaultPrinter;
  options->DefaultPrinter = chosenPrinter(*options);
  // The printer of the Reports icons is the chosen one from now on, not from the next start.
  KLVPrinter* printer = MainProgram ? MainProgram->getDefaultPrinter() : nullptr;
  // setPrinter is called only for a new, nonempty name; saving with the printer untouched leaves
  // the printer object alone.
  if (printer && !options->DefaultPrinter.isEmpty() && options->DefaultPrinter != printerBefore)
    printer->setPrinter(options->DefaultPrinter.c_str(), nullptr, 0, 0);
  options->ExperienceLevel.value = Position(experienceBox);
  options->BackupDirectory = Text(directoryField);
  options->DefaultModemPort = Text(modemPortBox);
  options->DefaultModemPrefix = Text(modemPrefixField);
  options->BackupReminderFrequency.value = reminderGroup->getValue();
  options->DateFormat.value = dateGroup->getValue();
  options->YearFormat.value = yearGroup->getValue();
  options->AutoSave.value = autoSaveBox->isSelected() ? 1 : 0;
  // All fields are set by now: the running program takes the new values first, then they are
  // written to the profile.
  ApplyOptions(MainProgram, *options);
  options->saveProfile();
}

// Compares the controls with the stored options, not with a record of edits, so a value changed
// and then changed back is no change. Without options it returns false and Cancel closes at once.
bool AOptionsWindow::hasChanged() {
  AMainOptions* options = Options();
  if (!options) return false;
  return chosenPrinter(*options) != options->DefaultPrinter ||
         Position(experienceBox) != options->ExperienceLevel.value || Text(directoryField) != options->BackupDirectory ||
         reminderGroup->getValue() != options->BackupReminderFrequency.value ||
         Text(modemPortBox) != options->DefaultModemPort || Text(modemPrefixField) != options->DefaultModemPrefix ||
         dateGroup->getValue() != options->DateFormat.value || yearGroup->getValue() != options->YearFormat.value ||
         (autoSaveBox->isSelected() ? 1 : 0) != options->AutoSave.value;
}

int AOptionsWindow::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case cmdSave:
      storeSettings();
      close();
      return 1;
    case cmdCancel:
      // Unchanged settings close without a question. Otherwise Yes stores and closes, No closes
      // and drops the edits, and Cancel returns to the window with the edits still in its fields.
      if (hasChanged()) {
        switch (KLVMsg::userMsg(changedQuestion, KLVStyle::questionCancel, this)) {
          case IMessageBox::cancel:
            return 0;
          case IMessageBox::yes:
            storeSettings();
            break;
          default:
            break;
        }
      }
      close();
      return 1;
    // The help button, the general help command and the tool bar's help button all lead to the
    // same general help; without a help window they do nothing but still count as handled.
    case cmdHelpButton:
    case cmdGeneralHelp:
    case cmdToolBarHelp:
      GeneralHelp();
      return 1;
    default:
      return KLVDialog::command(event);
  }
}

// Returns 0 for every system command without passing it to the base class.
int AOptionsWindow::systemCommand(ICommandEvent&) { return 0; }

// Returns as soon as the window is shown; the constructor does all the work, including the
// showing.
int OpenOptionsWindow() {
  new AOptionsWindow(OPTIONS_WINDOW_ID, nullptr);
  return 0;
}
