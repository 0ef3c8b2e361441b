// KLVItemSearch: the search of the item database, with a record type, a text
// that must occur in the record, a criteria record and two condition lists; the
// choice of the index it walks with its start and stop values, and the walk of
// several indexes merged into one order.
#pragma once
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include "item.h"
#include "klvfieldmatch.h"
#include "klvstoredtext.h"

constexpr int MAX_MERGED_INDEXES = 10;

// One index of a merged walk with its own position (working and saved) and its
// own start and stop values (views on values that the search owns).
struct KLVMergedIndex {
  int32_t indexNum = 0;      // index slot of item.db, 1-based
  uint32_t recType = 0;      // the record type this index covers
  int32_t curValid = 0;
  INDEX_ENTRY_E curEntry{};
  int32_t savedValid = 0;
  INDEX_ENTRY_E savedEntry{};
  std::vector<KLVFieldInfo> startValues;
  std::vector<KLVFieldInfo> stopValues;
};

// A walk's range that is one text at the start of the index's first field: an
// "equal to" or "starts with" text without wildcards that is both the start
// and the stop value, and the only condition the range test takes on the
// index's fields. Folded once as the search is set up, so that each entry's
// range test is one compare; taken only while the search's values and
// conditions are still as they were then.
struct KLVPrefixRange {
  const AIndexedFieldList* fields = nullptr;   // the index's; null: no such range
  const AIndexedField* fieldsAt = nullptr;     // their room, count and first field then
  size_t fieldCount = 0;
  unsigned long firstField = 0;
  unsigned long indexedRecType = 0;
  const KLVString* texts[3] = {};              // start, stop and condition value (or null)
  int conditions = 0;                          // the all-of conditions then
  int condition = -1;                          // the one the range test takes, -1 none
  size_t size = 0;                             // the texts' size
  unsigned int seen = 0;                       // bytes of them the range depends on
  unsigned char raw[(ITEM_INDEX_STRING_LIMIT + 7) / 8 * 8] = {};   // readable in words
  unsigned char folded[(ITEM_INDEX_STRING_LIMIT + 7) / 8 * 8] = {};   // ASCII in upper case, zeros after
  size_t length = 0;                           // the text as a key keeps it
  // The condition is "equal to" and the key keeps its text whole: an entry
  // whose text runs on past it holds a longer field, and lies beyond the end.
  bool exact = false;
  // The walk step under which the range was last found to hold (0: none).
  std::uint64_t heldStep = 0;
};

class KLVItemSearch : public KLVItemTypeSearch {
public:
  // Index 0 with a record type walks the type index (1) instead.
  KLVItemSearch(int indexNumber, unsigned long recType, KLVString anyText, KLVRec* criteriaRec,
                unsigned long pinnedRecNum);
  KLVItemSearch(const KLVItemSearch&) = delete;
  KLVItemSearch& operator=(const KLVItemSearch&) = delete;
  ~KLVItemSearch() override;

  // 0 when rec matches, 10001 when not.
  int compareToRec(KLVRec* rec, void* entry) override;
  // The free text and the all-of text conditions tested on the stored bytes
  // before a record is decoded (a class that changes compareToRec's rules must
  // answer false).
  bool prepareStoredTest() override;
  bool mayMatchStored(KLVRec* navigating, unsigned long type, unsigned int, const unsigned char* body,
                      unsigned long length) override {
    return storedText_.mayHold(navigating, type, body, length);
  }
  KLVItemSearch* asItemSearch() override { return this; }
  // The entries of the walk's index range (every block's, merged), where each
  // stands for one record the search hands out: its conditions hold for every
  // record of the indexes' types, or the range proves them.
  long knownCount(KLVRec* navigating) override;
  // 1 when both searches ask for the same records.
  int isSameSearch(KLVItemSearch* other);
  // Conditions that must all hold, and conditions of which one must hold: 0, or
  // 10012 when the list is full.
  int addFieldMatch(unsigned long recType, unsigned long fieldNum, int searchCmd, const KLVString& value, int matchEmpty);
  int addOrFieldMatch(unsigned long recType, unsigned long fieldNum, int searchCmd, const KLVString& value, int matchEmpty);

