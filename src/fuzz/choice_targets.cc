// The targets of what picks the files to erase, in memory: the bulk-mark
// patterns and link addresses, the purge's base names and their folding, and
// the character sets' round trip through the screen's cells. Each is checked
// against a plain model of the manual's rule in each of the files' sets.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "codec/codec.h"
#include "codec/cp866.h"
#include "echoarea/area_line.h"
#include "fs/text_lines.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "purge/path_index.h"
#include "purge/purge.h"
#include "selector/bulk_marks.h"
#include "text/file_charset.h"
#include "text/folding.h"

namespace zelvane {
namespace {

// --- the files' sets, as a model ---

// The first byte of an input picks one: none named, or one of the four.
const char* const kSetNames[] = {"", "CP866", "KOI8-R", "CP1251", "UTF-8"};
constexpr size_t kSetCount = sizeof kSetNames / sizeof kSetNames[0];

// One character of a text: its bytes, and its code point (kNoCharacter for
// a byte that starts none).
struct ModelChar {
  std::string_view bytes;
  char32_t cp;
};

// UTF-8 as RFC 3629 has it: no overlong form, no surrogate, nothing past
// U+10FFFF; a byte that starts no character is one of its own.
ModelChar NextUtf8(std::string_view text, size_t at) {
  const auto b = static_cast<uint8_t>(text[at]);
  const auto invalid = ModelChar{text.substr(at, 1), kNoCharacter};
  if (b < 0x80) return {text.substr(at, 1), b};
  size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                  : b >= 0xE0 && b <= 0xEF ? 3
                  : b >= 0xF0 && b <= 0xF4 ? 4
                                           : 0;
  if (length == 0 || at + length > text.size()) return invalid;
  char32_t cp = b & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<uint8_t>(text[at + i]);
    if ((c & 0xC0) != 0x80) return invalid;
    cp = cp << 6 | (c & 0x3F);
  }
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return invalid;
  return {text.substr(at, length), cp};
}

// The capital of a letter as the manual's folding knows them: Latin, and
// the Cyrillic letters (ё, є, і, ї, ў, ґ and the like among them).
char32_t ModelUpper(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  if (cp >= 0x0430 && cp <= 0x044F) return cp - 0x20;
  if (cp >= 0x0450 && cp <= 0x045F) return cp - 0x50;
  if (cp == 0x0491) return 0x0490;
  return cp;
}

class ModelSet {
 public:
  explicit ModelSet(const char* name) : name_(name), utf8_(std::string(name) == "UTF-8") {
    // The 8-bit sets' bytes as the C library's iconv decodes them, one by one;
    // code page 866 also for the screen's cells and for a run that names no set.
    Codec set(*name ? name : "CP866");
    Codec cp866("CP866");
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      size_t pos = 0;
      decoded_[b] = set.Next(std::string_view(&byte, 1), &pos);
      pos = 0;
      cells_[b] = b < 128 ? static_cast<char32_t>(b) : cp866.Next(std::string_view(&byte, 1), &pos);
    }
  }
  const char* name() const { return name_; }
  bool named() const { return *name_ != '\0'; }
  bool utf8() const { return utf8_; }

  std::vector<ModelChar> Chars(std::string_view text) const {
    std::vector<ModelChar> chars;
    for (size_t at = 0; at < text.size(); at += chars.back().bytes.size()) {
      if (utf8_) {
        chars.push_back(NextUtf8(text, at));
      } else {
        chars.push_back({text.substr(at, 1), decoded_[static_cast<uint8_t>(text[at])]});
      }
    }
    return chars;
  }

  // Case folded by the set's letters; code page 866, named or not, by its
  // own 66 letters only, as DOS folded them (ё and the like stay).
  std::string Folded(std::string_view text) const {
    std::string out;
    for (const ModelChar& c : Chars(text)) {
      char32_t up = c.cp == kNoCharacter ? c.cp : ModelUpper(c.cp);
      if (!utf8_ && (!named() || std::string(name_) == "CP866") && up != c.cp &&
          !(c.cp < 128 || (c.cp >= 0x0430 && c.cp <= 0x044F))) {
        up = c.cp;
      }
      std::string bytes;
      if (up == c.cp || !Encode(up, &bytes)) bytes = std::string(c.bytes);
      out += bytes;
    }
    return out;
  }

