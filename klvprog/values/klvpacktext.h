// The read and the write of one text in place, shared by the pack buffer and
// the record layer's field loops, which read and write most of a record's
// fields through them.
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

// The text as packString writes it without a limit: its characters up to the
// first zero byte (a std::string may hold one inside), then a zero byte. In
// place when the buffer has the room, else through packString, which grows it.
inline int KLVPutText(KLVPackBuffer& buffer, const KLVString& text) {
  const char* chars = text.c_str();
  const size_t count = std::strlen(chars) + 1;
  const uint64_t end = static_cast<uint64_t>(buffer.curOffset) + count;
  if (!buffer.buffer || end > buffer.bufferSize) return buffer.packString(chars, 0);
  std::memcpy(buffer.buffer + buffer.curOffset, chars, count);
  buffer.curOffset = static_cast<uint32_t>(end);
  return 0;
}