  // Chooses the index walked, its start and stop values and the merged indexes
  // from the criteria record and the conditions; a database other than item.db
  // (null: item.db) changes nothing. Called again, it plans afresh. 0.
  int setBestIndex(KLVDb* db);
  // The first index of recType whose first field is fieldNum, walked from
  // startText to stopText; without one index 1 (a record type is set) or 0.
  // Field 0 changes nothing and gives whether the search has a record type.
  int setBestIndex(unsigned long recType, unsigned long fieldNum, KLVString startText, KLVString stopText,
                   KLVDb* db);
  // Start and stop values of index indexNum from the all-of conditions. 0.
  int setStartAndStopKeysForIndex(KLVDb* db);

  // Positions over every merged index (the engine's single cursor otherwise).
  int setCurIndexEntryFromRec(KLVDbRec* rec, unsigned int lock) override;
  void restorePosition() override;
  void savePosition() override;
  int moveInIndex(int command, KLVDb* db, unsigned long& recNum) override;

  // Whether this search, a look-up of recType by its one condition and
  // nothing else, takes a new value for that condition as a search made anew
  // with it would hold it (same field, comparison and field type); it then
  // holds it, in no position, and is to be planned with setBestIndex (which
  // keeps the plan before, the new value put in, while nothing it rests on
  // changed).
  // typeDef: recType's definition as getItemDef gives it now, when the
  // caller has it (null: looked up).
  bool retakeLookUp(unsigned long recType, unsigned long fieldNum, int searchCmd, const KLVString& value,
                    int matchEmpty, KLVRecDef* typeDef = nullptr);

  // Start and stop values; the search owns their data.
  void clearStartAndStopValues();
  void addStartValue(unsigned long fieldNum, int type, void* value);
  void addStopValue(unsigned long fieldNum, int type, void* value);

  KLVFieldMatchList allConditions;
  KLVFieldMatchList anyConditions;
  KLVString anyText;
  KLVRec* criteriaRec;             // not owned
  KLVRec* advancedSearchItem = nullptr;   // owned: the stored search this one was made from

  int32_t checkMergedDuplicates = 1;
  int32_t savedMergedIndex = 0;     // 1-based block of the saved position, 0 none
  int32_t workingMergedIndex = 0;   // 1-based block of the working position, 0 none
  int32_t numMergedIndexes = 0;     // 0: a walk of one index
  // MAX_MERGED_INDEXES blocks, made for the first merged plan (most searches
  // walk one index); the first numMergedIndexes are in use.
  std::unique_ptr<KLVMergedIndex[]> mergedIndexes;
  // Direction of the last merged move (1 forward, -1 backward, 0 placed on a
  // record): a move the other way first places every index around the record.
  int32_t savedDirection = 0;
  int32_t workingDirection = 0;
  // Set up with the start and stop values (SetPrefixRange), for the range test.
  KLVPrefixRange prefixRange;
  // The all-of condition that the walk's range holds for every record it hands
  // out, which is not tested again on them; -1 none.
  int rangeProvenCondition() const { return provenCondition_; }

private:
  KLVFieldInfo* keepValue(unsigned long fieldNum, int type, void* value);
  // Start and stop values of the walk's index, whose key builder this is,
  // from the all-of conditions.
  void keysFromConditions(const AIndexKeyBuilder& builder);
  // Whether the entry rec was read through, of the walk's one index, shows
  // that rec holds the all-of condition (provenCondition_ or equalCondition_).
  bool entryProvesCondition(KLVRec* rec, void* entry, int condition);
  void useBlockValues(int block);
  void resetMerged();
  int chooseMergedIndexes(KLVDb* db, int fallback);
  int moveBlock(int block, int command, KLVDb* db);
  // The range test's texts and the condition the range proves, from the
  // start and stop values now set for the index builder walks.
  void finishRange(const AIndexKeyBuilder& builder);
  // The plan just made after a retaken look-up, kept for the next one when it
  // walks an index with values from the one condition; forgets any plan kept
  // else.
  void notePlan(KLVDb* db, int chosen, unsigned long listChanges);
  // After retakeLookUp: the kept plan with the condition's new value put in,
  // when nothing it rests on changed. false: it is to be made afresh.
  bool replanWithNewValue(KLVDb* db);
  // moveInIndex over the merged blocks; out of line: a walk of one index
  // comes by moveInIndex once a row.
  __attribute__((noinline)) int moveMergedBlocks(int command, KLVDb* db, unsigned long& recNum);
  int placeBlock(int block, int direction, const INDEX_ENTRY_E& anchor, KLVDb* db);
  int mergedDuplicate(KLVRec* rec);

