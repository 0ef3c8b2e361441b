// The application's style: the desktop style as it is, except that the
// default button is marked by a frame of its own, so that it never looks like
// the button with the focus (which the style marks itself).
#include "iprivate.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionButton>

namespace {
class DefaultButtonStyle : public QProxyStyle {
public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != PE_PanelButtonCommand || !button || !(button->features & QStyleOptionButton::DefaultButton))
      return QProxyStyle::drawPrimitive(element, option, painter, widget);
    QStyleOptionButton plain(*button);
    plain.features &= ~QStyleOptionButton::DefaultButton;
    QProxyStyle::drawPrimitive(element, &plain, painter, widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(option->palette.color(QPalette::WindowText), 2));
    painter->setBrush(Qt::NoBrush);
    // Inside the style's own outline, which shows the focus.
    painter->drawRect(QRectF(option->rect).adjusted(3, 3, -3, -3));
    painter->restore();
  }
};
}  // namespace

namespace IPrivate {
void useProgramStyle() { QApplication::setStyle(new DefaultButtonStyle); }
}  // namespace IPrivate
