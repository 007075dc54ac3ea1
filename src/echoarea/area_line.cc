#include "echoarea/area_line.h"

namespace zelvane {
namespace {

constexpr size_t kAddressWidth = 14;

// Squish reads a tab between two words as a blank.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Index of the next blank from pos, or the end.
size_t SkipWord(std::string_view line, size_t pos) {
  while (pos < line.size() && !IsBlank(line[pos])) ++pos;
  return pos;
}

size_t SkipBlanks(std::string_view line, size_t pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return pos;
}

// Index of the first blank that a minus and `letter` follow, from pos on;
// npos when there is none.
size_t FindOption(std::string_view line, char letter, size_t pos = 0) {
  for (; pos + 2 < line.size(); ++pos) {
    if (IsBlank(line[pos]) && line[pos + 1] == '-' && line[pos + 2] == letter) return pos;
  }
  return std::string_view::npos;
}

// The option -0 with a blank before and after it, anywhere in the line.
bool PassesThrough(std::string_view line) {
  for (size_t at = FindOption(line, '0'); at != std::string_view::npos;
       at = FindOption(line, '0', at + 1)) {
    if (at + 3 < line.size() && IsBlank(line[at + 3])) return true;
  }
  return false;
}

// The word that starts at pos.
std::string_view WordAt(std::string_view line, size_t pos) {
  return line.substr(pos, SkipWord(line, pos) - pos);
}

// Where the second word, the tag, starts; the line's size when it has none.
size_t TagStart(std::string_view line) { return SkipBlanks(line, SkipWord(line, 0)); }

}  // namespace

std::string_view AreaTagView(std::string_view line) {
  const size_t pos = TagStart(line);
  return pos < line.size() ? WordAt(line, pos) : std::string_view();
}

std::string_view AreaPathView(std::string_view line) {
  const size_t pos = TagStart(line);
  if (pos >= line.size()) return {};
  return WordAt(line, SkipBlanks(line, SkipWord(line, pos)));
}

std::string_view LineTagView(std::string_view line) {
  return AreaTagView(line.substr(SkipBlanks(line, 0)));
}

std::string_view LinePathView(std::string_view line) {
  return AreaPathView(line.substr(SkipBlanks(line, 0)));
}

std::string AreaTag(std::string_view line) { return std::string(AreaTagView(line)); }

std::string AreaPath(std::string_view line) { return std::string(AreaPathView(line)); }

std::string AreaAddress(std::string_view line) {
  std::string address;
  size_t at = FindOption(line, 'p');
  if (at != std::string_view::npos) {
    size_t start = at + 3;
    address = std::string(line.substr(start, SkipWord(line, start) - start));
  }
  if (address.size() < kAddressWidth) address.resize(kAddressWidth, ' ');
  return address;
}

AreaPasses AreaStatus(std::string_view line) {
  return PassesThrough(line) ? AreaPasses::kPass : AreaPasses::kHere;
}

const char* StatusWord(AreaPasses status) { return status == AreaPasses::kPass ? "Pass" : "Here"; }

}  // namespace zelvane
