/*
 * Holds the job properties of each queue for the running program and builds the dialog that edits
 * them. IEditJobProperties takes the held properties, or defaults, into a dialog, runs it modally
 * and stores what the controls show only after OK. The held map is shared and read or written
 * under its lock; the dialog itself works on copies.
 */
#include "ijobprops.h"

#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include "ibuttons.h"
#include "icontrol.h"
#include "ientryfd.h"
#include "ilistctl.h"
#include "imcanvas.h"

namespace {

std::mutex& PropertiesLock() {
  static std::mutex lock;
  return lock;
}

// Keyed by queue name, so two IPrintQueue values with one name share their properties.
// PropertiesLock must be held while the map is used.
std::map<std::string, IJobProperties>& Held() {
  static std::map<std::string, IJobProperties> held;
  return held;
}

// These two serve both as the push buttons' command ids and as the dialog's modal results.
constexpr unsigned long kOk = 1, kCancel = 2;
constexpr unsigned long kPortrait = 101, kLandscape = 102, kDuplex = 103, kQueueText = 104, kOrientationText = 105,
                        kPaper = 106, kPaperText = 107, kCopies = 108, kCopiesText = 109;

IStaticText* Text(unsigned long id, IWindow* parent, const IString& text) {
  auto* t = new IStaticText(id, parent, parent);
  t->setText(text);
  // The text's extent plus a little room; the constructor later adds up these minimum sizes to
  // size the canvas.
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
  // Uses find and not the index operator, so that asking about a queue does not enter it in the
  // map.
  auto at = Held().find(queue.name.std());
  return at == Held().end() ? IJobProperties() : at->second;
}

void IPrintQueues::setJobProperties(const IPrintQueue& queue, const IJobProperties& properties) {
  std::lock_guard<std::mutex> hold(PropertiesLock());
  Held()[queue.name.std()] = properties;
}

// Builds the controls, selects the rows and buttons that match start, then works out the canvas
// size from the controls' minimum sizes and shows the frame centred. The queue is used only during
// construction; properties() later reads the controls, forms_, startForm_ and shownPaper_.
IJobPropertiesDialog::IJobPropertiesDialog(IWindow* owner, const IPrintQueue& queue, const IJobProperties& start)
    : IFrameWindow(0, IWindow::desktopWindow(), owner, IRectangle(), IFrameWindow::defaultStyle(), "Job Properties") {
  ICommandHandler::handleEventsFor(this);
  auto* canvas = new IMultiCellCanvas(IFrameWindow::clientId, this, this);
  canvas->setAutoDeleteObject(true);
  const IString name = queue.description.length() ? queue.description : queue.name;
  // Column 1 and row 1 are the canvas's margin, columns and rows 3 the gap between label and control.
  canvas->addToCell(Text(kQueueText, canvas, IString("Printer: ") + name), 2, 2, 3);
  canvas->addToCell(Text(kPaperText, canvas, "Paper size:"), 2, 4);
  paperBox = new IComboBox(kPaper, canvas, canvas, IRectangle(),
                           IComboBox::visible | IComboBox::tabStop | IComboBox::readOnlyDropDownType);
  paperBox->setAutoDeleteObject(true);
  // A row of the paper box is an index into forms_, so the box must be filled in this order and
  // not sorted.
  forms_ = IPrintQueues::forms(queue);
  long paperWidth = 0;
  for (const IString& form : forms_) {
    const IString shown = IPrintQueues::formDisplayName(queue, form);
    paperBox->addAsLast(shown);
    paperWidth = std::max(paperWidth, paperBox->textExtent(shown).width());
  }
  // Room for the widest paper name plus 48 pixels for the rest of the box.
  paperBox->setMinimumSize(ISize(paperWidth + 48, paperBox->minimumSize().height()));
  canvas->addToCell(paperBox, 4, 4);
  canvas->addToCell(Text(kOrientationText, canvas, "Orientation:"), 2, 6);
  portraitButton = Labelled(new IRadioButton(kPortrait, canvas, canvas, IRectangle(),
                                             IRadioButton::defaultStyle() | IWindow::group | IWindow::tabStop),
                            "~Portrait");
  landscapeButton = Labelled(new IRadioButton(kLandscape, canvas, canvas), "~Landscape");
  canvas->addToCell(portraitButton, 4, 6);
  canvas->addToCell(landscapeButton, 4, 7);
  duplexBox = Labelled(new ICheckBox(kDuplex, canvas, canvas), "Print on ~both sides");
  canvas->addToCell(duplexBox, 4, 9);
  // Stays null for a queue without copies; the size calculation below and properties() test for
  // it.
  copiesField = nullptr;
  IWindow* copiesText = nullptr;
  if (IPrintQueues::supportsCopies(queue)) {
    copiesText = Text(kCopiesText, canvas, "Copies:");
    canvas->addToCell(copiesText, 2, 13);
    copiesField = new IEntryField(kCopies, canvas, canvas);
    copiesField->setAutoDeleteObject(true);
    copiesField->setLimit(3);
    copiesField->fitValuesLike({"999"});
    // A held count below 1 is shown as 1.
    copiesField->setText(IString(std::to_string(std::max(1, start.copies))));
    canvas->addToCell(copiesField, 4, 13);
  }
  okButton = Labelled(new IPushButton(kOk, canvas, canvas, IRectangle(),
                                      IPushButton::defaultStyle() | IPushButton::defaultButton),
                      "~OK");
  cancelButton = Labelled(new IPushButton(kCancel, canvas, canvas), "~Cancel");
  const unsigned long buttons = 15;
  canvas->addToCell(okButton, 2, buttons);
  canvas->addToCell(cancelButton, 4, buttons);
  // The paper shown: the one chosen before, else the queue's default paper,
  // which stays the default (not a chosen form) while it is left as it is.
  long defaultWidth = 0, defaultHeight = 0;
  IPrintQueues::pageSize(queue, IString(), defaultWidth, defaultHeight);
  unsigned long chosen = 0;
  for (size_t i = 0; i < forms_.size(); ++i) {
    long width = 0, height = 0;
    IPrintQueues::pageSize(queue, forms_[i], width, height);
    // A form chosen before is found by its name. Without one, the first form with the default
    // paper's size is taken, because the default is known here only by its measurements. If
    // nothing matches, row 0 stays chosen.
    if (start.form.length() ? forms_[i] == start.form : width == defaultWidth && height == defaultHeight) {
      chosen = static_cast<unsigned long>(i);
      break;
    }
  }
  if (!forms_.empty()) paperBox->select(chosen);
  // The form as given and the row first shown are both kept, so that properties() can tell an
  // untouched default from a choice.
  startForm_ = start.form;
  shownPaper_ = chosen;
  (start.landscape ? landscapeButton : portraitButton)->select();
  duplexBox->select(start.duplex);
  setClient(canvas);
  // Margins around the cells and gaps between them; the frame fits the canvas.
  constexpr long margin = 12, gap = 8, rowGap = 6;
  for (unsigned long edge : {1ul, 5ul}) canvas->setColumnWidth(edge, margin);
  canvas->setColumnWidth(3, gap);
  for (unsigned long edge : {1ul, 16ul}) canvas->setRowHeight(edge, margin);
  for (unsigned long row : {3ul, 5ul, 8ul, 10ul, 14ul}) canvas->setRowHeight(row, rowGap);
  auto w = [](IWindow* c) { return c->minimumSize().width(); };
  auto h = [](IWindow* c) { return c->minimumSize().height(); };
  IWindow* queueText = canvas->windowInCell(2, 2);
  IWindow* paperText = canvas->windowInCell(2, 4);
  IWindow* orientationText = canvas->windowInCell(2, 6);
  // The OK button counts among the labels and Cancel among the choices because they stand in
  // columns 2 and 4.
  const long labels = std::max({w(paperText), w(orientationText), w(okButton), copiesText ? w(copiesText) : 0L});
  const long choices = std::max({w(paperBox), w(portraitButton), w(landscapeButton), w(duplexBox), w(cancelButton),
                                 copiesField ? w(copiesField) : 0L});
  // The queue's text spans columns 2 to 4, so it competes with the width of all three. With labels
  // 80, choices 150 and a text of 300, the width is max(300, 80 + 8 + 150) + 24 = 324. The five
  // row gaps are rows 3, 5, 8, 10 and 14.
  canvas->setMinimumSize(ISize(std::max(w(queueText), labels + gap + choices) + 2 * margin,
                               h(queueText) + h(paperBox) + h(portraitButton) + h(landscapeButton) + h(duplexBox) +
                                   (copiesField ? std::max(h(copiesField), h(copiesText)) + rowGap : 0) +
                                   h(okButton) + 5 * rowGap + 2 * margin));
  canvas->sizeTo(canvas->minimumSize());
  // The frame must have its final size before it is centred below.
  widget()->adjustSize();
  const ISize screen = IWindow::screenSize();
  moveTo(IPoint((screen.width() - size().width()) / 2, (screen.height() - size().height()) / 2));
  show();
}

IJobProperties IJobPropertiesDialog::properties() const {
  IJobProperties p;
  p.landscape = landscapeButton->isSelected();
  p.duplex = duplexBox->isSelected();
  if (copiesField) {
    // What is not a number of 1 to 999 prints one copy.
    const std::string text = copiesField->text().std();
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character that is no digit: "12 " gives 12, while "abc" leaves end
    // at the start and gives 1, as do "0" and an empty field.
    p.copies = end != text.c_str() && n >= 1 && n <= 999 ? static_cast<int>(n) : 1;
  }
  const unsigned long paper = paperBox->selection();
  p.form = startForm_;
  // With no form at the start and row 3 shown, leaving or returning to row 3 keeps the form empty,
  // so the job follows the queue's default; row 0 gives forms_[0]. With a form at the start, the
  // selected row's form is taken. The range check keeps an empty list from being indexed.
  if (paper < forms_.size() && (paper != shownPaper_ || startForm_.length())) p.form = forms_[paper];
  return p;
}

// Returns 1 for a command dealt with here and 0 for one left to others.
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
  // Read while the dialog still exists, since properties() asks its controls.
  IPrintQueues::setJobProperties(queue, dialog.properties());
  return true;
}
