/*
 * Moves a folder icon's settings into dialog controls and back. The constructor fills the controls
 * from the icon, and save() writes them to the same icon. The function's options go through the
 * copy in edited, so the icon's own options stay untouched until save() runs.
 */
#include "klviconsettings.h"
#include "controls.h"
#include "klvfieldinfo.h"
#include "klvoptionswindow.h"

namespace {
enum : unsigned long {
  settingsDialogId = 5270,
  titleLabelId = 5278, titleId = 5279,
  iconFileLabelId = 5280, iconFileId = 5281,
  functionLabelId = 5282, functionId = 5283,
  templateBoxId = 5320, readOnlyId = 5321,
};
constexpr int titleLimit = 255;
}  // namespace

AFolderIconSettingsWindow::AFolderIconSettingsWindow(AFolderIcon* icon, IWindow* parent)
    : KLVEntryWindow(IResourceId(settingsDialogId), parent && parent->frameWindow() ? parent->frameWindow() : parent,
                     icon, KLVWIN_HELP_BUTTON, 0),
      title(new KLVEntryField(titleId, this, titleLabelId, FIELD_TYPE_STRING, 0, titleLimit)),
      iconFile(new KLVEntryField(iconFileId, this, iconFileLabelId, FIELD_TYPE_STRING, 0, 0)),
      function(new KLVFunctionComboBox(functionId, this, functionLabelId)),
      templateBox(new KLVCheckBox(templateBoxId, this, 0, 0, 0)),
      readOnlyBox(new KLVCheckBox(readOnlyId, this, 0, 0, 0)),
      edited(icon->functionOptions) {
  // The combo box gets its list of functions before it is given the icon's current options.
  KLVFunctionOptions::loadFunctionList(function, 0);
  title->setValue(KLVString(icon->iconText.std()));
  iconFile->setValue(icon->iconFile);
  function->setGeneralValue(&edited, FIELD_TYPE_CUSTOM);
  templateBox->select((icon->bits.value & FOLDER_ICON_TEMPLATE) != 0);
  readOnlyBox->select((icon->bits.value & FOLDER_ICON_READ_ONLY) != 0);
}

// The panel goes with the combo box, before the dialog's windows.
AFolderIconSettingsWindow::~AFolderIconSettingsWindow() {
  // Clearing the pointer after the delete keeps the combo box, which outlives this body, from
  // holding a freed panel.
  delete function->panel;
  function->panel = nullptr;
}

int AFolderIconSettingsWindow::save(unsigned int) {
  auto* icon = static_cast<AFolderIcon*>(data);
  KLVString text;
  title->getValue(text);
  icon->iconText = text;
  iconFile->getValue(icon->iconFile);
  function->getGeneralValue(&edited, FIELD_TYPE_CUSTOM);
  icon->functionOptions = edited;
  // Just the two flags shown here are cleared and set again; other bits in the field pass through
  // unchanged.
  int32_t bits = icon->bits.value & ~(FOLDER_ICON_TEMPLATE | FOLDER_ICON_READ_ONLY);
  if (templateBox->isSelected()) bits |= FOLDER_ICON_TEMPLATE;
  if (readOnlyBox->isSelected()) bits |= FOLDER_ICON_READ_ONLY;
  icon->bits.value = bits;
  icon->loadImage();
  return 0;
}
