// IMessageBox: a modal message box. Callable from any thread: the box is shown on
// the main thread and the calling thread waits for the answer.
#pragma once
#include "istring.h"

class IWindow;

// Buttons, icon, default button and modality of a message box, combined with |.
class IMessageBoxStyle {
public:
  constexpr IMessageBoxStyle() = default;
  constexpr explicit IMessageBoxStyle(unsigned long bits) : bits_(bits) {}
  constexpr unsigned long asUnsignedLong() const { return bits_; }
  friend constexpr IMessageBoxStyle operator|(IMessageBoxStyle a, IMessageBoxStyle b) { return IMessageBoxStyle(a.bits_ | b.bits_); }
  friend constexpr bool operator==(IMessageBoxStyle a, IMessageBoxStyle b) { return a.bits_ == b.bits_; }
  constexpr bool has(IMessageBoxStyle s) const { return (bits_ & s.bits_) == s.bits_ && s.bits_; }
private:
  unsigned long bits_ = 0;
};


class IMessageBox {
public:
  // The window system's values of the pressed button.
  enum Response { unknown = 0, ok = 1, cancel = 2, abort = 3, retry = 4, ignore = 5, yes = 6, no = 7, enter = 9 };

  using Style = IMessageBoxStyle;

  // Buttons (one of them).
  static constexpr Style okButton{0x0000};
  static constexpr Style okCancelButton{0x0001};
  static constexpr Style retryCancelButton{0x0002};
  static constexpr Style abortRetryIgnoreButton{0x0003};
  static constexpr Style yesNoButton{0x0004};
  static constexpr Style yesNoCancelButton{0x0005};
  static constexpr Style cancelButton{0x0006};
  static constexpr Style enterButton{0x0007};
  static constexpr unsigned long buttonMask = 0x000F;
  // Icons (one of them).
  static constexpr Style noIcon{0x0000};
  static constexpr Style queryIcon{0x0010};
  static constexpr Style warningIcon{0x0020};
  static constexpr Style informationIcon{0x0030};
  static constexpr Style errorIcon{0x0040};
  static constexpr unsigned long iconMask = 0x00F0;
  // Default button.
  static constexpr Style defButton1{0x0000};
  static constexpr Style defButton2{0x0100};
  static constexpr Style defButton3{0x0200};
  static constexpr unsigned long defButtonMask = 0x0F00;
  // Modality and frame.
  static constexpr Style applicationModal{0x0000};
  static constexpr Style systemModal{0x1000};
  static constexpr Style moveable{0x4000};

  explicit IMessageBox(IWindow* owner);
  IMessageBox& setTitle(const IString& title);
  Response show(const IString& text, Style style, unsigned long helpId = 0);

  // The button a box of this style answers when dismissed without a choice.
  static Response defaultResponse(Style style);

private:
  IWindow* owner_;
  IString title_;
};
