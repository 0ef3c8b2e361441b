// Platform exceptions. The program's own code throws none; the layer throws these
// and a few boundaries catch IException and turn it into a message.
#pragma once
#include <stdexcept>
#include "istring.h"

class IException : public std::runtime_error {
public:
  explicit IException(const IString& text, unsigned long errorId = 0)
      : std::runtime_error(text.c_str()), errorId_(errorId) {}
  unsigned long errorId() const { return errorId_; }
  IString text() const { return IString(what()); }
private:
  unsigned long errorId_;
};

class IAccessError : public IException { using IException::IException; };
class IInvalidParameter : public IException { using IException::IException; };
class IInvalidRequest : public IException { using IException::IException; };
class IOutOfMemory : public IException { using IException::IException; };
class IResourceExhausted : public IException { using IException::IException; };
class ISystemErrorInfo : public IException { using IException::IException; };
