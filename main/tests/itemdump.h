// The records of the data directory as the dump tool writes them, but for the
// user's layout of the main folder (record 33), which each shut-down stores.
#pragma once
#include <cstdio>
#include <string>
#include "program_fixture.h"

namespace maintest {

inline std::string DumpItems() {
  std::string out;
  FILE* p = popen(("'" + ProgramFolder() + "klvdump' . 2>&1").c_str(), "r");
  if (!p) return out;
  char line[4096];
  while (fgets(line, sizeof line, p)) {
    const std::string l = line;
    if (l.rfind("#33 ", 0) == 0 || l.rfind("#33.", 0) == 0) continue;
    out += l;
  }
  pclose(p);
  return out;
}

}  // namespace maintest
