// The record dump.
#include "klvrecdump.h"

#include <cstdio>
#include <memory>
#include <string>
#include "item.h"
#include "klvpack.h"
#include "klvprog.h"
#include "viewitem.h"

namespace {
// These words are part of the dump's text, so changing one makes a new dump differ from an older
// one in each line of that type. An unlisted type still gets its line, as OTHER with an empty
// value.
const char* TypeName(int type) {
  switch (type) {
    case FIELD_TYPE_INT: return "INT";
    case FIELD_TYPE_STRING: return "STRING";
    case FIELD_TYPE_DATE: return "DATE";
    case FIELD_TYPE_MONEY: return "MONEY";
    case FIELD_TYPE_ARRAY: return "ARRAY";
    case FIELD_TYPE_PACK_OBJECT: return "PACK";
    case FIELD_TYPE_TIME: return "TIME";
    case FIELD_TYPE_NUMBER: return "NUMBER";
    case FIELD_TYPE_CUSTOM: return "CUSTOM";
    case FIELD_TYPE_DURATION: return "DURATION";
    case FIELD_TYPE_RECNUM: return "RECNUM";
    case FIELD_TYPE_SUBRECNUM: return "SUBRECNUM";
    default: return "OTHER";
  }
}

// Escapes quotes, backslashes and line ends, so that a text value stays on one line and its end
// can be told. The text a"b comes out as "a\"b".
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out + "\"";
}

// A packed value as its bytes: 32-bit words (least significant byte first)
// when they fill it, else hexadecimal.
std::string Packed(KLVPackObject* object) {
  KLVPackBuffer buffer(64, 64);
  // A failed pack shows as a question mark, which tells it from an object that packs to no bytes
  // and gives empty text.
  if (object->pack(buffer, 1) != RC_OK) return "?";
  std::string out;
  char cell[16];
  // Eight bytes print as two decimal numbers, six bytes as six hexadecimal pairs.
  const bool words = buffer.curOffset % 4 == 0;
  for (uint32_t i = 0; i < buffer.curOffset; i += words ? 4 : 1) {
    if (words) {
      const unsigned char* b = buffer.buffer + i;
      // Put together byte by byte, so the result doesn't depend on the machine's byte order: 01 02
      // 00 00 gives 1 + 512 = 513. The top byte is widened to unsigned before its shift, as 0x80
      // or more would not fit an int; FF FF FF FF prints as -1.
      std::snprintf(cell, sizeof cell, "%d", static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24));
    } else {
      std::snprintf(cell, sizeof cell, "%02X", buffer.buffer[i]);
    }
    out += (out.empty() ? "" : " ") + std::string(cell);
  }
  return out;
}

std::string Value(KLVRec* rec, int n) {
  // A field without data gives empty text; DumpFields still writes its path and type.
  void* data = rec->fieldData(static_cast<unsigned long>(n));
  if (!data) return "";
  char cell[48];
  // fieldData returns an untyped pointer, so the field's type code alone decides the cast. A new
  // type needs its case here and in TypeName.
  switch (rec->fieldInfo[n].type) {
    case FIELD_TYPE_INT:
    case FIELD_TYPE_RECNUM:
    case FIELD_TYPE_SUBRECNUM: return std::to_string(static_cast<KLVInt*>(data)->value);
    case FIELD_TYPE_STRING: return Quoted(static_cast<KLVString*>(data)->std());
    // Codes, so that the date and time formats do not change the dump.
    case FIELD_TYPE_DATE: return std::to_string(static_cast<KLVDate*>(data)->code);
    case FIELD_TYPE_TIME: return std::to_string(static_cast<KLVTime*>(data)->code);
    case FIELD_TYPE_MONEY: std::snprintf(cell, sizeof cell, "%.2f", static_cast<KLVMoney*>(data)->amount); return cell;
    // Fifteen digits hide the rounding of binary fractions: 0.1 prints as 0.1.
    case FIELD_TYPE_NUMBER: std::snprintf(cell, sizeof cell, "%.15g", static_cast<KLVNumber*>(data)->value); return cell;
    case FIELD_TYPE_PACK_OBJECT:
    case FIELD_TYPE_CUSTOM:
    case FIELD_TYPE_DURATION: return Packed(static_cast<KLVPackObject*>(data));
    default: return "";
  }
}

// The path grows with the depth: for record 12, field 5 an array, its second item's field 1 is
// written as #12.5.2.1. Sub-records go through this same function, so arrays within arrays work
// alike.
void DumpFields(KLVRec* rec, const std::string& path, std::ostream& out) {
  for (int n = 1; n <= rec->numFields(); ++n) {
    // A skipped field keeps its number, so the paths of the fields after it don't move.
    if (!rec->fieldInfo[n].stored) continue;
    const std::string at = path + "." + std::to_string(n);
    if (rec->fieldInfo[n].type != FIELD_TYPE_ARRAY) {
      out << at << " " << TypeName(rec->fieldInfo[n].type) << " " << Value(rec, n) << "\n";
      continue;
    }
    auto* array = static_cast<KLVRecArray*>(rec->fieldData(static_cast<unsigned long>(n)));
    // An array that was never made counts as empty. A null item is passed over below but stays in
    // the count, and later items keep their own numbers.
    const int count = array ? array->numItems : 0;
    out << at << " ARRAY " << count << "\n";
    for (int i = 1; i <= count; ++i)
      if (auto* sub = static_cast<KLVRec*>(array->item(i))) DumpFields(sub, at + "." + std::to_string(i), out);
  }
}
}  // namespace

// A last number of 0 or beyond the end is cut to the last record, and a first number of 0 starts
// at 1. When the first lies beyond the last, nothing is written and the result is still RC_OK.
int DumpRecords(unsigned long from, unsigned long to, std::ostream& out) {
  auto* general = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  if (!general) return RC_FAILED;
  const unsigned long last = general->numRecs();
  if (to == 0 || to > last) to = last;
  // Stored values, not those a window on this screen would show.
  const int oldLink = AItemViewItem::disableAutoLink;
  // Linking and scaling are settings shared with the rest of the program, so both are saved and
  // put back after the loop. A return added inside the loop would leave them switched off.
  const int oldScaling = KLVSystemInfo::isScalingEnabled();
  AItemViewItem::disableAutoLink = 1;
  KLVSystemInfo::enableScaling(0);
  for (unsigned long n = from ? from : 1; n <= to; ++n) {
    std::unique_ptr<KLVItem> rec(general->getItem(n, nullptr, 0, 0));
    if (!rec) {
      // A record that can't be read still gets a line, so a gap shows in the dump.
      out << "#" << n << " unreadable or deleted\n";
      continue;
    }
    out << "#" << n << " type " << rec->recType() << "\n";
    DumpFields(rec.get(), "#" + std::to_string(n), out);
  }
  KLVSystemInfo::enableScaling(oldScaling);
  AItemViewItem::disableAutoLink = oldLink;
  return RC_OK;
}
