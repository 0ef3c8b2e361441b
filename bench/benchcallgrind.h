// Under valgrind --tool=callgrind --instr-atstart=no: the counts of one timed
// piece of work dumped apart, named by it, when its name holds the part given
// in KLVBENCH_CALLGRIND (all pieces when that is unset); nothing otherwise.
// Under perf (stat or record) started with -D -1 --control fifo:CTL,ACK and
// KLVBENCH_PERF_CTL and KLVBENCH_PERF_ACK naming those two fifos: the events
// are counted only while such a piece runs, of the side KLVBENCH_PERF_SIDE
// names (ours or sqlite) where the piece tells its side: a system's time of
// one row of one side, apart from the filling and the other rows.
#pragma once
#include <valgrind/callgrind.h>
#include <valgrind/valgrind.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>

class CallgrindPiece {
public:
  // side: 0 ours, 1 SQLite's, -1 not told.
  explicit CallgrindPiece(const char* name, int side = -1) : name_(name) {
    static const char* const only = std::getenv("KLVBENCH_CALLGRIND");
    on_ = RUNNING_ON_VALGRIND && (!only || std::strstr(name, only));
    if (on_) {
      CALLGRIND_START_INSTRUMENTATION;
      CALLGRIND_ZERO_STATS;
    }
    static const char* const perfSide = std::getenv("KLVBENCH_PERF_SIDE");
    perf_ = !RUNNING_ON_VALGRIND && std::getenv("KLVBENCH_PERF_CTL") && (!only || std::strstr(name, only)) &&
            (side < 0 || !perfSide || std::strcmp(perfSide, side ? "sqlite" : "ours") == 0);
    if (perf_) tellPerf("enable\n");
  }
  ~CallgrindPiece() {
    if (perf_) tellPerf("disable\n");
    if (on_) {
      CALLGRIND_DUMP_STATS_AT(name_);
      CALLGRIND_STOP_INSTRUMENTATION;
    }
  }
  CallgrindPiece(const CallgrindPiece&) = delete;
  CallgrindPiece& operator=(const CallgrindPiece&) = delete;

private:
  // A command to perf, and its answer waited for: the events follow it at once.
  static void tellPerf(const char* command) {
    const int control = ::open(std::getenv("KLVBENCH_PERF_CTL"), O_WRONLY | O_CLOEXEC);
    if (control < 0) return;
    const bool told = ::write(control, command, std::strlen(command)) > 0;
    ::close(control);
    const char* ack = std::getenv("KLVBENCH_PERF_ACK");
    const int answer = told && ack ? ::open(ack, O_RDONLY | O_CLOEXEC) : -1;
    if (answer < 0) return;
    char bytes[8];
    if (::read(answer, bytes, sizeof bytes) < 0) bytes[0] = 0;
    ::close(answer);
  }
  const char* name_;
  bool on_ = false;
  bool perf_ = false;
};
