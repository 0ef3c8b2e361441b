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
#include "program_fixture.h"
#include "recedit.h"
#include "viewitem.h"

using namespace maintest;

namespace {

const std::vector<std::string> kModules{"/NOMULTIUSER", "/NOLOGO"};

// A new data directory that starts from the shipped database (the built-in modules).
struct ModuleData : DataDirectory {
  ModuleData() { std::filesystem::copy(ProgramFolder() + "system", "system"); }
};

KLVItemDef* Def(unsigned long type) { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

std::unique_ptr<AFolder> StoredFolder(unsigned long number) {
  return std::unique_ptr<AFolder>(dynamic_cast<AFolder*>(Def(FOLDER_ITEM_TYPE)->getItem(number, nullptr, 0, 0)));
}

AFolderIcon* IconNamed(AFolderWindow& window, const std::string& text) {
  for (unsigned long n = 0; n < window.container->objectCount(); ++n)
    if (window.container->objectAt(n)->text().std() == text) return static_cast<AFolderIcon*>(window.container->objectAt(n));
  return nullptr;
}

// What the user's double click sends: the icon selected, then the window's command.
void OpenIcon(AFolderWindow& window, AFolderIcon* icon) {
  window.container->setSelected(icon);
  ITesting::sendCommand(window, 5551);
}

// A folder the main window shows an icon of, opened as the user does.
AFolderWindow* OpenFolder(AMainWindow& w, unsigned long folderNum) {
  AFolderIcon* icon = FindFolderIconGivenItemNum(&w, folderNum);
  if (!icon) return nullptr;
  OpenIcon(w, icon);
  return icon->openWindow;
}

// Types the text into the record window's field bound to the field number.
bool TypeInto(IFrameWindow& window, unsigned long fieldNum, const char* text) {
  auto* browse = dynamic_cast<KLVRecBrowse*>(&window);
  KLVRecView* view = browse ? browse->currentView() : nullptr;
  KLVControlInfo* info = view ? view->descriptor(view->findControlNumForField(static_cast<int>(fieldNum))) : nullptr;
  if (!info || !info->control) return false;
  info->control->controlWindow()->setText(text);
  return true;
}

KLVRec* Shown(IFrameWindow& window) {
  auto* browse = dynamic_cast<KLVRecBrowse*>(&window);
  return browse ? browse->curRec : nullptr;
}

constexpr unsigned long kNoteType = 63, kNoteSummaryField = 1;

}  // namespace

TEST(FolderRoads, TemplatesOpenNewItemsAndCreateAnotherNamesTheSavedItem) {
  ModuleData dir;
  RunResult r = dir.run(kModules, [](AMainWindow& w) {
    ITesting::sendCommand(w, 5110);   // the tool bar's New Item folder
    AFolderWindow* templates = FindFolderIconGivenItemNum(&w, newItemFolderNum)->openWindow;
    ASSERT_NE(templates, nullptr);
    AFolderIcon* note = IconNamed(*templates, "Note");
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->isTemplate());

    // Opening the template shows a new Note; leaving it unsaved changes nothing.
    unsigned long shownType = 0, shownNumber = 1;
    ITesting::clearShownModals();
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      if (KLVRec* rec = Shown(f)) shownType = rec->recType(), shownNumber = rec->recNum;
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "template-new-note.png").c_str()));
      f.dismiss(2);
    }});
    OpenIcon(*templates, note);
    ASSERT_EQ(ITesting::shownModals().size(), 1u);
    EXPECT_EQ(shownType, kNoteType);
    EXPECT_EQ(shownNumber, 0u);
    EXPECT_EQ(note->functionOptions.itemNum.value, 0);
    EXPECT_TRUE(note->isTemplate());

    // Create Another: an ordinary icon that opens a new Note; once saved it
    // names the Note and shows its title, in the window and in the folder record.
    const unsigned long before = templates->container->objectCount();
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      EXPECT_TRUE(TypeInto(f, kNoteSummaryField, "Shopping list"));
      ITesting::sendCommand(f, KLVCMD_SAVE);
      if (f.isModal()) f.dismiss(2);
    }});
    templates->container->setSelected(note);
    ITesting::sendCommand(*templates, 5302);
    ITesting::waitUntil([] { return ITesting::shownModals().size() >= 2; }, 5000);
    ITesting::processEventsFor(50);
    ASSERT_EQ(templates->container->objectCount(), before + 1);
    AFolderIcon* made = IconNamed(*templates, "Shopping list");
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->isTemplate());
    const auto noteNum = static_cast<unsigned long>(made->functionOptions.itemNum.value);
    ASSERT_NE(noteNum, 0u);
    std::unique_ptr<KLVItem> saved(Def(kNoteType)->getItem(noteNum, nullptr, 0, 0));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->titleString(0).std(), "Shopping list");
    std::unique_ptr<AFolder> stored = StoredFolder(newItemFolderNum);
    AFolderSubItem* sub = stored->findFolderSubItemGivenName("Shopping list");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->functionOptions.itemNum.value, static_cast<int32_t>(noteNum));
    EXPECT_EQ(sub->bits.value & FOLDER_ICON_TEMPLATE, 0);

    // The icon now opens that Note.
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      if (KLVRec* rec = Shown(f)) shownNumber = rec->recNum;
      EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "icon-opens-note.png").c_str()));
      f.dismiss(2);
    }});
    OpenIcon(*templates, made);
    EXPECT_EQ(shownNumber, noteNum);

    // A record dropped into the main folder becomes an icon that opens it.
    IDMItem record;
    record.type = kRecordDragType;
    record.name = std::to_string(noteNum) + kRecordDragSeparator + std::to_string(kNoteType) + kRecordDragSeparator +
                  "Shopping list";
    ASSERT_TRUE(ITesting::dropOn(*w.container, IDragData::encode({record}), IPoint(30, 30), dmCopy));
    AFolderIcon* dropped = nullptr;
    for (unsigned long n = 0; n < w.container->objectCount(); ++n) {
      auto* icon = static_cast<AFolderIcon*>(w.container->objectAt(n));
      if (icon->functionOptions.itemNum.value == static_cast<int32_t>(noteNum)) dropped = icon;
    }
    ASSERT_NE(dropped, nullptr);
    shownNumber = 0;
    ITesting::queueModalActions({[&](IFrameWindow& f) {
      if (KLVRec* rec = Shown(f)) shownNumber = rec->recNum;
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
  ITesting::sendCommand(window, KLVCMD_FIRST);
  for (int step = 0; step < 200; ++step) {
    KLVRec* rec = Shown(window);
    if (rec && rec->recNum == recNum) return true;
    ITesting::sendCommand(window, KLVCMD_NEXT);
  }
  return false;
}

std::string FieldText(KLVRecView* view, int fieldNum) {
  KLVControlInfo* info = view->descriptor(view->findControlNumForField(fieldNum));
  return info && info->control ? info->control->controlWindow()->text().std() : "<none>";
}

}  // namespace

TEST(FolderRoads, MaintenanceModeBrowsesShowFolderAndIconRecords) {
  ModuleData dir;
  RunResult r = dir.run(kModules, [](AMainWindow& w) {
    std::unique_ptr<AFolder> mainFolder = StoredFolder(mainFolderNum);
    ASSERT_TRUE(mainFolder);
    // Browse All Items, stepped to the main folder: its fields and its icons.
    std::string iconText, iconFunction, iconType, iconItem;
    unsigned long listed = 0;
    ITesting::clearShownModals();
    ITesting::queueModalActions(
        {[&](IFrameWindow& f) {
           ASSERT_TRUE(StepTo(f, mainFolderNum));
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
             iconFunction = view->optionFields[0]->text().std();
             iconType = view->optionFields[1]->text().std();
             iconItem = view->optionFields[3]->text().std();
           }
           EXPECT_TRUE(ITesting::writePicture(f, (PictureDir() + "icon-record-view.png").c_str()));
           f.dismiss(2);
         }});
    ITesting::sendCommand(w, 14120);
    ASSERT_EQ(ITesting::shownModals().size(), 2u);
    EXPECT_EQ(ITesting::shownModals()[0].title.std().rfind("Browse Items", 0), 0u);
    EXPECT_EQ(listed, static_cast<unsigned long>(mainFolder->icons.numItems));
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
      int autoLinkOff = -1;
      ITesting::clearShownModals();
      ITesting::queueModalActions({[&](IFrameWindow& f) {
        if (KLVRec* rec = Shown(f)) shownType = rec->recType();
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
