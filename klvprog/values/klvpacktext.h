// The read of one text in place, shared by the pack buffer and the record
// layer's field loop, which reads most of a record's fields through it.
#pragma once
#include <cstring>
#include "klvpack.h"

// The whole text at the buffer's offset into target, the offset moved past its
// zero byte: true. false, with nothing changed, when the buffer holds no whole
// text there (KLVPackBuffer::unpackString reports that).
inline bool KLVTakeText(KLVPackBuffer& buffer, KLVString& target) {
  const uint32_t at = buffer.curOffset;
  if (!buffer.buffer || at >= buffer.bufferSize) return false;
  const char* start = reinterpret_cast<const char*>(buffer.buffer) + at;
  const void* zero = std::memchr(start, 0, buffer.bufferSize - at);
  if (!zero) return false;
  const size_t length = static_cast<size_t>(static_cast<const char*>(zero) - start);
  // In place: a record read again into the same object keeps its texts' room.
  target.std().assign(start, length);
  buffer.curOffset = at + static_cast<uint32_t>(length + 1);
  return true;
}
