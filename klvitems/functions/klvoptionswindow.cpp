// The function options panels and the combo box of functions.
#include "klvoptionswindow.h"
#include "iexcept.h"
#include "klvfieldinfo.h"
#include "klvprog.h"

namespace {

// The kind decides which class Row::control is cast to, so it must match the control that the add
// method made. A clearedRow has no control at all.
enum RowKind { comboRow, numberRow, checkRow, radioRow, clearedRow };

enum : unsigned long { groupBoxId = 5322 };

// Every panel is a frame without title inside the dialog, placed by the caller.
constexpr unsigned int panelFlags = KLVWIN_NO_CENTER | KLVWIN_NO_COLORS;

// When this gives false the panel methods return 0 and leave both the controls and the options
// untouched.
bool IsCustom(int fieldType) { return !pmassert(fieldType == FIELD_TYPE_CUSTOM); }

// These wrappers give the list loaders the one signature that addCombo takes. They ignore the
// options, since their lists do not depend on the values being edited.
void LoadCommands(KLVComboBox* c, const KLVFunctionOptions&) { KLVFunctionOptions::loadCommandList(c); }
void LoadTypes(KLVComboBox* c, const KLVFunctionOptions&) { KLVFunctionOptions::loadTypeList(c, 1, nullptr); }
void LoadSubViews(KLVComboBox* c, const KLVFunctionOptions&) { KLVFunctionOptions::loadViewList(c, 0, 0); }
void LoadDesignViews(KLVComboBox* c, const KLVFunctionOptions&) { KLVFunctionOptions::loadViewList(c, 1, 0); }
void LoadDesignReports(KLVComboBox* c, const KLVFunctionOptions&) { KLVFunctionOptions::loadReportList(c, 1, 0); }
void LoadReports(KLVComboBox* c, const KLVFunctionOptions&) { KLVFunctionOptions::loadReportList(c, 0, 0); }
// Takes the type itself, not the options, because the refresh panel calls it with the stored type
// while it is built and with the type just picked in selected().
void LoadFields(KLVComboBox* c, unsigned long type) { KLVFunctionOptions::loadFieldNameList(c, type, 0, 0, 0, 0, 0); }

// The group box's centre and the panel's, in the coordinates of their parent.
IPoint Centre(const IRectangle& r) {
  return IPoint((r.left() + r.right()) / 2, (r.bottom() + r.top()) / 2);
}

}  // namespace

// ---- The base ----

KLVFunctionOptionsWindow::KLVFunctionOptionsWindow(unsigned long dialogId, IWindow* parent, KLVFunctionOptions* options)
    : KLVEntryWindow(IResourceId(dialogId), parent, parent, options, panelFlags, 0) {}

int KLVFunctionOptionsWindow::setValue(KLVFunctionOptions*, int) { return 0; }
int KLVFunctionOptionsWindow::getValue(KLVFunctionOptions*, int) { return 0; }
int KLVFunctionOptionsWindow::hasValueChanged(KLVFunctionOptions*, int) { return 0; }

// ---- Panels of rows ----

KLVFunctionPanel::KLVFunctionPanel(unsigned long dialogId, IWindow* parent, KLVFunctionOptions* options)
    : KLVFunctionOptionsWindow(dialogId, parent, options) {}

// The list is loaded here, before the subclass calls setValue, so the entry to be selected is
// already in it.
void KLVFunctionPanel::addCombo(unsigned long id, unsigned long labelId, Member member, Loader loader) {
  auto* combo = new KLVComboBox(id, this, labelId, 20, 0, 0, 0, 0);
  loader(combo, *static_cast<KLVFunctionOptions*>(data));
  rows_.push_back({comboRow, combo, member, 0, 0, loader});
}

void KLVFunctionPanel::addNumber(unsigned long id, unsigned long labelId, Member member) {
  rows_.push_back({numberRow, new KLVEntryField(id, this, labelId, FIELD_TYPE_RECNUM, 0, 0), member, 0, 0, {}});
}

