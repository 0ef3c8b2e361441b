#include "ijobprops.h"

#include <QWidget>
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include "ibuttons.h"
#include "icontrol.h"
#include "imcanvas.h"

namespace {

std::mutex& PropertiesLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, IJobProperties>& Held() {
  static std::map<std::string, IJobProperties> held;
  return held;
}

constexpr unsigned long kOk = 1, kCancel = 2;
constexpr unsigned long kPortrait = 101, kLandscape = 102, kDuplex = 103, kQueueText = 104, kOrientationText = 105;

IStaticText* Text(unsigned long id, IWindow* parent, const IString& text) {
  auto* t = new IStaticText(id, parent, parent);
  t->setText(text);
  t->setMinimumSize(t->textExtent(text) + ISize(8, 6));
  t->setAutoDeleteObject(true);
  return t;
}

template <class Button>
Button* Labelled(Button* button, const IString& text) {
  button->setText(text);
  button->setMinimumSize(button->textExtent(text) + ISize(32, 10));
  button->setAutoDeleteObject(true);
  return button;
}

}  // namespace

IJobProperties IPrintQueues::jobProperties(const IPrintQueue& queue) {
  std::lock_guard<std::mutex> hold(PropertiesLock());
  auto at = Held().find(queue.name.std());
  return at == Held().end() ? IJobProperties() : at->second;
}

void IPrintQueues::setJobProperties(const IPrintQueue& queue, const IJobProperties& properties) {
  std::lock_guard<std::mutex> hold(PropertiesLock());
  Held()[queue.name.std()] = properties;
}

IJobPropertiesDialog::IJobPropertiesDialog(IWindow* owner, const IPrintQueue& queue, const IJobProperties& start)
    : IFrameWindow(0, IWindow::desktopWindow(), owner, IRectangle(), IFrameWindow::defaultStyle(), "Job Properties") {
  ICommandHandler::handleEventsFor(this);
  auto* canvas = new IMultiCellCanvas(IFrameWindow::clientId, this, this);
  canvas->setAutoDeleteObject(true);
  const IString name = queue.description.length() ? queue.description : queue.name;
  canvas->addToCell(Text(kQueueText, canvas, IString("Printer: ") + name), 2, 2, 3);
  canvas->addToCell(Text(kOrientationText, canvas, "Orientation:"), 2, 4);
  portraitButton = Labelled(new IRadioButton(kPortrait, canvas, canvas, IRectangle(),
                                             IRadioButton::defaultStyle() | IWindow::group | IWindow::tabStop),
                            "~Portrait");
  landscapeButton = Labelled(new IRadioButton(kLandscape, canvas, canvas), "~Landscape");
  canvas->addToCell(portraitButton, 3, 4);
  canvas->addToCell(landscapeButton, 3, 5);
  duplexBox = Labelled(new ICheckBox(kDuplex, canvas, canvas), "Print on ~both sides");
  canvas->addToCell(duplexBox, 3, 7);
  okButton = Labelled(new IPushButton(kOk, canvas, canvas, IRectangle(),
                                      IPushButton::defaultStyle() | IPushButton::defaultButton),
                      "~OK");
  cancelButton = Labelled(new IPushButton(kCancel, canvas, canvas), "~Cancel");
  canvas->addToCell(okButton, 2, 9);
  canvas->addToCell(cancelButton, 3, 9);
  (start.landscape ? landscapeButton : portraitButton)->select();
  duplexBox->select(start.duplex);
  setClient(canvas);
  // The frame fits the canvas: its size less the client's is its border.
  // Room for the cells as the controls need them, and the frame fitted to it.
  constexpr long margin = 8, gap = 4;
  auto w = [](IWindow* c) { return c->minimumSize().width(); };
  auto h = [](IWindow* c) { return c->minimumSize().height(); };
  IWindow* queueText = canvas->windowInCell(2, 2);
  IWindow* orientationText = canvas->windowInCell(2, 4);
  const long labels = std::max(w(orientationText), w(okButton));
  const long choices = std::max({w(portraitButton), w(landscapeButton), w(duplexBox), w(cancelButton)});
  canvas->setMinimumSize(ISize(std::max(w(queueText), labels + choices) + 3 * margin,
                               h(queueText) + h(portraitButton) + h(landscapeButton) + h(duplexBox) + h(okButton) +
                                   6 * gap + 2 * margin));
  canvas->sizeTo(canvas->minimumSize());
  widget()->adjustSize();
  const ISize screen = IWindow::screenSize();
  moveTo(IPoint((screen.width() - size().width()) / 2, (screen.height() - size().height()) / 2));
  show();
}

IJobProperties IJobPropertiesDialog::properties() const {
  IJobProperties p;
  p.landscape = landscapeButton->isSelected();
  p.duplex = duplexBox->isSelected();
  return p;
}

int IJobPropertiesDialog::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case kOk: dismiss(kOk); return 1;
    case kCancel: dismiss(kCancel); return 1;
    default: return 0;
  }
}

bool IEditJobProperties(IWindow* owner, const IPrintQueue& queue) {
  IJobPropertiesDialog dialog(owner, queue, IPrintQueues::jobProperties(queue));
  if (dialog.showModally() != kOk) return false;
  IPrintQueues::setJobProperties(queue, dialog.properties());
  return true;
}
