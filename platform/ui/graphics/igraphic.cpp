/*
 * Draws text into a picture in memory and keeps the state this needs: a position, a table of
 * logical fonts, the selected id and a character box. createLogicalFont fills the table and
 * setCharSet selects from it; drawing, measuring and the font queries then all go through
 * Data::currentFont, so they agree on the font. A context enters a process-wide table of handles
 * when constructed and leaves it when destroyed. A failed handle lookup or a refused local id
 * leaves an error code for the calling thread.
 */
#include "igraphic.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include "ifont.h"

namespace {
// The layer's error codes for refused context calls.
constexpr unsigned long errorInvalidHandle = 0x207F;
constexpr unsigned long errorInvalidLocalId = 0x2033;
// No successful call clears this, so it says something only right after a call that failed.
thread_local unsigned long lastFailure = 0;

// Guards the table and nextHandle, not the contexts: a pointer from fromHandle lasts only as long
// as the context's owner keeps it.
std::mutex registryMutex;
std::map<unsigned long, IGraphicContext*>& registry() {
  static std::map<unsigned long, IGraphicContext*> contexts;
  return contexts;
}
unsigned long nextHandle = 0x10000;

QString qs(const IString& s) { return QString::fromUtf8(s.c_str()); }

struct LogicalFont {
  QFont font;
  bool outline = false;
};
}  // namespace

struct IGraphicContext::Data {
  unsigned long handle = 0;
  QImage image;
  long xRes = 96, yRes = 96;
  IPoint position;
  // Keys run from 1 to 254, so a charSet of 0 finds no entry and means the default font.
  std::map<long, LogicalFont> fonts;
  long charSet = 0;
  long boxWidth = 0, boxHeight = 0;   // 16.16 fixed; 0: not set

  // For an outline font with a box height set, the box replaces the font's own size, signs
  // dropped. A height of 0x180000 gives 24 pixels; a width of 0x0C0000 gives 12, hence a stretch
  // of 12 * 100 / 24 = 50 percent.
  QFont currentFont() const {
    auto it = fonts.find(charSet);
    if (it == fonts.end()) return qGuiApp ? QGuiApplication::font() : QFont();
    QFont f = it->second.font;
    if (it->second.outline && boxHeight != 0) {
      long h = std::lround(std::abs(boxHeight) / 65536.0);
      long w = std::lround(std::abs(boxWidth) / 65536.0);
      f.setPixelSize(h > 0 ? static_cast<int>(h) : 1);
      if (w > 0 && w != h) f.setStretch(static_cast<int>(std::clamp(w * 100 / std::max(h, 1L), 1L, 4000L)));
    }
    return f;
  }
  // Flips y between the lower-left origin and QImage's rows from the top: in a picture 100 high, y
  // 0 is row 99 and y 99 is row 0.
  long qtY(long y) const { return image.height() - 1 - y; }
};

IGraphicContext::IGraphicContext(const ISize& size, long xResolution, long yResolution)
    : d_(std::make_unique<Data>()) {
  // The display's values come first; a positive argument then replaces the one for its own
  // direction.
  IFontDatabase::displayResolution(d_->xRes, d_->yRes);
  if (xResolution > 0) d_->xRes = xResolution;
  if (yResolution > 0) d_->yRes = yResolution;
  // A QImage without width or height is null and cannot be painted on, so each side is at least 1.
  d_->image = QImage(std::max(1, static_cast<int>(size.width())), std::max(1, static_cast<int>(size.height())),
                     QImage::Format_RGB32);
  d_->image.fill(Qt::white);
  // Qt counts dots per metre: 96 per inch becomes 96 / 0.0254, rounded to 3780. Fonts sized in
  // points scale by this on the image.
  d_->image.setDotsPerMeterX(static_cast<int>(std::lround(d_->xRes / 0.0254)));
  d_->image.setDotsPerMeterY(static_cast<int>(std::lround(d_->yRes / 0.0254)));
  std::lock_guard<std::mutex> lock(registryMutex);
  d_->handle = nextHandle++;
  registry()[d_->handle] = this;
}

IGraphicContext::~IGraphicContext() {
  std::lock_guard<std::mutex> lock(registryMutex);
  registry().erase(d_->handle);
}

unsigned long IGraphicContext::handle() const { return d_->handle; }

IGraphicContext* IGraphicContext::fromHandle(unsigned long handle) {
  std::lock_guard<std::mutex> lock(registryMutex);
  auto it = registry().find(handle);
  if (it != registry().end()) return it->second;
  lastFailure = errorInvalidHandle;
  return nullptr;
}

ISize IGraphicContext::size() const { return ISize(d_->image.width(), d_->image.height()); }

void IGraphicContext::fontResolution(long& x, long& y) const {
  x = d_->xRes;
  y = d_->yRes;
}

IPoint IGraphicContext::currentDrawingPosition() const { return d_->position; }

IGraphicContext& IGraphicContext::setCurrentDrawingPosition(const IPoint& point) {
  d_->position = point;
  return *this;
}

IGraphicContext& IGraphicContext::drawString(const IString& text) {
  QFont font = d_->currentFont();
  QString t = qs(text);
  {
    QPainter p(&d_->image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(d_->position.x(), d_->qtY(d_->position.y())), t);
  }
  // Measured against the image, so that the advance follows the same resolution as the drawing.
  long advance = std::lround(QFontMetricsF(font, &d_->image).horizontalAdvance(t));
  d_->position = IPoint(d_->position.x() + advance, d_->position.y());
  return *this;
}

