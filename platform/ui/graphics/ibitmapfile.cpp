/*
 * Decodes a picture held in memory into a bitmap handle. decode() looks at the two-letter type at
 * the start and leaves unknown types to QImage; for the native ones chooseHeader() picks a file
 * header, readInfo() reads the information header behind it and decodeBitmap() expands the pels. A
 * colour icon takes two such images, masks and colours, and merges them pel by pel. Offsets stored
 * in the native formats are counted from the start of the whole data, not from the header that
 * holds them.
 */
#include "ibitmapfile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
// A view of the caller's memory, which it does not own. u16() and u32() read little-endian values
// without a bounds check, so has() must cover the range first; type() checks for itself.
struct Bytes {
  const unsigned char* p;
  size_t n;
  // Subtracting after the first test cannot wrap, where offset + length could. With n = 20, offset
  // 18 and length 4, the test 4 <= 2 fails.
  bool has(size_t offset, size_t length) const { return offset <= n && length <= n - offset; }
  unsigned u16(size_t o) const { return p[o] | (p[o + 1] << 8); }
  uint32_t u32(size_t o) const {
    return uint32_t(p[o]) | (uint32_t(p[o + 1]) << 8) | (uint32_t(p[o + 2]) << 16) | (uint32_t(p[o + 3]) << 24);
  }
  bool type(size_t o, const char* t) const { return has(o, 2) && p[o] == t[0] && p[o + 1] == t[1]; }
};

constexpr size_t fileHeaderSize = 14;   // type, size, hot spot, offset of the bits
constexpr size_t arrayHeaderSize = 14;  // type, size, offset of the next member, display size

// The information header that follows a bitmap file header.
struct Info {
  bool valid = false;
  bool shortForm = false;   // the 12-byte header with 3-byte palette entries
  size_t size = 0;
  long width = 0, height = 0, depth = 0;
  uint32_t compression = 0;
  long xRes = 0, yRes = 0;  // pels per metre; 0 unspecified
  uint32_t colorsUsed = 0;
};

// Returns with valid still false as soon as something does not fit, so callers must test valid
// before they use the other fields.
Info readInfo(const Bytes& b, size_t header) {
  Info i;
  size_t at = header + fileHeaderSize;
  if (!b.has(at, 4)) return i;
  i.size = b.u32(at);
  if (i.size == 12) {
    if (!b.has(at, 12)) return i;
    i.shortForm = true;
    i.width = b.u16(at + 4);
    i.height = b.u16(at + 6);
    i.depth = b.u16(at + 10);
  } else {
    // Sixteen bytes are the least that hold width, height and depth. Each later field is read only
    // if the stated size reaches its end; otherwise it keeps its 0, which means uncompressed,
    // unspecified resolution or a full palette.
    if (i.size < 16 || i.size > 256 || !b.has(at, i.size)) return i;
    i.width = b.u32(at + 4);
    i.height = b.u32(at + 8);
    i.depth = b.u16(at + 14);
    if (i.size >= 20) i.compression = b.u32(at + 16);
    if (i.size >= 28) i.xRes = b.u32(at + 24);
    if (i.size >= 32) i.yRes = b.u32(at + 28);
    if (i.size >= 36) i.colorsUsed = b.u32(at + 32);
  }
  i.valid = true;
  return i;
}

