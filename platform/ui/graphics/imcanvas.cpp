/*
 * Lays child windows out in columns and rows whose sizes Grid works out. The setters and addToCell
 * only record what is wanted; sizes and positions change when Grid::place runs, on a resize of the
 * widget or a call to setLayoutDistorted. GridWidget also hands painting and mouse clicks back to
 * the canvas through its virtual functions. The canvas owns the grid and the widget merely points
 * at it.
 */
#include "imcanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <vector>
#include "ipaint.h"
#include "ipaintdata.h"
#include "iprivate.h"

using namespace IPrivate;

struct IMultiCellCanvas::Grid {
  struct Line {
    // A negative value makes the line empty, whatever windows start in it; setRowHeight stores -1
    // for that.
    long given = 0;   // 0: from the windows
    bool expandable = false;
    long laidOut = 0;
  };
  struct Cell {
    IWindow* window;
    // The first column and row, then how many of each the window covers; addToCell keeps the
    // counts at 1 or more.
    unsigned long column, row, columns, rows;
  };
  std::vector<Line> columns, rows;   // index 0 unused
  std::vector<Cell> cells;
  bool gridLines = false;

  // Growing the vector can move its elements, so a reference from an earlier call must not be used
  // after this one.
  Line& line(std::vector<Line>& lines, unsigned long n) {
    if (lines.size() <= n) lines.resize(n + 1);
    return lines[n];
  }
  // Sizes along one direction: given or from the windows, then the expandable
  // ones share what is left.
  void layOut(std::vector<Line>& lines, long total, bool horizontal) {
    // Each pass starts again from the given sizes, so extra space shared out in an earlier layout
    // does not add up.
    for (size_t i = 1; i < lines.size(); ++i) {
      long size = std::max(0l, lines[i].given);
      // Only windows covering a single line in this direction count; one that spans several does
      // not widen any of them.
      if (lines[i].given == 0)
        for (const Cell& c : cells)
          if ((horizontal ? c.column : c.row) == i && (horizontal ? c.columns : c.rows) == 1 && c.window->widget()) {
            QSize hint = c.window->widget()->sizeHint().expandedTo(c.window->widget()->minimumSizeHint());
            size = std::max<long>(size, horizontal ? hint.width() : hint.height());
          }
      lines[i].laidOut = size;
    }
    long used = 0, growing = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
      used += lines[i].laidOut;
      if (lines[i].expandable) ++growing;
    }
    long extra = total - used;
    // When the lines already fill the canvas they keep their sizes, and may reach beyond its edge.
    if (extra <= 0 || growing == 0) return;
    // The remainder goes one pixel at a time to the first expandable lines: 20 pixels over three
    // lines become 7, 7 and 6.
    long share = extra / growing, rest = extra % growing;
    for (size_t i = 1; i < lines.size(); ++i)
      if (lines[i].expandable) lines[i].laidOut += share + (rest-- > 0 ? 1 : 0);
  }
  // The sum of the lines before n: with widths 30, 50 and 20, column 3 starts at 80.
  static long offset(const std::vector<Line>& lines, unsigned long n) {
    long at = 0;
    for (unsigned long i = 1; i < n && i < lines.size(); ++i) at += lines[i].laidOut;
    return at;
  }
  static long span(const std::vector<Line>& lines, unsigned long n, unsigned long count) {
    long size = 0;
    for (unsigned long i = n; i < n + count && i < lines.size(); ++i) size += lines[i].laidOut;
    return size;
  }
  // Rows count from the top as Qt's y does, so no flip is needed here.
  void place(QWidget* canvas) {
    layOut(columns, canvas->width(), true);
    layOut(rows, canvas->height(), false);
    for (const Cell& c : cells) {
      QWidget* w = c.window->widget();
      if (!w) continue;
      w->setGeometry(static_cast<int>(offset(columns, c.column)), static_cast<int>(offset(rows, c.row)),
                     static_cast<int>(span(columns, c.column, c.columns)), static_cast<int>(span(rows, c.row, c.rows)));
    }
  }
};

namespace {

class GridWidget : public QWidget {
public:
  GridWidget(QWidget* parent, IMultiCellCanvas* owner) : QWidget(parent), owner(owner) {}
  IMultiCellCanvas* owner;
  // Null once the canvas's destructor has run, hence the tests before each use.
  IMultiCellCanvas::Grid* grid = nullptr;

protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (grid) grid->place(this);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (grid && grid->gridLines) {
      painter.setPen(QColor(192, 192, 192));
      long x = 0;
      for (size_t i = 1; i < grid->columns.size(); ++i) {
        // The line goes on the last pixel of its column: widths 30 and 50 put lines at 29 and 79.
        x += grid->columns[i].laidOut;
        painter.drawLine(static_cast<int>(x - 1), 0, static_cast<int>(x - 1), height());
      }
      long y = 0;
      for (size_t i = 1; i < grid->rows.size(); ++i) {
        y += grid->rows[i].laidOut;
        // An empty row would put its line where the previous row's already is.
        if (grid->rows[i].laidOut > 0) painter.drawLine(0, static_cast<int>(y - 1), width(), static_cast<int>(y - 1));
      }
    }
    // This lives on the stack for one paint event, so paintWindow must not keep the context.
    IPaintContext::Data data;
    data.painter = &painter;
    data.width = width();
    data.height = height();
    data.windowFont = font();
    painter.setFont(font());
    IPaintContext context(&data);
    owner->paintWindow(context);
  }
  void mousePressEvent(QMouseEvent* e) override { if (!send(e, IMouseClickEvent::down)) QWidget::mousePressEvent(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { if (!send(e, IMouseClickEvent::up)) QWidget::mouseReleaseEvent(e); }
  // QWidget's default for a double click calls mousePressEvent, so a double click the canvas
  // leaves unhandled reaches mouseClicked again as a down.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (!send(e, IMouseClickEvent::doubleClick)) QWidget::mouseDoubleClickEvent(e);
  }

private:
  // Buttons other than the right and middle ones are reported as button1. The position is flipped
  // to the lower-left origin: in a canvas 100 high, a click 30 below the top has y 70.
  bool send(QMouseEvent* e, IMouseClickEvent::MouseAction action) {
    IMouseClickEvent::MouseButton button = e->button() == Qt::RightButton  ? IMouseClickEvent::button2
                                           : e->button() == Qt::MiddleButton ? IMouseClickEvent::button3
                                                                             : IMouseClickEvent::button1;
    QPoint p = e->position().toPoint();
    IMouseClickEvent event(button, action, IPoint(p.x(), height() - p.y()));
    return owner->mouseClicked(event);
  }
};

}  // namespace

