#include <vector>
#include "klvpack.h"
#include "profile.h"

namespace {
constexpr unsigned char HEADER_VERSION = 1;
// A first byte pair of "KLV" with a version byte above this is no header.
constexpr unsigned char HIGHEST_VERSION = 6;

// The zero-terminated text at pos, never past end (the last text of a file may
// lack its zero byte); pos moves past the text and its zero byte.
KLVString nextText(const std::vector<char>& bytes, size_t& pos) {
  size_t start = pos;
  while (pos < bytes.size() && bytes[pos] != '\0') ++pos;
  KLVString text(bytes.data() + start, pos - start);
  if (pos < bytes.size()) ++pos;
  return text;
}
}  // namespace

KLVSharedProfile::KLVSharedProfile(const char* fileName) { file.name = KLVFileName(fileName); }

KLVSharedProfile::~KLVSharedProfile() = default;

int KLVSharedProfile::load() {
  if (IsError(file.open(file.name, KLVFile::openSharedRead))) return RC_READ_FAILED;
  if (file.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::lockCommand, 1) != RC_OK) {
    file.close();
    return RC_READ_FAILED;
  }
  unsigned long length = 0;
  {
    IResourceLock hold(file.positionLock);
    if (file.setFilePos(KLVFILE_END, &length) != RC_OK) length = 0;
  }
  std::vector<char> bytes(length, '\0');
  if (length > 0 && file.readBlock(0, length, bytes.data()) != RC_OK) {
    file.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::unlockCommand, 1);
    file.close();
    return RC_READ_FAILED;
  }
  file.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::unlockCommand, 1);
  file.close();

  size_t pos = 0;
  file.version = 0;
  if (length >= 4 && bytes[0] == 'K' && bytes[1] == 'L' && bytes[2] == 'V' &&
      static_cast<unsigned char>(bytes[3]) <= HIGHEST_VERSION) {
    file.version = static_cast<unsigned char>(bytes[3]);
    pos = 4;
  }
  for (int i = 0; i < MAX_PROFILE_KEYS && pos < bytes.size(); ++i) {
    keys[i] = nextText(bytes, pos);
    values[i] = nextText(bytes, pos);
  }
  return RC_OK;
}

int KLVSharedProfile::save() {
  KLVPackBuffer buffer(4096, 1024);
  int packed = buffer.packBytes("KLV", 3);
  if (packed == RC_OK) packed = buffer.packByte(HEADER_VERSION);
  for (int i = 0; packed == RC_OK && i < MAX_PROFILE_KEYS && !keys[i].isEmpty(); ++i) {
    packed = buffer.packString(keys[i]);
    if (packed == RC_OK) packed = buffer.packString(values[i]);
  }
  if (packed != RC_OK) return RC_WRITE_FAILED;

  if (IsError(file.open(file.name, KLVFile::openSharedCreate))) return RC_WRITE_FAILED;
  if (file.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 1) != RC_OK) {
    file.close();
    return RC_WRITE_FAILED;
  }
  int result = file.writeBlock(0, buffer.curOffset, buffer.buffer) == RC_OK ? RC_OK : RC_WRITE_FAILED;
  // An old, longer file must not keep its tail: it would read back as further pairs.
  if (result == RC_OK && file.setFileSize(buffer.curOffset) != RC_OK) result = RC_WRITE_FAILED;
  file.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
  file.close();
  return result;
}
