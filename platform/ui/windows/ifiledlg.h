// The desktop's file dialogs.
#pragma once
#include "istring.h"

class IWindow;

namespace IFileDialog {
// Asks where to save a file. The dialog starts at path (a folder and a file
// name) and lists the files that filter names, as "PDF files (*.pdf)"; it
// leaves asking about replacing a file to the caller. True with the chosen
// path; false when the user cancelled.
bool askSaveFileName(IWindow* owner, const IString& title, const IString& filter, IString& path);
}  // namespace IFileDialog