  bool Encode(char32_t cp, std::string* out) const {
    if (utf8_) {
      AppendUtf8(*out, cp);
      return true;
    }
    for (int b = 0; b < 256; ++b) {
      if (decoded_[b] != cp) continue;
      *out += static_cast<char>(b);
      return true;
    }
    return false;
  }

  // The screen's cell of a character, -1 for none. ASCII stands for itself;
  // the control cells' glyphs (☺ and the like) are found in `controls`.
  int Cell(char32_t cp, const std::array<char32_t, 256>& controls) const {
    if (cp == kNoCharacter) return -1;
    if (cp < 128) return static_cast<int>(cp);
    // The same scan for every character of an input is most of a run's time:
    // its answer is kept (the controls are one table for the process).
    auto known = cell_of_.find(cp);
    if (known != cell_of_.end()) return known->second;
    int cell = -1;
    for (int b = 128; b < 256 && cell < 0; ++b) {
      if (cells_[b] == cp) cell = b;
    }
    for (int b = 1; b < 128 && cell < 0; ++b) {
      if ((b < 32 || b == 127) && controls[b] == cp) cell = b;
    }
    cell_of_.emplace(cp, cell);
    return cell;
  }

 private:
  const char* name_;
  bool utf8_;
  std::array<char32_t, 256> decoded_{};
  std::array<char32_t, 256> cells_{};
  mutable std::unordered_map<char32_t, int> cell_of_;
};

// The program's set and the model's, made once each.
struct SetPair {
  explicit SetPair(const char* name)
      : charset(*name ? FileCharset(name, "UTF-8") : FileCharset()), model(name) {}
  FileCharset charset;
  ModelSet model;
};

const SetPair& PickSet(uint8_t byte) {
  static const std::vector<std::unique_ptr<SetPair>> kSets = [] {
    std::vector<std::unique_ptr<SetPair>> made;
    for (const char* name : kSetNames) made.push_back(std::make_unique<SetPair>(name));
    return made;
  }();
  return *kSets[byte % kSetCount];
}

std::string SetName(const SetPair& set) {
  return set.model.named() ? set.model.name() : "no Charset";
}

// --- bulk marks ---

// The blanks of an areas-file line: a space or a tab.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> SplitOn(std::string_view text, bool (*blank)(char)) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    if (blank(text[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && !blank(text[end])) ++end;
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

bool IsSpace(char c) { return c == ' '; }

constexpr long kModelAnyZone = -1;
constexpr long kModelCap = 1L << 20;  // numbers above are no node's

struct ModelAddress {
  long zone = kModelAnyZone;
  long net = 0;
  long node = 0;
  long point = 0;
};

// Digits, at least one, worth at most the cap.
bool ModelNumber(std::string_view digits, long* out) {
  if (digits.empty()) return false;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > kModelCap) return false;
  }
  *out = value;
  return true;
}

// [zone:]net/node[.point]
bool ModelFullAddress(std::string_view word, ModelAddress* out) {
  ModelAddress a;
  const size_t colon = word.find(':');
  if (colon != std::string_view::npos) {
    if (!ModelNumber(word.substr(0, colon), &a.zone)) return false;
    word.remove_prefix(colon + 1);
  }
  const size_t slash = word.find('/');
  if (slash == std::string_view::npos || !ModelNumber(word.substr(0, slash), &a.net)) return false;
  word.remove_prefix(slash + 1);
  const size_t point = word.find('.');
  if (!ModelNumber(word.substr(0, point), &a.node)) return false;
  if (point != std::string_view::npos && !ModelNumber(word.substr(point + 1), &a.point)) {
    return false;
  }
  *out = a;
  return true;
}

// The links of an area line: the words after its path, an option word
// (`-p…` among them) passed over, a domain dropped, a short link (`52`,
// `52.1`, `.1`) read after the link before it.
std::vector<ModelAddress> ModelLinks(std::string_view line) {
  std::vector<ModelAddress> links;
  const std::vector<std::string_view> words = SplitOn(line, IsBlank);
  const size_t path_at = !line.empty() && IsBlank(line[0]) ? 1 : 2;
  bool has_prev = false;
  ModelAddress prev;
  for (size_t i = path_at + 1; i < words.size(); ++i) {
    std::string_view word = words[i];
    if (word[0] == '-') continue;
    word = word.substr(0, word.find('@'));
    if (word.empty()) continue;
    ModelAddress link;
    if (word.find_first_of(":/") != std::string_view::npos) {
      if (!ModelFullAddress(word, &link)) continue;
      if (link.zone == kModelAnyZone && has_prev) link.zone = prev.zone;
    } else {
      if (!has_prev) continue;
      link = prev;
      const size_t point = word.find('.');
      if (point != 0 && !ModelNumber(word.substr(0, point), &link.node)) continue;
      link.point = 0;
      if (point != std::string_view::npos && !ModelNumber(word.substr(point + 1), &link.point)) {
        continue;
      }
    }
    links.push_back(link);
    prev = link;
    has_prev = true;
  }
  return links;
}

