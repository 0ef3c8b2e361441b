/*
 * Turns picture statements of a resource, image files and QImage objects into bitmap handles, and
 * hands them back as sizes, pixels and QPixmaps. A handle made here shares one Data block through
 * a shared pointer; a default handle has none, so the accessors ask isValid() before touching the
 * image. Images from all three sources end up as ARGB32 with the top row first, while pixel()
 * counts rows from the bottom.
 */
#include "ibitmap.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <map>
#include "iexcept.h"
#include "iprivate.h"

struct IBitmapHandle::Data {
  QImage image;
};

IBitmapHandle::IBitmapHandle() = default;

namespace {
// BITMAP id width height
// BEGIN
//   COLOR c RRGGBB      (or NONE: transparent)
//   ROW "cccc..."       (top row first, one character a pixel)
// END
QImage parsePicture(const IResourceNode& n) {
  long w = n.number(2, -1), h = n.number(3, -1);
  if (w <= 0 || h <= 0 || w > 1024 || h > 1024)
    throw IAccessError(IString("Malformed ") + n.keyword() + " statement at line " + IString(n.line));
  QImage img(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  // Filled as the children are read, so a COLOR must stand before the first ROW that uses its
  // character.
  std::map<char, QRgb> palette;
  int row = 0;
  for (const IResourceNode& c : n.children) {
    if (c.keyword() == "COLOR") {
      std::string key = c.text(1), value = c.text(2);
      if (key.size() != 1 || value.empty())
        throw IAccessError(IString("Malformed COLOR at line ") + IString(c.line));
      if (value == "NONE") {
        palette[key[0]] = qRgba(0, 0, 0, 0);
      } else {
        char* end = nullptr;
        unsigned long rgb = std::strtoul(value.c_str(), &end, 16);
        // The value must be six characters long and read as hexadecimal to its end: FF8000 gives
        // red 255, green 128, blue 0.
        if (value.size() != 6 || *end) throw IAccessError(IString("Malformed COLOR at line ") + IString(c.line));
        palette[key[0]] = qRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
      }
    } else if (c.keyword() == "ROW") {
      std::string r = c.text(1);
      // Both tests come before any pixel is written: a surplus row would land below the image, and
      // a short one would be read past its end.
      if (row >= h || static_cast<long>(r.size()) != w)
        throw IAccessError(IString("Malformed ROW at line ") + IString(c.line));
      for (int x = 0; x < w; ++x) {
        auto it = palette.find(r[x]);
        if (it == palette.end()) throw IAccessError(IString("Unknown colour at line ") + IString(c.line));
        img.setPixel(x, row, it->second);
      }
      ++row;
    }
  }
  // Surplus rows were refused in the loop, so only a shortage can be left here.
  if (row != h) throw IAccessError(IString(n.keyword()) + " " + IString(n.number(1)) + " has too few rows");
  return img;
}
}  // namespace

IBitmapHandle IBitmapHandle::fromResource(const IResourceId& id, const char* keyword) {
  IBitmapHandle b;
  b.d_ = std::make_shared<Data>();
  b.d_->image = parsePicture(id.statement(keyword));
  return b;
}

IBitmapHandle IBitmapHandle::fromFile(const IString& path) {
  return fromImage(QImage(QString::fromUtf8(path.c_str())));
}

IBitmapHandle IBitmapHandle::fromImage(const QImage& image) {
  IBitmapHandle b;
  // A null image yields a handle without data. fromFile relies on this: QImage comes back null
  // when the file cannot be read, and the caller sees an invalid handle instead of an exception.
  if (image.isNull()) return b;
  b.d_ = std::make_shared<Data>();
  b.d_->image = image.convertToFormat(QImage::Format_ARGB32);
  return b;
}

bool IBitmapHandle::isValid() const { return d_ && !d_->image.isNull(); }

ISize IBitmapHandle::size() const { return isValid() ? ISize(d_->image.width(), d_->image.height()) : ISize(); }

unsigned long IBitmapHandle::pixel(long x, long y) const {
  if (!isValid() || x < 0 || y < 0 || x >= d_->image.width() || y >= d_->image.height()) return 0;
  // y counts from the lower edge: in an image 10 pixels high, y = 0 reads stored row 9. The result
  // carries alpha in its top byte, so a fully transparent pixel of a parsed picture reads 0, as
  // does a position outside.
  return d_->image.pixel(static_cast<int>(x), static_cast<int>(d_->image.height() - 1 - y));
}

namespace IPrivate {
QPixmap pixmapOf(const IBitmapHandle& b) { return b.isValid() ? QPixmap::fromImage(b.data()->image) : QPixmap(); }

void applyBitmap(QLabel* label, const IBitmapHandle& b) { label->setPixmap(pixmapOf(b)); }
}  // namespace IPrivate