// Several check rows may share functionOption, because each one changes just its own bits.
void KLVFunctionPanel::addCheck(unsigned long id, int32_t bits, int negated) {
  rows_.push_back({checkRow, new KLVCheckBox(id, this, 0, 0, 0), &KLVFunctionOptions::functionOption, bits, negated, {}});
}

// The row replaces the whole of functionOption when it is read, so a panel with radio buttons
// cannot also keep check box bits there.
void KLVFunctionPanel::addRadios(unsigned long firstId, unsigned long secondId) {
  rows_.push_back({radioRow, new KLVRadioButtonGroup(firstId, this, secondId, 0, 0, 0),
                   &KLVFunctionOptions::functionOption, 0, 0, {}});
}

void KLVFunctionPanel::addCleared(Member member) { rows_.push_back({clearedRow, nullptr, member, 0, 0, {}}); }

// Finds the first combo row bound to the member; callers must expect null when the panel has none.
KLVComboBox* KLVFunctionPanel::comboOf(Member member) {
  for (Row& row : rows_)
    if (row.kind == comboRow && row.member == member) return static_cast<KLVComboBox*>(row.control);
  return nullptr;
}

// What the control would write into the member.
int32_t KLVFunctionPanel::readValue(const Row& row, KLVFunctionOptions* options) {
  // Check rows start from the stored value so that bits outside their mask survive. With 5 stored
  // and bits 2, a ticked box gives 5 | 2 = 7, and clearing it again gives 7 & ~2 = 5.
  const int32_t now = (options->*row.member).value;
  switch (row.kind) {
    case comboRow: {
      int value = 0;
      static_cast<KLVComboBox*>(row.control)->getValue(value);
      return value;
    }
    case numberRow: {
      long value = 0;
      static_cast<KLVEntryField*>(row.control)->getValue(value);
      return static_cast<int32_t>(value);
    }
    case checkRow: {
      bool on = static_cast<KLVCheckBox*>(row.control)->isSelected();
      if (row.negated) on = !on;
      return on ? (now | row.bits) : (now & ~row.bits);
    }
    case radioRow:
      return static_cast<KLVRadioButtonGroup*>(row.control)->getValue();
    // A clearedRow ends here: its value is 0 whatever the member holds.
    default:
      return 0;
  }
}

// Gives the value stored in the options, not what the control displays now; hasValueChanged
// compares the two.
int32_t KLVFunctionPanel::shownValue(const Row& row, KLVFunctionOptions* options) {
  return (options->*row.member).value;
}

// Fills the controls from the options, but is not a pure display step: a cleared row writes 0 into
// the options as soon as the panel is shown.
int KLVFunctionPanel::setValue(KLVFunctionOptions* options, int fieldType) {
  if (!IsCustom(fieldType)) return 0;
  for (Row& row : rows_) {
    KLVInt& value = options->*row.member;
    switch (row.kind) {
      case comboRow:
        static_cast<KLVComboBox*>(row.control)->setValue(static_cast<int>(value.value));
        break;
      case numberRow:
        static_cast<KLVEntryField*>(row.control)->setValue(static_cast<long>(value.value));
        break;
      case checkRow: {
        // A mask of several bits counts as set only when all of them are: bits 3 with a value of 1
        // is off.
        bool on = (value.value & row.bits) == row.bits;
        static_cast<KLVCheckBox*>(row.control)->select(row.negated ? !on : on);
        break;
      }
      case radioRow:
        static_cast<KLVRadioButtonGroup*>(row.control)->setValue(static_cast<int>(value.value));
        break;
      case clearedRow:
        value.value = 0;
        break;
    }
  }
  return 0;
}

int KLVFunctionPanel::getValue(KLVFunctionOptions* options, int fieldType) {
  if (!IsCustom(fieldType)) return 0;
  // Rows are written one after another, and each check row builds on what the row before it
  // stored. With 0 stored and the boxes for bits 1 and 2 ticked, functionOption becomes 1, then 3.
  for (Row& row : rows_) (options->*row.member).value = readValue(row, options);
  return 0;
}

