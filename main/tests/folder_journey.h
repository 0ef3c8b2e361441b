// What the folder journeys share: a data directory with the built-in modules,
// stored folders read afresh, and the user's ways with icons: finding one by
// its text, opening it, opening a folder of the main window, dragging one.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include "folder.h"
#include "idragdrop.h"
#include "klvfolderdrag.h"
#include "program_fixture.h"
#include "recedit.h"

namespace maintest {

// A new data directory that starts from the shipped database (the built-in modules).
struct ModuleData : DataDirectory {
  ModuleData() { std::filesystem::copy(ProgramFolder() + "system", "system"); }
};

inline KLVItemDef* Def(unsigned long type) { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

inline std::unique_ptr<AFolder> StoredFolder(unsigned long number) {
  return std::unique_ptr<AFolder>(dynamic_cast<AFolder*>(Def(FOLDER_ITEM_TYPE)->getItem(number, nullptr, 0, 0)));
}

inline AFolderIcon* IconNamed(AFolderWindow& window, const std::string& text) {
  for (unsigned long n = 0; n < window.container->objectCount(); ++n)
    if (window.container->objectAt(n)->text().std() == text) return static_cast<AFolderIcon*>(window.container->objectAt(n));
  return nullptr;
}

// What the user's double click sends: the icon selected, then the window's command.
inline void OpenIcon(AFolderWindow& window, AFolderIcon* icon) {
  window.container->setSelected(icon);
  ITesting::sendCommand(window, 5551);
}

// A folder the main window shows an icon of, opened as the user does.
inline AFolderWindow* OpenFolder(AMainWindow& w, unsigned long folderNum) {
  AFolderIcon* icon = FindFolderIconGivenItemNum(&w, folderNum);
  if (!icon) return nullptr;
  OpenIcon(w, icon);
  return icon->openWindow;
}

// The drag data of an icon dragged out of its container.
inline std::string IconDrag(AFolderContainer& from, AFolderIcon* icon) {
  return IDragData::encode(FolderIconProvider()->sourceItems(&from, icon));
}

// Ends a window a step leaves early (a failed assertion inside it), so the
// journey reports the failure instead of waiting on the window for ever.
struct EndModalOnExit {
  IFrameWindow& window;
  ~EndModalOnExit() {
    if (window.isValid() && window.isModal()) window.dismiss(2);
  }
};

// The record a record window shows.
inline KLVRec* ShownRecord(IFrameWindow& window) {
  auto* browse = dynamic_cast<KLVRecBrowse*>(&window);
  return browse ? browse->curRec : nullptr;
}

// The control of the record window's view bound to the field number, or null.
inline IWindow* FieldWindow(IFrameWindow& window, unsigned long fieldNum) {
  auto* browse = dynamic_cast<KLVRecBrowse*>(&window);
  KLVRecView* view = browse ? browse->currentView() : nullptr;
  KLVControlInfo* info = view ? view->descriptor(view->findControlNumForField(static_cast<int>(fieldNum))) : nullptr;
  return info && info->control ? info->control->controlWindow() : nullptr;
}

// Types the text into the record window's field bound to the field number.
inline bool TypeInto(IFrameWindow& window, unsigned long fieldNum, const char* text) {
  IWindow* field = FieldWindow(window, fieldNum);
  if (!field) return false;
  field->setText(text);
  return true;
}

// The shipped Note type and its summary field.
constexpr unsigned long kNoteType = 63, kNoteSummaryField = 1;

// The Note's window gets the summary typed and Save to Folder (which opens
// Categorize); the window is then let go.
inline void SaveNoteToFolder(IFrameWindow& noteWindow, const char* summary) {
  EXPECT_TRUE(TypeInto(noteWindow, kNoteSummaryField, summary));
  ITesting::sendCommand(noteWindow, KLVCMD_SAVE_TO_FOLDER);
  if (noteWindow.isModal()) noteWindow.dismiss(2);
}

// Create Another on the template icon: the new Note's window gets the summary
// typed and saved, then closes. The caller waits for the window as it needs.
inline void CreateNoteFromTemplate(AFolderWindow& templates, AFolderIcon* note, const char* summary) {
  std::string text = summary;
  ITesting::queueModalActions({[text](IFrameWindow& f) {
    EXPECT_TRUE(TypeInto(f, kNoteSummaryField, text.c_str()));
    ITesting::sendCommand(f, KLVCMD_SAVE);
    if (f.isModal()) f.dismiss(2);
  }});
  templates.container->setSelected(note);
  ITesting::sendCommand(templates, 5302);
}

}  // namespace maintest
