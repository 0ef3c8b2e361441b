// Folder icons on the running program with the built-in modules: templates and
// record icons that open their records, Create Another, dropped records, the
// folder and icon records browsed as records, and moves that never lose an icon.
#include <filesystem>
#include <memory>
#include "folder.h"
#include "icontainer.h"
#include "idragdrop.h"
#include "klvfolderdrag.h"
#include "klvfolderviews.h"
#include "klvsubitemlist.h"
#include "folder_journey.h"
#include "idragsource.h"
#include "klvcategorize.h"
#include "klvfoldername.h"
#include "select.h"
#include "recedit.h"
#include "viewitem.h"

using namespace maintest;

namespace {

// Every journey in this source passes the same two switches to the run.
const std::vector<std::string> kModules{"/NOMULTIUSER", "/NOLOGO"};

}  // namespace

// One run carries the whole journey: the Note saved in the middle is the one later opened by its
// icon and dropped into the main folder. A failed ASSERT inside the lambda leaves only the lambda,
// so the checks after dir.run still execute.
TEST(FolderRoads, TemplatesOpenNewItemsAndCreateAnotherNamesTheSavedItem) {
  ModuleData dir;
  RunResult r = dir.run(kModules, [](AMainWindow& w) {
    ITesting::sendCommand(w, 5110);   // the tool bar's New Item folder
    // openWindow is read straight after the command, so the folder has to be open by the time
    // sendCommand returns.
    AFolderWindow* templates = FindFolderIconGivenItemNum(&w, newItemFolderNum)->openWindow;
    ASSERT_NE(templates, nullptr);
    AFolderIcon* note = IconNamed(*templates, "Note");
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->isTemplate());

    // Opening the template shows a new Note; leaving it unsaved changes nothing.
    unsigned long shownType = 0, shownNumber = 1;
    ITesting::clearShownModals();
    // Queued before OpenIcon because the Note's window is modal: the action runs while OpenIcon is
    // still waiting, and its dismiss lets OpenIcon return.
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      // The comma puts both assignments under the one if. When the window shows no record, the
      // starting values 0 and 1 remain, and they fail the later checks for type 63 and number 0.
      if (KLVRec* rec = ShownRecord(f)) shownType = rec->recType(), shownNumber = rec->recNum;
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "template-new-note.png").c_str()));
      f.dismiss(2);
    }});
    OpenIcon(*templates, note);
    // Exactly one window: leaving the untouched Note must not bring up a second one, such as a
    // question about saving.
    ASSERT_EQ(ITesting::shownModals().size(), 1u);
    EXPECT_EQ(shownType, kNoteType);
    EXPECT_EQ(shownNumber, 0u);
    // Item number 0 marks an icon without a record of its own. Were the template to take over a
    // number here, it would open that one record from then on instead of a new one.
    EXPECT_EQ(note->functionOptions.itemNum.value, 0);
    EXPECT_TRUE(note->isTemplate());

    // Create Another: an ordinary icon that opens a new Note; once saved it
    // names the Note and shows its title, in the window and in the folder record.
    const unsigned long before = templates->container->objectCount();
    CreateNoteFromTemplate(*templates, note, "Shopping list");
    // The list of shown windows was last cleared before the template was opened, so that window is
    // the first entry and Create Another's window is the second. Hence the wait for 2, not 1.
    ITesting::waitUntil([] { return ITesting::shownModals().size() >= 2; }, 5000);
    // The wait ends as soon as the second window is listed; the extra round of events lets what
    // follows its closing reach the container before the icons are counted.
    ITesting::processEventsFor(50);
    ASSERT_EQ(templates->container->objectCount(), before + 1);
    AFolderIcon* made = IconNamed(*templates, "Shopping list");
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->isTemplate());
    const auto noteNum = static_cast<unsigned long>(made->functionOptions.itemNum.value);
    ASSERT_NE(noteNum, 0u);
    // getItem hands back a raw pointer that the unique_ptr takes over. Reading the Note through
    // its definition checks the stored record, not just the text on the icon.
    std::unique_ptr<KLVItem> saved(Def(kNoteType)->getItem(noteNum, nullptr, 0, 0));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->titleString(0).std(), "Shopping list");
    // The open window could show the right icon while the folder record still lacked it, so the
    // same facts are checked again on a fresh copy of the folder.
    std::unique_ptr<AFolder> stored = StoredFolder(newItemFolderNum);
    AFolderSubItem* sub = stored->findFolderSubItemGivenName("Shopping list");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->functionOptions.itemNum.value, static_cast<int32_t>(noteNum));
    // Masked, so other bits may be set; only the template bit must be gone.
    EXPECT_EQ(sub->bits.value & FOLDER_ICON_TEMPLATE, 0);

    // The icon now opens that Note.
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      // shownNumber is still 0 from the template's window, and noteNum was asserted to be nonzero,
      // so an opening that shows no record cannot pass.
      if (KLVRec* rec = ShownRecord(f)) shownNumber = rec->recNum;
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "icon-opens-note.png").c_str()));
      f.dismiss(2);
    }});
    OpenIcon(*templates, made);
    EXPECT_EQ(shownNumber, noteNum);

    // The System Items templates open new records of their system types.
    AFolderIcon* systemItems = IconNamed(*templates, "System Items");
    ASSERT_NE(systemItems, nullptr);
    OpenIcon(*templates, systemItems);
    AFolderWindow* system = systemItems->openWindow;
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(ITesting::writePicture(*system, (PictureDir() + "system-items-folder.png").c_str()));
    for (const char* name : {"ItemDef", "Index"}) {
      AFolderIcon* icon = IconNamed(*system, name);
      ASSERT_NE(icon, nullptr) << name;
      // Both values are reset for each name. Otherwise the 0 left by ItemDef would satisfy the
      // number check for Index even if its window showed no record.
      shownType = 0;
      shownNumber = 1;
      ITesting::queueModalActions({[&](IFrameWindow& f) {
        if (KLVRec* rec = ShownRecord(f)) shownType = rec->recType(), shownNumber = rec->recNum;
        f.dismiss(2);
      }});
      OpenIcon(*system, icon);
      // The expected type comes from the icon itself, which ties the window to what the icon
      // names.
      EXPECT_EQ(shownType, static_cast<unsigned long>(icon->functionOptions.itemType.value)) << name;
      EXPECT_EQ(shownNumber, 0u) << name;
    }

    // A record dropped into the main folder becomes an icon that opens it.
    IDMItem record;
    record.type = kRecordDragType;
    // The dragged name packs three parts in this order: record number, type, title. For a Note
    // numbered 12 it reads 12, separator, 63, separator, Shopping list.
    record.name = std::to_string(noteNum) + kRecordDragSeparator + std::to_string(kNoteType) + kRecordDragSeparator +
                  "Shopping list";
    ASSERT_TRUE(ITesting::dropOn(*w.container, IDragData::encode({record}), IPoint(30, 30), dmCopy));
    AFolderIcon* dropped = nullptr;
    for (unsigned long n = 0; n < w.container->objectCount(); ++n) {
      auto* icon = static_cast<AFolderIcon*>(w.container->objectAt(n));
      if (icon->functionOptions.itemNum.value == static_cast<int32_t>(noteNum)) dropped = icon;
    }
    ASSERT_NE(dropped, nullptr);
    // The variable still holds noteNum from the earlier opening; without this reset the last check
    // would pass even if the dropped icon opened nothing.
    shownNumber = 0;
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      if (KLVRec* rec = ShownRecord(f)) shownNumber = rec->recNum;
      f.dismiss(2);
    }});
    OpenIcon(w, dropped);
    EXPECT_EQ(shownNumber, noteNum);
  });
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(Shown(r, "not part of this version"));
}

