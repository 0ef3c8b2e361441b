// The report designer's window: one set of tools on its palette, no moving
// to another report, and a copy that keeps the report as it is.
#pragma once
#include "klvdesignbrowse.h"

class AReportDesignBrowse : public ADesignBrowse {
public:
  AReportDesignBrowse(KLVModule* module, const IResourceId& frameId, IWindow* parent, IWindow* owner,
                      const IRectangle& rect, const IFrameWindow::Style& style, const char* title, KLVRec* record,
                      unsigned int browseFlags, unsigned int menuId, KLVRecView* view, KLVSearch* search);

  int copyRec() override;
  int choosePaletteSet() override;

protected:
  int command(ICommandEvent& event) override;
  void setUpPalette() override;
};
