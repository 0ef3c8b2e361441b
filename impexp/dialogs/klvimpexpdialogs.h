// The Import/Export Data command: the list of imports and exports and the
// dialog of each job. Every dialog comes from this library's own resources.
#pragma once
#include <functional>
#include <memory>
#include <vector>
#include <utility>
#include "klvframe.h"
#include "klvjobdialog.h"
#include "klvstring.h"

class IResourceLibrary;
class ISelectHandler;
class KLVCheckBox;
class KLVComboBox;
class KLVEntryField;
class KLVListBox;
class KLVModule;

// Export 8: shows the choice list and runs the chosen job; always 0.
extern "C" __attribute__((visibility("default"))) int ImportExportData(KLVModule* module)
    __asm__("ImportExportData__FP9KLVModule");
// Exports 7 and 6: the two transfer dialogs, owned by the main window; always 0.
extern "C" __attribute__((visibility("default"))) int ImportFromKLVDb(KLVModule* module)
    __asm__("ImportFromKLVDb__FP9KLVModule");
extern "C" __attribute__((visibility("default"))) int ExportToKLVDb(KLVModule* module)
    __asm__("ExportToKLVDb__FP9KLVModule");

// The definition export's dialog, run modally.
void RunExportDefinitionsDialog(KLVModule* module, IWindow* owner);

// This library's resources (its dialogs and strings); the user resource library
// when the library file cannot be read.
const IResourceLibrary& ImpExpResources();

// The entries of the choice list in their order, for the files found where the
// program loads its libraries.
std::vector<KLVString> ImportExportChoices();

class AImportExportDialog : public KLVEntryWindow {
public:
  // The taken entry's text goes to *choice (empty for none).
  AImportExportDialog(IWindow* owner, KLVString* choice);
  ~AImportExportDialog() override;
  KLVListBox* list;

protected:
  int command(ICommandEvent& event) override;

private:
  std::unique_ptr<ISelectHandler> enterHandler_;
};

class AAsciiImportDialog : public AImpExpJobDialog {
public:
  AAsciiImportDialog(KLVModule* module, IWindow* owner);
  KLVEntryField *importFile, *headerFile, *commandFile, *delimiter;
  KLVComboBox* itemType;

protected:
  int process() override;
};

class AAsciiExportDialog : public AImpExpJobDialog {
public:
  AAsciiExportDialog(KLVModule* module, IWindow* owner);
  KLVComboBox *itemType, *fieldName, *searchCommand;
  KLVEntryField *value, *delimiter, *outputFile, *headerFile, *commandFile;
  KLVCheckBox *quotes, *headerLine;
  ~AAsciiExportDialog() override;
  void loadFieldNames();

protected:
  int command(ICommandEvent& event) override;
  int process() override;

private:
  unsigned long shownType_ = ~0UL;
  std::unique_ptr<ISelectHandler> typeHandler_;
  // The Field Name entries of sub-record fields, from the handle subFieldHandle
  // on: their sub-record type and field.
  static constexpr unsigned long subFieldHandle = 0x40000000UL;
  std::vector<std::pair<unsigned long, unsigned long>> subFields_;
};

class ARexxFileDialog : public AImpExpJobDialog {
public:
  ARexxFileDialog(KLVModule* module, IWindow* owner);
  KLVEntryField *rexxFile, *ioFile;

protected:
  int process() override;
};

class AGoldMineImportDialog : public AImpExpJobDialog {
public:
  AGoldMineImportDialog(KLVModule* module, IWindow* owner);
  KLVEntryField* dataFile;

protected:
  int process() override;
};

class AActImportDialog : public AImpExpJobDialog {
public:
  AActImportDialog(KLVModule* module, IWindow* owner);
  KLVEntryField *simpleFile, *multilineFile;

protected:
  int process() override;
};

class AImportFromDbDialog : public AImpExpJobDialog {
public:
  AImportFromDbDialog(KLVModule* module, IWindow* owner);
  KLVEntryField* file;
  KLVCheckBox *definitions, *views, *records, *icons;

protected:
  int process() override;
};

class AExportToDbDialog : public AImpExpJobDialog {
public:
  AExportToDbDialog(KLVModule* module, IWindow* owner);
  KLVComboBox* definition;
  KLVEntryField* file;
  KLVCheckBox *exportDefinition, *views, *records;

protected:
  int process() override;
};