namespace {

// Steps a record window from its first record until it shows the record number.
bool StepTo(IFrameWindow& window, unsigned long recNum) {
  // Going to the first record makes the search independent of where the window stood.
  ITesting::sendCommand(window, KLVCMD_FIRST);
  // The bound ends the search when the number is not there. Each pass looks before it steps, so
  // the first record is tested without any step, and at most 200 positions are examined.
  for (int step = 0; step < 200; ++step) {
    KLVRec* rec = ShownRecord(window);
    if (rec && rec->recNum == recNum) return true;
    ITesting::sendCommand(window, KLVCMD_NEXT);
  }
  return false;
}

// Goes from field number to control number to the control's window and reads its text. A field
// without a control gives a marker, which keeps it apart from a field that is merely empty. The
// view must not be null.
std::string FieldText(KLVRecView* view, int fieldNum) {
  KLVControlInfo* info = view->descriptor(view->findControlNumForField(fieldNum));
  return info && info->control ? info->control->controlWindow()->text().std() : "<none>";
}

}  // namespace

TEST(FolderRoads, MaintenanceModeBrowsesShowFolderAndIconRecords) {
  ModuleData dir;
  RunResult r = dir.run(kModules, [](AMainWindow& w) {
    // Read before browsing, this copy supplies the expected values for both windows below.
    std::unique_ptr<AFolder> mainFolder = StoredFolder(mainFolderNum);
    ASSERT_TRUE(mainFolder);
    // Browse All Items, stepped to the main folder: its fields and its icons.
    std::string iconText, iconFunction, iconType, iconItem;
    unsigned long listed = 0;
    ITesting::clearShownModals();
    // The two actions nest: the Enter key in the first opens the icon record, the second action
    // handles and dismisses that window, and only then does the first go on to dismiss the
    // folder's window. What is needed later is copied into locals, since the views belong to
    // windows that will be gone.
    ITesting::queueModalActions(
        {[&](IFrameWindow& f) {
           ASSERT_TRUE(StepTo(f, mainFolderNum));
           // StepTo succeeds only if f is a KLVRecBrowse, so the static_cast relies on the
           // assertion above it.
           auto* view = dynamic_cast<AFolderRecView*>(static_cast<KLVRecBrowse&>(f).currentView());
           ASSERT_NE(view, nullptr);
           EXPECT_EQ(view->numControls(), 5);
           EXPECT_EQ(FieldText(view, 4), std::to_string(mainFolder->width.value));
           ASSERT_NE(view->iconsList, nullptr);
           listed = view->iconsList->count();
           EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "folder-record-view.png").c_str()));
           // The first icon opened from the list shows the icon record.
           view->iconsList->select(0);
           ITesting::pressKey(*view->iconsList, IKeyboardEvent::enter);
           f.dismiss(2);
         },
         [&](IFrameWindow& f) {
           auto* view = dynamic_cast<AFolderIconRecView*>(static_cast<KLVRecBrowse&>(f).currentView());
           if (view) {
             iconText = FieldText(view, 4);
             // Fields 0, 1 and 3 are compared below with the function, item type and item number
             // of the stored icon; field 2 is not compared.
             iconFunction = view->optionFields[0]->text().std();
             iconType = view->optionFields[1]->text().std();
             iconItem = view->optionFields[3]->text().std();
           }
           EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "icon-record-view.png").c_str()));
           f.dismiss(2);
         }});
    ITesting::sendCommand(w, 14120);
    ASSERT_EQ(ITesting::shownModals().size(), 2u);
    // rfind with position 0 can match only at the start, so this is a prefix test and the title
    // may go on after these words.
    EXPECT_EQ(ITesting::shownModals()[0].title.std().rfind("Browse Items", 0), 0u);
    EXPECT_EQ(listed, static_cast<unsigned long>(mainFolder->icons.numItems));
    // Items of a folder count from 1 while rows of the list count from 0, so item(1) is the icon
    // opened by select(0).
    auto* first = static_cast<AFolderSubItem*>(mainFolder->icons.item(1));
    EXPECT_EQ(iconText, first->text.std());
    EXPECT_EQ(iconFunction, std::to_string(first->functionOptions.functionId.value));
    EXPECT_EQ(iconType, std::to_string(first->functionOptions.itemType.value));
    EXPECT_EQ(iconItem, std::to_string(first->functionOptions.itemNum.value));

    // Browse Definitions and Browse Views in maintenance mode: their records,
    // views browsed without linking themselves to definitions.
    struct Case {
      unsigned long command;
      unsigned long recType;
      int autoLinkOff;
    } cases[] = {{14109, ITEMDEF_ITEM_TYPE, 0}, {14110, VIEW_ITEM_TYPE, 1}};
    for (const Case& c : cases) {
      unsigned long shownType = 0;
      // Starts at -1, which neither case expects, so an action that never ran cannot be taken for
      // a flag of 0.
      int autoLinkOff = -1;
      ITesting::clearShownModals();
      ITesting::queueModalActions({[&](IFrameWindow& f) {
        if (KLVRec* rec = ShownRecord(f)) shownType = rec->recType();
        // Sampled while the window is open, because the flag is static and must be back at 0 once
        // the command returns, as checked after each case. A flag left at 1 would carry over to
        // whatever uses views next.
        autoLinkOff = AItemViewItem::disableAutoLink;
        EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "maintenance-browse-" + std::to_string(c.command) + ".png").c_str()));
        f.dismiss(2);
      }});
      ITesting::sendCommand(w, c.command);
      EXPECT_EQ(ITesting::shownModals().size(), 1u) << c.command;
      EXPECT_EQ(shownType, c.recType) << c.command;
      EXPECT_EQ(autoLinkOff, c.autoLinkOff) << c.command;
      EXPECT_EQ(AItemViewItem::disableAutoLink, 0);
    }
  });
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(Shown(r, "not part of this version"));
}

