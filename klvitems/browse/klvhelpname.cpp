/*
 * Finds the help window through the program object, and compares or strips names byte by byte on
 * copies of the text.
 */
#include "klvhelpname.h"

#include <algorithm>
#include <cctype>
#include <string>
#include "item.h"
#include "klvprogram.h"

IHelpWindow* ItemsHelpWindow() {
  KLVProgram* program = KLVItemsProgram();
  return program ? program->getHelpWindow() : nullptr;
}

bool SameTextNoCase(const KLVString& a, const KLVString& b) {
  const std::string x = a.std(), y = b.std();
  // The sizes must match first, since std::equal reads as many characters from y as x has.
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
           return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
         });
}

KLVString HelpPanelName(const KLVString& name) {
  std::string s = name.std();
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return KLVString(s);
}
