// Bitmaps and icons: pictures loaded from the resource script (BITMAP and ICON
// statements, drawn as rows of palette characters) or from image files.
// Handles are values; copies share the picture.
#pragma once
#include <memory>
#include "igeometry.h"
#include "iresid.h"
#include "istring.h"

class QImage;

class IBitmapHandle {
public:
  IBitmapHandle();
  // The BITMAP (or ICON) resource; IAccessError when missing or malformed.
  static IBitmapHandle fromResource(const IResourceId& id, const char* keyword = "BITMAP");
  // An image file (PNG, BMP, ICO ...); an invalid handle when it cannot be read.
  static IBitmapHandle fromFile(const IString& path);
  // A picture the layer decoded itself; an invalid handle for a null image.
  static IBitmapHandle fromImage(const QImage& image);

  bool isValid() const;
  ISize size() const;
  // The colour of a pixel (lower-left origin) as 0xRRGGBB; alpha in bits 24-31.
  unsigned long pixel(long x, long y) const;

  struct Data;
  const std::shared_ptr<Data>& data() const { return d_; }

private:
  std::shared_ptr<Data> d_;
};
