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

// The code's part in the browse window: it makes the controls itself and keeps
// the active check box beside the bound fields.
class CodePresenter : public KLVRecPresenter {
public:
  int initControls(KLVRec* rec, KLVRecBrowse* window) override {
    auto* code = static_cast<ACode*>(rec);
    finishControls(code);
    auto* nameField = new KLVEntryField(FW_CODE_NAME, window, FW_CODE_NAME_LABEL, FIELD_TYPE_STRING, 0, 0);
    auto* descriptionField =
        new KLVEntryField(FW_CODE_DESCRIPTION, window, FW_CODE_DESCRIPTION_LABEL, FIELD_TYPE_STRING, 0, 0);
    ACode::activeBox = new KLVCheckBox(FW_CODE_ACTIVE, window, 0, 0, 0);
    window->initialFocusWindow = nameField;
    ACode::classState.releaseDisplay();
    ACode::classState.displayTable = new KLVRecControlTable{
        2, new KLVRecControlEntry[2]{
               {static_cast<KLVControl*>(nameField), CONTROL_TYPE_ENTRY_FIELD, FW_CODE_NAME, 1, 0, 0},
               {static_cast<KLVControl*>(descriptionField), CONTROL_TYPE_ENTRY_FIELD, FW_CODE_DESCRIPTION, 2, 0, 0}}};
    code->controlTable = ACode::classState.displayTable;
    return 0;
  }

  int finishControls(KLVRec* rec) override {
    // The controls belong to the window; only the binding goes.
    if (rec->controlTable && rec->controlTable == ACode::classState.displayTable) {
      ACode::classState.releaseDisplay();
      ACode::activeBox = nullptr;
    }
    rec->controlTable = nullptr;
    return 0;
  }

  int displayRec(KLVRec* rec, KLVRecBrowse* window) override {
    auto* code = static_cast<ACode*>(rec);
    if (!code->controlTable) code->controlTable = ACode::classState.displayTable;
    int rc = KLVRecPresenter::displayRec(code, window);
    if (ACode::activeBox) ACode::activeBox->select(code->isActive());
    return rc;
  }

  int hasRecChanged(KLVRec* rec, KLVRecBrowse* window) override {
    auto* code = static_cast<ACode*>(rec);
    if (!code->controlTable) code->controlTable = ACode::classState.displayTable;
    if (KLVRecPresenter::hasRecChanged(code, window)) return 1;
    return ACode::activeBox && (ACode::activeBox->isSelected() != 0) != (code->isActive() != 0);
  }
};

CodePresenter presenter;
KLVRecPresenterRegistration registration(typeid(ACode), presenter);
}  // namespace

ACodeBrowse::ACodeBrowse(ACode* rec, IWindow* owner, unsigned int options)
    : KLVRecBrowse(FW_CODE_DIALOG, rec, owner, options | 1 | KLVBROWSE_BUTTON_BAR, 0, nullptr, nullptr) {
  addHandler(new CodeSaveCheck(this));
  if (rec) presenter.displayRec(rec, this);
}

ACodeBrowse::~ACodeBrowse() = default;
