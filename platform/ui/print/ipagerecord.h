// Test interface of the page surfaces: while recording, every text a surface
// draws is kept with its page, its place in 0.1 mm from the page's lower left
// corner and its font, so that tests can check exact placement. Only tests use it.
#pragma once
#include <vector>
#include "istring.h"

namespace IPageRecorder {

struct Entry {
  int page = 1;        // from 1, per surface
  long x = 0, y = 0;   // baseline start, 0.1 mm
  IString face;        // the face name the surface was given
  long size = 0;       // tenths of a point
  IString text;
};

// Starts recording afresh (entries dropped), and stops it.
void start();
void stop();
bool isRecording();
std::vector<Entry> entries();

// Called by the surfaces for every text drawn.
void record(const Entry& entry);

}  // namespace IPageRecorder
