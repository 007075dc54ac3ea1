#include "keywords/keyword_table.h"

#include "platform/files.h"
#include "platform/heap.h"
#include "platform/run_exit.h"
#include "platform/text_reader.h"
#include "text/capped.h"
#include "text/upper.h"

namespace zelvane {

const char* const ReadResultText[4] = {
    "",
    "Trying write to NIL pointer",
    "Cannot open CTL - disk error or not found",
    "Error reading CTL",
};

namespace {

KeywordEntry* Entry(const KeywordTableRef& table, int index) {
  if (!table || index < 1 || index > static_cast<int>(table->entries.size())) return nullptr;
  return &table->entries[index - 1];
}

bool Matches(const KeywordTable& table, const KeywordEntry& entry, std::string_view line) {
  const std::string& keyword = entry.keyword;
  if (keyword.empty() || line.size() < keyword.size()) return false;
  std::string head(line.substr(0, keyword.size()));
  if (table.caseInsensitive) UpperString(head);
  return head == keyword;
}

std::string ValueAfter(std::string_view line, size_t keywordLength, size_t maxLength) {
  size_t pos = keywordLength;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  return std::string(line.substr(pos, maxLength));
}

void ApplyLine(KeywordTable& table, std::string_view line) {
  for (KeywordEntry& entry : table.entries) {
    if (!Matches(table, entry, line)) continue;
    entry.value = ValueAfter(line, entry.keyword.size(), entry.maxLength);
    entry.notYetRead = false;
  }
}

}  // namespace

bool CreateKeywordTable(KeywordTableRef& table, bool caseInsensitive, Heap& heap) {
  if (heap.LargestFreeBlock() <= kTableBytes) return false;
  heap.Take(kTableBytes);
  table = std::make_unique<KeywordTable>();
  table->caseInsensitive = caseInsensitive;
  return true;
}

bool RegisterKeyword(KeywordTableRef& table, std::string_view keyword, int maxLength,
                     std::string_view defaultValue, Heap& heap) {
  if (!table || table->entries.size() >= kMaxKeywords) return false;
  if (heap.LargestFreeBlock() < kEntryBytes) return false;
  heap.Take(kEntryBytes);
  KeywordEntry entry;
  entry.keyword = Capped(keyword);
  if (table->caseInsensitive) UpperString(entry.keyword);
  entry.defaultValue = Capped(defaultValue);
  entry.maxLength = maxLength == kWholeValue ? std::string::npos : static_cast<size_t>(maxLength);
  table->entries.push_back(std::move(entry));
  return true;
}

ReadResult ReadKeywordFile(KeywordTableRef& table, std::string_view fileName, Files& files) {
  if (!table) return kReadNoTable;
  TextReader reader;
  if (!reader.Open(files, fileName)) return kReadCannotOpen;
  std::string line;
  while (reader.Next(&line)) ApplyLine(*table, line);
  // No result code covers a failed end-of-file test: it is a runtime error.
  if (reader.stop() == ReadStop::kEndTestFailed) RuntimeError(kErrorDiskRead, "ReadKeywordFile");
  reader.Close();
  if (reader.failed()) return kReadError;
  for (KeywordEntry& entry : table->entries) {
    if (!entry.notYetRead) continue;
    entry.value = entry.defaultValue;
    entry.notYetRead = false;
  }
  return kReadOk;
}

std::string GetKeywordValue(const KeywordTableRef& table, int index) {
  const KeywordEntry* entry = Entry(table, index);
  return entry ? entry->value : std::string();
}

void SetKeywordValue(KeywordTableRef& table, int index, std::string_view value) {
  if (KeywordEntry* entry = Entry(table, index)) entry->value = Capped(value, entry->maxLength);
}

void ResetKeywordValue(KeywordTableRef& table, int index) {
  if (KeywordEntry* entry = Entry(table, index)) entry->value = entry->defaultValue;
}

void FreeKeywordTable(KeywordTableRef& table, Heap& heap) {
  if (!table) return;
  for (size_t i = table->entries.size(); i > 0; --i) heap.Give(kEntryBytes);
  heap.Give(kTableBytes);
  table.reset();
}

}  // namespace zelvane
