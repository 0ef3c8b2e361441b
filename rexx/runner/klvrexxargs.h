// The arguments of a definition function read by kind, in argument order.
#pragma once
#include <array>
#include <cstdint>
#include "klvrexxcall.h"

struct RexxArgs {
  static constexpr ULONG most = 19;

  // kinds[k - 1] is 'T' (a text) or 'N' (a number) for argument k; absent
  // arguments are the empty text and 0. false after the message of the first
  // number that is none.
  bool read(const RexxCall& c, const char* kinds) {
    for (ULONG k = 1; k <= most && kinds[k - 1]; ++k) {
      if (kinds[k - 1] == 'T') {
        text[k] = c.arg(k);
        continue;
      }
      long value = 0;
      if (!c.number(k, value)) return false;
      num[k] = static_cast<int32_t>(value);
    }
    return true;
  }
  // Arguments 1 to 8 as the eight function options.
  std::array<int32_t, 8> options() const {
    return {num[1], num[2], num[3], num[4], num[5], num[6], num[7], num[8]};
  }

  int32_t num[most + 1] = {};
  KLVString text[most + 1];
};
