#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include "klvpacktext.h"
#include "klvtypes.h"
#include "types_reports.h"

namespace {
std::vector<unsigned char> bytesOf(const KLVPackBuffer& b) {
  return std::vector<unsigned char>(b.buffer, b.buffer + b.curOffset);
}
}  // namespace

TEST(PackBuffer, GrowsByStepOrByTheWriteWhenLarger) {
  KLVPackBuffer empty(0, 1024);
  EXPECT_EQ(empty.buffer, nullptr);
  EXPECT_EQ(empty.bufferSize, 0u);
  ASSERT_EQ(empty.packCode(0x1234), 0);
  EXPECT_EQ(empty.bufferSize, 1024u);
  EXPECT_EQ(empty.curOffset, 2u);

  KLVPackBuffer big(0, 1024);
  std::vector<char> block(3000, 'x');
  ASSERT_EQ(big.packBytes(block.data(), block.size()), 0);
  EXPECT_EQ(big.bufferSize, 3000u);
  // Full now: one more byte grows by the step and keeps what was written.
  ASSERT_EQ(big.packByte(7), 0);
  EXPECT_EQ(big.bufferSize, 4024u);
  EXPECT_EQ(big.buffer[2999], 'x');
  EXPECT_EQ(big.buffer[3000], 7);

  KLVPackBuffer sized(16, 1024);
  EXPECT_EQ(sized.bufferSize, 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(sized.buffer[i], 0);
}

TEST(PackBuffer, WritesLittleEndianBytesWithoutPadding) {
  KLVPackBuffer b(0, 1024);
  b.packByte(0xAB);
  b.packInt(0x11223344, 1);
  b.packInt(0x11223344, 2);
  b.packInt(0x11223344, 4);
  b.packCode(65481);
  b.packLong(-2);
  b.packDouble(1.0);
  std::vector<unsigned char> want = {0xAB, 0x44, 0x44, 0x33, 0x44, 0x33, 0x22, 0x11, 0xC9, 0xFF,
                                     0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  EXPECT_EQ(bytesOf(b), want);
}

TEST(PackBuffer, StringsWithMaximumLength) {
  struct Case { const char* text; unsigned long max; std::vector<unsigned char> bytes; };
  const Case cases[] = {
      {"Hello", 4, {'H', 'e', 'l', 0}},
      {"Hello", 0, {'H', 'e', 'l', 'l', 'o', 0}},
      {"Hello", 6, {'H', 'e', 'l', 'l', 'o', 0}},
      {"Hello", 5, {'H', 'e', 'l', 'l', 0}},
      {"", 0, {0}},
      {"a\xC3\xA9z", 3, {'a', 0}},             // never half of a character
      {"a\xC3\xA9z", 4, {'a', 0xC3, 0xA9, 0}},
  };
  for (const Case& c : cases) {
    KLVPackBuffer b(0, 1024);
    ASSERT_EQ(b.packString(c.text, c.max), 0);
    EXPECT_EQ(bytesOf(b), c.bytes) << c.text << " max " << c.max;
  }
}

TEST(PackBuffer, ReadsBackWhatWasWritten) {
  KLVPackBuffer b(0, 8);   // a small step makes several growths
  b.packByte(200);
  b.packInt(0xFFFF, 2);
  b.packLong(-123456);
  b.packDouble(-1234.5);
  b.packString("Grüße");
  b.packString("");
  b.curOffset = 0;

  unsigned char byte = 0;
  uint32_t code = 0;
  int32_t number = 0;
  double d = 0;
  KLVString s1, s2;
  EXPECT_EQ(b.unpackByte(byte), 0);
  EXPECT_EQ(b.unpackInt(code, 2), 0);
  EXPECT_EQ(b.unpackLong(number), 0);
  EXPECT_EQ(b.unpackDouble(d), 0);
  EXPECT_EQ(b.unpackString(s1), 0);
  EXPECT_EQ(b.unpackString(s2), 0);
  EXPECT_EQ(byte, 200);
  EXPECT_EQ(code, 0xFFFFu);   // zero-extended
  EXPECT_EQ(number, -123456);
  EXPECT_EQ(d, -1234.5);
  EXPECT_EQ(s1, "Grüße");
  EXPECT_EQ(s2, "");
  EXPECT_EQ(b.curOffset, 1 + 2 + 4 + 8 + 8 + 1u);
}

TEST(PackBuffer, UnpackStringStopsAtEachZeroByte) {
  KLVPackBuffer b(0, 1024);
  const char raw[] = {'A', 'B', 0, 'D', 0};
  b.packBytes(raw, sizeof raw);
  b.curOffset = 0;
  KLVString s;
  EXPECT_EQ(b.unpackString(s), 0);
  EXPECT_EQ(s, "AB");
  EXPECT_EQ(b.curOffset, 3u);
  EXPECT_EQ(b.unpackString(s), 0);
  EXPECT_EQ(s, "D");
  EXPECT_EQ(b.curOffset, 5u);
}

// A text read into a string that held another (a record read again into the
// same object): exactly the new text, in the room the old one had when it fits.
TEST(PackBuffer, UnpackStringReplacesWhatTheTargetHeld) {
  const std::string texts[] = {"", "x", std::string(15, 'a'), std::string(16, 'b'), std::string(40, 'c')};
  for (const std::string& before : texts) {
    for (const std::string& read : texts) {
      KLVPackBuffer b(0, 1024);
      b.packString("first");
      b.packString(read.c_str());
      b.curOffset = 6;
      KLVString s(before.c_str());
      const char* room = s.std().data();
      const size_t capacity = s.std().capacity();
      ASSERT_EQ(b.unpackString(s), 0);
      EXPECT_EQ(s.std(), read) << "before \"" << before << "\"";
      EXPECT_EQ(std::strlen(s.c_str()), read.size()) << "before \"" << before << "\"";
      EXPECT_EQ(b.curOffset, 6 + read.size() + 1);
      if (read.size() <= capacity) {
        EXPECT_EQ(s.std().data(), room) << "before \"" << before << "\" read \"" << read << "\"";
      }
    }
  }
}

// Texts of every length up to 80 at every distance from the buffer's end (the
// zero byte last, or more bytes behind it) and from its start, read into
// strings that held shorter, equal and longer texts, with and without more
// room: exactly the text, the offset past its zero byte. A buffer that ends
// before the zero byte, however near, gives false and changes nothing, though
// a zero byte lies just behind its end.
TEST(PackBuffer, TakeTextFindsItsZeroByteWhereverTheBufferEnds) {
  const std::string held[] = {"", "h", std::string(7, 'g'), std::string(15, 'f'), std::string(16, 'e'),
                              std::string(40, 'd'), std::string(70, 'c'), std::string(300, 'b')};
  // Every length up to 80, and long ones about where the search gives way to the library's.
  std::vector<size_t> lengths;
  for (size_t length = 0; length <= 80; ++length) lengths.push_back(length);
  for (size_t length : {255, 256, 257, 271, 272, 273, 290}) lengths.push_back(length);
  for (const uint32_t at : {0u, 3u, 24u}) {
    for (const size_t length : lengths) {
      std::string text;
      for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
      for (size_t after = 0; after <= 17; ++after) {
        KLVPackBuffer b(at + length + 1 + after + 32, 1024);
        ASSERT_NE(b.buffer, nullptr);
        std::memset(b.buffer, 'z', b.bufferSize);
        // Zero bytes in front of the text are none of its own.
        if (at > 0) b.buffer[at - 1] = 0;
        std::memcpy(b.buffer + at, text.data(), length);
        b.buffer[at + length] = 0;
        for (const std::string& before : held) {
          for (const bool room : {false, true}) {
            SCOPED_TRACE("at " + std::to_string(at) + " length " + std::to_string(length) + " after " +
                         std::to_string(after) + " held \"" + before + "\"" + (room ? " with room" : ""));
            KLVString s(before.c_str());
            if (room) s.std().reserve(96);
            b.bufferSize = static_cast<uint32_t>(at + length + 1 + after);
            b.curOffset = at;
            ASSERT_TRUE(KLVTakeText(b, s));
            EXPECT_EQ(s.std(), text);
            EXPECT_EQ(std::strlen(s.c_str()), length);
            EXPECT_EQ(b.curOffset, at + length + 1);
            if (after > 0) continue;
            // Cut before the zero byte.
            for (size_t cut = 0; cut <= length; ++cut) {
              KLVString kept(before.c_str());
              b.bufferSize = static_cast<uint32_t>(at + cut);
              b.curOffset = at;
              EXPECT_FALSE(KLVTakeText(b, kept)) << "cut " << cut;
              EXPECT_EQ(kept.std(), before) << "cut " << cut;
              EXPECT_EQ(b.curOffset, at) << "cut " << cut;
            }
          }
        }
      }
    }
  }
}

// A text read into a string that holds it already, or nearly: the same text,
// one character other (first, inside, last), one zero byte inside at the same
// length, the text with more behind or cut short. Each ends as exactly the
// text read, short and long ones, with the bytes behind it holding more
// texts or ending soon after it.
TEST(PackBuffer, TakeTextIntoAStringHoldingNearlyTheSame) {
  for (const size_t length : {0, 1, 2, 7, 14, 15, 16, 17, 23, 31, 32, 33, 60}) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('A' + i % 26);
    std::vector<std::string> held = {text, text + "x", text + std::string(1, '\0') + "c", text + std::string(20, 'y'),
                                     text.substr(0, length / 2)};
    for (const size_t at : {size_t(0), length / 2, length ? length - 1 : 0}) {
      if (at >= length) continue;
      std::string other = text;
      other[at] = 'q';
      held.push_back(other);
      std::string zeroInside = text;
      zeroInside[at] = '\0';
      held.push_back(zeroInside);
    }
    for (const size_t after : {0, 1, 5, 40}) {
      std::vector<unsigned char> bytes(text.begin(), text.end());
      bytes.push_back(0);
      for (size_t i = 0; i < after; ++i) bytes.push_back(i % 7 ? static_cast<unsigned char>('a' + i % 26) : 0);
      for (const std::string& before : held) {
        for (const bool room : {false, true}) {
          SCOPED_TRACE("length " + std::to_string(length) + " after " + std::to_string(after) + " held size " +
                       std::to_string(before.size()) + (room ? " with room" : ""));
          KLVString s;
          s.std() = before;
          if (room) s.std().reserve(96);
          uint32_t offset = 0;
          ASSERT_TRUE(KLVTakeTextAt(bytes.data(), static_cast<uint32_t>(bytes.size()), offset, s));
          EXPECT_EQ(s.std(), text);
          EXPECT_EQ(s.std().size(), length);
          EXPECT_EQ(offset, length + 1);
        }
      }
    }
  }
}

// A text written in place, of every length about the widths the write and
// the search for its end move at once, whole or with a zero byte inside at
// each place: its characters up to that zero byte, then a zero byte, the
// bytes behind left as they were, as packString writes it.
TEST(PackBuffer, PutTextWritesUpToTheFirstZeroByteAndNoFurther) {
  for (size_t length = 0; length <= 70; ++length) {
    std::string full;
    for (size_t i = 0; i < length; ++i) full += static_cast<char>('a' + i % 26);
    std::vector<std::string> texts = {full};
    for (size_t zero = 0; zero < length; ++zero) {
      std::string cut = full;
      cut[zero] = '\0';
      texts.push_back(cut);
    }
    for (const std::string& text : texts) {
      for (const uint32_t at : {0u, 5u}) {
        SCOPED_TRACE("length " + std::to_string(length) + " zero at " + std::to_string(std::strlen(text.c_str())) +
                     " at " + std::to_string(at));
        KLVString s;
        s.std() = text;
        const size_t stored = std::strlen(text.c_str());
        KLVPackBuffer put(at + stored + 1 + 20, 1024);
        ASSERT_NE(put.buffer, nullptr);
        std::memset(put.buffer, 'z', put.bufferSize);
        put.curOffset = at;
        ASSERT_EQ(KLVPutText(put, s), 0);
        EXPECT_EQ(put.curOffset, at + stored + 1);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(put.buffer) + at, stored + 1), std::string(text.c_str(), stored + 1));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(put.buffer) + at + stored + 1, 20), std::string(20, 'z'));
        KLVPackBuffer packed(0, 1024);
        ASSERT_EQ(packed.packString(text.c_str(), 0), 0);
        ASSERT_EQ(packed.curOffset, stored + 1);
        EXPECT_EQ(std::memcmp(packed.buffer, put.buffer + at, stored + 1), 0);
      }
    }
  }
}

