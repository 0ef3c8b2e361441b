// The frame-window family of the core library: frames with the program icon
// and a frame tool bar, dialogs with the commands every dialog shares, entry
// windows that edit a block of caller data, the view window of a record view,
// the handlers attached to a dialog, and window placement.
#pragma once
#include "iframe.h"
#include "iresid.h"
#include "klvhandlers.h"
#include "klvstring.h"

class IMenuBar;
class KLVFrameToolBar;
class KLVRec;
class KLVRecView;
class KLVRecBrowse;
class KLVEntryField;

// Window flags: bits 0 to 3 are the dialog's, higher bits the derived window's.
enum : unsigned int {
  KLVWIN_HELP_BUTTON = 0x1,    // frame tool bar with the help button 1404
  KLVWIN_POPUP_BUTTON = 0x2,   // frame tool bar with the pop-up-menu button 1403
  KLVWIN_NO_COLORS = 0x4,      // colours neither applied from nor saved to the settings
  KLVWIN_NO_CENTER = 0x8,      // not centred on the desktop at construction
};

class KLVFrameWindow : public IFrameWindow {
public:
  KLVFrameWindow(const IResourceId& dialogTemplate, IWindow* owner);
  KLVFrameWindow(const IResourceId& dialogTemplate, IWindow* parent, IWindow* owner);
  KLVFrameWindow(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                 const IFrameWindow::Style& style, const char* title);
  // The tool bar the window flags ask for (null: none); the caller keeps it.
  virtual KLVFrameToolBar* setToolBar(unsigned int flags);

  KLVFrameToolBar* toolBar = nullptr;   // deleted with its window

private:
  void setProgramIcon();
};

// A handler in a dialog's chain, told at four moments of a record's life in the
// window. The dialog owns the handlers of its chain.
class KLVBrowseHandler {
public:
  virtual ~KLVBrowseHandler() = default;
  // Before a save (the record, or an entry window's data); -10006 refuses it.
  virtual int beforeSave(KLVRec* record, int how);
  // After the save; -11002 asks the window to close, -11007 suppresses the fresh record.
  virtual int afterSave(KLVRec* record, int how, int wasNew);
  // A notifying entry field lost the focus with a valid value; non-zero stops the chain.
  virtual int controlChanged(KLVEntryField* field);
  // A record is about to be shown in a view window.
  virtual int recordShown(KLVRecView* view, KLVRecBrowse* browse, KLVRec* record);

  KLVBrowseHandler* next = nullptr;
  IWindow* window = nullptr;   // the window whose chain holds it (or what a subclass keeps)
};

class KLVDialog : public KLVFrameWindow, public ICommandHandler, public KLVDestroyHandler, public KLVFieldChangeListener {
public:
  // From the dialog template of that id in the program's user resource library.
  KLVDialog(unsigned long id, IWindow* owner, unsigned int flags, unsigned int menuId);
  KLVDialog(const IResourceId& resourceId, IWindow* owner, unsigned int flags, unsigned int menuId);
  KLVDialog(const IResourceId& resourceId, IWindow* parent, IWindow* owner, unsigned int flags, unsigned int menuId);
  // A frame built from scratch.
  KLVDialog(const IResourceId& resourceId, IWindow* parent, IWindow* owner, const IRectangle rect,
            const IFrameWindow::Style& style, const char* title, unsigned int flags, unsigned int menuId);
  ~KLVDialog() override;

  using IFrameWindow::enable;
  using IFrameWindow::disable;
  using IFrameWindow::isEnabled;

  // Non-zero keeps the window open.
  virtual int save(unsigned int how);
  // Puts a handler at the head of the chain; the dialog owns it from now on.
  void addHandler(KLVBrowseHandler* handler);
  // Hands the change down the chain of handlers until one takes it.
  int fieldChanged(KLVEntryField* field) override;

  unsigned int flags;                        // the window flags, as given
  IWindow* initialFocusWindow = nullptr;     // gets the focus when the window is displayed
  IMenuBar* menuBar = nullptr;
  KLVBrowseHandler* handlers = nullptr;      // head of the chain
  int showFlag = 1;                          // cleared by a control whose window must not be shown
  int constructed = 0;

protected:
  int command(ICommandEvent& event) override;
  int systemCommand(ICommandEvent& event) override;
  void destroy() override;

private:
  void finishConstruction(unsigned int menuId);
};

class KLVEntryWindow : public KLVDialog {
public:
  KLVEntryWindow(unsigned long id, IWindow* owner, void* data, unsigned int flags, unsigned int menuId);
  KLVEntryWindow(const IResourceId& resourceId, IWindow* owner, void* data, unsigned int flags, unsigned int menuId);
  KLVEntryWindow(const IResourceId& resourceId, IWindow* parent, IWindow* owner, void* data, unsigned int flags,
                 unsigned int menuId);
  KLVEntryWindow(const IResourceId& resourceId, IWindow* parent, IWindow* owner, const IRectangle rect,
                 const IFrameWindow::Style& style, const char* title, void* data, unsigned int flags,
                 unsigned int menuId);

  // Gives the focus to the initial focus window.
  virtual int display();

  void* data;   // the caller's, not owned

protected:
  int command(ICommandEvent& event) override;

private:
  void installAccelerators();
};

// Shows the entry window modally and deletes it when the modal loop ends.
int DoEntryWindow(unsigned int options, KLVEntryWindow* window);

class KLVViewWindow : public KLVDialog {
public:
  KLVViewWindow(KLVRecView* view, unsigned long id, IWindow* owner, unsigned int flags, unsigned int menuId);
  KLVViewWindow(KLVRecView* view, const IResourceId& resourceId, IWindow* owner, unsigned int flags,
                unsigned int menuId);
  KLVViewWindow(KLVRecView* view, const IResourceId& resourceId, IWindow* parent, IWindow* owner,
                unsigned int flags, unsigned int menuId);
  KLVViewWindow(KLVRecView* view, const IResourceId& resourceId, IWindow* parent, IWindow* owner,
                const IRectangle rect, const IFrameWindow::Style& style, const char* title, unsigned int flags,
                unsigned int menuId);

  // Sizes the view window, then has the frame that shows it lay itself out again.
  int setViewWindowSize(int width, int height);

  KLVMnemonicKeyHandler mnemonicHandler;   // started by the view
  KLVRecView* recView;

protected:
  int command(ICommandEvent& event) override;
};

class KLVWindow {
public:
  static unsigned long windowWithFocus();
  static int getScreenSize(long& height, long& width);
  static int getPixelsPerMeter(long& vertical, long& horizontal);
  static void centerWindow(IWindow* window);
  static ISize getTextSize(IWindow* window, const KLVString text);
};

// Applies a stored frame rectangle: shrink it to the screen, centre it when its
// title strip would be off the screen, maximise when it is the screen.
int SetAndVerifyWindowSizeAndPos(IFrameWindow* frame, IRectangle rect, int shrink, int verify, int center);
