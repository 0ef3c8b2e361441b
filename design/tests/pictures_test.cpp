// Pictures of the designer, to look at: a view with a control of each kind,
// in inches and in centimetres.
#include <filesystem>
#include "design_fixture.h"

namespace designtest {

// Draws one view with many kinds of control and writes the design window to two picture files,
// first in inches and then in centimetres. The view is opened once; between the pictures only the
// unit mode changes, so the two can be compared side by side. Events are processed before each
// picture so that pending painting is done. The checks are few, since the pictures are meant for
// the eye.
TEST_F(DesignTest, PicturesOfAViewWithEveryKindOfControl) {
  open(defineView({{CONTROL_TYPE_TEXT, 10, 330, 120, 20, "Customer"},
                   {CONTROL_TYPE_ENTRY_FIELD, 80, 300, 150, 22, "Name"},
                   {CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 10, 220, 220, 70},
                   {CONTROL_TYPE_CUSTOM_MLE, 250, 220, 200, 70, "Notes"},
                   {CONTROL_TYPE_LISTBOX, 10, 120, 140, 80, "Items"},
                   {CONTROL_TYPE_COMBOBOX, 170, 170, 140, 24},
                   {CONTROL_TYPE_DEFINEABLE_COMBOBOX, 170, 130, 140, 24},
                   {CONTROL_TYPE_CHECKBOX, 330, 170, 100, 20, "Active"},
                   {CONTROL_TYPE_RADIOBUTTONGROUP, 330, 140, 100, 20, "Radio"},
                   {CONTROL_TYPE_SUBITEMLIST, 10, 10, 180, 90, "Phones"},
                   {CONTROL_TYPE_GROUPBOX, 200, 10, 250, 100, "Title"},
                   {CONTROL_TYPE_PUSHBUTTON, 220, 30, 80, 26, "&Push"},
                   {CONTROL_TYPE_GRAPHIC_PUSHBUTTON, 320, 30, 40, 36, "", 0, 17139, 'F'},
                   {CONTROL_TYPE_DISPLAY_FIELD, 460, 300, 150, 20, "Shown", 0, 0, 0, 0, "", "City"},
                   {CONTROL_TYPE_SEARCH_FIELD, 470, 260, 140, 22, "Find"},
                   {CONTROL_TYPE_SEARCH_CHECKBOX, 470, 220, 140, 20, "SearchCheck"},
                   {CONTROL_TYPE_PRINT_CHECKBOX, 470, 190, 140, 20, "PrintCheck"}},
                  640, 360));
  window->sizeTo(ISize(760, 560));
  ITesting::processEventsFor(20);
  // Control numbers start at 1, so this is the second row of the table, the entry field. Selecting
  // it gives the status line a control to measure instead of the frame.
  window->surfaceHandler->selectControlWindows(view(), view()->mainWindowOf(2));
  window->updateSelectionStatus();
  window->updateRulers();
  ITesting::processEventsFor(20);
  const std::string inches = PicturePath("design-view-inches.png");
  // An assertion rather than an expectation: file_size below throws if the picture does not exist.
  ASSERT_TRUE(ITesting::writePicture(*window, inches.c_str()));
  window->customCommand(DESIGN_MSG_UNIT_MODE, DESIGN_UNITS_LOMETRIC);
  ITesting::processEventsFor(20);
  const std::string cm = PicturePath("design-view-cm.png");
  ASSERT_TRUE(ITesting::writePicture(*window, cm.c_str()));
  EXPECT_GT(std::filesystem::file_size(inches), 0u);
  // The unit stands at the end of the lower status text, as in "WxH: 4.06x0.81  cm", so its last
  // two characters tell the mode.
  EXPECT_EQ(window->statusLowerText().std().substr(window->statusLowerText().std().size() - 2), "cm");
}

}  // namespace designtest
