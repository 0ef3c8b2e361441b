// Job properties of the print queues: how a queue prints the jobs it is given
// (the paper, the page's orientation, both sides of the sheet), and the dialog in which the
// user edits them for one queue. The properties are held for the running
// program, per queue.
#pragma once
#include "iframe.h"
#include "ihandler.h"
#include "iprinter.h"

class ICheckBox;
class IEntryField;
class IComboBox;
class IPushButton;
class IRadioButton;

struct IJobProperties {
  bool landscape = false;
  bool duplex = false;
  IString form;   // the paper by its form name; empty: the queue's default
  int copies = 1;
  bool operator==(const IJobProperties&) const = default;
};

namespace IPrintQueues {
// The queue's properties: its defaults until they are changed.
IJobProperties jobProperties(const IPrintQueue& queue);
void setJobProperties(const IPrintQueue& queue, const IJobProperties& properties);
}  // namespace IPrintQueues

// "Job Properties" of one queue; modal result 1 for OK, 2 for Cancel.
class IJobPropertiesDialog : public IFrameWindow, public ICommandHandler {
public:
  IJobPropertiesDialog(IWindow* owner, const IPrintQueue& queue, const IJobProperties& start);
  // The properties as the controls show them now.
  IJobProperties properties() const;

  IComboBox* paperBox;
  IRadioButton* portraitButton;
  IRadioButton* landscapeButton;
  ICheckBox* duplexBox;
  IEntryField* copiesField;   // null where the queue prints one copy only
  IPushButton* okButton;
  IPushButton* cancelButton;

protected:
  int command(ICommandEvent& event) override;

private:
  std::vector<IString> forms_;   // the queue's forms, in the paper box's order
  IString startForm_;            // the form the dialog started with; empty: the default paper
  unsigned long shownPaper_ = 0; // the row shown at the start
};

// Runs the dialog for the queue; after OK the queue's properties are the ones
// chosen: true. Cancel leaves them: false.
bool IEditJobProperties(IWindow* owner, const IPrintQueue& queue);
