/*
 * Holds a Qt font and reports the font it resolves to on this machine, so the name and size read
 * back can differ from those asked for.
 */
#include "ifont.h"
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

struct IFont::Data {
  QFont font;
};

IFont::IFont() : d_(std::make_unique<Data>()) {
  // QGuiApplication::font() needs the application object.
  if (qGuiApp) d_->font = QGuiApplication::font();
}

IFont::IFont(const char* faceName, unsigned long pointSize) : d_(std::make_unique<Data>()) {
  // A size of 0 becomes -1, which leaves the size to Qt.
  d_->font = QFont(QString::fromUtf8(faceName ? faceName : ""), pointSize > 0 ? int(pointSize) : -1);
}

IFont::~IFont() = default;

IString IFont::name() const { return IString(QFontInfo(d_->font).family().toUtf8().constData()); }

unsigned long IFont::pointSize() const {
  int p = QFontInfo(d_->font).pointSize();
  return p > 0 ? static_cast<unsigned long>(p) : 0;
}

double IFont::avgCharWidth() const { return QFontMetricsF(d_->font).averageCharWidth(); }

double IFont::maxCharHeight() const { return QFontMetricsF(d_->font).height(); }