// Writes nothing and stops at the first row that differs. For a check row the bits outside its
// mask come from the stored value on both sides, so they cannot count as a change.
int KLVFunctionPanel::hasValueChanged(KLVFunctionOptions* options, int fieldType) {
  if (!IsCustom(fieldType)) return 0;
  for (Row& row : rows_)
    if (readValue(row, options) != shownValue(row, options)) return 1;
  return 0;
}

// ---- The ten panels ----

using O = KLVFunctionOptions;

// This constructor shows the pattern of the panels below: the rows are added first and setValue
// comes last, because it fills only the rows that exist by then.
KLVDefaultOptionsWindow::KLVDefaultOptionsWindow(IWindow* parent, KLVFunctionOptions* options)
    : KLVFunctionPanel(5350, parent, options) {
  addCombo(5365, 5364, &O::command, LoadCommands);
  addCombo(5369, 5368, &O::itemType, LoadTypes);
  addNumber(5371, 5370, &O::itemNum);
  setValue(options, FIELD_TYPE_CUSTOM);
}

KLVViewItemOptionsWindow::KLVViewItemOptionsWindow(IWindow* parent, KLVFunctionOptions* options)
    : KLVFunctionPanel(5358, parent, options) {
  addCombo(5365, 5364, &O::command, LoadCommands);
  addCombo(5369, 5368, &O::itemType, LoadTypes);
  addNumber(5371, 5370, &O::itemNum);
  // Negated, as the option bit switches the automatic return off: the box is ticked while the bit
  // is clear, and ticking it clears the bit.
  addCheck(5377, NO_AUTO_RETURN_WHEN_SAVE, 1);
  setValue(options, FIELD_TYPE_CUSTOM);
}

KLVShowSubViewOptionsWindow::KLVShowSubViewOptionsWindow(IWindow* parent, KLVFunctionOptions* options)
    : KLVFunctionPanel(5354, parent, options) {
  addCombo(5367, 5366, &O::viewNum, LoadSubViews);
  setValue(options, FIELD_TYPE_CUSTOM);
}

KLVBrowseViewsOptionsWindow::KLVBrowseViewsOptionsWindow(IWindow* parent, KLVFunctionOptions* options)
    : KLVFunctionPanel(5355, parent, options) {
  addCombo(5365, 5364, &O::command, LoadCommands);
  setValue(options, FIELD_TYPE_CUSTOM);
}

KLVDesignViewOptionsWindow::KLVDesignViewOptionsWindow(IWindow* parent, KLVFunctionOptions* options)
    : KLVFunctionPanel(5353, parent, options) {
  addCombo(5367, 5366, &O::viewNum, LoadDesignViews);
  setValue(options, FIELD_TYPE_CUSTOM);
}

KLVPrintReportOptionsWindow::KLVPrintReportOptionsWindow(IWindow* parent, KLVFunctionOptions* options)
    : KLVFunctionPanel(5351, parent, options) {
  addCombo(5369, 5368, &O::itemType, LoadTypes);
  addNumber(5371, 5370, &O::itemNum);
  addRadios(5363, 5362);
  setValue(options, FIELD_TYPE_CUSTOM);
}

KLVDesignReportOptionsWindow::KLVDesignReportOptionsWindow(IWindow* parent, KLVFunctionOptions* options)
    : KLVFunctionPanel(5357, parent, options) {
  // The report chosen here is kept in itemNum, whereas the print window's panel keeps its report
  // in additionalInfo.
  addCombo(5375, 5374, &O::itemNum, LoadDesignReports);
  setValue(options, FIELD_TYPE_CUSTOM);
}