bool ModelSame(const ModelAddress& link, const ModelAddress& wanted) {
  const bool zone =
      link.zone == kModelAnyZone || wanted.zone == kModelAnyZone || link.zone == wanted.zone;
  return zone && link.net == wanted.net && link.node == wanted.node && link.point == wanted.point;
}

// `*` any run of characters, `?` any one, every other character itself:
// whether pattern[p..] matches tag[t..], from the ends back.
bool ModelGlob(const std::vector<ModelChar>& pattern, const std::vector<ModelChar>& tag) {
  const size_t width = tag.size() + 1;
  std::vector<char> match((pattern.size() + 1) * width, 0);
  match[pattern.size() * width + tag.size()] = 1;
  for (size_t p = pattern.size(); p-- > 0;) {
    for (size_t t = tag.size() + 1; t-- > 0;) {
      const bool more = t < tag.size();
      char& here = match[p * width + t];
      if (pattern[p].bytes == "*") {
        here = static_cast<char>(match[(p + 1) * width + t] != 0 ||
                                 (more && match[p * width + t + 1] != 0));
      } else if (more && (pattern[p].bytes == "?" || pattern[p].bytes == tag[t].bytes)) {
        here = match[(p + 1) * width + t + 1];
      }
    }
  }
  return match[0] != 0;
}

bool ModelTagMatches(const ModelSet& set, std::string_view pattern, std::string_view tag) {
  const std::string folded_pattern = set.Folded(pattern);
  const std::string folded_tag = set.Folded(tag);
  const std::vector<ModelChar> p = set.Chars(folded_pattern);
  const std::vector<ModelChar> t = set.Chars(folded_tag);
  return ModelGlob(p, t);
}

bool ValidIn(const ModelSet& set, std::string_view text) {
  if (!set.utf8()) return true;
  const std::vector<ModelChar> chars = set.Chars(text);
  return std::none_of(chars.begin(), chars.end(),
                      [](const ModelChar& c) { return c.cp == kNoCharacter; });
}

// Whether a pattern word marks the area, or -1 where the model does not say:
// `?` over UTF-8 bytes that make no character, where "one character" has
// no meaning.
int ModelWordMatches(const ModelSet& set, std::string_view word, std::string_view line) {
  ModelAddress wanted;
  if (ModelFullAddress(word, &wanted)) {
    for (const ModelAddress& link : ModelLinks(line)) {
      if (ModelSame(link, wanted)) return 1;
    }
    return 0;
  }
  const std::string_view tag = AreaTagView(line);
  if (!ValidIn(set, word) || !ValidIn(set, tag)) return -1;
  return ModelTagMatches(set, word, tag) ? 1 : 0;
}

// Patterns and lines checked for each input: more only repeat what these reach.
constexpr size_t kMostLines = 16;

// --- purge names ---

// The base of a listed name: the name up to its last point, folded.
std::string ModelBase(const ModelSet& set, std::string_view name) {
  return set.Folded(name.substr(0, name.rfind('.')));
}

// A line's two path fields, folded: its third word as split (an indented
// line's first word empty) and its third word after the indent.
using LineFields = std::array<std::string, 2>;

size_t ModelFirstHolding(const std::vector<LineFields>& fields, std::string_view base) {
  for (size_t line = 0; line < fields.size(); ++line) {
    for (const std::string& field : fields[line]) {
      if (!field.empty() && field.find(base) != std::string::npos) return line;
    }
  }
  return PathIndex::kNone;
}

// --- round trip ---

std::array<char32_t, 256> ControlGlyphs() {
  std::array<char32_t, 256> glyphs{};
  for (int b = 0; b < 256; ++b) glyphs[b] = Cp866ToUnicode(static_cast<uint8_t>(b));
  return glyphs;
}

}  // namespace

