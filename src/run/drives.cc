/*
 * Splits the setting at blanks and checks each pair against those accepted so far, stopping at the
 * first bad one.
 */
#include "run/drives.h"

#include <algorithm>

#include "text/upper.h"

namespace zelvane {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A letter given twice leaves open which folder was meant.
bool Mapped(const std::vector<DriveFolder>& drives, char letter) {
  return std::any_of(drives.begin(), drives.end(), [letter](const DriveFolder& d) {
    return AsciiUpper(static_cast<uint8_t>(d.letter)) == AsciiUpper(static_cast<uint8_t>(letter));
  });
}

}  // namespace

bool ReadDrives(std::string_view value, std::vector<DriveFolder>* drives, std::string* bad,
                char* twice) {
  drives->clear();
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] == ' ') {
      ++i;
      continue;
    }
    size_t end = value.find(' ', i);
    if (end == std::string_view::npos) end = value.size();
    std::string_view pair = value.substr(i, end - i);
    // The size test comes first because it guards the indexing after it; it also refuses "C=",
    // which has no folder.
    if (pair.size() < 3 || !IsLetter(pair[0]) || pair[1] != '=' || Mapped(*drives, pair[0])) {
      *bad = std::string(pair);
      // The shape is tested again so that a repeated letter alone sets *twice; "C:/y" after "C=/x"
      // leaves it as it was.
      if (twice != nullptr && pair.size() >= 3 && IsLetter(pair[0]) && pair[1] == '=') {
        *twice = static_cast<char>(AsciiUpper(static_cast<uint8_t>(pair[0])));
      }
      return false;
    }
    drives->push_back(DriveFolder{pair[0], std::string(pair.substr(2))});
    i = end;
  }
  return true;
}

}  // namespace zelvane