KLVShowPrintOptionsWindow::KLVShowPrintOptionsWindow(IWindow* parent, KLVFunctionOptions* options)
    : KLVFunctionPanel(5352, parent, options) {
  addCombo(5367, 5366, &O::itemType, LoadTypes);
  addCombo(5375, 5374, &O::additionalInfo, LoadReports);
  addCheck(5376, PRINT_CUR_REC_ONLY, 0);
  // No control shows itemNum here, so a number left by another function is dropped: an itemNum of
  // 12 becomes 0 once this panel is set up.
  addCleared(&O::itemNum);
  setValue(options, FIELD_TYPE_CUSTOM);
}

KLVShowRemindersOptionsWindow::KLVShowRemindersOptionsWindow(IWindow* parent, KLVFunctionOptions* options)
    : KLVFunctionPanel(5359, parent, options) {
  // The two boxes are independent bits of functionOption: 1 ticks the first, 2 the second and 3
  // both.
  addCheck(5378, 1, 0);
  addCheck(5379, 2, 0);
  setValue(options, FIELD_TYPE_CUSTOM);
}

KLVRefreshListOptionsWindow::KLVRefreshListOptionsWindow(IWindow* parent, KLVFunctionOptions* options)
    : KLVFunctionPanel(5356, parent, options) {
  addCombo(5369, 5368, &O::itemType, LoadTypes);
  // The first field list follows the item type stored in the options; after that, selected()
  // reloads it for each type picked.
  addCombo(5373, 5372, &O::additionalInfo, [](KLVComboBox* c, const KLVFunctionOptions& o) {
    LoadFields(c, static_cast<unsigned long>(o.itemType.value));
  });
  setValue(options, FIELD_TYPE_CUSTOM);
  // Registered after setValue, so that selecting the stored type there does not run selected() and
  // reload the fields under the stored choice.
  ISelectHandler::handleEventsFor(comboOf(&O::itemType));
}

KLVRefreshListOptionsWindow::~KLVRefreshListOptionsWindow() {
  // The handler is detached here, while the rows that comboOf searches and this object's handler
  // part still exist.
  if (KLVComboBox* types = comboOf(&O::itemType)) ISelectHandler::stopHandlingEventsFor(types);
}

// Reads the type from the control, because the options keep the old type until getValue is called.
// It returns false in every case, so the event is not claimed as handled.
bool KLVRefreshListOptionsWindow::selected(IControlEvent& event) {
  KLVComboBox* types = comboOf(&O::itemType);
  if (!types || event.controlWindow() != types) return false;
  int type = 0;
  types->getValue(type);
  if (KLVComboBox* fields = comboOf(&O::additionalInfo)) LoadFields(fields, static_cast<unsigned long>(type));
  return false;
}

// ---- Choosing the panel ----

int KLVFunctionOptions::showOptionsWindow(IWindow* parent, KLVFunctionOptionsWindow*& panel, IWindow*& groupBox) {
  // The old panel goes first, and with it any entries not yet read by getValue. The caller's
  // pointer is cleared before the switch because a function without options returns with no panel.
  delete panel;
  panel = nullptr;
  switch (functionId.value) {
    case setJobPropertiesFunction: return 0;
    case viewItemFunction: panel = new KLVViewItemOptionsWindow(parent, this); break;
    case showSubViewFunction: panel = new KLVShowSubViewOptionsWindow(parent, this); break;
    case browseViewsFunction: panel = new KLVBrowseViewsOptionsWindow(parent, this); break;
    case designViewFunction: panel = new KLVDesignViewOptionsWindow(parent, this); break;
    case printReportFunction: panel = new KLVPrintReportOptionsWindow(parent, this); break;
    case designReportFunction: panel = new KLVDesignReportOptionsWindow(parent, this); break;
    case showPrintWindowFunction: panel = new KLVShowPrintOptionsWindow(parent, this); break;
    case refreshListFunction: panel = new KLVRefreshListOptionsWindow(parent, this); break;
    case showRemindersFunction: panel = new KLVShowRemindersOptionsWindow(parent, this); break;
    default: panel = new KLVDefaultOptionsWindow(parent, this); break;
  }
  // The wrapper is made once and handed back through the reference, so later calls reuse it; the
  // caller deletes it.
  if (!groupBox) groupBox = new IWindow(groupBoxId, parent);
  IPoint target = Centre(groupBox->rect());
  IPoint centre = Centre(panel->rect());
  IPoint at = panel->position();
  // Moves the panel by the distance between the two centres. A panel at (10, 20) with its centre
  // at (60, 50) and a target of (200, 150) goes to (150, 120).
  panel->moveTo(IPoint(at.x() + target.x() - centre.x(), at.y() + target.y() - centre.y()));
  panel->show();
  return 0;
}

