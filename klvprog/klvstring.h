// KLVString: the text type of every interface of the system.
#pragma once
#include "istring.h"

class KLVString : public IString {
public:
  KLVString() = default;
  KLVString(const char* text) : IString(text) {}
  KLVString(const char* text, size_t length) : IString(text, length) {}
  KLVString(const IString& other) : IString(other) {}
  KLVString(const std::string& text) : IString(text) {}
  KLVString(std::string_view text) : IString(text) {}
};
