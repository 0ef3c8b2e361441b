// The definition export: an item definition, a view or a report written as a
// REXX command file that rebuilds it through the definition-building
// functions, numbers with a meaning written as the script API's names.
#pragma once
#include <string>
#include "klvjobdialog.h"
#include "klvstring.h"

class AItemDefItem;
class AItemViewItem;
class AReportViewItem;
class KLVEntryField;
class KLVModule;

// 0, or 10012 after a message (the file cannot be opened, the record is no
// definition, view or report). header 1 writes the script's opening comment.
// The module's program owns the messages and loads the reports library.
int ExportDefinitions(KLVModule* module, KLVString file, unsigned long recNum, int header);

// The writers of one record each, every line ending in CR LF; 0.
int ExportItemDefScript(std::string& out, AItemDefItem* rec);
int ExportViewScript(std::string& out, AItemViewItem* rec);
int ExportReportScript(std::string& out, AReportViewItem* rec);

// A text as a REXX expression that gives it back exactly: quotes doubled, line
// breaks and other control characters as hexadecimal strings.
std::string RexxQuoted(const std::string& text);
// The script name of a font, or the quoted name.
std::string FontNameForScript(const std::string& fontName);

class AExportDefinitionsDialog : public AImpExpJobDialog {
public:
  AExportDefinitionsDialog(KLVModule* module, IWindow* owner);
  KLVEntryField *recNum, *file;

protected:
  // "Done exporting." and closed after a run that returned 0; open otherwise.
  int process() override;
};
