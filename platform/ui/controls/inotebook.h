// INotebook: pages of windows behind a row of tabs, one page on top. A page is
// any window; the notebook takes it over and sizes itself to its largest page.
#pragma once
#include "icolor.h"
#include "icontrol.h"

class INotebook : public IControl {
public:
  INotebook(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
            const Style& style = visible | tabStop);

  // Adds the window as the last page under a tab with that text (mnemonic "~");
  // its present size is the least the page area keeps for it. The page's number (from 1).
  unsigned long addLastPage(IWindow* page, const IString& tabText);
  unsigned long numberOfPages() const;
  // The number of the page on top, 0 when there is none.
  unsigned long topPage() const;
  INotebook& turnToPage(unsigned long number);
  IString tabText(unsigned long number) const;

  // The least size of every tab.
  INotebook& setMajorTabSize(const ISize& size);
  INotebook& setPageBackgroundColor(const IColor& color);
  INotebook& setMajorTabBackgroundColor(const IColor& color);
};
