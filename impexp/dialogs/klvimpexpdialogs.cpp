// The Import/Export Data command and the dialogs of its jobs.
#include "imsgbox.h"
#include "klvimpexpdialogs.h"

#include <fstream>
#include <tuple>
#include <memory>
#include <mutex>
#include "controls.h"
#include "function.h"
#include "idll.h"
#include "ictlevent.h"
#include "ientryfd.h"
#include "ihelp.h"
#include "impexp.h"
#include "ireslib.h"
#include "klvasciifile.h"
#include "klvfieldvalue.h"
#include "klvfile.h"
#include "klvitemsearch.h"
#include "klvmodule.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvwaitpointer.h"
#include "klvstatuswindow.h"
#include "klvtransfer.h"
#include "viewitem.h"

namespace {
// The Process button, Enter in the choice list and the Cancel button arrive as these command ids.
// The choice list also passes cmdStart and cmdCancel on to dismiss() as its result.
enum : unsigned long { cmdStart = 1, cmdCancel = 2, cmdHelp = 1202 };
enum : unsigned long { noSelectionString = 18900 };

// Each of these texts is both the entry shown in the choice list and the key ImportExportData
// compares with to pick a job. Use the constant in both places: a text that matches none of the
// comparisons ends up in RunLibraryChoice as a library name.
const char* const fernwickChoice = "Import Fernwick V1.x Data";
const char* const asciiImport = "Ascii Import";
const char* const asciiExport = "Ascii Export";
const char* const exportDefinitions = "Export Definitions";
const char* const rexxFile = "Process A Rexx File";
const char* const importFromDb = "Import From Another Quorvale Database";
const char* const exportToDb = "Export To Another Quorvale Database";
const char* const actImport = "Import from ACT!";
const char* const goldMineImport = "Import from GoldMine";

// Null when the module, its program or the main window is missing; a dialog opened with the result
// then has no owner.
IWindow* MainWindow(KLVModule* module) {
  KLVProgram* program = module ? module->program : nullptr;
  return program ? program->getMainWindow() : nullptr;
}

// Whether the library is there where the program loads its libraries from.
bool LibraryIsInstalled(const char* name) {
  // Looks for the file and does not load it, so a library that is present but cannot be loaded
  // still counts as installed.
  return KLVFileName(IDynamicLinkLibrary::fileNameFor(name)).doesFileExist() != 0;
}

// Enter or a double-click on the choice list is the Process button.
class ChoiceEnter : public ISelectHandler {
public:
  // Keeps a plain pointer to the dialog. The dialog holds the handler in a member, so the pointer
  // lasts as long as the handler does.
  explicit ChoiceEnter(IWindow* dialog) : dialog_(dialog) {}
protected:
  bool enter(IControlEvent&) override {
    // Posted, not called: command() dismisses the dialog, and that happens after the list has
    // finished with the Enter or double-click that led here.
    dialog_->postEvent(IEvent::command, cmdStart, ICommandEvent::otherSource);
    return true;
  }
private:
  IWindow* dialog_;
};

// A new item type in the export dialog reloads its field names.
class TypeChanged : public ISelectHandler {
public:
  explicit TypeChanged(AAsciiExportDialog* dialog) : dialog_(dialog) {}
protected:
  bool selected(IControlEvent&) override {
    // Calling this for the type already shown costs nothing, because loadFieldNames() returns at
    // once when the type has not changed.
    dialog_->loadFieldNames();
    // False lets the combo box go on with its own handling of the selection.
    return false;
  }
private:
  AAsciiExportDialog* dialog_;
};

// A tab pasted into a delimiter field would show nothing: it shows as the word.
class TabInWords : public IEditHandler {
protected:
  bool edit(IControlEvent& event) override {
    // setText() may raise another edit event, but the field then holds "Tab" and no longer equals
    // a tab character, so the handler does not repeat itself. AImpExpJobDialog::delimiterText
    // turns the word back into the character. The delimiter fields take three characters, just
    // enough for the word.
    if (auto* field = dynamic_cast<IEntryField*>(event.controlWindow()); field && field->text() == "\t")
      field->setText("Tab");
    return false;
  }
};

// The limit is the greatest number of characters the field accepts: 255 for file names and values,
// 3 for delimiters.
KLVEntryField* Field(unsigned long id, IWindow* parent, unsigned long labelId, int limit) {
  return new KLVEntryField(id, parent, labelId, FIELD_TYPE_STRING, 0, limit);
}

KLVCheckBox* Check(unsigned long id, IWindow* parent, bool on) {
  auto* box = new KLVCheckBox(id, parent, 0, 0, 0);
  box->select(on);
  return box;
}

// The number stored with the selected entry, not its place in the list. Nothing selected gives 0,
// which the export dialog reads as any type or any field, so callers cannot tell the two cases
// apart.
int Number(KLVComboBox* combo) {
  unsigned long value = 0;
  if (combo->selection() == IBaseListControl::notFound) return 0;
  combo->getValue(value);
  return static_cast<int>(value);
}

// The job dialog of a choice, run modally and deleted.
void RunJobDialog(AImpExpJobDialog* dialog) { DoEntryWindow(0, dialog); }
}  // namespace

