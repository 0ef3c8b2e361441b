#include "klvstoredtext.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <mutex>
#include <typeinfo>
#include "item.h"
#include "klvlink.h"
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

}  // namespace

// A text looked for without regard to case, folded once: its characters in
// upper case, and its first and last character as a test of one byte each. A
// letter's two cases differ in bit 0x20 alone, so a byte or'ed with 0x20 is the
// lower case letter for both; other characters are compared as they are.
KLVFoldedText::KLVFoldedText(std::string_view text) : folded_(Folded(text)) {
  if (folded_.empty()) return;
  auto test = [](unsigned char c, unsigned char& want, unsigned char& mask) {
    mask = c >= 'A' && c <= 'Z' ? 0x20 : 0;
    want = static_cast<unsigned char>(c | mask);
  };
  test(static_cast<unsigned char>(folded_.front()), first_, firstMask_);
  test(static_cast<unsigned char>(folded_.back()), last_, lastMask_);
  // A character that is no letter has one byte: the library's search for one
  // byte finds its places, the rarer the character the fewer. Marks and other
  // signs are taken before digits, digits before spaces.
  auto rank = [](unsigned char c) { return c == ' ' ? 1 : c >= '0' && c <= '9' ? 2 : 3; };
  int best = 0;
  for (size_t i = 0; i < folded_.size(); ++i) {
    const auto c = static_cast<unsigned char>(folded_[i]);
    if (c >= 'A' && c <= 'Z') continue;
    if (rank(c) >= best) {
      best = rank(c);
      anchor_ = i;
    }
  }
}

bool KLVFoldedText::in(const unsigned char* bytes, size_t length) const {
  const size_t n = folded_.size();
  if (n == 0) return true;
  if (length < n) return false;
  const auto* text = reinterpret_cast<const unsigned char*>(folded_.data());
  // The characters between the first and the last, at a start whose two ends match.
  auto middle = [&](const unsigned char* p) {
    for (size_t i = 1; i + 1 < n; ++i)
      if (Upper(p[i]) != text[i]) return false;
    return true;
  };
  const size_t lastStart = length - n;
  if (anchor_ != kNoAnchor) {
    const unsigned char byte = text[anchor_];
    const unsigned char* end = bytes + lastStart + anchor_ + 1;   // past the anchor's last place
    for (const unsigned char* p = bytes + anchor_; p < end; ++p) {
      p = static_cast<const unsigned char*>(std::memchr(p, byte, static_cast<size_t>(end - p)));
      if (!p) return false;
      const unsigned char* start = p - anchor_;
      if ((start[0] | firstMask_) == first_ && (start[n - 1] | lastMask_) == last_ && middle(start)) return true;
    }
    return false;
  }
  size_t at = 0;
#ifdef __SSE2__
  // Sixteen starts at once: their first bytes and their last bytes tested side
  // by side; only the starts where both match are looked at further.
  const __m128i first = _mm_set1_epi8(static_cast<char>(first_)), firstMask = _mm_set1_epi8(static_cast<char>(firstMask_));
  const __m128i last = _mm_set1_epi8(static_cast<char>(last_)), lastMask = _mm_set1_epi8(static_cast<char>(lastMask_));
  for (; at + 16 <= lastStart + 1; at += 16) {
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + n - 1));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(heads, firstMask), first),
                                       _mm_cmpeq_epi8(_mm_or_si128(tails, lastMask), last));
    for (unsigned starts = static_cast<unsigned>(_mm_movemask_epi8(both)); starts != 0; starts &= starts - 1)
      if (middle(bytes + at + static_cast<unsigned>(__builtin_ctz(starts)))) return true;
  }
#endif
  for (; at <= lastStart; ++at) {
    const unsigned char* p = bytes + at;
    if ((p[0] | firstMask_) == first_ && (p[n - 1] | lastMask_) == last_ && middle(p)) return true;
  }
  return false;
}

