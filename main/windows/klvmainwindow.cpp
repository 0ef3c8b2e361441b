// The main window's menu commands and the orderly shut-down.
#include "imsgbox.h"
#include "klvmainwindow.h"
#include "iaccel.h"
#include <vector>
#include "iapp.h"
#include "iexcept.h"
#include "imenu.h"
#include "ireslib.h"
#include "iresid.h"
#include "icontrol.h"
#include "item.h"
#include "klvbackup.h"
#include "klvdiagnostics.h"
#include "klvmainoptions.h"
#include "klvmainprogram.h"
#include "klvoptionswindow.h"
#include "klvproductinfo.h"
#include "klvprog.h"
#include "klvreminder.h"
#include "klvwindowentries.h"
#include "viewitem.h"

namespace {

enum : unsigned long {
  cmdQuit = 2,
  cmdBrowseDefinitionsMaint = 14109,
  cmdBrowseViewsMaint = 14110,
  cmdBrowseViewsDesign = 14112,
  cmdOptions = 14115,
  cmdBackup = 14116,
  cmdDiagnostics = 14117,
  cmdBackupReminder = 14118,
  cmdImportExport = 14119,
  cmdBrowseAllItems = 14120,
  cmdDesignReports = 14122,
  cmdBrowseDefinitionsDesign = 14124,
  cmdReminderShown = 1261,
  mainWindowId = 300,
  mainFrameId = 14302,
};

constexpr unsigned long kQuitQuestion = 14050;
constexpr unsigned long kNotAvailable = 14060;
constexpr unsigned long kStillStarting = 14061;

}  // namespace

AMainFrame::AMainFrame()
    : IFrameWindow(mainFrameId, nullptr, nullptr, IRectangle(), IFrameWindow::defaultStyle() & ~IFrameWindow::shellPosition,
                   "Quorvale") {}

AMainWindow::AMainWindow(AMainFrame* frame, AFolderIcon* mainFolderIcon)
    : AFolderWindow(mainWindowId, frame, mainFolderIcon), ownerFrame(frame) {
  menu = new IMenuBar(IResourceId(mainWindowId), this);
  infoArea = new IStaticText(0, this, this);
  infoArea->setAutoDeleteObject(true);
  addExtension(infoArea, IFrameWindow::belowClient, IFrameWindow::thinLine);
  // Each menu item's hint is the string of its command id.
  menu->onItemHighlighted([this](unsigned long id) {
    if (infoArea) infoArea->setText(IResourceLibrary::user().loadString(id));
  });
  jumpList.startHandling(this, menu);
  if (KLVProgram* program = KLVGetProgram()) program->setMainWindow(this);
  if (MainProgram) MainProgram->setMainWindow(this);
  IAcceleratorTable table{IResourceId(mainWindowId)};
  setAcceleratorTable(&table);
  minMax_.startHandling(this);
}

AMainWindow::~AMainWindow() {
  minMax_.stopHandlingEventsFor(this);
  waitForStartUp();
  logoHandler_.stopHandlingEventsFor(logo_);
  if (MainProgram && MainProgram->getMainWindow() == this) MainProgram->setMainWindow(nullptr);
}

void AMainWindow::startStartUpThread() {
  startUpThread_.start([this] { startUp(); });
}

void AMainWindow::waitForStartUp() {
  if (startUpThread_.isStarted()) startUpThread_.waitFor(0);
}

void AMainWindow::setLogo(KLVProductInfo* logo) {
  logo_ = logo;
  if (logo) logoHandler_.handleEventsFor(logo);
}

namespace {
// The frames that minimising the main window hid, to be shown again (by
// handle: a frame closed meanwhile is not found).
std::vector<unsigned long>& HiddenFrames() {
  static std::vector<unsigned long> hidden;
  return hidden;
}
}  // namespace

void MinMaxAllFrames(int show) {
  IWindow* owner = MainProgram ? MainProgram->getOwnerWindow() : nullptr;
  IWindow* main = MainProgram ? MainProgram->getMainWindow() : nullptr;
  std::vector<unsigned long>& hidden = HiddenFrames();
  if (show) {
    // Only what was hidden comes back: frames kept hidden on purpose stay so.
    std::vector<unsigned long> again;
    again.swap(hidden);
    for (unsigned long handle : again)
      if (IWindow* window = IWindow::windowWithHandle(handle)) window->show();
    return;
  }
  for (IWindow* window : IWindow::topLevelWindows()) {
    try {
      if (window == owner || window == main || !dynamic_cast<IFrameWindow*>(window)) continue;
      if (!window->isValid() || !window->isVisible()) continue;
      window->hide();
      hidden.push_back(window->handle());
    } catch (const IException&) {
      // A window that goes while it is looked at is passed over.
    }
  }
}