// The library is opened once, on the first call, even when several threads ask together, and stays
// open until the program ends, so the returned reference can be kept. When KLVOOX01 did not load,
// the program's own resources serve instead. The dialogs here take their layouts from this
// library.
const IResourceLibrary& ImpExpResources() {
  static std::once_flag once;
  static std::unique_ptr<IResourceLibrary> own;
  std::call_once(once, [] { own = std::make_unique<IResourceLibrary>("KLVOOX01"); });
  return own->isLoaded() ? *own : IResourceLibrary::user();
}

// The order here is the order on screen. The two database transfers are offered when KLVOOX01 is
// installed and the Fernwick import when KLVOOV01 is; the other six entries are there in any case,
// so the list is never empty.
std::vector<KLVString> ImportExportChoices() {
  std::vector<KLVString> out = {asciiImport, asciiExport, exportDefinitions, rexxFile};
  if (LibraryIsInstalled("KLVOOX01")) {
    out.push_back(importFromDb);
    out.push_back(exportToDb);
  }
  out.push_back(actImport);
  out.push_back(goldMineImport);
  if (LibraryIsInstalled("KLVOOV01")) out.push_back(fernwickChoice);
  return out;
}

// ---- The choice list ----

AImportExportDialog::AImportExportDialog(IWindow* owner, KLVString* choice)
    : KLVEntryWindow(IResourceId(18100, ImpExpResources()), owner, choice, 0, 0),
      list(new KLVListBox(18102, this, 18101, 0, 0, 0, 0, 0, 0, 0)) {
  // The handles count from 1, so the first entry has 1 and the sixth 6. command() goes by the text
  // of the entry and does not read them.
  const std::vector<KLVString> choices = ImportExportChoices();
  for (size_t i = 0; i < choices.size(); ++i) list->addAsLastWithHandle(choices[i].c_str(), i + 1);
  list->select(0);
  // Attached after the first entry is selected, so Enter works as soon as the dialog opens. The
  // handler is kept in a member because the list needs it for as long as the dialog lives.
  enterHandler_ = std::make_unique<ChoiceEnter>(this);
  enterHandler_->handleEventsFor(list);
  *choice = KLVString();
  initialFocusWindow = list;
}

AImportExportDialog::~AImportExportDialog() = default;

int AImportExportDialog::command(ICommandEvent& event) {
  // data is the KLVString the caller gave the constructor. The answer goes there because the
  // dialog is deleted before ImportExportData reads it.
  auto* choice = static_cast<KLVString*>(data);
  switch (event.commandId()) {
    case cmdStart: {
      const unsigned long selected = list->selection();
      if (selected == IBaseListControl::notFound)
        KLVMsg::userMsg(ImpExpResources().loadString(noSelectionString), KLVStyle::failure, this);
      else
        *choice = list->itemText(selected);
      // Reached with or without a selection. Without one the choice is still the empty text set in
      // the constructor, and ImportExportData then starts no job.
      dismiss(cmdStart);
      return 1;
    }
    case cmdCancel:
      *choice = KLVString();
      dismiss(cmdCancel);
      return 1;
    default:
      return KLVEntryWindow::command(event);
  }
}

// ---- The common behaviour of the job dialogs ----

AImpExpJobDialog::AImpExpJobDialog(unsigned long id, KLVModule* module, IWindow* owner)
    : KLVEntryWindow(IResourceId(id, ImpExpResources()), owner, nullptr, 0, 0), module(module) {}

// Runs the process() of the derived dialog. Its result decides what happens next: 0 keeps the
// dialog open so the user can correct the input, anything else closes it.
int AImpExpJobDialog::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case cmdStart: {
      int close = 0;
      {
        // The inner block ends the wait pointer before the dialog is dismissed.
        KLVWaitPointer wait(module ? module->program : nullptr);
        close = process();
      }
      if (close) dismiss(1);
      return 1;
    }
    case cmdCancel:
      dismiss(cmdCancel);
      return 1;
    case cmdHelp: {
      KLVProgram* program = module ? module->program : nullptr;
      // The page on import and export; the general page when it is missing.
      if (IHelpWindow* help = program ? program->getHelpWindow() : nullptr)
        if (!help->showPanel(IString("ImportExportHelp"))) help->showHelp(IHelpWindow::general);
      // The command counts as handled even when there is no program or no help window to show a
      // page.
      return 1;
    }
    default:
      return KLVEntryWindow::command(event);
  }
}

