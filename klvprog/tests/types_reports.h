// What the value types reported through the assertion service during a test.
#pragma once
#include <string>
#include <vector>
#include "testing.h"

namespace TypesReports {
inline void clear() { ITesting::clearShownMessages(); }
// The texts of the boxes shown since the last clear.
inline std::vector<std::string> texts() {
  std::vector<std::string> out;
  for (const auto& m : ITesting::shownMessages()) out.push_back(m.text.std());
  return out;
}
// True when exactly one report was shown and it names the expression and source.
inline bool oneReport(const std::string& expression, const std::string& source) {
  auto t = texts();
  return t.size() == 1 && t[0].find("Expression " + expression) != std::string::npos &&
         t[0].find("File " + source) != std::string::npos;
}
}  // namespace TypesReports