namespace {

// The user's way to the Design Views folder: Maintenance, then Design Views.
AFolderWindow* OpenDesignViewsFolder(AMainWindow& w) {
  AFolderWindow* maintenance = OpenFolder(w, maintenanceFolderNum);
  // A missing Maintenance window also leaves design null, so the one test below covers both
  // failures and maintenance is not dereferenced when null.
  AFolderIcon* design = maintenance ? FindFolderIconGivenItemNum(maintenance, designFolderNum) : nullptr;
  if (!design) return nullptr;
  OpenIcon(*maintenance, design);
  return design->openWindow;
}

}  // namespace

TEST(FolderRoads, ANewViewsItemTypeGetsATemplateAndADataFolder) {
  ModuleData dir;
  RunResult r = dir.run(kModules, [](AMainWindow& w) {
    AFolderWindow* design = OpenDesignViewsFolder(w);
    ASSERT_NE(design, nullptr);
    AFolderIcon* newView = IconNamed(*design, "New View");
    ASSERT_NE(newView, nullptr);
    // The temporary folder is freed at the end of the statement; only the copied count remains for
    // the comparison after the save.
    const int templatesBefore = StoredFolder(newItemFolderNum)->icons.numItems;
    const int dataBefore = StoredFolder(dataFolderNum)->icons.numItems;
    // The designer on a new view; Save asks for its name and offers every folder.
    ITesting::clearShownModals();
    // Save in the first action opens the name window, which the second action answers before
    // sendCommand returns. Only then is the designer dismissed.
    ITesting::queueModalActions({[](IFrameWindow& f) { ITesting::sendCommand(f, KLVCMD_SAVE); f.dismiss(2); },
                                 [](IFrameWindow& save) {
                                   EXPECT_TRUE(save.windowWithId(402) != nullptr);
                                   if (IWindow* name = save.windowWithId(402)) name->setText("Orders");
                                   ITesting::sendCommand(save, 1);
                                   // Command 1 may already have ended the window, so it is
                                   // dismissed only if it is still modal.
                                   if (save.isModal()) save.dismiss(1);
                                 }});
    OpenIcon(*design, newView);
    ASSERT_GE(ITesting::shownModals().size(), 2u);
    // The type is looked up by the name just typed; 0 means no such type came into being, and
    // nothing below would make sense.
    const unsigned long orders = KLVItemDef::getDefType("Orders");
    ASSERT_NE(orders, 0u);

    // The Templates folder holds a template of the type, without an icon file
    // of its own: it shows the type's image.
    std::unique_ptr<AFolder> templates = StoredFolder(newItemFolderNum);
    ASSERT_EQ(templates->icons.numItems, templatesBefore + 1);
    // A new icon goes to the end, and items count from 1: with 7 templates before, the count is
    // now 8 and item(8) is the new one.
    auto* made = static_cast<AFolderSubItem*>(templates->icons.item(templates->icons.numItems));
    EXPECT_EQ(made->text.std(), "Orders");
    // Compared whole, not masked: the template bit must be the only one set.
    EXPECT_EQ(made->bits.value, FOLDER_ICON_TEMPLATE);
    EXPECT_EQ(made->iconFile.std(), "");
    EXPECT_EQ(made->functionOptions.functionId.value, viewItemFunction);
    EXPECT_EQ(made->functionOptions.itemType.value, static_cast<int32_t>(orders));
    EXPECT_EQ(made->functionOptions.itemNum.value, 0);
    EXPECT_EQ(made->functionOptions.command.value, 0);

    // The Data Folders folder holds an icon that opens a new, empty folder.
    std::unique_ptr<AFolder> data = StoredFolder(dataFolderNum);
    ASSERT_EQ(data->icons.numItems, dataBefore + 1);
    auto* folderIcon = static_cast<AFolderSubItem*>(data->icons.item(data->icons.numItems));
    EXPECT_EQ(folderIcon->text.std(), "Orders");
    EXPECT_TRUE(folderIcon->opensFolder());
    ASSERT_NE(folderIcon->functionOptions.itemNum.value, 0);
    // A nonzero number alone does not prove that the folder exists, so the record it names is read
    // as well.
    std::unique_ptr<AFolder> empty = StoredFolder(static_cast<unsigned long>(folderIcon->functionOptions.itemNum.value));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->icons.numItems, 0);

    // The template opens a new Orders item and stays a template.
    AFolderWindow* shown = AFolderWindow::getFolderWindowIfOpen(newItemFolderNum, nullptr);
    // The command is sent only if the Templates folder is not open yet; an open window is used as
    // it stands, so it must already show the new icon.
    if (!shown) {
      ITesting::sendCommand(w, 5110);
      shown = FindFolderIconGivenItemNum(&w, newItemFolderNum)->openWindow;
    }
    ASSERT_NE(shown, nullptr);
    AFolderIcon* ordersIcon = IconNamed(*shown, "Orders");
    ASSERT_NE(ordersIcon, nullptr);
    EXPECT_TRUE(ordersIcon->isTemplate());
    unsigned long shownType = 0;
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      if (KLVRec* rec = ShownRecord(f)) shownType = rec->recType();
      f.dismiss(2);
    }});
    OpenIcon(*shown, ordersIcon);
    EXPECT_EQ(shownType, orders);
    EXPECT_TRUE(ITesting::writePicture(*shown, (PictureDir() + "templates-with-new-type.png").c_str()));
  });
  EXPECT_TRUE(r.started);
}