IMultiCellCanvas::IMultiCellCanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                   const Style& style)
    : grid_(std::make_unique<Grid>()) {
  auto* w = new GridWidget(containerOf(parent), this);
  w->grid = grid_.get();
  w->setFocusPolicy(Qt::StrongFocus);
  setWidget(w, true);
  WindowRecord* r = ensureRecord(w);
  r->keepsBottomDistance = false;   // the grid places the children
  r->id = id;
  r->ownerHandle = owner && owner->widget() ? owner->handle() : 0;
  if (!rect.isEmpty()) moveSizeTo(rect);
  adoptChild(parent ? parent->widget() : nullptr, w);
  w->setVisible(style.has(IWindow::visible));
}

IMultiCellCanvas::~IMultiCellCanvas() {
  // grid_ is destroyed before the base class part, so the widget has to forget it here; a resize
  // arriving later would otherwise use a freed grid.
  if (auto* w = dynamic_cast<GridWidget*>(widget())) w->grid = nullptr;
}

IMultiCellCanvas& IMultiCellCanvas::addToCell(IWindow* window, unsigned long column, unsigned long row,
                                              unsigned long columnRange, unsigned long rowRange) {
  if (!window || column == 0 || row == 0) return *this;
  // Makes sure the lines exist up to the last one covered: column 2 with a range of 3 needs column
  // 4. A range of 0 counts as 1.
  grid_->line(grid_->columns, column + std::max(columnRange, 1ul) - 1);
  grid_->line(grid_->rows, row + std::max(rowRange, 1ul) - 1);
  grid_->cells.push_back({window, column, row, std::max(columnRange, 1ul), std::max(rowRange, 1ul)});
  return *this;
}

// Finds a window only by its first cell, not by others it spans; of several starting there, the
// one added first is returned.
IWindow* IMultiCellCanvas::windowInCell(unsigned long column, unsigned long row) const {
  for (const Grid::Cell& c : grid_->cells)
    if (c.column == column && c.row == row) return c.window;
  return nullptr;
}

IMultiCellCanvas& IMultiCellCanvas::setColumnWidth(unsigned long column, unsigned long width, bool expandable) {
  if (column == 0) return *this;
  Grid::Line& line = grid_->line(grid_->columns, column);
  line.given = static_cast<long>(width);
  line.expandable = expandable;
  return *this;
}

// With expandable set, the height is a minimum that grows; an expandable row of 0 starts from the
// size of its windows.
IMultiCellCanvas& IMultiCellCanvas::setRowHeight(unsigned long row, unsigned long height, bool expandable) {
  if (row == 0) return *this;
  Grid::Line& line = grid_->line(grid_->rows, row);
  line.given = static_cast<long>(height);
  line.expandable = expandable;
  // A height of 0 given as fixed is an empty row, not one sized by its windows.
  if (height == 0 && !expandable) line.given = -1;
  return *this;
}

// The result is 0 for a column outside the grid and for one not laid out yet.
unsigned long IMultiCellCanvas::columnWidth(unsigned long column) const {
  return column < grid_->columns.size() ? static_cast<unsigned long>(std::max(0l, grid_->columns[column].laidOut)) : 0;
}

unsigned long IMultiCellCanvas::rowHeight(unsigned long row) const {
  return row < grid_->rows.size() ? static_cast<unsigned long>(std::max(0l, grid_->rows[row].laidOut)) : 0;
}

IMultiCellCanvas& IMultiCellCanvas::setGridLines(bool on) {
  grid_->gridLines = on;
  if (widget()) widget()->update();
  return *this;
}

// Needed after changing cells or sizes, since those calls do not move windows that are already
// placed.
IMultiCellCanvas& IMultiCellCanvas::setLayoutDistorted() {
  if (QWidget* w = widget()) {
    grid_->place(w);
    w->update();
  }
  return *this;
}

bool IMultiCellCanvas::paintWindow(IPaintContext&) { return false; }
// Returning false passes the click on to QWidget's own handling.
bool IMultiCellCanvas::mouseClicked(IMouseClickEvent&) { return false; }