int FuzzBulkMarks(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const SetPair& set = PickSet(data[0]);
  const std::vector<std::string_view> lines = Pieces(AsText(data + 1, size - 1), '\n');
  if (lines.empty()) return 0;
  // As typed on row 25: only printable keys are text.
  std::string pattern;
  for (char c : lines[0]) {
    if (static_cast<uint8_t>(c) >= ' ' && c != '\x7f') pattern += c;
  }
  const std::vector<std::string_view> words = SplitOn(pattern, IsSpace);
  for (size_t i = 1; i < lines.size() && i <= kMostLines; ++i) {
    const std::string_view line = lines[i];
    bool expected = false;
    bool known = true;
    for (std::string_view word : words) {
      const int match = ModelWordMatches(set.model, word, line);
      if (match < 0) known = false;
      expected = expected || match == 1;
    }
    if (!known && !expected) continue;
    const bool got = AreaMatches(pattern, line, set.charset.folding());
    Require(got == expected, [&] {
      return SetName(set) + ": pattern " + Quoted(pattern) + (got ? " marks " : " does not mark ") +
             Quoted(line);
    });
  }
  return 0;
}

int FuzzPurgeNames(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const SetPair& set = PickSet(data[0]);
  const std::string_view input = AsText(data + 1, size - 1);
  const std::string_view text = input.substr(0, input.find('\0'));
  const std::string_view names = text.size() < input.size() ? input.substr(text.size() + 1) : "";
  PathIndex index;
  index.Build(text, set.charset.folding());
  std::vector<LineFields> fields;
  for (size_t pos = 0; pos < text.size();) {
    const std::string_view line = TextLineAt(text, &pos);
    fields.push_back({set.model.Folded(AreaPath(line)), set.model.Folded(LinePathView(line))});
  }
  size_t checked = 0;
  for (std::string_view name : Pieces(names, '\0')) {
    if (++checked > kMostLines) break;
    const std::string expected = ModelBase(set.model, name);
    const std::string base = BaseName(name, set.charset.folding());
    Require(base == expected, [&] {
      return SetName(set) + ": entry " + Quoted(name) + " has the base " + Quoted(base) +
             ", expected " + Quoted(expected);
    });
    const size_t got = index.FirstHolding(base);
    const size_t line = ModelFirstHolding(fields, expected);
    Require(got == line, [&] {
      return SetName(set) + ": base " + Quoted(base) + " first held by line " +
             std::to_string(got) + ", expected " + std::to_string(line);
    });
  }
  return 0;
}

int FuzzCharsetRoundTrip(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::array<char32_t, 256> kControls = ControlGlyphs();
  const SetPair& set = PickSet(data[0]);
  const std::string_view text = AsText(data + 1, size - 1);
  const std::string cells = set.charset.ToCells(text);
  std::string back;
  Require(set.charset.FromCells(cells, &back),
          [&] { return SetName(set) + ": the cells of " + Quoted(text) + " do not convert back"; });
  if (!set.model.named()) {
    Require(cells == text && back == text, "without a Charset the bytes are not the cells");
    return 0;
  }
  const std::vector<ModelChar> chars = set.model.Chars(text);
  Require(cells.size() == chars.size(), [&] {
    return SetName(set) + ": " + Quoted(text) + " takes " + std::to_string(cells.size()) +
           " cells for " + std::to_string(chars.size()) + " characters";
  });
  size_t at = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    const ModelChar& c = chars[i];
    const int cell = set.model.Cell(c.cp, kControls);
    const auto got = static_cast<uint8_t>(cells[i]);
    Require(got == (cell < 0 ? '?' : cell), [&] {
      return SetName(set) + ": " + Quoted(c.bytes) + " shows as cell " + std::to_string(got) +
             ", expected " + std::to_string(cell);
    });
    // The bytes come back but where the screen has no cell for the character,
    // or only a control cell's glyph, which stands for that control byte.
    std::string expected(c.bytes);
    if (cell < 0) expected = "?";
    if (cell >= 0 && cell < 128 && c.cp >= 128) expected = std::string(1, static_cast<char>(cell));
    Require(back.compare(at, expected.size(), expected) == 0, [&] {
      return SetName(set) + ": " + Quoted(text) + " comes back from its cells as " + Quoted(back);
    });
    at += expected.size();
  }
  Require(at == back.size(), [&] {
    return SetName(set) + ": " + Quoted(text) + " comes back longer, as " + Quoted(back);
  });
  return 0;
}

}  // namespace zelvane
