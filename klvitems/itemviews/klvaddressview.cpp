// The mailing address being edited in an address view: read from the view's
// controls, so that what the user typed counts before it is saved.
#include "browse.h"
#include "controls.h"
#include "ibuttons.h"
#include "klvcontacttext.h"
#include "klvspecialfields.h"

namespace {

enum : int {
  addressControlId = 16,
  cityControlId = 17,
  stateControlId = 18,
  zipControlId = 19,
  countryControlId = 26,
  addContactNameControlId = 31,
  addBusinessNameControlId = 32,
  addDepartmentControlId = 33,
  addJobTitleControlId = 34,
};

// The text of the view's control of that id, else of its parent view's; empty without one.
KLVString ControlText(AGeneralItemView* view, AGeneralItemView* parent, int id) {
  KLVControl* control = view ? view->findSpecialControl(id) : nullptr;
  if (!control && parent) control = parent->findSpecialControl(id);
  IWindow* window = control ? control->controlWindow() : nullptr;
  return window ? KLVString(window->text().std()) : KLVString();
}

// Whether the view's check box of that id is ticked; a view without one gives the default.
bool Ticked(AGeneralItemView* view, int id, bool missing) {
  KLVControl* control = view ? view->findSpecialControl(id) : nullptr;
  auto* box = control ? dynamic_cast<ISettingButton*>(control->controlWindow()) : nullptr;
  return box ? box->isSelected() : missing;
}

}  // namespace

KLVString MakeAddressText(KLVRecView* recView) {
  auto* view = dynamic_cast<AGeneralItemView*>(recView);
  if (!view) return KLVString();
  KLVRecView* parentView = view->browse ? view->parentView() : nullptr;
  auto* parent = dynamic_cast<AGeneralItemView*>(parentView);
  KLVRec* owner = parentView ? parentView->curRec() : nullptr;
  KLVString name, business, department, jobTitle;
  if (owner) {
    if (Ticked(view, addContactNameControlId, true)) name = MakeIndividualName(owner);
    if (Ticked(view, addBusinessNameControlId, true)) business = MakeBusinessName(owner);
    if (Ticked(view, addDepartmentControlId, false)) department = owner->getSpecialField(departmentFieldId);
    if (Ticked(view, addJobTitleControlId, false)) jobTitle = owner->getSpecialField(jobTitleFieldId);
  }
  return FormatAddress(ControlText(view, parent, addressControlId), ControlText(view, parent, cityControlId),
                       ControlText(view, parent, stateControlId), ControlText(view, parent, zipControlId),
                       ControlText(view, parent, countryControlId), name, business, department, jobTitle);
}
