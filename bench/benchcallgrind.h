// Under valgrind --tool=callgrind --instr-atstart=no: the counts of one timed
// piece of work dumped apart, named by it, when its name holds the part given
// in KLVBENCH_CALLGRIND (all pieces when that is unset); nothing otherwise.
#pragma once
#include <valgrind/callgrind.h>
#include <valgrind/valgrind.h>
#include <cstdlib>
#include <cstring>

class CallgrindPiece {
public:
  explicit CallgrindPiece(const char* name) : name_(name) {
    static const char* const only = std::getenv("KLVBENCH_CALLGRIND");
    on_ = RUNNING_ON_VALGRIND && (!only || std::strstr(name, only));
    if (on_) {
      CALLGRIND_START_INSTRUMENTATION;
      CALLGRIND_ZERO_STATS;
    }
  }
  ~CallgrindPiece() {
    if (on_) {
      CALLGRIND_DUMP_STATS_AT(name_);
      CALLGRIND_STOP_INSTRUMENTATION;
    }
  }
  CallgrindPiece(const CallgrindPiece&) = delete;
  CallgrindPiece& operator=(const CallgrindPiece&) = delete;

private:
  const char* name_;
  bool on_ = false;
};
