// Pictures from files: the choice of a bitmap array's member, the bits of bitmaps
// and colour icons, and images of other formats over a background colour.
#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <string>
#include <vector>
#include "ibitmapfile.h"

namespace {
void put16(std::string& s, unsigned v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
// Low byte first: 40 is written as the hex bytes 28 00 00 00.
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
// The four bytes must already exist. They are overwritten in place, so offsets noted earlier stay
// right.
void set32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

struct Picture {
  int depth = 4;
  bool longHeader = false;
  uint32_t xRes = 0, yRes = 0;   // long headers only
  int width = 2, height = 2;
  std::vector<uint32_t> palette;             // 0xRRGGBB; missing entries black
  std::vector<std::string> rows;             // bottom row first, each padded here
};

// A bitmap file header of the given type with its information header and palette;
// the bits go to the end of the file, where offBits points.
struct Builder {
  std::string bytes;
  std::vector<std::pair<size_t, std::string>> pendingBits;   // offBits field, bits

  // Returns the offset of the type, which is what chooseHeader() is expected to give for this
  // member. The offset of the bits is written as 0 and its place remembered, because further
  // headers may follow before the bits; finish() fills it in.
  size_t header(const char* type, const Picture& p) {
    size_t at = bytes.size();
    bytes += type;
    put32(bytes, 0);
    put16(bytes, 0);
    put16(bytes, 0);
    size_t offBits = bytes.size();
    put32(bytes, 0);
    // The long form takes 40 bytes. The short one takes 12, with 16-bit sizes and no place for a
    // resolution, so xRes and yRes are ignored there.
    if (p.longHeader) {
      put32(bytes, 40);
      put32(bytes, p.width);
      put32(bytes, p.height);
      put16(bytes, 1);
      put16(bytes, p.depth);
      put32(bytes, 0);   // no compression
      put32(bytes, 0);
      put32(bytes, p.xRes);
      put32(bytes, p.yRes);
      put32(bytes, 0);
      put32(bytes, 0);
    } else {
      put32(bytes, 12);
      put16(bytes, p.width);
      put16(bytes, p.height);
      put16(bytes, 1);
      put16(bytes, p.depth);
    }
    // All 2^depth entries are written, blue byte first, with three bytes each after a short header
    // and four after a long one: at depth 4 with a short header, 16 * 3 = 48 bytes. Pictures of 24
    // bits have no palette.
    if (p.depth <= 8) {
      for (int i = 0; i < (1 << p.depth); ++i) {
        uint32_t c = i < int(p.palette.size()) ? p.palette[i] : 0;
        bytes += char(c & 0xFF);
        bytes += char((c >> 8) & 0xFF);
        bytes += char((c >> 16) & 0xFF);
        if (p.longHeader) bytes += '\0';
      }
    }
    // Rows are padded to whole 32-bit words: 2 pels of 24 bits make 48 bits, (48 + 31) / 32 = 2
    // words, thus 8 bytes.
    size_t stride = ((size_t(p.width) * p.depth + 31) / 32) * 4;
    std::string bits;
    for (int r = 0; r < p.height; ++r) {
      std::string row = r < int(p.rows.size()) ? p.rows[r] : std::string();
      // Zeros fill the padding and also any row the picture leaves out, which makes its pels
      // palette entry 0. plain() relies on this.
      row.resize(stride, '\0');
      bits += row;
    }
    pendingBits.push_back({offBits, bits});
    return at;
  }
  std::string finish() {
    for (auto& [field, bits] : pendingBits) {
      // The file's length before the append is where these bits will start, so the offset has to
      // be set first.
      set32(bytes, field, uint32_t(bytes.size()));
      bytes += bits;
    }
    pendingBits.clear();
    return bytes;
  }
};

// A one-colour picture: every pel is palette entry 0 (or the colour itself at 24 bits).
Picture plain(int depth, uint32_t color, bool longHeader = false, uint32_t xRes = 0, uint32_t yRes = 0) {
  Picture p;
  p.depth = depth;
  p.longHeader = longHeader;
  p.xRes = xRes;
  p.yRes = yRes;
  // With a palette the missing rows become entry 0, the colour. At 24 bits both pels of both rows
  // are spelled out, which suits only the default size of 2 x 2.
  if (depth <= 8) p.palette = {color};
  else p.rows = {std::string({char(color & 0xFF), char((color >> 8) & 0xFF), char(color >> 16), char(color & 0xFF),
                              char((color >> 8) & 0xFF), char(color >> 16)}),
                 std::string({char(color & 0xFF), char((color >> 8) & 0xFF), char(color >> 16), char(color & 0xFF),
                              char((color >> 8) & 0xFF), char(color >> 16)})};
  return p;
}

// A bitmap array of the members; headers gets each member's bitmap file header offset.
std::string bitmapArray(const std::vector<Picture>& members, std::vector<long>& headers) {
  Builder b;
  std::vector<size_t> nextFields;
  for (const Picture& m : members) {
    size_t start = b.bytes.size();
    // A member's start is known only after the one before it is written, so each link is filled in
    // when the next member begins. Members of 4 bits with short headers take 14 + 14 + 12 + 48 =
    // 88 bytes each: the first link is 88, and headers gets 14 and 102. The last link stays 0 and
    // ends the chain.
    if (!nextFields.empty()) set32(b.bytes, nextFields.back(), uint32_t(start));
    b.bytes += "BA";
    put32(b.bytes, 0);
    nextFields.push_back(b.bytes.size());
    put32(b.bytes, 0);
    put16(b.bytes, 0);
    put16(b.bytes, 0);
    headers.push_back(long(b.header("BM", m)));
  }
  return b.finish();
}

const unsigned char* u(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

IBitmapFile::Display display(long depth, long ppm = 3780) {
  IBitmapFile::Display d;
  d.depth = depth;
  d.xPelsPerMeter = d.yPelsPerMeter = ppm;
  return d;
}
}  // namespace

TEST(BitmapFile, ArrayMemberSuitsTheDisplay) {
  // These lie 600 and 100 pels per metre above the display's 3780. The cases fix only that 100
  // counts as near and 600 as far, not where the limit lies between them.
  constexpr uint32_t far = 3780 + 600, near = 3780 + 100;
  struct Case {
    const char* what;
    std::vector<Picture> members;
    long displayDepth;
    size_t expected;
  } cases[] = {
      {"depth of the display", {plain(1, 1), plain(4, 2), plain(8, 3)}, 4, 1},
      {"deepest below the display", {plain(1, 1), plain(4, 2), plain(8, 3)}, 24, 2},
      {"unspecified beats a far resolution", {plain(8, 1, true, far, far), plain(8, 2, true, 0, 0)}, 8, 1},
      {"far resolution keeps the first", {plain(8, 1, true, 0, 0), plain(8, 2, true, far, far)}, 8, 0},
      {"near resolution at the display's depth",
       {plain(8, 1, true, far, far), plain(8, 2, true, near, near), plain(8, 3, true, 0, 0)}, 8, 1},
      {"near among smaller depths", {plain(4, 1, true, far, far), plain(4, 2, true, near, near)}, 8, 1},
      {"everything deeper: the first", {plain(8, 1), plain(24, 2)}, 4, 0},
  };
  for (const Case& c : cases) {
    std::vector<long> headers;
    std::string file = bitmapArray(c.members, headers);
    EXPECT_EQ(IBitmapFile::chooseHeader(u(file), file.size(), display(c.displayDepth)), headers[c.expected])
        << c.what;
    // The chosen member is the one decoded: its palette colour is its number.
    IBitmapHandle bitmap;
    ASSERT_EQ(IBitmapFile::decode(u(file), file.size(), 0, display(c.displayDepth), bitmap),
              IBitmapFile::Result::loaded)
        << c.what;
    // The member at index i is painted in colour i + 1, so a wrong choice shows as a wrong number.
    // The mask leaves out the alpha byte.
    EXPECT_EQ(bitmap.pixel(1, 1) & 0xFFFFFF, c.expected + 1) << c.what;
  }
}

TEST(BitmapFile, ArraysThatRunBackOrOffTheEndAreMalformed) {
  std::vector<long> headers;
  std::string file = bitmapArray({plain(4, 1), plain(4, 2)}, headers);
  // headers[1] is 102 here: 14 back is the start of the member's array header, and its link stands
  // 6 bytes into that, at 94.
  size_t secondNext = size_t(headers[1]) - 14 + 6;   // the second member's offset of the next
  std::string back = file;
  set32(back, secondNext, 2);   // back before itself: would never end
  EXPECT_EQ(IBitmapFile::chooseHeader(u(back), back.size(), display(24)), -1);
  // The first member's headers are whole and the second's break off after four bytes. The array
  // must still fail, not fall back on the first member.
  std::string cut = file.substr(0, size_t(headers[1]) + 4);
  EXPECT_EQ(IBitmapFile::chooseHeader(u(cut), cut.size(), display(24)), -1);
  IBitmapHandle bitmap;
  EXPECT_EQ(IBitmapFile::decode(u(cut), cut.size(), 0, display(24), bitmap), IBitmapFile::Result::malformed);
  EXPECT_FALSE(bitmap.isValid());
}

TEST(BitmapFile, BitmapRowsStartAtTheBottomInEveryDepth) {
  // Pels (x, y) from the lower left: (0,0) red, (1,0) blue, (0,1) blue, (1,1) red.
  constexpr uint32_t red = 0xFF0000, blue = 0x0000FF;
  // The leftmost pel is in the highest bits: "\x40" is 01 followed by zeros, so red then blue at 1
  // bit, and "\x01" is the halves 0 and 1 at 4 bits. Rows holding zero bytes are given with their
  // length, since a plain literal would end at the first of them.
  struct Case {
    int depth;
    bool longHeader;
    std::vector<std::string> rows;
  } cases[] = {
      {1, false, {"\x40", "\x80"}},
      {4, false, {"\x01", "\x10"}},
      {4, true, {"\x01", "\x10"}},
      {8, true, {std::string("\x00\x01", 2), std::string("\x01\x00", 2)}},
      {24, false, {std::string("\x00\x00\xFF\xFF\x00\x00", 6), std::string("\xFF\x00\x00\x00\x00\xFF", 6)}},
  };
  for (const Case& c : cases) {
    Picture p;
    p.depth = c.depth;
    p.longHeader = c.longHeader;
    p.palette = {red, blue};
    p.rows = c.rows;
    Builder b;
    b.header("BM", p);
    std::string file = b.finish();
    IBitmapHandle bitmap;
    ASSERT_EQ(IBitmapFile::decode(u(file), file.size(), 0, display(24), bitmap), IBitmapFile::Result::loaded)
        << c.depth;
    EXPECT_EQ(bitmap.size(), ISize(2, 2));
    EXPECT_EQ(bitmap.pixel(0, 0) & 0xFFFFFF, red) << c.depth;
    EXPECT_EQ(bitmap.pixel(1, 0) & 0xFFFFFF, blue) << c.depth;
    EXPECT_EQ(bitmap.pixel(0, 1) & 0xFFFFFF, blue) << c.depth;
    EXPECT_EQ(bitmap.pixel(1, 1) & 0xFFFFFF, red) << c.depth;
    // Bits that the file does not hold in full.
    std::string cut = file.substr(0, file.size() - 1);
    // At a width of 2 the last byte of each of these files is row padding and holds no pel, yet
    // its loss must already make the file malformed.
    EXPECT_EQ(IBitmapFile::decode(u(cut), cut.size(), 0, display(24), bitmap), IBitmapFile::Result::malformed);
  }
}

TEST(BitmapFile, ColourIconShowsTheBackgroundWhereItsMaskIsSet) {
  // 2 x 2 icon. Masks (1 bit, 2 x 4): rows 0-1 the AND mask, rows 2-3 the XOR mask.
  // Only pel (0,0) is transparent; pel (1,1) has its XOR bit set over red.
  Picture mask;
  mask.depth = 1;
  mask.height = 4;
  mask.palette = {0x000000, 0xFFFFFF};
  mask.rows = {"\x80", "\x00", "\x00", "\x40"};
  Picture color;
  color.depth = 4;
  color.palette = {0x000000, 0xFF0000};
  // Pel (0,0) is black and the other three are red, so the transparent pel adds no colour of its
  // own.
  color.rows = {"\x01", "\x11"};
  Builder b;
  // The mask's header comes first and the colour header directly after it; the bits of both follow
  // the two headers.
  b.header("CI", mask);
  b.header("CI", color);
  std::string file = b.finish();
  // At pel (1,1) the background is XORed into the red: 0xFFFF0000 ^ 0x00FF00 = 0xFFFFFF00. With
  // background 0 the red stays as it is, and pel (0,0) keeps an alpha of 0.
  struct Case {
    long background;
    unsigned long transparentPel, xorPel;
  } cases[] = {
      {0x00FF00, 0xFF00FF00, 0xFFFF0000 ^ 0x00FF00},
      {0, 0x00000000, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    IBitmapHandle icon;
    ASSERT_EQ(IBitmapFile::decode(u(file), file.size(), c.background, display(24), icon),
              IBitmapFile::Result::loaded);
    EXPECT_EQ(icon.size(), ISize(2, 2));
    EXPECT_EQ(icon.pixel(0, 0), c.transparentPel) << c.background;
    EXPECT_EQ(icon.pixel(1, 0), 0xFFFF0000) << c.background;
    EXPECT_EQ(icon.pixel(0, 1), 0xFFFF0000) << c.background;
    EXPECT_EQ(icon.pixel(1, 1), c.xorPel) << c.background;
  }
}

TEST(BitmapFile, OtherFormatsThroughTheToolkitOverTheBackground) {
  QImage img(2, 1, QImage::Format_ARGB32);
  img.setPixel(0, 0, qRgba(0, 0, 0, 0));
  img.setPixel(1, 0, qRgba(255, 0, 0, 255));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(img.save(&buffer, "PNG"));
  std::string file(png.constData(), size_t(png.size()));
  IBitmapHandle bitmap;
  // The wholly transparent pel must come out as opaque blue, the background, while the opaque red
  // one is unchanged. With background 0, below, the first pel stays transparent.
  ASSERT_EQ(IBitmapFile::decode(u(file), file.size(), 0x0000FF, display(24), bitmap), IBitmapFile::Result::loaded);
  EXPECT_EQ(bitmap.pixel(0, 0), 0xFF0000FFul);
  EXPECT_EQ(bitmap.pixel(1, 0), 0xFFFF0000ul);
  ASSERT_EQ(IBitmapFile::decode(u(file), file.size(), 0, display(24), bitmap), IBitmapFile::Result::loaded);
  EXPECT_EQ(bitmap.pixel(0, 0) >> 24, 0ul);

  std::string junk = "not a picture";
  // Data that no format recognises gives a result of its own, apart from malformed, which the
  // tests above expect for damaged bitmaps.
  EXPECT_EQ(IBitmapFile::decode(u(junk), junk.size(), 0, display(24), bitmap), IBitmapFile::Result::unreadable);
}

TEST(BitmapFile, SvgDrawingsAtTheirOwnSize) {
  if (!QImageReader::supportedImageFormats().contains("svg"))
    GTEST_SKIP() << "the toolkit's SVG image plugin (Debian libqt6svg6) is not installed";
  IBitmapHandle bitmap;
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='2'>"
                    "<rect x='0' y='0' width='4' height='1' fill='#00ff00'/></svg>";
  ASSERT_EQ(IBitmapFile::decode(u(svg), svg.size(), 0xFFFFFF, display(24), bitmap), IBitmapFile::Result::loaded);
  EXPECT_EQ(bitmap.size(), ISize(4, 2));
  EXPECT_EQ(bitmap.pixel(0, 1) & 0xFFFFFF, 0x00FF00ul);   // the top row
  // The rectangle covers only the upper half of the drawing, so the lower row shows the white
  // background.
  EXPECT_EQ(bitmap.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFul);
}

TEST(BitmapFile, EveryCutOfAFileIsReadWithinItsBytes) {
  // Cut anywhere, an icon array is either whole or malformed; nothing is read past the end.
  Picture mask;
  mask.depth = 1;
  mask.height = 4;
  mask.palette = {0x000000, 0xFFFFFF};
  Picture color = plain(8, 0x123456, true, 0, 0);
  Builder b;
  // These are the same 14 bytes that bitmapArray() writes before a member; the link is 0, so the
  // array has a single member.
  b.bytes += "BA";
  put32(b.bytes, 0);
  put32(b.bytes, 0);
  put32(b.bytes, 0);
  b.header("CI", mask);
  b.header("CI", color);
  std::string file = b.finish();
  IBitmapHandle whole;
  ASSERT_EQ(IBitmapFile::decode(u(file), file.size(), 0, display(24), whole), IBitmapFile::Result::loaded);
  // Starts with no bytes at all and stops one short of the whole, 14 + 32 + 1078 bytes of headers
  // and 16 + 8 of bits, 1148 in all. Either failure result will do.
  for (size_t n = 0; n < file.size(); ++n) {
    std::vector<unsigned char> cut(file.begin(), file.begin() + long(n));   // exactly n bytes on the heap
    IBitmapHandle bitmap;
    IBitmapFile::Result r = IBitmapFile::decode(cut.data(), cut.size(), 0, display(24), bitmap);
    EXPECT_NE(r, IBitmapFile::Result::loaded) << n;
  }
}