// ---- The combo box of functions ----

KLVFunctionComboBox::KLVFunctionComboBox(unsigned long id, IWindow* parent, unsigned long labelId)
    : KLVComboBox(id, parent, labelId, 20, 0, 0, 0, 0) {
  ISelectHandler::handleEventsFor(this);
}

KLVFunctionComboBox::~KLVFunctionComboBox() {
  // Detached before the panel is deleted, so that no selection can reach showPanel() during the
  // teardown.
  ISelectHandler::stopHandlingEventsFor(this);
  delete panel;
  delete groupBox;
}

// Keeps the pointer it is given, and selected() writes through it later, so the options must
// outlive their use by this combo box. While options is null, selected() returns early.
int KLVFunctionComboBox::setGeneralValue(void* value, int fieldType) {
  if (fieldType != FIELD_TYPE_CUSTOM) {
    pmassertFunction(__LINE__, "browse", "Illegal Field Type in KLVComboBox::setValue", nullptr, 0);
    return 0;
  }
  // Selecting the entry shows the panel once, here.
  options = nullptr;
  auto* shown = static_cast<KLVFunctionOptions*>(value);
  setValue(static_cast<int>(shown->functionId.value));
  options = shown;
  showPanel();
  return 0;
}

// Writes the function id, then lets the panel add its values. Without a panel the remaining
// members of the target stay as they were.
int KLVFunctionComboBox::getGeneralValue(void* value, int fieldType) {
  if (fieldType != FIELD_TYPE_CUSTOM) {
    pmassertFunction(__LINE__, "browse", "Illegal Field Type in KLVComboBox::getValue", nullptr, 0);
    return 0;
  }
  auto* target = static_cast<KLVFunctionOptions*>(value);
  int id = 0;
  KLVComboBox::getValue(id);
  target->functionId.value = id;
  if (panel) panel->getValue(target, FIELD_TYPE_CUSTOM);
  return 0;
}

int KLVFunctionComboBox::hasGeneralValueChanged(void* value, int fieldType) {
  if (fieldType != FIELD_TYPE_CUSTOM) {
    pmassertFunction(__LINE__, "browse", "Illegal Field Type in KLVComboBox::hasValueChanged", nullptr, 0);
    return 0;
  }
  auto* target = static_cast<KLVFunctionOptions*>(value);
  int id = 0;
  KLVComboBox::getValue(id);
  // A different function is a change in itself, so the panel is asked only when the ids agree.
  if (id != target->functionId.value) return 1;
  return panel && panel->hasValueChanged(target, FIELD_TYPE_CUSTOM) == 1 ? 1 : 0;
}

bool KLVFunctionComboBox::selected(IControlEvent& event) {
  if (event.controlWindow() != this || !options) return false;
  int id = 0;
  KLVComboBox::getValue(id);
  // The id must be stored before showPanel(), because showOptionsWindow picks the panel by the
  // functionId in the options.
  options->functionId.value = id;
  showPanel();
  return false;
}

void KLVFunctionComboBox::showPanel() {
  if (!options) return;
  // The panel and group box members go by reference: the call replaces the panel and makes the
  // group box the first time.
  options->showOptionsWindow(parent(), panel, groupBox);
}