namespace {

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

// The texts an empty record holds, as RecContainsText looks through them: its
// own text fields and those of its live sub-records.
void GatherTexts(KLVRec* rec, std::vector<KLVString>& out) {
  for (int i = 1; i <= rec->numFields(); ++i) {
    const int type = rec->fieldInfo[i].type;
    void* data = rec->fieldData(static_cast<unsigned long>(i));
    if (!data) continue;
    if (type == FIELD_TYPE_STRING && !static_cast<KLVString*>(data)->isEmpty()) {
      out.push_back(*static_cast<KLVString*>(data));
    } else if (type == FIELD_TYPE_ARRAY) {
      auto* array = static_cast<KLVRecArray*>(data);
      for (int pos = 1; pos <= array->numItems; ++pos)
        if (KLVRec* sub = array->item(pos); sub && !(sub->flags & RECFLAG_DELETED)) GatherTexts(sub, out);
    }
  }
}

// An array whose every sub-record is stored behind its 4-byte length
// (KLVSubRec's form with a definition): its bytes are passed over unread.
constexpr long kSubRecs = -3;

bool SubRecsBehindLengths(KLVRecArray& array) {
  if (!array.recDef) return false;
  KLVRec* sub = array.addItem(nullptr);
  return sub && sub->recDef && (typeid(*sub) == typeid(KLVSubItem) || typeid(*sub) == typeid(KLVLinkSubItem));
}

}  // namespace

// What an empty record of a type tells whatever the texts searched for.
struct KLVStoredTextTest::Shape {
  bool plain = false;
  std::vector<KLVString> emptyTexts;   // the texts an empty record holds already
  // The body as an item reads it: the links, then each stored field with a
  // value object (KLVRec::storedWidth, or kSubRecs).
  struct Step {
    long width;
    bool keepsDefault;
  };
  std::vector<Step> steps;
  std::vector<int> stepOf;   // per field number: its step; -1 when only decoding finds it
  std::vector<bool> isText;  // per field number: a text field

  // Where step lies in body: false when the body ends before it (the field
  // keeps what the record held) or does not hold it whole.
  bool find(int step, const unsigned char* body, size_t length, size_t& at, size_t& size) const {
    size_t offset = 0;
    for (int i = 0;; ++i) {
      if (offset >= length) return false;
      const Step& s = steps[static_cast<size_t>(i)];
      size_t width = static_cast<size_t>(s.width);
      if (s.width == KLVRec::storedText) {
        const void* zero = std::memchr(body + offset, 0, length - offset);
        if (!zero) return false;
        width = static_cast<size_t>(static_cast<const unsigned char*>(zero) - (body + offset)) + 1;
      } else if (s.width == kSubRecs) {
        unsigned long taken = 0;
        if (!KLVRecArray::storedLength(body + offset, length - offset, s.keepsDefault, taken)) return false;
        width = taken;
      }
      if (width > length - offset) return false;
      if (i == step) {
        at = offset;
        size = s.width == KLVRec::storedText ? width - 1 : width;
        return true;
      }
      offset += width;
    }
  }
};

