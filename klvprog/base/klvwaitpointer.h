// The wait pointer for the life of the object, through the program's count:
// the first to raise it keeps the pointer it replaces, the last restores it.
#pragma once
#include "klvprogram.h"
#include "klvprompt.h"

class KLVWaitPointer {
public:
  explicit KLVWaitPointer(KLVProgram* program) : program_(program) {
    if (program_ && program_->raiseWaitCount() == 1) {
      program_->setSavedPointer(KLVPrompt::showWait());
    }
  }
  ~KLVWaitPointer() {
    if (program_ && program_->lowerWaitCount() <= 0) KLVPrompt::endWait(program_->getSavedPointer());
  }
  KLVWaitPointer(const KLVWaitPointer&) = delete;
  KLVWaitPointer& operator=(const KLVWaitPointer&) = delete;

private:
  KLVProgram* program_;
};
