// A table of registered keywords with maximum lengths and defaults, filled
// from a file of "keyword value" lines. It prints nothing; a read returns a
// ReadResult, and the run gives the words for it.
#ifndef ZELVANE_KEYWORDS_KEYWORD_TABLE_H_
#define ZELVANE_KEYWORDS_KEYWORD_TABLE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/capped.h"

namespace zelvane {

class Files;
class Heap;

struct KeywordEntry {
  std::string keyword;
  std::string value;
  std::string default_value;
  // The longest value kept, of any line however long; npos keeps it whole.
  size_t max_length = std::string::npos;
  bool not_yet_read = true;
};

enum ReadResult : uint8_t {
  kReadOk = 0,
  kReadNoTable = 1,
  kReadCannotOpen = 2,
  kReadError = 3,
};

// What the heap checks count: a table and one entry as laid out on disk-era memory.
constexpr size_t kTableBytes = 1026;
constexpr size_t kEntryBytes = 770;
constexpr int kMaxKeywords = 255;

// A `max_length` of kWholeValue takes the value whole, however long: a path cut
// short would name another file or folder.
constexpr int kWholeValue = -1;

// Whether a row may give `max_length`: whole, or 1 to 255 characters.
constexpr bool ValidMaxLength(int max_length) {
  return max_length == kWholeValue ||
         (max_length >= 1 && static_cast<size_t>(max_length) <= kMaxString);
}

class KeywordTable;
// Absent (null) when the heap could not hold the table.
using KeywordTableRef = std::unique_ptr<KeywordTable>;

class KeywordTable {
 public:
  // A table whose bytes are taken from `heap`; absent when too little is free.
  static KeywordTableRef Create(bool case_insensitive, Heap& heap);

  // False, registering nothing, when the table is full, the heap cannot hold
  // the entry, or `max_length` is out of range.
  bool Register(std::string_view keyword, int max_length, std::string_view default_value,
                Heap& heap);
  ReadResult Read(std::string_view file_name, Files& files);
  // Index i is the i-th keyword registered; out of range it is no value at
  // all: empty, and a change is ignored.
  std::string Value(int index) const;
  void SetValue(int index, std::string_view value);
  void ResetValue(int index);
  const std::vector<KeywordEntry>& entries() const { return entries_; }

 private:
  explicit KeywordTable(bool case_insensitive) : case_insensitive_(case_insensitive) {}
  bool Holds(int index) const;
  bool Matches(const KeywordEntry& entry, std::string_view line) const;
  void ApplyLine(std::string_view line);
  // Puts entry `index` at the end of the entries with its first character.
  void Chain(size_t index);

  std::vector<KeywordEntry> entries_;
  const bool case_insensitive_;
  // The entries by the first character of their keyword, so that a line is
  // matched only with those it can start with: first_[c] is 1 + the index of
  // the first such entry (0: none), next_[i] that of the one after entry i.
  std::array<uint8_t, 256> first_{};
  std::vector<uint8_t> next_;
};

// The read of a table that may be absent: kReadNoTable then.
ReadResult ReadKeywordFile(const KeywordTableRef& table, std::string_view file_name, Files& files);
// Gives the entries and the table back to the heap; the reference is left absent.
void FreeKeywordTable(KeywordTableRef& table, Heap& heap);

}  // namespace zelvane

#endif  // ZELVANE_KEYWORDS_KEYWORD_TABLE_H_
