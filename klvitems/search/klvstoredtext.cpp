#include "klvstoredtext.h"

#include <cstring>
#include <typeinfo>
#include "item.h"
#include "klvcachedcast.h"
#include "klvfieldmatch.h"
#include "klvprog.h"
#include "klvvdb.h"

namespace {

unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
  return out;
}

// text is folded already.
bool ContainsFolded(const unsigned char* bytes, size_t length, const std::string& text) {
  const size_t n = text.size();
  if (n == 0) return true;
  if (length < n) return false;
  // A letter's two cases differ in bit 0x20 alone: one compare finds both.
  const unsigned char first = static_cast<unsigned char>(text[0]);
  const bool letter = first >= 'A' && first <= 'Z';
  const unsigned char mask = letter ? 0x20 : 0, want = static_cast<unsigned char>(first | mask);
  const unsigned char* end = bytes + (length - n + 1);
  for (const unsigned char* p = bytes; p < end; ++p) {
    if ((*p | mask) != want) continue;
    size_t i = 1;
    while (i < n && Upper(p[i]) == static_cast<unsigned char>(text[i])) ++i;
    if (i == n) return true;
  }
  return false;
}

// Whether every text field of rec, and of one sub-record of each array (added
// to rec here, as decoding adds them), takes its characters from the body as
// stored: records of the plain item classes only, whose decoding is the plain
// field-by-field one, text fields all stored.
bool TextComesFromBody(KLVRec* rec, int depth) {
  for (int i = 1; i <= rec->numFields(); ++i) {
    const KLVFieldDescriptor& d = rec->fieldInfo[i];
    if (d.type == FIELD_TYPE_STRING && (!d.stored || !rec->fieldData(static_cast<unsigned long>(i)))) return false;
    if (d.type != FIELD_TYPE_ARRAY) continue;
    auto* array = static_cast<KLVRecArray*>(rec->fieldData(static_cast<unsigned long>(i)));
    if (!array) continue;   // the text tests pass it over as well
    if (!d.stored || depth >= 4) return false;
    KLVRec* sub = array->addItem(nullptr);
    if (!sub || typeid(*sub) != typeid(KLVSubItem) || !TextComesFromBody(sub, depth + 1)) return false;
  }
  return true;
}

}  // namespace

bool BytesContainNoCase(const unsigned char* bytes, size_t length, std::string_view text) {
  return ContainsFolded(bytes, length, Folded(text));
}

struct KLVStoredTextTest::Kind {
  bool plain = false;
  // Per text: whether it cannot be tested on the bytes: an empty record of the
  // type holds it already (a body that ends early leaves a field's first text
  // in place), or the field it must lie in is no text field.
  std::vector<bool> heldEmpty;
};

KLVStoredTextTest::KLVStoredTextTest() = default;
KLVStoredTextTest::~KLVStoredTextTest() = default;

void KLVStoredTextTest::setTexts(const std::vector<KLVStoredText>& texts) {
  if (texts == texts_) return;
  texts_ = texts;
  folded_.clear();
  for (const KLVStoredText& t : texts_) folded_.push_back(Folded(t.text));
  kinds_.clear();
  last_ = nullptr;
}

const KLVStoredTextTest::Kind& KLVStoredTextTest::kindOf(KLVRec* navigating, unsigned long type) {
  // A definition saved since may have changed a type's fields.
  const unsigned long saves = KLVItemDef::definitionSaves();
  if (navigating != navigating_ || saves != definitionSaves_) {
    kinds_.clear();
    last_ = nullptr;
    navigating_ = navigating;
    definitionSaves_ = saves;
  }
  if (last_ && lastType_ == type) return *last_;
  auto known = kinds_.find(type);
  if (known != kinds_.end()) {
    lastType_ = type;
    last_ = known->second.get();
    return *last_;
  }
  auto kind = std::make_unique<Kind>();
  // The record that decoding would fill: the navigating record's class for the type.
  auto* maker = KLVCachedCast<KLVVDbRec>(navigating);
  std::unique_ptr<KLVRec> empty(maker ? maker->makeRecordOfType(type, 0) : nullptr);
  if (empty && !(empty->ramFlags & RECFLAG_DISCARD) && typeid(*empty) == typeid(KLVItem) &&
      TextComesFromBody(empty.get(), 0)) {
    kind->plain = true;
    for (const KLVStoredText& t : texts_) {
      // A condition on a field that is no text field is the decoded test's to report.
      const bool textField = t.fieldNum == 0 || (t.fieldNum <= static_cast<unsigned long>(empty->numFields()) &&
                                                 empty->fieldInfo[t.fieldNum].type == FIELD_TYPE_STRING);
      kind->heldEmpty.push_back(!textField || RecContainsText(empty.get(), KLVString(t.text.c_str()), 1) != 0);
    }
  }
  lastType_ = type;
  last_ = kind.get();
  kinds_.emplace(type, std::move(kind));
  return *last_;
}

bool KLVStoredTextTest::mayHold(KLVRec* navigating, unsigned long type, const unsigned char* body, size_t length) {
  if (texts_.empty()) return true;
  const Kind& kind = kindOf(navigating, type);
  if (!kind.plain) return true;
  for (size_t i = 0; i < folded_.size(); ++i)
    if (!kind.heldEmpty[i] && !ContainsFolded(body, length, folded_[i])) return false;
  return true;
}
