// The report designer's palette: one set of ten tools, texts, display fields
// and the sections by whose texts the report printer knows them.
#include "klvreportbrowse.h"

#include "iflytext.h"
#include "itoolbar.h"
#include "klvtypes.h"

// The order here is not numeric: 19109 stands before 19108 and 19106. The same ten ids appear in
// the range test, the control table and the extents below, so a new tool has to be added to each.
const std::vector<unsigned long> DesignPaletteButtons = {19103, 19104, 19105, 19107, 19109,
                                                         19108, 19106, 19110, 19111, 19112};

bool IsPaletteTool(unsigned long id) { return id >= 19103 && id <= 19112; }

const std::vector<ADesignToolControl> DesignToolControls = {
    {19103, CONTROL_TYPE_TEXT, "Name:", 0, 0, 0, 0, 0},
    {19104, CONTROL_TYPE_DISPLAY_FIELD, "", 2, 0, 0, 0, 0},
    {19105, CONTROL_TYPE_SECTIONBOX, "Report Header", 0, 0, 0, 0, 0},
    {19106, CONTROL_TYPE_SECTIONBOX, "Report Footer", 0, 0, 0, 0, 0},
    {19107, CONTROL_TYPE_SECTIONBOX, "Page Header", 0, 0, 0, 0, 0},
    {19108, CONTROL_TYPE_SECTIONBOX, "Page Footer", 0, 0, 0, 0, 0},
    {19109, CONTROL_TYPE_SECTIONBOX, "Report Body", 0, 0, 0, 0, 0},
    {19110, CONTROL_TYPE_SECTIONBOX, "Report Break", 0, 0, 0, 0, 0},
    {19111, CONTROL_TYPE_SECTIONBOX, "Report SubTotal", 0, 0, 0, 0, 0},
    {19112, CONTROL_TYPE_SECTIONBOX, "SubList", 0, 0, 0, 0, 0},
};

// Text and display field share one set of extents and the eight sections a larger one; an id
// outside the palette gets the last.
ADesignToolExtents FindToolExtents(unsigned long tool) {
  if (tool == 19103 || tool == 19104) return {20, 8, 7};
  if (tool >= 19105 && tool <= 19112) return {100, 40, 40};
  return {20, 10, 10};
}

AReportDesignBrowse::AReportDesignBrowse(KLVModule* module, const IResourceId& frameId, IWindow* parent,
                                         IWindow* owner, const IRectangle& rect, const IFrameWindow::Style& style,
                                         const char* title, KLVRec* record, unsigned int browseFlags,
                                         unsigned int menuId, KLVRecView* view, KLVSearch* search)
    : ADesignBrowse(module, frameId, parent, owner, rect, style, title, record, browseFlags, menuId, view, search) {
  // Called here because the base constructor cannot reach this class's override: while it runs,
  // virtual calls stop at the base. For the same reason a class derived from this one would not
  // have its own override called here.
  setUpPalette();
  finishFrame(rect);
}

void AReportDesignBrowse::setUpPalette() {
  // The fly-over handler is detached while the buttons are added and attached again once the bar
  // is complete; without the second call the palette would stay detached from it.
  flyOverHandler->stopHandlingEventsFor(paletteToolBar);
  for (size_t i = 0; i < paletteButtons.size(); ++i) paletteToolBar->addAsLast(paletteButtons[i], i == 0);
  flyOverHandler->handleEventsFor(paletteToolBar);
}

// One set only: showing another report changes nothing on the palette.
int AReportDesignBrowse::choosePaletteSet() { return 0; }
