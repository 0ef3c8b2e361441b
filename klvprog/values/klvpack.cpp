/*
 * Moves values between memory and a growable block from RamControl, with one offset that advances
 * on both writes and reads. The writes here end in packBytes, which has makeRoom enlarge the block
 * before it copies. Most reads go through unpackBytes and its bounds check, while integers and
 * texts are first tried in place. A read that finds too few bytes raises the assertion report and
 * returns an error code. Since the buffer stores no types or field names, reads must follow the
 * order and widths of the writes, after the offset is set back to 0.
 */
#include "klvpack.h"
#include "klvpacktext.h"

#include <cstring>
#include "istring.h"
#include "klvprog.h"

namespace {
// Reports of the buffer name the value types' source, where the buffer belongs.
constexpr const char* kSource = "klvtypes";

// Returns the read error itself, so a caller can report and leave in one statement; line is the
// caller's own, so the report tells the checks apart.
int report(int line, const char* expression) {
  pmassertFunction(line, kSource, expression, nullptr, 1);
  return RC_READ_FAILED;
}
}  // namespace

KLVPackBuffer::KLVPackBuffer(unsigned long initialSize, unsigned long step)
    : growthStep(static_cast<uint32_t>(step)) {
  // A failed allocation is not reported here: buffer stays null and bufferSize 0, and the first
  // write then asks makeRoom for memory.
  if (initialSize > 0 && initialSize <= UINT32_MAX) {
    void* p = nullptr;
    if (RamControl(0, RAM_ALLOCATE, &p, static_cast<unsigned int>(initialSize)) == 0 && p) {
      buffer = static_cast<unsigned char*>(p);
      bufferSize = static_cast<uint32_t>(initialSize);
    }
  }
}

KLVPackBuffer::~KLVPackBuffer() {
  if (buffer) {
    void* p = buffer;
    RamControl(0, RAM_FREE, &p, 0);
    buffer = nullptr;
  }
}

int KLVPackBuffer::makeRoom(uint32_t count) {
  // The sum is taken in 64 bits, because in 32 bits it could wrap to a small number and pass the
  // test.
  if (static_cast<uint64_t>(curOffset) + count <= bufferSize) return 0;
  // Grows by the step or by the write, whichever is larger. With 100 bytes, offset 90 and step 50,
  // a write of 20 gives 150 bytes and a write of 80 gives 180.
  uint64_t newSize = static_cast<uint64_t>(bufferSize) + (growthStep >= count ? growthStep : count);
  // An offset set beyond the end by a caller still gets the room it writes into.
  if (newSize < static_cast<uint64_t>(curOffset) + count) newSize = static_cast<uint64_t>(curOffset) + count;
  if (newSize > UINT32_MAX) return RC_NO_MEMORY;
  void* p = buffer;
  int rc = RamControl(0, RAM_RESIZE, &p, static_cast<unsigned int>(newSize));
  if (rc != 0 || !p) {
    // The memory service may keep the old block or drop it; either way the
    // write does not happen.
    buffer = static_cast<unsigned char*>(p);
    // With the block gone, size and offset must drop to 0 too, or later bounds checks would accept
    // positions in memory that is no longer held.
    if (!buffer) {
      bufferSize = 0;
      curOffset = 0;
    }
    return rc ? rc : RC_NO_MEMORY;
  }
  buffer = static_cast<unsigned char*>(p);
  bufferSize = static_cast<uint32_t>(newSize);
  return 0;
}

int KLVPackBuffer::packBytes(const void* bytes, unsigned long count) {
  if (count > UINT32_MAX) return RC_NO_MEMORY;
  int rc = makeRoom(static_cast<uint32_t>(count));
  if (rc) return rc;
  // An empty write may arrive while buffer is still null, so memcpy is left out for it.
  if (count) std::memcpy(buffer + curOffset, bytes, count);
  curOffset += static_cast<uint32_t>(count);
  return 0;
}

