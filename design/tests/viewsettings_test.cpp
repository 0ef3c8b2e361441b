// "View Settings": the view's name, the search tool bar and the units; and
// which settings a double-clicked window opens.
#include "ibuttons.h"
#include "klvviewsettings.h"
#include "surface_fixture.h"

namespace {

// Opens the settings dialogs of a design window and works them from queued hooks, then checks the
// view, its record and the palette. In these dialogs command 1 saves and command 2 cancels. Which
// dialog opens depends on the window handed over: the first entry of the selection list gives the
// view settings, a control's window gives that control's record.
class ViewSettingsTest : public DesignerWindowTest {
protected:
  void openViewSettings(ITesting::ModalHook hook) {
    // The hook is queued before the dialog opens, because the opening call returns only when the
    // modal dialog has closed.
    ITesting::queueModalActions({std::move(hook)});
    OpenDesignControlSettings(window.get(), view(), viewRecord(), view()->selectionList.first()->window);
  }
  static ISettingButton* button(IFrameWindow& dialog, unsigned long id) {
    return dynamic_cast<ISettingButton*>(dialog.windowWithId(id));
  }
};

TEST_F(ViewSettingsTest, UnitsStartOnInchesAndSaveSendsThem) {
  openDesign({});
  view()->unitMode = 12;
  bool inchesShown = false;
  openViewSettings([&](IFrameWindow& dialog) {
    // Noted while the dialog lives and checked later. Inches are selected although the view's unit
    // mode was set to 12 beforehand.
    inchesShown = button(dialog, 5346)->isSelected() && !button(dialog, 5347)->isSelected();
    ITesting::writePicture(dialog, PicturePath("view-settings.png"));
    ITesting::sendCommand(dialog, 1);
  });
  EXPECT_TRUE(inchesShown);
  // Saving with inches selected sets mode 20, and the other button sets 12.
  EXPECT_EQ(view()->unitMode, 20);

  openViewSettings([&](IFrameWindow& dialog) {
    button(dialog, 5347)->select();
    ITesting::sendCommand(dialog, 1);
  });
  EXPECT_EQ(view()->unitMode, 12);
}

TEST_F(ViewSettingsTest, AnEmptyNameKeepsTheDialogOpen) {
  openDesign({});
  viewRecord()->ramFlags &= ~RECFLAG_CHANGED;
  bool stayedOpen = false;
  openViewSettings([&](IFrameWindow& dialog) {
    dialog.windowWithId(5343)->setText("");
    ITesting::sendCommand(dialog, 1);
    // The first save is refused with a message and the dialog stays. The hook must then give a
    // name and save again, or the dialog would not close.
    stayedOpen = dialog.isVisible();
    dialog.windowWithId(5343)->setText("Client List");
    ITesting::sendCommand(dialog, 1);
  });
  EXPECT_TRUE(stayedOpen);
  auto shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, IString("You must enter a View Name."));
  EXPECT_EQ(viewRecord()->name, KLVString("Client List"));
  EXPECT_TRUE(viewRecord()->ramFlags & RECFLAG_CHANGED);
}

TEST_F(ViewSettingsTest, TheSearchToolBarAloneIsAChangeAndSwitchesThePaletteAtOnce) {
  openDesign({});
  viewRecord()->ramFlags &= ~RECFLAG_CHANGED;
  openViewSettings([&](IFrameWindow& dialog) { ITesting::sendCommand(dialog, 1); });
  // Saving without a change must not mark the record, so the dialog has to compare the values
  // before it sets the flag.
  EXPECT_FALSE(viewRecord()->ramFlags & RECFLAG_CHANGED) << "nothing changed";
  EXPECT_EQ(window->searchPaletteShown, 0);

  openViewSettings([&](IFrameWindow& dialog) {
    button(dialog, 5348)->select();
    ITesting::sendCommand(dialog, 1);
  });
  EXPECT_EQ(viewRecord()->options.value, 1);
  EXPECT_TRUE(viewRecord()->ramFlags & RECFLAG_CHANGED);
  EXPECT_EQ(window->searchPaletteShown, 1);

  // Cancel changes nothing.
  viewRecord()->ramFlags &= ~RECFLAG_CHANGED;
  openViewSettings([&](IFrameWindow& dialog) {
    button(dialog, 5348)->deselect();
    dialog.windowWithId(5343)->setText("Other");
    ITesting::sendCommand(dialog, 2);
  });
  // Both edits made before the cancel are dropped, the button's and the name's.
  EXPECT_EQ(viewRecord()->options.value, 1);
  EXPECT_EQ(viewRecord()->name, KLVString("Clients"));
}

TEST_F(ViewSettingsTest, AControlsSettingsRebuildTheLiveControlSelected) {
  Control text{2};
  text.text = "Name";
  Control group{12};
  group.y = 60;
  openDesign({text, group});
  IWindow* before = controlWindow(2);
  ASSERT_NE(before, nullptr);
  ITesting::queueModalActions({[&](IFrameWindow& record) {
    ITesting::sendCommand(record, 1);   // Save Record
  }});
  OpenDesignControlSettings(window.get(), view(), viewRecord(), before);
  IWindow* after = controlWindow(2);
  ASSERT_NE(after, nullptr);
  // The control was built anew: a rebuilt window's id is a fixed base plus the control's number,
  // here 5900 + 2. The old window pointer must not be used after this.
  EXPECT_EQ(after->id(), 5902u);
  EXPECT_TRUE(view()->isWindowSelected(view()->selectionList, after));
  // A window of no control opens nothing.
  const size_t modals = ITesting::shownModals().size();
  OpenDesignControlSettings(window.get(), view(), viewRecord(), window.get());
  // No further modal was shown, so the count is the same as before the call.
  EXPECT_EQ(ITesting::shownModals().size(), modals);
}

}  // namespace
