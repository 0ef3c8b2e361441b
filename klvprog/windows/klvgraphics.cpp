// Fonts, the fixed-point form and the text operations of the graphic context.
#include "klvgraphics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>
#include "ifont.h"
#include "klvprog.h"

namespace {
// Keeps two lists of installed fonts as raw byte blocks, creates and scales logical fonts, and
// measures and draws text. The mutex covers looking up and rebuilding both lists; a changed
// IFontDatabase::generation makes the next request rebuild, and a pointer handed out earlier ends
// with that rebuild. CreateBitmapFont finds its exact font through the same bitmap list. A font
// creation that gives 0 ends in fontRefused, which leaves the process.
std::mutex listMutex;
unsigned char* outlineList = nullptr;
unsigned long outlineGeneration = 0;
unsigned char* bitmapList = nullptr;
unsigned long bitmapGeneration = 0;

// The limit of 31 bytes leaves room for the terminator, which the memset supplies while it also
// clears the rest of the slot.
void copyFaceName(char* to, const IString& face) {
  size_t n = IText::cutLength(face.std(), KLV_FACE_NAME_SIZE - 1);
  std::memset(to, 0, KLV_FACE_NAME_SIZE);
  std::memcpy(to, face.c_str(), n);
}

// Relies on count being the number of entries whose sizes array exists, which is why the builder
// raises count only after filling an entry.
void freeBitmapList() {
  if (!bitmapList) return;
  auto* list = reinterpret_cast<KLVBitmapFontList*>(bitmapList);
  for (uint32_t i = 0; i < list->count; ++i) delete[] list->entry(i).sizes;
  delete[] bitmapList;
  bitmapList = nullptr;
}

// The public fonts when the context exists and there are any.
bool fetchFonts(unsigned long presentationSpace, std::vector<IFontInfo>& fonts) {
  if (!IGraphicContext::fromHandle(presentationSpace)) return false;
  fonts = IFontDatabase::publicFonts();
  return !fonts.empty();
}

[[noreturn]] void fontRefused(const char* message, bool withError) {
  // The error is fetched before any message is shown, since showing one could replace it. The low
  // 16 bits are printed in decimal and in hexadecimal, so 255 reads "255, FF".
  unsigned long error = IGraphicContext::lastError() & 0xFFFF;
  KLVMsg::userMsg(message, KLVStyle::failure, nullptr);
  if (withError) {
    char text[64];
    std::snprintf(text, sizeof text, "Win Error is %lu, %lX", error, error);
    KLVMsg::userMsg(text, KLVStyle::failure, nullptr);
  }
  std::exit(0);
}

IFontAttributes fontAttributes(const char* faceName, short selectionFlags, short codePage) {
  IFontAttributes a;
  a.selectionFlags = static_cast<unsigned short>(selectionFlags);
  a.faceName = faceName ? faceName : "";
  a.codePage = static_cast<unsigned short>(codePage);
  return a;
}

// A missing context gives 0, the same answer as a refused font, so both creators treat the two
// alike.
long createFont(unsigned long presentationSpace, long localId, const IFontAttributes& attributes) {
  IGraphicContext* gc = IGraphicContext::fromHandle(presentationSpace);
  return gc ? gc->createLogicalFont(localId, attributes) : 0;
}
}  // namespace

const KLVOutlineFontList* GetAllOutlineFonts(unsigned long presentationSpace) {
  std::lock_guard<std::mutex> lock(listMutex);
  unsigned long generation = IFontDatabase::generation();
  if (outlineList && generation == outlineGeneration) return reinterpret_cast<KLVOutlineFontList*>(outlineList);
  delete[] outlineList;
  outlineList = nullptr;
  std::vector<IFontInfo> fonts;
  if (!fetchFonts(presentationSpace, fonts)) return nullptr;
  // The fonts are counted first so that one block can hold everything: three outline fonts take 4
  // + 3 * 32 = 100 bytes.
  uint32_t count = 0;
  for (const IFontInfo& f : fonts) count += f.outline ? 1 : 0;
  auto* bytes = new (std::nothrow) unsigned char[sizeof(uint32_t) + count * KLV_FACE_NAME_SIZE];
  if (!bytes) return nullptr;
  auto* list = reinterpret_cast<KLVOutlineFontList*>(bytes);
  list->count = count;
  char* name = reinterpret_cast<char*>(bytes + sizeof(uint32_t));
  for (const IFontInfo& f : fonts) {
    if (!f.outline) continue;
    copyFaceName(name, f.faceName);
    name += KLV_FACE_NAME_SIZE;
  }
  // The block becomes the kept list only once it is full. After an earlier return the pointer is
  // still null, and the next call tries again.
  outlineList = bytes;
  outlineGeneration = generation;
  return list;
}