class PackBufferReport : public ::testing::Test {
protected:
  void SetUp() override { TypesReports::clear(); }
};

TEST_F(PackBufferReport, ReadPastTheEndCopiesNothing) {
  KLVPackBuffer b(3, 1024);   // sized to its contents, as a record read from a file
  b.packBytes("\x01\x02\x03", 3);
  b.curOffset = 0;
  int32_t target = 0x5A5A5A5A;
  EXPECT_EQ(b.unpackLong(target), RC_READ_FAILED);
  EXPECT_EQ(target, 0x5A5A5A5A);
  EXPECT_EQ(b.curOffset, 0u);
  EXPECT_TRUE(TypesReports::oneReport("curOffset + Size <= bufferSize", "klvtypes"));

  // The bytes that are there can still be read.
  unsigned char byte = 0;
  EXPECT_EQ(b.unpackByte(byte), 0);
  EXPECT_EQ(byte, 1);
}

TEST_F(PackBufferReport, ByteAndStringReadsAtTheEnd) {
  KLVPackBuffer b(1, 1024);
  b.packByte(9);
  unsigned char byte = 0x77;
  KLVString s("kept");
  EXPECT_EQ(b.unpackByte(byte), RC_READ_FAILED);   // offset 1 of 1
  EXPECT_EQ(b.unpackString(s), RC_READ_FAILED);
  EXPECT_EQ(byte, 0x77);
  EXPECT_EQ(s, "kept");
  auto reports = TypesReports::texts();
  ASSERT_EQ(reports.size(), 2u);
  for (const auto& r : reports) EXPECT_NE(r.find("Expression curOffset < bufferSize"), std::string::npos);
}

TEST_F(PackBufferReport, TextWithoutZeroByteIsNotReadPastTheBuffer) {
  // A damaged record that ends inside a text: the reader stops at the end of
  // the allocation (a memory checker sees any byte read beyond it).
  KLVPackBuffer b(3, 1024);
  b.packBytes("XYZ", 3);
  b.curOffset = 1;
  KLVString s;
  EXPECT_EQ(b.unpackString(s), RC_READ_FAILED);
  EXPECT_EQ(s, "YZ");
  EXPECT_EQ(b.curOffset, 3u);
  EXPECT_TRUE(TypesReports::oneReport("curOffset < bufferSize", "klvtypes"));
}

TEST_F(PackBufferReport, DataOfAnEmptyBufferIsReported) {
  KLVPackBuffer b(0, 1024);
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_TRUE(TypesReports::oneReport("buffer != NULL", "klvtypes"));
  TypesReports::clear();
  b.packByte(1);
  EXPECT_EQ(b.data(), b.buffer);
  EXPECT_TRUE(TypesReports::texts().empty());
}