namespace {

using Shape = KLVStoredTextTest::Shape;

// The layout of rec's body (an item of the plain class): the links first.
void Layout(KLVItem* rec, Shape& shape) {
  shape.stepOf.assign(static_cast<size_t>(rec->numFields()) + 1, -1);
  shape.isText.assign(shape.stepOf.size(), false);
  for (int f = 1; f <= rec->numFields(); ++f) shape.isText[static_cast<size_t>(f)] = rec->fieldInfo[f].type == FIELD_TYPE_STRING;
  if (!SubRecsBehindLengths(rec->linkList)) return;
  shape.steps.push_back({kSubRecs, rec->linkList.keepsDefault != 0});
  for (int f = 1; f <= rec->numFields(); ++f) {
    const KLVFieldDescriptor& d = rec->fieldInfo[f];
    void* data = rec->fieldData(static_cast<unsigned long>(f));
    if (!d.stored || !data) continue;   // nothing of it in the bytes
    long width = KLVRec::storedWidth(d.type, data);
    bool keepsDefault = false;
    if (width == KLVRec::storedUnknown && d.type == FIELD_TYPE_ARRAY) {
      auto* array = static_cast<KLVRecArray*>(data);
      if (SubRecsBehindLengths(*array)) {
        width = kSubRecs;
        keepsDefault = array->keepsDefault != 0;
      }
    }
    if (width == KLVRec::storedUnknown) return;   // the fields behind it too
    shape.stepOf[static_cast<size_t>(f)] = static_cast<int>(shape.steps.size());
    shape.steps.push_back({width, keepsDefault});
  }
}

std::shared_ptr<const Shape> MakeShape(KLVRec* navigating, unsigned long type) {
  auto shape = std::make_shared<Shape>();
  // The record that decoding would fill: the navigating record's class for the type.
  auto* maker = KLVCachedCast<KLVVDbRec>(navigating);
  std::unique_ptr<KLVRec> empty(maker ? maker->makeRecordOfType(type, 0) : nullptr);
  if (empty && !(empty->ramFlags & RECFLAG_DISCARD) && typeid(*empty) == typeid(KLVItem) &&
      TextComesFromBody(empty.get(), 0)) {
    shape->plain = true;
    GatherTexts(empty.get(), shape->emptyTexts);
    Layout(static_cast<KLVItem*>(empty.get()), *shape);
  }
  return shape;
}

// The shapes of the types as a plain item navigating makes their records, whose
// rule (the type's definition and its prototype) does not depend on which item
// navigates: kept for the process, dropped whole when a definition is saved or
// the list of definitions changes.
struct SharedShapes {
  std::mutex mutex;
  unsigned long definitionSaves = 0, listChanges = 0;
  std::map<unsigned long, std::shared_ptr<const Shape>> byType;
};
SharedShapes sharedShapes;

std::shared_ptr<const Shape> ShapeOf(KLVRec* navigating, unsigned long type) {
  if (!navigating || typeid(*navigating) != typeid(KLVItem)) return MakeShape(navigating, type);
  const unsigned long saves = KLVItemDef::definitionSaves(), changes = KLVRecDef::listChanges();
  {
    std::lock_guard<std::mutex> lock(sharedShapes.mutex);
    if (sharedShapes.definitionSaves != saves || sharedShapes.listChanges != changes) {
      sharedShapes.byType.clear();
      sharedShapes.definitionSaves = saves;
      sharedShapes.listChanges = changes;
    }
    auto known = sharedShapes.byType.find(type);
    if (known != sharedShapes.byType.end()) return known->second;
  }
  // Made unlocked: making the record may load a definition, which may wait for
  // another thread that searches too.
  std::shared_ptr<const Shape> made = MakeShape(navigating, type);
  // Kept only when no definition changed meanwhile (the list grows when the
  // record's own definitions are first loaded: its next search keeps it).
  std::lock_guard<std::mutex> lock(sharedShapes.mutex);
  if (KLVItemDef::definitionSaves() == saves && KLVRecDef::listChanges() == changes &&
      sharedShapes.definitionSaves == saves && sharedShapes.listChanges == changes)
    sharedShapes.byType.emplace(type, made);
  return made;
}

}  // namespace

bool BytesContainNoCase(const unsigned char* bytes, size_t length, std::string_view text) {
  return KLVFoldedText(text).in(bytes, length);
}

bool StoredItemField(KLVRec* navigating, unsigned long type, const unsigned char* body, size_t length,
                     unsigned long fieldNum, size_t& at, size_t& size) {
  std::shared_ptr<const Shape> shape = ShapeOf(navigating, type);
  if (!shape->plain || fieldNum >= shape->stepOf.size() || !shape->isText[fieldNum] || shape->stepOf[fieldNum] < 0)
    return false;
  return shape->find(shape->stepOf[fieldNum], body, length, at, size);
}

