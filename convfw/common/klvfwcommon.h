// What every Fernwick record class shares: the data directory that the data set
// names, the files found in it without regard to case, the class-wide tables of
// a record class, key texts, and a reader of stored bodies that never reads past
// the bytes it was given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include "klvrec.h"

class KLVPackBuffer;

// Results of the key routines' compare and range commands.
enum : int {
  FW_EQUAL = -10000,
  FW_FIRST_BEFORE = -10001,   // the first entry sorts before the second / before the range
  FW_FIRST_AFTER = -10002,    // the first entry sorts after the second / after the range
  FW_NO_KEY = 10009,          // the record has no key of that number
};

// The Fernwick data directory: an absolute path, set by the data set before any
// record class opens a file. 10012 for an empty or relative path (nothing kept).
int SetFwDataDirectory(const char* path);
const std::string& FwDataDirectory();
// The path of a file of the data directory: an existing entry whose name equals
// name without regard to case, else the name as given.
std::string FwFilePath(const char* name);
// The name of the entry of directory dir whose name equals name without regard
// to case (an exact match first); empty when there is none.
std::string FwFindEntry(const std::string& dir, const char* name);

// The shared tables of one record class.
struct FwClassState {
  KLVFieldDescriptor* fieldTable = nullptr;
  KLVRecControlTable* displayTable = nullptr;
  int liveCount = 0;
  void reset() { *this = FwClassState(); }
  void release();   // frees both tables
  void releaseDisplay();
};

struct FwField {
  void* member;
  int type;
  int stored;
};
// A field table with ref as its reference object; the rows follow in order.
KLVFieldDescriptor* FwMakeFieldTable(void* ref, std::initializer_list<FwField> rows);

// Text comparisons of the keys: letters A-Z fold to a-z, other bytes compare as
// they are (unsigned). Negative, 0 or positive. The counted form looks at no
// more than n bytes.
int FwCompareText(const char* a, const char* b);
int FwCompareText(const char* a, const char* b, size_t n);
// -10001 / -10000 / -10002 for a below / equal / above b.
inline int FwOrder(long long a, long long b) { return a < b ? FW_FIRST_BEFORE : a > b ? FW_FIRST_AFTER : FW_EQUAL; }
inline int FwOrderOfText(int cmp) { return cmp < 0 ? FW_FIRST_BEFORE : cmp > 0 ? FW_FIRST_AFTER : FW_EQUAL; }
// Copies text into room bytes: at most room - 1 characters and a zero byte.
void FwPutKeyText(unsigned char* to, const char* text, size_t room);
// The zero-terminated text at p within room bytes (a text without a zero byte
// in its room is taken to the room's end).
std::string FwKeyText(const unsigned char* p, size_t room);

uint16_t FwGet16(const unsigned char* p);
void FwPut16(unsigned char* p, uint16_t v);

// The stored fields of rec from buffer, in field order, checked against the
// bytes there: a body that ends between two fields leaves the rest at their
// defaults; one that ends inside a field, an array count that passes the data
// or a text without its zero byte gives 110012. Arrays read through their own
// unpack.
int FwUnpackFields(KLVRec* rec, KLVPackBuffer& buffer);
// Whether n more bytes are there, and whether a zero byte follows within them.
bool FwHasBytes(const KLVPackBuffer& buffer, size_t n);
bool FwHasText(const KLVPackBuffer& buffer);