namespace {

// A point inside the icon, as the pointer rests on it at a drop.
IPoint On(AFolderContainer& container, ICnrObj* icon) { return container.objectPosition(icon) + IPoint(8, 8); }

// positionOf gives a negative value for an object the container does not hold.
bool Holds(AFolderContainer& container, ICnrObj* icon) { return container.positionOf(icon) >= 0; }

}  // namespace

TEST(FolderRoads, AMoveOntoAFullFolderKeepsTheIconWhereItWas) {
  ModuleData dir;
  RunResult r = dir.run(kModules, [](AMainWindow& w) {
    // Two new folders in the main folder, one of them filled to its 255 icons.
    ITesting::sendCommand(w, 5114);
    ITesting::sendCommand(w, 5114);
    std::vector<AFolderIcon*> made;
    for (unsigned long n = 0; n < w.container->objectCount(); ++n)
      if (w.container->objectAt(n)->text().std() == "Folder") made.push_back(static_cast<AFolderIcon*>(w.container->objectAt(n)));
    // Exactly two, which relies on new folders being named Folder and on no other icon in the main
    // folder having that text.
    ASSERT_EQ(made.size(), 2u);
    AFolderIcon* full = made[0];
    AFolderIcon* roomy = made[1];
    const auto fullNum = static_cast<unsigned long>(full->functionOptions.itemNum.value);
    const auto roomyNum = static_cast<unsigned long>(roomy->functionOptions.itemNum.value);
    ASSERT_NE(fullNum, 0u);
    ASSERT_NE(roomyNum, 0u);
    {
      // This copy is changed and saved, and getItem gets 1 as its third argument where
      // StoredFolder passes 0. The enclosing block frees the copy before the drops, so they work
      // on the stored record with no second holder around.
      std::unique_ptr<AFolder> folder(
          dynamic_cast<AFolder*>(Def(FOLDER_ITEM_TYPE)->getItem(fullNum, nullptr, 1, 0)));
      ASSERT_TRUE(folder);
      // The icons are added in memory and stored by the single save that follows; a null result
      // would mean the folder filled up or failed too early.
      for (int n = 0; n < MAX_FOLDER_ICONS; ++n) ASSERT_NE(folder->addFolderIcon(newItem, "Filler", "", 0, 0), nullptr);
      ASSERT_EQ(folder->save(), RC_OK);
    }
    AFolderIcon* notes = IconNamed(w, "Notes");
    ASSERT_NE(notes, nullptr);

    // Onto the full folder's icon: refused with the message; the icon stays.
    ITesting::clearShownMessages();
    // dropOn returns true even though the move is refused, so the outcome is judged by the icon's
    // place, the message and the stored count.
    EXPECT_TRUE(ITesting::dropOn(*w.container, IconDrag(*w.container, notes), On(*w.container, full), dmMove));
    EXPECT_TRUE(Holds(*w.container, notes));
    ASSERT_FALSE(ITesting::shownMessages().empty());
    EXPECT_EQ(ITesting::shownMessages().back().text, "A folder holds at most 255 icons.  The icon will not be added.");
    EXPECT_EQ(StoredFolder(fullNum)->icons.numItems, MAX_FOLDER_ICONS);

    // Into the full folder's open window: refused alike, and the window shows no extra icon.
    OpenIcon(w, full);
    AFolderWindow* fullWindow = full->openWindow;
    ASSERT_NE(fullWindow, nullptr);
    ASSERT_EQ(fullWindow->container->objectCount(), static_cast<unsigned long>(MAX_FOLDER_ICONS));
    // Cleared again so that the message checked below can only come from this second drop.
    ITesting::clearShownMessages();
    ITesting::dropOn(*fullWindow->container, IconDrag(*w.container, notes), IPoint(20, 20), dmMove);
    EXPECT_TRUE(Holds(*w.container, notes));
    EXPECT_EQ(fullWindow->container->objectCount(), static_cast<unsigned long>(MAX_FOLDER_ICONS));
    EXPECT_FALSE(ITesting::shownMessages().empty());
    EXPECT_EQ(StoredFolder(fullNum)->icons.numItems, MAX_FOLDER_ICONS);
    ITesting::sendCommand(*fullWindow, 2);

    // Onto a folder with room: the icon moves there.
    const unsigned long before = w.container->objectCount();
    EXPECT_TRUE(ITesting::dropOn(*w.container, IconDrag(*w.container, notes), On(*w.container, roomy), dmMove));
    // The source must lose exactly one icon and the target gain it: a move that only copied would
    // leave the count at its old value.
    EXPECT_EQ(w.container->objectCount(), before - 1);
    std::unique_ptr<AFolder> moved = StoredFolder(roomyNum);
    ASSERT_EQ(moved->icons.numItems, 1);
    EXPECT_EQ(static_cast<AFolderSubItem*>(moved->icons.item(1))->text.std(), "Notes");
    EXPECT_TRUE(ITesting::writePicture(w, (PictureDir() + "main-folder-after-moves.png").c_str()));
  });
  EXPECT_TRUE(r.started);
}

