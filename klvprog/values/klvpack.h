// KLVPackBuffer: the growable byte buffer through which every stored structure is
// written and read back, byte by byte, little-endian, without padding.
// KLVPackObject: a value that writes and reads itself through such a buffer.
#pragma once
#include <cstdint>
#include "klvstring.h"

class KLVPackBuffer {
public:
  // One offset serves writing and reading: set it to 0 before reading back what
  // was just written. After writing it is the number of bytes written.
  uint32_t curOffset = 0;
  unsigned char* buffer = nullptr;   // from RamControl, so any library may free it
  uint32_t bufferSize = 0;           // bytes allocated
  uint32_t growthStep = 0;           // bytes added when a write needs room

  // initialSize above 0 allocates that many zero bytes at once.
  KLVPackBuffer(unsigned long initialSize, unsigned long growthStep);
  ~KLVPackBuffer();
  KLVPackBuffer(const KLVPackBuffer&) = delete;
  KLVPackBuffer& operator=(const KLVPackBuffer&) = delete;

  // Writes: 0, or 11000 when the buffer could not grow (then nothing is written).
  int packByte(unsigned char value) { return packBytes(&value, 1); }
  // The numBytes (1, 2 or 4) low-order bytes of value.
  int packInt(uint32_t value, int numBytes);
  int packCode(unsigned short code) { return packInt(code, 2); }
  int packLong(int32_t value) { return packInt(static_cast<uint32_t>(value), 4); }
  int packDouble(double value);
  // The characters and one zero byte; with maxLength above 0 at most maxLength
  // bytes in all (the text is cut, never inside a UTF-8 character).
  int packString(const char* text, unsigned long maxLength = 0);
  int packBytes(const void* bytes, unsigned long count);
  // packInt written in place when the room is there (a record's field loop
  // writes many), else by packInt, which grows the buffer.
  int putInt(uint32_t value, int numBytes) {
    const uint32_t n = numBytes == 1 || numBytes == 2 ? static_cast<uint32_t>(numBytes) : 4;
    if (!buffer || static_cast<uint64_t>(curOffset) + n > bufferSize) return packInt(value, numBytes);
    unsigned char* at = buffer + curOffset;
    at[0] = static_cast<unsigned char>(value);
    if (n > 1) at[1] = static_cast<unsigned char>(value >> 8);
    if (n > 2) {
      at[2] = static_cast<unsigned char>(value >> 16);
      at[3] = static_cast<unsigned char>(value >> 24);
    }
    curOffset += n;
    return 0;
  }

  // Reads: 0, or 110012 when the bytes are not there: then the assertion report
  // is raised and nothing is copied.
  int unpackByte(unsigned char& value);
  int unpackBytes(void* target, unsigned long count);
  // numBytes (1, 2 or 4) little-endian bytes, zero-extended.
  int unpackInt(uint32_t& value, int numBytes);
  int unpackCode(unsigned short& code);
  int unpackLong(int32_t& value);
  int unpackDouble(double& value);
  // The text up to the next zero byte; the offset moves past that byte. A text
  // that runs to the end of the buffer without one is reported and taken as it is.
  int unpackString(KLVString& target);

  // The bytes, for writing them to a file; reported when there are none.
  unsigned char* data();

private:
  int makeRoom(uint32_t count);
  int checkRead(unsigned long count);
};

class KLVPackObject {
public:
  virtual ~KLVPackObject() = default;
  // The int argument is passed on unchanged by the record layer.
  virtual int pack(KLVPackBuffer& buffer, int option) = 0;
  virtual int unpack(KLVPackBuffer& buffer, int option) = 0;
  virtual int setToDefault() { return 0; }
};
