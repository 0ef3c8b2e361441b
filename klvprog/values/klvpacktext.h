// The read and the write of one text in place, shared by the pack buffer and
// the record layer's field loops, which read and write most of a record's
// fields through them.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include "klvpack.h"

namespace KLVPackText {
// The characters before the first zero byte of the left bytes at start; left
// when there is none. before bytes in front of start may be read too (those of
// the same buffer). Most texts end within 16 bytes: one compare of those, of
// the 16 that end with the bytes for a text at a sub-record's end.
inline size_t ZeroAt(const char* start, size_t left, size_t before) {
#ifdef __SSE2__
  auto zerosAt = [](const char* at) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_setzero_si128())));
  };
  if (left >= 16) {
    if (const unsigned zeros = zerosAt(start)) return static_cast<size_t>(__builtin_ctz(zeros));
    if (left < 32) {
      // The 16 that end with the bytes, overlapping those just looked at.
      const unsigned zeros = zerosAt(start + left - 16) >> (32 - left);
      return zeros ? 16 + static_cast<size_t>(__builtin_ctz(zeros)) : left;
    }
    if (const unsigned zeros = zerosAt(start + 16)) return 16 + static_cast<size_t>(__builtin_ctz(zeros));
    const size_t n = 32;
    const void* zero = std::memchr(start + n, 0, left - n);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - start) : left;
  }
  if (before + left >= 16) {
    // The bits of the bytes in front of start shifted out.
    const unsigned zeros = zerosAt(start + left - 16) >> (16 - left);
    return zeros ? static_cast<size_t>(__builtin_ctz(zeros)) : left;
  }
#else
  (void)before;
#endif
  size_t n = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Eight bytes at once first (the lowest byte the test marks is the first
  // zero: a borrow only runs upwards).
  if (left >= 8) {
    uint64_t word;
    std::memcpy(&word, start, 8);
    const uint64_t zeros = (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
    if (zeros) return static_cast<size_t>(__builtin_ctzll(zeros)) / 8;
    n = 8;
  }
#endif
  while (n < left && start[n]) ++n;
  return n;
}

// n bytes (at most 16) from from to to, in two overlapping moves of a width,
// not by a call.
inline void CopyShort(char* to, const char* from, size_t n) {
  if (n >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// n bytes (17 to 32) from from to to, in two overlapping moves of 16.
inline void CopyUpTo32(char* to, const char* from, size_t n) {
#ifdef __SSE2__
  const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), head);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16), tail);
#else
  std::memcpy(to, from, n);
#endif
}
}  // namespace KLVPackText

// The whole text at offset at of the size bytes into target, at moved past
// its zero byte: true. false, with nothing changed, when no whole text is
// there. at is below size; the bytes in front of it may be read too. The
// record layer's field loops keep the offset themselves, in a register, and
// read most texts through it: in line in each.
[[gnu::always_inline]] inline bool KLVTakeTextAt(const unsigned char* bytes, uint32_t size, uint32_t& at, KLVString& target) {
  const char* start = reinterpret_cast<const char*>(bytes) + at;
  const size_t left = size - at;
  const size_t length = KLVPackText::ZeroAt(start, left, at);
  if (length == left) return false;
  // In place: a record read again into the same object keeps its texts' room.
  // A text no longer than the one held is moved over it, cut there first
  // (its size just compared is not asked again; the bytes are never the
  // string's own).
  std::string& text = target.std();
  if (length <= text.size()) {
    text.erase(length);
    if (length <= 16) KLVPackText::CopyShort(text.data(), start, length);
    else if (length <= 32) KLVPackText::CopyUpTo32(text.data(), start, length);
    else std::memcpy(text.data(), start, length);
  } else if (length <= text.capacity()) {
    // Longer within its room (a record's texts keep the room of the longest
    // they held): appended behind nothing, without assign's checks for a
    // source inside the string.
    text.clear();
    text.append(start, length);
  } else {
    text.assign(start, length);
  }
  at += static_cast<uint32_t>(length + 1);
  return true;
}

// The whole text at the buffer's offset into target, the offset moved past its
// zero byte: true. false, with nothing changed, when the buffer holds no whole
// text there (KLVPackBuffer::unpackString reports that).
inline bool KLVTakeText(KLVPackBuffer& buffer, KLVString& target) {
  uint32_t at = buffer.curOffset;
  if (!buffer.buffer || at >= buffer.bufferSize || !KLVTakeTextAt(buffer.buffer, buffer.bufferSize, at, target))
    return false;
  buffer.curOffset = at;
  return true;
}

namespace KLVPackText {
// The characters of text before its first zero byte: all of them but when it
// holds one inside. A record written for every save writes each of its texts:
// a short one is looked at in one compare, without a call.
inline size_t StoredLength(const std::string& text) {
  const char* chars = text.c_str();
  const size_t size = text.size();
#ifdef __SSE2__
  // The storage of a std::string holds at least 16 bytes: its own room for
  // 15 characters and the zero byte, or a block of more.
  static_assert(std::string().capacity() >= 15);
  if (size < 16) {
    const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
    const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(held, _mm_setzero_si128())));
    // Its own zero byte at size marks the end at the latest.
    return static_cast<size_t>(__builtin_ctz(zeros & ((2u << size) - 1)));
  }
#endif
  return ZeroAt(chars, size, 0);
}
}  // namespace KLVPackText

// The text as packString writes it without a limit: its characters up to the
// first zero byte (a std::string may hold one inside), then a zero byte. In
// place when the buffer has the room, else through packString, which grows it.
inline int KLVPutText(KLVPackBuffer& buffer, const KLVString& text) {
  const char* chars = text.c_str();
  const size_t count = KLVPackText::StoredLength(text.std()) + 1;
  const uint64_t end = static_cast<uint64_t>(buffer.curOffset) + count;
  if (!buffer.buffer || end > buffer.bufferSize) return buffer.packString(chars, 0);
  // The zero byte goes along: the one at count - 1 of the characters.
  char* to = reinterpret_cast<char*>(buffer.buffer + buffer.curOffset);
  if (count <= 16) KLVPackText::CopyShort(to, chars, count);
  else if (count <= 32) KLVPackText::CopyUpTo32(to, chars, count);
  else std::memcpy(to, chars, count);
  buffer.curOffset = static_cast<uint32_t>(end);
  return 0;
}