TEST(FolderRoads, DragForNewFolderInCategorizeMakesTheFolder) {
  ModuleData dir;
  RunResult r = dir.run(kModules, [](AMainWindow& w) {
    ITesting::sendCommand(w, 5110);
    AFolderWindow* templates = FindFolderIconGivenItemNum(&w, newItemFolderNum)->openWindow;
    ASSERT_NE(templates, nullptr);
    AFolderIcon* note = IconNamed(*templates, "Note");
    ASSERT_NE(note, nullptr);
    const unsigned long mainIcons = w.container->objectCount();
    ITesting::clearShownModals();
    // The windows come up one from within another: Save to Folder in the Note opens Categorize,
    // and the drop there asks for the folder's name. The actions are queued in that order, and the
    // windows close from the innermost outwards.
    ITesting::queueModalActions(
        {[](IFrameWindow& noteWindow) { SaveNoteToFolder(noteWindow, "Receipts"); },
         [](IFrameWindow& f) {
           auto* categorize = dynamic_cast<KLVCategorizeWindow*>(&f);
           ASSERT_NE(categorize, nullptr);
           auto* tree = dynamic_cast<KLVItemSelectList*>(categorize->folderList);
           ASSERT_NE(tree, nullptr);
           // The tree fills its rows after the window is up, so the drop waits until loading is
           // over.
           ITesting::waitUntil([tree] { return !tree->isLoading(); }, 10000);
           const std::string dragged = IDragSource::dragData(*categorize->newFolderBitmap);
           // Dropped below the rows: a new folder in the main folder, named at once.
           EXPECT_TRUE(ITesting::dropOn(*tree, dragged, IPoint(20, 4), dmCopy));
           EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "categorize-new-folder.png").c_str()));
           // Categorize is left with command 2, yet the folder is expected to remain: it was made
           // by the drop itself, not on closing this window.
           ITesting::sendCommand(f, 2);
         },
         [](IFrameWindow& name) {
           auto* dialog = dynamic_cast<KLVFolderNameDialog*>(&name);
           ASSERT_NE(dialog, nullptr);
           dialog->entryField->setValue(KLVString("Paperwork"));
           ITesting::sendCommand(name, 1);
         }});
    OpenIcon(*templates, note);
    // Asserted first, because the next line reads the third entry.
    ASSERT_GE(ITesting::shownModals().size(), 3u);
    EXPECT_EQ(ITesting::shownModals()[2].id, static_cast<unsigned long>(FOLDER_NAME_DIALOG));
    // The main folder holds an icon named as typed that opens a new, empty folder.
    EXPECT_EQ(w.container->objectCount(), mainIcons + 1);
    AFolderIcon* made = IconNamed(w, "Paperwork");
    ASSERT_NE(made, nullptr);
    std::unique_ptr<AFolder> folder = StoredFolder(static_cast<unsigned long>(made->functionOptions.itemNum.value));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->icons.numItems, 0);
  });
  EXPECT_TRUE(r.started);
}