// Lowest byte first: 0x1234 in 2 bytes is stored as 34 12. Any width other than 1 or 2 is written
// as 4 bytes, and unpackInt applies the same rule, so both sides stay in step.
int KLVPackBuffer::packInt(uint32_t value, int numBytes) {
  unsigned char bytes[4];
  int n = numBytes == 1 || numBytes == 2 ? numBytes : 4;
  for (int i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  return packBytes(bytes, n);
}

int KLVPackBuffer::packDouble(double value) {
  // Shifting the bits out of an integer fixes the stored byte order whatever the machine's own
  // order is.
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
  return packBytes(bytes, 8);
}

int KLVPackBuffer::packString(const char* text, unsigned long maxLength) {
  if (!text) text = "";
  size_t length = std::strlen(text);
  // The limit includes the zero byte: with maxLength 4, "abcd" needs 5 bytes and is stored as
  // "abc" and a zero. A null text is stored like an empty one.
  if (maxLength > 0 && length + 1 > maxLength) {
    // Room is asked for twice, as for the characters and then the zero byte.
    size_t cut = IText::cutLength(std::string_view(text, length), maxLength - 1);
    int rc = makeRoom(static_cast<uint32_t>(maxLength - 1));
    if (rc) return rc;
    rc = packBytes(text, cut);
    if (rc) return rc;
    return packByte(0);
  }
  return packBytes(text, length + 1);
}

int KLVPackBuffer::checkRead(unsigned long count) {
  if (static_cast<uint64_t>(curOffset) + count <= bufferSize && (count == 0 || buffer)) return 0;
  return report(__LINE__, "curOffset + Size <= bufferSize");
}

int KLVPackBuffer::unpackBytes(void* target, unsigned long count) {
  int rc = checkRead(count);
  if (rc) return rc;
  if (count) std::memcpy(target, buffer + curOffset, count);
  // Reached only after a successful check, so a failed read leaves the offset where it was.
  curOffset += static_cast<uint32_t>(count);
  return 0;
}

int KLVPackBuffer::unpackByte(unsigned char& value) {
  if (curOffset >= bufferSize || !buffer) return report(__LINE__, "curOffset < bufferSize");
  value = buffer[curOffset++];
  return 0;
}

int KLVPackBuffer::unpackInt(uint32_t& value, int numBytes) {
  int n = numBytes == 1 || numBytes == 2 ? numBytes : 4;
  // A record's integers and lengths are read for every row: when the bytes
  // are there they are taken in place.
  if (buffer && static_cast<uint64_t>(curOffset) + static_cast<uint64_t>(n) <= bufferSize) {
    const unsigned char* at = buffer + curOffset;
    uint32_t v = at[0];
    if (n > 1) v |= static_cast<uint32_t>(at[1]) << 8;
    if (n > 2) v |= static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    curOffset += static_cast<uint32_t>(n);
    value = v;
    return 0;
  }
  unsigned char bytes[4];
  // Readable bytes were already taken above, so this call is there to fail through checkRead,
  // which raises the report; value stays unchanged.
  int rc = unpackBytes(bytes, n);
  if (rc) return rc;
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  value = v;
  return 0;
}

int KLVPackBuffer::unpackCode(unsigned short& code) {
  uint32_t v;
  int rc = unpackInt(v, 2);
  if (rc == 0) code = static_cast<unsigned short>(v);
  return rc;
}

int KLVPackBuffer::unpackLong(int32_t& value) {
  uint32_t v;
  int rc = unpackInt(v, 4);
  if (rc == 0) value = static_cast<int32_t>(v);
  return rc;
}

int KLVPackBuffer::unpackDouble(double& value) {
  unsigned char bytes[8];
  int rc = unpackBytes(bytes, 8);
  if (rc) return rc;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  std::memcpy(&value, &bits, 8);
  return 0;
}

int KLVPackBuffer::unpackString(KLVString& target) {
  if (KLVTakeText(*this, target)) return 0;
  // KLVTakeText changes nothing when it fails, so target keeps its old text if no bytes are left
  // at all.
  if (curOffset >= bufferSize || !buffer) return report(__LINE__, "curOffset < bufferSize");
  // Damaged data: the zero byte would lie past the end.
  target = KLVString(reinterpret_cast<const char*>(buffer) + curOffset, bufferSize - curOffset);
  // The rest has been handed over, so the offset goes to the end, and a following read of one or
  // more bytes fails instead of reading the same bytes again.
  curOffset = bufferSize;
  return report(__LINE__, "curOffset < bufferSize");
}

unsigned char* KLVPackBuffer::data() {
  if (!buffer) pmassertFunction(__LINE__, kSource, "buffer != NULL", nullptr, 1);
  return buffer;
}
