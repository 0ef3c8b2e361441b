/*
 * Asks for the name of a file to save, through Qt's dialog or, when one is set, through the
 * responder, and changes the caller's path only when a name was chosen.
 */
#include "ifiledlg.h"

#include <QFileDialog>
#include <functional>
#include "iprivate.h"
#include "iwindow.h"

namespace IPrivate {
// Set by the test interface: answers the dialog without showing it.
std::function<bool(const IString&, IString&)> fileDialogResponder;
}

bool IFileDialog::askSaveFileName(IWindow* owner, const IString& title, const IString& filter, IString& path) {
  if (IPrivate::fileDialogResponder) {
    // The responder gets a copy, so path stays as it was on a refusal.
    IString chosen = path;
    if (!IPrivate::fileDialogResponder(title, chosen) || chosen.isEmpty()) return false;
    path = chosen;
    return true;
  }
  const QString chosen = QFileDialog::getSaveFileName(
      owner ? owner->widget() : nullptr, QString::fromStdString(title.std()), QString::fromStdString(path.std()),
      QString::fromStdString(filter.std()), nullptr, QFileDialog::DontConfirmOverwrite);
  if (chosen.isEmpty()) return false;
  path = IString(chosen.toStdString());
  return true;
}