const KLVBitmapFontList* GetAllBitmapFonts(unsigned long presentationSpace) {
  std::lock_guard<std::mutex> lock(listMutex);
  unsigned long generation = IFontDatabase::generation();
  if (bitmapList && generation == bitmapGeneration) return reinterpret_cast<KLVBitmapFontList*>(bitmapList);
  freeBitmapList();
  std::vector<IFontInfo> fonts;
  if (!fetchFonts(presentationSpace, fonts)) return nullptr;
  long hr = 0, vr = 0;
  IGraphicContext::fromHandle(presentationSpace)->fontResolution(hr, vr);
  // Faces in order of their first font, each with its sizes; names compared byte for byte.
  std::vector<std::pair<std::string, std::vector<KLVBitmapFontSize>>> faces;
  for (const IFontInfo& f : fonts) {
    // Only bitmap fonts made for exactly the context's font resolution are listed.
    if (f.outline || f.xDeviceResolution != hr || f.yDeviceResolution != vr) continue;
    char name[KLV_FACE_NAME_SIZE];
    copyFaceName(name, f.faceName);
    auto it = faces.begin();
    while (it != faces.end() && it->first != name) ++it;
    if (it == faces.end()) it = faces.insert(faces.end(), {name, {}});
    // Integer division turns a nominal size of 120 tenths into 12 points and drops any remainder.
    it->second.push_back({static_cast<uint32_t>(f.nominalPointSize / 10), static_cast<uint32_t>(f.match)});
  }
  // The entries hold a pointer, so they start at an aligned offset after the count: with 8-byte
  // alignment (4 + 7) / 8 * 8 = 8.
  size_t total = KLVBitmapFontList::entriesOffset + faces.size() * sizeof(KLVBitmapFontEntry);
  auto* bytes = new (std::nothrow) unsigned char[total]();
  if (!bytes) return nullptr;
  auto* list = reinterpret_cast<KLVBitmapFontList*>(bytes);
  auto* entries = reinterpret_cast<KLVBitmapFontEntry*>(bytes + KLVBitmapFontList::entriesOffset);
  list->count = 0;
  for (const auto& [name, sizes] : faces) {
    KLVBitmapFontEntry& e = entries[list->count];
    e.sizes = new (std::nothrow) KLVBitmapFontSize[sizes.size()];
    if (!e.sizes) {
      // The half-built block is handed to bitmapList so that freeBitmapList can release the sizes
      // arrays made so far along with the block.
      bitmapList = bytes;
      freeBitmapList();
      return nullptr;
    }
    std::memcpy(e.faceName, name.c_str(), name.size() + 1);
    e.sizeCount = static_cast<uint32_t>(sizes.size());
    std::copy(sizes.begin(), sizes.end(), e.sizes);
    ++list->count;
  }
  bitmapList = bytes;
  bitmapGeneration = generation;
  return list;
}

long CreateOutlineFont(unsigned long presentationSpace, long localId, const char* faceName, short selectionFlags,
                       short codePage) {
  IFontAttributes a = fontAttributes(faceName, selectionFlags, codePage);
  a.fontUse = IFontAttributes::fontUseOutline | IFontAttributes::fontUseTransformable;
  long result = createFont(presentationSpace, localId, a);
  // Result 1 means the default font stood in. Only a request with code page 0 gets the second
  // attempt, and a second 1 is returned as it is.
  if (result == 1 && codePage == 0) {
    // Once more as a symbol font. The stand-in holds the local id, so it goes first.
    if (IGraphicContext* gc = IGraphicContext::fromHandle(presentationSpace)) gc->deleteLogicalFont(localId);
    a.codePage = 65400;
    result = createFont(presentationSpace, localId, a);
  }
  if (result == 0) fontRefused("Unable to create current font, the program will abort.", true);
  return result;
}