  // The copies the start and stop values are views on: the first few in
  // place (a look-up keeps two), any more made one by one.
  class KeptValues {
  public:
    KeptValues() = default;
    KeptValues(const KeptValues&) = delete;
    KeptValues& operator=(const KeptValues&) = delete;
    template <class... Args>
    KLVIndirectFieldInfo* add(Args&&... args) {
      if (used_ < kInPlace) return &inPlace_[used_++].emplace(std::forward<Args>(args)...);
      return more_.emplace_back(std::make_unique<KLVIndirectFieldInfo>(std::forward<Args>(args)...)).get();
    }
    // The one copy kept, or null when there are none or several.
    KLVIndirectFieldInfo* only() { return used_ == 1 && more_.empty() ? &*inPlace_[0] : nullptr; }
    void clear() {
      more_.clear();
      for (int i = used_; i-- > 0;) inPlace_[i].reset();
      used_ = 0;
    }
    ~KeptValues() { clear(); }

  private:
    static constexpr int kInPlace = 4;
    std::optional<KLVIndirectFieldInfo> inPlace_[kInPlace];
    int used_ = 0;
    std::vector<std::unique_ptr<KLVIndirectFieldInfo>> more_;
  };
  KeptValues keptValues_;
  KLVStoredTextTest storedText_;
  std::vector<KLVStoredText> storedTexts_;
  // Texts the walk's range holds at the start of the index's first field (an
  // "equal to" or "starts with" text without wildcards, the field's start and
  // stop value): every record handed out holds them there, so the test on the
  // stored bytes would pass them all. The decoded test still decides.
  std::vector<KLVStoredText> rangeTexts_;
  // The all-of condition the prefix range holds for every entry the walk
  // hands out, -1 none: a "starts with" text without wildcards that the key
  // keeps whole (before its cut). Such an entry's range test is the
  // condition's test, folded the same way, on the bytes the record's field
  // begins with: the decoded record need not be tested for it again.
  int provenCondition_ = -1;
  // An "equal to" condition so kept, whose range ends before longer texts:
  // the entry proves it only with the record, whose field must be as long as
  // the text (a longer field's key may be cut to the text, even short of the
  // cut, where its bytes are no whole characters); -1 none.
  int equalCondition_ = -1;
  // The table of the walk's last index step, whose index gave curEntry.
  KLVDb* walkedDb_ = nullptr;

  // What the last plan rests on, so that a retaken look-up (same type, field,
  // comparison and field type) keeps its index and the shape of its start and
  // stop values and only puts the new value in: the table, the definition
  // list's change count, and each index slot's key builder and kind as then.
  // Any other change of the values or conditions forgets it (db null).
  struct KeptPlan {
    KLVDb* db = nullptr;
    unsigned long listChanges = 0;
    std::vector<std::pair<const KLVIndexObject*, unsigned int>> slots;
    const AIndexKeyBuilder* builder = nullptr;   // the chosen index's
    int index = 0;
    KLVIndirectFieldInfo* value = nullptr;       // the kept copy the start and stop values view
    bool start = false, stop = false;
  };
  KeptPlan plan_;
  // Set by retakeLookUp for the plan that follows it.
  bool retaken_ = false;
};

// The number of the first record of type recType whose field fieldNum equals
// text; with create set and none found, a new record with that text is saved
// and its number given. 0 for an empty text, or when none is found or made.
unsigned long LookupRecNumGivenFieldString(const char* text, unsigned long recType, unsigned long fieldNum,
                                           int create);
// The first item of recType whose field fieldNum compares with text by
// searchCmd (owned by the caller), or null.
// With matchEmpty set, an empty text matches only records whose field is empty
// (otherwise an empty value matches every record).
KLVItem* FindRecGivenFieldData(unsigned long recType, int fieldNum, KLVString text, int searchCmd, int matchEmpty = 0);

// Whether an index entry lies in the search's range and agrees with its "equal
// to" and "starts with" conditions: 0; -10001 or -10002 when the walk ends there;
// -12002 when the entry is passed over. indexedRecType (0: unknown) keeps
// conditions on other types' fields away from the entry.
int IsIndexEntryInSearchRange(const INDEX_ENTRY_E* entry, const AIndexedFieldList& fields, KLVItemTypeSearch* search,
                              unsigned long indexedRecType);
// The search's prefix range for the index builder walks (its start and stop
// values set up): set when they and the conditions make one, else cleared.
void SetPrefixRange(KLVItemSearch& search, const AIndexKeyBuilder& builder);
// The text before the first wildcard ("*", "?" or "\").
KLVString LiteralPrefix(const KLVString& text);
// Whether the text is its own literal prefix (no wildcard), without a copy.
bool IsLiteralText(const KLVString& text);
