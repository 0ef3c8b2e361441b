// The simple controls of item views: texts and headings, entry fields with a
// heading, display fields, check boxes (plain, advanced, print), radio
// buttons, push buttons that run function options, group and section boxes.
// Each deletes itself with its window; what it made beside itself (headings)
// is a sibling window that goes with the same parent.
#pragma once
#include "controls.h"
#include "function.h"
#include "igroupbox.h"
#include "klvframe.h"

class AGeneralItemView;
class AControlDefSubItem;
class KLVRecView;

class KLVHeadingText : public IStaticText, public KLVControl {
public:
  KLVHeadingText(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                 const IStaticText::Style& style, int autoDelete);
  IWindow* controlWindow() override { return this; }

  // The size of a text in a window's font; replaceable so that layouts can be
  // checked against fixed metrics.
  static ISize (*measureText)(IWindow* window, const KLVString& text);
};

class KLVGroupBoxControl : public IGroupBox, public KLVControl {
public:
  KLVGroupBoxControl(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                     const IGroupBox::Style& style);
  IWindow* controlWindow() override { return this; }
};

class KLVSectionBoxControl : public KLVGroupBoxControl {
public:
  using KLVGroupBoxControl::KLVGroupBoxControl;
};

class KLVPushButton : public IPushButton, public KLVControl {
public:
  KLVPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                const IPushButton::Style& style);
  IWindow* controlWindow() override { return this; }
};

class KLVRadioButton : public IRadioButton, public KLVControl {
public:
  KLVRadioButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                 const IRadioButton::Style& style, int notifyFlag);
  IWindow* controlWindow() override { return this; }
};

// The check box of the print choice: which report part it switches.
class KLVPrintCheckBox : public KLVCheckBox {
public:
  using KLVCheckBox::KLVCheckBox;
  int32_t itemType = 0;
  int32_t additionalInfo = 0;
  int32_t specialControlId = 0;
  int32_t itemNum = 0;
};

// A check box that stands for something of the whole record rather than a
// field: kind 1 the default sub-record of its array, 2 a linked calendar
// event, 3 the reminder thread.
class KLVAdvancedCheckBox : public KLVCheckBox, public ISelectHandler {
public:
  enum : uint8_t { defaultItemKind = 1, showOnCalendarKind = 2, showRemindersKind = 3 };
  KLVAdvancedCheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                      const ICheckBox::Style& style, int notifyFlag);

  int setGeneralValue(void* record, int fieldType) override;
  int getGeneralValue(void* record, int fieldType) override;
  int hasGeneralValueChanged(void* record, int fieldType) override;

  uint8_t kind = 0;

protected:
  bool selected(IControlEvent& event) override;
};

class KLVEntryFieldWithHeading : public KLVEntryField {
public:
  KLVEntryFieldWithHeading(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                           const IEntryField::Style& style, unsigned long labelId, unsigned int fieldType,
                           int notifyFlag, int limit, int hasHeading);
  // Re-makes the heading left of the field; an empty text hides it. 0.
  int setHeading(KLVString text);

  unsigned int headingFieldType;
  KLVHeadingText* heading = nullptr;   // goes with its window
  int hasHeading;
};

// Read-only text of a control definition, with an optional heading left of it.
class KLVDisplayField : public KLVHeadingText {
public:
  // id: the field's window id; a heading takes the next number and advances it.
  KLVDisplayField(unsigned long& id, IWindow* parent, IWindow* owner, AControlDefSubItem* definition,
                  const IRectangle& rect, const IStaticText::Style& style);
  int getHeadingWidth(KLVString text, int addBlank);
  // The whole record (field type 0): the data-string display shows what it relates to.
  int setGeneralValue(void* record, int fieldType) override;

  KLVFunctionOptions functionOptions{1, 0, 0, 0, 0, 0, 0, 0};
  KLVInt options{0, 32, 1, 0};
  KLVInt additionalInfo1{0, 32, 1, 0};
  KLVInt additionalInfo2{0, 32, 1, 0};
  KLVInt specialControlId{0, 32, 1, 0};
  KLVHeadingText* heading = nullptr;   // goes with its window
};

// Runs the function options of a push button for its view.
class KLVUserButtonCommand : public ICommandHandler {
public:
  KLVUserButtonCommand(IWindow* button, KLVRecView* view, KLVControl* control, int optionWord);

  KLVFunctionOptions functionOptions{1, 0, 0, 0, 0, 0, 0, 0};
  KLVRecView* view;
  int optionWord;

protected:
  int command(ICommandEvent& event) override;

private:
  IWindow* button_;
  KLVControl* control_;
};

class KLVUserPushButton : public KLVPushButton {
public:
  KLVUserPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                    const IPushButton::Style& style, AGeneralItemView* view, int optionWord);
  KLVUserButtonCommand handler;
};

class KLVUserGraphicPushButton : public KLVGraphicPushButton {
public:
  KLVUserGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner, unsigned long bitmapId,
                           const IRectangle& rect, const IGraphicPushButton::Style& style, AGeneralItemView* view,
                           int optionWord);
  KLVUserGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IBitmapHandle& bitmap,
                           const IRectangle& rect, const IGraphicPushButton::Style& style, AGeneralItemView* view,
                           int optionWord);
  KLVUserButtonCommand handler;
};

// n design units scaled to the screen, horizontally or vertically.
int KLVScaledH(unsigned long n);
int KLVScaledV(unsigned long n);