int AMainWindow::AMinMaxHandler::minimize(IEvent&) {
  MinMaxAllFrames(0);
  return 0;
}
int AMainWindow::AMinMaxHandler::maximize(IEvent&) {
  MinMaxAllFrames(1);
  return 0;
}
int AMainWindow::AMinMaxHandler::restore(IEvent&) {
  MinMaxAllFrames(1);
  return 0;
}

void AMainWindow::ALogoDestroyHandler::destroy() { window_->logo_ = nullptr; }

void AMainWindow::shutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  KLVReminderThread::startReminding(0, 0);
  // The start-up thread may still run its start actions: the data stays open until it ends.
  waitForStartUp();
  closeAllFolderWindows(this);
  saveFolder();
  if (folderIcon) folderIcon->openWindow = nullptr;
  // No record may outlive the definitions, which close after the message loop.
  container->setFolder(nullptr);
  if (MainProgram && MainProgram->getOptions()) MainProgram->getOptions()->saveProfile();
  closeFrames();
}

void AMainWindow::failStartUp() {
  if (logo_) logo_->startUpEnded();
  startUpFailed = 1;
  shutDown_ = true;
  closeFrames();
}

void AMainWindow::closeFrames() {
  // The menu bar goes before its frame, not among the frame's remains.
  jumpList.stopHandling(this);
  if (menu) menu->onItemHighlighted(nullptr);
  delete menu;
  menu = nullptr;
  if (ownerFrame) ownerFrame->close();
  close();
  IApplication::quit();
}

void AMainWindow::notAvailable() { KLVMsg::userMsg(kNotAvailable, KLVStyle::notice, this); }

void AMainWindow::browseInMaintenanceMode(KLVItemDef* def) {
  auto browse = ItemWindowEntries().browseItems;
  if (!def || !browse) return notAvailable();
  browse(def->module, def, nullptr, lastOrNewItem, nullptr, nullptr, 0, nullptr, 1);
}

void AMainWindow::callDesigner(const char* library, const char* entryName, bool withViews) {
  KLVModule module(MainProgram, this, library);
  KLVModule::Entry entry = nullptr;
  if (module.bind(entryName, entry) != RC_OK) return;
  if (withViews)
    KLVModule::as<int (*)(KLVModule*, KLVItemDef*, int)>(entry)(&module, ItemViewItemDef, lastOrNewItem);
  else
    KLVModule::as<int (*)(KLVModule*, int)>(entry)(&module, lastOrNewItem);
  module.unload();
}

int AMainWindow::command(ICommandEvent& event) {
  // Nothing runs before the main folder is shown.
  if (starting) return 0;
  switch (event.commandId()) {
    case cmdQuit:
      if (KLVMsg::userMsg(kQuitQuestion, KLVStyle::question, this) == IMessageBox::yes) shutDown();
      return 1;
    case cmdImportExport:
      KLVModule::callFunction(this, "KLVOOX01", "ImportExportData__FP9KLVModule");
      return 1;
    case cmdBrowseViewsDesign:
      callDesigner("KLVOOD01", kBrowseViewsEntry, true);
      return 1;
    case cmdDesignReports:
      callDesigner("KLVOOT01", kDesignReportsEntry, false);
      return 1;
    case cmdBrowseDefinitionsDesign: {
      KLVFunctionOptions options(browseDefinitionsInDesignModeFunction, 0, 0, 0, 0, 0, 0, 0);
      options.executeFunction(nullptr, container, nullptr);
      return 1;
    }
    case cmdOptions:
      OpenOptionsWindow();
      return 1;
    case cmdBackup:
    case cmdBackupReminder:
      OpenBackupDialog(MainProgram ? MainProgram->getOwnerWindow() : this, event.commandId() == cmdBackupReminder);
      return 1;
    case cmdDiagnostics:
      RunDiagnosticsDialog(this);
      return 1;
    case cmdBrowseAllItems:
      browseInMaintenanceMode(GeneralItemDef);
      return 1;
    case cmdBrowseDefinitionsMaint:
      browseInMaintenanceMode(MasterItemDef);
      return 1;
    case cmdBrowseViewsMaint:
      // Views browsed as records are not linked to their definitions on save.
      AItemViewItem::disableAutoLink = 1;
      browseInMaintenanceMode(ItemViewItemDef);
      AItemViewItem::disableAutoLink = 0;
      return 1;
    case cmdReminderShown:
      return 1;
    default:
      return AFolderWindow::command(event);
  }
}

int AMainWindow::systemCommand(ICommandEvent& event) {
  if (event.commandId() != ICommandEvent::sysClose) return 0;
  // The data files are not open yet: closing now would close them under the start-up.
  if (starting && !startUpFailed) {
    KLVMsg::userMsg(kStillStarting, KLVStyle::notice, this);
    return 1;
  }
  shutDown();
  return 1;
}
