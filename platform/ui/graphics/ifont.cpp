/*
 * Wraps a Qt font as IFont, measures it, lists the installed fonts and applies a font to a window.
 * A face name given to the constructor goes through resolveFace(), which searches the list from
 * publicFonts() first and the table of system faces second. generation() builds the same list to
 * detect changes. Without a running application the list is empty and the default font is left as
 * Qt constructs it.
 */
#include "ifont.h"
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include "iprinter.h"
#include "iprivate.h"
#include "iwindow.h"

struct IFont::Data {
  QFont font;
};

IFont::IFont() : d_(std::make_unique<Data>()) {
  if (qGuiApp) d_->font = QGuiApplication::font();
}

IFont::IFont(const char* faceName, unsigned long pointSize) : d_(std::make_unique<Data>()) {
  IString family, style;
  bool known = IFontDatabase::resolveFace(faceName ? faceName : "", family, style);
  // An unresolved name goes to Qt as it was given, leaving the substitution to Qt; the family
  // resolveFace() wrote is not used then. A size of -1 makes QFont take its default size.
  d_->font = QFont(QString::fromUtf8(known ? family.c_str() : faceName ? faceName : ""),
                   pointSize > 0 ? int(pointSize) : -1);
  if (known) {
    d_->font.setBold(style.indexOf("Bold") != 0);
    d_->font.setItalic(style.indexOf("Italic") != 0);
  }
}

IFont::~IFont() = default;

IString IFont::name() const { return IString(QFontInfo(d_->font).family().toUtf8().constData()); }

// Reports the size of the font Qt matched, which can differ from the one asked for.
unsigned long IFont::pointSize() const {
  int p = QFontInfo(d_->font).pointSize();
  return p > 0 ? static_cast<unsigned long>(p) : 0;
}

double IFont::avgCharWidth() const { return IPrivate::characterBox(d_->font).width(); }

double IFont::maxCharHeight() const { return IPrivate::characterBox(d_->font).height(); }

// The average width is weighted by letter frequency. The 27 weights add up to 1000, so a font
// whose characters all advance 8 pixels gives exactly 8.
QSizeF IPrivate::characterBox(const QFont& font) {
  // Weights per thousand letters of text: a to z, then the space.
  static const int weights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6,  35, 20, 56,
                                  56, 17, 4,  49, 56,  71, 31, 10, 18, 3,  18, 2,  166};
  QFontMetricsF fm(font);
  double sum = 0;
  for (int i = 0; i < 27; ++i) sum += weights[i] * fm.horizontalAdvance(QChar(i < 26 ? 'a' + i : ' '));
  return QSizeF(sum / 1000.0, QFontMetrics(font).height());
}

QFont IPrivate::programFont() {
  static constexpr int layoutBoxHeight = 16;
  static constexpr int smallest = 6, largest = 48;
  QFont font(QStringLiteral("Liberation Sans"));
  // Changes the captured font as a side effect; the size must be set again after the last
  // measurement.
  auto lineAt = [&](int px) {
    font.setPixelSize(px);
    return QFontMetrics(font).height();
  };
  // The largest size whose line is no higher than the layouts' box. A line
  // grows with the size, so the size is guessed from one measured line and
  // the guess moved to the edge: every size measured loads a font, which
  // costs a starting program more than anything else it does before its
  // first window.
  const int measured = lineAt(layoutBoxHeight);
  // If the line at 16 pixels is 18 high, the guess is 256 / 18 = 14. The two loops then step down
  // while the line is too high and up while the next size still fits.
  int best = measured > 0 ? layoutBoxHeight * layoutBoxHeight / measured : smallest;
  best = std::clamp(best, smallest, largest);
  while (best > smallest && lineAt(best) > layoutBoxHeight) --best;
  while (best < largest && lineAt(best + 1) <= layoutBoxHeight) ++best;
  // The last size tried was usually best + 1, the one that did not fit.
  font.setPixelSize(best);
  return font;
}

// ---- The public fonts


namespace {
// Compares the whole style name, so "Medium" counts as regular but "Medium Italic" does not.
bool isRegularStyle(const QString& style) {
  static const char* const regular[] = {"", "Regular", "Normal", "Book", "Roman", "Medium"};
  for (const char* r : regular)
    if (style.compare(QLatin1String(r), Qt::CaseInsensitive) == 0) return true;
  return false;
}

IString is(const QString& s) { return IString(s.toUtf8().constData()); }

// The system's own faces, with or without a weight and slant after them.
const char* const systemFaces[] = {"Helv",  "Helvetica",   "Tms Rmn",    "Times New Roman",    "Times Roman",
                                   "Times", "Courier",     "Courier New", "System Proportional", "System Monospaced",
                                   "Arial", "Swiss",       "Roman"};
}  // namespace

