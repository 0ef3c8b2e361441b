// Saving views: Save View, the record hook that stores positions relative to
// the view frame, copying a view, and the entries that open the designer.
#include "design_fixture.h"
#include "iframe.h"

namespace designtest {

namespace {
// Follows view records from the design window to the data directory and back, and checks the
// entries that open the designer modally. A control's place is stored relative to the view frame
// but shown relative to the design window, so the tests save, read the record afresh and compare
// plain numbers in this struct. Dialogs and message boxes run inside the command that opens them,
// so their answers are queued before the command is sent. AItemViewItem::disableAutoLink is shared
// by all view records; tests that set it put it back to 0 for the next one.
struct Geometry {
  int x, y, width, height;
  bool operator==(const Geometry&) const = default;
};
Geometry Of(AControlDefSubItem* d) { return {d->xPos.value, d->yPos.value, d->width.value, d->height.value}; }
// GoogleTest prints a failed comparison through this, for example as (0,10 120x22).
std::ostream& operator<<(std::ostream& o, const Geometry& g) {
  return o << "(" << g.x << "," << g.y << " " << g.width << "x" << g.height << ")";
}
}  // namespace

TEST_F(DesignTest, SaveRecordOnANewViewOpensSaveViewWithEveryBoxChecked) {
  open(0);
  // In design window coordinates: x 30 is the frame's left edge, so the stored x below comes out
  // as 0.
  window->newControlRect = IRectangle(IPoint(30, 40), ISize(120, 24));
  ITesting::sendCommand(*window, 17104);
  ITesting::sendCommand(*window, DESIGN_CMD_CREATE_CONTROL);
  std::vector<bool> boxes;
  // Runs while the Save View dialog is open. Each box is noted before it is cleared, since the
  // order the other way round would record four empty boxes.
  ITesting::queueModalActions({[&](IFrameWindow& w) {
    auto* dialog = dynamic_cast<ASaveViewDialog*>(&w);
    ASSERT_NE(dialog, nullptr);
    ITesting::writePicture(w, PicturePath("design-saveview.png").c_str());
    for (KLVCheckBox* box : {dialog->templateFolderBox, dialog->designFolderBox, dialog->dataFolderBox,
                             dialog->tableOfContentsBox}) {
      boxes.push_back(box->isSelected());
      box->deselect();   // no folders in this data directory
    }
    dialog->nameField->setValue("Orders");
    // Result 1 lets the save go on: the record has a number afterwards.
    w.dismiss(1);
  }});
  ITesting::sendCommand(*window, KLVCMD_SAVE);
  ASSERT_EQ(ITesting::shownModals().size(), 1u);
  EXPECT_EQ(ITesting::shownModals()[0].title.std(), "Save View");
  EXPECT_EQ(boxes, std::vector<bool>(4, true));
  ASSERT_NE(record()->recNum, 0ul);
  EXPECT_EQ(record()->name.std(), "Orders");
  // Its first save made the item type.
  ASSERT_NE(record()->defItem, nullptr);
  EXPECT_NE(record()->defItem->recNum, 0ul);
  // The view refers to its item type by record number, which exists only once the definition has
  // been stored.
  EXPECT_EQ(record()->recDefNum.value, static_cast<int32_t>(record()->defItem->recNum));
  auto stored = reread(record()->recNum);
  ASSERT_EQ(stored->controls.numItems, 1);
  // The stored y is the window y less the frame's bottom edge; the size is stored unchanged.
  EXPECT_EQ(Of(static_cast<AControlDefSubItem*>(stored->controls.item(1))), (Geometry{0, static_cast<int>(40 - view()->viewFrameRect.bottom()), 120, 24}));

  // A stored view saves at once, and its dialog opens none of the boxes.
  ITesting::clearShownModals();
  ITesting::sendCommand(*window, KLVCMD_SAVE);
  EXPECT_TRUE(ITesting::shownModals().empty());
  ITesting::queueModalActions({[&](IFrameWindow& w) {
    auto* dialog = dynamic_cast<ASaveViewDialog*>(&w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->templateFolderBox->isSelected());
    EXPECT_FALSE(dialog->tableOfContentsBox->isSelected());
    w.dismiss(2);
  }});
  ITesting::sendCommand(*window, DESIGN_CMD_SHOW_SAVE_DIALOG);
  EXPECT_EQ(ITesting::shownModals().size(), 1u);
}

TEST_F(DesignTest, SavingStoresWhatWasReadAndSavingAgainChangesNothing) {
  const std::vector<Control> controls = {
      {CONTROL_TYPE_ENTRY_FIELD, 0, 10, 120, 22, "Name"},
      {CONTROL_TYPE_SEARCH_FIELD, 0, 40, 120, 22, "Find"},
      {CONTROL_TYPE_DISPLAY_FIELD, 20, 70, 150, 20, "Shown", 0, 0, 0, 0, "", "Heading"},
      {CONTROL_TYPE_CHECKBOX, 200, 10, 90, 20, "Done"},
  };
  const unsigned long num = defineView(controls, 400, 200);
  std::vector<Geometry> before;
  {
    // The numbers as first stored are taken before the designer touches the record. This must come
    // before the flag is set below, because reread leaves it at 0.
    auto original = reread(num);
    for (int i = 1; i <= original->controls.numItems; ++i)
      before.push_back(Of(static_cast<AControlDefSubItem*>(original->controls.item(i))));
  }
  AItemViewItem::disableAutoLink = 1;   // the view keeps no item type here
  open(num);
  // The control at x 0 stands 30 pixels from the design window's edge.
  EXPECT_EQ(view()->mainWindowOf(1)->rect().left(), 30);
  // The second round shows whether a save leaves the open record fit for another. If the first
  // left frame-relative places behind, the margin would be taken off twice and x 0 would become
  // -30.
  for (int round = 1; round <= 2; ++round) {
    ASSERT_EQ(window->save(0), 0) << round;
    auto stored = reread(num);
    ASSERT_EQ(stored->controls.numItems, 4);
    for (int i = 1; i <= 4; ++i)
      EXPECT_EQ(Of(static_cast<AControlDefSubItem*>(stored->controls.item(i))), before[static_cast<size_t>(i - 1)])
          << "round " << round << " control " << i;
    EXPECT_EQ(stored->width.value, 400);
    EXPECT_EQ(stored->height.value, 200);
  }
  AItemViewItem::disableAutoLink = 0;
}

TEST_F(DesignTest, MovedControlStoresItsNewPlace) {
  AItemViewItem::disableAutoLink = 1;
  const unsigned long num = defineView({{CONTROL_TYPE_DISPLAY_FIELD, 20, 70, 150, 20, "Shown", 0, 0, 0, 0, "", "Heading"}});
  open(num);
  ADesignView* v = view();
  auto* field = dynamic_cast<KLVDisplayField*>(v->descriptor(1)->control);
  ASSERT_NE(field, nullptr);
  ASSERT_NE(field->heading, nullptr);
  // The heading is a window of its own, so moving the field does not carry it along; both go 20
  // pixels to the right.
  for (IWindow* w : {static_cast<IWindow*>(field), static_cast<IWindow*>(field->heading)})
    w->moveTo(w->position() + IPoint(20, 0));
  ASSERT_EQ(window->save(0), 0);
  auto stored = reread(num);
  // Only x changes, from 20 to 40.
  EXPECT_EQ(Of(static_cast<AControlDefSubItem*>(stored->controls.item(1))), (Geometry{40, 70, 150, 20}));
  AItemViewItem::disableAutoLink = 0;
}

TEST_F(DesignTest, CopyAsksWhetherTheDefinitionIsShared) {
  const unsigned long type = itemstest::DefineType(dir, "Client", {{FIELD_TYPE_STRING, "Name"}});
  const unsigned long num = defineView({{CONTROL_TYPE_ENTRY_FIELD, 0, 10, 120, 22, "", 0, 0, 0, 0, "", "", 1}});
  {
    AItemViewItem::disableAutoLink = 1;
    auto v = reread(num);
    v->recDefNum.value = static_cast<int32_t>(type);
    // The qualified name calls the base class's save directly and passes by any override in the
    // view's own class.
    ASSERT_EQ(v->KLVItem::save(), 0);
    AItemViewItem::disableAutoLink = 0;
  }
  struct Case {
    IMessageBox::Response answer;
    bool sameDefinition;
  };
  // Each answer starts from the stored view again, so the second copy is not a copy of the first.
  for (const Case& c : {Case{IMessageBox::no, false}, Case{IMessageBox::yes, true}}) {
    open(num);
    ITesting::clearShownMessages();
    // The answer must wait in the queue before the command, which asks its question while it runs.
    ITesting::queueResponses({c.answer});
    ITesting::sendCommand(*window, KLVCMD_COPY);
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_EQ(shownTexts()[0],
              "Is this copy going to be another view of the same definition?  Selecting No will create a new "
              "definition for the view.");
    AItemViewItem* copy = record();
    EXPECT_EQ(copy->recNum, 0ul);
    ASSERT_NE(copy->defItem, nullptr);
    // After No the copy has a new, unsaved definition, so both numbers are 0; after Yes both are
    // the number of the existing type.
    EXPECT_EQ(copy->recDefNum.value, c.sameDefinition ? static_cast<int32_t>(type) : 0);
    EXPECT_EQ(copy->defItem->recNum, c.sameDefinition ? type : 0ul);
    if (!c.sameDefinition) {
      // A new definition must not name the default view of the old one.
      EXPECT_EQ(copy->defItem->defaultView.value, 0);
    }
    ASSERT_EQ(copy->controls.numItems, 1);
    auto* control = static_cast<AControlDefSubItem*>(copy->controls.item(1));
    // The name and type of the field hold for either answer: a definition of its own does not cost
    // the copy its fields.
    EXPECT_EQ(control->fieldName.std(), "Name");
    EXPECT_EQ(control->fieldType.value, FIELD_TYPE_STRING);
    ASSERT_NE(view()->mainWindowOf(1), nullptr);
  }
}

TEST_F(DesignTest, RecordDefinitionOfATypeNotStoredOpensNothing) {
  // The new view's definition has record number 0, so there is no stored type to show.
  open(0);
  ITesting::sendCommand(*window, DESIGN_CMD_RECORD_DEFINITION);
  EXPECT_TRUE(ITesting::shownModals().empty());
}

TEST_F(DesignTest, BrowseViewsOpensOnTheLastViewOfTheDatabase) {
  defineView({}, 200, 100, 0, "First");
  defineView({{CONTROL_TYPE_TEXT, 0, 0, 80, 20, "Last"}}, 200, 100, 0, "Second");
  std::string title, shown;
  IRectangle rect;
  bool navigation = false;
  // BrowseViews opens and runs its own window, so what the checks need is copied out while that
  // window is up.
  ITesting::queueModalActions({[&](IFrameWindow& w) {
    auto* b = dynamic_cast<ADesignBrowse*>(&w);
    ASSERT_NE(b, nullptr);
    title = b->objectTitle().std();
    rect = b->rect();
    shown = dynamic_cast<AItemViewItem*>(b->curRec)->name.std();
    navigation = b->buttonBar && b->buttonBar->first;
    w.dismiss(2);
  }});
  EXPECT_EQ(BrowseViews(dir.module, viewDef(), lastOrNewItem), 0);
  EXPECT_EQ(title, "Design Views");
  EXPECT_EQ(shown, "Second");
  EXPECT_EQ(rect.size(), ISize(600, 400));
  const ISize screen = IWindow::screenSize();
  // Centred across the screen: on a width of 1024 the left edge is at 212.
  EXPECT_EQ(rect.left(), (screen.width() - 600) / 2);
  EXPECT_TRUE(navigation);
}

TEST_F(DesignTest, DesignViewHasNoNavigationAndClosesAfterASave) {
  AItemViewItem::disableAutoLink = 1;
  const unsigned long num = defineView({{CONTROL_TYPE_TEXT, 0, 0, 80, 20, "Only"}});
  // Starts as true so that the check below fails if the queued action never runs.
  bool navigation = true;
  ITesting::queueModalActions({[&](IFrameWindow& w) {
    auto* b = dynamic_cast<ADesignBrowse*>(&w);
    ASSERT_NE(b, nullptr);
    navigation = b->buttonBar && b->buttonBar->first;
    // The action does not dismiss the window; the save itself has to end it, or the record of the
    // modal would not read as ended.
    ITesting::sendCommand(w, KLVCMD_SAVE);
  }});
  EXPECT_EQ(DesignView(dir.module, viewDef(), num), 0);
  ASSERT_EQ(ITesting::shownModals().size(), 1u);
  EXPECT_TRUE(ITesting::shownModals()[0].ended);
  EXPECT_FALSE(navigation);
  AItemViewItem::disableAutoLink = 0;
}

}  // namespace designtest
