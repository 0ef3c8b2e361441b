// What the form designer's window has of its own: its palette with the two
// sets of tools, and its commands (Save View, the record definition, the
// palette set switch).
#include "klvformbrowse.h"

#include "itoolbar.h"
#include "iflytext.h"
#include "klvprog.h"

const ADesignBuild DesignBuild = {
    "KLVOOD01", 2461, DESIGN_MSG_UNIT_MODE, DESIGN_HELP_VIEW, DESIGN_HELP_VIEW_SETTINGS, 0, true, nullptr, nullptr,
    nullptr, NewDesignBrowse<AFormDesignBrowse>,
};

// These are the tools of both sets below plus 17118, which is in neither set and so is not touched
// when the sets are switched.
const std::vector<unsigned long> DesignPaletteButtons = {17103, 17104, 17106, 17107, 17108, 17109, 17110, 17111, 17113,
                                                         17114, 17118, 17135, 17136, 17137, 17138, 17139, 17140};
// The order here is the order on the bar. 17103 has to be in both sets: choosePaletteSet looks for
// that button to tell whether a set is up at all.
const std::vector<unsigned long> DesignNormalSet = {17103, 17104, 17108, 17106, 17114, 17107,
                                                    17110, 17111, 17113, 17109, 17139, 17140};
const std::vector<unsigned long> DesignSearchSet = {17103, 17135, 17136, 17137, 17138, 17109, 17113, 17139, 17140};

// The ranges are wider than the button list: 17117 and 17141 pass although neither has a button
// there, while 17118 does not pass.
bool IsPaletteTool(unsigned long id) { return (id >= 17103 && id <= 17117) || (id >= 17135 && id <= 17141); }

const std::vector<ADesignToolControl> DesignToolControls = {
    {17103, CONTROL_TYPE_TEXT, "Text", 0, 0, 0, 0, 0},
    {17104, CONTROL_TYPE_ENTRY_FIELD, "", 2, 0, 0, 0, 0},
    {17106, CONTROL_TYPE_COMBOBOX, "", 1, 0, 0, 0, 0},
    {17107, CONTROL_TYPE_CHECKBOX, "Check", 1, 0, 0, 0, 0},
    {17108, CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, "", 2, 0, 0, 0, 0},
    {17109, CONTROL_TYPE_PUSHBUTTON, "Push", 0, 0, 0, 0, 0},
    {17110, CONTROL_TYPE_RADIOBUTTONGROUP, "Radio", 1, 0, 0, 0, 0},
    {17111, CONTROL_TYPE_SUBITEMLIST, "SubItemList", 0, 0, 0, 0, 0},
    {17113, CONTROL_TYPE_GROUPBOX, "Title", 0, 0, 0, 0, 0},
    {17114, CONTROL_TYPE_DEFINEABLE_COMBOBOX, "", 1, 0, 0, 0, 0},
    {17117, CONTROL_TYPE_ITEM_SELECTLIST, "", 0, 1, 0, 0, 3},
    {17135, CONTROL_TYPE_SEARCH_FIELD, "", 0, 1, 2, 0, 0},
    {17136, CONTROL_TYPE_SEARCH_COMBOBOX, "", 1, 0, 0, 0, 0},
    {17137, CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX, "", 0, 0, 0, 0, 0},
    {17138, CONTROL_TYPE_SEARCH_CHECKBOX, "SearchCheck", 0, 2, 1, 3, 0},
    {17139, CONTROL_TYPE_GRAPHIC_PUSHBUTTON, "", 0, 0, 17139, 70, 0},
    {17140, CONTROL_TYPE_BITMAP, "default.ico", 0, 0, 0, 0, 0},
    {17141, CONTROL_TYPE_PRINT_CHECKBOX, "PrintCheck", 1, 0, 0, 0, 0},
};

namespace {
struct ExtentsRow {
  unsigned long tool;
  ADesignToolExtents extents;
};
// Tools 17117 and 17141 can make controls but have no row here, so they get the default of
// FindToolExtents.
constexpr ExtentsRow kToolExtents[] = {
    {17103, {20, 8, 7}},   {17104, {30, 8, 7}},   {17110, {30, 8, 7}},   {17112, {30, 8, 7}},
    {17135, {30, 8, 7}},   {17106, {50, 50, 50}}, {17108, {50, 50, 50}}, {17107, {40, 8, 7}},
    {17109, {25, 12, 12}}, {17111, {75, 50, 50}}, {17113, {100, 40, 40}}, {17114, {47, 30, 30}},
    {17136, {30, 30, 30}}, {17137, {30, 30, 30}}, {17138, {50, 8, 7}},  {17139, {20, 15, 15}},
    {17140, {20, 20, 20}},
};
}  // namespace

