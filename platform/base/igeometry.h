// Points, sizes and rectangles of the window layer. The origin is the lower
// left corner and y grows upward; a child's position is relative to its
// parent's lower left corner. A rectangle holds its minimum corner (left,
// bottom) and its maximum corner (right, top); width = right - left.
#pragma once

class IPoint {
public:
  constexpr IPoint(long x = 0, long y = 0) : x_(x), y_(y) {}
  constexpr long x() const { return x_; }
  constexpr long y() const { return y_; }
  IPoint& setX(long x) { x_ = x; return *this; }
  IPoint& setY(long y) { y_ = y; return *this; }
  friend constexpr IPoint operator+(IPoint a, IPoint b) { return IPoint(a.x_ + b.x_, a.y_ + b.y_); }
  friend constexpr IPoint operator-(IPoint a, IPoint b) { return IPoint(a.x_ - b.x_, a.y_ - b.y_); }
  friend constexpr bool operator==(IPoint a, IPoint b) { return a.x_ == b.x_ && a.y_ == b.y_; }
private:
  long x_, y_;
};

class ISize {
public:
  constexpr ISize(long width = 0, long height = 0) : w_(width), h_(height) {}
  constexpr long width() const { return w_; }
  constexpr long height() const { return h_; }
  ISize& setWidth(long w) { w_ = w; return *this; }
  ISize& setHeight(long h) { h_ = h; return *this; }
  friend constexpr ISize operator+(ISize a, ISize b) { return ISize(a.w_ + b.w_, a.h_ + b.h_); }
  friend constexpr bool operator==(ISize a, ISize b) { return a.w_ == b.w_ && a.h_ == b.h_; }
private:
  long w_, h_;
};

class IRectangle {
public:
  constexpr IRectangle() = default;
  // (left, bottom, right, top): the two corners, in any order.
  constexpr IRectangle(long x1, long y1, long x2, long y2)
      : l_(x1 < x2 ? x1 : x2), b_(y1 < y2 ? y1 : y2), r_(x1 < x2 ? x2 : x1), t_(y1 < y2 ? y2 : y1) {}
  constexpr IRectangle(IPoint p1, IPoint p2) : IRectangle(p1.x(), p1.y(), p2.x(), p2.y()) {}
  constexpr IRectangle(IPoint bottomLeft, ISize size)
      : IRectangle(bottomLeft.x(), bottomLeft.y(), bottomLeft.x() + size.width(), bottomLeft.y() + size.height()) {}
  constexpr explicit IRectangle(ISize size) : IRectangle(IPoint(), size) {}

  constexpr long left() const { return l_; }
  constexpr long bottom() const { return b_; }
  constexpr long right() const { return r_; }
  constexpr long top() const { return t_; }
  constexpr long minX() const { return l_; }
  constexpr long minY() const { return b_; }
  constexpr long maxX() const { return r_; }
  constexpr long maxY() const { return t_; }
  constexpr long width() const { return r_ - l_; }
  constexpr long height() const { return t_ - b_; }
  constexpr ISize size() const { return ISize(width(), height()); }
  constexpr IPoint bottomLeft() const { return IPoint(l_, b_); }
  constexpr IPoint bottomRight() const { return IPoint(r_, b_); }
  constexpr IPoint topLeft() const { return IPoint(l_, t_); }
  constexpr IPoint topRight() const { return IPoint(r_, t_); }
  constexpr IPoint minXMinY() const { return bottomLeft(); }
  constexpr IPoint maxXMaxY() const { return topRight(); }
  // The integer half of the sum of the two edges, on each axis.
  constexpr IPoint center() const { return IPoint((l_ + r_) / 2, (b_ + t_) / 2); }
  constexpr bool isEmpty() const { return width() <= 0 || height() <= 0; }

  IRectangle& moveTo(IPoint bottomLeft) {
    long w = width(), h = height();
    l_ = bottomLeft.x(); b_ = bottomLeft.y(); r_ = l_ + w; t_ = b_ + h;
    return *this;
  }
  IRectangle& moveBy(IPoint delta) { return moveTo(bottomLeft() + delta); }
  IRectangle& sizeTo(ISize size) { r_ = l_ + size.width(); t_ = b_ + size.height(); return *this; }
  IRectangle& centerAt(IPoint c) { return moveTo(IPoint(c.x() - width() / 2, c.y() - height() / 2)); }

  // True when the two rectangles share an area (touching edges do not count).
  constexpr bool intersects(const IRectangle& o) const {
    return o.r_ > l_ && o.t_ > b_ && r_ > o.l_ && t_ > o.b_;
  }
  constexpr bool contains(IPoint p) const { return p.x() >= l_ && p.x() < r_ && p.y() >= b_ && p.y() < t_; }
  constexpr bool contains(const IRectangle& o) const {
    return o.l_ >= l_ && o.b_ >= b_ && o.r_ <= r_ && o.t_ <= t_;
  }
  friend constexpr bool operator==(const IRectangle& a, const IRectangle& b) {
    return a.l_ == b.l_ && a.b_ == b.b_ && a.r_ == b.r_ && a.t_ == b.t_;
  }
private:
  long l_ = 0, b_ = 0, r_ = 0, t_ = 0;
};
