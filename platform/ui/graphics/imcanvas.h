// IMultiCellCanvas: a canvas that places its child windows in a grid of
// numbered columns and rows (from 1, rows counted from the top). Each column
// has a width and each row a height, fixed or expandable; the expandable ones
// share the space left over equally. A column or row without a size takes the
// largest minimum size of the windows that start in it. The canvas may draw
// its own contents and see mouse clicks through the virtual functions below.
#pragma once
#include <memory>
#include "icanvas.h"
#include "imouse.h"

class IPaintContext;

class IMultiCellCanvas : public ICanvas {
public:
  IMultiCellCanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
                   const Style& style = defaultStyle());
  ~IMultiCellCanvas() override;

  IMultiCellCanvas& addToCell(IWindow* window, unsigned long column, unsigned long row,
                              unsigned long columnRange = 1, unsigned long rowRange = 1);
  // The window that starts in the cell, or null.
  IWindow* windowInCell(unsigned long column, unsigned long row) const;
  IMultiCellCanvas& setColumnWidth(unsigned long column, unsigned long width, bool expandable = false);
  IMultiCellCanvas& setRowHeight(unsigned long row, unsigned long height, bool expandable = false);
  // The sizes as laid out now.
  unsigned long columnWidth(unsigned long column) const;
  unsigned long rowHeight(unsigned long row) const;
  // Lines along the cell edges.
  IMultiCellCanvas& setGridLines(bool on);
  // Lays the grid out again now and repaints.
  IMultiCellCanvas& setLayoutDistorted();

  // Called while the canvas paints, after its background and grid lines; true
  // when it drew what it wanted.
  virtual bool paintWindow(IPaintContext& context);
  // Called for the clicks of the mouse on the canvas itself; true when handled.
  virtual bool mouseClicked(IMouseClickEvent& event);

  struct Grid;
private:
  std::unique_ptr<Grid> grid_;
};