// The bits of the bitmap whose file header is at header, as an RGB image; a null
// image when the header or its bits do not fit the data, or (with supported false)
// when the bitmap is compressed or of another depth.
QImage decodeBitmap(const Bytes& b, size_t header, bool* supported = nullptr) {
  Info i = readInfo(b, header);
  bool known = i.compression == 0 && (i.depth == 1 || i.depth == 4 || i.depth == 8 || i.depth == 24);
  // Set before the size and bounds checks, so a bitmap of a known form with truncated bits still
  // reports true, and decode() then does not try the toolkit.
  if (supported) *supported = known;
  if (!i.valid || !known || i.width <= 0 || i.height <= 0 || i.width > 8192 || i.height > 8192) return QImage();
  size_t entry = i.shortForm ? 3 : 4;
  // A used-colour count of 0, or one not below the full number, means the full palette: depth 8
  // gives 256 entries, or 16 if the header says 16. At 24 bits there is no palette.
  size_t colors = i.depth <= 8 ? (i.colorsUsed && i.colorsUsed < (1u << i.depth) ? i.colorsUsed : 1u << i.depth) : 0;
  size_t palette = header + fileHeaderSize + i.size;
  if (!b.has(palette, colors * entry) || !b.has(header + 10, 4)) return QImage();
  size_t bits = b.u32(header + 10);
  // Rows are padded to a multiple of four bytes: 10 pels at 4 bits are 40 bits, (40 + 31) / 32 =
  // 2, so 8 bytes.
  size_t stride = ((size_t(i.width) * i.depth + 31) / 32) * 4;
  // This one check covers every row read in the loop. The limit of 8192 on both sides keeps the
  // product small enough not to overflow.
  if (!b.has(bits, stride * size_t(i.height))) return QImage();
  QImage img(int(i.width), int(i.height), QImage::Format_RGB32);
  for (long row = 0; row < i.height; ++row) {
    const unsigned char* r = b.p + bits + stride * size_t(row);   // bottom row first
    QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(int(i.height - 1 - row)));
    for (long x = 0; x < i.width; ++x) {
      if (i.depth == 24) {
        out[x] = qRgb(r[x * 3 + 2], r[x * 3 + 1], r[x * 3]);
        continue;
      }
      // The leftmost pel sits in the highest bits: at depth 4 the byte 0xA3 holds index 10, then
      // 3; at depth 1 pel 0 is bit 7.
      unsigned index = i.depth == 8   ? r[x]
                       : i.depth == 4 ? (r[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F
                                      : (r[x / 8] >> (7 - x % 8)) & 1;
      // An index beyond a shortened palette falls back to entry 0, which keeps the read below
      // inside the range checked above.
      if (index >= colors) index = 0;
      const unsigned char* c = b.p + palette + index * entry;
      out[x] = qRgb(c[2], c[1], c[0]);
    }
  }
  return img;
}

IBitmapHandle handleOf(const QImage& image) { return IBitmapHandle::fromImage(image); }

QImage overBackground(const QImage& image, long background) {
  if (background == 0 || !image.hasAlphaChannel()) return image;
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(QColor::fromRgb(QRgb(background & 0xFFFFFF)));
  QPainter p(&out);
  p.drawImage(0, 0, image);
  return out;
}
}  // namespace

IBitmapFile::Display IBitmapFile::screen() {
  Display d;
  if (QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr) {
    d.depth = s->depth() > 0 ? s->depth() : 24;
    // An inch is 0.0254 m, so 96 dots per inch become 3780 pels per metre, the default that stays
    // in place without a screen.
    d.xPelsPerMeter = std::lround(s->physicalDotsPerInchX() / 0.0254);
    d.yPelsPerMeter = std::lround(s->physicalDotsPerInchY() / 0.0254);
  }
  return d;
}

// Walks the chain of array members. An exact depth with a suitable resolution ends the search at
// once; otherwise the best candidate so far is remembered and returned at the end of the chain.
long IBitmapFile::chooseHeader(const unsigned char* data, size_t size, const Display& display) {
  Bytes b{data, size};
  if (!b.type(0, "BA")) return 0;
  long best = 0, preference = 0;
  // Starts at the first member's file header, which is the answer if no member qualifies, for
  // instance when all are deeper than the display.
  size_t chosen = arrayHeaderSize, member = 0;
  for (int guard = 0; guard < 1024; ++guard) {
    size_t header = member + arrayHeaderSize;
    if (!b.type(member, "BA") || !b.has(member + 6, 4)) return -1;
    Info i = readInfo(b, header);
    if (!i.valid) return -1;
    if (i.shortForm) {
      if (i.depth == display.depth) return long(header);
      if (i.depth < display.depth && i.depth > best) {
        chosen = header;
        best = i.depth;
      }
    } else {
      // Near means less than 500 pels per metre apart on both axes: for 3780, from 3281 to 4279.
      bool near = std::labs(i.xRes - display.xPelsPerMeter) < 500 && std::labs(i.yRes - display.yPelsPerMeter) < 500;
      bool unspecified = i.xRes == 0;
      if (i.depth == display.depth) {
        if (near) return long(header);
        // The depth fits but the resolution does not, so this is only a candidate: the walk goes
        // on, as a later member may match both.
        if (unspecified || i.depth > best) {
          chosen = header;
          best = i.depth;
        }
      } else if (i.depth < display.depth && i.depth > best) {
        chosen = header;
        best = i.depth;
        preference = near ? 1 : unspecified ? 2 : 0;
      } else if (i.depth == best && preference != 1 && (near || unspecified)) {
        chosen = header;
        preference = near ? 1 : 2;
      }
    }
    size_t next = b.u32(member + 6);
    if (next == 0) return long(chosen);
    if (next <= member) return -1;   // members only go forward: no loops
    member = next;
  }
  return -1;
}

