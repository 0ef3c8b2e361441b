// IEntryField: a single-line entry field, made new or wrapping the entry field
// of a dialog template by id. Positions in its text count characters from 0.
#pragma once
#include <vector>
#include "icontrol.h"

// A range of positions [lower, upper).
struct IRange {
  long lower = 0;
  long upper = 0;
  constexpr IRange() = default;
  constexpr IRange(long lower, long upper) : lower(lower), upper(upper) {}
  constexpr long length() const { return upper - lower; }
};

class IEntryField : public IControl {
public:
  static constexpr Style leftAlign{0x0000};
  static constexpr Style centerAlign{0x0001};
  static constexpr Style rightAlign{0x0002};
  static constexpr Style readOnly{0x0040};
  static constexpr Style unreadable{0x0080};
  static Style defaultStyle() { return visible | tabStop; }
  enum Alignment { left, center, right };
  static constexpr long largestPosition = 32767;

  IEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
              const Style& style = defaultStyle());
  // The entry field with this id among the windows of parent (IInvalidParameter
  // when there is none, or it is no entry field).
  IEntryField(unsigned long id, IWindow* parent);

  IEntryField& setLimit(unsigned long characters);
  unsigned long limit() const;
  IEntryField& setAlignment(Alignment a);
  Alignment alignment() const;
  bool isReadOnly() const;
  // The field is made for values of one fixed form (a date, a time, an
  // amount): it is at least wide enough, in its font, for the widest of these
  // texts, now and when its font changes, growing to the right.
  IEntryField& fitValuesLike(const std::vector<IString>& widest);

  IEntryField& selectRange(const IRange& range);   // clipped to the text
  IRange selectedRange() const;                     // empty at the cursor when nothing is selected
  bool hasSelectedText() const;
  long cursorPosition() const;
  IEntryField& setCursorPosition(long position);

  static IEntryField* wrap(QWidget* existing);

protected:
  explicit IEntryField(QWidget* existing) : IControl(existing) {}
};
