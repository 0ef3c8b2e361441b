// Texts a search needs tested on a record's stored bytes before the record is
// decoded. A text field's characters lie in the body as they are stored, so a
// body that does not hold the text (letters compared without case, as the
// decoded test does) belongs to no record whose text fields hold it, provided
// every text field of the record's type comes from the body. What an empty
// record of a type tells (whether it is such a type, the texts it holds, where
// each field lies in the body) is learnt once and kept for the process while
// the definitions stay as they are; a text that must lie in one field is looked
// for in that field's bytes when the body tells where they are.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class KLVRec;

// 1 when text occurs in bytes, letters a to z without regard to case (the rule
// of TextContainsNoCase); an empty text always occurs.
bool BytesContainNoCase(const unsigned char* bytes, size_t length, std::string_view text);

// A text prepared once for BytesContainNoCase's test, which a walk makes on
// record after record.
class KLVFoldedText {
public:
  explicit KLVFoldedText(std::string_view text);
  // Whether the text occurs in bytes (always when it is empty).
  bool in(const unsigned char* bytes, size_t length) const;

private:
  static constexpr size_t kNoAnchor = ~size_t(0);
  std::string folded_;   // in upper case
  unsigned char first_ = 0, firstMask_ = 0, last_ = 0, lastMask_ = 0;
  size_t anchor_ = kNoAnchor;   // where its rarest character that is no letter lies
};

struct KLVStoredText {
  std::string text;
  unsigned long fieldNum = 0;   // 0: any text field; else the text field it must lie in
  bool operator==(const KLVStoredText&) const = default;
};

// Where text field fieldNum of a record of type lies in body (at and size,
// without its zero byte), as the record made by navigating's record-of-type
// rule reads it: false when only decoding tells, for a field that is no text
// field, or when the type's records are not read field by field from their bodies.
bool StoredItemField(KLVRec* navigating, unsigned long type, const unsigned char* body, size_t length,
                     unsigned long fieldNum, size_t& at, size_t& size);

class KLVStoredTextTest {
public:
  KLVStoredTextTest();
  ~KLVStoredTextTest();
  KLVStoredTextTest(const KLVStoredTextTest&) = delete;
  KLVStoredTextTest& operator=(const KLVStoredTextTest&) = delete;

  // The texts that every matching record holds in a text field (of its own or
  // of a sub-record); none: no test. What was learnt stays while they are the same.
  void setTexts(const std::vector<KLVStoredText>& texts);
  bool empty() const { return texts_.empty(); }
  // false only when no record of type, made by navigating's record-of-type
  // rule, with this body can hold every text.
  bool mayHold(KLVRec* navigating, unsigned long type, const unsigned char* body, size_t length);

  struct Shape;

private:
  struct Kind;
  const Kind& kindOf(KLVRec* navigating, unsigned long type);

  std::vector<KLVStoredText> texts_;
  std::vector<KLVFoldedText> folded_;
  KLVRec* navigating_ = nullptr;
  unsigned long definitionSaves_ = 0, listChanges_ = 0;
  std::map<unsigned long, std::unique_ptr<Kind>> kinds_;
  // The kind asked for last: a walk meets one type record after record.
  unsigned long lastType_ = 0;
  const Kind* last_ = nullptr;
};
