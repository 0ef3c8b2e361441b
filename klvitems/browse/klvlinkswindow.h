// The windows of links: "Link An Existing Record", which links the record shown
// in the item window opened last to the record of the view it was opened from,
// and "Link Details", which edits the relationship text of one link.
#pragma once
#include "iframe.h"
#include "ihandler.h"
#include "klvframe.h"
#include "klvhandlers.h"
#include "klvlink.h"
#include "recedit.h"

class KLVEntryField;
class KLVLinkSubItem;
class KLVRec;
class KLVRecView;

enum : unsigned long {
  LINKS_WINDOW_ID = 5482,
  LINK_DETAILS_WINDOW_ID = 5481,
  LINK_RELATIONSHIP_FIELD_ID = 5484,
  LINK_RELATIONSHIP_LABEL_ID = 5483,
  LINK_RECNUM_FIELD_ID = 5486,
  LINK_RECNUM_LABEL_ID = 5485,
};

class ALinksWindow : public IFrameWindow, public ICommandHandler {
public:
  ALinksWindow(IWindow* owner, KLVRecView* view, unsigned long dialogId);
  ~ALinksWindow() override;
  // Links the record shown in the item window opened last to the view's
  // record: 0, or 10005 when no item window shows one.
  int linkShownRecord();

  KLVRecView* view;   // not owned

protected:
  int command(ICommandEvent& event) override;

private:
  class Ticker : public KLVTimerHandler {
  public:
    explicit Ticker(ALinksWindow* w) : window_(w) {}
    int timerExpired(IEvent&) override;
  private:
    ALinksWindow* window_;
  };
  Ticker ticker_{this};
};

// Opens the links window for the view; it lives on its own until closed.
ALinksWindow* ShowLinksWindow(KLVRecView* view);
int ShowLinksWindowEntry(KLVRecView* view);

class ALinkDetailsWindow : public KLVEntryWindow {
public:
  ALinkDetailsWindow(unsigned long dialogId, IWindow* owner, KLVRecView* view, unsigned long linkedRecNum);

  KLVRecView* view;
  KLVRec* curRec;
  KLVLinkSubItem* link;              // in curRec's link list
  KLVEntryField* relationshipField;

protected:
  int command(ICommandEvent& event) override;
};

// The record view of a link: the linked record's number. The relationship is
// edited in the details dialog.
class ALinkView : public KLVRecView {
public:
  ALinkView(KLVModule* module, KLVRecDef* def) : KLVRecView(LINK_VIEW_ID, module, def) {}
  int initControls(KLVViewWindow* window) override;
  int finishControls() override { return 0; }

  KLVEntryField* linkedRecNumField = nullptr;   // goes with the view window
};
