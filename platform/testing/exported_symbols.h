// The names a shared library exports (its defined dynamic code and data
// symbols, without the linker's own markers), read with nm.
#pragma once
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

inline std::set<std::string> ExportedSymbols(const std::string& libraryPath) {
  std::set<std::string> exported;
  const std::string cmd = "nm -D --defined-only '" + libraryPath + "'";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return exported;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    char kind = 0;
    char name[400] = {};
    if (sscanf(line, "%*s %c %399s", &kind, name) != 2 || !strchr("TDRB", kind)) continue;
    const std::string n = name;
    if (n != "__bss_start" && n != "_edata" && n != "_end") exported.insert(n);
  }
  pclose(pipe);
  return exported;
}
