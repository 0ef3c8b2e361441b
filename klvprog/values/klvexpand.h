// Template expansion: directives in braces take the next values of an argument
// list and format them (texts, amounts, dates, integers) with case conversion,
// justification in a field, padding and number formats.
//
//   {AS} text   {AM} amount   {AD} date code   {AI} {AU} {AINT8} ... {AUINT32} integers
//   CU CL case   JL JR JC justification   W<n> or W* field width   FMW FMWD FMC amount forms
//   P<kind><char><n> padding ("E" pads at the end, any other letter in front)
//   ^^ writes ^, ^{ writes {, {^...} is copied as it stands.
//
// The template decides which arguments it reads (a stored report's template may
// ask for more than its caller passes), so the arguments are a typed list and a
// directive without an argument, or with one of another kind, writes an empty text.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>
#include "klvstring.h"

class KLVDate;

class KLVExpandArg {
public:
  enum Kind { text, amount, integer };

  KLVExpandArg(const char* value) : kind_(text), text_(value) {}
  KLVExpandArg(const IString& value) : kind_(text), text_(value) {}
  KLVExpandArg(double value) : kind_(amount), amount_(value) {}
  KLVExpandArg(int value) : kind_(integer), integer_(value) {}
  KLVExpandArg(long value) : kind_(integer), integer_(value) {}
  KLVExpandArg(unsigned int value) : kind_(integer), integer_(value) {}
  KLVExpandArg(unsigned long value) : kind_(integer), integer_(static_cast<std::int64_t>(value)) {}
  // A date travels as its 16-bit code.
  KLVExpandArg(const KLVDate& date);

  Kind kind() const { return kind_; }
  const KLVString& textValue() const { return text_; }
  double amountValue() const { return amount_; }
  std::int64_t integerValue() const { return integer_; }

private:
  Kind kind_;
  KLVString text_;
  double amount_ = 0;
  std::int64_t integer_ = 0;
};

using KLVExpandArgs = std::vector<KLVExpandArg>;

constexpr unsigned int EXPAND_STRING = 41;   // the operation of ExpandString

// Replaces out by the expansion of the template; any operation but 41 leaves out
// untouched. An unknown directive code shows message 1113 and the scan goes on
// with that character as ordinary text. options are not used. Result always 0.
int ExpandString(unsigned int options, unsigned int operation, KLVString& out, const char* templateText,
                 const KLVExpandArgs& args);