void IFontDatabase::displayResolution(long& x, long& y) {
  x = y = 96;
  if (QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr) {
    x = std::lround(s->logicalDotsPerInchX());
    y = std::lround(s->logicalDotsPerInchY());
  }
}

std::vector<IFontInfo> IFontDatabase::publicFonts() {
  std::vector<IFontInfo> fonts;
  if (!qGuiApp) return fonts;
  long xRes, yRes;
  displayResolution(xRes, yRes);
  for (const QString& family : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(family)) continue;
    for (const QString& style : QFontDatabase::styles(family)) {
      IFontInfo f;
      f.family = is(family);
      f.style = is(style);
      f.faceName = isRegularStyle(style) ? f.family : f.family + " " + f.style;
      // A scalable face gets a single entry whose point size and resolutions stay 0; other faces
      // get one entry for each size below.
      if (QFontDatabase::isSmoothlyScalable(family, style)) {
        f.outline = true;
        f.match = static_cast<long>(fonts.size()) + 1;
        fonts.push_back(f);
        continue;
      }
      f.xDeviceResolution = xRes;
      f.yDeviceResolution = yRes;
      for (int points : QFontDatabase::pointSizes(family, style)) {
        // Tenths of a point: 12 points are stored as 120.
        f.nominalPointSize = points * 10L;
        // Taken before the entry is added, so it equals the entry's 1-based position in the list.
        f.match = static_cast<long>(fonts.size()) + 1;
        fonts.push_back(f);
      }
    }
  }
  return fonts;
}

unsigned long IFontDatabase::generation() {
  static std::mutex mutex;
  static std::string seen;
  static unsigned long number = 0;
  std::string now;
  for (const IFontInfo& f : publicFonts())
    now += f.faceName.std() + '\t' + std::to_string(f.nominalPointSize) + '\n';
  std::lock_guard<std::mutex> lock(mutex);
  // The first call always counts as a change, even with an empty list, so the result is at least 1
  // and a caller can start from 0.
  if (number == 0 || now != seen) {
    ++number;
    seen = std::move(now);
  }
  return number;
}

// Writes family and style whatever the result. An installed font wins over the table of system
// faces, and the first match in list order is taken.
bool IFontDatabase::resolveFace(const IString& faceName, IString& family, IString& style) {
  for (const IFontInfo& f : publicFonts()) {
    if (IText::compareNoCase(f.faceName.std(), faceName.std()) == 0 || IText::compareNoCase(f.family.std(), faceName.std()) == 0) {
      family = f.family;
      bool byFace = IText::compareNoCase(f.faceName.std(), faceName.std()) == 0;
      // A name that matched just the family asks for no style, even if the entry found happens to
      // be a bold one, so style ends up empty.
      QString installed = byFace ? QString::fromUtf8(f.style.c_str()) : QString();
      bool b = installed.contains("Bold", Qt::CaseInsensitive);
      bool i = installed.contains("Italic", Qt::CaseInsensitive) || installed.contains("Oblique", Qt::CaseInsensitive);
      style = b && i ? "Bold Italic" : b ? "Bold" : i ? "Italic" : "";
      return true;
    }
  }
  QString face = QString::fromUtf8(faceName.c_str()).simplified();
  QStringList words = face.split(' ', Qt::SkipEmptyParts);
  bool bold = false, italic = false;
  // Strips style words from the end until another word appears: "Helv Bold Italic" leaves "Helv"
  // with both flags set.
  while (!words.isEmpty()) {
    const QString& last = words.last();
    if (last.compare("Bold", Qt::CaseInsensitive) == 0) bold = true;
    else if (last.compare("Italic", Qt::CaseInsensitive) == 0 || last.compare("Oblique", Qt::CaseInsensitive) == 0)
      italic = true;
    else break;
    words.removeLast();
  }
  QString base = words.join(' ');
  for (const char* known : systemFaces) {
    if (base.compare(QLatin1String(known), Qt::CaseInsensitive) != 0) continue;
    // Receives the full face name with its style words, while the table was searched with the
    // stripped one.
    family = IPageSurface::familyFor(faceName);
    style = bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "";
    return true;
  }
  family = qGuiApp ? is(QGuiApplication::font().family()) : IString();
  style = IString();
  return false;
}

IWindow& IWindow::setFont(const IFont& font) {
  if (!widget_) return *this;
  // An entry field's line, and with it its frame, follows the font.
  const QRect designed = IPrivate::designedGeometry(widget_);
  widget_->setFont(font.d_->font);
  // The designed geometry was taken before the font changed; the geometry to show is worked out
  // from it under the new font, and the widget is moved only if the result differs.
  const QRect shown = IPrivate::shownGeometry(widget_, designed);
  if (shown != widget_->geometry()) widget_->setGeometry(shown);
  return *this;
}
