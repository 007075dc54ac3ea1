/*
 * Keeps registered keywords with their values and fills the values from a text file. Register
 * appends an entry and Chain links it by the keyword's first byte; Read hands each line to
 * ApplyLine, which walks only the chain of the line's first byte. Entries that no line has set get
 * their defaults after the file has been read to its end without error. A read fills only entries
 * already there, so registration comes first.
 */
#include "keywords/keyword_table.h"

#include "fs/files.h"
#include "fs/text_reader.h"
#include "process/heap.h"
#include "process/run_exit.h"
#include "text/capped.h"
#include "text/upper.h"

namespace zelvane {
namespace {

// Skips spaces only, so a tab or trailing spaces stay in the value. Matches must have accepted the
// line: `keyword_length` is then at most its size, and substr cannot throw.
std::string ValueAfter(std::string_view line, size_t keyword_length, size_t max_length) {
  size_t pos = keyword_length;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  return std::string(line.substr(pos, max_length));
}

}  // namespace

KeywordTableRef KeywordTable::Create(bool case_insensitive, Heap& heap) {
  if (heap.LargestFreeBlock() <= kTableBytes) return nullptr;
  heap.Take(kTableBytes);
  return KeywordTableRef(new KeywordTable(case_insensitive));
}

bool KeywordTable::Holds(int index) const {
  return index >= 1 && index <= static_cast<int>(entries_.size());
}

bool KeywordTable::Matches(const KeywordEntry& entry, std::string_view line) const {
  const std::string& keyword = entry.keyword;
  if (keyword.empty() || line.size() < keyword.size()) return false;
  if (!case_insensitive_) return line.compare(0, keyword.size(), keyword) == 0;
  // Asked for every line and every keyword: no copy of the line's head.
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (UpperChar(static_cast<uint8_t>(line[i])) != static_cast<uint8_t>(keyword[i])) return false;
  }
  return true;
}

void KeywordTable::ApplyLine(std::string_view line) {
  if (line.empty()) return;
  const auto c = static_cast<uint8_t>(line[0]);
  // `i` is 1 + an index, and 0 ends the chain. The walk goes on after a match: a keyword
  // registered twice gets the value in both entries.
  for (uint8_t i = first_[case_insensitive_ ? UpperChar(c) : c]; i != 0; i = next_[i - 1]) {
    KeywordEntry& entry = entries_[i - 1];
    if (!Matches(entry, line)) continue;
    entry.value = ValueAfter(line, entry.keyword.size(), entry.max_length);
    entry.not_yet_read = false;
  }
}

bool KeywordTable::Register(std::string_view keyword, int max_length,
                            std::string_view default_value, Heap& heap) {
  if (!ValidMaxLength(max_length) || entries_.size() >= kMaxKeywords) return false;
  if (heap.LargestFreeBlock() < kEntryBytes) return false;
  heap.Take(kEntryBytes);
  KeywordEntry entry;
  entry.keyword = Capped(keyword);
  if (case_insensitive_) UpperString(entry.keyword);
  entry.default_value = Capped(default_value);
  entry.max_length =
      max_length == kWholeValue ? std::string::npos : static_cast<size_t>(max_length);
  entries_.push_back(std::move(entry));
  next_.push_back(0);
  Chain(entries_.size() - 1);
  return true;
}

static_assert(kMaxKeywords <= 255, "an entry's place in a chain is one byte");

void KeywordTable::Chain(size_t index) {
  const std::string& keyword = entries_[index].keyword;
  // An empty keyword starts no line.
  if (keyword.empty()) return;
  // `link` is the slot to fill, in first_ or next_. If entries 0 and 2 alone share a first byte,
  // first_ holds 1 and next_[0] becomes 3.
  uint8_t* link = &first_[static_cast<uint8_t>(keyword[0])];
  while (*link != 0) link = &next_[*link - 1];
  *link = static_cast<uint8_t>(index + 1);
}

ReadResult KeywordTable::Read(std::string_view file_name, Files& files) {
  TextReader reader;
  if (!reader.Open(files, file_name)) return kReadCannotOpen;
  std::string_view line;
  while (reader.NextView(&line)) ApplyLine(line);
  // No result code covers a failed end-of-file test: it is a runtime error.
  if (reader.end_test_failed()) RuntimeError(kErrorDiskRead, "ReadKeywordFile");
  reader.Close();
  // Leaves before the defaults: lines already applied keep their effect, and not_yet_read stays
  // set for the others, so a later successful read can still give them defaults.
  if (reader.failed()) return kReadError;
  for (KeywordEntry& entry : entries_) {
    if (!entry.not_yet_read) continue;
    entry.value = entry.default_value;
    entry.not_yet_read = false;
  }
  return kReadOk;
}

std::string KeywordTable::Value(int index) const {
  return Holds(index) ? entries_[index - 1].value : std::string();
}

void KeywordTable::SetValue(int index, std::string_view value) {
  if (!Holds(index)) return;
  KeywordEntry& entry = entries_[index - 1];
  entry.value = Capped(value, entry.max_length);
}

void KeywordTable::ResetValue(int index) {
  if (Holds(index)) entries_[index - 1].value = entries_[index - 1].default_value;
}

ReadResult ReadKeywordFile(const KeywordTableRef& table, std::string_view file_name, Files& files) {
  return table ? table->Read(file_name, files) : kReadNoTable;
}

void FreeKeywordTable(KeywordTableRef& table, Heap& heap) {
  if (!table) return;
  // One Give for each Take in Register; `heap` must be the one the table and its entries were
  // taken from.
  for (size_t i = table->entries().size(); i > 0; --i) heap.Give(kEntryBytes);
  heap.Give(kTableBytes);
  table.reset();
}

}  // namespace zelvane
