#include "echoarea/area_line.h"

#include <cstdint>
#include <cstring>

namespace zelvane {
namespace {

constexpr size_t kAddressWidth = 14;

// Squish reads a tab between two words as a blank.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Each byte of `bytes` that equals `byte` as the high bit of its byte, up to
// and with the first such byte: above it the bits may be wrong.
constexpr uint64_t BytesEqual(uint64_t bytes, char byte) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  const uint64_t zeros = bytes ^ (kOnes * static_cast<uint8_t>(byte));
  return (zeros - kOnes) & ~zeros & (kOnes << 7);
}

// Index of the next blank from pos, or the end. The words of a line are
// passed over eight bytes at a time: the sort and the list take the tag of
// every line.
size_t SkipWord(std::string_view line, size_t pos) {
  if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
    for (; pos + sizeof(uint64_t) <= line.size(); pos += sizeof(uint64_t)) {
      uint64_t bytes;
      std::memcpy(&bytes, line.data() + pos, sizeof bytes);
      const uint64_t blanks = BytesEqual(bytes, ' ') | BytesEqual(bytes, '\t');
      if (blanks != 0) return pos + static_cast<size_t>(__builtin_ctzll(blanks)) / 8;
    }
  }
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
