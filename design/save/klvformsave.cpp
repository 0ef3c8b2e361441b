// The Save View dialog, Save View itself and copying a view: the form
// designer's own.
#include "imsgbox.h"
#include "klvsaveview.h"

#include "klvformbrowse.h"
#include "klvprog.h"
#include "klvviewicons.h"

namespace {
enum : unsigned long {
  idName = 402, labelName = 401, idIconFile = 404, labelIconFile = 403,
  idTemplateFolder = 405, idDesignFolder = 406, idTableOfContents = 407, idDataFolder = 408,
  msgCopyFailed = 1137,
};
}  // namespace

ASaveViewDialog::ASaveViewDialog(unsigned long dialogId, IWindow* owner, AItemViewItem* v, KLVModule* module)
    : KLVEntryWindow(IResourceId(dialogId, DesignResources(module)), owner, v, 0, 0),
      view(v),
      nameField(new KLVEntryField(idName, this, labelName, FIELD_TYPE_STRING, 0, 255)),
      iconFileField(new KLVEntryField(idIconFile, this, labelIconFile, FIELD_TYPE_STRING, 0, 255)),
      templateFolderBox(new KLVCheckBox(idTemplateFolder, this, 0, 0, 0)),
      designFolderBox(new KLVCheckBox(idDesignFolder, this, 0, 0, 0)),
      dataFolderBox(new KLVCheckBox(idDataFolder, this, 0, 0, 0)),
      tableOfContentsBox(new KLVCheckBox(idTableOfContents, this, 0, 0, 0)) {
  nameField->setValue(view->name);
  iconFileField->setValue(view->iconFileName);
  // A view of a new item type: everything a new type needs is offered.
  const bool newType = view->recNum == 0 && view->defItem && view->defItem->recNum == 0;
  for (KLVCheckBox* box : {templateFolderBox, designFolderBox, dataFolderBox, tableOfContentsBox})
    box->select(newType);
  initialFocusWindow = nameField;
}

int ADesignBrowse::saveView() {
  auto* view = dynamic_cast<AItemViewItem*>(curRec);
  if (!view || !view->defItem) {
    KLVMsg::userMsg("This view has no item definition, so it cannot be saved here.", KLVStyle::failure, this);
    return 1;
  }
  auto* dialog = new ASaveViewDialog(SAVE_VIEW_DIALOG_ID, this, view, module);
  dialog->display();
  const unsigned long result = dialog->showModally();
  if (result == 1) {
    KLVString name, iconFile;
    dialog->nameField->getValue(name);
    dialog->iconFileField->getValue(iconFile);
    view->name = name;
    view->iconFileName = iconFile;
    const bool addTemplate = dialog->templateFolderBox->isSelected();
    const bool addData = dialog->dataFolderBox->isSelected();
    const bool addDesign = dialog->designFolderBox->isSelected();
    const bool addContents = dialog->tableOfContentsBox->isSelected();
    // The save may put a fresh record in its place: the icons are of the saved one.
    const int rc = save(KLVSAVE_NO_FRESH_RECORD);
    if (rc == 0 || rc == -11002) {
      if (addTemplate) AddToNewItemFolder(view->defItem);
      if (addData) AddToDataFolder(view->defItem);
      if (addDesign) AddToDesignFolder(view);
      if (addContents && SaveContentsViewFPtr) SaveContentsViewFPtr(this, view);
    }
    if (rc != RC_SAVE_REFUSED && ((browseFlags & KLVBROWSE_CLOSE_ON_SAVE) || rc == -11002)) dismiss(2);
  }
  delete dialog;
  return 1;
}

int AFormDesignBrowse::copyRec() {
  auto* view = dynamic_cast<AItemViewItem*>(curRec);
  if (!view) return 0;
  const int check = KLVRecPresenter::of(view).autoSave(view, this, KLVCMD_COPY, KLVRecPresenter::AUTOSAVE_ASK, 1);
  if (check != 0 && check != -11008) return check;
  const bool sameDefinition =
      KLVMsg::userMsg("Is this copy going to be another view of the same definition?  Selecting No will create a "
                      "new definition for the view.",
                      KLVStyle::question, this) == IMessageBox::yes;
  AItemDefItem* target = nullptr;
  if (!sameDefinition && view->defItem) {
    target = dynamic_cast<AItemDefItem*>(view->defItem->copyRec(1));
    if (target) target->defaultView.value = 0;
  }
  if (check != -11008) prepareRecordForSave(view);
  auto* copy = dynamic_cast<AItemViewItem*>(view->copyRec(1));
  if (!copy) {
    delete target;
    KLVMsg::userMsg(msgCopyFailed, KLVStyle::notice, this);
    if (initialFocusWindow) initialFocusWindow->setFocus();
    return 0;
  }
  // The copy owns a definition object of its own: the stored definition read
  // afresh, or the unsaved copy made above.
  if (sameDefinition && view->defItem && view->defItem->recNum != 0) {
    auto* defs = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(ITEMDEF_ITEM_TYPE, 0));
    target = defs ? dynamic_cast<AItemDefItem*>(defs->getItem(view->defItem->recNum, nullptr, 0, 1)) : nullptr;
  } else if (sameDefinition && view->defItem) {
    target = dynamic_cast<AItemDefItem*>(view->defItem->copyRec(1));
  }
  delete copy->defItem;
  copy->defItem = target;
  copy->recDefNum.value = copy->defItem ? static_cast<int32_t>(copy->defItem->recNum) : 0;
  for (int n = 1; n <= copy->controls.numItems; ++n) {
    auto* c = dynamic_cast<AControlDefSubItem*>(copy->controls.item(n));
    if (!c || !c->namesDefinitionField()) continue;
    // A field the target lacks keeps what the control knows of it (fields 15 to 19).
    if (AFieldDefSubItem* f = FieldDefinition(copy->defItem, c->fieldNum.value)) c->takeFieldDetails(f);
  }
  curRec = copy;
  KLVRecPresenter::of(copy).displayRec(copy, this);
  // The design view of the original let go of it when the copy was shown.
  delete view;
  return 0;
}
