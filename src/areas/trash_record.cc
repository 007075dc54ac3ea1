/*
 * Turns a record of removed lines into text and back, and splices such lines into an areas file.
 * Writing puts byte counts ahead of the data; parsing moves one position through the text,
 * ReadHead taking the counts and ReadBytes the bytes they promise, and refuses at the first
 * mismatch. WithLinesBack cuts the file into lines, inserts the removed ones beside their
 * neighbours and joins the result.
 */
#include "areas/trash_record.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "fs/text_lines.h"

namespace zelvane {
namespace {

constexpr std::string_view kFirstLine = "zelvane trash record 1\n";

// The sizes stand together in the head and the parts follow with nothing between them: the word
// file with the part "/c 2" gives "file 4", LF, "/c 2", LF.
void AddBytes(std::string* text, const char* word, std::initializer_list<std::string_view> parts) {
  text->append(word);
  for (std::string_view part : parts) text->append(" ").append(std::to_string(part.size()));
  text->append("\n");
  for (std::string_view part : parts) text->append(part);
  text->append("\n");
}

// Reads an entry's head: its word and `count` numbers, up to its LF.
bool ReadHead(std::string_view text, size_t* pos, std::string_view word, size_t* numbers,
              size_t count) {
  const size_t end = text.find('\n', *pos);
  if (end == std::string_view::npos) return false;
  std::string_view head = text.substr(*pos, end - *pos);
  if (head.substr(0, word.size()) != word) return false;
  head.remove_prefix(word.size());
  for (size_t i = 0; i < count; ++i) {
    if (head.empty() || head[0] != ' ') return false;
    head.remove_prefix(1);
    // from_chars takes digits only here, no sign or blank, and reports a number too large for
    // size_t as an error, so such a head is refused.
    const auto [stop, error] = std::from_chars(head.data(), head.data() + head.size(), numbers[i]);
    if (error != std::errc() || stop == head.data()) return false;
    head.remove_prefix(static_cast<size_t>(stop - head.data()));
  }
  if (!head.empty()) return false;
  *pos = end + 1;
  return true;
}

// The entry's bytes after its head, parts of the sizes given, and its LF.
bool ReadBytes(std::string_view text, size_t* pos, const size_t* sizes, size_t count,
               std::string* const* parts) {
  for (size_t i = 0; i < count; ++i) {
    // Written as a subtraction because adding a huge size to *pos could wrap around; *pos is
    // within the text once ReadHead has succeeded.
    if (text.size() - *pos < sizes[i]) return false;
    parts[i]->assign(text.substr(*pos, sizes[i]));
    *pos += sizes[i];
  }
  if (*pos >= text.size() || text[*pos] != '\n') return false;
  ++*pos;
  return true;
}

bool EndsLine(std::string_view line) {
  return !line.empty() && (line.back() == '\n' || line.back() == '\r');
}

// The first line end the text holds; CR LF when it holds none.
std::string LineEndOf(std::string_view text, const std::vector<const RemovedLine*>& lines) {
  size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos) {
    for (const RemovedLine* removed : lines) {
      if (EndsLine(removed->line)) {
        text = removed->line;
        at = text.find_first_of("\r\n");
        break;
      }
    }
  }
  if (at == std::string_view::npos) return "\r\n";
  if (text[at] == '\n') return "\n";
  return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

// The lines of `text`, each with its line end (CR, CR LF or a lone LF).
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t pos = 0; pos < text.size();) {
    const size_t from = pos;
    TextLineAt(text, &pos);
    lines.push_back(text.substr(from, pos - from));
  }
  return lines;
}

}  // namespace

std::string TrashRecordText(const TrashRecord& record) {
  std::string text(kFirstLine);
  AddBytes(&text, "areas", {record.areas});
  for (const RemovedLine& removed : record.lines) {
    text.append("line ").append(std::to_string(removed.files.size()));
    AddBytes(&text, "", {removed.before, removed.line});
    for (const std::string& file : removed.files) AddBytes(&text, "file", {file});
  }
  return text;
}

// Clears *record first and fills it while reading, so after false it may hold the entries that
// came before the bad one.
bool ParseTrashRecord(std::string_view text, TrashRecord* record) {
  *record = TrashRecord();
  if (text.substr(0, kFirstLine.size()) != kFirstLine) return false;
  size_t pos = kFirstLine.size();
  size_t size = 0;
  std::string* areas = &record->areas;
  if (!ReadHead(text, &pos, "areas", &size, 1) || !ReadBytes(text, &pos, &size, 1, &areas)) {
    return false;
  }
  while (pos < text.size()) {
    size_t numbers[3];
    if (!ReadHead(text, &pos, "line", numbers, 3)) return false;
    RemovedLine removed;
    std::string* const parts[] = {&removed.before, &removed.line};
    if (!ReadBytes(text, &pos, numbers + 1, 2, parts)) return false;
    // The count makes a text cut off among a line's files fail, where a cut between whole line
    // entries reads as a shorter record.
    for (size_t i = 0; i < numbers[0]; ++i) {
      std::string file;
      std::string* const into = &file;
      if (!ReadHead(text, &pos, "file", &size, 1) || !ReadBytes(text, &pos, &size, 1, &into)) {
        return false;
      }
      removed.files.push_back(std::move(file));
    }
    record->lines.push_back(std::move(removed));
  }
  return true;
}

// Removes every trailing CR and LF, not just one line end.
std::string_view WithoutLineEnd(std::string_view line) {
  while (EndsLine(line)) line.remove_suffix(1);
  return line;
}

std::string WithLinesBack(std::string_view bytes, const std::vector<const RemovedLine*>& lines,
                          const std::vector<const RemovedLine*>& left) {
  // The byte-order mark is set aside, so a line that goes to the start lands after it.
  const size_t mark = TextStart(bytes);
  const std::string_view text = bytes.substr(mark);
  const std::string line_end = LineEndOf(text, lines);
  std::vector<std::string_view> pieces = LinesOf(text);
  // Where the search for the next line's neighbour starts: the line put
  // back last, itself the neighbour of the one after it.
  size_t from = 0;
  // Lines must come in their old file order, since the search only moves forward. With L0 and L9
  // in the file, A (after L0) lands at index 1; C, whose neighbour B stays out, takes B's
  // neighbour A instead, finds it at 1 and lands at 2: L0, A, C, L9.
  for (const RemovedLine* removed : lines) {
    std::string_view before = removed->before;
    // Each step goes to a line that stood earlier in the file: the chain ends.
    for (size_t steps = 0; !before.empty() && steps < left.size(); ++steps) {
      const auto out = std::find_if(left.begin(), left.end(),
                                    [before](const RemovedLine* l) { return l->line == before; });
      if (out == left.end()) break;
      before = (*out)->before;
    }
    size_t at = pieces.size();
    if (before.empty()) {
      // Also reached when the chain through left leads back to the first line of the file.
      at = 0;
    } else {
      for (size_t i = from; i < pieces.size(); ++i) {
        if (pieces[i] == before) {
          at = i + 1;
          break;
        }
      }
    }
    // The pieces are views, so the removed lines must live until the join below.
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), removed->line);
    from = at;
  }
  std::string out(bytes.substr(0, mark));
  for (size_t i = 0; i < pieces.size(); ++i) {
    out.append(pieces[i]);
    // An L9 without a line end gets one when C comes after it; the last piece stays as it is.
    if (i + 1 < pieces.size() && !EndsLine(pieces[i])) out.append(line_end);
  }
  return out;
}

}  // namespace zelvane
