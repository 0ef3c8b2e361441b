// The code browse window and the code's part in it: two entry fields bound to
// the name and the description, and the active check box kept apart from them
// because it shows a flag bit, not a field.
#include "code.h"
#include "controls.h"
#include "klvprog.h"

namespace {
// A code without a name cannot be saved; otherwise the check box sets the flag.
class CodeSaveCheck : public KLVBrowseHandler {
public:
  explicit CodeSaveCheck(IWindow* window) : window_(window) {}
  int beforeSave(KLVRec* record, int) override {
    auto* code = static_cast<ACode*>(record);
    if (code->name.length() == 0) {
      KLVMsg::userMsg(static_cast<unsigned long>(FW_MSG_CODE_NAME_EMPTY), KLVStyle::notice, window_);
      return RC_SAVE_REFUSED;
    }
    if (code->activeBox) {
      if (code->activeBox->isSelected()) code->flags &= static_cast<unsigned char>(~RECFLAG_INACTIVE);
      else code->flags |= RECFLAG_INACTIVE;
    }
    return RC_OK;
  }

private:
  IWindow* window_;
};
}  // namespace

int ACode::initControls(KLVRecBrowse* window) {
  finishControls();
  auto* nameField = new KLVEntryField(FW_CODE_NAME, window, FW_CODE_NAME_LABEL, FIELD_TYPE_STRING, 0, 0);
  auto* descriptionField =
      new KLVEntryField(FW_CODE_DESCRIPTION, window, FW_CODE_DESCRIPTION_LABEL, FIELD_TYPE_STRING, 0, 0);
  activeBox = new KLVCheckBox(FW_CODE_ACTIVE, window, 0, 0, 0);
  window->initialFocusWindow = nameField;
  classState.releaseDisplay();
  classState.displayTable = new KLVRecControlTable{
      2, new KLVRecControlEntry[2]{{static_cast<KLVControl*>(nameField), CONTROL_TYPE_ENTRY_FIELD, FW_CODE_NAME, 1, 0, 0},
                                   {static_cast<KLVControl*>(descriptionField), CONTROL_TYPE_ENTRY_FIELD,
                                    FW_CODE_DESCRIPTION, 2, 0, 0}}};
  controlTable = classState.displayTable;
  return 0;
}

int ACode::finishControls() {
  // The controls belong to the window; only the binding goes.
  if (controlTable && controlTable == classState.displayTable) {
    classState.releaseDisplay();
    activeBox = nullptr;
  }
  controlTable = nullptr;
  return 0;
}

int ACode::displayRec(KLVRecBrowse* window) {
  if (!controlTable) controlTable = classState.displayTable;
  int rc = KLVRec::displayRec(window);
  if (activeBox) activeBox->select(isActive());
  return rc;
}

int ACode::hasRecChanged(KLVRecBrowse* window) {
  if (!controlTable) controlTable = classState.displayTable;
  if (KLVRec::hasRecChanged(window)) return 1;
  return activeBox && (activeBox->isSelected() != 0) != (isActive() != 0);
}

ACodeBrowse::ACodeBrowse(ACode* rec, IWindow* owner, unsigned int options)
    : KLVRecBrowse(FW_CODE_DIALOG, rec, owner, options | 1 | KLVBROWSE_BUTTON_BAR, 0, nullptr, nullptr) {
  addHandler(new CodeSaveCheck(this));
  if (rec) rec->displayRec(this);
}

ACodeBrowse::~ACodeBrowse() = default;
