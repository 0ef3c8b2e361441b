// The wait pointer for the life of the object, through the program's count:
// the first to raise it keeps the pointer it replaces, the last restores it.
#pragma once
#include "ipointer.h"
#include "klvprogram.h"

class KLVWaitPointer {
public:
  explicit KLVWaitPointer(KLVProgram* program) : program_(program) {
    if (program_ && program_->raiseWaitCount() == 1) {
      program_->setSavedPointer(IPointer::current());
      IPointer::showWait();
    }
  }
  ~KLVWaitPointer() {
    if (program_ && program_->lowerWaitCount() <= 0) IPointer::restore(program_->getSavedPointer());
  }
  KLVWaitPointer(const KLVWaitPointer&) = delete;
  KLVWaitPointer& operator=(const KLVWaitPointer&) = delete;

private:
  KLVProgram* program_;
};
