/*
 * Asks for a font through Qt's modal dialog, or through the responder function when one is set.
 * Either way the answer lands in copies of the face and size, which go back to the caller only
 * after an OK.
 */
#include "ifontdialog.h"

#include <QApplication>
#include <QFontDialog>
#include <functional>
#include "ifont.h"
#include "iprivate.h"
#include "iwindow.h"

namespace IPrivate {
// Set by the test interface: answers the dialog without showing it.
std::function<bool(IString&, unsigned long&)> fontDialogResponder;
}

bool IFontDialog::choose(IWindow* owner, IString& faceName, unsigned long& pointSize) {
  IString face = faceName;
  unsigned long size = pointSize;
  bool ok = false;
  if (IPrivate::fontDialogResponder) {
    ok = IPrivate::fontDialogResponder(face, size);
  } else {
    QFont preset = QApplication::font();
    IString family, style;
    if (!faceName.isEmpty() && IFontDatabase::resolveFace(faceName, family, style))
      preset.setFamily(QString::fromStdString(family.std()));
    if (pointSize > 0) preset.setPointSize(static_cast<int>(pointSize));
    QFont chosen = QFontDialog::getFont(&ok, preset, owner ? owner->widget() : nullptr);
    if (ok) {
      face = IString(chosen.family().toStdString());
      // A font sized in pixels reports a point size of -1, so the caller's size is kept then.
      size = chosen.pointSize() > 0 ? static_cast<unsigned long>(chosen.pointSize()) : pointSize;
    }
  }
  if (!ok) return false;
  faceName = face;
  pointSize = size;
  return true;
}
