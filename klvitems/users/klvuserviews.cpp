// The views of the User record and its folder and icon entries, and the
// log-on dialog that asks for a user id.
#include "controls.h"
#include "klvprog.h"
#include "klvuser.h"

namespace {

// Ties the entry fields of view templates to record fields and runs the dialog that collects a
// user id. The factory picks a view class by window id; that view's initControls then hands a
// table of control, label, type and field number to one shared helper, which registers the rows
// with the view. The dialog works apart from the views: it shares one string with its caller,
// reading the starting text from it and leaving the answer in it.
struct BoundField {
  int controlId;
  int labelId;
  int fieldType;
  unsigned long fieldNum;
  int limit;   // 0: by the field type
};

// Entry fields of the view's template bound to fields; the first gets the focus.
int BindEntryFields(KLVRecView& view, KLVViewWindow* window, std::initializer_list<BoundField> fields) {
  // The count is announced before any slot is filled. Slots run from 1, so the two rows of the
  // User view become descriptors 1 and 2.
  view.initControlInfo(static_cast<int>(fields.size()));
  int num = 0;
  for (const BoundField& f : fields)
    view.setRamControlInfo(++num, CONTROL_TYPE_ENTRY_FIELD, f.controlId, window, f.labelId, f.fieldType,
                           static_cast<int>(f.fieldNum), 0, f.limit, 0, 0);
  // Row order in the caller's table therefore decides the focus; if the first descriptor or its
  // control is null, the window's setting stays as it was.
  if (KLVControlInfo* first = view.descriptor(1); first && first->control)
    window->initialFocusWindow = first->control->controlWindow();
  return 0;
}

}  // namespace

int AUserItemView::initControls(KLVViewWindow* window) {
  return BindEntryFields(*this, window,
                         {{5494, 5493, FIELD_TYPE_STRING, USER_ID_FIELD, 20},
                          {5496, 5495, FIELD_TYPE_STRING, USER_NAME_FIELD, 80}});
}

int AUserFolderView::initControls(KLVViewWindow* window) {
  return BindEntryFields(*this, window,
                         {{5505, 5504, FIELD_TYPE_INT, USER_FOLDER_RECNUM_FIELD, 0},
                          {5507, 5506, FIELD_TYPE_INT, USER_FOLDER_X_FIELD, 0},
                          {5509, 5508, FIELD_TYPE_INT, USER_FOLDER_Y_FIELD, 0},
                          {5512, 5511, FIELD_TYPE_INT, USER_FOLDER_WIDTH_FIELD, 0},
                          {5514, 5513, FIELD_TYPE_INT, USER_FOLDER_HEIGHT_FIELD, 0}});
}

int AUserIconView::initControls(KLVViewWindow* window) {
  return BindEntryFields(*this, window,
                         {{5516, 5515, FIELD_TYPE_INT, USER_ICON_ID_FIELD, 0},
                          {5518, 5517, FIELD_TYPE_INT, USER_ICON_X_FIELD, 0},
                          {5520, 5519, FIELD_TYPE_INT, USER_ICON_Y_FIELD, 0}});
}

// The ids match those the view constructors pass to KLVRecView, so both places must change
// together. An unknown id gives null.
KLVRecView* MakeUserView(KLVModule* viewModule, int viewId, KLVRecDef* def, int) {
  switch (viewId) {
    case 5492: return new AUserItemView(viewModule, def);
    case 5500: return new AUserFolderView(viewModule, def);
    case 5510: return new AUserIconView(viewModule, def);
    default: return nullptr;
  }
}

// The string must outlive the window, because command writes to it through data.
AUserIdEntryWindow::AUserIdEntryWindow(IWindow* owner, KLVString* id)
    : KLVEntryWindow(5521, owner, id, 0, 0),
      idField(new KLVEntryField(5494, this, 5493, FIELD_TYPE_STRING, 0, 20)) {
  idField->setValue(*id);
  initialFocusWindow = idField;
}

int AUserIdEntryWindow::command(ICommandEvent& event) {
  auto* id = static_cast<KLVString*>(data);
  switch (event.commandId()) {
    case 1: {
      KLVString text;
      idField->getValue(text);
      *id = text;
      // The answer is stored before the dialog is dismissed, as in the cancel case.
      dismiss(1);
      return 1;
    }
    case 2:
      *id = USER_ID_CANCELED;
      dismiss(2);
      return 1;
    default:
      return KLVDialog::command(event);
  }
}