void IGraphicContext::queryTextBox(const char* text, unsigned long count, IPoint box[5]) const {
  std::string_view all(text ? text : "");
  // A count of 0 takes the whole text.
  size_t n = count == 0 ? all.size() : IText::cutLength(all, count);
  QFontMetricsF fm(d_->currentFont(), &d_->image);
  QString t = QString::fromUtf8(all.data(), static_cast<qsizetype>(n));
  long right = std::lround(fm.horizontalAdvance(t));
  // Here y grows upward from the baseline, so the descent is negated: ascent 12 and descent 3 give
  // top 12 and bottom -3.
  long top = std::lround(fm.ascent()), bottom = -std::lround(fm.descent());
  box[0] = IPoint(0, top);
  box[1] = IPoint(0, bottom);
  box[2] = IPoint(right, top);
  box[3] = IPoint(right, bottom);
  box[4] = IPoint(right, 0);
}

// Looks for the face by match number first and by name second; the default family stands in when
// both fail.
long IGraphicContext::createLogicalFont(long localId, const IFontAttributes& a) {
  if (localId < 1 || localId > 254 || d_->fonts.count(localId)) {
    lastFailure = errorInvalidLocalId;
    return 0;
  }
  LogicalFont lf;
  long result = 1;
  IString family, style;
  std::vector<IFontInfo> fonts;
  if (a.match > 0) fonts = IFontDatabase::publicFonts();
  // Lists of face names hold them cut to 31 bytes.
  auto sameFace = [&](const IString& face) {
    return face.std() == a.faceName.std() || face.std().substr(0, IText::cutLength(face.std(), 31)) == a.faceName.std();
  };
  // The match number is an index from 1 into publicFonts. It counts only if the name there fits
  // too, otherwise the search goes on by name.
  if (a.match > 0 && a.match <= static_cast<long>(fonts.size()) && sameFace(fonts[a.match - 1].faceName)) {
    const IFontInfo& f = fonts[a.match - 1];
    family = f.family;
    style = f.style;
    lf.font = QFont(qs(family));
    if (!style.isEmpty()) lf.font.setStyleName(qs(style));
    // The nominal size is in tenths of a point, so 120 gives 12 points. This branch takes its size
    // from the matched font; the height attribute is read only in the other one.
    if (f.nominalPointSize > 0) lf.font.setPointSizeF(f.nominalPointSize / 10.0);
    result = 2;
  } else {
    if (!a.faceName.isEmpty() && IFontDatabase::resolveFace(a.faceName, family, style)) result = 2;
    else family = qGuiApp ? IString(QGuiApplication::font().family().toUtf8().constData()) : IString();
    lf.font = QFont(qs(family));
    lf.font.setBold(style.indexOf("Bold") != 0);
    lf.font.setItalic(style.indexOf("Italic") != 0);
    if (a.height > 0) lf.font.setPixelSize(static_cast<int>(a.height));
  }
  // The flags only add to the style: a face that is already bold stays bold without the bold flag.
  if (a.selectionFlags & IFontAttributes::italic) lf.font.setItalic(true);
  if (a.selectionFlags & IFontAttributes::bold) lf.font.setBold(true);
  if (a.selectionFlags & IFontAttributes::underscore) lf.font.setUnderline(true);
  if (a.selectionFlags & IFontAttributes::strikeout) lf.font.setStrikeOut(true);
  // Marks the font as one that currentFont sizes by the character box.
  lf.outline = (a.fontUse & IFontAttributes::fontUseOutline) != 0;
  d_->fonts[localId] = lf;
  return result;
}

bool IGraphicContext::deleteLogicalFont(long localId) {
  if (!d_->fonts.erase(localId)) {
    lastFailure = errorInvalidLocalId;
    return false;
  }
  // Without this, a new font created later under the same id would be selected at once, with no
  // call to setCharSet.
  if (d_->charSet == localId) d_->charSet = 0;
  return true;
}

bool IGraphicContext::setCharSet(long localId) {
  if (localId != 0 && !d_->fonts.count(localId)) {
    lastFailure = errorInvalidLocalId;
    return false;
  }
  d_->charSet = localId;
  return true;
}

long IGraphicContext::charSet() const { return d_->charSet; }

bool IGraphicContext::setCharBox(long width, long height) {
  d_->boxWidth = width;
  d_->boxHeight = height;
  return true;
}

void IGraphicContext::charBox(long& width, long& height) const {
  width = d_->boxWidth;
  height = d_->boxHeight;
}

// The points are left as they are. A negative count is refused without setting an error code.
bool IGraphicContext::convertDeviceToPage(IPoint*, long count) const { return count >= 0; }

// QFontInfo describes the font Qt really found, which can differ from the one asked for.
IString IGraphicContext::fontFamily() const { return IString(QFontInfo(d_->currentFont()).family().toUtf8().constData()); }

long IGraphicContext::fontPixelHeight() const { return QFontInfo(d_->currentFont()).pixelSize(); }

unsigned long IGraphicContext::pixel(long x, long y) const {
  // A point outside the picture gives 0, the same value as a black pel.
  if (x < 0 || y < 0 || x >= d_->image.width() || y >= d_->image.height()) return 0;
  // The mask drops the alpha byte: 0xFF102030 becomes 0x102030.
  return d_->image.pixel(static_cast<int>(x), static_cast<int>(d_->qtY(y))) & 0xFFFFFF;
}

bool IGraphicContext::writePng(const IString& path) const { return d_->image.save(qs(path), "PNG"); }

unsigned long IGraphicContext::lastError() { return lastFailure; }
