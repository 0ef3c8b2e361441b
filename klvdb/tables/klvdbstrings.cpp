/*
 * Builds the engine's message texts in one left-to-right pass over a string from the user resource
 * library, either returned to the caller or shown at once as a failure.
 */
#include "klvdbstrings.h"
#include "ireslib.h"
#include "klvprog.h"

IString FormatDbMessage(unsigned long stringId, std::initializer_list<std::string> args) {
  std::string text = IResourceLibrary::user().loadString(stringId).std();
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '%' && arg != args.end()) {
      // Both kinds take the next argument as ready text, so "%ld in %s" with {"7", "name"} gives
      // "7 in name"; another '%', or one after the last argument, is copied as it stands.
      size_t len = text.compare(i, 3, "%ld") == 0 ? 3 : text.compare(i, 2, "%s") == 0 ? 2 : 0;
      if (len) {
        out += *arg++;
        i += len;
        continue;
      }
    }
    out += text[i++];
  }
  return IString(out);
}

void ShowDbFailure(unsigned long stringId, std::initializer_list<std::string> args) {
  KLVMsg::userMsg(FormatDbMessage(stringId, args), KLVStyle::failure, nullptr);
}