// The result is always 0, so process() can write "return refuse(...)": the message appears, the
// cursor goes to the field at fault and the dialog stays open.
int AImpExpJobDialog::refuse(const char* message, IWindow* field) {
  KLVMsg::userMsg(message, KLVStyle::failure, this);
  if (field) field->setFocus();
  return 0;
}

namespace {
// The file cut back to its first line, with its line end: the field names an
// export without a header file takes from it.
void KeepFirstLine(const KLVString& file) {
  // Read in full before the file is opened again for writing. The inner block closes the input
  // first, since the second opening empties the file.
  std::string first;
  {
    std::ifstream in(file.c_str(), std::ios::binary);
    // Binary mode leaves the carriage return in the line. "Name,Phone\r\nSmith,1" gives
    // "Name,Phone\r", and adding "\n" restores the line end. A file that is just "Name,Phone" ends
    // without one, so "\r\n" is added.
    std::getline(in, first);
    // The export's lines follow on lines of their own.
    first += in.eof() ? "\r\n" : "\n";
  }
  std::ofstream(file.c_str(), std::ios::binary | std::ios::trunc) << first;
}
}  // namespace

// Gives 1 when the job may go ahead and 0 when the dialog should stay open. A file that does not
// exist needs no question. With append the user has three answers: Yes empties the file, No leaves
// it as it is for the job to add to, and Cancel goes back to the field. Without append there is
// just Yes or going back.
int AImpExpJobDialog::mayWrite(const KLVString& file, IWindow* field, bool append, bool keepsFieldNames) {
  if (!exists(file)) return 1;
  if (!append) {
    // The file is replaced by a new database: keeping it is no choice.
    if (KLVMsg::userMsg("The file already exists.  Do you want to overwrite this file?", KLVStyle::question, this) ==
        IMessageBox::yes)
      return 1;
    if (field) field->setFocus();
    return 0;
  }
  switch (KLVMsg::userMsg("The file already exists. Do you want to overwrite this file? Selecting No will add new "
                          "data to the end.",
                          KLVStyle::questionCancel, this)) {
    case IMessageBox::yes:
      // With keepsFieldNames the first line has to survive, because the export is about to read
      // its field names from it. Otherwise the whole file goes.
      if (keepsFieldNames) KeepFirstLine(file);
      else KLVFileName::eraseFile(file.c_str());
      return 1;
    case IMessageBox::no:
      return 1;
    default:
      if (field) field->setFocus();
      return 0;
  }
}

// For jobs that have no use for the status window. The wrapper holds the job by reference, which
// is enough because the other runJob calls it before returning.
int AImpExpJobDialog::runJob(const char* statusText, const char* doneText, const std::function<int()>& job) {
  return runJob(statusText, doneText, [&](KLVStatusWindow&) { return job(); });
}

int AImpExpJobDialog::runJob(const char* statusText, const char* doneText,
                             const std::function<int(KLVStatusWindow&)>& job) {
  int result;
  {
    // The inner block takes the status window down before the closing message appears. Anything a
    // job wants to keep from the window, such as its record counts, must be copied out while the
    // job runs.
    KLVStatusWindow status(this, statusText);
    result = job(status);
  }
  // A job reports success with 0. Any other result shows no message here, and a null doneText
  // leaves the message to the caller, who can then add counts to it.
  if (result == 0 && doneText) KLVMsg::userMsg(doneText, KLVStyle::notice, this);
  return result;
}

// Blanks around the text are dropped, so a field holding nothing but blanks comes back empty and
// fails the callers' checks for a file name.
KLVString AImpExpJobDialog::text(KLVEntryField* field) {
  KLVString value;
  field->getValue(value);
  return value.strip();
}

// Unlike text(), this keeps blanks, since a single blank is a valid delimiter. Just the comparison
// with the word ignores case and surrounding blanks, so "tab" and "TAB" both give a tab character.
KLVString AImpExpJobDialog::delimiterText(KLVEntryField* field) {
  KLVString value;
  field->getValue(value);
  // A blank or a tab is a delimiter; a tab shows as nothing, so it may be typed as a word.
  if (IString::upperCase(IString::stripped(value)) == "TAB") return "\t";
  return value;
}

// One handler is made on first use and serves each field passed in, as it takes the field from the
// event and keeps no state.
void AImpExpJobDialog::showTabInWords(KLVEntryField* field) {
  if (!tabInWords_) tabInWords_ = std::make_unique<TabInWords>();
  tabInWords_->handleEventsFor(field);
}

