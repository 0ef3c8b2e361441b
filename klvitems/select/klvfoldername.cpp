/*
 * Edits the text of one select list row. The constructor shows the row's text in the entry field,
 * and command 1 writes the field back to the row, repaints it and only then renames the folder
 * icon. The row and the list are borrowed and must outlive the dialog.
 */
#include "klvfoldername.h"

#include "controls.h"
#include "folder.h"
#include "ihelp.h"
#include "klvprogram.h"
#include "select.h"

KLVFolderNameDialog::KLVFolderNameDialog(unsigned long windowId, IWindow* owner, KLVSelectListObject* row,
                                         KLVItemSelectList* list)
    : KLVEntryWindow(windowId, owner, nullptr, 0, 0),
      entryField(new KLVEntryField(FOLDER_NAME_FIELD, this, FOLDER_NAME_LABEL, FIELD_TYPE_STRING, 0, 255)),
      text(row->text),
      row(row),
      list(list) {
  entryField->setValue(text);
  initialFocusWindow = entryField;
}

int KLVFolderNameDialog::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case 1: {
      entryField->getValue(text);
      row->text = text;
      row->iconText = IString(text.std());
      list->refreshObject(row);
      auto* parentRow = dynamic_cast<KLVSelectListObject*>(list->parentObject(row));
      // A row without a parent row stands at the top of the tree, so its icon is looked for in the
      // main folder.
      const unsigned long folderNum = parentRow ? parentRow->recNum : static_cast<unsigned long>(mainFolderNum);
      RenameFolderIcon(row->recNum, text, folderNum);   // a folder without such an icon keeps its icons
      dismiss(1);
      return 1;
    }
    case 2:
      dismiss(2);
      return 1;
    case FOLDER_NAME_HELP: {
      KLVProgram* program = KLVGetProgram();
      if (IHelpWindow* help = program ? program->getHelpWindow() : nullptr) help->showHelp(IHelpWindow::general);
      return 1;
    }
    default:
      return KLVDialog::command(event);
  }
}