IBitmapFile::Result IBitmapFile::decode(const unsigned char* data, size_t size, long background,
                                        const Display& display, IBitmapHandle& bitmap) {
  // Cleared first, so a failed decode leaves an invalid handle and not the caller's earlier
  // picture.
  bitmap = IBitmapHandle();
  Bytes b{data, size};
  bool native = b.type(0, "BA") || b.type(0, "BM") || b.type(0, "CI") || b.type(0, "IC") || b.type(0, "PT") ||
                b.type(0, "CP");
  if (!native) {
    QImage img;
    if (!img.loadFromData(data, static_cast<int>(size))) return Result::unreadable;
    // The conversion gives every image an alpha channel, so overBackground() decides by the
    // background alone: 0 keeps the transparency, another colour is painted beneath.
    bitmap = handleOf(overBackground(img.convertToFormat(QImage::Format_ARGB32), background));
    return bitmap.isValid() ? Result::loaded : Result::unreadable;
  }
  long header = chooseHeader(data, size, display);
  if (header < 0) return Result::malformed;
  size_t h = size_t(header);
  // Only these two types carry a second bitmap; the other native types are decoded as one plain
  // bitmap.
  if (!b.type(h, "CI") && !b.type(h, "CP")) {
    bool supported = true;
    QImage img = decodeBitmap(b, h, &supported);
    if (img.isNull() && !supported) {
      // A Windows bitmap in a form this reader leaves to the toolkit (compressed, 16 or 32 bits).
      if (b.type(h, "BM")) img.loadFromData(data + h, static_cast<int>(size - h), "BMP");
    }
    if (img.isNull()) return Result::malformed;
    bitmap = handleOf(img);
    return bitmap.isValid() ? Result::loaded : Result::malformed;
  }
  // A colour icon: the monochrome masks (AND in the lower half, XOR in the upper) come
  // first, then the colour bitmap's own header.
  Info maskInfo = readInfo(b, h);
  QImage mask = decodeBitmap(b, h);
  if (!maskInfo.valid || mask.isNull() || mask.height() % 2) return Result::malformed;
  // The colour header follows the mask's file header, information header and two palette entries
  // of 3 or 4 bytes. With h = 0 and the 12-byte form that is 14 + 12 + 6 = 32.
  size_t colorHeader = h + fileHeaderSize + maskInfo.size + (maskInfo.shortForm ? 6 : 8);
  QImage color = decodeBitmap(b, colorHeader);
  int w = mask.width(), ih = mask.height() / 2;
  // The masks are stacked, so a 32 x 64 mask belongs to a 32 x 32 colour bitmap.
  if (color.isNull() || color.width() != w || color.height() != ih) return Result::malformed;
  // Mask pels that are set stand for the given colour, clear ones for black.
  QRgb set = QRgb(background & 0xFFFFFF);
  QImage icon(w, ih, QImage::Format_ARGB32);
  for (int y = 0; y < ih; ++y) {
    for (int x = 0; x < w; ++x) {
      bool andBit = (mask.pixel(x, ih + y) & 0xFFFFFF) != 0;   // lower half: the rows after the upper one
      bool xorBit = (mask.pixel(x, y) & 0xFFFFFF) != 0;
      // With background 0xCCCCCC and a black colour pel, AND alone gives 0xCCCCCC, so the
      // background shows; AND with XOR flips that to black. With background 0, set is 0 and
      // neither mask changes the colour, so the next test turns the AND-only black pels
      // transparent.
      QRgb c = (andBit ? set : 0) | (color.pixel(x, y) & 0xFFFFFF);
      if (xorBit) c ^= set;
      bool transparent = background == 0 && andBit && !xorBit && (color.pixel(x, y) & 0xFFFFFF) == 0;
      icon.setPixel(x, y, transparent ? qRgba(0, 0, 0, 0) : (0xFF000000u | c));
    }
  }
  bitmap = handleOf(icon);
  return bitmap.isValid() ? Result::loaded : Result::malformed;
}
