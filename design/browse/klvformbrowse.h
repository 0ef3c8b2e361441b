// The form designer's window: two sets of tools on its palette (for views and
// for search views), the record definition and Save View among its commands,
// and a copy that may take a new definition.
#pragma once
#include "klvdesignbrowse.h"

class AFormDesignBrowse : public ADesignBrowse {
public:
  AFormDesignBrowse(KLVModule* module, const IResourceId& frameId, IWindow* parent, IWindow* owner,
                    const IRectangle& rect, const IFrameWindow::Style& style, const char* title, KLVRec* record,
                    unsigned int browseFlags, unsigned int menuId, KLVRecView* view, KLVSearch* search);

  int copyRec() override;
  int choosePaletteSet() override;

protected:
  int command(ICommandEvent& event) override;
  void setUpPalette() override;

private:
  void setUpPaletteSet(bool search);
};