long CreateBitmapFont(unsigned long presentationSpace, long localId, const char* faceName, int pointSize,
                      short selectionFlags, short codePage) {
  IFontAttributes a = fontAttributes(faceName, selectionFlags, codePage);
  // The name is put back only when both face and size are found in the list. Otherwise the
  // platform is asked without a face name.
  a.faceName = IString();
  std::string face = faceName ? faceName : "";
  if (const KLVBitmapFontList* list = GetAllBitmapFonts(presentationSpace)) {
    for (uint32_t i = 0; i < list->count; ++i) {
      const KLVBitmapFontEntry& e = list->entry(i);
      if (face != e.faceName) continue;
      // The loop does not stop at a hit, so of two fonts with the same whole point size the later
      // one is used.
      for (uint32_t s = 0; s < e.sizeCount; ++s) {
        if (static_cast<int>(e.sizes[s].pointSize) != pointSize) continue;
        a.faceName = e.faceName;
        a.match = static_cast<long>(e.sizes[s].match);
      }
    }
  }
  long result = createFont(presentationSpace, localId, a);
  if (result == 0) fontRefused("Unable to create current font, program will abort.", false);
  return result;
}

int ScaleOutlineFont(unsigned long presentationSpace, int height, int width) {
  IGraphicContext* gc = IGraphicContext::fromHandle(presentationSpace);
  pmassert(gc != nullptr);
  if (!gc) return 0;
  long hr = 0, vr = 0;
  gc->fontResolution(hr, vr);
  pmassert(hr > 0 && vr > 0);
  // Height and width are in tenths of a point, 720 to the inch, and 360 is the half that rounds.
  // At 96 pels per inch a height of 120 gives (96 * 16 * 120 + 360) / 720 = 256 sixteenths, or 16
  // pels; if the page units equal pels, shifting by 12 makes that 16 * 65536.
  long w = width == 0 ? height : width;
  // Sixteenths of a device pel, rounded.
  IPoint box[2] = {IPoint(0, 0), IPoint((hr * 16 * w + 360) / 720, (vr * 16 * height + 360) / 720)};
  pmassert(gc->convertDeviceToPage(box, 2));
  // Sixteenths to 16.16 fixed point.
  int answer = gc->setCharBox((box[1].x() - box[0].x()) << 12, (box[1].y() - box[0].y()) << 12) ? 1 : 0;
  pmassert(answer);
  return answer;
}

FIXED FLOAT2FIX(float value) {
  // The conversion works on the magnitude and applies the sign last, so surplus fraction bits are
  // cut towards zero. For -1.5 the parts are 1 and 32768, together 98304, and the result is
  // -98304.
  double magnitude = std::fabs(static_cast<double>(value));
  double whole = std::floor(magnitude);
  uint32_t integerPart = static_cast<uint32_t>(whole) & 0xFFFF;
  uint32_t fraction = static_cast<uint32_t>((magnitude - whole) * 65536.0);
  uint32_t fixed = integerPart * 65536u + fraction;
  // Negating in unsigned arithmetic keeps -32768 well defined, where a signed negation would
  // overflow.
  return static_cast<FIXED>(value < 0 ? 0u - fixed : fixed);
}

ISize KLVGraphicContext::getTextSize(const char* text, unsigned long count) const {
  IPoint box[5];
  queryTextBox(text, count, box);
  // Corners 0 and 2 give the width and corners 2 and 3 the height; the fifth point is not used.
  return ISize(box[2].x() - box[0].x(), box[2].y() - box[3].y());
}

KLVGraphicContext& KLVGraphicContext::drawText(IString text) {
  drawString(text);
  return *this;
}

KLVGraphicContext& KLVGraphicContext::drawText(const char* text, const unsigned int width) {
  // Exactly width characters: a UTF-8 character counts once.
  std::string_view t(text ? text : "");
  size_t bytes = 0;
  unsigned int chars = 0;
  // Each turn takes one byte and the continuation bytes that follow it, so a character is never
  // split. A two-byte letter drawn with width 3 counts as one character and gets two blanks. Null
  // text gives blanks only.
  while (bytes < t.size() && chars < width) {
    ++bytes;
    while (bytes < t.size() && (static_cast<unsigned char>(t[bytes]) & 0xC0) == 0x80) ++bytes;
    ++chars;
  }
  std::string s(t.substr(0, bytes));
  s.append(width - chars, ' ');
  drawString(IString(s));
  return *this;
}

KLVGraphicContext& KLVGraphicContext::setPos(POINTL& point) {
  setCurrentDrawingPosition(IPoint(point.x, point.y));
  return *this;
}
