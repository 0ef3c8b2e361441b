// Fuzz target: the readers of Fernwick data, fed whatever the input holds. Every
// read must end with a result code, never read outside the bytes given.
//
// Input: byte 0 chooses the reader (0 an individual's body, 1 a business's body,
// 2 contacts.dbo, cut or zero-filled to its 836 bytes), the rest is the data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include "contdb.h"
#include "klvfwoptions.h"
#include "klvpack.h"

namespace {
// contact.db and its indexes are opened once, in a scratch directory.
void openDataSet() {
  static bool opened = [] {
    char dir[] = "/tmp/convfw-fuzz-XXXXXX";
    SetFwDataDirectory(mkdtemp(dir) ? dir : "/tmp");
    ResetFwContactClassState();
    delete new AIndividualContact;
    return true;
  }();
  (void)opened;
}

void readBody(AContact& contact, const uint8_t* data, size_t size) {
  KLVPackBuffer buffer(size ? size : 1, 0);
  if (size) std::memcpy(buffer.buffer, data, size);
  buffer.bufferSize = static_cast<uint32_t>(size);
  contact.unpack(buffer, 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* rest = data + 1;
  const size_t length = size - 1;
  switch (data[0] % 3) {
    case 0: {
      openDataSet();
      AIndividualContact c;
      readBody(c, rest, length);
      break;
    }
    case 1: {
      openDataSet();
      ABusinessContact c;
      readBody(c, rest, length);
      break;
    }
    default: {
      AContactOptions options("contacts.dbo", FW_OPTIONS_SIZE, KLVFile::openSharedCreate);
      KLVPackBuffer buffer(FW_OPTIONS_SIZE, 0);
      std::memcpy(buffer.buffer, rest, length < FW_OPTIONS_SIZE ? length : FW_OPTIONS_SIZE);
      options.unpack(buffer);
      break;
    }
  }
  return 0;
}