AImpExpJobDialog::~AImpExpJobDialog() = default;

bool AImpExpJobDialog::exists(const KLVString& file) { return KLVFileName(file).doesFileExist() != 0; }

namespace {
// A shipped command file by name, or the file the user named.
KLVString Shipped(const char* name) { return ShippedCommandFolder() + "/" + name; }

// Whether the file's first line holds more than blanks.
bool BeginsWithText(const KLVString& file) {
  // A missing file, an empty file and a first line of blanks all give false. Binary mode leaves
  // the carriage return in the line, so it is skipped like a blank; otherwise a file starting with
  // an empty "\r\n" line would count as having field names.
  std::ifstream in(file.c_str(), std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return false;
  return line.find_first_not_of(" \r") != std::string::npos;
}
}  // namespace

// ---- Ascii import ----

AAsciiImportDialog::AAsciiImportDialog(KLVModule* module, IWindow* owner)
    : AImpExpJobDialog(10840, module, owner),
      importFile(Field(10842, this, 10841, 255)),
      headerFile(Field(10844, this, 10843, 255)),
      commandFile(Field(10863, this, 10862, 255)),
      delimiter(Field(10846, this, 10845, 3)),
      itemType(new KLVComboBox(10871, this, 10870, 0, 0, 0, 0, 0)) {
  delimiter->setValue(",");
  showTabInWords(delimiter);
  KLVFunctionOptions::loadTypeList(itemType, 0, nullptr);
  if (itemType->count()) itemType->select(0);
  initialFocusWindow = importFile;
}

// Checks come first and each failed one returns 0 through refuse(), leaving the dialog open. Once
// the command file has run the result is 1, so the dialog closes whether or not the import
// succeeded.
int AAsciiImportDialog::process() {
  const KLVString file = text(importFile), header = text(headerFile);
  KLVString command = text(commandFile);
  if (!command.isEmpty()) AddDefaultFileExtension(command, ".cmd");
  if (file.isEmpty()) return refuse("You must enter a valid file name.", importFile);
  if (!exists(file)) return refuse("The import file does not exist.  Enter a valid file name.", importFile);
  if (!header.isEmpty() && !exists(header))
    return refuse("The header file does not exist.  Enter a valid file name.", headerFile);
  if (!command.isEmpty() && !exists(command))
    return refuse("The command file does not exist.  Enter a valid file name.", commandFile);
  // The field was left empty, so the shipped command file is used. It gets its own check because
  // its absence calls for a different message from that for a mistyped name.
  if (command.isEmpty()) {
    command = Shipped("RXASCIN.CMD");
    if (!exists(command))
      return refuse("The default command file 'RXASCIN.CMD' does not exist.  You must reload this file from the "
                    "install disks.",
                    commandFile);
  }
  KLVString delim = delimiterText(delimiter), typeText(IString(Number(itemType)));
  // The argument list takes pointers to changeable strings and header is const, hence the copy.
  // The command file receives the header file, the delimiter and the item type number in this
  // order, and the count of 3 passed below must match. The strings are locals and stay valid
  // because the run ends before process() does.
  KLVString headerArg = header;
  KLVString* args[] = {&headerArg, &delim, &typeText};
  // The column names come from the header file if there is one, otherwise from the import file
  // itself. They are compared before the run, but the user hears of them after a successful
  // import.
  const std::vector<KLVString> leftOut =
      ColumnsWithoutField(header.isEmpty() ? file : header, delim, static_cast<unsigned long>(Number(itemType)));
  const unsigned long expected = DelimitedRecordsOf(file, header, delim);
  // Copied out of the status window inside the job, because the window is gone by the time the
  // closing message is put together.
  unsigned long added = 0, refused = 0;
  if (runJob("Please wait while importing Ascii data....", nullptr, [&](KLVStatusWindow& status) {
        status.expectRecords(expected);
        const int rc = RunKLVCommandFile(module, &status, this, command, file, 3, args, nullptr);
        added = status.recordsAdded;
        refused = status.recordsRefused;
        return rc;
      }) == 0) {
    // Each column that named no field once, then what became of them.
    for (const KLVString& column : leftOut)
      KLVMsg::userMsg(KLVString("The column '") + column + "' names no field of this item type.  Its values were not "
                      "imported.", KLVStyle::notice, this);
    // The file's records that made none (blank lines) were skipped.
    const unsigned long skipped = expected > added + refused ? expected - added - refused : 0;
    // With 10 records in the file, 7 added and 2 refused, this reads "7 records added, 1 skipped,
    // 2 refused". If the command file added more than were counted, the test above gives 0 skipped
    // instead of letting the unsigned subtraction wrap to a huge number.
    KLVString done = KLVString("Done importing ASCII file.  ") + IString(added) + (added == 1 ? " record" : " records") +
                     " added, " + IString(skipped) + " skipped, " + IString(refused) + " refused.";
    if (!leftOut.empty()) done = done + "  Columns that name no field were left out.";
    KLVMsg::userMsg(done, KLVStyle::notice, this);
  }
  return 1;
}

// ---- Ascii export ----

AAsciiExportDialog::AAsciiExportDialog(KLVModule* module, IWindow* owner)
    : AImpExpJobDialog(10820, module, owner),
      itemType(new KLVComboBox(10871, this, 10870, 0, 0, 0, 0, 0)),
      fieldName(new KLVComboBox(10873, this, 10872, 0, 0, 0, 0, 0)),
      searchCommand(new KLVComboBox(10875, this, 10874, 0, 0, 0, 0, 0)),
      value(Field(10877, this, 10876, 255)),
      delimiter(Field(10829, this, 10828, 3)),
      outputFile(Field(10822, this, 10821, 255)),
      headerFile(Field(10824, this, 10823, 255)),
      commandFile(Field(18015, this, 18016, 255)),
      quotes(Check(10826, this, true)),
      headerLine(Check(10827, this, true)) {
  delimiter->setValue(",");
  showTabInWords(delimiter);
  KLVFunctionOptions::loadTypeList(itemType, 1, nullptr);
  // Starts on the Individual type where there is one, otherwise on the first entry.
  const unsigned long individual = itemType->locateText("Individual", true);
  itemType->select(individual != IBaseListControl::notFound ? individual : 0);
  KLVFunctionOptions::loadSearchCommandList(searchCommand, 0, 0);
  if (searchCommand->count()) searchCommand->select(0);
  // Called directly because the selection made above happened before the handler was attached.
  // From here on a change of type refills the list through TypeChanged.
  loadFieldNames();
  typeHandler_ = std::make_unique<TypeChanged>(this);
  typeHandler_->handleEventsFor(itemType);
  initialFocusWindow = itemType;
}

AAsciiExportDialog::~AAsciiExportDialog() = default;

void AAsciiExportDialog::loadFieldNames() {
  const unsigned long type = static_cast<unsigned long>(Number(itemType));
  // Choosing the same type again keeps the list and the field the user had picked.
  if (type == shownType_) return;
  shownType_ = type;
  // Must be emptied together with the list: the handles of sub-record entries are positions in
  // this vector, and old entries would shift them.
  subFields_.clear();
  // "<Any Field>" alone, then the fields by the column names an export writes
  // and an import reads: an array field by each field of its first sub-record.
  KLVFunctionOptions::loadFieldNameList(fieldName, 0, 1, 0, 0, 0, 0);
  // Type 0, any type, has no definition, so the list then offers just "<Any Field>" and "<Record
  // Number>".
  if (KLVRecDef* def = type ? KLVRecDef::getItemDef(type, 0) : nullptr) {
    for (int n = 1; n <= def->fieldList.numItems; ++n) {
      const auto* field = def->fieldList.field(n);
      // A deleted field is passed over but still counted in n, so the handles of the fields after
      // it remain their true positions in the definition.
      if (field->markedForDeletion) continue;
      // For an array field, value holds the type number of its sub-records.
      KLVRecDef* subDef = field->type == FIELD_TYPE_ARRAY ? KLVRecDef::getItemDef(field->value, 1) : nullptr;
      if (!subDef) {
        // An ordinary field is entered with its position as handle. An array whose sub-record
        // definition cannot be found gets no entry at all.
        if (field->type != FIELD_TYPE_ARRAY) fieldName->addAsLastWithHandle(field->name.c_str(), static_cast<unsigned long>(n));
        continue;
      }
      for (int m = 1; m <= subDef->fieldList.numItems; ++m) {
        const auto* sub = subDef->fieldList.field(m);
        // Arrays inside sub-records are left out, so the names go one level deep.
        if (sub->markedForDeletion || sub->type == FIELD_TYPE_ARRAY) continue;
        // A field "Phones" holding sub-records of type "Phone" with a field "Number" becomes
        // "Phones.Phone 1.Number".
        const KLVString column = field->name + "." + subDef->typeName + " 1." + sub->name;
        // The pair is the sub-record type and the field's position in it. It is added before the
        // handle is worked out, so size() - 1 is its index: the first pair gets subFieldHandle,
        // the third subFieldHandle + 2. process() subtracts subFieldHandle to find the pair again.
        subFields_.push_back({field->value, static_cast<unsigned long>(m)});
        fieldName->addAsLastWithHandle(column.c_str(), subFieldHandle + subFields_.size() - 1);
      }
    }
  }
  fieldName->addAsLastWithHandle("<Record Number>", RECNUM_FIELDNUM);
  if (fieldName->count()) fieldName->select(0);
}

int AAsciiExportDialog::command(ICommandEvent& event) { return AImpExpJobDialog::command(event); }

int AAsciiExportDialog::process() {
  const unsigned long type = static_cast<unsigned long>(Number(itemType));
  if (type == 0 &&
      KLVMsg::userMsg("By selecting <Any Type> you have asked to export all records in the program. This includes "
                      "definitions, reports, and data from all modules.  Normally you should select only one type "
                      "of record to export.  Do you want to proceed?",
                      KLVStyle::question, this) != IMessageBox::yes)
    return 0;
  // A handle of subFieldHandle + 2 is replaced by the type and field number in subFields_[2]. The
  // test against the size leaves alone any larger number that is no sub-record entry. For an
  // ordinary field the type to match stays the item type itself.
  unsigned long field = static_cast<unsigned long>(Number(fieldName)), fieldType = type;
  // A sub-record's field is a condition on the sub-records of its array.
  if (field >= subFieldHandle && field - subFieldHandle < subFields_.size())
    std::tie(fieldType, field) = subFields_[field - subFieldHandle];
  const int cmd = Number(searchCommand);
  // The typed value is converted by the rules of the field it is compared with, so this has to
  // come after a sub-record's handle has been resolved.
  KLVString internal = GetInternalValueFromDisplayString(fieldType, static_cast<int>(field), text(value), cmd);
  // The search still runs over the chosen item type; just the condition may refer to a sub-record
  // type. This function owns the search and lends it to the run, which ends before the search is
  // deleted.
  auto search = std::make_unique<KLVItemSearch>(0, type, "", nullptr, 0);
  search->addFieldMatch(fieldType, field, cmd, internal, 0);

  const KLVString file = text(outputFile), header = text(headerFile);
  KLVString command = text(commandFile);
  if (!command.isEmpty()) AddDefaultFileExtension(command, ".cmd");
  if (file.isEmpty()) return refuse("You must enter a valid file name.", outputFile);
  // The shipped export takes the field names from the output file's first line
  // when no header file is named: without them every line would be empty. Asked
  // before the question that may erase the file.
  const bool namesFromFile = command.isEmpty() && header.isEmpty();
  if (namesFromFile && !BeginsWithText(file))
    return refuse("There are no field names to export.  Enter a header file whose first line lists the fields, "
                  "or an output file that begins with them.",
                  headerFile);
  // namesFromFile makes a Yes keep the first line, which the shipped export needs for its field
  // names. With a header file or the user's own command file the output file is erased whole.
  if (!mayWrite(file, outputFile, true, namesFromFile)) return 0;
  if (!header.isEmpty() && !exists(header))
    return refuse("The header file does not exist.  Enter a valid file name.", headerFile);
  if (!command.isEmpty() && !exists(command))
    return refuse("The command file does not exist.  Enter a valid file name.", commandFile);
  if (command.isEmpty()) {
    command = Shipped("RXASCOUT.CMD");
    if (!exists(command))
      return refuse("The default command file 'RXASCOUT.CMD' does not exist.  You must reload this file from the "
                    "install disks.",
                    commandFile);
  }
  KLVString headerArg = header, delim = delimiterText(delimiter);
  // The check boxes travel as words, and a box that is off as an empty text, so the command file
  // gets four arguments in fixed places either way.
  KLVString quoteArg = quotes->isSelected() ? "QuoteFields" : "";
  KLVString lineArg = headerLine->isSelected() ? "AddHeaderLine" : "";
  KLVString* args[] = {&headerArg, &delim, &quoteArg, &lineArg};
  runJob("Please wait while exporting to Ascii format....", "Done exporting to ASCII file.",
         [&](KLVStatusWindow& status) {
           return RunKLVCommandFile(module, &status, this, command, file, 4, args, search.get());
         });
  // The result of the run is not looked at: the dialog closes after a failed export too, and the
  // "Done" message appears just for a result of 0.
  return 1;
}

// ---- A command file ----

ARexxFileDialog::ARexxFileDialog(KLVModule* module, IWindow* owner)
    : AImpExpJobDialog(18032, module, owner),
      rexxFile(Field(18015, this, 18016, 255)),
      ioFile(Field(18011, this, 18012, 255)) {
  initialFocusWindow = rexxFile;
}

int ARexxFileDialog::process() {
  KLVString file = text(rexxFile);
  if (file.isEmpty()) return refuse("You must enter a valid Rexx file name.", rexxFile);
  AddDefaultFileExtension(file, ".cmd");
  if (!exists(file)) return refuse("The Rexx file doesn't exist.  You must enter a valid Rexx file name.", rexxFile);
  // This file is optional and its existence is not checked. An empty name is passed on as it is,
  // without an extension.
  KLVString io = text(ioFile);
  if (!io.isEmpty()) AddDefaultFileExtension(io, ".db");
  // Another try stays possible after a run that failed.
  return runJob("Please wait while processing....", "Done processing.",
                [&](KLVStatusWindow& status) {
                  return RunKLVCommandFile(module, &status, this, file, io, 0, nullptr, nullptr);
                }) == 0;
}

// ---- GoldMine and ACT! ----

AGoldMineImportDialog::AGoldMineImportDialog(KLVModule* module, IWindow* owner)
    : AImpExpJobDialog(18031, module, owner), dataFile(Field(10842, this, 10841, 255)) {
  initialFocusWindow = dataFile;
}

int AGoldMineImportDialog::process() {
  const KLVString file = text(dataFile);
  if (file.isEmpty()) return refuse("You must enter a valid file name.", dataFile);
  if (!exists(file)) return refuse("The import file does not exist.  Enter a valid file name.", dataFile);
  // Checked after the data file, so a mistyped name is reported first. The dialog has no field for
  // the command file, so the cursor goes to the data file.
  const KLVString command = Shipped("RXGMIN.CMD");
  if (!exists(command))
    return refuse("The command file 'RXGMIN.CMD' does not exist.  You must reload this file from the install disks.",
                  dataFile);
  runJob("Please wait while importing GoldMine data....", "Done importing from GoldMine.",
         [&](KLVStatusWindow& status) {
           return RunKLVCommandFile(module, &status, this, command, file, 0, nullptr, nullptr);
         });
  return 1;
}

AActImportDialog::AActImportDialog(KLVModule* module, IWindow* owner)
    : AImpExpJobDialog(18030, module, owner),
      simpleFile(Field(10842, this, 10841, 255)),
      multilineFile(Field(10844, this, 10843, 255)) {
  initialFocusWindow = simpleFile;
}

int AActImportDialog::process() {
  const KLVString file = text(simpleFile);
  // Optional: an empty name skips the check but is still passed, so the command file gets one
  // argument in either case.
  KLVString multiline = text(multilineFile);
  if (file.isEmpty()) return refuse("You must enter a valid file name.", simpleFile);
  if (!exists(file)) return refuse("The import file does not exist.  Enter a valid file name.", simpleFile);
  if (!multiline.isEmpty() && !exists(multiline))
    return refuse("The multiline import file does not exist.  Enter a valid file name.", multilineFile);
  const KLVString command = Shipped("RXACTIN.CMD");
  if (!exists(command))
    return refuse("The command file 'RXACTIN.CMD' does not exist.  You must reload this file from the install disks.",
                  simpleFile);
  KLVString* args[] = {&multiline};
  runJob("Please wait while importing ACT! data....", "Done importing from ACT!.",
         [&](KLVStatusWindow& status) {
           return RunKLVCommandFile(module, &status, this, command, file, 1, args, nullptr);
         });
  return 1;
}

// ---- Transfer between item databases ----

namespace {
// The completion of a transfer, with the references it could not carry over.
KLVString TransferDoneText(const char* done, unsigned long dropped) {
  // None dropped leaves the text as it came, one uses the singular sentence, and 5 adds "  5 links
  // to records that were not copied were dropped."
  KLVString text(done);
  if (dropped == 1) text += "  1 link to a record that was not copied was dropped.";
  else if (dropped) text += KLVString("  ") + IString(dropped) + " links to records that were not copied were dropped.";
  return text;
}
}  // namespace

AImportFromDbDialog::AImportFromDbDialog(KLVModule* module, IWindow* owner)
    : AImpExpJobDialog(18000, module, owner),
      file(Field(18011, this, 18012, 255)),
      definitions(Check(18009, this, true)),
      views(Check(18013, this, true)),
      records(Check(18014, this, false)),
      icons(Check(18008, this, true)) {
  initialFocusWindow = file;
}

int AImportFromDbDialog::process() {
  KLVString name = text(file);
  if (name.isEmpty()) return refuse("You must enter a valid file name.", file);
  AddDefaultFileExtension(name, ".db");
  if (!exists(name)) return refuse("The import file does not exist.  Enter a valid file name.", file);
  unsigned long dropped = 0;
  // The job takes no status window, which selects the runJob overload for plain functions. The
  // null text leaves the closing message to this function, as the number of dropped links is known
  // after the transfer.
  if (runJob("Please wait while importing data....", nullptr, [&] {
        return ImportFromDbFile(module, name, 0, icons->isSelected(), definitions->isSelected(), views->isSelected(),
                                records->isSelected(), &dropped);
      }) == 0)
    KLVMsg::userMsg(TransferDoneText("Done importing data.", dropped), KLVStyle::notice, this);
  return 1;
}

AExportToDbDialog::AExportToDbDialog(KLVModule* module, IWindow* owner)
    : AImpExpJobDialog(18001, module, owner),
      definition(new KLVComboBox(18003, this, 18002, 0, 0, 0, 0, 0)),
      file(Field(18011, this, 18004, 255)),
      exportDefinition(Check(18005, this, true)),
      views(Check(18006, this, true)),
      records(Check(18007, this, false)) {
  KLVFunctionOptions::loadTypeList(definition, 1, nullptr);
  initialFocusWindow = definition;
}

int AExportToDbDialog::process() {
  KLVString name = text(file);
  if (name.isEmpty()) return refuse("You must enter a valid file name.", file);
  AddDefaultFileExtension(name, ".db");
  // The question about overwriting is asked for the name with .db as its extension, whatever was
  // typed, while the export is handed the name from the field.
  KLVString target = name;
  ReplaceFileExtension(target, ".db");
  // The export copies the required database over the file: keeping it is no choice.
  if (!mayWrite(target, file, false)) return 0;
  unsigned long dropped = 0;
  if (runJob("Please wait while exporting data....", nullptr, [&] {
        return ExportToDbFile(module, name, Number(definition), exportDefinition->isSelected(), views->isSelected(),
                              records->isSelected(), &dropped);
      }) == 0)
    KLVMsg::userMsg(TransferDoneText("Done exporting data.", dropped), KLVStyle::notice, this);
  return 1;
}

// ---- The entries ----

namespace {
// Views are read unlinked while an entry runs.
class EntryScope {
public:
  // Held by ImportExportData for its whole run, so the flag is cleared on each way out, an empty
  // choice included. The destructor sets 0 and does not restore an earlier value, so two scopes
  // must not be nested.
  EntryScope() { AItemViewItem::disableAutoLink = 1; }
  ~EntryScope() { AItemViewItem::disableAutoLink = 0; }
};

// The text names an import/export library: any extension cut off.
int RunLibraryChoice(KLVModule* module, const KLVString& choice) {
  KLVString name = choice == fernwickChoice ? KLVString("KLVOOV01") : choice;
  // Positions count from 1 and 0 means no dot. For "ABC.DLL" the dot is at 4, and subString(1, 3)
  // leaves "ABC".
  if (size_t dot = name.indexOf('.')) name = name.subString(1, dot - 1);
  // The function is asked for by its mangled C++ name, which stands for a ConvertData taking a
  // KLVModule pointer. The spelling must match the library's export exactly.
  return KLVModule::callFunction(MainWindow(module), name, "ConvertData__FP9KLVModule");
}
}  // namespace

int ImportExportData(KLVModule* module) {
  EntryScope scope;
  // Declared here because the dialog writes its answer through the pointer and is deleted when
  // DoEntryWindow is done. Empty means cancelled or nothing selected.
  KLVString choice;
  DoEntryWindow(0, new AImportExportDialog(MainWindow(module), &choice));
  if (choice.isEmpty()) return 0;
  IWindow* owner = MainWindow(module);
  if (choice == asciiImport) RunJobDialog(new AAsciiImportDialog(module, owner));
  else if (choice == asciiExport) RunJobDialog(new AAsciiExportDialog(module, owner));
  else if (choice == exportDefinitions) RunExportDefinitionsDialog(module, owner);
  else if (choice == rexxFile) RunJobDialog(new ARexxFileDialog(module, owner));
  else if (choice == importFromDb) ImportFromKLVDb(module);
  else if (choice == exportToDb) ExportToKLVDb(module);
  else if (choice == actImport) RunJobDialog(new AActImportDialog(module, owner));
  else if (choice == goldMineImport) RunJobDialog(new AGoldMineImportDialog(module, owner));
  else RunLibraryChoice(module, choice);
  // Gives 0 whatever the job returned; the dialogs tell the user about the outcome themselves.
  return 0;
}

// Opens the import dialog directly, so it can also be called without the choice list. The 0 says
// nothing about whether data was imported.
int ImportFromKLVDb(KLVModule* module) {
  RunJobDialog(new AImportFromDbDialog(module, MainWindow(module)));
  return 0;
}

// The counterpart for exports, with the same fixed result.
int ExportToKLVDb(KLVModule* module) {
  RunJobDialog(new AExportToDbDialog(module, MainWindow(module)));
  return 0;
}
