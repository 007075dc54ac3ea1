#include "selector/bulk_marks.h"

#include <algorithm>
#include <string>

#include "echoarea/area_line.h"
#include "run/prompt.h"
#include "selector/status_row.h"
#include "terminal/console.h"

namespace zelvane {
namespace {

// Ctrl letters that reach the program on any terminal: not the signals
// (C, Z, \), flow control (S, Q), the keys that send the same byte as
// Backspace, Tab, Enter or Esc (H, I, J, M, [), nor the prefixes of screen
// and tmux (A, B).
constexpr uint8_t kCtrlK = 11, kCtrlN = 14, kCtrlR = 18, kCtrlU = 21;
constexpr uint8_t kEnter = 13, kLineFeed = 10, kBackspace = 8, kDelChar = 127;
// As everywhere in the areas file, a tab is a blank between two words.
constexpr char kBlanks[] = " \t";

// Numbers past this are no node's; the cap keeps the sum from overflowing.
constexpr long kNumberCap = 1L << 20;

// The digits from `*at`, at least one; moves `*at` past them.
bool ReadNumber(std::string_view s, size_t* at, long* out) {
  size_t start = *at;
  long value = 0;
  while (*at < s.size() && s[*at] >= '0' && s[*at] <= '9') {
    value = value * 10 + (s[*at] - '0');
    if (value > kNumberCap) return false;
    ++*at;
  }
  *out = value;
  return *at > start;
}

// A point after a node: ".digits" to the end, or nothing (point 0).
bool ReadPoint(std::string_view s, size_t at, long* point) {
  *point = 0;
  if (at == s.size()) return true;
  if (s[at] != '.') return false;
  ++at;
  return ReadNumber(s, &at, point) && at == s.size();
}

// A link word as the areas file may write it: whole, or short after the
// link before it (`prev`, when `has_prev`). A domain (`@fidonet`) is dropped.
bool ReadLink(std::string_view word, const NodeAddress& prev, bool has_prev, NodeAddress* out) {
  word = word.substr(0, word.find('@'));
  if (word.empty()) return false;
  if (word.find_first_of(":/") != std::string_view::npos) {
    if (!ParseAddress(word, out)) return false;
    if (out->zone == kAnyZone && has_prev) out->zone = prev.zone;
    return true;
  }
  if (!has_prev) return false;
  *out = prev;
  size_t at = 0;
  if (!word.empty() && word[0] != '.' && !ReadNumber(word, &at, &out->node)) return false;
  return ReadPoint(word, at, &out->point);
}

bool SameAddress(const NodeAddress& link, const NodeAddress& wanted) {
  bool zone = link.zone == kAnyZone || wanted.zone == kAnyZone || link.zone == wanted.zone;
  return zone && link.net == wanted.net && link.node == wanted.node && link.point == wanted.point;
}

// The words after the line's path, one at a time.
class WordsAfterPath {
 public:
  explicit WordsAfterPath(std::string_view line) {
    std::string_view path = AreaPathView(line);
    if (!path.empty()) rest_ = line.substr(path.data() + path.size() - line.data());
  }
  bool Next(std::string_view* word) {
    size_t start = rest_.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return false;
    size_t end = std::min(rest_.find_first_of(kBlanks, start), rest_.size());
    *word = rest_.substr(start, end - start);
    rest_ = rest_.substr(end);
    return true;
  }

