// The screen preview of a report: a modal frame that produces every page as a
// recorded picture on the calling thread, then pages through them and zooms.
#pragma once
#include "icanvas.h"
#include "ihandler.h"
#include "klvframe.h"

class AItemReport;
class APrintPreviewWindow;
class IGraphicPushButton;
class IPageView;
class ISlider;
class IStaticText;
class KLVModule;
class KLVPrinter;

class APreviewButtonBar : public ISetCanvas {
public:
  APreviewButtonBar(APrintPreviewWindow* preview);
  // The slider moved: zoom 1 + 0.25 per tick away from the base tick.
  void zoomChanged();
  // Sizes the texts and adds the bar to the preview frame.
  void layoutTexts(APrintPreviewWindow* preview);
  void attachSlider();
  void detachSlider();

  APrintPreviewWindow* preview;
  IGraphicPushButton *first, *previous, *next, *last, *quit;
  ISlider* slider;
  IStaticText* spacer;
  IStaticText* pageText;
  long baseTick = 0;
  long lastTickOffset = 0;
};

class APrintPreviewWindow : public KLVFrameWindow, public ICommandHandler {
public:
  APrintPreviewWindow(KLVModule* module, unsigned long windowId, AItemReport* report);
  ~APrintPreviewWindow() override;

  void setZoom(float x, float y);
  void showPageNumber(long current, long count);
  // Draws the page to show.
  void paintWindow();

  IPageView* pageWindow;
  ISize savedPageSize;
  KLVPrinter* screenPrinter;
  AItemReport* report;
  APreviewButtonBar* buttonBar;
  IGraphicPushButton* helpButton = nullptr;
  KLVModule* module;
  int alarms = 0;   // warning alarms sounded

protected:
  int command(ICommandEvent& event) override;

private:
  void producePages();
  void alarm();
};
