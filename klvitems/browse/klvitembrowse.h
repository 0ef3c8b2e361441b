// The record window of items: the record browse window with the item tool bar,
// a links button that shows whether the record has links, help chosen by the
// record's type and view, filing in a folder (Categorize), and the Jump and
// Window menus.
#pragma once
#include "klvjumplist.h"
#include "recedit.h"

class IGraphicPushButton;

enum : unsigned long {
  KLVCMD_QUIT_WINDOW = 2,
  KLVCMD_HELP_BUTTON = 1202,
  KLVCMD_GENERAL_HELP = 1302,
  KLVCMD_TOOLBAR_HELP = 1404,
  KLVCMD_SHOW_FIND_FOLDER = 5111,
  KLVCMD_SHOW_LINKS_NONE = 5115,
  KLVCMD_SHOW_LINKS_EXISTING = 5137,
  KLVCMD_SHOW_LINKS = 5139,
  KLVCMD_CTRL_V = 5553,
  KLVCMD_CTRL_V_DONE = 5554,
  KLVSHOW_LINKS_VIEW = 18,       // the view record that lists an item's links
  CATEGORIZE_WINDOW_ID = 5330,
};

class KLVItemBrowse : public KLVRecBrowse {
public:
  KLVItemBrowse(const IResourceId& id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                const IFrameWindow::Style& style, const char* title, KLVRec* rec, unsigned int flags,
                unsigned int menuId, KLVRecView* view, KLVSearch* search, KLVRecView* parentView);
  ~KLVItemBrowse() override;

  int showItem(KLVRec* rec, KLVRecView* view) override;
  // Help for the record's type, or for the view. 0.
  int showItemTypeHelp();
  // Files the record in a folder chosen in the Categorize window: 0, or -10006
  // for a read-only record.
  int categorize();
  // The show-links function on the current view.
  int showLinks();

  IGraphicPushButton* linksButton = nullptr;   // owned by the tool bar
  KLVJumpListHandler jumpListHandler;

protected:
  int command(ICommandEvent& event) override;
};

// Whether the view is the one that lists an item's links (view record 18).
int IsShowLinksView(KLVRecView* view);

// The help an item window shows: a panel by number (panelId not 0) or by name.
struct KLVItemHelp {
  unsigned long panelId = 0;
  KLVString panelName;
};
// The help for a record type named typeName shown in a view with window id viewId.
KLVItemHelp ItemTypeHelp(const KLVString& typeName, unsigned long viewId);

// The item window created most recently and still open (links are made to the
// record it shows), or null.
KLVItemBrowse* CurRecordWindow();
void SetCurRecordWindow(KLVItemBrowse* window);
void ClearCurRecordWindow(KLVItemBrowse* window);