struct KLVStoredTextTest::Kind {
  std::shared_ptr<const Shape> shape;
  // The texts tested on the bytes, in their order: not those that an empty
  // record of the type holds already (a body that ends early leaves a field's
  // first text in place), nor those whose field is no text field.
  struct Test {
    const KLVFoldedText* text;
    int step;   // the step of the field it must lie in; -1 the whole body
  };
  std::vector<Test> tests;
};

KLVStoredTextTest::KLVStoredTextTest() = default;
KLVStoredTextTest::~KLVStoredTextTest() = default;

void KLVStoredTextTest::setTexts(const std::vector<KLVStoredText>& texts) {
  if (texts == texts_) return;
  texts_ = texts;
  folded_.clear();
  for (const KLVStoredText& t : texts_) folded_.emplace_back(t.text);
  kinds_.clear();
  last_ = nullptr;
}

const KLVStoredTextTest::Kind& KLVStoredTextTest::kindOf(KLVRec* navigating, unsigned long type) {
  // A definition saved since may have changed a type's fields.
  const unsigned long saves = KLVItemDef::definitionSaves(), changes = KLVRecDef::listChanges();
  if (navigating != navigating_ || saves != definitionSaves_ || changes != listChanges_) {
    kinds_.clear();
    last_ = nullptr;
    navigating_ = navigating;
    definitionSaves_ = saves;
    listChanges_ = changes;
  }
  if (last_ && lastType_ == type) return *last_;
  auto known = kinds_.find(type);
  if (known != kinds_.end()) {
    lastType_ = type;
    last_ = known->second.get();
    return *last_;
  }
  auto kind = std::make_unique<Kind>();
  kind->shape = ShapeOf(navigating, type);
  const Shape& shape = *kind->shape;
  if (shape.plain) {
    for (size_t i = 0; i < texts_.size(); ++i) {
      const KLVStoredText& t = texts_[i];
      const KLVString text(t.text.c_str());
      bool held = false;
      for (const KLVString& there : shape.emptyTexts) held = held || TextContainsNoCase(there, text);
      int step = -1;
      if (t.fieldNum != 0) {
        // A condition on a field that is no text field is the decoded test's to report.
        if (t.fieldNum < shape.isText.size() && shape.isText[t.fieldNum]) step = shape.stepOf[t.fieldNum];
        else held = true;
      }
      if (!held) kind->tests.push_back({&folded_[i], step});
    }
  }
  lastType_ = type;
  last_ = kind.get();
  kinds_.emplace(type, std::move(kind));
  return *last_;
}

// Whether text lies in the bytes of the field at step, when the body tells
// where they are: apart from the test of the whole body, which most bodies fail.
[[gnu::noinline]] static bool InField(const Shape& shape, int step, const KLVFoldedText& text,
                                      const unsigned char* body, size_t length) {
  size_t at = 0, size = 0;
  return !shape.find(step, body, length, at, size) || text.in(body + at, size);
}

bool KLVStoredTextTest::mayHold(KLVRec* navigating, unsigned long type, const unsigned char* body, size_t length) {
  if (texts_.empty()) return true;
  // The kind of the type before, asked record after record, without a call.
  const bool same = last_ && lastType_ == type && navigating == navigating_ &&
                    KLVItemDef::definitionSaves() == definitionSaves_ && KLVRecDef::listChanges() == listChanges_;
  const Kind& kind = same ? *last_ : kindOf(navigating, type);
  if (!kind.shape->plain) return true;
  for (const Kind::Test& t : kind.tests) {
    // A text a field must hold lies in that field's bytes (the whole body when
    // they cannot be told apart): a body that does not hold it anywhere is
    // ruled out first, without finding the field.
    if (!t.text->in(body, length)) return false;
    if (t.step >= 0 && !InField(*kind.shape, t.step, *t.text, body, length)) return false;
  }
  return true;
}
