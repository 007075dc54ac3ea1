// A table of registered keywords with maximum lengths and defaults, filled
// from a file of "keyword value" lines. It prints nothing; a read returns a
// ReadResult and ReadResultText gives the words for it.
#ifndef ZELVANE_KEYWORDS_KEYWORD_TABLE_H_
#define ZELVANE_KEYWORDS_KEYWORD_TABLE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane {

class Files;
class Heap;

struct KeywordEntry {
  std::string keyword;
  std::string value;
  std::string defaultValue;
  // The longest value kept, of any line however long; npos keeps it whole.
  size_t maxLength = std::string::npos;
  bool notYetRead = true;
};

struct KeywordTable {
  std::vector<KeywordEntry> entries;  // index i is entries[i - 1]
  bool caseInsensitive = false;
};

// Absent (null) until a creation succeeds.
using KeywordTableRef = std::unique_ptr<KeywordTable>;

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

extern const char* const ReadResultText[4];

bool CreateKeywordTable(KeywordTableRef& table, bool caseInsensitive, Heap& heap);
// A maxLength of kWholeValue takes the value whole, however long: a path cut
// short would name another file or folder.
constexpr int kWholeValue = -1;
bool RegisterKeyword(KeywordTableRef& table, std::string_view keyword, int maxLength,
                     std::string_view defaultValue, Heap& heap);
ReadResult ReadKeywordFile(KeywordTableRef& table, std::string_view fileName, Files& files);
std::string GetKeywordValue(const KeywordTableRef& table, int index);
void SetKeywordValue(KeywordTableRef& table, int index, std::string_view value);
void ResetKeywordValue(KeywordTableRef& table, int index);
// Releases the entries and the table; the reference is left absent.
void FreeKeywordTable(KeywordTableRef& table, Heap& heap);

}  // namespace zelvane

#endif  // ZELVANE_KEYWORDS_KEYWORD_TABLE_H_