 private:
  std::string_view rest_;
};

// The position after the character at `at`: in UTF-8 its continuation
// bytes go with it, so that ? stands for a whole letter.
size_t NextChar(std::string_view text, size_t at, bool utf8) {
  ++at;
  while (utf8 && at < text.size() && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

bool GlobMatches(std::string_view pattern, std::string_view text, bool utf8) {
  size_t p = 0;
  size_t t = 0;
  size_t star_at = std::string_view::npos;
  size_t resume_at = 0;
  while (t < text.size()) {
    // A wildcard is one whatever the tag holds there: a tag's own * or ?
    // is no match for it to take literally first.
    if (p < pattern.size() && pattern[p] == '*') {
      star_at = p++;
      resume_at = t;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      t = NextChar(text, t, utf8);
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star_at != std::string_view::npos) {
      p = star_at + 1;
      t = resume_at = NextChar(text, resume_at, utf8);
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void SetMark(ListState& list, AreaRecord& area, bool on) {
  if (area.marked == on) return;
  area.marked = on;
  if (on)
    ++list.marked_count;
  else
    --list.marked_count;
}

// Reads the pattern on row 25 after the label; false when Esc cancels it or
// it is left empty. Only printable keys are text: an extended key is dropped.
bool ReadPattern(RunState& run, const std::string& label, std::string* text) {
  Console& console = run.console;
  const size_t room = static_cast<size_t>(MessageWidth(run)) - label.size();
  console.ShowCursor();
  uint8_t key = 0;
  for (;;) {
    ShowStatus(run, label + *text, kWhite);
    key = console.ReadKey();
    if (key == 0) {
      console.ReadKey();
    } else if (key == kEnter || key == kLineFeed || key == kEsc) {
      break;
    } else if (key == kBackspace) {
      if (!text->empty()) text->pop_back();
    } else if (key < ' ' || key == kDelChar) {
      continue;
    } else if (text->size() >= room) {
      Beep(run);
    } else {
      *text += static_cast<char>(key);
    }
  }
  console.HideCursor();
  ClearStatusRow(run);
  return key != kEsc && !text->empty();
}

void MarkByPattern(RunState& run, ListState& list, const std::string& label, bool on) {
  std::string typed;
  if (!ReadPattern(run, label, &typed)) return;
  // A letter the files' set lacks matches no tag.
  std::string pattern;
  bool any = false;
  const bool known = run.charset.FromCells(typed, &pattern);
  for (size_t i = 0; known && i < list.list_count; ++i) {
    AreaRecord& area = run.area_list[i];
    if (!AreaMatches(pattern, area.line, run.charset.folding())) continue;
    any = true;
    SetMark(list, area, on);
  }
  if (!any) Beep(run);
}

void InvertMarks(RunState& run, ListState& list) {
  if (list.list_count == 0) return Beep(run);
  for (size_t i = 0; i < list.list_count; ++i) {
    AreaRecord& area = run.area_list[i];
    SetMark(list, area, !area.marked);
  }
}

void UnmarkAll(RunState& run, ListState& list) {
  for (size_t i = 0; i < list.list_count; ++i) SetMark(list, run.area_list[i], false);
}

}  // namespace

bool ParseAddress(std::string_view word, NodeAddress* out) {
  NodeAddress address;
  size_t at = 0;
  long first = 0;
  if (!ReadNumber(word, &at, &first)) return false;
  if (at < word.size() && word[at] == ':') {
    address.zone = first;
    ++at;
    if (!ReadNumber(word, &at, &first)) return false;
  }
  address.net = first;
  if (at >= word.size() || word[at] != '/') return false;
  ++at;
  if (!ReadNumber(word, &at, &address.node) || !ReadPoint(word, at, &address.point)) return false;
  *out = address;
  return true;
}

bool TagMatches(std::string_view pattern, std::string_view tag, const Folding& folding) {
  return GlobMatches(folding.Folded(pattern), folding.Folded(tag), folding.utf8());
}

bool LinksName(std::string_view line, const NodeAddress& wanted) {
  WordsAfterPath words(line);
  NodeAddress prev;
  NodeAddress link;
  bool has_prev = false;
  std::string_view word;
  while (words.Next(&word)) {
    if (word[0] == '-' || !ReadLink(word, prev, has_prev, &link)) continue;
    if (SameAddress(link, wanted)) return true;
    prev = link;
    has_prev = true;
  }
  return false;
}

bool AreaMatches(std::string_view pattern, std::string_view line, const Folding& folding) {
  size_t at = 0;
  while ((at = pattern.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
    size_t end = std::min(pattern.find_first_of(kBlanks, at), pattern.size());
    std::string_view word = pattern.substr(at, end - at);
    at = end;
    NodeAddress address;
    bool match = ParseAddress(word, &address) ? LinksName(line, address)
                                              : TagMatches(word, AreaTagView(line), folding);
    if (match) return true;
  }
  return false;
}

uint8_t BulkMarkCommand(const RunState& run, uint8_t key, bool extended) {
  if (!run.mark_keys_flag) return 0;
  if (extended) return IsBulkMarkCommand(key) ? key : 0;
  switch (key) {
    case kCtrlK:
      return kScanF5;
    case kCtrlU:
      return kScanF6;
    case kCtrlR:
      return kScanF7;
    case kCtrlN:
      return kScanF8;
    default:
      return 0;
  }
}

bool IsBulkMarkCommand(uint8_t value) { return value >= kScanF5 && value <= kScanF8; }

void BulkMarkKey(RunState& run, ListState& list, uint8_t command) {
  switch (command) {
    case kScanF5:
      return MarkByPattern(run, list, "Mark: ", true);
    case kScanF6:
      return MarkByPattern(run, list, "Unmark: ", false);
    case kScanF7:
      return InvertMarks(run, list);
    case kScanF8:
      return UnmarkAll(run, list);
    default:
      return;
  }
}

std::string MarkKeysRow(const ListState& list) {
  return std::to_string(list.marked_count) +
         " marked  F5/^K Mark  F6/^U Unmark  F7/^R Invert  F8/^N Unmark all";
}

}  // namespace zelvane