// The first row with the tool's id wins: 17109 gives {25, 12, 12}, and an id without a row, such
// as 17117, gives {20, 10, 10}.
ADesignToolExtents FindToolExtents(unsigned long tool) {
  for (const ExtentsRow& row : kToolExtents)
    if (row.tool == tool) return row.extents;
  return {20, 10, 10};
}

AFormDesignBrowse::AFormDesignBrowse(KLVModule* module, const IResourceId& frameId, IWindow* parent, IWindow* owner,
                                     const IRectangle& rect, const IFrameWindow::Style& style, const char* title,
                                     KLVRec* record, unsigned int browseFlags, unsigned int menuId, KLVRecView* view,
                                     KLVSearch* search)
    : ADesignBrowse(module, frameId, parent, owner, rect, style, title, record, browseFlags, menuId, view, search) {
  // This virtual call belongs in this constructor: while the base constructor runs, the object is
  // not yet an AFormDesignBrowse and the override would not be reached.
  setUpPalette();
  finishFrame(rect);
}

// The record definition button goes to the end once. Later switches remove only tools of the sets
// and add at the front, so it stays behind them.
void AFormDesignBrowse::setUpPalette() {
  choosePaletteSet();
  paletteToolBar->addAsLast(paletteButton(DESIGN_CMD_RECORD_DEFINITION), true);
}

// The other set has to leave before the new one is added. Five tools (17103, 17109, 17113, 17139,
// 17140) are in both sets, and removing afterwards would take them off again. The fly-over handler
// is detached while the buttons change and attached again at the end.
void AFormDesignBrowse::setUpPaletteSet(bool search) {
  flyOverHandler->stopHandlingEventsFor(paletteToolBar);
  for (unsigned long id : search ? DesignNormalSet : DesignSearchSet) paletteToolBar->remove(paletteButton(id));
  const std::vector<unsigned long>& set = search ? DesignSearchSet : DesignNormalSet;
  // Each goes to the front: the last of the set first, so that they stand in order.
  for (auto it = set.rbegin(); it != set.rend(); ++it)
    paletteToolBar->addAsFirst(paletteButton(*it), *it == 17140);
  flyOverHandler->handleEventsFor(paletteToolBar);
  searchPaletteShown = search ? 1 : 0;
}

// Answers 1 when the bar was changed and 0 when the right set was already up. Without a current
// record, or with one that is not a view, the normal set is chosen.
int AFormDesignBrowse::choosePaletteSet() {
  auto* view = dynamic_cast<AItemViewItem*>(curRec);
  const bool search = view && view->options.value != 0;
  // The first set up: neither set is on the bar yet.
  if (!paletteToolBar->contains(paletteButton(17103))) {
    setUpPaletteSet(search);
    return 1;
  }
  // searchPaletteShown is trusted only after the test above has found a set on the bar, since
  // before that it describes nothing.
  if ((searchPaletteShown == 1) == search) return 0;
  setUpPaletteSet(search);
  return 1;
}

// Palette commands are taken first and end here with their own result. What the switch doesn't
// know goes to KLVRecBrowse.
int AFormDesignBrowse::command(ICommandEvent& event) {
  int rc = 0;
  if (paletteCommand(event, rc)) return rc;
  switch (event.commandId()) {
    case DESIGN_CMD_RECORD_DEFINITION: {
      auto* view = dynamic_cast<AItemViewItem*>(curRec);
      // A type not stored yet has no record to open.
      if (!view || view->recDefNum.value <= 0) {
        IWindow::alarm(IWindow::warning);
        return 1;
      }
      // The definition is opened by its record number, through the function that
      // designDefinitionFunction names.
      KLVFunctionOptions options(designDefinitionFunction, 0, 0, view->recDefNum.value, 0, 0, 0, 0);
      options.executeFunction(designView(), nullptr, nullptr);
      return 1;
    }
    case KLVCMD_SAVE:
    case KLVCMD_CTRL_S_DONE:
      // A record that has a number is saved by the base class. One with number 0, not stored yet,
      // goes through saveView, as does the case of no record.
      if (curRec && curRec->recNum != 0) return KLVRecBrowse::command(event);
      return saveView();
    // Unlike plain save, this goes to saveView even when the record already has a number.
    case DESIGN_CMD_SHOW_SAVE_DIALOG:
      return saveView();
    case DESIGN_CMD_CHOOSE_PALETTE:
      choosePaletteSet();
      return 1;
    default:
      return KLVRecBrowse::command(event);
  }
}

